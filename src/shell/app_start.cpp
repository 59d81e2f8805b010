#include "shell/app_start.h"

#include "api/service_credential.h"
#include "engine/app_binding.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/heap_policy.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "foundation/labels_locale.h"
#include "foundation/platform_kind.h"
#include "platform/lifecycle_events.h"
#include "platform/package_info.h"
#include "platform/qt_translations.h"
#include "shell/app_wiring.h"
#include "shell/route_table.h"
#include "socket/veko_socketservice_provider.h"
#include "state/after_first_screen.h"
#include "state/veko_auth_provider.h"
#include "state/veko_interface_provider.h"
#include "store/veko_database_helper.h"
#include "widgets/account_routes.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/shell_routes.h"

#include <QApplication>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>
#include <string>

namespace tixo::shell {

namespace {

// Where the window goes when no engine hosts the application (the host's
// own window takes this place otherwise).
constexpr QPoint kMainWindowOrigin{10, 10};
constexpr QSize kMainWindowClientSize{390, 960};

QPointer<AppFrame>& frameSlot() {
  static QPointer<AppFrame> frame;
  return frame;
}

bool& navigatorKeySlot() {
  static bool attached = false;
  return attached;
}

QCoro::Task<> defaultLoad(QString description) {
  auto loading = VEKO_INTERFACE_INSTANCE().loadAppInitData(std::move(description));
  co_await loading;
}

QCoro::Task<> runLoad(QString description) {
  if (appStartHooks().loadAppInitData) {
    auto loading = appStartHooks().loadAppInitData(std::move(description));
    co_await loading;
  } else {
    auto loading = defaultLoad(std::move(description));
    co_await loading;
  }
}

// The one place that decides what a failed start-up load costs. A bad
// server answer never costs the user data: the load passes over its own
// failed fetches, and whatever else reaches here still keeps the cache and
// the login, and the window shows what the tables hold (the refreshes that
// follow fetch again). Only a stored user that cannot be read leaves nobody
// to show: then the start screen, with nobody signed in in memory either, so
// no presence or heartbeat goes out in the name of the user before. The
// tables stay as they are; the next login replaces them.
void recoverFromFailedLoad(const QString& error, bool storedUserUnreadable) {
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  if (storedUserUnreadable) {
    tixoDebugPrint(QStringLiteral("main() loadAppInitData: the stored user cannot be read: ") + error +
                   QStringLiteral(" -> the start screen is shown"));
    holder.forgetStoredUser();
    return;
  }
  tixoDebugPrint(QStringLiteral("main() loadAppInitData failed: ") + error +
                 QStringLiteral(" -> the cache and the login are kept"));
  holder.isLoginProcess = false;
  holder.isInitLoading = false;
  VekoAuthProvider::instance().setIsSignedIn(holder.userinfo &&
                                             holder.userinfo->userCode != QLatin1String("0"));
}

// The frame becomes the engine's view content, or a window of its own when
// no engine hosts the application.
void showFrame(AppFrame* frame) {
  if (engine::app::setRootWidget(frame)) return;
  frame->setAttribute(Qt::WA_DeleteOnClose);
  frame->move(kMainWindowOrigin);
  frame->resize(kMainWindowClientSize);
  frame->show();
}

// The locale the frame's screens resolve for themselves (en, ko, ja or vi).
void reportFrameLocales() {
  const AppLocale screens = app_locale::resolveScreenLocale(QLocale::system());
  app_locale::setRootNavigatorLocale(screens);
  app_locale::setCurrentScreenLocale(screens);
}

AppFrame* runUserInterface(WindowKind kind, const ScreenRequest& root) {
  registerStartupHolders(windowHolders(), kind);
  auto* frame = new AppFrame(kind);
  // One navigator per process (each window is one): the sub window's
  // screens open theirs through it too, but only the main window's frame is
  // the navigatorKey that notification routing and sharing rely on.
  setNavigator(&frame->frameNavigator());
  navigatorKeySlot() = frame->hasNavigatorKey();
  frameSlot() = frame;
  reportFrameLocales();
  frame->frameNavigator().push(root);
  showFrame(frame);
  return frame;
}

// The common start of every window (binding, SQLite, routes, locale).
void commonStart() {
  tixo::heap::mapLargeBlocksApart();
  // The application object is the QApplication the host made.
  tixoDebugPrint(QStringLiteral("safeEnsureInitialized: ") + (QCoreApplication::instance()
                                                                  ? QStringLiteral("binding ready")
                                                                  : QStringLiteral("no binding")));
  // SQLite is linked at build time: there is no library file to look for.
  wireApplicationServices();
  logUnsetApplicationHooks();
  installRouteTable();
  platform::LifecycleEvents::instance().attach();
  app_locale::setFromPlatform();
  platform::applyBuiltVersion();
  // Qt's own controls speak the language the screens resolve to.
  platform::installQtTranslations(app_locale::resolveScreenLocale(QLocale::system()).languageCode);
}

QCoro::Task<AppFrame*> startSubWindow(StartArguments args) {
  if (!platform::isDesktop()) co_return nullptr;
  // The window's calls present the opener's credential; without one its
  // load reads the keychain's.
  if (!args.credential.isEmpty()) api::setServiceCredential(args.credential);
  args.credential.clear();
  // The socket service listens to the window's lifecycle events from the start.
  (void)VEKO_SOCKETSERVICE_PROVIDER::instance();
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    widgets::lib_veko_ui::applyVekoTheme(widgets::lib_veko_ui::VekoThemeWidgetx(), *app);
  }
  co_return runUserInterface(
      WindowKind::sub,
      screen(tixo::routes::MainFrameArgs{.startData = QString::fromStdString(tixo::jsonText(args.startData)),
                                         .windowId = args.windowId}));
}

// The stored login had no credential: nobody is signed in and the shell
// shows the start screen; an e-mail account is asked once for its password
// on the e-mail login screen over it.
void askForSignInWithoutCredential(const VEKO_INTERFACE_PROVIDER& holder) {
  const UserPtr account = holder.storedLoginWithoutCredential;
  if (!account || !signsInAgainByEmail(*account)) return;
  navigator().push(tixo::routes::EmailLoginArgs{.email = account->userEmail.trimmed()});
}

// Lets the work held for the first screen go once the screen is shown: the
// release is posted behind the frame's show, and it comes also when the
// start ends early.
struct ReleaseWhenShown {
  ReleaseWhenShown() { startup::afterFirstScreen().hold(); }
  ReleaseWhenShown(const ReleaseWhenShown&) = delete;
  ReleaseWhenShown& operator=(const ReleaseWhenShown&) = delete;
  ~ReleaseWhenShown() {
    startup::AfterFirstScreen* held = &startup::afterFirstScreen();
    QMetaObject::invokeMethod(
        held, [held] { held->release(); }, Qt::QueuedConnection);
  }
};

QCoro::Task<> checkCacheIntegrity() {
  auto checking = VekoDatabaseHelper::instance().checkIntegrity();
  const bool sound = co_await checking;
  Q_UNUSED(sound);  // a damaged file is rebuilt by the store itself
}

QCoro::Task<AppFrame*> startMainWindow() {
  // What the first screen does not need (the refreshes the load starts, the
  // integrity check, catch-ups) waits until it is shown.
  const ReleaseWhenShown releasing;
  tixo::detach(_initPackageInfo(), QStringLiteral("_initPackageInfo"));

  auto loading = loadAndRecover(QStringLiteral("main()"));
  co_await loading;
  // The load read only what it needed: the whole file is checked once the
  // first screen is shown, on the store's worker, so damaged pages anywhere
  // are found before they are used.
  startup::afterFirstScreen().start(&checkCacheIntegrity, QStringLiteral("cache integrity check"));

  VEKO_SOCKETSERVICE_PROVIDER& socket = VEKO_SOCKETSERVICE_PROVIDER::instance();
  socket.presenceMap = tixo::socket::makeSocketMessage(launchPresenceMessage(VEKO_INTERFACE_INSTANCE()));
  tixo::detach(socket.sendSignal(socket.presenceMap), QStringLiteral("APP_LAUNCHED"));

  if (!platform::isDesktop()) {
    if (appStartHooks().initSocialLoginSdks) {
      appStartHooks().initSocialLoginSdks();
    } else {
      tixoDebugSOCIAL_LOGIN(QStringLiteral("no Kakao or Naver sign-in SDK on this platform"));
    }
  }

  if (appStartHooks().initializeDateFormatting) {
    auto formatting = appStartHooks().initializeDateFormatting();
    co_await formatting;
  }

  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    widgets::lib_veko_ui::applyVekoTheme(widgets::lib_veko_ui::VekoThemeWidget(), *app);
  }
  AppFrame* frame =
      runUserInterface(WindowKind::main, platform::isDesktop() ? screen(tixo::routes::DesktopShellArgs{})
                                                               : screen(tixo::routes::MobileShellArgs{}));
  askForSignInWithoutCredential(VEKO_INTERFACE_INSTANCE());
  co_return frame;
}

}  // namespace

AppStartHooks& appStartHooks() {
  static AppStartHooks hooks;
  return hooks;
}

StartArguments parseStartArguments(const QStringList& arguments) {
  StartArguments out;
  if (arguments.isEmpty() || arguments.first() != QLatin1String("multi_window")) return out;
  out.kind = WindowKind::sub;

  static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
  const QString id = arguments.value(1).trimmed();
  bool ok = false;
  out.windowId = decimal.match(id).hasMatch() ? id.toLongLong(&ok, 10) : 0;
  if (!ok) throw StartArgumentError("the sub window's id is not a decimal number: " + id.toStdString());

  const QString text = arguments.value(2);
  if (text.isEmpty()) return out;
  const QByteArray utf8 = text.toUtf8();
  const JsonDocument doc = JsonDocument::parse(utf8);
  if (!doc.ok() || !doc.root().isMap()) {
    throw StartArgumentError("the sub window's start argument is not a JSON object");
  }
  if (doc.root()["credential"].isString()) out.credential = doc.root()["credential"].string();
  const JsonView args3 = doc.root()["args3"];
  if (args3.isNullOrAbsent()) return out;
  if (!args3.isMap()) throw StartArgumentError("the sub window's start data is not an object");
  out.startData = args3.toJson();
  return out;
}

tixo::Json launchPresenceMessage(const VEKO_INTERFACE_PROVIDER& holder) {
  const QString usercode = holder.userinfo ? holder.userinfo->userCode : QStringLiteral("0");
  const QString username = holder.userinfo ? holder.userinfo->userName : QString();
  tixo::Json m = tixo::Json::object();
  m["connectionCode"] = "msc";
  m["buildnumber"] = holder.buildnumber;
  m["description"] = "APP_LAUNCHED";
  m["uuid"] = holder.deviceId ? tixo::Json(holder.deviceId->toStdString()) : tixo::Json(nullptr);
  m["usercode"] = usercode.toStdString();
  m["username"] = username.toStdString();
  m["groupcode"] = "grouplist";
  m["roomcode"] = "";
  m["msgcode"] = "";
  m["state"] = "online";
  return m;
}

QCoro::Task<> _initPackageInfo() {
  auto asking = platform::readPackageInfo();
  std::optional<platform::PackageInfoData> info = co_await asking;
  if (!info) co_return;
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  holder.packageInfo.appName = info->appName;
  holder.packageInfo.packageName = info->packageName;
  holder.packageInfo.version = info->version;
  holder.packageInfo.buildNumber = info->buildNumber;
  holder.packageInfo.buildSignature = info->buildSignature;
  holder.packageInfo.installerStore = info->installerStore;
  holder.buildnumber =
      platform::buildNumberFromText(info->buildNumber, VEKO_INTERFACE_PROVIDER::kDefaultBuildNumber);
  tixoDebugPrint(QStringLiteral("VERSION: ") + platform::packageInfoText(*info));
}

QString subWindowTitle() { return QStringLiteral("메신저 플랫폼 '키보라'"); }

bool signsInAgainByEmail(const User& account) {
  if (account.userEmail.trimmed().isEmpty()) return false;
  const QString provider = account.accountProvider.trimmed();
  const bool emailProvider = provider.compare(QLatin1String("email"), Qt::CaseInsensitive) == 0;
  if (!provider.isEmpty() && !emailProvider) return false;  // a social account
  // The service names an e-mail account's provider; an older record tells
  // it only by its password.
  return account.hasPassword.value_or(emailProvider);
}

AppFrame::AppFrame(WindowKind kind, QWidget* parent)
    : QWidget(parent),
      kind_(kind),
      title_(kind == WindowKind::sub ? subWindowTitle() : QString()),
      stack_(new QStackedWidget(this)),
      navigator_(std::make_unique<StackNavigator>(stack_)) {
  setObjectName(kind == WindowKind::main ? QStringLiteral("MainAppFrame")
                                         : QStringLiteral("SubWindowAppFrame"));
  setWindowTitle(title_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(stack_);
  // The theme is the application's (applied by the start before the frame).
}

AppFrame::~AppFrame() {
  // The navigator dies with the frame: nobody may push onto it afterwards.
  if (&navigator() == navigator_.get()) setNavigator(nullptr);
  if (frameSlot() == this) navigatorKeySlot() = false;
}

QCoro::Task<AppFrame*> startApplication(QStringList arguments) {
  commonStart();
  StartArguments args = parseStartArguments(arguments);
  if (args.kind == WindowKind::sub) {
    auto starting = startSubWindow(std::move(args));
    AppFrame* frame = co_await starting;
    co_return frame;
  }
  auto starting = startMainWindow();
  AppFrame* frame = co_await starting;
  co_return frame;
}

AppFrame* currentAppFrame() { return frameSlot().data(); }

bool isNavigatorKeyAttached() { return navigatorKeySlot() && frameSlot(); }

QCoro::Task<> loadAndRecover(QString description) {
  try {
    auto loading = runLoad(description);
    co_await loading;
  } catch (const StoredUserError& e) {
    recoverFromFailedLoad(QString::fromUtf8(e.what()), /*storedUserUnreadable=*/true);
  } catch (const std::exception& e) {
    recoverFromFailedLoad(QString::fromUtf8(e.what()), /*storedUserUnreadable=*/false);
  }
}

}  // namespace tixo::shell
