// The profile page's rules: the panel's rest and drag, the drag direction,
// the action row's entries, the relation rows, the update record and the
// navigation payload.

#include "profile/profile_rules.h"
#include "profile/profile_fixture.h"

#include <QRegularExpression>

namespace {

using namespace profile_test;
using namespace tixo::profile::profile_rules;

// Placing the panel depends on what the state went through before. The first call puts it at the
// full height, at the bottom edge, and only the second, with the same arguments, brings it to
// rest. Code that places it once leaves it there.
TEST(ProfilePanel, FirstBuildAtTheBottomThenAtRestAndHeightChangesKeepTheDrag) {
  PanelState p;
  placePanel(p, 800, 136);
  EXPECT_EQ(p.top, 800);
  EXPECT_EQ(p.restTop, 800);
  // At rest the panel stands at the height less the reserved strip: 800 - 136 = 664.
  placePanel(p, 800, 136);
  EXPECT_EQ(p.restTop, 664);
  EXPECT_EQ(p.top, 664);
  p.top = 600;  // pulled up by 64
  // The drag is kept as a distance from the rest, not as a position. The rest moves to 900 - 136 =
  // 764, and the panel stays 64 above it, at 700.
  placePanel(p, 900, 136);
  EXPECT_EQ(p.restTop, 764);
  EXPECT_EQ(p.top, 700);
}

// Each row is one drag step from a given position, with the resulting top and whether the page
// closes. The text in front is printed on failure, since the loop gives no other hint of the row.
TEST(ProfilePanel, DragSteps) {
  struct Case {
    const char* what;
    double t, rest, h, dy, p;
    bool downOnly;
    double top;
    bool closes;
  };
  // The upper bound is the rest less the rows' height and 80 more: 600 - 160 - 80 = 360, so a step
  // from 400 towards 300 stops at 360. Without rows it is 600 - 80 = 520. Near the rest the panel
  // snaps: 585 + 5 = 590 becomes 600. At rest a step of 30 closes the page and one of 10 does not,
  // and in neither case does the panel itself move.
  const Case cases[] = {
      {"up within the bound", 600, 600, 160, -30, -30, false, 570, false},
      {"up bounded by the rows plus 80", 400, 600, 160, -100, -100, false, 360, false},
      {"without rows at most 80 above the rest", 600, 600, 0, -200, -200, false, 520, false},
      {"down-only ignores an upward move", 600, 600, 160, -30, -30, true, 600, false},
      {"a fast pull down at rest closes", 600, 600, 0, 30, 30, false, 600, true},
      {"a slow pull down at rest stays", 600, 600, 0, 10, 10, false, 600, false},
      {"down near the rest snaps to it", 585, 600, 160, 5, 5, false, 600, false},
      {"never above the top edge", 8, 60, 200, -5, -5, false, 1, false},
  };
  for (const Case& c : cases) {
    const DragStep s = panelDrag(c.t, c.rest, c.h, c.dy, c.p, c.downOnly, 1.0);
    EXPECT_DOUBLE_EQ(s.top, c.top) << c.what;
    EXPECT_EQ(s.closes, c.closes) << c.what;
  }
  // The close threshold grows with the screen.
  EXPECT_FALSE(panelDrag(600, 600, 0, 30, 30, false, 1.5).closes);
}

// Facts that are not set stay false, so each case names only what it needs. The last row has none
// set and moves only down: pulling up is the exception that has to be earned.
TEST(ProfilePanel, DirectionRuleAsATable) {
  struct Case {
    const char* what;
    DragDirectionFacts f;
    bool downOnly;
  };
  DragDirectionFacts teacherSeesStudentWithGuardians;
  teacherSeesStudentWithGuardians.meIsTeacher = true;
  teacherSeesStudentWithGuardians.memberIsStudent = true;
  teacherSeesStudentWithGuardians.memberHasRelations = true;
  teacherSeesStudentWithGuardians.memberRelationCount = 2;
  // A copy of the teacher's case with one fact changed, which shows that the home profile
  // outweighs facts that would otherwise allow pulling up.
  DragDirectionFacts home = teacherSeesStudentWithGuardians;
  home.homeProfile = true;
  DragDirectionFacts guardianSeesOwnChild;
  guardianSeesOwnChild.memberIsStudent = true;
  guardianSeesOwnChild.memberHasRelations = true;
  guardianSeesOwnChild.memberRelationCount = 1;
  // The viewer is no teacher here, so it is being related to the student that allows the pull.
  guardianSeesOwnChild.memberAmongMyRelations = true;
  DragDirectionFacts teacherSeesOwnProfile;
  teacherSeesOwnProfile.meIsTeacher = true;
  teacherSeesOwnProfile.memberIsTeacher = true;
  teacherSeesOwnProfile.memberIsMe = true;
  teacherSeesOwnProfile.memberHasRelations = true;
  teacherSeesOwnProfile.memberRelationCount = 1;
  const Case cases[] = {
      {"a teacher opening a student with relations may pull up", teacherSeesStudentWithGuardians, false},
      {"the home profile only moves down", home, true},
      {"a guardian opening a related student may pull up", guardianSeesOwnChild, false},
      {"one's own profile with relations may pull up", teacherSeesOwnProfile, false},
      {"nobody related, not a student: only down", DragDirectionFacts{}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(panelMovesDownOnly(c.f), c.downOnly) << c.what;
}

// The order of the entries counts as well as their choice. The facts stand in this order: oneself,
// opened from a personal room, the page's type, voice calls on, video calls on.
TEST(ProfileActions, EntriesOfTheActionRow) {
  using E = ActionEntry;
  struct Case {
    const char* what;
    ActionRowFacts f;
    QList<ActionEntry> entries;
  };
  // The third and the last row both come from a personal room and differ in the page's type: the
  // group type drops the chat entry there, the chat list's type keeps it.
  const Case cases[] = {
      {"oneself: own room and edit, never calls",
       {true, false, ProfileItemWidgetType::group_userprofile, true, true},
       {E::chat, E::edit}},
      {"another member in a group room",
       {false, false, ProfileItemWidgetType::group_userprofile, true, true},
       {E::chat, E::voiceCall, E::videoCall}},
      {"from a personal room: no chat entry",
       {false, true, ProfileItemWidgetType::group_userprofile, true, false},
       {E::voiceCall}},
      {"calls off: the chat entry alone",
       {false, false, ProfileItemWidgetType::group_userprofile, false, false},
       {E::chat}},
      {"the chat list's type keeps the chat entry",
       {false, true, ProfileItemWidgetType::chatlist_userprofile, false, false},
       {E::chat}},
  };
  for (const Case& c : cases) EXPECT_EQ(actionEntries(c.f), c.entries) << c.what;
  // The same entry has two labels: on one's own profile it leads to one's own room.
  EXPECT_EQ(actionLabelKey(E::chat, true), QStringLiteral("my_room"));
  EXPECT_EQ(actionLabelKey(E::chat, false), QStringLiteral("chat"));
}

// The last three digits are optional, so both "2024-05-01 10:00:00.123" and "2024-05-01
// 10:00:00.123456" fit, but four or five digits after the point do not.
TEST(ProfileSave, ModifyTimeHasMillisecondsAndMicrosecondsOnlyWhenSet) {
  static const QRegularExpression shape(
      QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}(\\d{3})?$"));
  EXPECT_TRUE(shape.match(modifyTimeText()).hasMatch()) << modifyTimeText().toStdString();
}

// These tests need the logged-in user and the pool of members; the plain tests in between work on
// values alone.
class ProfileRules : public ProfileTest {};

TEST_F(ProfileRules, TheRecordCarriesOnlyWhatChanged) {
  auto group = std::make_shared<GroupMain>(kGroup, QStringLiteral("g"), QString(), QString(), false, false);
  group->isCanEditUserInfo = true;
  me_->userName = QStringLiteral("나");
  me_->userDesc = QStringLiteral("안녕");
  // An edit with nothing set still gives a record with its five standing members. The record being
  // there is therefore no sign that something changed.
  ProfileEdit edit;
  Json r = profileUpdateRecord(*me_, *group, edit, QStringLiteral("2024-05-01 10:00:00.000"));
  EXPECT_EQ(r, (Json{{"editor", "7"},
                     {"groupcode", "3"},
                     {"usercode", "7"},
                     {"message", "modify userProfile infomation"},
                     {"usermodifytime", "2024-05-01 10:00:00.000"}}));

  edit.name = QStringLiteral("  나  ");  // the same name once trimmed
  edit.description = QStringLiteral("새 상태");
  // The record carries the file's whole name. The addresses checked at the end use only the part
  // before the dot.
  edit.uploadedImage = QStringLiteral("abc.jpg");
  r = profileUpdateRecord(*me_, *group, edit, QStringLiteral("t"));
  EXPECT_FALSE(r.contains("username"));
  EXPECT_EQ(r.value("userdesc", ""), "새 상태");
  EXPECT_EQ(r.value("userimage", ""), "abc.jpg");
  EXPECT_FALSE(r.contains("userimagebg"));

  // A teacher's name is the group's to manage unless the group allows edits.
  group->isCanEditUserInfo = false;
  edit.name = QStringLiteral("다른 이름");
  // The name really differs now, so only the group's switch can be keeping it out of the record.
  EXPECT_FALSE(profileUpdateRecord(*me_, *group, edit, QStringLiteral("t")).contains("username"));
  group->isCanEditUserInfo = true;
  EXPECT_EQ(profileUpdateRecord(*me_, *group, edit, QStringLiteral("t")).value("username", ""), "다른 이름");

  // The user is updated from the record itself and not from the edit, so it takes on exactly what
  // the server was sent. A key left out of the record leaves its field alone.
  applyProfileUpdate(*me_, profileUpdateRecord(*me_, *group, edit, QStringLiteral("t")));
  EXPECT_EQ(me_->userName, QStringLiteral("다른 이름"));
  EXPECT_EQ(me_->userDesc, QStringLiteral("새 상태"));
  // Only the end of the address is compared, because its beginning is not this test's concern.
  // "abc.jpg" gives the code "abc", once for the picture and once for its thumb.
  EXPECT_TRUE(me_->userImage.endsWith(QStringLiteral("type=user&code=abc")));
  EXPECT_TRUE(me_->userImageThumb.endsWith(QStringLiteral("type=userthumb&code=abc")));
}

// The rows depend on who is looking: the same student is seen by a teacher, then by another
// student. The third argument of pooled sets the kind of member: "1" teacher, "2" student, "3"
// guardian.
TEST_F(ProfileRules, RelationRowsOfAStudent) {
  UserPtr student = pooled("40", "하늘", "2");
  student->userGrade = QStringLiteral("2");
  student->userClass = QStringLiteral("3");
  UserPtr homeroom = pooled("50", "담임", "1");
  // Nothing links this teacher to the student directly. The same grade and class, "2" and "3", are
  // what make them the homeroom teacher.
  homeroom->userGrade = QStringLiteral("2");
  homeroom->userClass = QStringLiteral("3");
  UserPtr guardian = pooled("41", "보호자", "3");
  // Relations are held as codes only and are looked up among the pooled members, so "41" leads to
  // the guardian made above.
  student->relationUserCodes = {QStringLiteral("41")};

  // The logged-in teacher of another class sees the homeroom teacher first.
  QList<RelationRow> rows = relationRows(student, me_);
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].user->userCode, QStringLiteral("50"));
  EXPECT_TRUE(rows[0].isHomeroomTeacher);
  EXPECT_EQ(rows[0].subtitle, QStringLiteral("담임 선생님"));
  EXPECT_EQ(rows[1].user->userCode, QStringLiteral("41"));
  EXPECT_FALSE(rows[1].isHomeroomTeacher);

  // The homeroom teacher is also a relation: no row of its own, the star on it.
  student->relationUserCodes = {QStringLiteral("41"), QStringLiteral("50")};
  rows = relationRows(student, me_);
  ASSERT_EQ(rows.size(), 2);  // sorted by name: 담임, 보호자
  EXPECT_EQ(rows[0].user->userCode, QStringLiteral("50"));
  EXPECT_TRUE(rows[0].isHomeroomTeacher);
  // As a relation the teacher shows their own description. The fixed "담임 선생님" belongs only to the
  // row added for them.
  EXPECT_EQ(rows[0].subtitle, homeroom->userDesc);
  EXPECT_FALSE(rows[1].isHomeroomTeacher);

  // Another student sees no teacher row.
  UserPtr other = pooled("42", "친구", "2");
  student->relationUserCodes = {QStringLiteral("41")};
  rows = relationRows(student, other);
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].user->userCode, QStringLiteral("41"));
}

// The payload is compared as text and not as parsed JSON, so the order of its members, the missing
// blanks and the empty members all count.
TEST(ProfileNavigation, PayloadMembersInOrder) {
  EXPECT_EQ(navigationPayload(QStringLiteral("3"), QStringLiteral("101")),
            QStringLiteral(R"({"click_action":"","groupCode":"3","roomCode":"101","msgType":"instant",)"
                           R"("msgCode":"","pageRoute":"","analytics_label":""})"));
}

// One member can exist as several objects at once, and every copy has to change. Otherwise a page
// holding another copy would show the old state.
TEST(ProfileBlock, ListsChangeOnBothSides) {
  UserPtr meHere = std::make_shared<User>();
  meHere->userCode = QStringLiteral("7");
  UserPtr meElsewhere = std::make_shared<User>();
  meElsewhere->userCode = QStringLiteral("7");
  UserPtr them = std::make_shared<User>();
  them->userCode = QStringLiteral("9");
  UserPtr themElsewhere = std::make_shared<User>();
  themElsewhere->userCode = QStringLiteral("9");
  // The logged-in user's own object is left out of the pool on purpose: it is passed on its own
  // and must change all the same.
  const QList<UserPtr> pool{meElsewhere, them, themElsewhere};
  applyBlock(true, meHere, pool, QStringLiteral("7"), QStringLiteral("9"));
  applyBlock(true, meHere, pool, QStringLiteral("7"), QStringLiteral("9"));  // once only
  EXPECT_EQ(meHere->blockedUserCodes, QStringList{"9"});
  EXPECT_EQ(meElsewhere->blockedUserCodes, QStringList{"9"});
  EXPECT_EQ(them->blockersUserCodes, QStringList{"7"});
  EXPECT_EQ(themElsewhere->blockersUserCodes, QStringList{"7"});
  EXPECT_TRUE(isBlockedByMe({meElsewhere}, QStringLiteral("9")));
  // With false the same call takes the codes out again. One check is on the object passed apart
  // and the other on a pooled copy, so both ways of reaching a member are covered.
  applyBlock(false, meHere, pool, QStringLiteral("7"), QStringLiteral("9"));
  EXPECT_TRUE(meHere->blockedUserCodes.isEmpty());
  EXPECT_TRUE(themElsewhere->blockersUserCodes.isEmpty());
}

}  // namespace
