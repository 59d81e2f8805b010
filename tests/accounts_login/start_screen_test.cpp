// The start screen's two forms and the entries of its normal form per
// platform.

#include "accounts/processing_form.h"
#include "login_fixture.h"
#include "support/screens.h"

#include <QDir>

namespace accounts_login_test {
namespace {

using tixo::accounts::WelcomeUserScreen;

// Drives the start screen through its buttons, the login state and its progress callback, and
// checks which form it shows and which screens it opens. shown() builds a phone-sized screen
// directly; the last test builds screens by their registered name instead. The login fixture
// supplies the recording navigator, read after clicks, and the login state behind holder(), which
// the tests change to move a screen between its forms.
class StartScreenTest : public LoginTest {
 protected:
  static std::unique_ptr<WelcomeUserScreen> shown(bool processing) {
    auto screen = std::make_unique<WelcomeUserScreen>(processing);
    screen->resize(390, 844);
    screen->show();
    return screen;
  }
};

TEST_F(StartScreenTest, DesktopShowsLoginAndTheQrButtonOnly) {
  auto screen = shown(false);
  EXPECT_FALSE(screen->showsProcessingForm());
  EXPECT_EQ(screen->signUpButton(), nullptr);
  EXPECT_EQ(screen->socialLine(), nullptr);
  ASSERT_NE(screen->loginButton(), nullptr);
  ASSERT_NE(screen->loginButtonGroup(), nullptr);
  // Looked up by object name, so renaming the button in the group breaks this test.
  auto* qr = screen->loginButtonGroup()->findChild<QAbstractButton*>(QStringLiteral("qr_login_button"));
  ASSERT_NE(qr, nullptr);

  static_cast<QAbstractButton*>(screen->loginButton())->click();
  ASSERT_EQ(nav_.entries().size(), 1);
  EXPECT_EQ(nav_.entries().last().name, QStringLiteral("TixoLoginScreen"));
  EXPECT_EQ(nav_.entries().last().args.value(QStringLiteral("email")).toString(), QString());
  qr->click();
  EXPECT_EQ(nav_.entries().last().name, QStringLiteral("SimpleLoginQRPage"));

  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
  QDir().mkpath(dir);
  EXPECT_TRUE(screen->grab().save(dir + QStringLiteral("accounts_start_desktop.png")));
}

TEST_F(StartScreenTest, PhonesShowSignUpAndTheSocialLine) {
  // Set before the screen is built, because the sign-up button and the social line are checked
  // right after construction.
  qputenv("TIXO_PLATFORM", "android");
  auto screen = shown(false);
  ASSERT_NE(screen->signUpButton(), nullptr);
  ASSERT_NE(screen->socialLine(), nullptr);
  static_cast<QAbstractButton*>(screen->signUpButton())->click();
  EXPECT_EQ(nav_.entries().last().name, QStringLiteral("VekoMemberRegistrationPage"));
}

TEST_F(StartScreenTest, ProcessingFlagAndLoginProcessChooseTheForm) {
  // Made with the flag: never the normal form.
  auto processing = shown(true);
  EXPECT_TRUE(processing->showsProcessingForm());
  // The flag is set before the label call, so whatever reacts to the new label already finds the
  // login running.
  holder().isLoginProcess = true;
  holder().setProcessingLabel(std::nullopt, true, QStringLiteral("FETCHING_SART"));
  EXPECT_EQ(processing->processingForm()->text(), QStringLiteral("채팅 데이터를 가져오고 있습니다."));
  holder().isLoginProcess = false;
  holder().setProcessingLabel(std::nullopt, true, QStringLiteral("END"));
  // The same END that sends the unflagged screen below back to its normal form leaves this one as
  // it is.
  EXPECT_TRUE(processing->showsProcessingForm());

  // Made without it: the processing form while a login is completed.
  auto normal = shown(false);
  EXPECT_FALSE(normal->showsProcessingForm());
  holder().isLoginProcess = true;
  holder().setProcessingLabel(std::nullopt, true, QStringLiteral("LOGIN_OK"));
  EXPECT_TRUE(normal->showsProcessingForm());
  EXPECT_EQ(normal->processingForm()->text(), QStringLiteral("사용자 정보가 확인되었습니다."));
  holder().isLoginProcess = false;
  holder().setProcessingLabel(std::nullopt, true, QStringLiteral("END"));
  EXPECT_FALSE(normal->showsProcessingForm());

  // The button group's progress callback.
  normal->onProcessing(true);
  // isLoginProcess is false here, so the callback alone is enough to switch the form.
  EXPECT_TRUE(normal->showsProcessingForm());
  normal->onProcessing(false);
  EXPECT_FALSE(normal->showsProcessingForm());
}

TEST_F(StartScreenTest, InstalledButtonGroupGetsTheProgressCallback) {
  std::function<void(bool)> handed;
  bool insideSettings = true;
  // The factory writes to this test's locals by reference, so it must be removed again before they
  // go out of scope. It has to be installed before the screen is built, since the screen asks for
  // its button group while it is being made.
  tixo::accounts::setLoginButtonGroupFactory(
      [&](std::function<void(bool)> onProcessing, bool inside, QWidget* parent) -> QWidget* {
        handed = std::move(onProcessing);
        insideSettings = inside;
        return new QWidget(parent);
      });
  auto screen = shown(false);
  ASSERT_TRUE(handed);
  // Starts out true, so false proves that the screen passed the value itself.
  EXPECT_FALSE(insideSettings);
  handed(true);
  EXPECT_TRUE(screen->showsProcessingForm());
  handed(false);
  EXPECT_FALSE(screen->showsProcessingForm());
  // The copy in handed outlives the screen, so the callback must not rely on the screen still
  // being there.
  screen.reset();
  handed(true);  // the screen is gone: nothing happens
  tixo::accounts::setLoginButtonGroupFactory({});
}

TEST_F(StartScreenTest, RegisteredScreensOpenByName) {
  // The arguments travel as a map of names to values; processing has to arrive as the
  // constructor's flag, as email does in the login screen's field below.
  std::unique_ptr<QWidget> start(tixo::test::makeScreenNamed(QStringLiteral("WelcomeUserScreen"),
                                                             {{QStringLiteral("processing"), true}}));
  auto* welcome = qobject_cast<WelcomeUserScreen*>(start.get());
  ASSERT_NE(welcome, nullptr);
  EXPECT_TRUE(welcome->processingFlag());
  std::unique_ptr<QWidget> login(tixo::test::makeScreenNamed(
      QStringLiteral("TixoLoginScreen"), {{QStringLiteral("email"), QStringLiteral("a@b.kr")}}));
  auto* page = qobject_cast<tixo::accounts::TixoLoginScreen*>(login.get());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->emailField()->text(), QStringLiteral("a@b.kr"));
}

}  // namespace
}  // namespace accounts_login_test
