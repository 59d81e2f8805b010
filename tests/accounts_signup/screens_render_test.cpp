// Renders the account pages for review (PNG files in the build's screens/
// folder) and checks what each shows at a phone's width.

#include "accounts/password_reset.h"
#include "accounts/signup_page.h"
#include "accounts/social_login.h"
#include "signup_test_support.h"
#include "support/screen_check.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

using namespace tixo::accounts;
using namespace signup_test;

void render(QWidget& widget, const QString& name) {
  widget.resize(390, 900);
  widget.show();
  tixo::test::spinEventLoop();
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
  QDir().mkpath(dir);
  const QImage image = widget.grab().toImage();
  EXPECT_FALSE(image.isNull());
  EXPECT_TRUE(image.save(dir + name + QStringLiteral(".png"))) << name.toStdString();
  TIXO_EXPECT_ALL_SHOWN(&widget, name.toStdString());
}

TEST(AccountScreensRender, SignupResetAndButtons) {
  signInAs(QStringLiteral("0"));
  VekoMemberRegistrationPage signup;
  signup.ageSection()->radio(AgeGroup::over14)->click();
  render(signup, QStringLiteral("signup_page"));
  // Before the identity check the address and passwords wait, faded.
  EXPECT_TRUE(signup.ageSection()->radio(AgeGroup::over14)->isChecked());
  EXPECT_TRUE(signup.emailField()->isVisible());
  EXPECT_DOUBLE_EQ(signup.inputOpacity(), 0.5);
  signup.onResultFunction(Json::parse(R"({"ok": true, "age": 20, "pk": 1})"));
  render(signup, QStringLiteral("signup_page_verified"));
  EXPECT_DOUBLE_EQ(signup.inputOpacity(), 1.0);
  EXPECT_TRUE(signup.sendCodeButton()->isVisible());
  PasswordReset reset(QStringLiteral("me@x.com"));
  render(reset, QStringLiteral("password_reset"));
  EXPECT_EQ(reset.emailField()->text(), QStringLiteral("me@x.com"));
  EXPECT_TRUE(reset.sendCodeButton()->isVisible());
  qputenv("TIXO_PLATFORM", "android");
  SocialLoginButtons phone;
  render(phone, QStringLiteral("social_buttons_phone"));
  EXPECT_EQ(phone.buttonNames(), (QStringList{"kakao_login", "naver_login", "google_login"}));
  for (const QString& name : phone.buttonNames())
    EXPECT_TRUE(phone.button(name)->isVisible()) << name.toStdString();
  qunsetenv("TIXO_PLATFORM");
}

}  // namespace
