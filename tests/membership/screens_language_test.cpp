// The membership screens in English and in Korean at the phone width: no
// screen shows a text of the other script beside the school's own data
// (group, user and invitation names and descriptions). Each screen is saved
// into <build>/screens/membership/ with its language before its name.

#include "foundation/labels_locale.h"
#include "membership/group_edit_page.h"
#include "membership/group_search_screen.h"
#include "membership/invitation_accept_page.h"
#include "membership/invitation_card.h"
#include "membership/invitation_input_form.h"
#include "membership/invitation_page.h"
#include "membership/invite_code_share.h"
#include "membership/invite_qr_scan_view.h"
#include "membership/membership_install.h"
#include "membership/user_self_update_form.h"
#include "membership_fixture.h"
#include "state/model_wrappers.h"
#include "support/screen_language.h"

#include <QLineEdit>

#include <functional>

namespace membership_test {
namespace {

using tixo::test::FakeAnswer;

// Builds the membership screens under one language at a time, saves a picture of them at the phone
// width and fails when a text on them is written in the other script. The language is the test
// parameter: SetUp installs the routes, the screens and the locale before a case builds a widget,
// and the cases hand their finished widgets to look. Names and descriptions are data and may be in
// Korean on an English screen, so shown passes them along as permitted texts. Screens that load
// from the server are waited for first, or the check would read a half-filled page.
constexpr int kWidth = 390;

// The names and descriptions these cases give the screens, beside what the
// client holds.
const QStringList kCaseData = {
    QStringLiteral("2학년 3반 학생들을 초대합니다. 반갑게 맞아주세요!"),
    QStringLiteral("우리 학교에 오신 것을 환영합니다"),
    QStringLiteral("타익소중학교 (바뀐 이름)"),
    QStringLiteral("타익소중학교"),
    QStringLiteral("어서 오세요"),
    QStringLiteral("이서준"),
    QStringLiteral("김하늘"),
    QStringLiteral("한지민"),
};

class ScreensLanguage : public MembershipTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // The base fixture is set up first and torn down last, so the locale is changed and put back
  // while the base fixture stands.
  void SetUp() override {
    MembershipTest::SetUp();
    tixo::shell::installRouteTable();
    tixo::membership::installMembershipScreens();
    language_ = QString::fromLatin1(GetParam());
    // A parameter other than "ko" takes the region US, so "en" gives en with US. It is set before
    // the test body runs, so a widget that picks its texts while it is built already finds the
    // language.
    tixo::app_locale::set(tixo::AppLocale{
        language_, language_ == QLatin1String("ko") ? QStringLiteral("KR") : QStringLiteral("US")});
  }
  void TearDown() override {
    // Korean is put back whatever the parameter was, because the locale is not part of the fixture
    // and an English run would carry over into the next test of the process.
    tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
    MembershipTest::TearDown();
  }

  // Saves the screen at the phone width and checks its texts.
  void look(QWidget& screen, const QString& name, int height = 820) {
    // The language leads the file name, so the two runs give en_group_search and ko_group_search
    // and the second does not overwrite the first.
    saveScreen(screen, language_ + QLatin1Char('_') + name, kWidth, height);
    // A failed EXPECT does not end the case, so the screens after this one are still saved and
    // checked. The message lists the offending texts, one to a line.
    EXPECT_TRUE(shown(tixo::test::readableTexts(&screen)).isEmpty())
        << name.toStdString() << " in " << language_.toStdString() << " shows:\n"
        << shown(tixo::test::readableTexts(&screen)).join(QLatin1Char('\n')).toStdString();
  }
  // The texts of the other script.
  QStringList shown(const QStringList& texts) const {
    // The held data is read again at each call, so what a case has put into the client by then
    // counts as data too.
    return tixo::test::otherScriptTexts(texts, language_, tixo::test::heldDataTexts() + kCaseData);
  }

  QString language_;
};

TEST_P(ScreensLanguage, TheGroupSearchAndItsNotices) {
  tixo::membership::SearchVekoScreen screen;
  look(screen, QStringLiteral("group_search"));

  // The notices of an entered code: an unknown code, a member's code and a
  // link code each say so in the user's language.
  const struct {
    const char* result;
    const char* usercode;
  } codes[] = {{"2", "0"}, {"1", "0"}, {"0", "55"}};
  // Each round changes just the result code and the user code of one answer; the names stay
  // Korean, and kCaseData is what lets them appear in the English run.
  for (const auto& a : codes) {
    Json e{{"resultcode", a.result},       {"istempuser", "1"},         {"invitercode", "7"},
           {"usercode", a.usercode},       {"groupcode", "G1"},         {"groupname", "타익소중학교"},
           {"invitationcode", "13572468"}, {"invitationname", "한지민"}};
    server.setAnswer("/ckinvitecode", FakeAnswer::json(text(Json::array({e}))));
    // Emptied in each round, so the size of 1 below counts the notice of this code alone.
    choices.clear();
    answers = {0};
    tixo::membership::SearchVekoScreen entry;
    entry.codeField()->setText(QStringLiteral("13572468"));
    ASSERT_TRUE(finish(entry.checkInviteCode()));
    // This has to be an ASSERT: the next line reads choices[0], which an empty list does not have.
    ASSERT_EQ(choices.size(), 1) << a.result;
    const QStringList texts{choices[0].title, choices[0].text};
    EXPECT_TRUE(shown(texts).isEmpty()) << a.result << ": " << shown(texts).join('|').toStdString();
  }
}

TEST_P(ScreensLanguage, TheGroupPages) {
  server.setAnswer(
      "/api/role/list",
      FakeAnswer::json(
          R"({"success":true,"data":[{"ROLE":"admin","USER_CODE":"7"},{"ROLE":"meal_admin","USER_CODE":"21"}]})"));
  // The role answer names its holders by code alone, so user 21 gets a record with a name before
  // the page is built.
  holder().userPool.append(member(kGroup, "21", "이서준", "1"));
  tixo::membership::GroupEditPage edit(GroupEditViewType::edit, holder().userGroups.first());
  // The answer has two entries, but just one has the role "admin", so the wait ends at 1 and not
  // at 2.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return edit.admins().size() == 1; }));
  look(edit, QStringLiteral("group_edit"), 1300);
  tixo::membership::GroupEditPage create(GroupEditViewType::create,
                                         tixo::membership::GroupEditPage::blankGroup(GroupType::CORP));
  look(create, QStringLiteral("group_create"), 900);
}

TEST_P(ScreensLanguage, TheSelfUpdateFormsAndTheInviteCodeCard) {
  UserPtr student = member(kGroup, kMe, "이서준", "2");
  student->userGrade = QStringLiteral("2");
  UserPtr teacher = member(kGroup, kMe, "김하늘", "1");
  holder().userGroups.first()->isCanEditUserInfo = true;
  tixo::membership::UserSelfUpdateForm form(holder().userGroups.first(), student, {});
  look(form, QStringLiteral("self_update_student"), 700);
  // The flag sits on the group object that both forms share, so it is switched after the first
  // form is saved and before the second is built.
  holder().userGroups.first()->isCanEditUserInfo = false;
  tixo::membership::UserSelfUpdateForm locked(holder().userGroups.first(), teacher, {});
  look(locked, QStringLiteral("self_update_locked_teacher"), 900);

  auto code = std::make_shared<InviteCode>();
  code->invitationcode = QStringLiteral("24681357");
  code->invitationname = QStringLiteral("이서준");
  // The card is drawn for three user types, so wording that depends on the type is checked too;
  // the type ends the picture's name.
  for (const char* type : {"1", "2", "3"}) {
    UserPtr invited = member(kGroup, kMe, "이서준", type);
    tixo::membership::InviteCode_Share share(holder().userGroups.first(), code, invited);
    look(share, QStringLiteral("invite_code_share_%1").arg(QLatin1String(type)));
  }
}

TEST_P(ScreensLanguage, TheInvitationScreens) {
  Json described = invitationJson("b", "7", "PENDING", "2024-05-02T00:00:00Z");
  described["description"] = "2학년 3반 학생들을 초대합니다. 반갑게 맞아주세요!";
  server.setAnswer("/api/invitation/getinvitations",
                   FakeAnswer::json(text(
                       Json::array({invitationJson("a"), described, invitationJson("c", "7", "EXPIRED")}))));
  tixo::membership::RoomInvitationPage page(kGroup, QStringLiteral("SCH_MIDDLE"), QStringLiteral("-1"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return page.rows().size() == 3; }));
  page.resize(kWidth, 1400);
  page.show();
  // Showing the page can start more work, so it is awaited before look reads the texts.
  ASSERT_TRUE(tixo::test::waitForBackgroundWorkToEnd());
  look(page, QStringLiteral("invitation_page"), 1400);

  Json card = invitationJson("abc");
  card["description"] = "어서 오세요";
  // The pool entry is filed under the same group, room and id that the page is given below; it has
  // to be there before the page is built.
  RoomInvitationPoolProvider::instance().setInvitations(kGroup, "-1", {RoomInvitation::fromJson(card)});
  tixo::membership::InvitationCardPage review(
      tixo::routes::InvitationCardArgs{.mode = QStringLiteral("review"),
                                       .groupcode = kGroup,
                                       .groupType = QStringLiteral("SCH_MIDDLE"),
                                       .roomcode = QStringLiteral("-1"),
                                       .requestId = QStringLiteral("abc")});
  look(review, QStringLiteral("invitation_card"), 1000);
  // look reads the texts of the widgets; this string is what the card returns, so it is checked
  // separately.
  EXPECT_TRUE(shown({review.card()->invitationText()}).isEmpty())
      << review.card()->invitationText().toStdString();

  Json inv = invitationJson("abc", "7", "PENDING");
  inv["description"] = "우리 학교에 오신 것을 환영합니다";
  inv["groupinfo"] = Json{{"groupcode", "G9"}, {"grouptype", "SCH_MIDDLE"}, {"groupname", "타익소중학교"}};
  server.setAnswer("/api/invitation/getinvitation", FakeAnswer::json(text(inv)));
  tixo::membership::RoomInvitationAcceptPage accept(QStringLiteral("abc"));
  // The form below takes its group from this page, so it is built after the invitation has
  // arrived.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return accept.invitation() != nullptr; }));
  look(accept, QStringLiteral("accept_page"), 900);
  tixo::membership::InvitationInputForm form(accept.group(), QStringLiteral("-1"), {});
  // The type decides which fields the form shows, so it is chosen before the picture is taken.
  form.typeField()->setValue(QStringLiteral("2"));
  look(form, QStringLiteral("invitation_form"), 700);

  tixo::membership::InviteQrScanView scan;
  look(scan, QStringLiteral("qr_scan"));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, ScreensLanguage, ::testing::Values("en", "ko"),
                         [](const ::testing::TestParamInfo<const char*>& language) {
                           // The parameter itself ends the test name, as in
                           // BothLanguages/ScreensLanguage.TheGroupPages/en. GoogleTest accepts
                           // letters, digits and underscores there, and the names have to differ.
                           return std::string(language.param);
                         });

}  // namespace
}  // namespace membership_test
