// GroupMain's reader and writer: defaults, the value kinds each key accepts,
// the nested permission map, picture codes, and round trips through the
// written form; and setGroupData's in-place copy.

#include "foundation/api_base.h"
#include "foundation/json_write.h"
#include "models/model_group.h"
#include "models/record_error.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using tixo::Json;

GroupMainPtr read(const char* json) { return GroupMain::fromJson(Json::parse(json)); }

// Taken from apiUrl() so the expected picture addresses follow the configured server instead of
// repeating it.
QString imageBase() { return tixo::api::apiUrl(QStringLiteral("getimage")).toString(); }

// A group with every field set away from its defaults.
constexpr const char* kFullGroup = R"({
  "isgroupadmin": 1, "ismealadmin": 0, "grouptype": "SCH_HIGH", "groupcode": "42",
  "groupname": "한빛고", "groupdesc": "desc", "groupimage": "img77",
  "homepage": "https://school.example/", "groupnoticeurl": "B100", "groupnewsletterurl": "C200",
  "enable_teethtalk": false, "enable_facetalk": true, "allow_userinfo_edit": true,
  "allow_use_schedule": false, "allow_use_edr": false, "edr_ai_model": "gpt-4o",
  "available_time_start": "08:00", "available_time_end": "18:00",
  "announcement_properties": {"show_writer": true},
  "permission_properties": {"meal_admin_codes": ["1", "2"]},
  "modifydate": "2024-03-05T07:08:09.123456Z",
  "groupimage_pixelinfo": {"width": 10, "height": 20}
})";

// Gives the reader one key and checks what it fills in for the rest. Texts become empty, optional
// values stay unset, and the switches do not share one default: teethTalk, schedule and edr are
// on, faceTalk and editing are off.
TEST(GroupMainRead, MissingKeysTakeTheReaderDefaults) {
  const GroupMainPtr g = read(R"({"groupcode": "7"})");
  EXPECT_EQ(g->groupCode, "7");
  EXPECT_EQ(g->type, GroupType::UNDEFINED);
  EXPECT_FALSE(g->isGroupAdmin);
  EXPECT_FALSE(g->isMealAdmin);
  EXPECT_EQ(g->groupName, "");
  EXPECT_EQ(g->groupDesc, "");
  EXPECT_TRUE(g->enable_teethTalk);
  EXPECT_FALSE(g->enable_faceTalk);
  EXPECT_FALSE(g->isCanEditUserInfo);
  // The reader turns schedules and records on; the constructor leaves them off.
  EXPECT_TRUE(g->enable_schedule);
  EXPECT_TRUE(g->enable_edr);
  EXPECT_EQ(g->groupEdrModel, "gpt-4o-mini");
  EXPECT_FALSE(g->groupHomePage);
  EXPECT_FALSE(g->groupNoticeUrl);
  EXPECT_FALSE(g->groupNewsletterUrl);
  EXPECT_FALSE(g->available_time_start);
  EXPECT_FALSE(g->available_time_end);
  // An absent map is an empty object, not a JSON null, so it compares equal to Json::object().
  EXPECT_EQ(g->announcement_properties, Json::object());
  EXPECT_EQ(g->permission_properties, Json::object());
  EXPECT_FALSE(g->modifyDate);
  EXPECT_FALSE(g->groupImageData);
  EXPECT_TRUE(g->groupMembers.isEmpty());
  // Without "groupimage" the group code is the picture code.
  EXPECT_EQ(g->groupImage, imageBase() + "?type=group&code=7");
  EXPECT_EQ(g->groupImageThumb, imageBase() + "?type=groupthumb&code=7");

  // The constructor also leaves the thumbnail address empty. Deriving a picture from the group
  // code, as the lines above show, is done by the reader.
  const GroupMain made(QStringLiteral("7"), QString(), QString(), QString(), false, false);
  EXPECT_FALSE(made.enable_schedule);
  EXPECT_FALSE(made.enable_edr);
  EXPECT_TRUE(made.enable_teethTalk);
  EXPECT_EQ(made.groupEdrModel, "gpt-4o-mini");
  EXPECT_EQ(made.groupImageThumb, "");
}

// A null under these keys counts as an absent key. "groupimage" is not among them because there
// null and absent differ: null gives the code "default", absent gives the group code.
TEST(GroupMainRead, NullValuesTakeTheReaderDefaults) {
  const GroupMainPtr g = read(R"({"groupcode": "7", "grouptype": null, "groupname": null,
      "enable_teethtalk": null, "allow_use_edr": null, "edr_ai_model": null, "homepage": null,
      "groupimage_pixelinfo": null, "modifydate": null, "groupmembers": null})");
  EXPECT_EQ(g->type, GroupType::UNDEFINED);
  EXPECT_EQ(g->groupName, "");
  EXPECT_TRUE(g->enable_teethTalk);
  EXPECT_TRUE(g->enable_edr);
  EXPECT_EQ(g->groupEdrModel, "gpt-4o-mini");
  EXPECT_FALSE(g->groupHomePage);
  EXPECT_FALSE(g->groupImageData);
  EXPECT_FALSE(g->modifyDate);
}

// Numbers are accepted for codes and names and keep their JSON spelling, so 57.0 becomes "57.0"
// and not "57".
TEST(GroupMainRead, CodesAndNamesAreTextForms) {
  const GroupMainPtr g = read(R"({"groupcode": 42, "groupname": 5, "groupdesc": 1.5})");
  EXPECT_EQ(g->groupCode, "42");
  EXPECT_EQ(g->groupName, "5");
  EXPECT_EQ(g->groupDesc, "1.5");
  EXPECT_EQ(read(R"({"groupcode": 57.0})")->groupCode, "57.0");
  // An absent group code becomes the text "null", not an empty text, so a test for emptiness would
  // not notice it.
  EXPECT_EQ(read(R"({})")->groupCode, "null");
}

// The value is raw JSON that gets pasted into the record, so "\"1\"" stands for a JSON string and
// "true" for a JSON boolean.
struct FlagCase {
  const char* value;
  bool expected;
};

// The case as its test name shows it.
void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.value; }

class AdminFlags : public ::testing::TestWithParam<FlagCase> {};

// Both admin keys get the same value and follow the same rule: a number above zero is true. 0.5 is
// true, so the value is not cut down to an integer first. A boolean or a text reads as false and
// does not fail the read, unlike the other switches.
TEST_P(AdminFlags, OnlyNumbersAboveZeroReadTrue) {
  const FlagCase c = GetParam();
  const std::string json = std::string(R"({"groupcode": "1", "isgroupadmin": )") + c.value +
                           R"(, "ismealadmin": )" + c.value + "}";
  const GroupMainPtr g = GroupMain::fromJson(Json::parse(json));
  EXPECT_EQ(g->isGroupAdmin, c.expected);
  EXPECT_EQ(g->isMealAdmin, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Values, AdminFlags,
                         ::testing::Values(FlagCase{"1", true}, FlagCase{"1.0", true}, FlagCase{"2", true},
                                           FlagCase{"0.5", true}, FlagCase{"0", false}, FlagCase{"-1", false},
                                           FlagCase{"true", false}, FlagCase{"\"1\"", false},
                                           FlagCase{"null", false}));

// Keys whose value must be of one kind: any other kind fails the read.
class WrongKinds : public ::testing::TestWithParam<const char*> {};

// Each parameter is a single key with its value, added to a record that is valid without it, so a
// failure can come from that pair alone.
TEST_P(WrongKinds, FailTheRead) {
  const std::string json = std::string(R"({"groupcode": "1", )") + GetParam() + "}";
  EXPECT_THROW(GroupMain::fromJson(Json::parse(json)), tixo::RecordError) << GetParam();
}

// Numbers do not stand in for booleans here, not even 0 or 1.0, and a JSON text is not decoded
// into a map. "SCHOOL" is the right kind of value but not a known code. Null is not listed because
// it takes the default instead of failing.
INSTANTIATE_TEST_SUITE_P(Keys, WrongKinds,
                         ::testing::Values(R"("grouptype": 3)", R"("grouptype": ["CORP"])",
                                           R"("enable_teethtalk": 1)", R"("enable_facetalk": "true")",
                                           R"("allow_userinfo_edit": 0)", R"("allow_use_schedule": "Y")",
                                           R"("allow_use_edr": 1.0)", R"("edr_ai_model": 4)",
                                           R"("available_time_start": 800)", R"("available_time_end": {})",
                                           R"("homepage": true)", R"("groupnoticeurl": 1)",
                                           R"("groupnewsletterurl": [])",
                                           R"("groupimage_pixelinfo": "{\"width\": 1}")",
                                           R"("groupimage_pixelinfo": [1, 2])", R"("grouptype": "SCHOOL")"));

// Type codes are case-sensitive, so "sch_high" is refused although "SCH_HIGH" is valid, and the
// message repeats the code as it was given.
TEST(GroupMainRead, UnknownTypeCodeFailsWithItsMessage) {
  try {
    read(R"({"groupcode": "1", "grouptype": "sch_high"})");
    // FAIL() also returns from the test, so it is reached just when the read did not throw.
    FAIL() << "read succeeded";
  } catch (const tixo::RecordError& e) {
    EXPECT_STREQ(e.what(), "Invalid group type code: sch_high");
  }
  // Spaces around a type code are removed before the lookup, and "SCH_ACADEMY" is accepted as a
  // second spelling of EDU_ACADEMY.
  EXPECT_EQ(read(R"({"groupcode": "1", "grouptype": " EDU_ACADEMY "})")->type, GroupType::EDU_ACADEMY);
  EXPECT_EQ(read(R"({"groupcode": "1", "grouptype": "SCH_ACADEMY"})")->type, GroupType::EDU_ACADEMY);
}

// Once the key is present the group code 42 is no longer used: blank or null gives "default".
// Other values are trimmed and taken as text, so " abc " becomes "abc" and the number 9 becomes
// "9".
TEST(GroupMainRead, PictureCodes) {
  const QString base = imageBase();
  EXPECT_EQ(read(R"({"groupcode": "42", "groupimage": "  "})")->groupImage,
            base + "?type=group&code=default");
  EXPECT_EQ(read(R"({"groupcode": "42", "groupimage": null})")->groupImageThumb,
            base + "?type=groupthumb&code=default");
  EXPECT_EQ(read(R"({"groupcode": "42", "groupimage": " abc "})")->groupImage, base + "?type=group&code=abc");
  EXPECT_EQ(read(R"({"groupcode": "42", "groupimage": 9})")->groupImage, base + "?type=group&code=9");
}

// A value of the wrong kind is replaced by an empty object here, whereas "groupimage_pixelinfo"
// fails the read for the same mistake.
TEST(GroupMainRead, PropertyMapsTakeOnlyObjects) {
  // A JSON text under a map key is not decoded.
  const GroupMainPtr g = read(R"({"groupcode": "1", "announcement_properties": "{\"show_writer\": true}",
                                  "permission_properties": [1]})");
  EXPECT_EQ(g->announcement_properties, Json::object());
  EXPECT_EQ(g->permission_properties, Json::object());
  // A real object is kept whole, including keys such as "x" that the reader does not know.
  const GroupMainPtr h =
      read(R"({"groupcode": "1", "announcement_properties": {"show_writer": false, "x": [1]}})");
  EXPECT_EQ(h->announcement_properties, Json::parse(R"({"show_writer": false, "x": [1]})"));
}

// The property map can hold a second map under its own name, and the cleaning applies to the code
// list inside that second map.
TEST(GroupMainRead, NestedPermissionMapIsCleaned) {
  // The outer list is kept as it came.
  const GroupMainPtr flat = read(R"({"groupcode": "1",
      "permission_properties": {"meal_admin_codes": [3, null, ""]}})");
  // Comparing the written text, not the values, also pins the key order and shows that 3 is still
  // a number and not "3".
  EXPECT_EQ(tixo::jsonText(flat->permission_properties), R"({"meal_admin_codes":[3,null,""]})");

  // One level deeper, the list becomes texts without null and empty entries.
  const GroupMainPtr nested = read(R"({"groupcode": "1", "permission_properties": {
      "meal_admin_codes": [null], "other": 1,
      "permission_properties": {"meal_admin_codes": [3, null, "", "12", 1.5], "keep": "x"}}})");
  // In the inner list 3 and 1.5 become "3" and "1.5", "12" stays, and null and the empty text go.
  // The outer [null], "other" and "keep" come through unchanged.
  EXPECT_EQ(tixo::jsonText(nested->permission_properties),
            R"({"meal_admin_codes":[null],"other":1,)"
            R"("permission_properties":{"meal_admin_codes":["3","12","1.5"],"keep":"x"}})");

  // A nested value that is not a map becomes an empty map.
  const GroupMainPtr notMap =
      read(R"({"groupcode": "1", "permission_properties": {"permission_properties": 5}})");
  EXPECT_EQ(tixo::jsonText(notMap->permission_properties), R"({"permission_properties":{}})");
}

// stored holds the UTC text expected from toJson(), or a null pointer when the value must read as
// no date.
struct DateCase {
  const char* value;   // JSON
  const char* stored;  // written form, or nullptr for none
};

// The case as its test name shows it.
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.value; }

class ModifyDates : public ::testing::TestWithParam<DateCase> {};

// Reading and writing use different zones: the field is held in local time, and the writer
// converts it to UTC.
TEST_P(ModifyDates, ReadAsLocalTimeAndWrittenInUtc) {
  const DateCase c = GetParam();
  const std::string json = std::string(R"({"groupcode": "1", "modifydate": )") + c.value + "}";
  const GroupMainPtr g = GroupMain::fromJson(Json::parse(json));
  // Blank text, unreadable text, a bare number and null all leave the date unset without failing
  // the read, and the written value is then null.
  if (!c.stored) {
    EXPECT_FALSE(g->modifyDate);
    EXPECT_TRUE(g->toJson()["modifydate"].is_null());
    return;
  }
  ASSERT_TRUE(g->modifyDate);
  EXPECT_FALSE(g->modifyDate->isUtc());
  // Seoul is nine hours ahead, so "16:08:09" without a zone is written as 07:08:09Z. The fraction
  // takes three digits unless microseconds are present: .5 becomes .500, while .123456 keeps all
  // six.
  EXPECT_EQ(g->toJson()["modifydate"], c.stored);
}

// The tests run with TZ=Asia/Seoul: a text without a zone is local time.
INSTANTIATE_TEST_SUITE_P(
    Values, ModifyDates,
    ::testing::Values(DateCase{R"("2024-03-05T07:08:09Z")", "2024-03-05 07:08:09.000Z"},
                      DateCase{R"("2024-03-05 16:08:09")", "2024-03-05 07:08:09.000Z"},
                      DateCase{R"(" 2024-03-05T07:08:09.5+00:00 ")", "2024-03-05 07:08:09.500Z"},
                      DateCase{R"("2024-03-05T07:08:09.123456Z")", "2024-03-05 07:08:09.123456Z"},
                      DateCase{R"("   ")", nullptr}, DateCase{R"("not a date")", nullptr},
                      DateCase{"20240305", nullptr}, DateCase{"null", nullptr}));

// The number 3 in the list is skipped without failing the read, and the objects around it keep
// their order.
TEST(GroupMainRead, MembersAreTheObjectsOfTheList) {
  const GroupMainPtr g = read(R"({"groupcode": "1", "groupmembers": [
      {"groupcode": "1", "usercode": "5", "username": "가"}, 3, {"groupcode": "1", "usercode": "6"}]})");
  ASSERT_EQ(g->groupMembers.size(), 2);
  EXPECT_EQ(g->groupMembers[0]->userCode, "5");
  EXPECT_EQ(g->groupMembers[0]->userName, "가");
  EXPECT_EQ(g->groupMembers[1]->userCode, "6");
  // A JSON text of a list reads as no members.
  EXPECT_TRUE(
      read(R"({"groupcode": "1", "groupmembers": "[{\"usercode\": \"5\"}]"})")->groupMembers.isEmpty());
}

// Pins the exact text, so the order of keys counts. The admin flags are written as 1 and 0 while
// the other switches are booleans, the picture is written as its code and not its address, and the
// date comes out in the writer's own form with a space in place of the "T".
TEST(GroupMainWrite, KeysInTheirOrder) {
  const GroupMainPtr g = read(kFullGroup);
  EXPECT_EQ(
      tixo::jsonText(g->toJson()),
      R"({"isgroupadmin":1,"ismealadmin":0,"grouptype":"SCH_HIGH","groupcode":"42","groupname":"한빛고",)"
      R"("groupdesc":"desc","groupimage":"img77","homepage":"https://school.example/",)"
      R"("groupnoticeurl":"B100","groupnewsletterurl":"C200","enable_teethtalk":false,)"
      R"("enable_facetalk":true,"allow_userinfo_edit":true,"allow_use_schedule":false,)"
      R"("allow_use_edr":false,"edr_ai_model":"gpt-4o","available_time_start":"08:00",)"
      R"("available_time_end":"18:00","announcement_properties":{"show_writer":true},)"
      R"("permission_properties":{"meal_admin_codes":["1","2"]},)"
      R"("modifydate":"2024-03-05 07:08:09.123456Z","groupimage_pixelinfo":{"width":10,"height":20}})");
}

// The writer works back from the address to the code: what follows "code=" is taken, giving "x9"
// here.
TEST(GroupMainWrite, PictureCodeOfTheAddress) {
  GroupMain g(QStringLiteral("1"), QString(), QString(),
              QStringLiteral("https://h/getimage?type=group&code=x9"), true, false);
  EXPECT_EQ(g.toJson()["groupimage"], "x9");
  EXPECT_EQ(g.toJson()["isgroupadmin"], 1);
  // A blank code and an empty address are both written as "default", the same code the reader
  // gives to a blank value, so the two sides agree.
  g.groupImage = QStringLiteral("https://h/getimage?type=group&code= ");
  EXPECT_EQ(g.toJson()["groupimage"], "default");
  g.groupImage = QString();
  EXPECT_EQ(g.toJson()["groupimage"], "default");
  g.groupImage = QStringLiteral("plain");  // no "code=": the whole text
  EXPECT_EQ(g.toJson()["groupimage"], "plain");
}

// Every field but the member list comes back from the written form.
void expectSameFields(const GroupMain& a, const GroupMain& b) {
  // These checks do not stop at the first mismatch, so one run lists every field that differs. A
  // new field of GroupMain has to be added here, or neither the round trips nor the copy test will
  // notice its loss.
  EXPECT_EQ(a.groupCode, b.groupCode);
  EXPECT_EQ(a.type, b.type);
  EXPECT_EQ(a.isGroupAdmin, b.isGroupAdmin);
  EXPECT_EQ(a.isMealAdmin, b.isMealAdmin);
  EXPECT_EQ(a.groupName, b.groupName);
  EXPECT_EQ(a.groupDesc, b.groupDesc);
  EXPECT_EQ(a.groupImage, b.groupImage);
  // The written form carries one picture code, so this shows that both addresses are rebuilt from
  // it.
  EXPECT_EQ(a.groupImageThumb, b.groupImageThumb);
  EXPECT_EQ(a.groupHomePage, b.groupHomePage);
  EXPECT_EQ(a.groupNoticeUrl, b.groupNoticeUrl);
  EXPECT_EQ(a.groupNewsletterUrl, b.groupNewsletterUrl);
  EXPECT_EQ(a.enable_teethTalk, b.enable_teethTalk);
  EXPECT_EQ(a.enable_faceTalk, b.enable_faceTalk);
  EXPECT_EQ(a.enable_schedule, b.enable_schedule);
  EXPECT_EQ(a.enable_edr, b.enable_edr);
  EXPECT_EQ(a.groupEdrModel, b.groupEdrModel);
  EXPECT_EQ(a.isCanEditUserInfo, b.isCanEditUserInfo);
  EXPECT_EQ(a.available_time_start, b.available_time_start);
  EXPECT_EQ(a.available_time_end, b.available_time_end);
  EXPECT_EQ(a.announcement_properties, b.announcement_properties);
  EXPECT_EQ(a.permission_properties, b.permission_properties);
  EXPECT_EQ(a.modifyDate, b.modifyDate);
  EXPECT_EQ(a.groupImageData, b.groupImageData);
}

class RoundTrip : public ::testing::TestWithParam<const char*> {};

// Reads, writes, reads and writes again. The fields must match after one round and the two written
// texts must be identical, so values tidied by the first read must not change again.
TEST_P(RoundTrip, WrittenFormReadsBackTheSameFields) {
  const GroupMainPtr first = read(GetParam());
  const Json written = first->toJson();
  const GroupMainPtr second = GroupMain::fromJson(written);
  expectSameFields(*first, *second);
  // The member list is not part of the written form, so it comes back empty even for the input
  // that has a member.
  EXPECT_TRUE(second->groupMembers.isEmpty());
  EXPECT_EQ(tixo::jsonText(second->toJson()), tixo::jsonText(written));
}

// The inputs are ones the first read changes: an admin value of 3 becomes true and is written as
// 1, an empty picture becomes "default", a date without a zone moves to UTC, and the inner list
// [7, null] becomes ["7"].
INSTANTIATE_TEST_SUITE_P(
    Groups, RoundTrip,
    ::testing::Values(kFullGroup, R"({"groupcode": "7"})",
                      R"({"groupcode": "8", "grouptype": "SCH_ACADEMY", "groupimage": "", "isgroupadmin": 3,
                          "groupmembers": [{"groupcode": "8", "usercode": "1"}], "modifydate": "2023-12-31 23:59:59"})",
                      R"({"groupcode": "9", "grouptype": "FAMILY", "permission_properties":
                          {"permission_properties": {"meal_admin_codes": [7, null]}}})"));

// Loops over kAll, so a type added to that list is covered here without a new case. The writer's
// name for a type has to be one the reader accepts.
TEST(GroupMainRoundTrip, EveryTypeByName) {
  for (const GroupType t : tixo::models::group_type::kAll) {
    GroupMain g(QStringLiteral("1"), QString(), QString(), QString(), false, false, {.type = t});
    EXPECT_EQ(GroupMain::fromJson(g.toJson())->type, t)
        << tixo::models::group_type::toString(t).toStdString();
  }
}

// The admin flags of the two records are opposites (0/1 against 1/0), so a copy of either flag
// would show.
TEST(GroupMainCopy, SameCodeCopiesAllButTheAdminFlags) {
  const GroupMainPtr held =
      read(R"({"groupcode": "42", "groupname": "old", "isgroupadmin": 0, "ismealadmin": 1})");
  // Has the same code "42" as the held record; without that match setGroupData() would change
  // nothing.
  const GroupMainPtr fresh = read(kFullGroup);  // isgroupadmin 1, ismealadmin 0
  fresh->groupMembers.append(std::make_shared<User>());
  held->setGroupData(*fresh);
  EXPECT_FALSE(held->isGroupAdmin);
  EXPECT_TRUE(held->isMealAdmin);
  // The flags are set equal by hand so that expectSameFields() can compare everything else.
  held->isGroupAdmin = fresh->isGroupAdmin;
  held->isMealAdmin = fresh->isMealAdmin;
  expectSameFields(*held, *fresh);
  // The same member records, in a list of its own.
  ASSERT_EQ(held->groupMembers.size(), 1);
  // Compares pointers: the copy shares the member records, so a change to a member is seen through
  // both groups, while adding or removing entries is not.
  EXPECT_EQ(held->groupMembers[0], fresh->groupMembers[0]);
  fresh->groupMembers.clear();
  EXPECT_EQ(held->groupMembers.size(), 1);
  // The property maps are copies.
  fresh->announcement_properties["show_writer"] = false;
  // A map still shared with the fresh record would read false here.
  EXPECT_EQ(held->announcement_properties["show_writer"], true);
}

// Codes "1" and "42" differ, so the call has to leave the record alone, without an error.
// Comparing the whole written form covers the fields that are written, not just the name.
TEST(GroupMainCopy, OtherCodeChangesNothing) {
  const GroupMainPtr held = read(R"({"groupcode": "1", "groupname": "mine"})");
  const std::string before = tixo::jsonText(held->toJson());
  held->setGroupData(*read(kFullGroup));
  EXPECT_EQ(tixo::jsonText(held->toJson()), before);
}

}  // namespace
