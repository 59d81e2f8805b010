#include "calls/call_screen_overlay.h"

#include "calls/call_alert.h"
#include "calls/call_rules.h"
#include "calls/phone_screen.h"
#include "calls/signaling.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "socket/veko_socketservice_provider.h"

#include <QPointer>
#include <QWidget>

namespace tixo::calls {

namespace {

// The screen's own end or its removal: the layer goes after the event.
void dropLayer(const QPointer<PhoneScreen>& screen) {
  if (!screen) return;
  screen->hide();
  screen->deleteLater();
}

// A member's text; empty when absent or null.
QString memberText(const tixo::Json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return {};
  return tixo::valueText(*it);
}

bool callUnderWay() { return currentPhoneScreen() || VEKO_SOCKETSERVICE_INSTANCE().isCalling; }

PhoneScreen* openOver(QWidget* window, tixo::routes::PhoneScreenArgs args, std::function<void()> onClose) {
  auto* screen = new PhoneScreen(window, std::move(args), std::move(onClose));
  screen->show();
  screen->raise();
  screen->setFocus();
  return screen;
}

}  // namespace

QCoro::Task<> showCallScreenOver(QObject* context, tixo::routes::PhoneScreenArgs args) {
  if (callUnderWay()) {
    tixoDebugPrint(QStringLiteral("PhoneScreen not opened: a call is under way"));
    co_return;
  }
  QWidget* window = callRootWindow(qobject_cast<QWidget*>(context));
  if (!window) {
    tixoDebugPrint(QStringLiteral("PhoneScreen not opened: no window"));
    co_return;
  }
  auto holder = std::make_shared<QPointer<PhoneScreen>>();
  PhoneScreen* screen = openOver(window, std::move(args), [holder] { dropLayer(*holder); });
  *holder = screen;
  auto closing = untilDestroyed(screen);
  co_await closing;
}

tixo::routes::PhoneScreenArgs acceptedCallArgs(UserPtr caller, const tixo::Json& payload) {
  tixo::routes::PhoneScreenArgs args;
  args.mode = QString::fromLatin1(kModeAccept);
  args.callType = memberText(payload, "msgType");
  args.callId = memberText(payload, "id");
  const QString session = memberText(payload, "sessionId");
  args.sessionId = session.isEmpty() ? QStringLiteral("undefined") : session;
  args.peer = std::move(caller);
  return args;
}

bool showAcceptedCallScreen(UserPtr caller, const tixo::Json& payload, std::function<void()> onClose) {
  // A second call while one is on opens nothing (the socket service's flag
  // is set by the open screen, not yet by this one).
  if (currentPhoneScreen()) {
    tixoDebugPrint(QStringLiteral("PhoneScreen not opened: a call screen is open"));
    return false;
  }
  QWidget* window = callRootWindow();
  if (!window) {
    tixoDebugPrint(QStringLiteral("PhoneScreen not opened: no window"));
    return false;
  }
  openOver(window, acceptedCallArgs(std::move(caller), payload), std::move(onClose));
  return true;
}

void removeCallScreen() {
  // Deleting the layer ends the call it shows (its teardown).
  dropLayer(QPointer<PhoneScreen>(currentPhoneScreen()));
}

}  // namespace tixo::calls
