#pragma once
// What the signaling relay holds for its peers, and for how long.

#include <QtGlobal>

#include <chrono>

namespace tixo::service {

// How long a new signaling connection has, from its accept, to finish TLS,
// its upgrade and its "new". The client sends "new" the moment its socket
// opens, so an honest one needs a few round trips; the margin is the
// relay's own (see kCredentialGrace).
inline constexpr std::chrono::milliseconds kRegisterGrace{5000};

struct SignalingLimits {
  // Connections in all and from one peer address, counted from the TCP
  // accept on (TLS and the upgrade included), as the socket relay counts.
  // One more than either closes the one of that address (or of any) that
  // has waited longest without its "new"; when every one is a registered
  // peer, the newcomer is refused.
  int maxConnections = 512;
  int maxConnectionsPerAddress = 128;
  // Bytes waiting to be written to one peer (of what was written in
  // earlier turns of the event loop). A peer that still has this much
  // waiting when the next message for it comes is closed, and its call
  // ends on both sides as with a closed connection. Four messages of the
  // largest kind; a call's own messages are a few KB.
  qint64 maxQueuedBytes = qint64(1) << 20;
  std::chrono::milliseconds registerGrace = kRegisterGrace;
};

}  // namespace tixo::service
