#pragma once
// What the socket relay holds for its clients, and for how long.

#include <QtGlobal>

#include <chrono>

namespace tixo::service {

// How long a new relay connection has to present a live login credential.
// The client writes the heartbeat that presents it straight to every new
// connection, before anything it queued, so an honest client has done so
// within one round trip; 5 s leaves a loaded machine (a sanitizer build
// starting up) a wide margin and still turns a crowd of nameless
// connections over every few seconds. A client on its start screen (no
// credential yet) is closed too and connects again: the relay gives it
// nothing but the "checkin" answer either way.
inline constexpr std::chrono::milliseconds kCredentialGrace{5000};

struct RelayLimits {
  // Open relay connections in all, and from one peer address (as the API
  // shares its connections). One more than either closes, to make room, the
  // one of that address (or of any) that has waited longest without a live
  // credential, else the one quiet the longest if it missed a heartbeat
  // (quiet longer than heartbeatPeriod); when every one of them is a user's
  // and alive, the newcomer is refused.
  int maxConnections = 512;
  int maxConnectionsPerAddress = 128;
  std::chrono::milliseconds heartbeatPeriod{10000};
  // Bytes waiting to be written to one receiver. A receiver that still has
  // this much waiting when the next message comes is dropped, instead of the
  // relay holding whatever is sent to one that does not read (it holds at
  // most this and one message more).
  qint64 maxQueuedBytes = qint64(8) << 20;
  // A connection that has not presented a live credential this long after
  // it was accepted is closed, whatever it sends meanwhile. A user's
  // connection stays while it is quiet (a client stops its heartbeat while
  // it still wants its notices, and after the relay closed it would hear
  // nothing until it next spoke), but gives way to a newcomer at the cap
  // once it missed a heartbeat.
  std::chrono::milliseconds credentialGrace = kCredentialGrace;
};

}  // namespace tixo::service
