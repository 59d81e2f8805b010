#pragma once
// The application's start: the common steps of every window, then the main
// window's start (package information, the start-up load, the launch
// presence message, the 24 state holders and the shell) or a desktop sub
// window's (its start data, the 23 state holders and its root, MainFrame).
//
// app_main hands the arguments to startApplication and returns; the steps
// run on the UI event loop. The user interface shows when the last step has
// run.
//
// Start arguments: ["multi_window", window id (decimal), JSON text whose
// member "args3" is the sub window's start data and whose member
// "credential", when present, is the opener's login credential] start a sub
// window; any other list (the empty one included) starts the main window.
// The text comes over the opener's private start channel (standard input),
// never the process's arguments or environment.
//
// A main-window start whose stored login has no credential asks once for a
// sign-in: an e-mail account sees the e-mail login screen with its address,
// any other the start screen; the cache stays for that sign-in.

#include "foundation/json.h"
#include "models/model_user.h"
#include "shell/startup_holders.h"
#include "widgets/navigator.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <stdexcept>

class QStackedWidget;
class VEKO_INTERFACE_PROVIDER;

namespace tixo::shell {

// The sub window's arguments are not what its opener writes.
struct StartArgumentError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct StartArguments {
  WindowKind kind = WindowKind::main;
  qint64 windowId = 0;
  // The sub window's start data ("args3"); an empty object when the text is
  // empty or has no (or a null) "args3".
  tixo::Json startData = tixo::Json::object();
  // The opener's login credential (the text's member "credential", beside
  // "args3" and never part of the start data); empty when it sent none.
  QString credential;
};

// Throws StartArgumentError for a sub window whose id is not a decimal
// number or whose non-empty third argument is not a JSON object (or whose
// "args3" is not an object).
StartArguments parseStartArguments(const QStringList& arguments);

// The launch presence message, members in their fixed order.
tixo::Json launchPresenceMessage(const VEKO_INTERFACE_PROVIDER& holder);

// Reads the package information into the interface holder: its
// packageInfo, and its buildnumber (402 when the build number is not a
// decimal integer). Nothing changes when the platform cannot tell.
QCoro::Task<> _initPackageInfo();

// Runs the start-up load and settles its failure in the one place that
// decides what a failed load costs (the cache and the login are kept; only a
// stored user that cannot be read shows the start screen). For the start and
// for the reload after the store rebuilt a damaged cache.
QCoro::Task<> loadAndRecover(QString description);

// The steps of the start that other parts own, for tests and for parts not
// built yet. An empty hook keeps the default named beside it.
struct AppStartHooks {
  // The start-up load. [VEKO_INTERFACE_PROVIDER::loadAppInitData]
  std::function<QCoro::Task<>(QString description)> loadAppInitData;
  // The Kakao and Naver sign-in SDKs, phones only. [logged: no SDK here]
  std::function<void()> initSocialLoginSdks;
  // The date-formatting data of all locales. [nothing: the formats are
  // built in]
  std::function<QCoro::Task<>()> initializeDateFormatting;
};
AppStartHooks& appStartHooks();

// The application frame of a window: the navigator's stack under the
// window's theme, title and locales.
class AppFrame : public QWidget {
  Q_OBJECT
 public:
  explicit AppFrame(WindowKind kind, QWidget* parent = nullptr);
  ~AppFrame() override;

  WindowKind kind() const { return kind_; }
  // Empty for the main window; "메신저 플랫폼 '키보라'" for a sub window.
  QString title() const { return title_; }
  StackNavigator& frameNavigator() { return *navigator_; }
  QStackedWidget* stack() const { return stack_; }
  // Whether this frame carries the process-wide navigator handle
  // (navigatorKey): the main window's does, a sub window's does not.
  bool hasNavigatorKey() const { return kind_ == WindowKind::main; }

 private:
  WindowKind kind_;
  QString title_;
  QStackedWidget* stack_;
  std::unique_ptr<StackNavigator> navigator_;
};

// The sub window's frame title.
QString subWindowTitle();

// Whether a stored login without a credential signs in again on the e-mail
// login screen (an account with an address and a password) rather than
// from the start screen (QR, invite-code and social accounts).
bool signsInAgainByEmail(const User& account);

// Runs the start for the arguments; completes with the window's frame once
// it shows, or null when nothing is shown (a sub window on a phone
// platform). Throws StartArgumentError for bad sub-window arguments.
QCoro::Task<AppFrame*> startApplication(QStringList arguments);

// The frame the start showed in this process, or null.
AppFrame* currentAppFrame();
// Whether navigatorKey is attached (only in the main window).
bool isNavigatorKeyAttached();

}  // namespace tixo::shell
