// The client's road against the real localservice with its demonstration
// data: the demo teacher signs in, fetches her groups and members, opens a
// one-to-one room with a student, stores a message, and both sides read it
// back, from the server and from the client's local tables.

#include "api/http_chat_helper.h"
#include "api/http_helper.h"
#include "models/model_chat_message_table.h"
#include "models/model_room_record.h"
#include "rooms_service_support.h"
#include "store/veko_database_helper.h"
#include "support/service_credentials.h"

using namespace rooms_service_test;
using tixo::api::HttpChatHelper;
using tixo::api::HttpHelper;

namespace {

const QString kTeacherEmail = QStringLiteral("teacher@demo.tixo");
const QString kTeacherPassword = QStringLiteral("demo1234");

class RoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    DEBUGFLAG = true;
    service_ = std::make_unique<RunningService>(data_.path(), true);
    ASSERT_NE(service_->port(), 0) << service_->errors().toStdString();
    pointClientAt(service_->port());
  }
  void TearDown() override {
    tixo::models::model_hooks::setLoggedInUser({});
    tixo::test::presentCredential({});
    tixo::models::model_room::STORED_ROOMINFO_LIST().clear();
  }

  // The client's calls go out as this user (with a credential of hers).
  void signIn(const UserPtr& user) {
    tixo::models::model_hooks::setLoggedInUser([user] { return user; });
    tixo::test::actAs(data_.path(), user->userCode);
  }

  QTemporaryDir data_;
  std::unique_ptr<RunningService> service_;
};

TEST_F(RoundTrip, DemoTeacherSignsInTalksToAStudentAndBothReadItBack) {
  HttpHelper helper;

  // Sign in; a wrong password is refused.
  const QList<UserPtr> refused = run(helper.loginUser(kTeacherEmail, QStringLiteral("wrong-password")));
  EXPECT_TRUE(refused.isEmpty() || refused.first()->resultCode != "0");
  const QList<UserPtr> login = run(helper.loginUser(kTeacherEmail, kTeacherPassword));
  ASSERT_FALSE(login.isEmpty());
  const UserPtr teacher = login.first();
  EXPECT_EQ(teacher->resultCode, "0");
  ASSERT_NE(teacher->userCode, "0");
  signIn(teacher);

  // Her groups and the members of the demo school.
  const QList<GroupMainPtr> groups = run(helper.getGroup(teacher->userCode));
  ASSERT_FALSE(groups.isEmpty());
  const QString school = groups.first()->groupCode;
  ASSERT_NE(school, "0");
  const QList<UserPtr> members = run(helper.getGroupUsers(school, QStringLiteral("round trip"), QString()));
  UserPtr student;
  // The last student: the demo's own one-to-one room is with the first.
  for (const UserPtr& m : members)
    if (m->userType == "2") student = m;
  ASSERT_TRUE(student) << "the demo school has no student";
  UserPtr teacherInSchool = teacher;
  for (const UserPtr& m : members)
    if (m->userCode == teacher->userCode) teacherInSchool = m;

  // The demo's rooms, then a new one-to-one room with the student.
  const QList<RoomMainPtr> demoRooms =
      run(helper.getRoom3(teacher->userCode, std::nullopt, true, QStringLiteral("all"), false, true));
  Json pair = Json::array({teacherInSchool->toJson(), student->toJson()});
  const Json partners{{"usercode1", teacher->userCode.toStdString()},
                      {"usercode2", student->userCode.toStdString()}};
  const QString room = run(helper.makeChatRoom(school, pair, HttpHelper::kPrivateOneToOne, partners));
  ASSERT_FALSE(room.isEmpty());

  // The login sync fetches the room and records it in the local room table.
  const QList<RoomMainPtr> rooms =
      run(helper.getRoom3(teacher->userCode, std::nullopt, false, QStringLiteral("all"), false, true));
  ASSERT_EQ(rooms.size(), demoRooms.size() + 1);
  RoomMainPtr made;
  for (const RoomMainPtr& r : rooms)
    if (r->roomCode == room) made = r;
  ASSERT_TRUE(made);
  EXPECT_EQ(made->memberCodes, (QStringList{teacher->userCode, student->userCode}));
  auto roomRows = VekoDatabaseHelper::instance().queryAllRows(QStringLiteral("veko_room"), QString());
  EXPECT_EQ(run(std::move(roomRows)).size(), rooms.size());

  // She writes; the message is shown at once under a temporary code and
  // takes its real code from the answer.
  ChatMessage::Init init;
  init.code = QStringLiteral("temporary_code_24680");
  init.roomcode = room;
  init.usercode = teacher->userCode;
  init.message = QStringLiteral("안녕하세요, 서준 학생! 내일 준비물 잊지 마세요.");
  auto message = std::make_shared<ChatMessage>(std::move(init));
  HttpChatHelper chat;
  const QList<Json> reply =
      run(chat.setChatOnly(message->code, QString(), message->message, teacher->userCode, room,
                           made->privateType, QString(), QString(), QString(), std::nullopt, QString()));
  ASSERT_TRUE(HttpChatHelper::applyStoredReply(*message, reply));
  EXPECT_FALSE(message->code.startsWith(QStringLiteral("temporary_code_")));

  // The student's client fetches it, with the sender's name from the school.
  signIn(student);
  const ChatMessageList seen =
      run(chat.getChat(QStringLiteral("0"), student->userCode, true, false, false, false));
  // The demo's own messages come too; this one is found by its code.
  const auto byCode = [](const ChatMessageList& list, const QString& code) -> ChatMessagePtr {
    for (const ChatMessagePtr& m : list)
      if (m->code == code) return m;
    return nullptr;
  };
  const ChatMessagePtr seenOne = byCode(seen, message->code);
  ASSERT_TRUE(seenOne);
  EXPECT_EQ(seenOne->utctime(), message->utctime());
  EXPECT_EQ(seenOne->message, message->message);
  EXPECT_EQ(seenOne->username, teacherInSchool->userName);
  EXPECT_EQ(seenOne->extras().unreads, QStringList{student->userCode});

  // He reads it; her next fetch at login records it locally, where it reads back the same.
  const QList<Json> readState = run(helper.setChatLastRead(student->userCode, room, message->code));
  ASSERT_EQ(readState.size(), 1);
  signIn(teacher);
  const ChatMessageList mine =
      run(chat.getChat(QStringLiteral("0"), teacher->userCode, false, false, true, true));
  const ChatMessagePtr mineOne = byCode(mine, message->code);
  ASSERT_TRUE(mineOne);
  EXPECT_TRUE(mineOne->extras().unreads.isEmpty());
  auto messageRows =
      VekoDatabaseHelper::instance().queryAllRows(QStringLiteral("veko_messagepool"), QString());
  const ChatMessageList stored =
      tixo::models::model_chat_message::parseChatMessageRows(run(std::move(messageRows)));
  EXPECT_EQ(stored.size(), mine.size());
  const ChatMessagePtr storedOne = byCode(stored, message->code);
  ASSERT_TRUE(storedOne);
  EXPECT_EQ(storedOne->message, message->message);
  EXPECT_EQ(storedOne->roomcode, room);

  // Nothing newer since that message.
  EXPECT_TRUE(run(chat.getChat(message->code, teacher->userCode, true, false, false, false)).isEmpty());
}

}  // namespace
