#pragma once
// What the socket relay holds for its clients, and for how long.

#include <QtGlobal>

#include <chrono>

namespace tixo::service {

struct RelayLimits {
  // Open relay connections in all. One more closes, to make room, the
  // connection quiet the longest among those that never presented a live
  // credential, else the one quiet the longest if it missed a heartbeat
  // (quiet longer than heartbeatPeriod); when every connection is a user's
  // and alive, the newcomer is refused.
  int maxConnections = 512;
  std::chrono::milliseconds heartbeatPeriod{10000};
  // Bytes waiting to be written to one receiver. A receiver that still has
  // this much waiting when the next message comes is dropped, instead of the
  // relay holding whatever is sent to one that does not read (it holds at
  // most this and one message more).
  qint64 maxQueuedBytes = qint64(8) << 20;
  // A connection that has not presented a live credential and sends nothing (no
  // message, heartbeat or word) for this long is closed: a client's
  // heartbeat comes every 10 s at most. A user's connection stays while it
  // is quiet (a client stops its heartbeat while it still wants its
  // notices, and after the relay closed it would hear nothing until it next
  // spoke), but gives way to a newcomer at the cap once it missed a
  // heartbeat.
  std::chrono::milliseconds idleTimeout{60000};
};

}  // namespace tixo::service
