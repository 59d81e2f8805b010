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
//   place of the older, which is closed; then "peers", the list of
//   registered peers, goes to all;
// - "offer", "answer" and "candidate" go to the socket registered as their
//   "to"; an offer or answer makes its "session_id" known as a session
//   between its "from" and its "to";
// - "bye" {"session_id", "from"} goes to the other side of that session,
//   which is then forgotten;
// - a socket that closes sends "leave" (data: its id) to the other side of
//   each of its sessions, and "peers" to the rest.
// A message whose "from" is not its socket's registered id reaches nobody;
// so does anything a socket sends before its "new". A text that is not a
// JSON object, a binary message, or a message over 256 KiB closes only that
// socket. The relay works on the thread it lives on.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSslConfiguration>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>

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
  // Sockets beyond this many are closed at once.
  static constexpr int kMaxSockets = 512;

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

  // Listens on 127.0.0.1 with the TLS configuration; port 0 picks a free one.
  bool listen(quint16 port, const QSslConfiguration& tls);
  quint16 port() const;
  QString errorString() const;

  // Registered ids (tests).
  QStringList registeredIds() const { return byId_.keys(); }

 private:
  struct Peer {
    QString user;          // the credential's user code, known at the upgrade
    QString id;            // empty until "new"
    bool refused = false;  // being closed: nothing more it sends counts
    QString name;
    QString userAgent;
  };
  struct SessionSides {
    QString first;   // the offer's sender
    QString second;  // its receiver
  };

  void accepted();
  void received(QWebSocket* socket, const QString& text);
  void closedSocket(QWebSocket* socket);
  void reject(QWebSocket* socket, const QString& why);
  // Closes a socket that is not whom it says (policy violated).
  void refuse(QWebSocket* socket, const QString& why);
  void registerPeer(QWebSocket* socket, const Json& data);
  void relay(QWebSocket* socket, const QString& type, const Json& data, const QString& text);
  void relayBye(QWebSocket* socket, const Json& data, const QString& text);
  void sendPeers();
  void sendTo(QWebSocket* socket, const Json& message);

  CallerOf callerOf_;
  QWebSocketServer* server_ = nullptr;
  QHash<QWebSocket*, Peer> peers_;
  QHash<QString, QWebSocket*> byId_;
  QHash<QString, SessionSides> sessions_;
};

}  // namespace tixo::service
