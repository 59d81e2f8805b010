// The pickers' rules: who is offered to whom, how rows read, name order,
// the one-to-one decision and what each completion prepares.
#include "pickers_fixture.h"

#include "domain/display_names.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"

namespace pickers_test {
namespace {

using tixo::chatlist::picker_rules::PickerKind;

// Checks the picker rules as direct function calls, with no picker on screen. Candidate tests
// gather the viewer, his rooms, the group's members and the user pool with sourceFor, run
// candidates() on the result and compare user codes. The other tests give fixture users or
// hand-built rooms straight to a rule and compare the texts, order, outcome or room fields it
// returns. Two table-driven suites cover the choices that turn on the viewer: his type, and
// whether he left a one-to-one room. Tests change me_ and the holder's pool in place, so such a
// change has to come before the rule that should see it is called.
class PickerRules : public PickersTest {};

// Collects the rule's input from the holder as it stands at the moment of the call. The room and
// pool lists are filled here, so a user appended to the holder's pool afterwards is missing from
// this source; tests append first and call this last.
tixo::chatlist::picker_rules::CandidateSource sourceFor(const GroupMainPtr& group) {
  tixo::chatlist::picker_rules::CandidateSource s;
  s.me = holder().userinfo;
  s.groupCode = group->groupCode;
  for (const VekoChatDataPtr& c : holder().getChatDataByGroupInfo(*group)) s.rooms << c->roomInfo();
  s.groupMembers = group->getGroupMembers();
  for (const UserPtr& u : holder().userPool) s.pool << u;
  // Captures nothing and goes back to the holder at each lookup, so it sees the pool as it is
  // then, not the list copied above.
  s.pick = [](const QString& g, const QString& c) { return holder().PickUserFromPool(g, c); };
  return s;
}

// One viewer and the codes he should be offered. The name becomes part of the gtest name, so it
// has to be unique and made of letters, digits and underscores.
struct TypeCase {
  const char* name;
  const char* type;
  QStringList relations;
  QStringList offered;
};

// Joins the fixture to the parameter, so every table row runs as a test of its own with a newly
// built fixture.
class CandidatesByType : public PickersTest, public ::testing::WithParamInterface<TypeCase> {};

// Changes the viewer's type and relations, then compares the offer. 21 and 50 come from the rooms
// and appear for every type. A teacher gets the rest of the group too; a student related to 31
// gets 31 but not guardian 32; a guardian related to 22 gets just 22 on top; type 9 gets nothing
// more, although it has the same relation.
TEST_P(CandidatesByType, OfferedMembers) {
  const TypeCase& c = GetParam();
  // The source takes its viewer from holder().userinfo, so this reaches the rule only because me_
  // is that same user, and it has to be set before the source is built.
  me_->userType = QString::fromLatin1(c.type);
  me_->relationUserCodes = c.relations;
  const QList<UserPtr> offered =
      tixo::chatlist::picker_rules::candidates(PickerKind::newChat, sourceFor(group_));
  // Both sides are sorted, so the order in which candidates() returns people is not checked here.
  EXPECT_EQ(sorted(codesOf(offered)), sorted(c.offered));
}

// Every viewer first meets the members of his rooms (the leaver included,
// the support user's room not); then the group's members by his type.
INSTANTIATE_TEST_SUITE_P(
    Types, CandidatesByType,
    ::testing::Values(TypeCase{"teacher", "1", {}, {"21", "50", "11", "22", "23", "31", "32", "41"}},
                      TypeCase{"student", "2", {"31"}, {"21", "50", "11", "22", "23", "31", "41"}},
                      TypeCase{"student_without_guardian", "2", {}, {"21", "50", "11", "22", "23", "41"}},
                      TypeCase{"guardian", "3", {"22"}, {"21", "50", "22"}},
                      TypeCase{"other_type", "9", {"22"}, {"21", "50"}}),
    [](const auto& p) { return std::string(p.param.name); });

// A room can still name somebody the group no longer has. He is offered all the same, with a fixed
// name and type 3, and that type is what lets an exclusion of guardians remove him.
TEST_F(PickerRules, AMemberWhoLeftTheGroupIsOfferedAsAnUnknownAssociate) {
  const QList<UserPtr> offered =
      tixo::chatlist::picker_rules::candidates(PickerKind::newChat, sourceFor(group_));
  UserPtr leaver;
  for (const UserPtr& u : offered)
    if (u->userCode == kLeaver) leaver = u;
  // The pointer stays null when the loop finds no such code; stopping here keeps the next lines
  // from dereferencing it.
  ASSERT_TRUE(leaver);
  EXPECT_EQ(leaver->userType, QStringLiteral("3"));
  EXPECT_EQ(leaver->userName, QStringLiteral("알 수 없는 사용자"));
}

// For this viewer the offer comes from the pool, narrowed to the group: 90 belongs to group 9 and
// is dropped. A deleted user depends on the kind of picker: 60 is absent for newChat and present
// for inviteMembers.
TEST_F(PickerRules, TheSupportUserIsOfferedThePooledMembersOfTheGroup) {
  // The user code alone switches the rule; the type stays as the fixture set it.
  me_->userCode = QStringLiteral("1");
  holder().userPool.append(member(QStringLiteral("9"), QStringLiteral("90")));  // another group
  UserPtr retired = schoolMember(QStringLiteral("60"), QStringLiteral("퇴직"), QStringLiteral("1"));
  retired->del_yn = QStringLiteral("Y");
  holder().userPool.append(retired);
  // 50 is absent, though other viewers get him through their rooms.
  const QStringList everyone{"11", "21", "22", "23", "31", "32", "41"};
  EXPECT_EQ(sorted(codesOf(tixo::chatlist::picker_rules::candidates(PickerKind::newChat, sourceFor(group_)))),
            sorted(everyone));
  // The invite and user pickers offer the deleted ones too.
  EXPECT_EQ(
      sorted(codesOf(tixo::chatlist::picker_rules::candidates(PickerKind::inviteMembers, sourceFor(group_)))),
      sorted(everyone + QStringList{"60"}));
}

// Starts from the teacher's eight candidates. Leaving out the room's members 21 and 11 gives six.
// For pickUser, type 2 removes 21, 22 and 23, type 3 removes 31, 32 and 50, and the code list
// removes 11, so 41 is left.
TEST_F(PickerRules, ExclusionsOfTheInviteAndUserPickers) {
  tixo::chatlist::picker_rules::Exclusions room;
  room.memberCodes = {"21", "11"};
  EXPECT_EQ(sorted(codesOf(tixo::chatlist::picker_rules::candidates(PickerKind::inviteMembers,
                                                                    sourceFor(group_), room))),
            sorted({"50", "22", "23", "31", "32", "41"}));
  tixo::chatlist::picker_rules::Exclusions role;
  role.userTypes = {"2", "3"};
  role.userCodes = {"11"};
  // Students and guardians are never offered (the leaver reads as a guardian).
  EXPECT_EQ(sorted(codesOf(
                tixo::chatlist::picker_rules::candidates(PickerKind::pickUser, sourceFor(group_), role))),
            sorted({"41"}));
  // The new-chat picker takes no exclusions.
  EXPECT_EQ(tixo::chatlist::picker_rules::candidates(PickerKind::newChat, sourceFor(group_), room).size(), 8);
}

// What a guardian's row says depends on who looks and on whom the guardian is related to. A
// teacher sees a suffix and a sentence about the related students or linked user, or a warning
// when there are none; another viewer sees the plain name and the user's own description.
TEST_F(PickerRules, RowTextsOfGuardiansForTeachersAndOthers) {
  UserPtr guardian = holder().PickUserFromPool(kGroup, kGuardian1);
  UserPtr lonely = holder().PickUserFromPool(kGroup, kGuardian2);
  UserPtr linked =
      schoolMember(QStringLiteral("33"), QStringLiteral("서연계"), QStringLiteral("3"), {kTeacher2});
  // The name helper below looks codes up in the pool, so 33 has to be there before it is called.
  holder().userPool.append(linked);
  // Expected names pass through the same formatting function as the app's, so the test pins the
  // words added around a name and not how the name itself is written.
  const auto name = [](const QString& code) {
    return getUserNameFromInfomation(holder().PickUserFromPool(kGroup, code));
  };

  // This guardian has two related students: the first by name is written out and the remainder
  // counted, 2 - 1 = 1.
  const tixo::chatlist::picker_rules::RowTexts two = tixo::chatlist::picker_rules::rowTexts(*guardian, *me_);
  EXPECT_EQ(two.title, name(kGuardian1) + QStringLiteral(" - 보호자"));
  // Related users come sorted by name: 이서준 before 최지우.
  EXPECT_EQ(two.description, name(kStudent1) + QStringLiteral(" 외 1명 학생 의 보호자"));
  EXPECT_EQ(two.titleColor, QColor::fromRgba(tixo::chatlist::picker_rules::kGuardianTitleColor));
  EXPECT_EQ(two.descriptionColor, QColor::fromRgba(tixo::chatlist::picker_rules::kDescriptionColor));

  const tixo::chatlist::picker_rules::RowTexts one = tixo::chatlist::picker_rules::rowTexts(*linked, *me_);
  EXPECT_EQ(one.title, name(QStringLiteral("33")) + QStringLiteral(" - 연계사용자"));
  EXPECT_EQ(one.description, name(kTeacher2) + QStringLiteral(" 과 연계사용자"));

  // Without relations the title gets no suffix either, and the description changes to the warning
  // colour.
  const tixo::chatlist::picker_rules::RowTexts none = tixo::chatlist::picker_rules::rowTexts(*lonely, *me_);
  EXPECT_EQ(none.title, name(kGuardian2));
  EXPECT_EQ(none.description, QStringLiteral("등록된 자녀 및 연계사용자가 없습니다."));
  EXPECT_EQ(none.descriptionColor, QColor::fromRgba(tixo::chatlist::picker_rules::kWarningColor));

  // rowTexts takes the viewer as an argument, so changing his type is enough to turn the same
  // guardian into a plain row.
  me_->userType = QStringLiteral("2");
  const tixo::chatlist::picker_rules::RowTexts plain =
      tixo::chatlist::picker_rules::rowTexts(*guardian, *me_);
  EXPECT_EQ(plain.title, name(kGuardian1));
  EXPECT_EQ(plain.description, guardian->userDesc);
  EXPECT_EQ(plain.titleColor, QColor::fromRgba(tixo::chatlist::picker_rules::kTitleColor));
}

TEST_F(PickerRules, RowTextsOfGuardiansReadInEnglishForAnEnglishUser) {
  // Has to precede the rowTexts calls, since they return finished strings. English also changes
  // the word order: the relation stands before the name, and the count of the others follows it.
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("en"), QStringLiteral("US")});
  UserPtr guardian = holder().PickUserFromPool(kGroup, kGuardian1);
  UserPtr linked =
      schoolMember(QStringLiteral("33"), QStringLiteral("서연계"), QStringLiteral("3"), {kTeacher2});
  holder().userPool.append(linked);
  const auto name = [](const QString& code) {
    return getUserNameFromInfomation(holder().PickUserFromPool(kGroup, code));
  };
  const tixo::chatlist::picker_rules::RowTexts two = tixo::chatlist::picker_rules::rowTexts(*guardian, *me_);
  EXPECT_EQ(two.title, name(kGuardian1) + QStringLiteral(" - Guardian"));
  EXPECT_EQ(two.description,
            QStringLiteral("Guardian of ") + name(kStudent1) + QStringLiteral(" and 1 other student"));
  const tixo::chatlist::picker_rules::RowTexts one = tixo::chatlist::picker_rules::rowTexts(*linked, *me_);
  EXPECT_EQ(one.title, name(QStringLiteral("33")) + QStringLiteral(" - Linked User"));
  EXPECT_EQ(one.description, QStringLiteral("Linked user of ") + name(kTeacher2));
}

TEST_F(PickerRules, SearchNeedsEveryWordAndOrderIsByUserName) {
  // Sorting works in place, so it is done on a copy and school_ keeps its own order for the
  // searches below.
  QList<UserPtr> members = school_;
  tixo::chatlist::picker_rules::sortByUserName(members);
  QStringList names;
  for (const UserPtr& u : members) names << u->userName;
  // The extra parentheses are needed: without them the macro would split its arguments at the
  // commas inside the braces.
  EXPECT_EQ(names, (QStringList{"강보호", "박지훈", "윤보호", "이서준", "정민서", "최지우", "홍기타"}));

  struct Case {
    const char* text;
    QStringList found;
  };
  // A name has to match every word: "보호" finds 강보호 and 윤보호, adding "강" leaves the first, and
  // adding "박" leaves nobody, as no name holds both. Text of blanks alone has no words to fail, so
  // everybody is found.
  const Case cases[] = {
      {"보호", {"31", "32"}}, {"보호 강", {"31"}}, {"   ", {"11", "21", "22", "23", "31", "32", "41"}},
      {"ㅇㅅ", {"21"}},     // 이서준 by its first two initials
      {"박 지훈", {"11"}},  // each word on its own
      {"보호 박", {}},        {"없는", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sorted(codesOf(tixo::chatlist::picker_rules::search(school_, QString::fromUtf8(c.text)))),
              sorted(c.found))
        << c.text;
}

// pickedUsers filters the given list by the picked codes and keeps that list's order, so the
// caller has to sort it first. Codes passed as 22, 31, 11 come back as 31, 11, 22.
TEST_F(PickerRules, TheUserPickerHandsOverInNameOrderWhateverThePickingOrder) {
  QList<UserPtr> all = school_;
  tixo::chatlist::picker_rules::sortByUserName(all);
  // Picked as 최지우, 강보호, 박지훈.
  const QList<UserPtr> picked =
      tixo::chatlist::picker_rules::pickedUsers(all, {kStudent2, kGuardian1, kTeacher2});
  EXPECT_EQ(codesOf(picked), (QStringList{kGuardian1, kTeacher2, kStudent2}));
}

// The server's view of a one-to-one room plus whether the client holds it. left1 belongs to user1
// and left2 to user2; the viewer may stand in either place.
struct OneToOneCase {
  const char* name;
  const char* code;
  const char* user1;
  const char* user2;
  const char* left1;
  const char* left2;
  bool held;
  tixo::chatlist::picker_rules::OneToOne outcome;
};

class OneToOneOutcomes : public PickersTest, public ::testing::WithParamInterface<OneToOneCase> {};

// The rule finds the place that holds the viewer's code and reads the flag of that place. With 20
// first and 7 second, Y/N means the partner left, so the viewer jumps; N/Y means the viewer left,
// so the held room is opened again.
TEST_P(OneToOneOutcomes, ByTheViewersOwnLeftFlag) {
  const OneToOneCase& c = GetParam();
  RoomMain r;
  r.roomCode = QString::fromLatin1(c.code);
  r.privateInformation = tixo::Json{
      {"usercode1", c.user1}, {"usercode2", c.user2}, {"urdelyn1", c.left1}, {"urdelyn2", c.left2}};
  // none_yet and not_held both pass false for held yet differ in outcome: the room data, code 0
  // against 55, tells them apart.
  EXPECT_EQ(tixo::chatlist::picker_rules::oneToOneOutcome(r, kMe, c.held), c.outcome);
}

INSTANTIATE_TEST_SUITE_P(Rooms, OneToOneOutcomes,
                         ::testing::Values(OneToOneCase{"none_yet", "0", "", "", "", "", false,
                                                        tixo::chatlist::picker_rules::OneToOne::openNew},
                                           OneToOneCase{"held_and_in", "55", "7", "20", "N", "N", true,
                                                        tixo::chatlist::picker_rules::OneToOne::jump},
                                           // The other participant left: the viewer is still in and jumps.
                                           OneToOneCase{"partner_left", "55", "20", "7", "Y", "N", true,
                                                        tixo::chatlist::picker_rules::OneToOne::jump},
                                           OneToOneCase{"viewer_left_second", "55", "20", "7", "N", "Y", true,
                                                        tixo::chatlist::picker_rules::OneToOne::openHeld},
                                           OneToOneCase{"viewer_left_first", "55", "7", "20", "Y", "N", true,
                                                        tixo::chatlist::picker_rules::OneToOne::openHeld},
                                           // A room the client does not hold opens as new with its code.
                                           OneToOneCase{"not_held", "55", "7", "20", "N", "N", false,
                                                        tixo::chatlist::picker_rules::OneToOne::openHeld}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PickerRules, TheThreeCompletionPayloads) {
  // A jump into a held room: the notification payload, keys in order.
  EXPECT_EQ(tixo::chatlist::picker_rules::jumpPayload(kGroup, QStringLiteral("55")),
            QStringLiteral(R"({"click_action":"","groupCode":"3","roomCode":"55","msgType":"instant",)"
                           R"("msgCode":"","pageRoute":"","analytics_label":""})"));

  const UserPtr other = holder().PickUserFromPool(kGroup, kStudent1);
  // A one-to-one room the server does not have yet.
  RoomMainPtr none = RoomMain::fromJson(tixo::Json{{"roomcode", "0"}});
  // The members are passed with the viewer first, and his code is given separately. The result is
  // a chat with a filled room record and no messages.
  VekoChatDataPtr pair = tixo::chatlist::picker_rules::newConversation(kGroup, QStringLiteral("3"), none,
                                                                       {me_, other}, me_->userCode);
  RoomMainPtr r = pair->storedRoomInfo();
  EXPECT_EQ(r->roomCode, QStringLiteral("0"));
  EXPECT_EQ(r->privateType, QStringLiteral("3"));
  EXPECT_EQ(r->roomType, QStringLiteral("2"));
  EXPECT_EQ(r->groupCode, kGroup);
  // The server's answer held no participants, so the pair is filled in from the members passed.
  EXPECT_EQ(r->privateInformation, (tixo::Json{{"usercode1", "7"}, {"usercode2", "21"}}));
  EXPECT_EQ(r->memberCodes, (QStringList{"7", "21"}));
  EXPECT_EQ(pair->roomType, QStringLiteral("2"));
  EXPECT_EQ(pair->groupCode, kGroup);
  EXPECT_TRUE(pair->messages.isEmpty());

  // A room the viewer left keeps its code and its record.
  RoomMainPtr left = RoomMain::fromJson(tixo::Json{
      {"roomcode", "55"},
      {"groupcode", "3"},
      {"roomtype", "2"},
      {"private", "3"},
      {"private_information",
       {{"roomcode", "55"}, {"usercode1", "7"}, {"usercode2", "21"}, {"urdelyn1", "Y"}, {"urdelyn2", "N"}}}});
  // The same call with a room that has a real code: the code has to survive, or the conversation
  // would start as a second room.
  VekoChatDataPtr again = tixo::chatlist::picker_rules::newConversation(kGroup, QStringLiteral("3"), left,
                                                                        {me_, other}, me_->userCode);
  EXPECT_EQ(again->storedRoomInfo()->roomCode, QStringLiteral("55"));
  // The information built for a new pair above has no roomcode entry, so finding 55 here shows
  // that the server's record was carried over and not rebuilt.
  EXPECT_EQ(tixo::valueText(again->storedRoomInfo()->privateInformation, "roomcode"), QStringLiteral("55"));

  // Several people: a room of several members, the viewer first.
  const UserPtr third = holder().PickUserFromPool(kGroup, kStudent2);
  // No room is passed at all; the rule has to accept null and give the room code 0. Private type 0
  // marks it apart from the one-to-one type 3, while the room type is 2 in both.
  VekoChatDataPtr many = tixo::chatlist::picker_rules::newConversation(kGroup, QStringLiteral("0"), nullptr,
                                                                       {me_, other, third}, me_->userCode);
  RoomMainPtr m = many->storedRoomInfo();
  EXPECT_EQ(m->roomCode, QStringLiteral("0"));
  EXPECT_EQ(m->privateType, QStringLiteral("0"));
  EXPECT_EQ(m->roomType, QStringLiteral("2"));
  EXPECT_EQ(m->groupCode, kGroup);
  EXPECT_EQ(m->memberCodes, (QStringList{"7", "21", "22"}));
  EXPECT_EQ(many->roomType, QStringLiteral("2"));
}

// The row count rounds up: 12 gives 3, exactly 5 gives 1, and an empty list gives 0. Asking for a
// row past the end returns an empty list.
TEST_F(PickerRules, AMemberGridOfTwelveIsFiveFiveTwo) {
  QList<UserPtr> twelve;
  // Index i gets code 100 + i, so the last row, indexes 10 and 11, must read 110 and 111.
  for (int i = 0; i < 12; ++i) twelve << member(kGroup, QString::number(100 + i));
  EXPECT_EQ(tixo::chatlist::picker_rules::gridRowCount(12), 3);
  EXPECT_EQ(tixo::chatlist::picker_rules::gridRow(twelve, 0).size(), 5);
  EXPECT_EQ(tixo::chatlist::picker_rules::gridRow(twelve, 1).size(), 5);
  EXPECT_EQ(codesOf(tixo::chatlist::picker_rules::gridRow(twelve, 2)), (QStringList{"110", "111"}));
  EXPECT_TRUE(tixo::chatlist::picker_rules::gridRow(twelve, 3).isEmpty());
  EXPECT_EQ(tixo::chatlist::picker_rules::gridRowCount(0), 0);
  EXPECT_EQ(tixo::chatlist::picker_rules::gridRowCount(5), 1);
}

}  // namespace
}  // namespace pickers_test
