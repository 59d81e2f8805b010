// Renders the account pages for review (PNG files in the build's screens/
// folder) and checks that each draws at a phone-like size.

#include "accounts/password_reset.h"
#include "accounts/signup_page.h"
#include "accounts/social_login.h"
#include "signup_test_support.h"

#include <QCoreApplication>
#include <QDir>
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
}

TEST(AccountScreensRender, SignupResetAndButtons) {
  signInAs(QStringLiteral("0"));
  VekoMemberRegistrationPage signup;
  signup.ageSection()->radio(AgeGroup::over14)->click();
  render(signup, QStringLiteral("signup_page"));
  signup.onResultFunction(Json::parse(R"({"ok": true, "age": 20, "pk": 1})"));
  render(signup, QStringLiteral("signup_page_verified"));
  PasswordReset reset(QStringLiteral("me@x.com"));
  render(reset, QStringLiteral("password_reset"));
  qputenv("TIXO_PLATFORM", "android");
  SocialLoginButtons phone;
  render(phone, QStringLiteral("social_buttons_phone"));
  qunsetenv("TIXO_PLATFORM");
}

}  // namespace
