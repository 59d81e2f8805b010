#include "platform/push.h"

#include "foundation/debug_channels.h"

namespace tixo::platform {

namespace {

// The desktop has neither facility: requests are logged and dropped.
class DesktopIncomingCalls final : public IncomingCallFacility {
 public:
  bool isAvailable() const override { return false; }
  QCoro::Task<> showCallkitIncoming(tixo::Json) override {
    tixoDebugPrint(QStringLiteral("incoming-call screen: not available on this platform"));
    co_return;
  }
  QCoro::Task<> showMissedCallNotification(tixo::Json) override {
    tixoDebugPrint(QStringLiteral("missed-call notification: not available on this platform"));
    co_return;
  }
  QCoro::Task<> endCall(QString id) override {
    tixoDebugPrint(QStringLiteral("ending the incoming call ") + id +
                   QStringLiteral(": not available on this platform"));
    co_return;
  }
  QCoro::Task<> endAllCalls() override { co_return; }
  // Nothing ever rings here.
  std::function<void()> subscribe(IncomingCallListener) override {
    // A function that does nothing, not an empty std::function: calling an empty one would throw,
    // and callers may cancel without testing it first. The listener itself is dropped.
    return [] {};
  }
};

class DesktopPushMessaging final : public PushMessaging {
 public:
  bool isAvailable() const override { return false; }
  QCoro::Task<> initializeInBackground() override {
    tixoDebugPrint(QStringLiteral("push messaging: not available on this platform"));
    co_return;
  }
};

// Neither object is owned or deleted here; each must stay alive until its setter is given another
// pointer or nullptr.
IncomingCallFacility* installedCalls = nullptr;
PushMessaging* installedPush = nullptr;

}  // namespace

IncomingCallFacility& incomingCalls() {
  // Built on the first call and kept from then on, so the fallback is the same object each time.
  static DesktopIncomingCalls desktop;
  return installedCalls ? *installedCalls : desktop;
}

PushMessaging& pushMessaging() {
  static DesktopPushMessaging desktop;
  return installedPush ? *installedPush : desktop;
}

void setIncomingCallFacility(IncomingCallFacility* facility) { installedCalls = facility; }
void setPushMessaging(PushMessaging* messaging) { installedPush = messaging; }

}  // namespace tixo::platform
