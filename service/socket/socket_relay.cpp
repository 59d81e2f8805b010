/*
 * Accepts loopback TCP connections, binds a connection to one user by the credential it presents,
 * and passes that user's JSON messages on to the connections of other users. Bytes go from
 * onReadyRead through the splitter to handleWord or handleMessage; the latter runs identify, then
 * isResend, then the sender check, before it picks an audience and calls deliver. Audiences come
 * from the message itself, the state database, or presence_, which heartbeats and room messages
 * fill. Closing has two steps: drop marks a client gone and aborts its socket, and a queued sweep
 * frees it later, so loops over clients_ may drop while they run.
 */
#include "socket/socket_relay.h"

#include "families/sauth.h"
#include "foundation/json_write.h"
#include "wire/bounded_json.h"

#include <QHostAddress>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace tixo::service {

namespace {

// Resends are recognised among this many of a connection's last messages,
// and only while they are this recent: the client writes a message again at
// once (a reconnect and its queue both write the first one), while the same
// task sent again later (a reaction given and taken back, with the same
// room task text and so the same qid) is a new message.
constexpr size_t kRecentQids = 64;
constexpr qint64 kResendWindowMs = 1000;

// Monotonic, so a change of the wall clock neither ends a grace early nor makes a resend look new.
qint64 steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Codes arrive as strings or as integers, and both give the same text: 7 and "7" give "7". A
// missing key, null, a flag, a fraction or a nested value gives an empty string, so callers that
// must tell absent from empty ask contains() as well.
QString textOf(const SocketRelay::Json& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end()) return QString();
  if (it->is_string()) return QString::fromStdString(it->get<std::string>());
  if (it->is_number_integer()) return QString::number(it->get<qint64>());
  return QString();
}

// Items that are neither strings nor integers are skipped one by one; a value that is no array
// gives an empty list, the same as a missing key. Order and duplicates stay as sent.
QStringList textsOf(const SocketRelay::Json& map, const char* key) {
  QStringList texts;
  const auto it = map.find(key);
  if (it == map.end() || !it->is_array()) return texts;
  for (const auto& item : *it) {
    if (item.is_string()) texts.append(QString::fromStdString(item.get<std::string>()));
    if (item.is_number_integer()) texts.append(QString::number(item.get<qint64>()));
  }
  return texts;
}

void note(const QString& line) { std::fprintf(stderr, "localservice relay: %s\n", qPrintable(line)); }

// Whom a field of a message names as the one who sends it.
enum class Naming { nobody, self, other };

// For a connection bound to "12": 12 and "12" are self, null, "", "null" and 0 are nobody, and 13
// or [12] is other.
Naming naming(const SocketRelay::Json& message, const char* field, const QString& self) {
  const auto it = message.find(field);
  if (it == message.end() || it->is_null()) return Naming::nobody;
  QString code;
  if (it->is_string()) {
    code = QString::fromStdString(it->get<std::string>());
  } else if (it->is_number_integer()) {
    code = QString::number(it->get<qint64>());
  } else {
    return Naming::other;  // a list, a map or a flag stands for nobody's code
  }
  // "0" is the client's code for nobody signed in.
  if (code.isEmpty() || code == QLatin1String("null") || code == QLatin1String("0")) return Naming::nobody;
  return code == self ? Naming::self : Naming::other;
}

void addUnique(QStringList& list, const QStringList& more) {
  for (const auto& code : more) {
    if (!code.isEmpty() && !list.contains(code)) list.append(code);
  }
}

SocketRelay::Json textList(const QStringList& texts) {
  SocketRelay::Json list = SocketRelay::Json::array();
  for (const auto& text : texts) list.push_back(text.toStdString());
  return list;
}

}  // namespace

SocketRelay::SocketRelay(StateStore& store, QObject* parent) : QObject(parent), store_(store) {
  connect(&server_, &QTcpServer::newConnection, this, &SocketRelay::accept);
  connect(&namelessCheck_, &QTimer::timeout, this, &SocketRelay::closeNameless);
  setLimits(limits_);
}

// A socket that closes while the relay is torn down can still emit disconnected; cutting the
// connections first keeps that signal from reaching a handler whose Client is already destroyed.
SocketRelay::~SocketRelay() {
  for (auto& client : clients_) QObject::disconnect(client->socket, nullptr, this, nullptr);
}

// With the default grace of 5000 ms the check runs every 1250 ms, so a nameless connection lives
// for roughly 5 to 6.25 s. The floor of 50 ms keeps a tiny or zero grace from turning the timer
// into a busy loop.
void SocketRelay::setLimits(const RelayLimits& limits) {
  limits_ = limits;
  // Nameless connections are looked for a few times per grace.
  const auto every = std::max(std::chrono::milliseconds(50), limits_.credentialGrace / 4);
  namelessCheck_.start(every);
}

bool SocketRelay::listen(quint16 port) { return server_.listen(QHostAddress::LocalHost, port); }

std::optional<SocketRelay::Presence> SocketRelay::presenceOf(const QString& usercode) const {
  const auto it = presence_.constFind(usercode);
  if (it == presence_.cend()) return std::nullopt;
  return *it;
}

// Leaves out clients that are dropped but still wait for the sweep, so the count is right
// immediately after a drop.
int SocketRelay::openConnections() const {
  return int(std::count_if(clients_.begin(), clients_.end(), [](const auto& c) { return !c->gone; }));
}

// Takes all pending sockets in one go, since one newConnection signal may stand for several.
// Clients already gone are hidden from makeRoom by the null address, so they take up no place
// under the caps.
void SocketRelay::accept() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    // Read now and kept in the Client, because a socket that is no longer connected reports a null
    // peer address.
    const QHostAddress address = socket->peerAddress();
    const bool room = server::makeRoom(
        limits_, address, clients_, [](const auto& each) { return each->gone ? nullptr : &each->address; },
        [this](const QHostAddress* of) { return givingWay(of); }, [this](Client* way) { drop(way); });
    if (!room) {
      // A refused newcomer has no Client yet, so sweep would never find it and the socket has to
      // be disposed of here.
      socket->abort();
      socket->deleteLater();
      continue;
    }
    auto client = std::make_unique<Client>();
    client->socket = socket;
    client->address = address;
    client->acceptedMs = client->lastHeardMs = steadyMs();
    Client* raw = client.get();
    clients_.push_back(std::move(client));
    // The handlers may hold the raw pointer: the Client is allocated on its own, so growth of
    // clients_ does not move it, and drop disconnects both signals before sweep frees it.
    connect(socket, &QTcpSocket::readyRead, this, [this, raw] { onReadyRead(raw); });
    connect(socket, &QTcpSocket::disconnected, this, [this, raw] { onClosed(raw); });
  }
}

// Picks the client to close for a newcomer, among those of the given address, or among all when it
// is null. Any unnamed client goes before a quiet named one, however briefly it has waited. With
// the 10 s heartbeat period, users last heard 12 s and 30 s ago yield the second; if both spoke
// within 10 s and nobody is unnamed, the result is null.
SocketRelay::Client* SocketRelay::givingWay(const QHostAddress* address) const {
  const qint64 now = steadyMs();
  Client* anonymous = nullptr;
  Client* quiet = nullptr;
  for (const auto& client : clients_) {
    if (client->gone || (address && client->address != *address)) continue;
    if (client->usercode.isEmpty()) {
      // An honest client names itself at once: the one that has waited
      // longest is the least likely to be one.
      if (!anonymous || client->acceptedMs < anonymous->acceptedMs) anonymous = client.get();
    } else if (now - client->lastHeardMs > qint64(limits_.heartbeatPeriod.count()) &&
               (!quiet || client->lastHeardMs < quiet->lastHeardMs)) {
      quiet = client.get();
    }
  }
  return anonymous ? anonymous : quiet;
}

// Measured from the accept, not from the last bytes heard, so a client that keeps sending
// "checkin" without a credential is closed all the same.
void SocketRelay::closeNameless() {
  const qint64 now = steadyMs();
  QList<Client*> nameless;
  for (const auto& client : clients_) {
    if (!client->gone && client->usercode.isEmpty() &&
        now - client->acceptedMs >= qint64(limits_.credentialGrace.count()))
      nameless.append(client.get());
  }
  if (nameless.isEmpty()) return;
  for (Client* client : nameless) drop(client);
  note(QStringLiteral("%1 connection(s) presented no live credential within %2 ms: closed")
           .arg(nameless.size())
           .arg(limits_.credentialGrace.count()));
}

// Order matters here: gone is set first so that a repeated call returns at once, and the signals
// are cut before abort(), which emits disconnected synchronously and would lead back here through
// onClosed. The record itself stays, since callers up the stack may still hold a reference to it
// or be iterating clients_.
void SocketRelay::drop(Client* client) {
  if (client->gone) return;
  client->gone = true;
  QObject::disconnect(client->socket, nullptr, this, nullptr);
  client->socket->abort();
  // Several drops in one turn of the event loop share a single queued sweep.
  if (!sweepScheduled_) {
    sweepScheduled_ = true;
    QMetaObject::invokeMethod(this, &SocketRelay::sweep, Qt::QueuedConnection);
  }
}

// Must be reached through the event loop rather than called from a handler: erasing invalidates
// iterators and frees the Client that a running loop or onReadyRead may still be using.
void SocketRelay::sweep() {
  sweepScheduled_ = false;
  for (auto it = clients_.begin(); it != clients_.end();) {
    if (!(*it)->gone) {
      ++it;
      continue;
    }
    (*it)->socket->deleteLater();
    it = clients_.erase(it);
  }
}

// False means that the client has just been dropped. The bound is tested before the write, so with
// the default of 8388608 bytes a client with 8388607 waiting still gets the whole message, and one
// with 8388608 is closed instead.
bool SocketRelay::send(Client& client, const QByteArray& bytes) {
  // What the network takes is not waiting; what stays behind is.
  client.socket->flush();
  if (client.socket->bytesToWrite() >= limits_.maxQueuedBytes) {
    drop(&client);
    return false;
  }
  client.socket->write(bytes);
  return true;
}

void SocketRelay::onClosed(Client* client) { drop(client); }

// Any bytes count as a sign of life, even if they complete no frame, which is what givingWay
// judges quietness by.
void SocketRelay::onReadyRead(Client* client) {
  if (client->gone) return;
  client->lastHeardMs = steadyMs();
  const auto result = client->splitter.feed(client->socket->readAll());
  for (const auto& frame : result.frames) {
    // An earlier frame of this same read may have dropped the client, for example by a credential
    // that does not hold; the frames after it must then have no effect.
    if (client->gone) return;
    if (frame.isControlWord()) {
      handleWord(*client, frame.word());
      continue;
    }
    // A frame that does not yield an object is passed over, and the connection stays open.
    Json message = wire::parse(std::string_view(frame.bytes.constData(), size_t(frame.bytes.size())));
    if (message.is_object()) handleMessage(*client, std::move(message));
  }
}

// Answered before any credential is presented, but it does not name the client, so the grace keeps
// running.
void SocketRelay::handleWord(Client& client, const QString& word) {
  if (word == QLatin1String("checkin")) send(client, "checkinok");
}

// Works by the integer "qid"; a message without one is never taken for a resend. With qid 7 first
// seen at 0 ms, a copy at 400 ms is a resend and leaves the stored time alone, while one at 1200
// ms is new and moves the time to 1200. A refreshed entry keeps its place in the queue, so it is
// still pushed out in order of first arrival.
bool SocketRelay::isResend(Client& client, const Json& message) {
  const auto it = message.find("qid");
  if (it == message.end() || !it->is_number_integer()) return false;
  const qint64 qid = it->get<qint64>();
  const qint64 now = steadyMs();
  for (auto& [seen, at] : client.recentQids) {
    if (seen != qid) continue;
    if (now - at <= kResendWindowMs) return true;
    at = now;  // the same text again, later: a message of its own
    return false;
  }
  client.recentQids.emplace_back(qid, now);
  if (client.recentQids.size() > kRecentQids) client.recentQids.pop_front();
  return false;
}

// Presence belongs to the user, not to a connection: all connections of a user write the same
// entry, and drop leaves it in place. "terminate" removes it.
void SocketRelay::updatePresence(const QString& usercode, const Json& message) {
  if (usercode.isEmpty() || usercode == QLatin1String("0")) return;
  const QString state = textOf(message, "state");
  if (state == QLatin1String("terminate")) {
    presence_.remove(usercode);
    return;
  }
  Presence& presence = presence_[usercode];
  // A key that is absent keeps the earlier value, while one that is present but empty or null
  // clears it; a heartbeat without "roomcode" therefore does not take the user out of the room.
  if (message.contains("groupcode")) presence.groupcode = textOf(message, "groupcode");
  if (message.contains("roomcode")) presence.roomcode = textOf(message, "roomcode");
  if (!state.isEmpty()) presence.state = state;
}

// Returns true when the message may be acted on, which needs a bound user. The first live
// credential binds the connection, and later ones must name the same user. The message that
// carries the credential is then handled like any other, so nothing has to be sent twice.
bool SocketRelay::identify(Client& client, Json& message) {
  const auto presented = message.find("credential");
  if (presented != message.end()) {
    const QString credential =
        presented->is_string() ? QString::fromStdString(presented->get<std::string>()) : QString();
    // Taken out before anything else happens, because handleMessage passes this same object on to
    // other users, who must not receive the sender's credential. The iterator is invalid from here
    // on.
    message.erase(presented);
    // Looked up anew whenever a credential is presented, so one that has been revoked since the
    // connection was bound closes it at the next message that carries it.
    const sauth::CredentialOwner owner = sauth::ownerOf(store_, credential);
    const QString user = owner.live() ? QString::number(owner.usercode) : QString();
    if (user.isEmpty()) {
      note(QStringLiteral("a connection presented a credential that does not hold (%1): closed")
               .arg(QLatin1String(sauth::stateName(owner.state))));
      drop(&client);
      return false;
    }
    if (client.usercode.isEmpty()) {
      client.usercode = user;
      send(client, "REQINFO");
    } else if (client.usercode != user) {
      note(QStringLiteral("the connection of %1 presented the credential of %2: closed")
               .arg(client.usercode, user));
      drop(&client);
      return false;
    }
  }
  if (!client.usercode.isEmpty()) return true;
  // Noted once per connection, so a client that keeps talking without a credential cannot fill the
  // log.
  if (!client.notedAnonymous) {
    client.notedAnonymous = true;
    note(QStringLiteral("a connection without a credential sent a message: ignored until it presents one"));
  }
  return false;
}

void SocketRelay::handleMessage(Client& client, Json message) {
  // Comes before the resend check so that a credential is examined even on a repeated message, and
  // so that the qid of an ignored message is not remembered: the same message sent again after the
  // credential still counts as new.
  if (!identify(client, message)) return;
  if (isResend(client, message)) return;
  const QString usercode = client.usercode;
  // One field that names someone else drops the whole message, but the connection stays open.
  for (const char* field : {"usercode", "sendercode"}) {
    if (naming(message, field, usercode) != Naming::other) continue;
    note(QStringLiteral("a message of %1 names another user as its %2: dropped")
             .arg(usercode, QLatin1String(field)));
    return;
  }
  // The sender the others read is the connection's user.
  if (naming(message, "usercode", usercode) == Naming::nobody) message["usercode"] = usercode.toStdString();

  // A message without a code counts as a heartbeat: it updates presence and goes to nobody. A code
  // that matches none of the branches below has no effect either.
  const QString code = textOf(message, "connectionCode");
  if (code.isEmpty() || code == QLatin1String("heartbeat")) {
    updatePresence(usercode, message);
    return;
  }
  if (code == QLatin1String("msc")) {
    if (!message.contains("task")) {
      // Must be read before updatePresence overwrites it; otherwise the old and new rooms would
      // always match and no entry would be announced.
      const QString roomBefore = presence_.value(usercode).roomcode;
      updatePresence(usercode, message);
      announceEntering(client, usercode, message, roomBefore);
      return;
    }
    // A room-notice announcement reaches the others as a task, which is
    // what their clients act on.
    if (message["task"].is_object()) message["taskcode"] = message["task"].value("taskcode", Json(""));
    message["connectionCode"] = "mts";
    deliver(audienceOf(message), message, &client);
    return;
  }
  if (code == QLatin1String("mts")) {
    QStringList audience = textsOf(message, "receivers");
    // A record task names nobody: it goes to the group's other teachers
    // who are connected, whose open record may be the one that changed.
    if (audience.isEmpty() && textOf(message, "roomcode") == QLatin1String(kRecordViewRoom)) {
      audience = teachersPresentInGroup(textOf(message, "groupcode"));
      audience.removeAll(usercode);
    }
    // Members of the target rooms join the named receivers. If receivers are "3" and "4" and the
    // room holds "4" and "5", the audience is "3", "4", "5".
    for (const auto& room : textsOf(message, "target_roomcodes")) addUnique(audience, roomMembers(room));
    if (message.contains("task") && message["task"].is_object()) {
      message["taskcode"] = message["task"].value("taskcode", Json(""));
    }
    deliver(audience, message, &client);
    return;
  }
  if (code == QLatin1String("mcm")) {
    // Overwrites whatever the sender put there with the users that presence places in the room
    // now, the sender included if its own presence says so.
    message["currenttime_members"] = textList(usersPresentInRoom(textOf(message, "roomcode")));
    deliver(audienceOf(message), message, &client);
    return;
  }
  if (code == QLatin1String("mic")) {
    deliver(audienceOf(message), message, &client);
    return;
  }
  if (code == QLatin1String("mtfc")) {
    // The key is spelled "reciver" in the messages themselves, so it has to be spelled this way
    // here too.
    const QString callee = textOf(message, "reciver");
    deliver({callee}, message, &client);
    // A phone learns of a call by its push, which this machine has no
    // service for: the relay pushes to the callee's own connections.
    if (textOf(message, "callsignal") == QLatin1String("request") && !callee.isEmpty() && callee != usercode)
      deliver({callee}, callPushFor(message, usercode), &client);
    return;
  }
}

// Builds the push from the text of the request's fields; one that is missing becomes an empty
// string rather than being left out. A calltype that contains "face" gets the video call label,
// anything else the voice call label.
SocketRelay::Json SocketRelay::callPushFor(const Json& request, const QString& caller) {
  Json data = Json::object();
  data["msgType"] = textOf(request, "calltype").toStdString();
  data["id"] = textOf(request, "calluuid").toStdString();
  data["sessionId"] = textOf(request, "sessionId").toStdString();
  data["groupCode"] = textOf(request, "groupcode").toStdString();
  // The bound user, whatever the request says of its sender.
  data["senderCode"] = caller.toStdString();
  data["username"] = textOf(request, "username").toStdString();
  data["userimage"] = textOf(request, "userimage").toStdString();
  // What the phone shows above the caller: "<kind> 요청이 왔습니다."
  data["handle"] = textOf(request, "calltype").contains(QLatin1String("face")) ? "영상 통화" : "음성 통화";
  Json push = Json::object();
  push["connectionCode"] = kCallPushCode;
  push["data"] = std::move(data);
  return push;
}

// Tells the other members of a room that the user's room has changed. Going from "5" to
// "inactive_5" counts as a change: the prefix is cut to look up the members of room 5, while the
// notice keeps "inactive_5". Repeating the same roomcode, or leaving for an empty one, tells
// nobody.
void SocketRelay::announceEntering(const Client& client, const QString& usercode, const Json& message,
                                   const QString& roomBefore) {
  if (usercode.isEmpty() || usercode == QLatin1String("0") || !message.contains("roomcode")) return;
  const QString roomcode = textOf(message, "roomcode");
  if (roomcode == roomBefore) return;
  static const QString kInactive = QStringLiteral("inactive_");
  const QString room = roomcode.startsWith(kInactive) ? roomcode.mid(kInactive.size()) : roomcode;
  QStringList others = roomMembers(room);
  others.removeAll(usercode);
  if (others.isEmpty()) return;
  const Json notice{{"connectionCode", "mic"},
                    {"groupcode", message.value("groupcode", Json(""))},
                    {"roomcode", roomcode.toStdString()},
                    {"usercode", usercode.toStdString()}};
  deliver(others, notice, &client);
}

// Sends the same "mic" notice as announceEntering, but not on behalf of a connection, so there is
// none to leave out; the reader's own connections are spared by removing the usercode from the
// list. If the room has no row, the notice goes out with an empty groupcode.
void SocketRelay::announceRead(qint64 roomcode, const QString& usercode) {
  const QString room = QString::number(roomcode);
  QStringList others = roomMembers(room);
  others.removeAll(usercode);
  if (others.isEmpty()) return;
  QString groupcode;
  Statement q = store_.prepare("SELECT groupcode FROM rooms WHERE roomcode = ?1");
  q.bind(1, roomcode);
  if (q.isValid() && q.next()) groupcode = q.text(0);
  const Json notice{{"connectionCode", "mic"},
                    {"groupcode", groupcode.toStdString()},
                    {"roomcode", room.toStdString()},
                    {"usercode", usercode.toStdString()}};
  deliver(others, notice, nullptr);
}

// The first source that names anybody wins: explicit receivers, then the room's members, then the
// users present in the group. An empty "receivers" list counts as none, so it widens the audience
// instead of silencing the message.
QStringList SocketRelay::audienceOf(const Json& message) {
  const QStringList receivers = textsOf(message, "receivers");
  if (!receivers.isEmpty()) return receivers;
  const QStringList members = roomMembers(textOf(message, "roomcode"));
  if (!members.isEmpty()) return members;
  return usersPresentInGroup(textOf(message, "groupcode"));
}

// Membership comes from the database, so it includes users who are not connected. A roomcode that
// is not a plain number, such as "" or "inactive_5", gives an empty list, as does a store that is
// not open.
QStringList SocketRelay::roomMembers(const QString& roomcode) {
  QStringList members;
  bool isNumber = false;
  const qint64 code = roomcode.toLongLong(&isNumber);
  if (!isNumber || !store_.isOpen()) return members;
  // The rooms family may not have made its tables in this state file yet.
  auto check = store_.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'room_members'");
  if (!check.isValid() || !check.next()) return members;
  auto statement = store_.prepare("SELECT usercode FROM room_members WHERE roomcode = ?1 AND del_yn = 'N'");
  if (!statement.isValid()) return members;
  statement.bind(1, code);
  while (statement.next()) members.append(statement.text(0));
  return members;
}

// Users whose state is "offline" are included here, unlike in usersPresentInRoom. The sort is by
// text, so "10" comes before "9".
QStringList SocketRelay::usersPresentInGroup(const QString& groupcode) const {
  QStringList users;
  if (groupcode.isEmpty()) return users;
  for (auto it = presence_.cbegin(); it != presence_.cend(); ++it) {
    if (it->groupcode == groupcode) users.append(it.key());
  }
  users.sort();
  return users;
}

// Narrows the users present in the group to those whose member row is neither deleted nor
// temporary and whose data gives the teacher type. If a lookup cannot be prepared, the teachers
// found so far are returned.
QStringList SocketRelay::teachersPresentInGroup(const QString& groupcode) {
  QStringList teachers;
  bool isNumber = false;
  const qint64 group = groupcode.toLongLong(&isNumber);
  if (!isNumber || !store_.isOpen()) return teachers;
  auto check = store_.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'members'");
  if (!check.isValid() || !check.next()) return teachers;
  for (const QString& user : usersPresentInGroup(groupcode)) {
    auto member = store_.prepare(
        "SELECT data FROM members WHERE groupcode = ?1 AND usercode = ?2 AND del_yn = 'N' AND istemp = 0");
    if (!member.isValid()) return teachers;
    member.bind(1, group).bind(2, user.toLongLong());
    if (!member.next()) continue;
    // Parsed with exceptions off: malformed data gives a value that is no object, and that user is
    // skipped.
    const Json data = Json::parse(member.text(0).toStdString(), nullptr, false);
    if (data.is_object() && textOf(data, "usertype") == QLatin1String(kTeacherType)) teachers << user;
  }
  return teachers;
}

// The room must match exactly, so a user whose presence says "inactive_5" does not count as
// present in room "5".
QStringList SocketRelay::usersPresentInRoom(const QString& roomcode) const {
  QStringList users;
  if (roomcode.isEmpty()) return users;
  for (auto it = presence_.cbegin(); it != presence_.cend(); ++it) {
    if (it->roomcode == roomcode && it->state != QLatin1String("offline")) users.append(it.key());
  }
  users.sort();
  return users;
}

// Walks the connections rather than the codes, so a user with two connections gets the message on
// both, and a code listed twice does not double it. What is left out is the sending connection,
// not the sender: the sender's other connections receive it if the audience names that user.
// Nothing is kept for a user without a connection.
void SocketRelay::deliver(const QStringList& usercodes, const Json& message, const Client* except) {
  const QByteArray bytes = QByteArray::fromStdString(tixo::jsonText(message));
  for (const auto& client : clients_) {
    if (client->gone || client.get() == except || client->usercode.isEmpty()) continue;
    if (!usercodes.contains(client->usercode)) continue;
    send(*client, bytes);
  }
}

}  // namespace tixo::service
