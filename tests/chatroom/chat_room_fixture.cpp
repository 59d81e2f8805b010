/*
 * Runs a chat room's state against loopback HTTP and TCP fakes, moves it with a fake clock and
 * reads back what it sent. SetUp points the program at the fakes and fills the interface holder; a
 * test then calls makeRoom before open, and TearDown takes everything down again. serverMessages
 * and serverReads are shared between the tests and the HTTP responders, which read them at request
 * time, so a test may change them after SetUp. The socket readers parse the bytes kept by the TCP
 * fake afresh on each call and hold no state of their own.
 */
#include "chat_room_fixture.h"

#include "foundation/async.h"
#include "models/model_group.h"
#include "support/test_connectivity.h"

#include <QDir>

namespace chatroom_test {

// Decodes a URL-encoded body into pairs, keeping their order and any repeated names. Each pair is
// split at its first '=', so "a=b=c" gives "a" and "b=c".
Form formOf(const QByteArray& body) {
  Form out;
  for (const QByteArray& pair : body.split('&')) {
    if (pair.isEmpty()) continue;
    const qsizetype eq = pair.indexOf('=');
    QByteArray key = pair.left(eq);
    QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
    // Plus signs must become spaces before percent-decoding. "a%2Bb+c" then gives "a+b c"; in the
    // other order the encoded plus would turn into a space too.
    key.replace('+', ' ');
    value.replace('+', ' ');
    out.append({QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
  }
  return out;
}

// The first pair with the name wins. "<absent>" keeps a missing field apart from one sent with an
// empty value.
QString field(const Form& form, const QString& name) {
  for (const auto& f : form) {
    if (f.first == name) return f.second;
  }
  return QStringLiteral("<absent>");
}

QStringList namesOf(const Form& form) {
  QStringList names;
  for (const auto& f : form) names.append(f.first);
  return names;
}

// A non-object, a missing key and a null all give an empty string, so a caller cannot tell them
// apart. Other values come back as text, which lets number codes be compared with string codes.
QString text(const tixo::Json& map, const char* key) {
  if (!map.is_object()) return QString();
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return QString();
  return tixo::valueText(*it);
}

// The empty object as default makes a message without a task give an empty code.
QString taskcodeOf(const tixo::Json& message) {
  return text(message.value("task", tixo::Json::object()), "taskcode");
}

UserPtr member(const QString& group, const QString& code, const QString& name) {
  return std::make_shared<User>(User::Init{.groupCode = group, .userCode = code, .userName = name});
}

// The user name is "u" plus the code, such as "u8". serverMessage builds it the same way, so
// pooled and fetched messages of one member agree.
ChatMessagePtr message(const QString& code, const QString& usercode, const QString& body,
                       const QString& roomcode, const QString& utctime) {
  return std::make_shared<ChatMessage>(ChatMessage::Init{.code = code,
                                                         .roomcode = roomcode,
                                                         .usercode = usercode,
                                                         .username = QStringLiteral("u") + usercode,
                                                         .message = body,
                                                         .utctime = utctime});
}

// --- the recording screen ---

QCoro::Task<> RecordingScreen::scrollToIndex(int index, double alignment, tixo::Millis duration) {
  Q_UNUSED(duration);
  // The true marks an animated scroll, while jumpToIndex records false. The task completes at once
  // and does not wait for the duration.
  scrolls.append({index, alignment, true});
  co_return;
}

QCoro::Task<> RecordingScreen::showAlert(QString text) {
  alerts.append(text);
  co_return;
}

// The callback is only stored, so the alert counts as open until the test calls closeNetworkAlert.
// A second alert replaces the first one's callback.
void RecordingScreen::showNetworkAlert(std::function<void()> closed) {
  ++networkAlerts;
  closeNetworkAlert = std::move(closed);
}

// Records the title and the file names, then answers with answerSend at once. A test that wants a
// refusal must set answerSend before it starts the send.
QCoro::Task<bool> RecordingScreen::confirmFileSend(QString title, QList<tixo::platform::PickedFile> files) {
  previewTitles.append(title);
  QStringList names;
  for (const auto& f : files) names.append(f.name);
  previews.append(names);
  co_return answerSend;
}

QCoro::Task<bool> RecordingScreen::confirmImageSend(QByteArray bytes) {
  Q_UNUSED(bytes);
  ++imagePreviews;
  co_return answerSend;
}

// --- the fixture ---

void ChatRoomTest::SetUp() {
  clock = std::make_unique<tixo::test::FakeClock>();
  tixo::api::test::pointApiAt(http.port());
  // The fakes are members, so their ports are known before SetUp runs. The environment has to be
  // written before reload(), which would otherwise miss these values.
  qputenv("TIXO_SOCKET_HOST", "127.0.0.1");
  qputenv("TIXO_SOCKET_PORT", QByteArray::number(tcp.port()));
  tixo::settings().reload();
  // The program gets plain pointers to the fixture's members. TearDown must replace them before
  // the fixture is destroyed.
  tixo::platform::setConnectivity(&connectivity);
  tixo::platform::setClipboard(&clipboard);
  tixo::shell::setNavigator(&navigator);

  holder().install();
  // The logged-in user exists twice with the same code "7": here as a member of the group, and
  // below as the account user under group "0".
  me = member(kGroup, kMe, QStringLiteral("나"));
  holder().userinfo = me;
  holder().accountUser = member(QStringLiteral("0"), kMe, QStringLiteral("나"));
  auto group =
      std::make_shared<GroupMain>(kGroup, QStringLiteral("학교"), QString(), QString(), false, false);
  holder().userGroups = {group};
  holder().setCurrentGroupInfo(group);
  holder().userPool.append(me);
  holder().userPool.append(member(kGroup, QStringLiteral("8"), QStringLiteral("박하나")));
  holder().userPool.append(member(kGroup, QStringLiteral("9"), QStringLiteral("최두리")));
  tixo::state::socket_hooks::hooks().deviceId = [] { return QStringLiteral("dev-room"); };
  VEKO_SOCKETSERVICE_INSTANCE();

  // The reset comes before the test's own hook is installed, since the other order would wipe it.
  tixo::socket::api_chatDrive::resetHooks();
  tixo::socket::api_chatDrive::hooks().showAlert = [this](QObject*, std::optional<QString>,
                                                          QString message) -> QCoro::Task<> {
    dataAlerts.append(message);
    co_return;
  };

  http.setResponder("/getchat2Gzip", [this](const RecordedRequest& r) {
    const tixo::Json body = tixo::parseJson(r.decodedBody().toStdString());
    const qint64 since = text(body, "chatcode").toLongLong();
    tixo::Json list = tixo::Json::array();
    for (const tixo::Json& m : std::as_const(serverMessages)) {
      // Only codes strictly above the asked one are answered: with 4, 5 and 6 on the server,
      // asking from 5 gives just 6. The comparison is numeric, and a missing chatcode reads as 0.
      if (text(m, "code").toLongLong() > since) list.push_back(m);
    }
    return FakeAnswer::gzipJson(QByteArray::fromStdString(tixo::jsonText(list)));
  });
  http.setResponder("/setchatlastread", [this](const RecordedRequest& r) {
    const Form form = formOf(r.body);
    const QString user = field(form, QStringLiteral("usercode"));
    const qint64 read = field(form, QStringLiteral("lastread")).toLongLong();
    // A read mark never goes back: with 12 stored, a request for 10 leaves 12. The answer lists
    // the marks of every known user, not just the caller's.
    serverReads[user] = std::max(serverReads.value(user, 0), read);
    tixo::Json members = tixo::Json::array();
    for (auto it = serverReads.cbegin(); it != serverReads.cend(); ++it) {
      members.push_back(tixo::Json{{"usercode", it.key().toStdString()}, {"lastread", it.value()}});
    }
    const tixo::Json answer = tixo::Json::array({tixo::Json{
        {"roomcode", field(form, QStringLiteral("roomcode")).toStdString()}, {"members", members}}});
    return FakeAnswer::json(QByteArray::fromStdString(tixo::jsonText(answer)));
  });
}

void ChatRoomTest::TearDown() {
  // The state goes first, while the screen, clipboard and navigator it uses are still in place.
  // The event loop then runs once more so that work queued by the two disposals finishes before
  // the hooks and pointers are removed. A test that opened no room has no state to dispose of.
  if (state) state->dispose();
  state.reset();
  VEKO_SOCKETSERVICE_INSTANCE().dispose();
  tixo::test::spinEventLoop();
  tixo::socket::api_chatDrive::resetHooks();
  tixo::state::socket_hooks::resetHooks();
  tixo::chatroom::setTableEventsCalendarSheet(nullptr);
  tixo::shell::setNavigator(nullptr);
  tixo::platform::setClipboard(nullptr);
  tixo::test::restoreTestConnectivity();
}

// Builds the room with all its fields set before memberSetupCompletion() runs. Joining in 2020
// puts the user there ahead of the 2024 messages the helpers make.
VekoChatDataPtr ChatRoomTest::makeRoom(const QString& roomcode, const QString& privateType,
                                       const QStringList& members, const QString& lastRead,
                                       const QString& roomType) {
  auto room = std::make_shared<RoomMain>();
  room->roomCode = roomcode;
  room->roomType = roomType;
  room->groupCode = kGroup;
  room->privateType = privateType;
  room->memberCodes = members;
  room->lastRead = lastRead;
  room->joiningDate = tixo::DateTime::parse(QStringView(u"2020-01-01 00:00:00.000Z"));
  room->memberSetupCompletion();
  auto chat = std::make_shared<VekoChatData>(
      VekoChatData::Init{.groupCode = kGroup, .messages = {}, .roomInfo = room, .roomType = roomType});
  // Only types "1" and "2" are registered with the holder. With another type the returned pointer
  // is the caller's only hold on the chat data.
  if (roomType == QLatin1String("1")) holder().addChatDataInPublic(chat, false);
  if (roomType == QLatin1String("2")) holder().addChatDataInPersonal(chat, false);
  // The marks are kept per user and not per room, so making a second room with the same members
  // overwrites them.
  for (const QString& m : members) serverReads.insert(m, lastRead.toLongLong());
  return chat;
}

// The senders alternate from "8" whatever the first code is: three messages from 5 are 5 by "8", 6
// by "9" and 7 by "8". Codes are not checked against the pool, so repeated calls need ranges that
// do not overlap.
void ChatRoomTest::poolMessages(int n, int first, const QString& roomcode) {
  static const QStringList others{QStringLiteral("8"), QStringLiteral("9")};
  for (int i = 0; i < n; ++i) {
    const QString code = QString::number(first + i);
    holder().messagePool.append(message(code, others[i % 2], QStringLiteral("message ") + code, roomcode));
  }
}

VekoChatInterfaceState& ChatRoomTest::open(VekoChatInterfaceState::Args args) {
  state = std::make_unique<VekoChatInterfaceState>(std::move(args));
  // The screen is attached before initState() so that the start already has somewhere to report
  // to. The 10 ms that follow only begin the start-up; a test that needs it complete must settle
  // for that.
  state->setScreen(&screen);
  state->initState();
  advance(10ms);
  return *state;
}

bool ChatRoomTest::settle(const std::function<bool()>& done, tixo::Millis fakeTime) {
  return tixo::test::advanceWhileIdle(*clock, done, fakeTime);
}

namespace {
// Gives a task without a result the value true, so it fits Pending<bool>. The value is produced
// only after the task has finished. The task is taken by value and so lives in this coroutine's
// frame while it is awaited.
QCoro::Task<bool> completing(QCoro::Task<> task) {
  co_await std::move(task);
  co_return true;
}
}  // namespace

std::shared_ptr<tixo::api::test::Pending<bool>> ChatRoomTest::run(QCoro::Task<> task) {
  // The wrapped task is a Task<bool>, so this calls the template overload in the header and not
  // itself.
  return run(completing(std::move(task)));
}

std::shared_ptr<tixo::api::test::Pending<bool>> ChatRoomTest::start(QCoro::Task<> task) {
  return tixo::api::test::start(completing(std::move(task)));
}

// Steps are 10 ms with the last one cut to fit: 25 ms passes as 10, 10 and 5. The closing spin
// handles what the last step made due. A zero duration moves no time and only spins.
void ChatRoomTest::advance(tixo::Millis by) {
  for (tixo::Millis passed{0}; passed < by; passed += 10ms) {
    // Loopback I/O gets a moment of real time between the steps of fake time.
    tixo::test::runEventLoopFor(1ms);
    clock->advance(std::min(tixo::Millis(10), by - passed));
  }
  tixo::test::spinEventLoop();
}

// Every message made here has the same time, so the code alone sets them apart. The code is a JSON
// number while the user and room codes are strings.
tixo::Json ChatRoomTest::serverMessage(qint64 code, const QString& usercode, const QString& body,
                                       const QString& roomcode) const {
  return tixo::Json{{"parent", ""},
                    {"code", code},
                    {"boxcode", nullptr},
                    {"isblocked", false},
                    {"roomcode", roomcode.toStdString()},
                    {"usercode", usercode.toStdString()},
                    {"message", body.toStdString()},
                    {"utctime", "2024-05-01 00:00:01.000Z"},
                    {"username", ("u" + usercode).toStdString()},
                    {"userimage", ""},
                    {"linkdatas", tixo::Json::array()},
                    {"attachedimages", tixo::Json::array()},
                    {"attachedfiles", tixo::Json::array()},
                    {"isnoti", false},
                    {"unreads", tixo::Json::array()},
                    {"type", "0"},
                    {"insertdate", "2024-05-01 00:00:01.000Z"}};
}

// Numbers the stores in the order they arrive: from 700 the answers carry 700, 701 and so on. The
// tempcode is echoed so that the sender can match the answer to its message; it goes into the JSON
// unescaped and so must hold no quotes or backslashes.
void ChatRoomTest::answerStores(int firstCode) {
  auto next = std::make_shared<int>(firstCode);
  http.setResponder("/setchatonly", [next](const RecordedRequest& r) {
    const QByteArray temp = field(formOf(r.body), QStringLiteral("tempcode")).toUtf8();
    return FakeAnswer::json("[{\"tempcode\":\"" + temp + "\",\"code\":" + QByteArray::number((*next)++) +
                            ",\"utctime\":\"2024-05-01 09:00:00.000Z\"}]");
  });
}

QList<tixo::Json> ChatRoomTest::socketStream() const {
  QList<tixo::Json> found;
  QSet<QString> seen;
  for (int c = 0; c < tcp.connectionCount(); ++c) {
    // Each connection is a byte stream of its own and needs a fresh splitter. The set of seen qids
    // spans all connections, so a message repeated after a reconnect is kept once.
    tixo::socket::SocketFrameSplitter splitter;
    for (const auto& frame : splitter.feed(tcp.received(c)).frames) {
      if (frame.isControlWord()) continue;
      const tixo::Json object = tixo::parseJson(frame.bytes.toStdString());
      // Objects without a qid all get the text of a JSON null as their key, so just the first of
      // them is kept.
      const QString qid = QString::fromStdString(tixo::jsonText(object.value("qid", tixo::Json())));
      if (seen.contains(qid)) continue;
      seen.insert(qid);
      found.append(object);
    }
  }
  return found;
}

QList<tixo::Json> ChatRoomTest::socketWrites(const QString& code) const {
  QList<tixo::Json> found;
  for (int c = 0; c < tcp.connectionCount(); ++c) {
    tixo::socket::SocketFrameSplitter splitter;
    QString firstQid;
    int index = 0;
    for (const auto& frame : splitter.feed(tcp.received(c)).frames) {
      if (frame.isControlWord()) continue;
      const tixo::Json object = tixo::parseJson(frame.bytes.toStdString());
      const QString qid = QString::fromStdString(tixo::jsonText(object.value("qid", tixo::Json())));
      // The connection's first message goes out twice: by the reconnect and by the queue.
      const bool again = index == 1 && qid == firstQid;
      if (index == 0) firstQid = qid;
      // Counted before the filter by code, because the repeat is recognised by its place among all
      // objects of the connection. With qids a, a, b, b the second a is dropped and both b stay.
      ++index;
      if (again || text(object, "connectionCode") != code) continue;
      found.append(object);
    }
  }
  return found;
}

QList<tixo::Json> ChatRoomTest::socketObjects(const QString& code) const {
  QList<tixo::Json> found;
  for (const tixo::Json& o : socketStream()) {
    if (text(o, "connectionCode") == code) found.append(o);
  }
  return found;
}

// More objects than asked for also satisfy the wait, so a test that needs an exact number must
// check the size afterwards.
bool ChatRoomTest::waitForSocketObjects(const QString& code, int count) {
  return settle([&] { return socketObjects(code).size() >= count; });
}

void ChatRoomTest::serverSends(const tixo::Json& message) {
  tcp.send(QByteArray::fromStdString(tixo::jsonText(message)));
}

}  // namespace chatroom_test
