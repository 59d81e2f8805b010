// The admin manager's command rules: the bodies the commands send, the
// grid's and the tree's menu entries and the texts they show.

#include "admin_fixture.h"

#include "admin/admin_command_rules.h"
#include "foundation/date_time.h"
#include "foundation/json_write.h"

#include <gtest/gtest.h>

using namespace tixo::admin;
using tixo::Json;

namespace {

// Collects the keys in the order the object iterates them, so a comparison with a literal vector
// checks key order as well as presence. The orders expected here are not alphabetical ("editor",
// "roomcode", "userroomour", "groupcode"), so the tests hold only while Json keeps insertion
// order.
std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

TEST(AdminCommands, TheCellChangeTimeHasSixFractionDigitsOnlyWhenTheMicrosecondsAreNotZero) {
  // The last two arguments are milliseconds and microseconds: 123 and 0 print as .123, while 123
  // and 456 print as .123456.
  const auto exact = tixo::DateTime::local(2024, 3, 5, 14, 7, 9, 123, 0);
  const auto finer = tixo::DateTime::local(2024, 3, 5, 14, 7, 9, 123, 456);
  // Both results can be empty, so the test stops here before they are dereferenced.
  ASSERT_TRUE(exact && finer);
  EXPECT_EQ(cellModifyTime(*exact), QStringLiteral("2024-03-05 14:07:09.123"));
  EXPECT_EQ(cellModifyTime(*finer), QStringLiteral("2024-03-05 14:07:09.123456"));
  // The room change record always carries six.
  EXPECT_EQ(roomModifyTime(*exact), QStringLiteral("2024-03-05 14:07:09.123000"));
  EXPECT_EQ(roomModifyTime(*finer), QStringLiteral("2024-03-05 14:07:09.123456"));
}

TEST(AdminCommands, TheTypeColumnSendsTheCodeOfItsLabel) {
  // The first three labels own codes 1 to 3. A label that matches none of them falls through to 4,
  // as "기타" does below.
  const TypeLabels labels{QStringLiteral("교직원"), QStringLiteral("학생"), QStringLiteral("일반"), {}, {}};
  const struct {
    const char* label;
    const char* code;
  } cases[] = {{"교직원", "1"}, {"학생", "2"}, {"일반", "3"}, {"기타", "4"}, {"", "4"}};
  for (const auto& c : cases)
    EXPECT_EQ(getTypeCode(QString::fromUtf8(c.label), labels), QString::fromUtf8(c.code)) << c.label;
}

TEST(AdminCommands, ACellChangeCarriesTheOldValueAndTheFieldInOrder) {
  const UserPtr member = admin_test::user("u1", "김하늘", "1", {}, {}, {}, "과학부");
  // The result message set on the member is what the body later carries under "message".
  member->resultMessage = QStringLiteral("temporary_user_information");
  const TypeLabels labels;
  // The old value travels under the field's own name prefixed with "old_", directly before the new
  // value.
  const Json body = singleCellChange("a1", "g1", *member, Field::userdept, "과학부", "교무부",
                                     "2024-03-05 14:07:09.123", labels);
  EXPECT_EQ(keysOf(body), (std::vector<std::string>{"editor", "groupcode", "usercode", "message",
                                                    "old_userdept", "userdept", "usermodifytime"}));
  EXPECT_EQ(body["old_userdept"], "과학부");
  EXPECT_EQ(body["userdept"], "교무부");
  EXPECT_EQ(body["message"], "temporary_user_information");
  // For the type column only the new value is turned into a code. "교장" matches no label for 1 to 3
  // and becomes "4", while the old value stays as the label text.
  const Json type = singleCellChange("a1", "g1", *member, Field::usertype, "임직원", "교장", "t", labels);
  EXPECT_EQ(type["usertype"], "4");
  EXPECT_EQ(type["old_usertype"], "임직원");
}

TEST(AdminCommands, TheRoomMembershipEntryKeepsItsKeyOrder) {
  const UserPtr member = admin_test::user("u4", "이도윤", "2");
  // The final flag picks the del_yn value: false gives "N", true gives "Y".
  const Json entry = roomMembershipEntry("a1", "57", "13,57", "g1", *member, false);
  EXPECT_EQ(keysOf(entry), (std::vector<std::string>{"editor", "roomcode", "userroomour", "groupcode",
                                                     "usercode", "del_yn", "message"}));
  EXPECT_EQ(entry["del_yn"], "N");
  EXPECT_EQ(roomMembershipEntry("a1", "57", "", "g1", *member, true)["del_yn"], "Y");
}

TEST(AdminCommands, AMemberChangeElementHoldsItsChangeAsJsonText) {
  const UserPtr member = admin_test::user("u2", "박서준", "1");
  // The change is wrapped twice: an object with the single key "userinfo", whose value is a string
  // of serialized JSON. That is why the test parses that string again before it can look at the
  // fields.
  const Json element = memberFieldElement("a1", "g1", *member, "userdept", "행정실");
  ASSERT_TRUE(element.is_object());
  ASSERT_EQ(element.size(), 1u);
  ASSERT_TRUE(element["userinfo"].is_string());
  const Json inner = Json::parse(element["userinfo"].get<std::string>());
  // Unlike a single cell change, this body has no old value and no modify time, and the message
  // follows the changed field.
  EXPECT_EQ(keysOf(inner),
            (std::vector<std::string>{"editor", "groupcode", "usercode", "userdept", "message"}));
  EXPECT_EQ(inner["userdept"], "행정실");
  const Json deletion =
      Json::parse(memberDeletionElement("a1", "g1", *member)["userinfo"].get<std::string>());
  EXPECT_EQ(deletion["del_yn"], "Y");
  EXPECT_EQ(deletion["usercode"], "u2");
}

TEST(AdminCommands, RoomListsJoinWithACommaOnlyAfterText) {
  // The out parameter is optional; the calls below that leave it out check only the returned list.
  bool added = false;
  EXPECT_EQ(roomListWith("", "57", &added), "57");
  EXPECT_TRUE(added);
  // An empty item inside the list stays; a leading one makes no comma.
  EXPECT_EQ(roomListWith("13,,21", "57"), "13,,21,57");
  // A comma is written only once the result already holds text. For ",13" the leading empty item
  // adds nothing, 13 then starts the text and 57 follows with a comma. In "13,,21" the empty item
  // comes after text, so its comma is kept.
  EXPECT_EQ(roomListWith(",13", "57"), "13,57");
  // A room already in the list leaves the list as it was. The flag is still true from the first
  // call, so reading false afterwards shows that the function resets it.
  EXPECT_EQ(roomListWith("13,57", "57", &added), "13,57");
  EXPECT_FALSE(added);
  // Taking out a middle item also takes one comma with it, and a code that is not in the list
  // changes nothing.
  EXPECT_EQ(roomListWithout("13,57,21", "57"), "13,21");
  EXPECT_EQ(roomListWithout("57", "57"), "");
  EXPECT_EQ(roomListWithout("13", "57"), "13");
}

TEST(AdminCommands, TheGridMenuListsItsEntriesInOrderBySheet) {
  using C = GridCommand;
  // The first flag brings in the department editor and the second the subject editor, each
  // independently of the other.
  EXPECT_EQ(
      gridMenuCommands(SheetKind::room, true, true),
      (QList<C>{C::addRoom, C::removeRoom, C::inviteCodes, C::deptEditor, C::subjectEditor, C::deleteUsers}));
  EXPECT_EQ(gridMenuCommands(SheetKind::room, false, false),
            (QList<C>{C::addRoom, C::removeRoom, C::inviteCodes, C::deleteUsers}));
  // The all-members sheet has no entry for removing from a room.
  EXPECT_EQ(gridMenuCommands(SheetKind::allMembers, false, true),
            (QList<C>{C::addRoom, C::inviteCodes, C::subjectEditor, C::deleteUsers}));
  // The invite code sheet gets no menu even with both flags set.
  EXPECT_TRUE(gridMenuCommands(SheetKind::inviteCodes, true, true).isEmpty());
}

TEST(AdminCommands, TheCommonDepartmentIsGoneWithAStudentOrTwoValuesAndTheEmptyTextCounts) {
  // The seventh argument is the department and the ninth the subject. The first two members share
  // an empty department, and the first three share one subject.
  const UserPtr t1 = admin_test::user("u1", "김하늘", "1", {}, {}, {}, "", {}, "과학");
  const UserPtr t2 = admin_test::user("u2", "박서준", "1", {}, {}, {}, "", {}, "과학");
  const UserPtr t3 = admin_test::user("u3", "최은우", "3", {}, {}, {}, "행정실", {}, "과학");
  const UserPtr s1 = admin_test::user("u4", "이도윤", "2");
  const TypeLabels labels;
  GridRows rows;
  for (const UserPtr& u : {t1, t2, t3, s1}) rows << makeMemberRow(u, labels);
  // The optional separates two outcomes: a shared empty text is a value, while no common value is
  // nullopt.
  const std::optional<QString> empty = commonValue({t1, t2}, rows, Field::userdept);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->isEmpty());
  EXPECT_EQ(editorHint(*empty, QString::fromUtf8(kFieldEditorEmptyWord)),
            QStringLiteral(" 입력하") + QString(16, u' '));
  // Empty against "행정실" counts as two different values, so nothing is common.
  EXPECT_FALSE(commonValue({t1, t3}, rows, Field::userdept));
  EXPECT_EQ(commonValue({t1, t3}, rows, Field::subject), QStringLiteral("과학"));
  // One member of type "2", a student, is enough to leave no common value for either field.
  EXPECT_FALSE(commonValue({t1, s1}, rows, Field::userdept));
  EXPECT_FALSE(commonValue({t1, s1}, rows, Field::subject));
}

TEST(AdminCommands, TheRoomInviteEntryNamesTheFirstMemberAndCountsTheOthers) {
  QList<UserPtr> members;
  // With 25 members the label names the first and counts the remaining 24. A single member drops
  // the count, and an empty list gives an empty label.
  for (int i = 0; i < 25; ++i)
    members << admin_test::user(QString::number(i), QStringLiteral("회원%1").arg(i), "2");
  EXPECT_EQ(roomInviteLabel(members), QStringLiteral("초대코드 생성 (회원0 외 24명)"));
  EXPECT_EQ(roomInviteLabel(members.mid(0, 1)), QStringLiteral("초대코드 생성 (회원0)"));
  EXPECT_TRUE(roomInviteLabel({}).isEmpty());
}

TEST(AdminCommands, APicturesExtensionCountsInAnyCase) {
  for (const char* path : {"/a/b.png", "/a/b.PNG", "/a/b.Jpeg", "/a/b.jpg"})
    EXPECT_TRUE(isRoomPicturePath(QString::fromUtf8(path))) << path;
  // Only the last suffix decides: "/a/png" has no dot, and "b.png.txt" ends in txt.
  for (const char* path : {"/a/b.gif", "/a/b", "/a/png", "/a/b.png.txt"})
    EXPECT_FALSE(isRoomPicturePath(QString::fromUtf8(path))) << path;
  // The file name is the last part of the path, and the extension keeps its dot and its original
  // case.
  const Json d = roomPictureDescription("/tmp/x/사진.PNG", 42, "2024-03-05 05:07:09.000000Z");
  EXPECT_EQ(keysOf(d), (std::vector<std::string>{"content_type", "tag", "filename", "extension", "identifier",
                                                 "filesize", "uploadtime"}));
  EXPECT_EQ(d["extension"], ".PNG");
  EXPECT_EQ(d["filename"], "사진.PNG");
  EXPECT_TRUE(d["identifier"].is_null());
}

TEST(AdminCommands, TheRoomChangeRecordPutsItsChangeFourth) {
  // The change follows editor, groupcode and roomcode. Its key depends on the kind of change:
  // roomname, del_yn or roomimage.
  const Json name = roomChangeRecord(RoomChange::name, "a1", "g1", "57", "", "t");
  EXPECT_EQ(keysOf(name), (std::vector<std::string>{"editor", "groupcode", "roomcode", "roomname", "roomtype",
                                                    "usermodifytime"}));
  // An empty name goes as typed.
  EXPECT_EQ(name["roomname"], "");
  // A deletion writes "Y" by itself, although the value passed in is empty.
  EXPECT_EQ(roomChangeRecord(RoomChange::deletion, "a1", "g1", "57", "", "t")["del_yn"], "Y");
  EXPECT_EQ(roomChangeRecord(RoomChange::picture, "a1", "g1", "57", "f.png", "t")["roomimage"], "f.png");
}

TEST(AdminCommands, TheInviteRequestWritesNullWhereNoInviterIsGiven) {
  const UserPtr member = admin_test::user("u9", "정민서", "2", "2", "4", "7");
  member->resultMessage = QStringLiteral("temporary_user_information");
  // Entries are built one by one and then serialized together as an array, so even a single invite
  // is read back through index 0.
  const QByteArray text = inviteCodeRequest({inviteCodeFor(*member, "g1", nullptr, std::nullopt)});
  const Json list = Json::parse(text.toStdString());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(list[0]["invitercode"].is_null());
  EXPECT_TRUE(list[0]["use_yn"].is_null());
  EXPECT_EQ(list[0]["istempuser"], "1");
  EXPECT_EQ(list[0]["invitationname"], "정민서");
  const Json withInviter = Json::parse(
      inviteCodeRequest({inviteCodeFor(*member, "g1", nullptr, QStringLiteral("a1"))}).toStdString());
  EXPECT_EQ(withInviter[0]["invitercode"], "a1");
}

TEST(AdminCommands, TheSnackTextsCountEveryMemberNamed) {
  // The caller passes the names already joined and the count separately. The line break and the
  // space after it are part of the expected text.
  EXPECT_EQ(addedToRoomText("가, 나", 2, "과학 동아리"),
            QStringLiteral("가, 나 2명을\n \"과학 동아리\"방에 추가했습니다."));
  EXPECT_EQ(takenOutOfRoomText("가", 1, "도서부"),
            QStringLiteral("가 1명을\n \"도서부\"방에서 내보냈습니다.."));
  EXPECT_EQ(membersDeletedText("가, 나, 다", 3), QStringLiteral("가, 나, 다 3명을 삭제했습니다."));
}

}  // namespace
