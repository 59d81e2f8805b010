// The e-mail login screen end to end: a completed login, the server's
// refusals, bad and missing answers, addresses refused locally, and the
// key and button rules of the form.

#include "accounts/qr_login_hooks.h"
#include "foundation/async.h"
#include "login_fixture.h"
#include "models/model_chat_message.h"
#include "state/model_user_pool.h"
#include "support/screen_check.h"
#include "support/secret_search.h"

#include <QDir>
#include <QKeyEvent>
#include <QTest>
#include <QToolButton>

namespace accounts_login_test {
namespace {

using tixo::accounts::TixoLoginScreen;

// Common steps of the form tests: one presses the button, the other waits for the attempt to end.
// The server, keychain, navigation and alerts come from LoginTest.
class EmailLoginTest : public LoginTest {
 protected:
  // A failed ASSERT here leaves this helper and not the test that called it, so the callers go on
  // to check the effect of the click themselves.
  void clickLogin(TixoLoginScreen& page) {
    ASSERT_TRUE(page.loginButton()->isVisible());
    page.loginButton()->click();
  }
  // Waits until the attempt is over (busy cleared).
  static bool settled(const TixoLoginScreen& page) {
    return tixo::test::waitUntil([&] { return !page.isBusy(); });
  }
};

// Starts from the remains of user "5", signs in user "7", and then follows the login through the
// request, the database, the preferences, the holders, the socket, the processing texts and the
// credential.
TEST_F(EmailLoginTest, LoginReplacesThePreviousLoginAndOpensTheGroupList) {
  cannedLoad();
  // What an earlier login left: its user row, preferences, pooled members.
  {
    Json row = Json::object();
    row["usercode"] = "5";
    row["data"] = tixo::jsonText(memberJson("0", "5", "예전 사용자"));
    // The row goes in as a parameter, not a capture: a coroutine keeps its parameters in its own
    // frame, while captures live in the lambda object, which may be gone when the coroutine
    // resumes.
    EXPECT_EQ(runTask([](Json r) -> QCoro::Task<> {
                auto t = VEKO_INTERFACE_INSTANCE().databaseHelper->updateUser(std::move(r));
                co_await t;
              }(std::move(row))),
              "");
  }
  holder().prefs->setString(QStringLiteral("recent_input_3_100"), QStringLiteral("typed before"));
  holder().prefs->setBool(QStringLiteral("dev_domain_enable__"), true);
  // The later check that pooled messages belong to room "100" fails if this one, from room "999",
  // survives the login.
  holder().messagePool.append(ChatMessage::fromJson(Json{{"code", "1"}, {"roomcode", "999"}}));

  auto page = screen();
  clickLogin(*page);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return nav_.stackNames() == QStringList{"VekoGroupListView"}; }))
      << nav_.stackNames().join(',').toStdString();

  // The request: the two form fields, nothing else.
  const auto logins = api_.requestsTo("/loginuser");
  ASSERT_EQ(logins.size(), 1);
  EXPECT_TRUE(logins.first().header("Content-Type").startsWith("application/x-www-form-urlencoded"));
  EXPECT_TRUE(logins.first().body.contains("pass="));
  EXPECT_TRUE(logins.first().body.contains("email="));

  // Exactly the new user's row.
  const auto rows = userRows();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.first().first, QStringLiteral("7"));
  EXPECT_TRUE(rows.first().second.contains(QStringLiteral("김하늘")));

  // Only what the login leaves: the version text and the login state (the
  // previous user was no staff member, so the developer switch went too).
  EXPECT_FALSE(holder().prefs->contains(QStringLiteral("recent_input_3_100")));
  EXPECT_FALSE(holder().prefs->contains(QStringLiteral("dev_domain_enable__")));
  EXPECT_TRUE(
      holder().prefs->getString(QStringLiteral("veko_version")).value_or(QString()).startsWith("kestil "));
  EXPECT_TRUE(holder().isLoginState());
  // The stored flag may be written after the list opens, hence the wait. Its key is matched by its
  // beginning, and the value must be true.
  EXPECT_TRUE(tixo::test::waitUntil([] {
    const auto keys = holder().prefs->keys();
    for (const QString& k : keys)
      if (k.startsWith(QStringLiteral("isLoginState")) && holder().prefs->getBool(k).value_or(false))
        return true;
    return false;
  }));

  // The holders: the new user, the flags, the signed-in flag.
  ASSERT_TRUE(holder().userinfo);
  EXPECT_EQ(holder().userinfo->userCode, QStringLiteral("7"));
  EXPECT_FALSE(holder().isLoginProcess);
  EXPECT_TRUE(VEKO_LOGIN_INTERFACE().isSignedIn());
  for (const ChatMessagePtr& m : holder().messagePool) EXPECT_EQ(m->roomcode, QStringLiteral("100"));

  // The login presence reached the socket peer.
  ASSERT_TRUE(socket_.waitForReceived("LOGIN()"));
  std::optional<Json> presence;
  for (const Json& object : objectsIn(socket_.received()))
    if (object.value("description", std::string()) == "LOGIN()") presence = object;
  ASSERT_TRUE(presence);
  EXPECT_EQ(presence->value("connectionCode", std::string()), "msc");
  EXPECT_EQ(presence->value("usercode", std::string()), "7");
  EXPECT_EQ(presence->value("username", std::string()), "김하늘");
  EXPECT_EQ(presence->value("groupcode", std::string()), "grouplist");
  // The default "x" makes a missing key fail. With an empty default, a missing roomcode or msgcode
  // would look the same as one sent empty.
  EXPECT_EQ(presence->value("roomcode", std::string("x")), "");
  EXPECT_EQ(presence->value("msgcode", std::string("x")), "");
  EXPECT_EQ(presence->value("state", std::string()), "online");
  ASSERT_TRUE(presence->contains("buildnumber"));
  EXPECT_TRUE((*presence)["buildnumber"].is_number_integer());

  // The processing texts in the order of the steps (the load writes finer
  // texts of its own in between).
  QStringList expected;
  for (const char* tag : {"START", "LOGIN", "LOGIN_OK", "FETCHING_SART", "FETCHING_END", "DONE", "END"})
    expected << VEKO_INTERFACE_PROVIDER::processingLabelForTag(QString::fromLatin1(tag));
  // Looks for the expected texts as a subsequence: the position moves on only when the next
  // expected text turns up. With START, a finer text and LOGIN it goes 1, 1, 2; reaching the full
  // size means all were seen in order.
  qsizetype at = 0;
  for (const QString& label : std::as_const(labels_))
    if (at < expected.size() && label == expected.at(at)) ++at;
  EXPECT_EQ(at, expected.size()) << labels_.join('|').toStdString();
  EXPECT_EQ(holder().processingLabel, endText());
  EXPECT_TRUE(alerts_.isEmpty());

  // The password went nowhere near the report.
  EXPECT_TRUE(reportFreeOf(QString::fromLatin1(kPassword)));

  // The account's credential: asked for right after the sign-in with the
  // same address and password and this device's label, then held, kept in
  // the keychain and presented by every later call, by none before.
  const auto issued = api_.requestsTo("/api/sauth/credential");
  ASSERT_EQ(issued.size(), 1);
  const Json issue = bodyOf(issued.first());
  EXPECT_EQ(issue.value("email", std::string()), kEmail);
  EXPECT_EQ(issue.value("pass", std::string()), kPassword);
  EXPECT_FALSE(issue.value("device", std::string()).empty());
  EXPECT_EQ(tixo::api::serviceCredential(), QString::fromLatin1(kCredential));
  EXPECT_EQ(keychain_.entries().value(tixo::accounts::qr_login_hooks::credentialKey(QStringLiteral("7"))),
            QString::fromLatin1(kCredential));
  const QByteArray bearer = QByteArray("Bearer ") + kCredential;
  bool issuedYet = false;
  int presented = 0;
  for (const RecordedRequest& r : api_.requests()) {
    SCOPED_TRACE(r.target.toStdString());
    if (issuedYet) {
      EXPECT_EQ(r.header("authorization"), bearer);
      ++presented;
    } else {
      EXPECT_TRUE(r.header("authorization").isNull());
    }
    // Set after the checks, so the issuing request itself still counts as one without a
    // credential.
    if (r.path == "/api/sauth/credential") issuedYet = true;
  }
  // Without this count the loop would also pass if no call followed the issue.
  EXPECT_GT(presented, 3);  // the start-up load's calls
  // And it is kept nowhere else: not in the report, not in a file of the
  // data folder (cache, preferences, picture caches).
  EXPECT_TRUE(reportFreeOf(QString::fromLatin1(kCredential)));
  // The preferences are written out first, so that the search through the data folder sees what
  // they hold now.
  ASSERT_TRUE(holder().prefs->flushNow());
  EXPECT_EQ(tixo::test::filesHolding(qEnvironmentVariable("TIXO_DATA_DIR"), kCredential), QStringList{});
}

// The login itself is accepted in each case and the credential request fails in a different way;
// the user must end up as if she had never signed in, with the form still filled.
TEST_F(EmailLoginTest, ACredentialThatCannotBeHadFailsTheSignInWithItsNotice) {
  struct Case {
    const char* what;
    FakeAnswer answer;
  };
  // The fourth case is well formed but names user "8" while "7" signs in, so a login that took
  // whatever credential it was given would fail here.
  const Case cases[] = {
      {"refused", FakeAnswer::json(R"({"error":"INVALID_CREDENTIAL"})", 403)},
      {"unreachable", FakeAnswer::closed()},
      {"an answer without one", FakeAnswer::json(R"({"usercode":"7"})")},
      {"another user's", FakeAnswer::json(R"({"usercode":"8","credential":"cred-8"})")},
      {"not JSON", FakeAnswer::text("<html></html>", 200, "text/html")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cannedLoad();
    api_.setAnswer("/api/sauth/credential", c.answer);
    // Requests and alerts carry over between cases; unless cleared, the checks below would see
    // those of the case before.
    api_.clearRequests();
    alerts_.clear();
    auto page = screen();
    clickLogin(*page);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return !alerts_.isEmpty(); }));
    ASSERT_TRUE(settled(*page));
    EXPECT_EQ(alertTexts(), QStringList{TixoLoginScreen::credentialFailedText()});
    // Nobody is signed in, nothing was loaded, no credential is held.
    EXPECT_TRUE(api_.requestsTo("/getgroup2Gzip").isEmpty());
    EXPECT_TRUE(userRows().isEmpty());
    EXPECT_FALSE(VEKO_LOGIN_INTERFACE().isSignedIn());
    EXPECT_FALSE(holder().isLoginProcess);
    EXPECT_FALSE(tixo::api::hasServiceCredential());
    EXPECT_TRUE(keychain_.entries().isEmpty());
    EXPECT_TRUE(nav_.stackNames().isEmpty());
    EXPECT_EQ(holder().processingLabel, endText());
    // Runs what closing the alert would run; the form must then be usable again with the password
    // still in it.
    alerts_.first().onClose();
    EXPECT_FALSE(page->isBusy());
    EXPECT_TRUE(page->loginButton()->isVisible());
    EXPECT_EQ(page->passwordField()->text(), QString::fromLatin1(kPassword));
  }
  EXPECT_TRUE(reportFreeOf(QString::fromLatin1(kPassword)));
}

// Pairs a result code of the server with the alert text the screen must show for it.
struct RefusalCase {
  const char* resultcode;
  QString alert;
};

TEST_F(EmailLoginTest, RefusalsShowTheirAlertAndKeepTheFields) {
  const RefusalCase cases[] = {
      {"1", TixoLoginScreen::unknownAccountText()},
      {"2", TixoLoginScreen::wrongPasswordText()},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.resultcode);
    alerts_.clear();
    api_.setAnswer("/loginuser", loginAnswer(c.resultcode));
    auto page = screen();
    clickLogin(*page);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return !alerts_.isEmpty(); }));
    ASSERT_TRUE(settled(*page));
    EXPECT_EQ(alertTexts(), QStringList{c.alert});
    EXPECT_EQ(page->emailField()->text(), QString::fromLatin1(kEmail));
    EXPECT_EQ(page->passwordField()->text(), QString::fromLatin1(kPassword));
    EXPECT_TRUE(tixo::models::model_user::userList().isEmpty());
    EXPECT_EQ(holder().processingLabel, endText());
    EXPECT_FALSE(page->showsProcessingForm());
    // The alert's action leaves the form ready for another try.
    alerts_.first().onClose();
    EXPECT_FALSE(page->isBusy());
    EXPECT_TRUE(page->loginButton()->isVisible());
    EXPECT_TRUE(nav_.stackNames().isEmpty());
    EXPECT_FALSE(VEKO_LOGIN_INTERFACE().isSignedIn());
  }
  // The requests are not cleared between the two cases, so 2 means one request for each.
  EXPECT_EQ(api_.requestsTo("/loginuser").size(), 2);
  EXPECT_TRUE(reportFreeOf(QString::fromLatin1(kPassword)));
}

// In contrast to the refusals, none of these answers raises an alert; the attempt just ends and
// the form comes back. The result code "9" belongs here too: no text is shown for it.
TEST_F(EmailLoginTest, BadOrMissingAnswersEndQuietlyWithTheFormReady) {
  struct Case {
    const char* what;
    FakeAnswer answer;
  };
  const Case cases[] = {
      {"server error", FakeAnswer::json(R"({"error":"boom"})", 500)},
      {"garbage", FakeAnswer::text("<html>not json</html>", 200, "text/html")},
      {"not a list of users", FakeAnswer::json(R"({"resultcode":"0"})")},
      {"empty list", FakeAnswer::json("[]")},
      {"unknown result code", loginAnswer("9")},
      {"connection dropped", FakeAnswer::closed()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    api_.setAnswer("/loginuser", c.answer);
    auto page = screen();
    clickLogin(*page);
    // With no alert to wait for, the arrival of the request is the sign that the attempt began.
    ASSERT_TRUE(tixo::test::waitUntil([&] { return !api_.requestsTo("/loginuser").isEmpty(); }));
    ASSERT_TRUE(settled(*page));
    EXPECT_TRUE(alerts_.isEmpty());
    EXPECT_FALSE(page->showsProcessingForm());
    EXPECT_TRUE(page->loginButton()->isVisible());
    EXPECT_EQ(holder().processingLabel, endText());
    EXPECT_FALSE(holder().isLoginProcess);
    EXPECT_TRUE(nav_.stackNames().isEmpty());
    // Emptied so that the wait in the next case cannot be met by this case's request.
    api_.clearRequests();
  }
  EXPECT_TRUE(reportFreeOf(QString::fromLatin1(kPassword)));
}

// Each address must be turned down by the form itself: the alert is there as soon as the click
// returns, and no request leaves.
TEST_F(EmailLoginTest, AddressesThatFailTheCheckNeverReachTheServer) {
  const QString longDomain = QStringLiteral("a@") + QString(250, QLatin1Char('b')) + QStringLiteral(".kr");
  ASSERT_EQ(longDomain.size(), 255);
  // The part before the "@" is 65 characters long. The domain is the one that passes at the end of
  // this test, so the refusal comes from the length.
  const QString longLocal = QString(65, QLatin1Char('a')) + QStringLiteral("@school.kr");
  const QString refused[] = {
      QStringLiteral("no-at-sign"),
      QStringLiteral("abc@School.kr"),  // upper case right after "@"
      QStringLiteral("abc@"),
      QStringLiteral("@school.kr"),
      QStringLiteral("abc@school"),
      longDomain,
      longLocal,
  };
  for (const QString& address : refused) {
    SCOPED_TRACE(address.toStdString());
    alerts_.clear();
    auto page = screen(address);
    clickLogin(*page);
    ASSERT_EQ(alertTexts(), QStringList{TixoLoginScreen::invalidAddressText()});
    EXPECT_FALSE(page->isBusy());
    EXPECT_EQ(holder().processingLabel, endText());
    alerts_.first().onClose();
  }
  // A request sent late would otherwise be missed by the count.
  ASSERT_TRUE(tixo::test::waitForBackgroundWorkToEnd());
  EXPECT_EQ(api_.requestCount(), 0);

  // Upper case before the "@" still leaves a matching stretch.
  api_.setAnswer("/loginuser", loginAnswer("2"));
  alerts_.clear();
  auto page = screen(QStringLiteral("Abc@school.kr"));
  clickLogin(*page);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !alerts_.isEmpty(); }));
  // The wrong-password alert comes from the server's answer "2", so it shows that the address
  // passed the check.
  EXPECT_EQ(alertTexts(), QStringList{TixoLoginScreen::wrongPasswordText()});
  EXPECT_EQ(api_.requestsTo("/loginuser").size(), 1);
}

TEST_F(EmailLoginTest, EnterLogsInOnlyWithBothFieldsAndWithoutShift) {
  // The server would answer with a refusal, so an attempt that starts shows up both as a request
  // and as an alert.
  api_.setAnswer("/loginuser", loginAnswer("2"));
  auto page = screen(QString::fromLatin1(kEmail), QString());
  // An empty password: no login button, and Enter does nothing.
  EXPECT_FALSE(page->loginButton()->isVisible());
  QTest::keyClick(page->passwordField(), Qt::Key_Return);
  // The mirror case: the address is emptied before the password is filled in, so the two fields
  // are not filled together until the address is set again.
  page->emailField()->clear();
  page->passwordField()->setText(QString::fromLatin1(kPassword));
  EXPECT_FALSE(page->loginButton()->isVisible());
  QTest::keyClick(page->passwordField(), Qt::Key_Return);
  page->emailField()->setText(QString::fromLatin1(kEmail));
  EXPECT_TRUE(page->loginButton()->isVisible());
  // Shift+Enter and the keypad's Enter are not the login key.
  QTest::keyClick(page->passwordField(), Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClick(page->passwordField(), Qt::Key_Enter, Qt::KeypadModifier);
  ASSERT_TRUE(tixo::test::waitForBackgroundWorkToEnd());
  // One check covers all the key presses so far: the two with a field empty and the two with the
  // wrong key.
  EXPECT_EQ(api_.requestCount(), 0);
  EXPECT_TRUE(alerts_.isEmpty());

  QTest::keyClick(page->passwordField(), Qt::Key_Return);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !alerts_.isEmpty(); }));
  EXPECT_EQ(api_.requestsTo("/loginuser").size(), 1);
}

TEST_F(EmailLoginTest, RepeatedTapsWhileBusyStartOneAttempt) {
  // The answer is held back, which keeps the first attempt running while further ones are tried;
  // otherwise they might come after it had ended.
  api_.setAnswer("/loginuser", FakeAnswer::held(loginAnswer("2")));
  auto page = screen();
  clickLogin(*page);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return api_.requestCount() == 1; }));
  EXPECT_TRUE(page->isBusy());
  // The processing form covers the screen while the attempt runs.
  EXPECT_TRUE(page->showsProcessingForm());
  // login() is called directly, since the processing form covers the button by now. The Enter key
  // that follows tries the other way in, through the password field.
  tixo::detach(page->login(), QStringLiteral("second tap"));
  QTest::keyClick(page->passwordField(), Qt::Key_Return);
  api_.releaseHeld();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !alerts_.isEmpty(); }));
  EXPECT_EQ(api_.requestsTo("/loginuser").size(), 1);
  EXPECT_EQ(alerts_.size(), 1);
  EXPECT_FALSE(page->showsProcessingForm());
}

TEST_F(EmailLoginTest, PasswordEyeTogglesTheHiddenText) {
  auto page = screen();
  EXPECT_TRUE(page->isPasswordHidden());
  EXPECT_EQ(page->passwordField()->echoMode(), QLineEdit::Password);
  page->passwordEye()->click();
  EXPECT_FALSE(page->isPasswordHidden());
  EXPECT_EQ(page->passwordField()->echoMode(), QLineEdit::Normal);
}

TEST_F(EmailLoginTest, LinksPassTheAddressTheScreenWasOpenedWith) {
  {
    auto page = screen(QStringLiteral("new@school.kr"));
    EXPECT_EQ(page->emailField()->text(), QStringLiteral("new@school.kr"));
    // Desktop: no sign-up link.
    EXPECT_EQ(page->signUpLink(), nullptr);
    // Typing another address does not change what the link passes on.
    page->emailField()->setText(QStringLiteral("other@school.kr"));
    // The link is handed out under a more general type; the cast holds only as long as it is a
    // QPushButton.
    static_cast<QPushButton*>(page->passwordResetLink())->click();
    ASSERT_EQ(nav_.entries().size(), 1);
    EXPECT_EQ(nav_.entries().last().name, QStringLiteral("PasswordReset"));
    EXPECT_EQ(nav_.entries().last().args.value(QStringLiteral("email")).toString(),
              QStringLiteral("new@school.kr"));
  }
  {
    auto page = screen(QString());
    static_cast<QPushButton*>(page->passwordResetLink())->click();
    // Opened without an address, the screen leaves the argument out instead of passing an empty
    // one.
    EXPECT_FALSE(nav_.entries().last().args.contains(QStringLiteral("email")));
  }
  // Set before the screen is built, so that it is built as on a phone; the sign-up link exists
  // there, unlike on the desktop.
  qputenv("TIXO_PLATFORM", "android");
  auto phone = screen(QString());
  ASSERT_NE(phone->signUpLink(), nullptr);
  static_cast<QPushButton*>(phone->signUpLink())->click();
  EXPECT_EQ(nav_.entries().last().name, QStringLiteral("VekoMemberRegistrationPage"));
}

// Writes a picture of the filled form beside the test program and checks that the form's parts are
// shown.
TEST_F(EmailLoginTest, ScreensRenderForReview) {
  auto page = screen();
  // Pending layout events must run first, or the picture could show the widgets before they are
  // placed.
  tixo::test::processReadyEvents();  // laid out
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
  QDir().mkpath(dir);
  EXPECT_TRUE(page->grab().save(dir + QStringLiteral("accounts_login_email.png")));
  // Both fields filled: the address as typed, the password hidden, the
  // login button and the two links shown, all inside the phone's width.
  EXPECT_TRUE(page->emailField()->isVisible());
  EXPECT_EQ(page->emailField()->text(), QString::fromLatin1(kEmail));
  EXPECT_TRUE(page->passwordField()->isVisible());
  EXPECT_EQ(page->passwordField()->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(page->loginButton()->isVisible());
  EXPECT_FALSE(page->loginButton()->text().isEmpty());
  ASSERT_TRUE(page->passwordResetLink());
  EXPECT_TRUE(page->passwordResetLink()->isVisible());
  EXPECT_FALSE(page->showsProcessingForm());
  TIXO_EXPECT_ALL_SHOWN(page.get(), "the e-mail login at 390");
}

}  // namespace
}  // namespace accounts_login_test
