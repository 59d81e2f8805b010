#pragma once
// The phone platforms' push messaging and incoming-call user interface.
//
// Neither exists on the desktop: the desktop facility reports itself
// unavailable and does nothing (each request is logged). The mobile shell
// and its call handlers talk only to this interface, so their requests are
// tested with RecordingIncomingCalls (push_fake.h) under TIXO_PLATFORM=android.

#include "foundation/clock.h"
#include "foundation/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tixo::platform {

// How long an incoming call rings before it counts as missed: the phone
// decides this, and a usual phone rings for about 45 s.
inline constexpr tixo::Millis kIncomingCallRing{45000};

// The click action of the notifications this application builds that opens
// it when tapped; this layer's phone implementations map it to the launch.
inline constexpr char kOpenAppClickAction[] = "OPEN_APP";

// What the user did with an incoming call the facility shows: the body is
// the call's request map as it was shown (its "extra" carries the call
// payload).
enum class IncomingCallEventKind { accept, decline, timeout, other };
struct IncomingCallEvent {
  IncomingCallEventKind kind = IncomingCallEventKind::other;
  tixo::Json body;
};
using IncomingCallListener = std::function<void(IncomingCallEvent event)>;

// The incoming-call user interface (system call screen, ring, missed-call
// notification). Requests are the incoming-call request maps the call
// handlers build.
class IncomingCallFacility {
 public:
  virtual ~IncomingCallFacility() = default;
  virtual bool isAvailable() const = 0;
  virtual QCoro::Task<> showCallkitIncoming(tixo::Json request) = 0;
  virtual QCoro::Task<> showMissedCallNotification(tixo::Json request) = 0;
  // Ends the one call of that id when the facility shows it.
  virtual QCoro::Task<> endCall(QString id) = 0;
  // Ends every call the facility shows.
  virtual QCoro::Task<> endAllCalls() = 0;
  // Tells the listener what the user does with the calls shown from now on
  // (on the UI thread); the answer cancels the subscription.
  virtual std::function<void()> subscribe(IncomingCallListener listener) = 0;
};

// Push messaging in the background context the platform provides.
class PushMessaging {
 public:
  virtual ~PushMessaging() = default;
  virtual bool isAvailable() const = 0;
  // Starts the push service in the background context with the
  // application's options (project identifiers from the settings).
  virtual QCoro::Task<> initializeInBackground() = 0;
};

// The facilities of this platform (the desktop ones by default).
IncomingCallFacility& incomingCalls();
PushMessaging& pushMessaging();
// Replace them (tests); nullptr restores the platform's. The caller keeps
// ownership.
void setIncomingCallFacility(IncomingCallFacility* facility);
void setPushMessaging(PushMessaging* messaging);

}  // namespace tixo::platform
