// The application's start: which window the arguments start, the start-up
// load before the window, the start screen after an unreadable stored user,
// the state-holder registrations and the launch presence message.

#include "accounts/email_login_page.h"
#include "admin/main_frame.h"
#include "api/service_credential.h"
#include "foundation/json_write.h"
#include "platform/lifecycle_events.h"
#include "platform/package_info.h"
#include "platform/qt_translations.h"
#include "platform/secure_store.h"
#include "shell/app_start.h"
#include "shell/named_holders.h"
#include "shell/startup_holders.h"
#include "shell/tixo_for_desktop.h"
#include "shell_test_support.h"
#include "socket/veko_socketservice_provider.h"
#include "state/admin_central_provider.h"
#include "state/edr_providers.h"
#include "state/veko_auth_provider.h"
#include "state/veko_interface_provider.h"
#include "store/veko_database_helper.h"
#include "support/fake_clock.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStackedWidget>

#include <gtest/gtest.h>

using namespace tixo::shell;
using shell_test::run;

namespace {

// What the recording load saw.
struct LoadRecord {
  // Gets one entry per load, so it shows both that the load ran once and with which description.
  QStringList descriptions;
  // Sampled as the load begins: true would mean that a window was there before the data it shows.
  bool frameExistedDuringLoad = false;
};
// Shared by the hook, which is a plain function, and the test that reads it afterwards.
LoadRecord& loadRecord() {
  static LoadRecord r;
  return r;
}

// The real load, noting when it ran.
QCoro::Task<> recordingLoad(QString description) {
  // Takes its notes before passing on to the real load, so the start still ends with the real
  // start-up state.
  loadRecord().descriptions << description;
  loadRecord().frameExistedDuringLoad = currentAppFrame() != nullptr;
  auto loading = VEKO_INTERFACE_INSTANCE().loadAppInitData(description);
  co_await loading;
}

// Name of the widget the sign-in shell shows on the frame's navigator. The result is empty when
// the top screen is no SignInShell, such as a login screen pushed above it, or when the shell has
// no content.
QString shellContentName(AppFrame* frame) {
  auto* shell = qobject_cast<SignInShell*>(frame->frameNavigator().currentWidget());
  return shell && shell->contentWidget() ? shell->contentWidget()->objectName() : QString();
}

}  // namespace

class MainStart : public ::testing::TestWithParam<QStringList> {};

TEST_P(MainStart, TheLoadRunsBeforeTheMainWindowShowsTheStartScreen) {
  appStartHooks().loadAppInitData = &recordingLoad;
  AppFrame* frame = run(startApplication(GetParam()));
  ASSERT_NE(frame, nullptr);

  EXPECT_EQ(loadRecord().descriptions, QStringList{QStringLiteral("main()")});
  EXPECT_FALSE(loadRecord().frameExistedDuringLoad);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(frame->kind(), WindowKind::main);
  EXPECT_TRUE(frame->title().isEmpty());
  EXPECT_TRUE(isNavigatorKeyAttached());
  // In a main window the process-wide navigator is the frame's own; a sub window leaves it
  // unattached.
  EXPECT_EQ(&navigator(), &frame->frameNavigator());
  EXPECT_EQ(navigator().stackNames(), QStringList{QStringLiteral("TixoForDesktop")});
  // Nobody stored: the start screen (its placeholder until accounts lands).
  EXPECT_EQ(shellContentName(frame), QStringLiteral("WelcomeUserScreen"));
  EXPECT_EQ(windowHolders().names(), shell_test::mainWindowHolderNames());
  shell_test::saveScreen(frame, QStringLiteral("main_window_start_screen"));
  // startApplication leaves the frame to the caller. The hooks are reset as well, since they are
  // shared by the whole process.
  delete frame;
  appStartHooks() = {};
}

// Three argument lists that start the main window: none, an unknown option, and "Multi_Window",
// which differs from the sub window's "multi_window" in its capitals alone.
INSTANTIATE_TEST_SUITE_P(Arguments, MainStart,
                         ::testing::Values(QStringList{}, QStringList{QStringLiteral("--something")},
                                           QStringList{QStringLiteral("Multi_Window"), QStringLiteral("3")}));

// Nobody to show: the start screen, nobody signed in, and the tables as they
// were (a bad row is no reason to delete anything; the next login replaces
// them).
TEST(MainStartRecovery, AStoredUserRowThatDoesNotParseShowsTheStartScreenAndKeepsTheTables) {
  VekoDatabaseHelper& db = VekoDatabaseHelper::instance();
  ASSERT_TRUE(run(db.database()));
  // The row itself goes in normally and its data column is not JSON, so the failure comes from
  // parsing the stored user and not from the database.
  ASSERT_GT(run(db.insert(QStringLiteral("veko_user"), QStringLiteral("77"),
                          tixo::Json{{"usercode", "77"}, {"data", "{not json"}})),
            0);
  VEKO_INTERFACE_INSTANCE().isLoginProcess = true;  // left over by nobody after this

  AppFrame* frame = run(startApplication({}));
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(shellContentName(frame), QStringLiteral("WelcomeUserScreen"));
  EXPECT_EQ(run(db.queryAllRows(QStringLiteral("veko_user"), QString())).size(), 1u);
  EXPECT_FALSE(VekoAuthProvider::instance().isSignedIn());
  EXPECT_FALSE(VEKO_INTERFACE_INSTANCE().isLoginProcess);
  EXPECT_FALSE(VEKO_INTERFACE_INSTANCE().isInitLoading);
  EXPECT_EQ(VEKO_INTERFACE_INSTANCE().userinfo->userCode, QStringLiteral("0"));
  shell_test::saveScreen(frame, QStringLiteral("main_window_after_failed_load"));
  delete frame;
}

TEST(MainStart, SigningInSwitchesTheShellToTheMainHome) {
  appStartHooks().loadAppInitData = [](QString) -> QCoro::Task<> { co_return; };
  AppFrame* frame = run(startApplication({}));
  ASSERT_NE(frame, nullptr);
  VekoAuthProvider::instance().setIsSignedIn(true);
  // Checked with no turn of the event loop in between: the shell changes its content within
  // setIsSignedIn.
  EXPECT_EQ(shellContentName(frame), QStringLiteral("Veko_Home"));
  // The assignment alone is not relied on: the repeated setIsSignedIn(true) that follows makes the
  // shell choose again, although its value is unchanged.
  VEKO_INTERFACE_INSTANCE().isLoginProcess = true;
  VekoAuthProvider::instance().setIsSignedIn(true);  // a login being completed keeps the start screen
  EXPECT_EQ(shellContentName(frame), QStringLiteral("WelcomeUserScreen"));
  delete frame;
  appStartHooks() = {};
}

// A stored login whose credential is nowhere (the keychain had none, or no
// keyring held it beyond the last run): nobody is signed in and nothing is
// asked of the service; an e-mail account is asked once for its password,
// any other sees the start screen; the cache stays for that sign-in.
TEST(MainStartWithoutCredential, AsksForTheSignInAndKeepsTheCache) {
  struct Case {
    const char* name;
    tixo::Json account;
    QStringList stack;  // the screens on the navigator after the start
  };
  // hasPassword is a Json because the cases store it both as a number, 1 or 0, and as a boolean.
  const auto account = [](const char* email, const char* provider, tixo::Json hasPassword) {
    return tixo::Json{{"usercode", "77"},     {"username", "김하늘"},       {"email", email},
                      {"provider", provider}, {"haspassword", hasPassword}, {"del_yn", "N"}};
  };
  // What separates the rows is whether a password can be asked for. An address with a password,
  // under provider email or none, leads to the login screen; the row without an address and the
  // google row stay at the shell. The first address has spaces around it, and the login field is
  // expected to show it without them.
  const Case cases[] = {
      {"an e-mail account",
       account(" teacher@school.example ", "email", 1),
       {QStringLiteral("TixoForDesktop"), QStringLiteral("TixoLoginScreen")}},
      {"an older e-mail record without provider",
       account("teacher@school.example", "", 1),
       {QStringLiteral("TixoForDesktop"), QStringLiteral("TixoLoginScreen")}},
      {"a QR or invite-code account", account("", "", 0), {QStringLiteral("TixoForDesktop")}},
      {"a social account with an address",
       account("me@gmail.example", "google", false),
       {QStringLiteral("TixoForDesktop")}},
  };
  VekoDatabaseHelper& db = VekoDatabaseHelper::instance();
  ASSERT_TRUE(run(db.database()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The credential is held for the whole process, so one left from an earlier start could sign
    // this login in.
    tixo::api::clearServiceCredential();
    // Usercode 77 is inserted again in each round, and the count of 1 checked below shows that
    // this replaces the row instead of adding one.
    ASSERT_GE(run(db.insert(QStringLiteral("veko_user"), QStringLiteral("77"),
                            tixo::Json{{"usercode", "77"}, {"data", tixo::jsonText(c.account)}})),
              0);
    AppFrame* frame = run(startApplication({}));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(navigator().stackNames(), c.stack);
    // With the shell alone on the stack its content can be read. With the login screen above it
    // shellContentName would give an empty string, so that case checks the login field instead.
    if (c.stack.size() == 1) {
      EXPECT_EQ(shellContentName(frame), QStringLiteral("WelcomeUserScreen"));
    }
    if (c.stack.size() == 2) {
      auto* login = qobject_cast<tixo::accounts::TixoLoginScreen*>(frame->frameNavigator().currentWidget());
      ASSERT_NE(login, nullptr);
      EXPECT_EQ(login->emailField()->text(), QStringLiteral("teacher@school.example"));
      shell_test::saveScreen(frame, QStringLiteral("main_window_signs_in_again"));
    }
    EXPECT_FALSE(VekoAuthProvider::instance().isSignedIn());
    EXPECT_EQ(VEKO_INTERFACE_INSTANCE().userinfo->userCode, QStringLiteral("0"));
    EXPECT_EQ(run(db.queryAllRows(QStringLiteral("veko_user"), QString())).size(), 1u);
    delete frame;
  }
}

TEST(MainStartWithoutCredential, TheKeychainsCredentialSignsTheStoredLoginIn) {
  VekoDatabaseHelper& db = VekoDatabaseHelper::instance();
  ASSERT_TRUE(run(db.database()));
  const tixo::Json account{{"usercode", "77"},    {"username", "김하늘"}, {"email", "teacher@school.example"},
                           {"provider", "email"}, {"haspassword", 1},     {"del_yn", "N"}};
  ASSERT_GE(run(db.insert(QStringLiteral("veko_user"), QStringLiteral("77"),
                          tixo::Json{{"usercode", "77"}, {"data", tixo::jsonText(account)}})),
            0);
  // The key is derived from the user code, so it must be the code of the stored row, 77. The entry
  // is written before the start, which has to find it there.
  ASSERT_EQ(run(tixo::platform::secureStore().write(tixo::api::credentialKey(QStringLiteral("77")),
                                                    QStringLiteral("cred-77"))),
            tixo::platform::SecureStoreStatus::ok);
  AppFrame* frame = run(startApplication({}));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(tixo::api::serviceCredential(), QStringLiteral("cred-77"));
  EXPECT_EQ(navigator().stackNames(), QStringList{QStringLiteral("TixoForDesktop")});
  EXPECT_FALSE(VEKO_INTERFACE_INSTANCE().storedLoginWithoutCredential);
  EXPECT_EQ(VEKO_INTERFACE_INSTANCE().userinfo->userCode, QStringLiteral("77"));
  delete frame;
}

// noAccount outranks the other two: with it the main home shows even for nobody signed in and a
// login in progress. Without it the main home needs signedIn to be true and loginProcess to be
// false.
TEST(ShellContent, StartScreenOrMainHome) {
  struct Case {
    bool signedIn, loginProcess, noAccount;
    ShellContent want;
  };
  const Case cases[] = {
      {false, false, false, ShellContent::startScreen}, {true, false, false, ShellContent::mainHome},
      {true, true, false, ShellContent::startScreen},   {false, false, true, ShellContent::mainHome},
      {false, true, true, ShellContent::mainHome},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shellContentFor(c.signedIn, c.loginProcess, c.noAccount), c.want)
        << c.signedIn << c.loginProcess << c.noAccount;
  }
}

// --- sub windows

struct SubCase {
  // Ends up in the test's name and in the screenshot's file name, so it is limited to letters,
  // digits and underscores.
  const char* name;
  QString json;
  std::string wantStartData;
};

// GoogleTest finds this by its name and uses it when it prints the parameter, giving the case name
// instead of the raw bytes of the struct.
void PrintTo(const SubCase& c, std::ostream* os) { *os << c.name; }

class SubWindowStart : public ::testing::TestWithParam<SubCase> {};

TEST_P(SubWindowStart, ShowsMainFrameWithItsStartDataAnd23Holders) {
  AppFrame* frame =
      run(startApplication({QStringLiteral("multi_window"), QStringLiteral("3"), GetParam().json}));
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(frame->kind(), WindowKind::sub);
  EXPECT_EQ(frame->title(), QStringLiteral("메신저 플랫폼 '키보라'"));
  EXPECT_FALSE(isNavigatorKeyAttached());
  EXPECT_EQ(frame->frameNavigator().stackNames(), QStringList{QStringLiteral("MainFrame")});
  const QVariantMap args = frame->frameNavigator().current().args;
  EXPECT_EQ(args.value(QStringLiteral("startData")).toString().toStdString(), GetParam().wantStartData);
  EXPECT_EQ(args.value(QStringLiteral("windowId")).toLongLong(), 3);

  // The main window's 24 holders without the first, VekoAuthProvider, give the 23 of a sub window
  // in the same order.
  QStringList want = shell_test::mainWindowHolderNames();
  want.removeFirst();
  EXPECT_EQ(windowHolders().names(), want);
  EXPECT_EQ(windowHolders().find<VekoAuthProvider>(), nullptr);
  // A sub window's frame shows its root, MainFrame, with the window's id.
  QWidget* root = frame->frameNavigator().currentWidget();
  EXPECT_EQ(root->objectName(), QStringLiteral("MainFrame"));
  auto* mainFrame = qobject_cast<tixo::admin::MainFrame*>(root);
  ASSERT_NE(mainFrame, nullptr);
  EXPECT_EQ(mainFrame->windowId(), 3);
  shell_test::saveScreen(frame, QStringLiteral("sub_window_") + QString::fromLatin1(GetParam().name));
  delete frame;
}

// Empty text, args3 left out and args3 null come to the same start data, "{}". The last case shows
// that the contents of args3 are passed on, while args1, args2 and business do not appear.
INSTANTIATE_TEST_SUITE_P(
    Arguments, SubWindowStart,
    ::testing::Values(SubCase{"empty", QString(), "{}"},
                      SubCase{"no_args3",
                              QStringLiteral(R"({"args1":"Sub window","args2":100,"business":""})"), "{}"},
                      SubCase{"null_args3", QStringLiteral(R"({"args3":null})"), "{}"},
                      SubCase{"with_data",
                              QStringLiteral(R"({"args1":"Sub window","args2":100,)"
                                             R"("args3":{"groupcode":"12","usercode":"7"},"business":""})"),
                              R"({"groupcode":"12","usercode":"7"})"}),
    [](const ::testing::TestParamInfo<SubCase>& p) { return std::string(p.param.name); });

// The opener's credential rides beside the start data over the private
// start channel: the window presents it, and it never becomes start data.
TEST(SubWindowStartCredential, TheOpenersCredentialIsHeldAndKeptOutOfTheStartData) {
  const QString text = QStringLiteral(R"({"args1":"Sub window","args2":100,)"
                                      R"("args3":{"groupcode":"12","usercode":"7"},"business":"",)"
                                      R"("credential":"cred-of-the-opener"})");
  const StartArguments parsed =
      parseStartArguments({QStringLiteral("multi_window"), QStringLiteral("3"), text});
  EXPECT_EQ(parsed.credential, QStringLiteral("cred-of-the-opener"));
  EXPECT_EQ(parsed.startData, (tixo::Json{{"groupcode", "12"}, {"usercode", "7"}}));
  // A credential that is not text, here the number 7, counts as none; it is not an argument error.
  EXPECT_TRUE(parseStartArguments({QStringLiteral("multi_window"), QStringLiteral("3"),
                                   QStringLiteral(R"({"args3":{},"credential":7})")})
                  .credential.isEmpty());

  tixo::api::clearServiceCredential();
  AppFrame* frame = run(startApplication({QStringLiteral("multi_window"), QStringLiteral("3"), text}));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(tixo::api::serviceCredential(), QStringLiteral("cred-of-the-opener"));
  const QString startData =
      frame->frameNavigator().current().args.value(QStringLiteral("startData")).toString();
  EXPECT_FALSE(startData.contains(QStringLiteral("cred-of-the-opener")));
  delete frame;
}

TEST(SubWindowStartErrors, BadArgumentsEndTheStartBeforeAnythingShows) {
  // In order: an id that is not a number, no id at all, JSON that is an array, text that is not
  // JSON, and an args3 that is text where an object is expected. An empty third argument, as in
  // the first row, is no error by itself.
  const QStringList cases[] = {
      {QStringLiteral("multi_window"), QStringLiteral("x3"), QString()},
      {QStringLiteral("multi_window")},
      {QStringLiteral("multi_window"), QStringLiteral("3"), QStringLiteral("[1,2]")},
      {QStringLiteral("multi_window"), QStringLiteral("3"), QStringLiteral("{not json")},
      {QStringLiteral("multi_window"), QStringLiteral("3"), QStringLiteral(R"({"args3":"text"})")},
  };
  for (const QStringList& args : cases) {
    EXPECT_THROW(parseStartArguments(args), StartArgumentError) << args.join(QLatin1Char('|')).toStdString();
  }
  // startApplication is a coroutine, so its exception arrives through the task. One bad list is
  // enough here to show that the parser's error passes through and that no frame was made.
  EXPECT_TRUE(shell_test::throwsA<StartArgumentError>(startApplication(cases[0])));
  EXPECT_EQ(currentAppFrame(), nullptr);
}

TEST(SubWindowStartErrors, NothingStartsOnAPhonePlatform) {
  qputenv("TIXO_PLATFORM", "android");
  // The start refuses by returning a null frame, with no exception, and leaves the holder registry
  // empty too.
  AppFrame* frame = run(startApplication({QStringLiteral("multi_window"), QStringLiteral("3"), QString()}));
  EXPECT_EQ(frame, nullptr);
  EXPECT_EQ(currentAppFrame(), nullptr);
  EXPECT_EQ(windowHolders().size(), 0);
  // The checks above are EXPECTs, which do not leave the test early, so the variable is removed
  // even when one of them fails.
  qunsetenv("TIXO_PLATFORM");
}

// --- the holder registry

TEST(HolderRegistry, CreatorsRunOnceAtTheFirstLookUp) {
  HolderRegistry registry;
  registerStartupHolders(registry, WindowKind::main);
  EXPECT_EQ(registry.size(), 24);
  // Registering stores a creator without running it, so the count stays 0 until find is called; it
  // is 1 after two look-ups, and both give the same object.
  EXPECT_EQ(registry.creatorRuns(QStringLiteral("KEY_INTERFACE_PROVIDER")), 0);
  EXPECT_FALSE(registry.isCreated(QStringLiteral("KEY_INTERFACE_PROVIDER")));
  // Existing instances are there from the registration on.
  EXPECT_TRUE(registry.isCreated(QStringLiteral("EdrMainProvider")));

  KEY_INTERFACE_PROVIDER* key = registry.find<KEY_INTERFACE_PROVIDER>();
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(registry.find<KEY_INTERFACE_PROVIDER>(), key);
  EXPECT_EQ(registry.creatorRuns(QStringLiteral("KEY_INTERFACE_PROVIDER")), 1);
  // Process-wide holders come back as their one instance.
  EXPECT_EQ(registry.find<VEKO_INTERFACE_PROVIDER>(), &VEKO_INTERFACE_INSTANCE());
  EXPECT_EQ(registry.find<ADMIN_CENTRAL_PROVIDER>(), &ADMIN_CENTRAL_INSTANCE());
  // The drawing holder's creator starts its initialize step.
  ASSERT_NE(registry.find<BOX_PAINTING_PROVIDER>(), nullptr);
  // A lower bound and not an exact count, since the instance is shared by the whole process and
  // may have been initialized before.
  EXPECT_GE(BOX_PAINTING_PROVIDER::instance().controllerGeneration(), 1);
  EXPECT_FALSE(registry.find<IsPortfolioEditEnvProvider>()->isPortfolioEditEnv());

  // New instances belong to the registry and go with it.
  QPointer<KEY_INTERFACE_PROVIDER> kept(key);
  // clear drops the registrations along with the objects: the guarded pointer turns null because
  // the holder was deleted, and the find that follows returns nullptr without creating a new one.
  registry.clear();
  EXPECT_TRUE(kept.isNull());
  EXPECT_EQ(registry.find<KEY_INTERFACE_PROVIDER>(), nullptr);
}

TEST(HolderRegistry, AnUnregisteredTypeIsNotFound) {
  HolderRegistry registry;
  registerStartupHolders(registry, WindowKind::sub);
  EXPECT_EQ(registry.find<VekoAuthProvider>(), nullptr);
  EXPECT_FALSE(registry.contains<VekoAuthProvider>());
  windowHolders().clear();
  // holder() looks in windowHolders(), hence the clear above, and throws where find returns
  // nullptr.
  EXPECT_THROW(holder<VekoAuthProvider>(), std::logic_error);
  // The type is registered already, so a second entry is refused even under the new name "again".
  EXPECT_THROW(registry.addNewInstance<KEY_INTERFACE_PROVIDER>(
                   QStringLiteral("again"), [](QObject* o) { return new KEY_INTERFACE_PROVIDER(o); }),
               std::logic_error);
}

// --- launch presence

TEST(LaunchPresence, MembersInOrderForNobodyLoggedIn) {
  // With no device id the uuid is null, the user code is "0" and the build number is 402. The
  // comparison is made on the text, which fixes the order of the members as well.
  const tixo::Json m = launchPresenceMessage(VEKO_INTERFACE_INSTANCE());
  EXPECT_EQ(
      tixo::jsonText(m),
      R"({"connectionCode":"msc","buildnumber":402,"description":"APP_LAUNCHED","uuid":null,)"
      R"("usercode":"0","username":"","groupcode":"grouplist","roomcode":"","msgcode":"","state":"online"})");
}

TEST(LaunchPresence, CarriesTheUserDeviceAndBuildNumber) {
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  holder.userinfo->userCode = QStringLiteral("7");
  holder.userinfo->userName = QStringLiteral("김하늘");
  holder.deviceId = QStringLiteral("dev-1");
  holder.buildnumber = 405;
  const tixo::Json m = launchPresenceMessage(holder);
  EXPECT_EQ(tixo::jsonText(m),
            R"({"connectionCode":"msc","buildnumber":405,"description":"APP_LAUNCHED","uuid":"dev-1",)"
            R"("usercode":"7","username":"김하늘","groupcode":"grouplist","roomcode":"","msgcode":"",)"
            R"("state":"online"})");
}

TEST(LaunchPresence, BecomesTheSocketServicePresenceMessage) {
  appStartHooks().loadAppInitData = [](QString) -> QCoro::Task<> { co_return; };
  AppFrame* frame = run(startApplication({}));
  ASSERT_NE(frame, nullptr);
  const auto& presence = VEKO_SOCKETSERVICE_PROVIDER::instance().presenceMap;
  ASSERT_TRUE(presence);
  EXPECT_EQ((*presence)["description"], "APP_LAUNCHED");
  EXPECT_EQ((*presence)["groupcode"], "grouplist");
  delete frame;
  appStartHooks() = {};
}

// --- package information and the phone-only steps

TEST(PackageInfo, BuildNumberIsTheDecimalPackageBuildNumberElse402) {
  // The whole text has to be one integer, though blanks around it are allowed: " 7 " gives 7,
  // while "1.0" and "12a" give the fallback 402 instead of their leading digits.
  const std::pair<const char*, int> cases[] = {{"405", 405}, {"1.0", 402}, {"Unknown", 402},
                                               {"", 402},    {"12a", 402}, {" 7 ", 7}};
  for (const auto& [text, want] : cases) {
    EXPECT_EQ(tixo::platform::buildNumberFromText(QString::fromLatin1(text), 402), want) << text;
  }
}

namespace {
// The build number fixedPackage answers with, kept apart so that a test can change it between two
// reads without installing another source.
QString& sourceBuild() {
  static QString b;
  return b;
}
QCoro::Task<std::optional<tixo::platform::PackageInfoData>> fixedPackage() {
  tixo::platform::PackageInfoData info;
  info.version = QStringLiteral("2.1.0");
  info.buildNumber = sourceBuild();
  co_return info;
}
// A source that has nothing to tell; the start then ends up with version "Unknown" and build 402.
QCoro::Task<std::optional<tixo::platform::PackageInfoData>> noPackage() { co_return std::nullopt; }
}  // namespace

TEST(PackageInfo, TheStartReadsItIntoTheInterfaceHolder) {
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  tixo::platform::setPackageInfoSource(&noPackage);
  run(_initPackageInfo());
  EXPECT_EQ(holder.buildnumber, 402);
  EXPECT_EQ(holder.packageInfo.version, QStringLiteral("Unknown"));

  tixo::platform::setPackageInfoSource(&fixedPackage);
  sourceBuild() = QStringLiteral("405");
  run(_initPackageInfo());
  EXPECT_EQ(holder.buildnumber, 405);
  EXPECT_EQ(holder.packageInfo.version, QStringLiteral("2.1.0"));
  // The number falls back to 402 while packageInfo keeps the text as it came, "1.0".
  sourceBuild() = QStringLiteral("1.0");
  run(_initPackageInfo());
  EXPECT_EQ(holder.buildnumber, 402);
  EXPECT_EQ(holder.packageInfo.buildNumber, QStringLiteral("1.0"));
  tixo::platform::setPackageInfoSource({});
}

TEST(PackageInfo, TheVersionAndBuildNumberComeFromTheBuild) {
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  tixo::platform::setPackageInfoSource({});
  // applyBuiltVersion leaves a version alone that is already set, so this test needs an empty one
  // to start from.
  ASSERT_TRUE(QCoreApplication::applicationVersion().isEmpty());
  tixo::platform::applyBuiltVersion();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+\\.[0-9]+\\.[0-9]+$"))
                  .match(tixo::platform::builtVersion())
                  .hasMatch())
      << tixo::platform::builtVersion().toStdString();
  bool isNumber = false;
  // toInt reports through the flag whether it parsed; the 0 it returns on failure could not be
  // told from a real build 0.
  const int build = tixo::platform::builtBuildNumber().toInt(&isNumber);
  ASSERT_TRUE(isNumber) << tixo::platform::builtBuildNumber().toStdString();
  run(_initPackageInfo());
  EXPECT_EQ(holder.packageInfo.version, tixo::platform::builtVersion());
  EXPECT_EQ(holder.packageInfo.buildNumber, tixo::platform::builtBuildNumber());
  EXPECT_EQ(holder.buildnumber, build);
  EXPECT_EQ(tixo::widgets::lib_veko_ui::appVersionText(), QStringLiteral("kestil ver:") +
                                                              tixo::platform::builtVersion() +
                                                              QStringLiteral(".+") + QString::number(build));
  // A version the host set is kept.
  QCoreApplication::setApplicationVersion(QStringLiteral("9.9.9+999"));
  tixo::platform::applyBuiltVersion();
  EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral("9.9.9+999"));
  QCoreApplication::setApplicationVersion(QString());
}

TEST(QtTranslations, QtsOwnControlsSpeakTheScreensLanguage) {
  // Looks for one syllable between U+AC00 and U+D7A3 instead of comparing the wording, so the test
  // holds when Qt changes its Korean texts.
  const auto hasHangul = [](const QString& text) {
    for (const QChar c : text)
      if (c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3) return true;
    return false;
  };
  ASSERT_TRUE(tixo::platform::installQtTranslations(QStringLiteral("ko")));
  // The standard dialog buttons and the text fields' context menu.
  EXPECT_TRUE(hasHangul(QCoreApplication::translate("QPlatformTheme", "Cancel")));
  EXPECT_TRUE(hasHangul(QCoreApplication::translate("QLineEdit", "&Copy")));
  // Qt's source texts are English already, so the call reports false. The Korean texts are gone as
  // well: translate gives back its source text "Cancel".
  EXPECT_FALSE(tixo::platform::installQtTranslations(QStringLiteral("en")));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

namespace {
int& sdkCalls() {
  static int n = 0;
  return n;
}
}  // namespace

TEST(PhoneOnlySteps, SignInSdksStartOnlyOffTheDesktop) {
  appStartHooks().loadAppInitData = [](QString) -> QCoro::Task<> { co_return; };
  appStartHooks().initSocialLoginSdks = [] { ++sdkCalls(); };
  AppFrame* desktop = run(startApplication({}));
  EXPECT_EQ(sdkCalls(), 0);
  delete desktop;

  qputenv("TIXO_PLATFORM", "android");
  AppFrame* phone = run(startApplication({}));
  // The count went from 0 after the desktop start to 1 here, so the phone start called the hook
  // once.
  EXPECT_EQ(sdkCalls(), 1);
  ASSERT_NE(phone, nullptr);
  EXPECT_EQ(phone->frameNavigator().stackNames(), QStringList{QStringLiteral("TixoForMobile")});
  shell_test::saveScreen(phone, QStringLiteral("mobile_shell_start_screen"));
  delete phone;
  qunsetenv("TIXO_PLATFORM");
  appStartHooks() = {};
}

TEST(LifecycleEvents, ReachTheSocketServiceInBothWindowKinds) {
  appStartHooks().loadAppInitData = [](QString) -> QCoro::Task<> { co_return; };
  const QStringList starts[] = {{}, {QStringLiteral("multi_window"), QStringLiteral("4"), QString()}};
  for (const QStringList& args : starts) {
    AppFrame* frame = run(startApplication(args));
    ASSERT_NE(frame, nullptr);
    VEKO_SOCKETSERVICE_PROVIDER& socket = VEKO_SOCKETSERVICE_PROVIDER::instance();
    tixo::test::spinEventLoop();  // the window's own activation first
    // Put to MONITOR_ON by hand, so the MONITOR_OFF read afterwards has to come from the event.
    // The state is checked straight after the signal is emitted, with no turn of the event loop,
    // so a queued connection would fail here.
    socket.setMonitorState(QStringLiteral("MONITOR_ON"));
    Q_EMIT tixo::platform::LifecycleEvents::instance().received(QStringLiteral("onScreenLocked"));
    EXPECT_EQ(socket.monitorState, QStringLiteral("MONITOR_OFF"))
        << args.join(QLatin1Char(' ')).toStdString();
    delete frame;
  }
  appStartHooks() = {};
}
