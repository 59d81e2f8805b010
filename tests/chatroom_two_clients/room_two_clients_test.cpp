// Two real clients with their chat rooms open, each a process of its own,
// against one localservice with the demo school: the demo teacher and her
// first student talk in their one-to-one room through the rooms' states.
// Each sees the other's messages arrive in its open room; a sender's unread
// mark falls when the other reads; the student sends a file the teacher
// fetches back whole.

#include "two_clients_support.h"

#include "api/download_to_file.h"
#include "api/http_helper.h"
#include "chatroom/chat_room_state.h"
#include "foundation/async.h"
#include "models/model_chat_message.h"
#include "models/model_group.h"
#include "models/model_room_main.h"
#include "models/model_room_structure.h"
#include "models/model_veko_chat_data.h"
#include "platform/file_picker.h"
#include "shell/app_wiring.h"
#include "socket/api_chat_drive.h"
#include "socket/message_record.h"
#include "socket/veko_socketservice_provider.h"
#include "state/model_chat_message_pool.h"
#include "state/veko_interface_provider.h"

#include "support/fake_clock.h"
#include "support/second_process.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace two_clients;
namespace peer = tixo::test::peer;
using tixo::Json;
using tixo::api::HttpHelper;

namespace {

const QString kTeacherEmail = QStringLiteral("teacher@demo.tixo");
const QString kTeacherPassword = QStringLiteral("demo1234");
const QString kStudentName = QStringLiteral("이서준");
// The student's client signs in, loads and opens within this.
constexpr std::chrono::milliseconds kPeerBound = 90s;
// A message, a read mark or a file crossing over: notice, fetch, store;
// the suite's default bound.
constexpr std::chrono::milliseconds kCrossingBound = tixo::test::kWaitBound;

std::string utf8(const QString& text) { return text.toStdString(); }
QString textOf(const Json& map, const char* key) {
  const auto it = map.find(key);
  return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}
bool isTemporary(const QString& code) { return code.startsWith(QStringLiteral("temporary_code_")); }

// The pool holds what the school has so far (the login's sync).
QString syncPool(const QString& usercode) {
  std::string error;
  tixo::models::model_chat_message::UpdateChatMessagePoolOptions login;
  login.description = QStringLiteral("room two clients: login");
  if (!runStep(tixo::models::model_chat_message::updateChatMessagePool(usercode, login), &error))
    return QString::fromStdString(error);
  return QString();
}

// The one-to-one room of the logged-in user with the other member.
VekoChatDataPtr oneToOneWith(const QString& other) {
  const RoomMainStructure& rooms = VEKO_INTERFACE_INSTANCE().roomStructure;
  for (const RoomMainPtr& r : *rooms.personalRooms) {
    if (r->privateType == QLatin1String("3") && r->memberCodes.contains(other))
      return chatDataOf(r->roomCode);
  }
  return nullptr;
}

// The room's state on no screen, started; ready once its first load is done.
std::unique_ptr<VekoChatInterfaceState> openRoom(const VekoChatDataPtr& chat) {
  VekoChatInterfaceState::Args args;
  args.chatData = chat;
  args.roomType = VEKOROOMTYPE::personal;
  auto room = std::make_unique<VekoChatInterfaceState>(std::move(args));
  room->initState();
  tixo::test::waitUntil([&] { return !room->isWaitingCompleteInit() && room->completeInitCount() > 0; },
                        kCrossingBound);
  return room;
}

ChatMessagePtr held(const VekoChatInterfaceState& room, const QString& code) {
  const int at = room.indexOfCode(code);
  return at < 0 ? nullptr : room.messages().at(at);
}

// Types and sends a text; the stored message, or null.
ChatMessagePtr sendText(VekoChatInterfaceState& room, const QString& text) {
  std::string error;
  room.setInputText(text);
  if (!runStep(room.tixoSendMessage(), &error)) return nullptr;
  for (const ChatMessagePtr& m : room.messages()) {
    if (m->message == text && !isTemporary(m->code) && !m->isFailed) return m;
  }
  return nullptr;
}

// --- the student's client ---

// The student's client: pointed at the service, signed in by her code,
// her pool synced and her presence sent; "" or what failed.
QString studentSignsIn(const QString& why) {
  pointClientAt(quint16(peer::arg("api").get<int>()), quint16(peer::arg("socket").get<int>()));
  const QString school = peer::argText("school");
  const QString myCode = peer::argText("usercode");
  SignedIn signedIn;
  const QString signInError = signInByCode(peer::argText("serviceData"), school, myCode, why, &signedIn);
  if (!signInError.isEmpty()) return signInError;
  if (QString synced = syncPool(myCode); !synced.isEmpty()) return synced;
  std::string error;
  if (!runStep(VEKO_SOCKETSERVICE_INSTANCE().sendInitialSignalToServer(school, QStringLiteral("peer")),
               &error))
    return QString::fromStdString(error);
  return QString();
}

TEST(RoomTwoClientsPeer, StudentTalksInTheOpenRoom) {
  TIXO_PEER_CASE();
  const QString teacher = peer::argText("teacher");
  std::string error;
  ASSERT_EQ(studentSignsIn(QStringLiteral("room two clients")), QString());
  peer::report("ready");

  // The teacher wrote first; the student opens the room and reads it.
  const auto opening = peer::waitFor("open", kPeerBound);
  ASSERT_TRUE(opening);
  const QString first = textOf(*opening, "code");
  const VekoChatDataPtr chat = oneToOneWith(teacher);
  ASSERT_TRUE(chat);
  std::unique_ptr<VekoChatInterfaceState> room = openRoom(chat);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return held(*room, first) != nullptr; }, kCrossingBound))
      << "the teacher's first message is not in the room";
  peer::report("seen", Json{{"code", utf8(first)}, {"text", utf8(held(*room, first)->message)}});

  // With both rooms open, the teacher's next message arrives by itself.
  const auto again = peer::waitFor("again", kCrossingBound);
  ASSERT_TRUE(again);
  const QString second = textOf(*again, "code");
  ASSERT_TRUE(tixo::test::waitUntil([&] { return held(*room, second) != nullptr; }, kCrossingBound));
  peer::report("arrived", Json{{"code", utf8(second)}, {"text", utf8(held(*room, second)->message)}});

  // The reply: the teacher's read takes her off its unread list.
  const ChatMessagePtr reply = sendText(*room, QStringLiteral("네, 선생님. 준비하겠습니다!"));
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->extras().unreads.contains(teacher) ||
              reply->extras().unreads.isEmpty());  // the teacher may have read it already
  peer::report("replied", Json{{"code", utf8(reply->code)}, {"text", utf8(reply->message)}});
  const bool readByTeacher =
      tixo::test::waitUntil([&] { return reply->extras().unreads.isEmpty(); }, kCrossingBound);
  peer::report("replyRead", readByTeacher);

  // A file through the room: one message, stored with its address.
  QTemporaryDir files;
  const QString path = files.filePath(QStringLiteral("독서록.txt"));
  const QByteArray content = QStringLiteral("독서록\n어린 왕자를 읽었습니다.\n").toUtf8();
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  tixo::platform::PickedFile picked = tixo::platform::pickedFileOf(path);
  picked.identifier = QStringLiteral("sorvani");
  QSet<QString> before;
  for (const ChatMessagePtr& m : room->messages()) before.insert(m->code);
  ASSERT_TRUE(runStep(room->_attachment_setup({picked}), &error)) << error;
  ChatMessagePtr fileMessage;
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        for (const ChatMessagePtr& m : room->messages()) {
          if (!before.contains(m->code) && !m->extras().attachedDocuments.empty() && !isTemporary(m->code) &&
              !m->isFailed) {
            fileMessage = m;
            return true;
          }
        }
        return false;
      },
      kCrossingBound));
  peer::report("file", Json{{"code", utf8(fileMessage->code)},
                            {"text", utf8(fileMessage->message)},
                            {"name", utf8(picked.name)},
                            {"content", content.toBase64().toStdString()}});

  EXPECT_TRUE(peer::waitFor("done", kCrossingBound));
  room->dispose();
  VEKO_SOCKETSERVICE_INSTANCE().dispose();
}

// While the teacher's client is cut off from the relay, the student writes
// in their room; she waits until the teacher's room shows it.
TEST(RoomTwoClientsPeer, StudentWritesWhileTheTeacherIsCutOff) {
  TIXO_PEER_CASE();
  const QString teacher = peer::argText("teacher");
  std::string error;
  ASSERT_EQ(studentSignsIn(QStringLiteral("relay outage")), QString());
  const VekoChatDataPtr chat = oneToOneWith(teacher);
  ASSERT_TRUE(chat);
  std::unique_ptr<VekoChatInterfaceState> room = openRoom(chat);
  peer::report("ready");

  ASSERT_TRUE(peer::waitFor("write", kPeerBound));
  const ChatMessagePtr sent = sendText(*room, QStringLiteral("선생님, 숙제 제출했어요."));
  ASSERT_TRUE(sent);
  peer::report("written", Json{{"code", utf8(sent->code)}, {"text", utf8(sent->message)}});

  EXPECT_TRUE(peer::waitFor("done", kPeerBound));
  room->dispose();
  VEKO_SOCKETSERVICE_INSTANCE().dispose();
}

// --- the teacher's client ---

class RoomTwoClients : public ::testing::Test {
 protected:
  void SetUp() override {
    service_ = std::make_unique<DemoService>(data_.path());
    ASSERT_TRUE(service_->started()) << service_->diagnostics();
    pointClientAt(*service_);
    tixo::socket::api_chatDrive::resetHooks();
  }
  void TearDown() override {
    room_.reset();
    VEKO_SOCKETSERVICE_INSTANCE().dispose();
    tixo::test::spinEventLoop();
    tixo::socket::api_chatDrive::resetHooks();
  }

  // The student's client, a process of its own running the peer case,
  // pointed at this service; started.
  std::unique_ptr<tixo::test::SecondProcess> startStudent(const char* peerCase, const QString& school,
                                                          const UserPtr& student, const UserPtr& teacher) {
    auto other = std::make_unique<tixo::test::SecondProcess>(QString::fromLatin1(peerCase));
    other->arg(QStringLiteral("api"), int(service_->apiPort()))
        .arg(QStringLiteral("socket"), int(service_->socketPort()))
        .arg(QStringLiteral("serviceData"), utf8(data_.path()))
        .arg(QStringLiteral("school"), utf8(school))
        .arg(QStringLiteral("usercode"), utf8(student->userCode))
        .arg(QStringLiteral("teacher"), utf8(teacher->userCode));
    EXPECT_TRUE(other->start());
    return other;
  }

  QTemporaryDir data_;
  std::unique_ptr<DemoService> service_;
  std::unique_ptr<VekoChatInterfaceState> room_;
};

TEST_F(RoomTwoClients, MessagesReadMarksAndAFileCrossBetweenTheOpenRooms) {
  std::string error;
  SignedIn signedIn;
  const QString signInError =
      logInByEmail(kTeacherEmail, kTeacherPassword, QStringLiteral("room two clients"), &signedIn);
  ASSERT_TRUE(signInError.isEmpty()) << signInError.toStdString();
  const UserPtr account = signedIn.account;
  const QString school = signedIn.groups.first()->groupCode;
  const UserPtr teacher = signedIn.member;
  const UserPtr student = memberNamed(signedIn.members, kStudentName);
  ASSERT_TRUE(teacher && student);

  const std::unique_ptr<tixo::test::SecondProcess> studentClient =
      startStudent("RoomTwoClientsPeer.StudentTalksInTheOpenRoom", school, student, teacher);
  tixo::test::SecondProcess& other = *studentClient;
  ASSERT_TRUE(other.waitForResult(QStringLiteral("ready"), kPeerBound)) << other.output().toStdString();

  ASSERT_EQ(signInAndLoad(teacher, account, signedIn.groups), QString());
  ASSERT_EQ(syncPool(teacher->userCode), QString());
  const VekoChatDataPtr chat = oneToOneWith(student->userCode);
  ASSERT_TRUE(chat) << "no one-to-one room with the student";
  room_ = openRoom(chat);
  ASSERT_FALSE(room_->isWaitingCompleteInit());
  // The demo's week of talk is there, newest first.
  ASSERT_GE(room_->messages().size(), 8);

  // She writes while the student is elsewhere: the student has not read it.
  const ChatMessagePtr first = sendText(*room_, QStringLiteral("서준 학생, 내일 상담 잊지 마세요."));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->extras().unreads, QStringList{student->userCode});

  other.tell(QStringLiteral("open"), Json{{"code", utf8(first->code)}});
  const auto seen = other.waitForResult(QStringLiteral("seen"), kCrossingBound);
  ASSERT_TRUE(seen) << other.output().toStdString();
  EXPECT_EQ(textOf(*seen, "text"), first->message);
  // The student read it: her unread mark falls.
  EXPECT_TRUE(tixo::test::waitUntil([&] { return first->extras().unreads.isEmpty(); }, kCrossingBound))
      << "still unread by " << utf8(first->extras().unreads.join(QLatin1Char(',')));

  const ChatMessagePtr second = sendText(*room_, QStringLiteral("준비물은 독서록이에요."));
  ASSERT_TRUE(second);
  other.tell(QStringLiteral("again"), Json{{"code", utf8(second->code)}});
  const auto arrived = other.waitForResult(QStringLiteral("arrived"), kCrossingBound);
  ASSERT_TRUE(arrived) << other.output().toStdString();
  EXPECT_EQ(textOf(*arrived, "text"), second->message);

  // The student's reply arrives in her open room.
  const auto replied = other.waitForResult(QStringLiteral("replied"), kCrossingBound);
  ASSERT_TRUE(replied) << other.output().toStdString();
  const QString replyCode = textOf(*replied, "code");
  ASSERT_TRUE(tixo::test::waitUntil([&] { return held(*room_, replyCode) != nullptr; }, kCrossingBound));
  EXPECT_EQ(held(*room_, replyCode)->message, textOf(*replied, "text"));
  const auto replyRead = other.waitForResult(QStringLiteral("replyRead"), kCrossingBound);
  ASSERT_TRUE(replyRead);
  EXPECT_TRUE(replyRead->get<bool>()) << "the student's reply stayed unread by the teacher";

  // The file: its message arrives and its address gives the bytes back.
  const auto file = other.waitForResult(QStringLiteral("file"), kCrossingBound);
  ASSERT_TRUE(file) << other.output().toStdString();
  const QString fileCode = textOf(*file, "code");
  ASSERT_TRUE(tixo::test::waitUntil([&] { return held(*room_, fileCode) != nullptr; }, kCrossingBound));
  const ChatMessagePtr fileMessage = held(*room_, fileCode);
  EXPECT_EQ(fileMessage->message, "문서");
  ASSERT_EQ(tixo::socket::api_chatDrive::contentKindOfMessage(*fileMessage), QStringLiteral("DOCUMENT"));
  const tixo::Json& attachment = fileMessage->extras().attachedDocuments.front();
  const QString address = QString::fromStdString(attachment.value("file", std::string()));
  ASSERT_TRUE(address.contains(QStringLiteral("/getfile?type=attachment&content_type=DOCUMENT&code=")))
      << utf8(address);
  QTemporaryDir downloads;
  const auto fetched =
      runStep(tixo::api::downloadToTemporaryFile(QUrl(address), downloads.path(), {}), &error);
  ASSERT_TRUE(fetched && fetched->ok) << error << " " << (fetched ? utf8(fetched->error) : std::string());
  QFile body(fetched->temporaryPath);
  ASSERT_TRUE(body.open(QIODevice::ReadOnly));
  EXPECT_EQ(body.readAll(),
            QByteArray::fromBase64(QByteArray::fromStdString(textOf(*file, "content").toStdString())));
  // The room's media list has it for the settings page.
  bool listed = false;
  for (const tixo::Json& r : room_->documentAttachments())
    listed = listed || r.value("msgcode", "") == utf8(fileCode);
  EXPECT_TRUE(listed);

  other.tell(QStringLiteral("done"));
  ASSERT_TRUE(other.waitForFinished(kCrossingBound));
  EXPECT_TRUE(other.passed()) << other.output().toStdString();
  room_->dispose();
}

// A relay outage on the teacher's side: her connection drops and every
// attempt to reconnect is refused while the student writes. Once the relay
// takes her again, the shipped catch-up brings the message into her open
// room, without reopening it.
TEST_F(RoomTwoClients, AMessageSentDuringARelayOutageShowsInTheOpenRoomAfterTheReconnect) {
  tixo::shell::wireApplicationServices();
  std::string error;
  SignedIn signedIn;
  const QString signInError =
      logInByEmail(kTeacherEmail, kTeacherPassword, QStringLiteral("relay outage"), &signedIn);
  ASSERT_TRUE(signInError.isEmpty()) << signInError.toStdString();
  const QString school = signedIn.groups.first()->groupCode;
  const UserPtr teacher = signedIn.member;
  const UserPtr student = memberNamed(signedIn.members, kStudentName);
  ASSERT_TRUE(teacher && student);

  const std::unique_ptr<tixo::test::SecondProcess> studentClient =
      startStudent("RoomTwoClientsPeer.StudentWritesWhileTheTeacherIsCutOff", school, student, teacher);
  tixo::test::SecondProcess& other = *studentClient;

  ASSERT_EQ(signInAndLoad(teacher, signedIn.account, signedIn.groups), QString());
  ASSERT_EQ(syncPool(teacher->userCode), QString());
  VEKO_SOCKETSERVICE_PROVIDER& socket = VEKO_SOCKETSERVICE_INSTANCE();
  ASSERT_TRUE(runStep(socket.sendInitialSignalToServer(school, QStringLiteral("relay outage")), &error))
      << error;
  const VekoChatDataPtr chat = oneToOneWith(student->userCode);
  ASSERT_TRUE(chat);
  room_ = openRoom(chat);
  ASSERT_FALSE(room_->isWaitingCompleteInit());
  ASSERT_TRUE(other.waitForResult(QStringLiteral("ready"), kPeerBound)) << other.output().toStdString();

  // The outage: the relay's address refuses (a port nobody listens on) and
  // the open connection drops.
  quint16 refusing = 0;
  {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    refusing = probe.serverPort();
  }
  pointClientAt(service_->apiPort(), refusing);
  QTcpSocket* link = socket.findChild<QTcpSocket*>();
  ASSERT_NE(link, nullptr);
  link->abort();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !socket.isConnected(); }, kCrossingBound));

  other.tell(QStringLiteral("write"));
  const auto written = other.waitForResult(QStringLiteral("written"), kCrossingBound);
  ASSERT_TRUE(written) << other.output().toStdString();
  const QString code = textOf(*written, "code");
  EXPECT_EQ(held(*room_, code), nullptr) << "the message came while the relay was away";

  // The relay is back: the reconnect's catch-up fills the open room.
  pointClientAt(*service_);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return held(*room_, code) != nullptr; }, kCrossingBound))
      << "the message sent during the outage is not in the open room";
  EXPECT_EQ(held(*room_, code)->message, textOf(*written, "text"));
  EXPECT_TRUE(socket.isConnected());

  other.tell(QStringLiteral("done"));
  ASSERT_TRUE(other.waitForFinished(kCrossingBound));
  EXPECT_TRUE(other.passed()) << other.output().toStdString();
  room_->dispose();
}

}  // namespace
