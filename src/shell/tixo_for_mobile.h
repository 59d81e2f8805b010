#pragma once
// TixoForMobile: the main window's home on phone platforms, and the
// handlers the phone's push and incoming-call facilities call: building an
// incoming-call request from a call signal, showing an incoming or missed
// call, and the background handlers of push messages and tapped local
// notifications. On the desktop none of the handlers is registered with any
// facility (platform/push.h has none there).

#include "foundation/json.h"
#include "shell/tixo_for_desktop.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <stdexcept>

namespace tixo::shell {

class TixoForMobile : public SignInShell {
  Q_OBJECT
 public:
  explicit TixoForMobile(QWidget* parent = nullptr);
  ~TixoForMobile() override;

 protected:
  void firstShown() override;
};

// What the mobile shell and its handlers reach of the notification holder;
// tests replace them. An empty hook keeps the default named beside it.
struct MobileShellHooks {
  // Puts a screen's context into the process-wide current screen context.
  // [NotificationsProvider::setContext]
  std::function<void(QObject* context)> setCurrentScreenContext;
  // The badge of a push message. [NotificationsService::setBadgeFromRemoteNotification]
  std::function<QCoro::Task<>(tixo::Json message)> setBadgeFromRemoteNotification;
};
MobileShellHooks& mobileShellHooks();

// The signal has no "data" member.
struct CallSignalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Voice when "teeth" is in the signal's "calltype", else (no calltype) in
// its "msgType", else (neither) in the data's "msgType"; voice when none of
// the three is there; otherwise video.
bool isVoiceCall(const tixo::Json& signal);

// The incoming-call request of a call signal. Throws CallSignalError
// ("signal['data'] is null") for a signal without "data".
tixo::Json setupCallKitParams(const tixo::Json& signal);

// Shows the incoming-call screen / the missed-call notification for the
// signal; userInfo is not used. A signal without "data" fails.
QCoro::Task<> showCallkitIncoming(tixo::Json signal, std::optional<tixo::Json> userInfo = std::nullopt,
                                  QString description = QString());
QCoro::Task<> showMissedCall(tixo::Json signal, std::optional<tixo::Json> userInfo = std::nullopt,
                             QString description = QString());
// Nothing to ask: completes at once.
QCoro::Task<> requestNotificationPermission();

// A push message that arrived in the background: {"data": {...},
// "notification": {...} or absent}.
QCoro::Task<> firebaseMessagingBackgroundHandler(tixo::Json message);
// A tapped local notification in the background: its payload text (none
// without one). Throws when the payload is not a JSON object.
QCoro::Task<> backgroundHandler(std::optional<QString> payload);

}  // namespace tixo::shell
