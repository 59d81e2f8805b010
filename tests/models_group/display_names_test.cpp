// Display names by the current group's kind, the user-type code words, and
// the staff checks and staff dialog against the staff lists of the settings
// (set through the environment).

#include "domain/display_names.h"
#include "domain/notice_hooks.h"
#include "domain/staff_checks.h"
#include "foundation/labels_locale.h"
#include "foundation/settings.h"
#include "models/model_group.h"
#include "models/model_group_hooks.h"
#include "models/model_user_hooks.h"
#include "support/fake_clock.h"
#include "widgets/notice_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <string>

namespace {

using tixo::Json;

// Each call returns a fresh record with code "10", empty texts and both admin flags off, so the
// kind is the one thing that differs between cases and a test may change its group without
// touching another test's.
GroupMainPtr groupOfType(GroupType type) {
  return std::make_shared<GroupMain>(QStringLiteral("10"), QString(), QString(), QString(), false, false,
                                     GroupMain::Options{.type = type});
}

class CurrentGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook reads group_ when it is called, not when it is set, so a test can replace or change
    // group_ after SetUp and the next name lookup sees it.
    tixo::models::model_hooks::setFnCurrentGroupInfo([this] { return group_; });
  }
  void TearDown() override {
    // The hook holds a pointer to this fixture, which is destroyed after the test. Leaving it set
    // would send later lookups to a dead object, and DisplayNamesWithoutHolder needs the hook to
    // be unset.
    tixo::models::model_hooks::setFnCurrentGroupInfo(nullptr);
    // The locale is process-wide state, so a test that switches to "en" would otherwise change the
    // labels seen by the tests after it.
    tixo::app_locale::resetForTests();
  }
  GroupMainPtr group_ = groupOfType(GroupType::UNDEFINED);
};

struct NameCase {
  GroupType groupType;
  const char* user;  // member JSON
  const char* normal;
  const char* tiny;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NameCase. Without it a failing row would be printed as raw bytes instead of its kind and member
// JSON.
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << tixo::models::group_type::name(c.groupType) << " " << c.user;
}

class DisplayNames : public CurrentGroup, public ::testing::WithParamInterface<NameCase> {};

// Checks both forms for each row. The tiny form has the same parts as the normal one but puts a
// line break in place of the last space between parts: "김선생 국어 3-2" becomes "김선생 국어\n3-2". A name
// that stands alone gets no break.
TEST_P(DisplayNames, ByGroupKindAndUserType) {
  const NameCase& c = GetParam();
  group_ = groupOfType(c.groupType);
  const UserPtr u = User::fromJson(Json::parse(c.user));
  EXPECT_EQ(getUserNameFromInfomation(u), QString::fromUtf8(c.normal));
  EXPECT_EQ(getUserNameFromInfomation(u, true), QString::fromUtf8(c.tiny));
}

// Carries every part a teacher can show, so a row proves which parts win. A school shows the
// subject and "3-2" and ignores department and duty; a company shows department and duty and
// ignores the rest.
constexpr const char* kTeacherFull =
    R"({"username": "김선생", "usertype": "1", "usergrade": "3", "userclass": "2", "subject": "국어",
        "userdept": "교무부", "userduty": "부장"})";
// No grade or class here: the subject alone follows the name, and the department and duty still
// stay hidden because a subject is present.
constexpr const char* kTeacherSubject =
    R"({"username": "김선생", "usertype": "1", "subject": "국어", "userdept": "교무부", "userduty": "부장"})";
// With neither subject nor class, a teacher in a school falls back to department and duty.
constexpr const char* kTeacherDept =
    R"({"username": "김선생", "usertype": "1", "userdept": "교무부", "userduty": "부장"})";
constexpr const char* kTeacherBare = R"({"username": "김선생", "usertype": "1"})";
// Holds both school numbers and a department, so the group kind decides: "2-3-15" (grade, class,
// number) in a school, "개발팀 대리" in a company.
constexpr const char* kStudent =
    R"({"username": "이학생", "usertype": "2", "usergrade": "2", "userclass": "3", "usernumber": "15",
        "userdept": "개발팀", "userduty": "대리"})";
constexpr const char* kDefaultDept = R"({"username": "박보호", "usertype": "3", "userdept": "학부모회"})";
constexpr const char* kDefaultBare = R"({"username": "박보호", "usertype": "3"})";
// The department and duty are filled in so that the rows show they are left out for this type, in
// a school as well as in a group without a kind.
constexpr const char* kRelation =
    R"({"username": "가족", "usertype": "relation", "userdept": "x", "userduty": "y"})";
constexpr const char* kBot = R"({"username": "알림봇", "usertype": "0", "userdept": "x"})";
// A type code outside the known ones must not fail; the name is shown alone and the department "x"
// is dropped.
constexpr const char* kUnknownType = R"({"username": "누구", "usertype": "9", "userdept": "x"})";
constexpr const char* kPaddedName = R"({"username": "  공백  ", "usertype": "3"})";

INSTANTIATE_TEST_SUITE_P(
    Table, DisplayNames,
    ::testing::Values(
        // Schools and academies.
        NameCase{GroupType::SCH_HIGH, kTeacherFull, "김선생 국어 3-2", "김선생 국어\n3-2"},
        NameCase{GroupType::SCH_HIGH, kTeacherSubject, "김선생 국어", "김선생\n국어"},
        NameCase{GroupType::SCH_ELEMENTARY, kTeacherDept, "김선생 교무부 부장", "김선생 교무부\n부장"},
        NameCase{GroupType::SCH_MIDDLE, kTeacherBare, "김선생", "김선생"},
        NameCase{GroupType::EDU_ACADEMY, kTeacherFull, "김선생 국어 3-2", "김선생 국어\n3-2"},
        NameCase{GroupType::SCH_INTERNATIONAL, kStudent, "이학생 2-3-15", "이학생\n2-3-15"},
        NameCase{GroupType::SCH_UNIVERSITY, kDefaultDept, "박보호 학부모회", "박보호\n학부모회"},
        NameCase{GroupType::SCH_ALTERNATIVE, kDefaultBare, "박보호", "박보호"},
        NameCase{GroupType::SCH_HIGH, kRelation, "가족", "가족"},
        NameCase{GroupType::SCH_HIGH, kBot, "알림봇", "알림봇"},
        NameCase{GroupType::SCH_HIGH, kUnknownType, "누구", "누구"},
        // Companies, churches, communities and groups without a kind.
        NameCase{GroupType::CORP, kStudent, "이학생 개발팀 대리", "이학생 개발팀\n대리"},
        NameCase{GroupType::CORP, kTeacherFull, "김선생 교무부 부장", "김선생 교무부\n부장"},
        NameCase{GroupType::CHURCH, kTeacherBare, "김선생", "김선생"},
        NameCase{GroupType::COMMUNITY, kDefaultDept, "박보호 학부모회", "박보호\n학부모회"},
        NameCase{GroupType::UNDEFINED, kDefaultBare, "박보호", "박보호"},
        NameCase{GroupType::UNDEFINED, kRelation, "가족", "가족"},
        NameCase{GroupType::COMMUNITY, kUnknownType, "누구", "누구"},
        // Families show the name alone.
        NameCase{GroupType::FAMILY, kTeacherFull, "김선생", "김선생"},
        NameCase{GroupType::FAMILY, kStudent, "이학생", "이학생"},
        NameCase{GroupType::FAMILY, kDefaultDept, "박보호", "박보호"},
        // Whitespace at either end is removed.
        NameCase{GroupType::FAMILY, kPaddedName, "공백", "공백"}));

// A null member gives a label in the current language instead of failing. The label has spaces in
// it, yet the tiny form leaves it on one line.
TEST_F(CurrentGroup, AbsentMemberIsTheUnknownUserLabel) {
  tixo::app_locale::set(tixo::AppLocale::fromName(u"ko"));
  EXPECT_EQ(getUserNameFromInfomation(UserPtr()), "알 수 없는 사용자");
  tixo::app_locale::set(tixo::AppLocale::fromName(u"en"));
  EXPECT_EQ(getUserNameFromInfomation(nullptr, true), "Unknown User");
}

// Guards against caching by group pointer: the second lookup has the same group record and the
// same member, and still has to give the family form because the type inside the record changed.
TEST_F(CurrentGroup, FollowsTheCurrentGroupAtEachCall) {
  const UserPtr u = User::fromJson(Json::parse(kStudent));
  group_ = groupOfType(GroupType::SCH_HIGH);
  EXPECT_EQ(getUserNameFromInfomation(u), "이학생 2-3-15");
  group_->type = GroupType::FAMILY;  // the same record, changed in place
  EXPECT_EQ(getUserNameFromInfomation(u), "이학생");
}

// Uses no fixture, so no current-group hook is set. The student then reads as in the company rows,
// with department and duty instead of "2-3-15".
TEST(DisplayNamesWithoutHolder, NoGroupCountsAsUndefined) {
  const UserPtr u = User::fromJson(Json::parse(kStudent));
  EXPECT_EQ(getUserNameFromInfomation(u), "이학생 개발팀 대리");
}

// The match is exact. "Relation" with a capital and " 1" with a leading space both give "unknown",
// as do the empty text and the unlisted "4".
TEST(UserTypeWords, CodeWords) {
  const std::pair<const char*, const char*> cases[] = {
      {"1", "teacher"}, {"2", "student"}, {"3", "default"},        {"relation", "relation"}, {"0", "bot"},
      {"", "unknown"},  {"4", "unknown"}, {"Relation", "unknown"}, {" 1", "unknown"},
  };
  for (const auto& [type, word] : cases) {
    // The type is set directly on a default User, so the text reaches the function just as the
    // table has it, with no JSON reader in between.
    User u;
    u.userType = QString::fromUtf8(type);
    EXPECT_EQ(getUserTypeENGCodeName(u), word) << type;
  }
}

// --- staff ---

class Staff : public ::testing::Test {
 protected:
  // The lists overlap on purpose: 12 is staff, 56 is R&D and 34 is both. The variables have to be
  // set before reload(), which is what brings them into the settings.
  void SetUp() override {
    qputenv("TIXO_STAFF_CODES", "12,34");
    qputenv("TIXO_STAFF_RND_CODES", "34,56");
    tixo::settings().reload();
    me_ = User::fromJson(Json::parse(R"({"groupcode": "10", "usercode": "12"})"));
    // Returns me_ at each call, so signIn() takes effect without setting the hook again.
    tixo::models::model_hooks::setLoggedInUser([this] { return me_; });
    tixo::widgets::installNoticeDialog();  // as the shipped wiring does
  }
  // Undoes process-wide state: the hooks that reach into this fixture, the two variables, and the
  // settings read from them. The reload has to come after the variables are unset, or the old
  // lists would stay in force.
  void TearDown() override {
    tixo::domain::notice_hooks::setShow(nullptr);
    tixo::models::model_hooks::setLoggedInUser(nullptr);
    qunsetenv("TIXO_STAFF_CODES");
    qunsetenv("TIXO_STAFF_RND_CODES");
    tixo::settings().reload();
    // A dialog left open by one test would be counted by staffDialogs() in the next.
    for (QWidget* w : QApplication::topLevelWidgets()) delete w;
  }
  // Changes the record in place; the signed-in hook hands out this same record.
  void signIn(const char* code) { me_->userCode = QString::fromLatin1(code); }
  // Finds the dialogs by object name and counts the visible ones, so a dialog that was closed but
  // not yet deleted does not count as shown.
  static QList<QDialog*> staffDialogs() {
    QList<QDialog*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* d = qobject_cast<QDialog*>(w);
      if (d && d->objectName() == QLatin1StringView("CORVEX_CREWMESSAGE") && d->isVisible()) found << d;
    }
    return found;
  }
  UserPtr me_;
};

// An empty asked code means the signed-in one. In the row 78/12, code 78 is on neither list, but
// the asked 12 is, so the staff check is true; the R&D check takes no code and stays false for 78.
// The row 12/1 would pass a substring search in "12,34" and must not.
TEST_F(Staff, ChecksAgainstTheTwoLists) {
  struct Case {
    const char* signedIn;
    const char* asked;
    bool crew;
    bool rnd;
  };
  const Case cases[] = {
      {"12", "", true, false},                                // the signed-in code when none is asked
      {"34", "", true, true},                                 // on both lists
      {"56", "", false, true},                                // R&D only
      {"78", "", false, false},                               // on neither
      {"78", "12", true, false},                              // an asked code wins over the signed-in one
      {"12", "99", false, false}, {"12", "1", false, false},  // whole codes only
      {"0", "", false, false},                                // nobody signed in
  };
  for (const Case& c : cases) {
    signIn(c.signedIn);
    EXPECT_EQ(isCORVEX_CREW(QString::fromLatin1(c.asked)), c.crew) << c.signedIn << "/" << c.asked;
    EXPECT_EQ(isCORVEX_CREW_RND(), c.rnd) << c.signedIn;
  }
  // Calling without an argument has to behave like the empty asked code in the table.
  signIn("12");
  EXPECT_TRUE(isCORVEX_CREW());
}

// The same signed-in code loses its staff standing once the list is gone from the settings, so the
// check may not hold on to an earlier answer or list.
TEST_F(Staff, ListsFollowTheSettings) {
  signIn("12");
  EXPECT_TRUE(isCORVEX_CREW());
  qunsetenv("TIXO_STAFF_CODES");
  tixo::settings().reload();
  EXPECT_FALSE(isCORVEX_CREW());
}

TEST_F(Staff, MessageShowsOneDialogToStaff) {
  tixo::app_locale::set(tixo::AppLocale::fromName(u"ko"));
  signIn("12");
  // The mark has to be clear at the start, since a message that arrives while the staff dialog is
  // open is dropped.
  EXPECT_FALSE(tixo::foundation::lib_veko_data_foundation::isStaffDialogOpen());
  CORVEX_CREWMESSAGE(QStringLiteral("<b>첫</b> 연결 실패"));
  CORVEX_CREWMESSAGE(QStringLiteral("둘째"));  // while the first is open: nothing
  // Gives a dialog queued for later a chance to appear, so the count of one also covers the second
  // message.
  tixo::test::spinEventLoop();
  QList<QDialog*> dialogs = staffDialogs();
  // Stops the test here on a wrong count, because front() on an empty list is undefined.
  ASSERT_EQ(dialogs.size(), 1);
  EXPECT_TRUE(tixo::foundation::lib_veko_data_foundation::isStaffDialogOpen());
  QDialog* d = dialogs.front();
  EXPECT_TRUE(d->isModal());
  EXPECT_EQ(d->findChild<QLabel*>("title")->text(), "다솜빛 용사들에게...");
  EXPECT_TRUE(d->findChild<QLabel*>("title")->font().bold());
  auto* content = d->findChild<QLabel*>("content");
  // text() returns the source text whichever way it is drawn, so this line alone would not show
  // that the tags stay literal; the format check after it does. QLabel's default format would
  // guess markup from "<b>".
  EXPECT_EQ(content->text(), "<b>첫</b> 연결 실패");
  EXPECT_EQ(content->textFormat(), Qt::PlainText);  // server texts are never markup
  QPushButton* ok = d->findChild<QPushButton*>("ok");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->text(), "확인");

  ok->click();
  tixo::test::spinEventLoop();
  EXPECT_FALSE(tixo::foundation::lib_veko_data_foundation::isStaffDialogOpen());
  EXPECT_TRUE(staffDialogs().isEmpty());

  // After the action a new message shows again.
  CORVEX_CREWMESSAGE(QStringLiteral("셋째"));
  // The content is the third text, not the second, which shows that a message dropped while a
  // dialog was open is not kept for later.
  dialogs = staffDialogs();
  ASSERT_EQ(dialogs.size(), 1);
  EXPECT_EQ(dialogs.front()->findChild<QLabel*>("content")->text(), "셋째");
}

TEST_F(Staff, MessageShowsNothingToOthers) {
  signIn("56");  // R&D staff only is not on the staff list
  CORVEX_CREWMESSAGE(QStringLiteral("x"));
  tixo::test::spinEventLoop();
  EXPECT_TRUE(staffDialogs().isEmpty());
  EXPECT_FALSE(tixo::foundation::lib_veko_data_foundation::isStaffDialogOpen());
}

// The user is on the staff list, so the cleared hook is the one reason nothing shows. Were the
// mark set without a dialog, no closing would clear it again and later messages would be dropped.
TEST_F(Staff, WithoutTheNoticeDialogNothingShowsAndTheMarkStaysClear) {
  tixo::domain::notice_hooks::setShow(nullptr);
  signIn("12");
  CORVEX_CREWMESSAGE(QStringLiteral("x"));
  tixo::test::spinEventLoop();
  EXPECT_TRUE(staffDialogs().isEmpty());
  EXPECT_FALSE(tixo::foundation::lib_veko_data_foundation::isStaffDialogOpen());
}

TEST_F(Staff, ClosingTheWindowAlsoClearsTheMark) {
  signIn("34");
  CORVEX_CREWMESSAGE(QStringLiteral("x"));
  ASSERT_EQ(staffDialogs().size(), 1);
  // reject() is what QDialog runs for a window close, so this path ends the dialog without the
  // "ok" button being clicked.
  staffDialogs().front()->reject();  // the window's own close on the desktop
  tixo::test::spinEventLoop();
  EXPECT_FALSE(tixo::foundation::lib_veko_data_foundation::isStaffDialogOpen());

  // A dialog destroyed with the window it was shown over.
  CORVEX_CREWMESSAGE(QStringLiteral("y"));
  ASSERT_EQ(staffDialogs().size(), 1);
  // Here neither the button nor reject() runs first, and the event loop is not run before the
  // check, so the mark has to clear as part of the dialog's destruction.
  delete staffDialogs().front();
  EXPECT_FALSE(tixo::foundation::lib_veko_data_foundation::isStaffDialogOpen());
}

}  // namespace
