#pragma once
// The local service's signaling relay: the loopback stand-in for the calls'
// signaling server, a secure websocket (wss, 127.0.0.1 only) at the path
// "/ws" on the signaling port (22312 by default).
//
// Who is on a socket: the upgrade request presents the login credential as
// "Authorization: Bearer <credential>", resolved when the socket is
// accepted; a socket without a live one is closed at once (policy
// violated), before it can say anything.
//
// Every message is one JSON object {"type": ..., "data": ...}:
// - "new" {"id", "name", "user_agent"} registers the socket under its id,
//   which must be its credential's user code (any other id closes the
//   socket: policy violated); a newer socket of the same user takes the
//   place of the older, which is closed; the answer, "peers", goes to that
//   socket alone and lists its own entry (the client reads only "self"
//   from it); the others hear nothing of an arrival;
// - "offer", "answer" and "candidate" go to the socket registered as their
//   "to"; an offer or answer makes its "session_id" known as a session
//   between its "from" and its "to" (started by its "from");
// - "bye" {"session_id", "from"} goes to the other side of that session,
//   which is then forgotten;
// - a socket that closes sends "leave" (data: its id) to the other side of
//   each of its sessions, and they are forgotten.
// A message whose "from" is not its socket's registered id reaches nobody;
// so does anything a socket sends before its "new". A text that is not a
// JSON object, a binary message, or a message over 256 KiB closes only that
// socket. The relay works on the thread it lives on.
//
// Bounds: the connections are capped in all and per peer address from
// their TCP accept on (SignalingLimits: those without their "new" give way,
// the longest waiting first; a registered peer never does); a connection
// without its "new" within the grace is closed; a peer whose unwritten
// bytes (of what earlier turns of the event loop wrote to it) reach the
// queue bound when a message for it comes is closed, and the other side
// of each of its sessions gets "leave"; names and user
// agents are cut to kMaxNameBytes; a peer starts at most
// kMaxSessionsPerPeer sessions (one more forgets its oldest).
//
// The callee of a call offers as soon as its own socket is open, which may
// be before the caller's "new" has come: an "offer", "answer" or
// "candidate" for an id that is not registered waits for it (kHoldFor, at
// most kMaxHeldBytes of one sender) and goes out right after its "peers".

#include "http/accept_listener.h"
#include "relay_limits.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QSslSocket;
class QWebSocket;
class QWebSocketServer;

namespace tixo::service {

class SignalingRelay : public QObject {
  Q_OBJECT
 public:
  using Json = nlohmann::ordered_json;

  // The port the client's settings name by default.
  static constexpr quint16 kDefaultPort = 22312;
  static constexpr qint64 kMaxMessageBytes = 256 * 1024;
  // Bytes a socket reads ahead of what the relay has handled: two
  // messages of the largest kind.
  static constexpr qint64 kReadAheadBytes = 2 * kMaxMessageBytes;
  // The client's name is "veko windows(" + its host name + ")", its agent
  // some 30 bytes: a few hundred bytes hold both with a wide margin.
  static constexpr qsizetype kMaxNameBytes = 256;
  // A call screen opens one socket and starts one session on it; a few
  // more cover re-invitations.
  static constexpr int kMaxSessionsPerPeer = 16;
  // An offer with its gathered candidates is a few KB, each candidate a
  // few hundred bytes; the caller connects right after its request left.
  static constexpr qint64 kMaxHeldBytes = 64 * 1024;
  static constexpr std::chrono::milliseconds kHoldFor{10000};

  // Whose the credential of an upgrade is: the user code of a live one;
  // otherwise no code and the reason ("missing", "unknown", "revoked",
  // "deleted"), which the close names.
  struct Caller {
    QString usercode;
    QString refusal;
  };
  // Called on the relay's thread with the upgrade's Authorization header
  // (empty when there is none).
  using CallerOf = std::function<Caller(const QByteArray& authorization)>;

  explicit SignalingRelay(CallerOf callerOf, QObject* parent = nullptr);
  ~SignalingRelay() override;

  // Applies from the next connection and write on.
  void setLimits(const SignalingLimits& limits);
  const SignalingLimits& limits() const { return limits_; }

  // Listens on 127.0.0.1 with the TLS configuration; port 0 picks a free one.
  bool listen(quint16 port, const QSslConfiguration& tls);
  quint16 port() const;
  QString errorString() const;

  // Registered ids (tests).
  QStringList registeredIds() const { return byId_.keys(); }

 private:
  // A message for an id that has not said "new" yet.
  struct Held {
    QString to;
    QString text;
    qint64 atMs = 0;
  };
  struct Connection {
    // The TLS socket from the accept on; the websocket server's once handed
    // over, and then the websocket's.
    QPointer<QSslSocket> tls;
    bool handedOver = false;
    QWebSocket* socket = nullptr;  // once upgraded
    QHostAddress address;
    quint16 peerPort = 0;
    qint64 acceptedMs = 0;
    QString user;          // the credential's user code, known at the upgrade
    QString id;            // empty until "new"
    bool refused = false;  // being closed: nothing more it sends counts
    bool gone = false;     // closed; forgotten at the next sweep
    QString name;
    QString userAgent;
    std::deque<Held> held;
    qint64 heldBytes = 0;
    bool notedHeldFull = false;  // what did not fit was noted once
  };
  struct SessionSides {
    QString first;   // the one that started it (its first offer or answer)
    QString second;  // the other side
  };

  void acceptTcp(qintptr descriptor);
  Connection* givingWay(const QHostAddress* address) const;
  void handOver(Connection* connection);
  void upgraded();
  void received(Connection* connection, const QString& text);
  void reject(Connection* connection, const QString& why);
  // Closes a socket that is not whom it says (policy violated).
  void refuse(Connection* connection, const QString& why);
  void registerPeer(Connection* connection, const Json& data);
  void relay(Connection* connection, const QString& type, const Json& data, const QString& text);
  void relayBye(Connection* connection, const Json& data, const QString& text);
  void hold(Connection* connection, const QString& to, const QString& text);
  void deliverHeld(const QString& id);
  void expireHeld(Connection& connection, qint64 now);
  void startSession(const QString& sessionId, const QString& first, const QString& second);
  void forgetSession(const QString& sessionId);
  // Forgets every session of the id; the other side of each hears "leave".
  void endSessionsOf(const QString& id);
  // Writes unless the peer's queue is at the bound already; a peer that
  // lets it grow that far is closed (false).
  bool sendText(Connection* connection, const QString& text);
  bool sendTo(Connection* connection, const Json& message);
  // Closes the connection at once; a registered peer's sessions end.
  void drop(Connection* connection, const QString& why);
  void closedSocket(Connection* connection);
  // Unregisters the connection and stops hearing it; the record goes at
  // the next sweep, so that loops and the socket's own handlers stay valid.
  void forget(Connection* connection);
  void sweep();
  void closeLate();

  CallerOf callerOf_;
  SignalingLimits limits_;
  QSslConfiguration tls_;
  server::AcceptListener* listener_ = nullptr;
  QWebSocketServer* server_ = nullptr;
  QTimer lateCheck_;
  bool sweepScheduled_ = false;
  std::vector<std::unique_ptr<Connection>> connections_;  // in accept order
  QHash<QString, Connection*> byId_;
  QHash<QString, SessionSides> sessions_;
  // The sessions each id started, oldest first.
  QHash<QString, std::deque<QString>> startedBy_;
};

}  // namespace tixo::service
