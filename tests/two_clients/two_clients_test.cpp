// Two real clients, each a process of its own with its own holders and its
// own socket, talking through one localservice with the demo school: the
// demo teacher sends and shares texts; the student's client, signed in and
// present on the socket, receives the "mcm" notices, runs its chat message
// pool sync and must then hold each message with the code the server gave
// it and the text that was sent.

#include "two_clients_support.h"

#include "api/http_helper.h"
#include "foundation/async.h"
#include "models/model_chat_message.h"
#include "models/model_group.h"
#include "models/model_room_main.h"
#include "models/model_room_structure.h"
#include "models/model_veko_chat_data.h"
#include "socket/chat_send.h"
#include "socket/socket_protocol.h"
#include "socket/veko_socketservice_provider.h"
#include "state/model_chat_message_pool.h"
#include "state/veko_interface_provider.h"
#include "widgets/chat_share.h"

#include "support/fake_clock.h"
#include "support/second_process.h"
#include "support/wait.h"

#include <QObject>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace two_clients;
namespace peer = tixo::test::peer;
using tixo::Json;

namespace {

const QString kTeacherEmail = QStringLiteral("teacher@demo.tixo");
const QString kTeacherPassword = QStringLiteral("demo1234");
// The demo school's first student and the class room all members sit in.
const QString kStudentName = QStringLiteral("이서준");
const QString kClassRoomName = QStringLiteral("2학년 3반");

// The peer signs in, loads and connects within this; the first process
// waits no longer for its "ready".
constexpr std::chrono::milliseconds kPeerReadyBound = 60s;
// From the send's end to the message in the other client's pool: the relay
// forwards at once and one sync is a single loopback request.
constexpr std::chrono::milliseconds kDeliveryBound = 20s;

std::string utf8(const QString& text) { return text.toStdString(); }
QString textOf(const Json& map, const char* key) {
  const auto it = map.find(key);
  return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}
std::string listed(const QList<UserPtr>& users) {
  std::string out;
  for (const UserPtr& u : users)
    if (u) out += utf8(u->userCode) + " " + utf8(u->userName) + "; ";
  return out;
}
bool isTemporaryCode(const QString& code) { return code.startsWith(QStringLiteral("temporary_code_")); }

// --- the second client ---

// What the listeners of the student's client saw.
struct PeerLog {
  QStringList noticeCodes;  // msgcode of each incoming "mcm"
  QStringList words;        // each chat word the notices left
  int syncsStarted = 0;
  int syncsEnded = 0;
  QString lastSyncError;
};
PeerLog& peerLog() {
  static PeerLog log;
  return log;
}

// The pool sync a chat screen runs when a chat word arrives.
QCoro::Task<> syncAfterNotice(QString usercode) {
  ++peerLog().syncsStarted;
  try {
    tixo::models::model_chat_message::UpdateChatMessagePoolOptions options;
    options.description = QStringLiteral("two clients: chat notice");
    auto syncing = tixo::models::model_chat_message::updateChatMessagePool(std::move(usercode), options);
    co_await syncing;
  } catch (const std::exception& e) {
    peerLog().lastSyncError = QString::fromUtf8(e.what());
  }
  ++peerLog().syncsEnded;
}

// Listens as the chat list does: each new chat word is read, cleared and
// answered with a pool sync.
void listenForChatWords(const QString& usercode) {
  auto& service = VEKO_SOCKETSERVICE_INSTANCE();
  QObject::connect(&service, &VEKO_SOCKETSERVICE_PROVIDER::incomingMessage, &service, [](const Json& m) {
    if (utf8(textOf(m, "connectionCode")) == tixo::socket::socket_protocol::kChatMessage)
      peerLog().noticeCodes.append(textOf(m, "msgcode"));
  });
  QObject::connect(&service, &VEKO_SOCKETSERVICE_PROVIDER::changed, &service, [usercode] {
    auto& s = VEKO_SOCKETSERVICE_INSTANCE();
    const QString word = s.lastChatSignal;
    if (word.isEmpty()) return;
    s.lastChatSignal.clear();
    peerLog().words.append(word);
    tixo::detach(syncAfterNotice(usercode), QStringLiteral("two clients sync"));
  });
}

QList<ChatMessagePtr> pooledExcept(const QSet<QString>& known) {
  QList<ChatMessagePtr> fresh;
  for (const ChatMessagePtr& m : VEKO_INTERFACE_INSTANCE().messagePool) {
    if (m && !known.contains(m->code)) fresh.append(m);
  }
  return fresh;
}

Json logAsJson() {
  Json notices = Json::array();
  for (const QString& c : peerLog().noticeCodes) notices.push_back(utf8(c));
  Json words = Json::array();
  for (const QString& w : peerLog().words) words.push_back(utf8(w));
  return Json{{"notices", notices},
              {"words", words},
              {"syncsStarted", peerLog().syncsStarted},
              {"syncsEnded", peerLog().syncsEnded},
              {"syncError", utf8(peerLog().lastSyncError)}};
}

// The student's client: signs in, loads its rooms and messages, goes online
// on the socket and reports every message that enters its pool afterwards.
TEST(TwoClientsPeer, ReportsWhatEntersItsPool) {
  TIXO_PEER_CASE();
  pointClientAt(quint16(peer::arg("api").get<int>()), quint16(peer::arg("socket").get<int>()));
  const QString school = peer::argText("school");
  const QString myCode = peer::argText("usercode");
  const int expected = peer::arg("expected").get<int>();
  std::string error;
  // This member has no account of its own: its client signs in under its code.
  SignedIn signedIn;
  const QString signInError =
      signInByCode(peer::argText("serviceData"), school, myCode, QStringLiteral("two clients"), &signedIn);
  ASSERT_TRUE(signInError.isEmpty()) << signInError.toStdString();

  // The login sync: what the school already holds is not what this test waits for.
  tixo::models::model_chat_message::UpdateChatMessagePoolOptions login;
  login.description = QStringLiteral("two clients: login");
  ASSERT_TRUE(runStep(tixo::models::model_chat_message::updateChatMessagePool(myCode, login), &error))
      << error;
  QSet<QString> known;
  for (const ChatMessagePtr& m : VEKO_INTERFACE_INSTANCE().messagePool)
    if (m) known.insert(m->code);

  listenForChatWords(myCode);
  ASSERT_TRUE(runStep(
      VEKO_SOCKETSERVICE_INSTANCE().sendInitialSignalToServer(school, QStringLiteral("two clients")), &error))
      << error;
  ASSERT_TRUE(tixo::test::waitUntil([] { return VEKO_SOCKETSERVICE_INSTANCE().isConnected(); }, kStepBound))
      << "the socket did not connect";
  peer::report("ready", Json{{"known", int(known.size())}});

  // Done when every expected message is pooled, each one's own notice has
  // arrived (a sync started by an earlier notice may fetch it first) and no
  // sync is still running.
  const auto allArrived = [&] {
    const QList<ChatMessagePtr> fresh = pooledExcept(known);
    if (fresh.size() < expected || peerLog().syncsEnded != peerLog().syncsStarted) return false;
    for (const ChatMessagePtr& m : fresh)
      if (!peerLog().noticeCodes.contains(m->code)) return false;
    return true;
  };
  const bool arrived = tixo::test::waitUntil(allArrived, kDeliveryBound + kStepBound);
  Json fresh = Json::array();
  for (const ChatMessagePtr& m : pooledExcept(known)) {
    fresh.push_back(Json{{"code", utf8(m->code)},
                         {"text", utf8(m->message)},
                         {"roomcode", utf8(m->roomcode)},
                         {"usercode", utf8(m->usercode)}});
  }
  peer::report("pool", Json{{"messages", fresh}, {"log", logAsJson()}});
  EXPECT_TRUE(arrived) << logAsJson().dump();

  // Stay online until the first process has read the report.
  EXPECT_TRUE(peer::waitFor("done", kStepBound));
  VEKO_SOCKETSERVICE_INSTANCE().dispose();
}

// --- the first client ---

struct Sent {
  QString how;       // "send" or "share"
  QString roomcode;  // where it went
  QString text;
  QString code;  // the server's code when the sender learns it
};

class TwoClients : public ::testing::Test {
 protected:
  void SetUp() override {
    service_ = std::make_unique<DemoService>(data_.path());
    ASSERT_TRUE(service_->started()) << service_->diagnostics();
    pointClientAt(*service_);
    tixo::socket::api_chatDrive::resetHooks();
    tixo::socket::api_chatDrive::hooks().showTextSnack = [](QObject*, QString, QSize,
                                                            QPoint) -> QCoro::Task<> { co_return; };
  }
  void TearDown() override {
    VEKO_SOCKETSERVICE_INSTANCE().dispose();
    tixo::test::spinEventLoop();
    tixo::socket::api_chatDrive::resetHooks();
  }

  QTemporaryDir data_;
  std::unique_ptr<DemoService> service_;
};

TEST_F(TwoClients, SentAndSharedTextsReachTheOtherClientsPool) {
  std::string error;

  // The teacher signs in with the demo account; her school and its members.
  SignedIn signedIn;
  const QString signInError =
      logInByEmail(kTeacherEmail, kTeacherPassword, QStringLiteral("two clients"), &signedIn);
  ASSERT_TRUE(signInError.isEmpty()) << signInError.toStdString();
  const UserPtr account = signedIn.account;
  ASSERT_EQ(account->resultCode, "0");
  const QString school = signedIn.groups.first()->groupCode;
  const UserPtr teacher = signedIn.member;
  const UserPtr student = memberNamed(signedIn.members, kStudentName);
  ASSERT_TRUE(teacher && student) << "the demo school " << utf8(school) << " lacks the teacher "
                                  << utf8(account->userCode)
                                  << " or the student: " << listed(signedIn.members);

  // Two sends: a text into the one-to-one room, a shared text into the class room.
  constexpr int kSends = 2;
  tixo::test::SecondProcess other(QStringLiteral("TwoClientsPeer.ReportsWhatEntersItsPool"));
  other.arg(QStringLiteral("api"), int(service_->apiPort()))
      .arg(QStringLiteral("serviceData"), utf8(data_.path()))
      .arg(QStringLiteral("socket"), int(service_->socketPort()))
      .arg(QStringLiteral("school"), utf8(school))
      .arg(QStringLiteral("usercode"), utf8(student->userCode))
      .arg(QStringLiteral("expected"), kSends);
  ASSERT_TRUE(other.start());
  const auto ready = other.waitForResult(QStringLiteral("ready"), kPeerReadyBound);
  ASSERT_TRUE(ready) << "the student's client did not get ready:\n" << other.output().toStdString();

  const QString loaded = signInAndLoad(teacher, account, signedIn.groups);
  ASSERT_TRUE(loaded.isEmpty()) << utf8(loaded);
  const RoomMainStructure& rooms = VEKO_INTERFACE_INSTANCE().roomStructure;
  RoomMainPtr personal;
  for (const RoomMainPtr& r : *rooms.personalRooms)
    if (r->privateType == QLatin1String("3") && r->memberCodes.contains(student->userCode)) personal = r;
  RoomMainPtr classRoom;
  for (const RoomMainPtr& r : *rooms.publicRooms)
    if (r->roomName == kClassRoomName) classRoom = r;
  ASSERT_TRUE(personal && classRoom) << "the demo rooms were not loaded";
  const VekoChatDataPtr personalChat = chatDataOf(personal->roomCode);
  const VekoChatDataPtr classChat = chatDataOf(classRoom->roomCode);
  ASSERT_TRUE(personalChat && classChat) << "no chat data for the demo rooms";

  QObject context;
  QList<Sent> sent;
  {
    tixo::socket::api_chatDrive::SendOptions options;
    options.message = QStringLiteral("내일 준비물: 색연필과 자");
    const auto message = runStep(
        tixo::socket::api_chatDrive::apiTixoSendMessage(&context, teacher, personalChat, options), &error);
    ASSERT_TRUE(message && *message) << error;
    ASSERT_FALSE((*message)->isFailed);
    ASSERT_FALSE(isTemporaryCode((*message)->code)) << utf8((*message)->code);
    sent.append(Sent{QStringLiteral("send"), personal->roomCode, options.message, (*message)->code});
  }
  {
    const QString text = QStringLiteral("공유합니다: 가정통신문 3호");
    const QList<Json> items{Json{{"type", "text"}, {"message", utf8(text)}, {"path", ""}}};
    ASSERT_TRUE(runStep(
        tixo::socket::api_chatDrive::share_completion(&context, classChat, teacher, nullptr, items), &error))
        << error;
    sent.append(Sent{QStringLiteral("share"), classRoom->roomCode, text, QString()});
  }

  const auto pool = other.waitForResult(QStringLiteral("pool"), kDeliveryBound + kStepBound);
  ASSERT_TRUE(pool) << "no report from the student's client:\n" << other.output().toStdString();
  const Json& fresh = (*pool)["messages"];
  const Json& log = (*pool)["log"];
  ASSERT_EQ(fresh.size(), sent.size()) << pool->dump();
  for (const Sent& s : sent) {
    SCOPED_TRACE(utf8(s.how));
    const Json* found = nullptr;
    for (const Json& m : fresh)
      if (textOf(m, "roomcode") == s.roomcode) found = &m;
    ASSERT_TRUE(found) << pool->dump();
    EXPECT_EQ(textOf(*found, "text"), s.text);
    EXPECT_EQ(textOf(*found, "usercode"), teacher->userCode);
    const QString code = textOf(*found, "code");
    EXPECT_FALSE(isTemporaryCode(code));
    if (!s.code.isEmpty()) {
      EXPECT_EQ(code, s.code);
    }
    // The message came to the pool through its own notice.
    bool noticed = false;
    for (const Json& c : log["notices"]) noticed = noticed || c == utf8(code);
    EXPECT_TRUE(noticed) << log.dump();
  }
  EXPECT_TRUE(log["syncError"].get<std::string>().empty()) << log.dump();

  other.tell(QStringLiteral("done"));
  ASSERT_TRUE(other.waitForFinished(kStepBound));
  EXPECT_TRUE(other.passed()) << other.output().toStdString();
}

}  // namespace
