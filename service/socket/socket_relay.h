#pragma once
// The local service's socket relay: the loopback stand-in for the socket
// server (plain TCP, 127.0.0.1 only).
//
// Clients write compact JSON objects and a few plain words with no
// delimiter; reads may join or split them, so each connection's bytes go
// through the same framing as the client's.
//
// Who is on a connection: it is anonymous until one of its JSON messages
// carries a live login credential as its member "credential" (the client's
// first heartbeat on every new connection does); from then on it is that
// credential's user, for good. Before that its JSON messages are ignored
// (only the "checkin" word is answered); a credential that does not hold,
// or another user's on a connection already bound, closes the connection.
// A bound connection's message that names another user as its `usercode`
// or `sendercode` is dropped; one that names nobody is its user's (the
// relay writes her code into `usercode`). The "credential" member is never
// relayed. A user may hold several connections (each window has its own):
// all of them receive what is sent to her, and only a connection that
// presented her live credential is one of them.
//
// The relay, between bound connections,
// - keeps the presence of each user from "msc" presence messages,
//   heartbeats and the offline/terminate messages (a "terminate" forgets it);
// - forwards "mts" tasks to their `receivers` and the members of their
//   `target_roomcodes`, with the task code also at the top level as
//   clients read it; a record task (no receivers, room "edr_record_view")
//   goes to the group's other connected teachers;
// - forwards "mcm" chat notices and "mic" member notices to their
//   `receivers`, else to the room's members held in the state store, else
//   to the users present in the message's group; a chat notice carries
//   `currenttime_members`, the users whose presence is in that room;
// - tells a room's other members with a "mic" member notice when a user's
//   presence comes to the room (its code, or "inactive_" + its code), so
//   that their open rooms recompute who has read what; and the same when a
//   member's read mark moves (announceRead);
// - forwards room-notice "msc" messages (those carrying a `task`) the same
//   way as chat notices, as tasks;
// - forwards "mtfc" call control to its `reciver`; a call's "request" also
//   reaches the callee's connections as a call push ({"connectionCode":
//   "push", "data": {"msgType", "id", "sessionId", "groupCode",
//   "senderCode", "username", "userimage", "handle"}}), its sender the
//   connection's user (a callee with no connection gets nothing);
// - answers "checkin" with "checkinok", and asks a newly bound connection
//   for its full heartbeat ("REQINFO").
// Nothing goes back to the connection it came from. A message repeated on
// one connection under the same qid (a client's resend) is forwarded once.
// What it drops or closes it notes on stderr, never with the credential.
//
// Bounds (RelayLimits): a receiver whose unwritten bytes reach the queue
// bound is dropped; the connections are capped in all and per peer
// address (anonymous ones give way first, the longest anonymous first,
// then users' that missed a heartbeat); a connection that has not
// presented a live credential within the grace after it was accepted is
// closed.

#include "store/state_store.h"

#include "foundation/socket_framing.h"
#include "relay_limits.h"

#include <nlohmann/json.hpp>

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>

namespace tixo::service {

class SocketRelay : public QObject {
  Q_OBJECT
 public:
  using Json = nlohmann::ordered_json;

  // The room word of record tasks, and the member type of teachers.
  static constexpr char kRecordViewRoom[] = "edr_record_view";
  static constexpr char kTeacherType[] = "1";

  // The port the client's settings name by default.
  static constexpr quint16 kDefaultPort = 22317;
  // The connection code of the call push a call's request makes.
  static constexpr char kCallPushCode[] = "push";

  explicit SocketRelay(StateStore& store, QObject* parent = nullptr);
  ~SocketRelay() override;

  // Applies from the next connection and write on.
  void setLimits(const RelayLimits& limits);
  const RelayLimits& limits() const { return limits_; }
  int openConnections() const;

  // Listens on 127.0.0.1; port 0 picks a free port.
  bool listen(quint16 port);
  quint16 port() const { return server_.serverPort(); }
  QString errorString() const { return server_.errorString(); }

  struct Presence {
    QString groupcode;
    QString roomcode;
    QString state;
  };
  std::optional<Presence> presenceOf(const QString& usercode) const;

  // A member's read mark of the room moved: its other members get a "mic".
  void announceRead(qint64 roomcode, const QString& usercode);

 private:
  struct Client {
    QTcpSocket* socket = nullptr;
    tixo::socket::SocketFrameSplitter splitter;
    // The user of the live credential it presented; empty (anonymous) until
    // then, and never changed once set.
    QString usercode;
    bool notedAnonymous = false;  // its ignored messages were noted once
    // The qids of its last messages and when they came (steady ms), for
    // dropping resends.
    std::deque<std::pair<qint64, qint64>> recentQids;
    QHostAddress address;    // the peer's, for its share of the connections
    qint64 acceptedMs = 0;   // steady ms of its accept
    qint64 lastHeardMs = 0;  // steady ms of its last bytes (or its accept)
    bool gone = false;       // dropped or closed; forgotten by the next sweep
  };

  void accept();
  // The connection that gives way to a newcomer past a cap, of that address
  // or of any; none when every one is a user's and alive.
  Client* givingWay(const QHostAddress* address) const;
  // Writes to the client unless its queue is at the bound already; a client
  // that lets it grow that far is dropped (false).
  bool send(Client& client, const QByteArray& bytes);
  // Closes the connection; the record goes at the next sweep, so that loops
  // over the clients and the client's own handler stay valid.
  void drop(Client* client);
  void sweep();
  // Closes the connections still anonymous past the credential grace.
  void closeNameless();
  void onReadyRead(Client* client);
  void onClosed(Client* client);
  void handleWord(Client& client, const QString& word);
  void handleMessage(Client& client, Json message);
  // Binds the connection to the user of the credential the message carries
  // (taking the member out); false when the message is to be ignored: the
  // connection is still anonymous, or it was closed for its credential.
  bool identify(Client& client, Json& message);
  bool isResend(Client& client, const Json& message);
  void updatePresence(const QString& usercode, const Json& message);
  void announceEntering(const Client& client, const QString& usercode, const Json& message,
                        const QString& roomBefore);

  // The push that rings the callee of a call's request from `caller`.
  static Json callPushFor(const Json& request, const QString& caller);
  // Every connection of these users except `except`.
  void deliver(const QStringList& usercodes, const Json& message, const Client* except);
  QStringList roomMembers(const QString& roomcode);
  QStringList usersPresentInGroup(const QString& groupcode) const;
  QStringList usersPresentInRoom(const QString& roomcode) const;
  // The users present in the group who are its teachers (member type "1").
  QStringList teachersPresentInGroup(const QString& groupcode);
  // receivers, else room members, else the users present in the group.
  QStringList audienceOf(const Json& message);

  StateStore& store_;
  RelayLimits limits_;
  QTcpServer server_;
  QTimer namelessCheck_;
  bool sweepScheduled_ = false;
  std::vector<std::unique_ptr<Client>> clients_;
  QHash<QString, Presence> presence_;
};

}  // namespace tixo::service
