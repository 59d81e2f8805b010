// The box record: reading rules key by key, the 19-key stored form with its
// "properties" text, round trips, the tolerated variants and the boxes that
// cannot be read.

#include "box_test_support.h"

#include "box/model/movable_box_model.h"
#include "models/record_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using box_test::BoxTest;
using box_test::Doc;
using box_test::json;
using box_test::text;
using tixo::Json;

// A box message as the server returns it, with an approval sequence.
const char* const kBoxMessage = R"({
  "boxcode": 88, "groupcode": "3", "usercode": "12", "type": "FORM_BOXMESSAGE",
  "title": "현장체험학습 신청서", "tags": ["신청", "5월"], "desc": "기한: 5월 10일",
  "contents": [
    {"px": 100.0, "py": 200.0, "width": 300.0, "height": 40.0, "fontscale": 1.0, "pageindex": 1,
     "index": 0, "parentindex": -1, "color": "#8EBCC9", "visible": true, "focus": false,
     "isselected": false, "type": "text", "name": "성명", "value": null, "bnecessity": true,
     "isalterflag": false, "limitcount": 0, "targetgroupid": 0, "targetuserid": "0",
     "targetusercodes": [], "forwardsusercodes": [], "listitems": [], "radioitems": [],
     "formatitems": [], "formatcode": "", "align": "CENTER"},
    {"px": 700.0, "py": 900.0, "width": 200.0, "height": 60.0, "pageindex": 1, "index": 1,
     "parentindex": -1, "type": "approval", "name": "결재 시퀀스", "focus": false,
     "isselected": false, "bnecessity": false, "isalterflag": false, "targetgroupid": 0,
     "targetusercodes": ["20", "21"], "forwardsusercodes": ["30"]},
    {"px": 10.0, "py": 10.0, "width": 36.0, "height": 36.0, "pageindex": 1, "index": 2,
     "parentindex": 1, "type": "signature", "focus": false, "isselected": false,
     "bnecessity": false, "isalterflag": false, "targetgroupid": 0},
    {"px": 60.0, "py": 10.0, "width": 36.0, "height": 36.0, "pageindex": 1, "index": 3,
     "parentindex": 1, "type": "signature", "focus": false, "isselected": false,
     "bnecessity": false, "isalterflag": false, "targetgroupid": 0}
  ],
  "options": [{"watermark": false}],
  "canvas": {"content_type": "DOCUMENT", "hashcode": "ab12cd", "filename": "신청서.pdf",
             "extension": ".pdf", "identifier": "id-1", "filesize": 1024, "tags": []},
  "status": "WORKING",
  "insertdate": "2024-04-30T23:00:00.000Z",
  "moditydate": "2024-05-01 08:15:00.123456",
  "del_yn": "N",
  "properties": "{\"receivers\":{\"groupcode\":\"3\",\"boxcode\":\"88\",\"userlist\":[\"9\",\"9\",\"11\"],\"roomlist\":[\"501\"]},\"approvalsequence\":{\"hasapproval\":true,\"approvalseq\":[\"20\",null,\"21\"],\"forwardseq\":[\"30\"]}}",
  "hasapproval": false, "approvalseq": ["ignored"], "forwardseq": [],
  "approval_info": null
})";

// Starts from one complete server message that is known to be readable and changes a single part
// per case, so that a difference in the result comes from that part. The altered text goes through
// BoxMain::fromJson, and tests compare the fields, the text written by toJson or the RecordError
// thrown. Output of toJson is read in again to show that the stored form is stable.
class BoxMainTest : public BoxTest {
 protected:
  // Registers the users and the room that the message names as receivers. userList and roomList
  // hold resolved records and not just codes, so their sizes in ReadsEveryField depend on these
  // entries.
  void SetUp() override {
    BoxTest::SetUp();
    addUser(box_test::kGroup, "9", "김민수");
    addUser(box_test::kGroup, "11", "이서연");
    addRoom("501");
  }
  static BoxMainPtr read(const std::string& t) {
    const Doc d(t);
    return BoxMain::fromJson(d.root());
  }
  // The value is JSON text, not a plain string: "null" puts a JSON null in place, a quoted pair of
  // quotes an empty string, and a null pointer removes the key altogether. Missing and null are
  // often read differently, so the cases depend on this distinction.
  static std::string withKey(const char* key, const char* value) {
    Json m = json(kBoxMessage);
    if (value)
      m[key] = json(value);
    else
      m.erase(key);
    return text(m);
  }
  static std::string withProperties(const Json& properties) {
    Json m = json(kBoxMessage);
    // "properties" is JSON stored as text inside the JSON message, so the object has to be
    // serialised first; placed as an object it would be rejected.
    m["properties"] = tixo::jsonText(properties);
    return text(m);
  }
};

TEST_F(BoxMainTest, ReadsEveryField) {
  const BoxMainPtr b = read(kBoxMessage);
  EXPECT_EQ(b->boxCode, "88");
  EXPECT_EQ(b->groupCode, "3");
  EXPECT_EQ(b->userCode, "12");
  EXPECT_EQ(b->type, "FORM_BOXMESSAGE");
  EXPECT_EQ(b->title, "현장체험학습 신청서");
  EXPECT_EQ(b->tags, QStringList({"신청", "5월"}));
  EXPECT_EQ(b->desc, "기한: 5월 10일");
  ASSERT_EQ(b->contents.size(), 4);
  EXPECT_EQ(b->contents[1]["type"], Json("approval"));
  EXPECT_EQ(b->options.size(), 1);
  ASSERT_TRUE(b->canvas);
  EXPECT_EQ(b->canvas->hashcode, QStringLiteral("ab12cd"));
  EXPECT_TRUE(b->canvas->thumbnail);
  EXPECT_EQ(b->status, QStringLiteral("WORKING"));
  // The trailing Z marks UTC, and the result is in local time, nine hours ahead here: 23:00 on 30
  // April becomes 08:00 on 1 May.
  EXPECT_EQ(b->insertDate.toString(), "2024-05-01 08:00:00.000");
  // This text carries no zone and is taken as local time already, so the hour does not shift. The
  // six fraction digits are kept too.
  EXPECT_EQ(b->modifyDate.toString(), "2024-05-01 08:15:00.123456");
  EXPECT_EQ(b->delYn, "N");
  // Receivers and approval come from "properties" only.
  EXPECT_EQ(b->receivers.groupCode, "3");
  EXPECT_EQ(b->receivers.boxCode, "88");
  // The message lists "9" twice; the repeat is dropped and the order of first appearance stays.
  EXPECT_EQ(b->receivers.userCodeList, QStringList({"9", "11"}));
  EXPECT_EQ(b->receivers.userList.size(), 2);
  EXPECT_EQ(b->receivers.roomList.size(), 1);
  EXPECT_TRUE(b->hasApproval);
  EXPECT_EQ(b->approvalSequence, QStringList({"20", "21"}));  // null entries dropped
  EXPECT_EQ(b->forwardSequence, QStringList({"30"}));
  EXPECT_TRUE(b->responseList.isEmpty());
  EXPECT_FALSE(b->approvalInfo);
}

TEST_F(BoxMainTest, ItemsReadAsInputItems) {
  const BoxMainPtr b = read(kBoxMessage);
  QList<MovableBoxDataPtr> items;
  // The box keeps its items as raw JSON. Typed items are built separately, so an item can pass the
  // box's reading and still has to be readable here.
  for (const Json& m : b->contents) items << MovableBoxData::fromJson(m);
  EXPECT_EQ(items[1]->targetUserCodes, QStringList({"20", "21"}));
  EXPECT_EQ(items[2]->parentIndex, 1);
  EXPECT_EQ(items[3]->type, "signature");
}

TEST_F(BoxMainTest, StoredFormKeysAndPropertiesText) {
  const Json out = read(kBoxMessage)->toJson();
  // The vectors are compared in order, so moving a key in the written form fails this test as much
  // as adding or dropping one.
  EXPECT_EQ(box_test::keysOf(out),
            (std::vector<std::string>{"boxcode", "groupcode", "usercode", "type", "title", "tags", "desc",
                                      "contents", "options", "canvas", "status", "insertdate", "moditydate",
                                      "del_yn", "properties", "hasapproval", "approvalseq", "forwardseq",
                                      "approval_info"}));
  ASSERT_TRUE(out["properties"].is_string());
  // Compared as exact text, which fixes the member order too. The repeated receiver and the null
  // approver of the input are gone, so the text is rebuilt from the fields and not passed through.
  EXPECT_EQ(out["properties"].get<std::string>(),
            R"({"receivers":{"groupcode":"3","boxcode":"88","userlist":["9","11"],"roomlist":["501"]},)"
            R"("approvalsequence":{"hasapproval":true,"approvalseq":["20","21"],"forwardseq":["30"]}})");
  // The input had false and "ignored" at the top level. Writing fills these keys from the values
  // read out of "properties", so both places agree in the stored form.
  EXPECT_EQ(out["hasapproval"], Json(true));
  EXPECT_EQ(out["approvalseq"], json(R"(["20","21"])"));
  EXPECT_EQ(out["insertdate"], Json("2024-04-30 23:00:00.000Z"));
  // Dates are written in UTC with a Z: 08:15 local time minus nine hours is 23:15 on the day
  // before.
  EXPECT_EQ(out["moditydate"], Json("2024-04-30 23:15:00.123456Z"));
  EXPECT_TRUE(out["approval_info"].is_null());
  EXPECT_EQ(out["boxcode"], Json("88"));
}

TEST_F(BoxMainTest, RoundTripKeepsTheStoredFields) {
  const BoxMainPtr first = read(kBoxMessage);
  const Json written = first->toJson();
  const BoxMainPtr second = BoxMain::fromJson(written);
  // The second output is compared with the first and not with the server text, because the first
  // read already changes the number 88 to text, removes repeats and rewrites the dates.
  EXPECT_EQ(text(second->toJson()), text(written));
  EXPECT_TRUE(second->responseList.isEmpty());
  EXPECT_FALSE(second->approvalInfo);
  EXPECT_EQ(second->modifyDate, first->modifyDate);
}

TEST_F(BoxMainTest, DerivedApprovalInfoIsWrittenButNotReadBack) {
  const BoxMainPtr b = read(kBoxMessage);
  b->approvalInfo = ApprovalInfo{};
  b->approvalInfo->approval = {"20"};
  const Json out = b->toJson();
  EXPECT_TRUE(out["approval_info"].is_object());
  // A fully written object is accepted by the reader and then ignored, while an empty object is
  // among the boxes that cannot be read.
  EXPECT_FALSE(BoxMain::fromJson(out)->approvalInfo);
}

TEST_F(BoxMainTest, PropertiesMemberNamesAreComparedUpperCased) {
  for (const char* name : {"receivers", "Receivers", "RECEIVERS"}) {
    Json p = Json::object();
    p[name] = json(R"({"groupcode": "3", "userlist": ["9"]})");
    const BoxMainPtr b = read(withProperties(p));
    EXPECT_EQ(b->receivers.userCodeList, QStringList{"9"}) << name;
  }
  Json p = json(R"({"recipients": {"userlist": ["9"]}, "approvalSequence": {"hasapproval": true}})");
  const BoxMainPtr b = read(withProperties(p));
  // An unknown member name is passed over without an error, and the approval member next to it is
  // still read.
  EXPECT_TRUE(b->receivers.userCodeList.isEmpty());
  EXPECT_TRUE(b->hasApproval);
}

TEST_F(BoxMainTest, LaterMemberOfTheSameNameReplacesTheEarlier) {
  const BoxMainPtr b = read(withProperties(
      json(R"({"receivers": {"userlist": ["9"]}, "RECEIVERS": {"userlist": ["11"]}, "Receivers": null})")));
  // The members are taken in document order: "11" replaces "9", and the null that comes last is
  // skipped instead of clearing the receivers.
  EXPECT_EQ(b->receivers.userCodeList, QStringList{"11"});
}

TEST_F(BoxMainTest, WithoutPropertiesTheReceiversAreTheBoxsOwn) {
  // The cast gives the three entries one common type; with a bare nullptr the braced list has no
  // single element type and the loop does not compile. The cases are a removed key, a JSON null
  // and an empty text.
  for (const char* value : {static_cast<const char*>(nullptr), "null", R"("")"}) {
    const BoxMainPtr b = read(withKey("properties", value));
    EXPECT_EQ(b->receivers.groupCode, "3");
    EXPECT_EQ(b->receivers.boxCode, "88");
    EXPECT_TRUE(b->receivers.userCodeList.isEmpty());
    EXPECT_TRUE(b->receivers.roomCodeList.isEmpty());
    EXPECT_FALSE(b->hasApproval);
    EXPECT_TRUE(b->approvalSequence.isEmpty());
    EXPECT_TRUE(b->forwardSequence.isEmpty());
  }
}

TEST_F(BoxMainTest, ApprovalSequenceVariants) {
  // A sequence that is not a list reads as empty without an error. Within a list, the number 1
  // becomes text and null is dropped.
  const BoxMainPtr noFlag = read(
      withProperties(json(R"({"approvalsequence": {"approvalseq": "20", "forwardseq": [1, null, "x"]}})")));
  EXPECT_FALSE(noFlag->hasApproval);
  EXPECT_TRUE(noFlag->approvalSequence.isEmpty());
  EXPECT_EQ(noFlag->forwardSequence, QStringList({"1", "x"}));
  // The flag is stricter than the lists: the text "true" is not taken for a boolean, and the whole
  // box fails to read.
  EXPECT_THROW(read(withProperties(json(R"({"approvalsequence": {"hasapproval": "true"}})"))),
               tixo::RecordError);
}

TEST_F(BoxMainTest, TolerantReadsOfTagsContentsAndCodes) {
  // The tags may also arrive as the text of a list, and the number inside it is turned into text.
  const BoxMainPtr tagsText = read(withKey("tags", R"("[\"가\", 5]")"));
  EXPECT_EQ(tagsText->tags, QStringList({"가", "5"}));
  EXPECT_TRUE(read(withKey("tags", nullptr))->tags.isEmpty());
  EXPECT_EQ(read(withKey("desc", nullptr))->desc, "null");
  EXPECT_EQ(read(withKey("groupcode", "3"))->groupCode, "3");
  EXPECT_EQ(read(withKey("usercode", "null"))->userCode, "null");
  // A null and a missing status both give no value, so the two cannot be told apart after reading.
  EXPECT_FALSE(read(withKey("status", "null"))->status);
  EXPECT_FALSE(read(withKey("status", nullptr))->status);
  // Contents as the text of a list.
  const BoxMainPtr contentsText = read(withKey("contents", R"("[{\"index\": 0}]")"));
  EXPECT_EQ(contentsText->contents.size(), 1);
  // Options as text too.
  EXPECT_EQ(read(withKey("options", R"("[{}]")"))->options.size(), 1);
  // A missing key gives no options, whereas an explicit null for the same key makes the box
  // unreadable.
  EXPECT_TRUE(read(withKey("options", nullptr))->options.isEmpty());
}

TEST_F(BoxMainTest, BrokenContentsLeaveNoItemsAndTheRestIsRead) {
  // Contents that are not a list of objects give no items at all. In the third case the single 5
  // also costs the valid item before it: the list is taken as a whole or not at all.
  for (const char* value : {R"("not json")", "null", R"([{"index": 0}, 5])", R"("{}")", "7", R"("")"}) {
    const BoxMainPtr b = read(withKey("contents", value));
    EXPECT_TRUE(b->contents.isEmpty()) << value;
    EXPECT_EQ(b->title, "현장체험학습 신청서") << value;
    // Receivers come from "properties", which is read independently, so a failure in the contents
    // must not stop the reading there.
    EXPECT_EQ(b->receivers.userCodeList.size(), 2) << value;
  }
}

TEST_F(BoxMainTest, CanvasVariants) {
  EXPECT_FALSE(read(withKey("canvas", nullptr))->canvas);
  EXPECT_FALSE(read(withKey("canvas", "null"))->canvas);
  // The save call sends "" for a box without background.
  EXPECT_FALSE(read(withKey("canvas", R"("")"))->canvas);
  // The canvas may be an object or the text of one. Text other than the empty string has to parse,
  // otherwise the whole box is refused.
  const BoxMainPtr asText = read(withKey(
      "canvas", R"("{\"content_type\": \"DOCUMENT\", \"extension\": \".pdf\", \"hashcode\": \"h1\"}")"));
  ASSERT_TRUE(asText->canvas);
  EXPECT_EQ(asText->canvas->hashcode, QStringLiteral("h1"));
  EXPECT_TRUE(asText->canvas->thumbnail);
  // A box without canvas writes null.
  EXPECT_TRUE(read(withKey("canvas", R"("")"))->toJson()["canvas"].is_null());
}

TEST_F(BoxMainTest, BoxesThatCannotBeRead) {
  // Each case changes one key and must fail the whole read, unlike broken contents. The limits lie
  // close to tolerated input: tags and options may be missing but not null, "properties" must be
  // text even when its content is an object, and user codes in userlist must be text although the
  // top-level box code may be a number. A date has to be date text, so a plain number is refused.
  const struct {
    const char* key;
    const char* value;  // nullptr: removed
  } cases[] = {
      {"tags", "null"},
      {"tags", R"("가, 나")"},
      {"tags", "{}"},
      {"options", "null"},
      {"options", "[1]"},
      {"options", R"("nope")"},
      {"canvas", R"("not json")"},
      {"canvas", "[]"},
      {"canvas", "5"},
      {"canvas", R"({"content_type": 5})"},
      {"type", nullptr},
      {"type", "1"},
      {"title", "null"},
      {"status", "5"},
      {"insertdate", nullptr},
      {"moditydate", R"("다음 주")"},
      {"moditydate", "1714521600"},
      {"properties", "{}"},
      {"properties", R"("not json")"},
      {"properties", R"("[1]")"},
      {"properties", R"("{\"receivers\": \"9\"}")"},
      {"properties", R"("{\"receivers\": {\"userlist\": [9]}}")"},
      {"approval_info", "{}"},
      {"approval_info", R"("text")"},
  };
  for (const auto& c : cases) {
    // The label shows which case failed. A null pointer is replaced by a word, because streaming a
    // null char pointer is undefined behaviour.
    EXPECT_THROW(read(withKey(c.key, c.value)), tixo::RecordError)
        << c.key << " = " << (c.value ? c.value : "missing");
  }
  // The root itself has to be an object; a list is refused before any key is considered.
  EXPECT_THROW(read("[]"), tixo::RecordError);
}

TEST_F(BoxMainTest, ResetMakesANewPrivateDocument) {
  const BoxMainPtr b = BoxMain::reset(QStringLiteral("3"), QStringLiteral("7"));
  EXPECT_EQ(b->boxCode, "0");
  EXPECT_EQ(b->groupCode, "3");
  EXPECT_EQ(b->userCode, "7");
  EXPECT_EQ(b->type, "PRIVATE");
  EXPECT_EQ(b->title, "");
  EXPECT_EQ(b->desc, "");
  EXPECT_FALSE(b->status);
  EXPECT_FALSE(b->canvas);
  EXPECT_EQ(b->delYn, "N");
  // An exact creation time can match only while the clock is pinned, so this check depends on the
  // test setup and not on the real time.
  EXPECT_EQ(b->insertDate.toString(), "2024-05-01 09:00:00.000");
  EXPECT_EQ(b->receivers.groupCode, "3");
  // The receivers take over the new box's group and its code "0", the same pairing that a box read
  // without "properties" gets.
  EXPECT_EQ(b->receivers.boxCode, "0");
  EXPECT_FALSE(b->hasApproval);
  // A new box reads back as itself.
  const Json out = b->toJson();
  EXPECT_TRUE(out["status"].is_null());
  // An absent status and canvas are written as null, and the reader accepts both, so a box that
  // was never sent can be stored and loaded without change.
  EXPECT_EQ(text(BoxMain::fromJson(out)->toJson()), text(out));
}

TEST_F(BoxMainTest, SetDataTakesTheContentAndKeepsTheIdentity) {
  const BoxMainPtr held = read(kBoxMessage);
  const BoxUserResponsePtr kept = answer("1", "88", "9", "DONE");
  held->responseList << kept;
  held->approvalInfo = ApprovalInfo{};
  // Differs from the held box in its title; the next lines also change its identity, its status
  // and its approval flag, so that the copy can be checked for both kinds of field.
  const BoxMainPtr fresh = read(withKey("title", R"("바뀐 제목")"));
  fresh->boxCode = "99";
  fresh->userCode = "13";
  fresh->status = std::nullopt;
  fresh->hasApproval = false;
  held->setData(*fresh);
  EXPECT_EQ(held->title, "바뀐 제목");
  // An empty status overwrites the WORKING that was held: absent values are copied too and do not
  // mean "keep what was there".
  EXPECT_FALSE(held->status);
  EXPECT_FALSE(held->hasApproval);
  // Box code, user code, the collected answers and the derived approval state stay with the held
  // object, so code that holds this pointer keeps its box while the content under it is replaced.
  EXPECT_EQ(held->boxCode, "88");
  EXPECT_EQ(held->userCode, "12");
  ASSERT_EQ(held->responseList.size(), 1);
  EXPECT_EQ(held->responseList[0], kept);
  EXPECT_TRUE(held->approvalInfo);
}

TEST_F(BoxMainTest, SummaryForTheDebugLog) {
  const Json s = read(kBoxMessage)->summery();
  ASSERT_TRUE(s.is_array());
  ASSERT_EQ(s.size(), 1u);
  // The summary has its own key names, which differ from the stored form: "description" for
  // "desc", "modifydate" for "moditydate", and lengths in place of the contents and options.
  EXPECT_EQ(box_test::keysOf(s[0]),
            (std::vector<std::string>{"class", "boxcode", "groupcode", "usercode", "type", "title", "tags",
                                      "description", "contents.length", "options.length", "canvas", "status",
                                      "insertdate", "modifydate", "del_yn", "receivers", "hasapproval",
                                      "approvalseq", "forwardseq"}));
  EXPECT_EQ(s[0]["class"], Json("BoxMain"));
  EXPECT_EQ(s[0]["contents.length"], Json(4));
  // The summary shows the date in local time without a zone, whereas toJson writes the same moment
  // in UTC as 23:15 on the day before.
  EXPECT_EQ(s[0]["modifydate"], Json("2024-05-01 08:15:00.123456"));
}

// A plain TEST without the fixture, since the check looks at nothing but the text of the code.
TEST(BoxMainCodes, TemporaryCodes) {
  EXPECT_TRUE(
      tixo::box::model::model_box_main::isTemporaryBoxCode(QStringLiteral("temporary_boxcode_12345")));
  EXPECT_FALSE(tixo::box::model::model_box_main::isTemporaryBoxCode(QStringLiteral("88")));
  // The word "temporary" alone is not enough: the code has to carry the box prefix, so similarly
  // built codes of another kind are not mistaken for boxes.
  EXPECT_FALSE(tixo::box::model::model_box_main::isTemporaryBoxCode(QStringLiteral("temporary_code_12345")));
}

}  // namespace
