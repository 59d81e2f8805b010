#pragma once
// What the two relays hold for their peers, and for how long. Both cap
// their connections in all and per peer address as the API does
// (server::ConnectionCaps), bound the bytes waiting for one receiver, and
// close a connection that has not said who it is within a grace; they
// differ in what says it, and so in which connection gives way.

#include "http/connection_caps.h"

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

// The socket relay's.
struct RelayLimits : server::ConnectionCaps {
  // The caps (as the API shares its connections): one more than either
  // closes, to make room, the one of that address (or of any) that has
  // waited longest without a live credential, else the one quiet the
  // longest if it missed a heartbeat (quiet longer than heartbeatPeriod);
  // when every one of them is a user's and alive, the newcomer is refused.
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

// How long a new signaling connection has, from its accept, to finish TLS,
// its upgrade and its "new". The client sends "new" the moment its socket
// opens, so an honest one needs a few round trips; the margin is the
// socket relay's own (see kCredentialGrace).
inline constexpr std::chrono::milliseconds kRegisterGrace{5000};

// The signaling relay's.
struct SignalingLimits : server::ConnectionCaps {
  // The caps count from the TCP accept on (TLS and the upgrade included),
  // as the socket relay counts. One more than either closes the one of
  // that address (or of any) that has waited longest without its "new";
  // when every one is a registered peer, the newcomer is refused.
  //
  // Bytes waiting to be written to one peer (of what was written in
  // earlier turns of the event loop). A peer that still has this much
  // waiting when the next message for it comes is closed, and its call
  // ends on both sides as with a closed connection. Four messages of the
  // largest kind; a call's own messages are a few KB.
  qint64 maxQueuedBytes = qint64(1) << 20;
  std::chrono::milliseconds registerGrace = kRegisterGrace;
};

}  // namespace tixo::service
