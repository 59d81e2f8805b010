#pragma once
// The phone platforms' push messaging and incoming-call user interface.
//
// Neither exists on the desktop: the desktop facility reports itself
// unavailable and does nothing (each request is logged). The mobile shell
// and its call handlers talk only to this interface, so their requests are
// tested with RecordingIncomingCalls (push_fake.h) under TIXO_PLATFORM=android.

#include "foundation/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace tixo::platform {

// The click action of the notifications this application builds that opens
// it when tapped; this layer's phone implementations map it to the launch.
inline constexpr char kOpenAppClickAction[] = "OPEN_APP";

// The incoming-call user interface (system call screen, ring, missed-call
// notification). Requests are the incoming-call request maps the call
// handlers build.
class IncomingCallFacility {
 public:
  virtual ~IncomingCallFacility() = default;
  virtual bool isAvailable() const = 0;
  virtual QCoro::Task<> showCallkitIncoming(tixo::Json request) = 0;
  virtual QCoro::Task<> showMissedCallNotification(tixo::Json request) = 0;
  // Ends every call the facility shows.
  virtual QCoro::Task<> endAllCalls() = 0;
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
