// The demonstration data's box message, read through the client's own
// requests against the real localservice: the demo teacher's box list holds
// the box she sent, its receivers are her students and the class room, each
// student finds an unread answer waiting and can fetch the box by its code,
// and the class room's messages end with the box's line.

#include "api/http_box_helper.h"
#include "api/http_chat_helper.h"
#include "api/http_helper.h"
#include "models/model_chat_message.h"
#include "models/model_room_record.h"
#include "rooms_service_support.h"
#include "support/service_credentials.h"

#include <algorithm>

using namespace rooms_service_test;
using tixo::api::HttpBoxHelper;
using tixo::api::HttpChatHelper;
using tixo::api::HttpHelper;

namespace {

const QString kTeacherEmail = QStringLiteral("teacher@demo.tixo");
const QString kTeacherPassword = QStringLiteral("demo1234");
// Students are usertype "2" in the demo school; public rooms are roomtype "1".
const QString kStudentType = QStringLiteral("2");
const QString kPublicRoomType = QStringLiteral("1");

class DemoBoxMessage : public ::testing::Test {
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

  QTemporaryDir data_;
  std::unique_ptr<RunningService> service_;
};

TEST_F(DemoBoxMessage, TheTeachersBoxReachesHerStudentsAndTheClassRoom) {
  HttpHelper helper;
  const QList<UserPtr> login = run(helper.loginUser(kTeacherEmail, kTeacherPassword));
  ASSERT_FALSE(login.isEmpty());
  const UserPtr teacher = login.first();
  ASSERT_EQ(teacher->resultCode, "0");
  tixo::models::model_hooks::setLoggedInUser([teacher] { return teacher; });
  tixo::test::actAs(data_.path(), teacher->userCode);

  const QList<GroupMainPtr> groups = run(helper.getGroup(teacher->userCode));
  ASSERT_FALSE(groups.isEmpty());
  const QString school = groups.first()->groupCode;
  QStringList students;
  // The students of her class (2학년 3반), the box's receivers.
  for (const UserPtr& m : run(helper.getGroupUsers(school, QStringLiteral("demo box"), QString())))
    if (m->userType == kStudentType && m->userGrade == QLatin1String("2") &&
        m->userClass == QLatin1String("3"))
      students << m->userCode;
  ASSERT_FALSE(students.isEmpty()) << "the demo school has no students";

  // The class room, as the chat list fetches the teacher's rooms.
  QString classRoom;
  for (const RoomMainPtr& room :
       run(helper.getRoom3(teacher->userCode, std::nullopt, true, QStringLiteral("all"), false, false)))
    if (room->roomType == kPublicRoomType && room->roomName == QStringLiteral("2학년 3반"))
      classRoom = room->roomCode;
  ASSERT_FALSE(classRoom.isEmpty()) << "the demo teacher has no class room";

  // Her box list holds the box message, in the form the box screens read
  // (beside the demo's other boxes of hers).
  HttpBoxHelper boxes;
  const QList<BoxMainPtr> mine = run(boxes.getBox(school, teacher->userCode, std::nullopt));
  const auto sent = std::find_if(mine.cbegin(), mine.cend(), [](const BoxMainPtr& b) {
    return b->title == QStringLiteral("현장체험학습 참가 안내");
  });
  ASSERT_NE(sent, mine.cend());
  const BoxMainPtr box = *sent;
  EXPECT_EQ(box->type, "BOXMESSAGE");
  EXPECT_EQ(box->userCode, teacher->userCode);
  EXPECT_EQ(box->groupCode, school);
  EXPECT_FALSE(box->title.isEmpty());
  EXPECT_FALSE(box->tags.isEmpty());
  EXPECT_EQ(box->delYn, "N");
  EXPECT_FALSE(box->hasApproval);
  EXPECT_FALSE(tixo::box::model::model_box_main::isTemporaryBoxCode(box->boxCode));
  EXPECT_EQ(box->receivers.boxCode, box->boxCode);
  QStringList receivers = box->receivers.userCodeList;
  receivers.sort();
  students.sort();
  EXPECT_EQ(receivers, students);
  EXPECT_EQ(box->receivers.roomCodeList, QStringList{classRoom});

  // The class room's newest message is the box's line, pointing at the box.
  HttpChatHelper chat;
  const ChatMessageList messages =
      run(chat.getChat(QStringLiteral("0"), teacher->userCode, true, false, false, false));
  ChatMessageList inClassRoom;
  for (const ChatMessagePtr& m : messages)
    if (m->roomcode == classRoom) inClassRoom << m;
  ASSERT_FALSE(inClassRoom.isEmpty());
  const ChatMessagePtr line = inClassRoom.last();
  ASSERT_TRUE(line->extras().boxcode);
  EXPECT_EQ(*line->extras().boxcode, box->boxCode);
  EXPECT_EQ(line->type(), tixo::models::model_chat_message::kKindBoxMessage);
  EXPECT_EQ(line->usercode, teacher->userCode);
  EXPECT_EQ(line->message, box->title);
  const auto boxLines = std::count_if(messages.cbegin(), messages.cend(), [&](const ChatMessagePtr& m) {
    return m->extras().boxcode && *m->extras().boxcode == box->boxCode;
  });
  EXPECT_EQ(boxLines, 1);

  // The answers to her box: one unread per student.
  const QList<BoxUserResponsePtr> answers =
      run(boxes.getBoxResponses(box->boxCode, school, teacher->userCode, std::nullopt));
  ASSERT_EQ(answers.size(), students.size());
  for (const BoxUserResponsePtr& a : answers) {
    EXPECT_TRUE(students.contains(a->userCode)) << a->userCode.toStdString();
    EXPECT_EQ(a->status, "UNREAD");
  }

  // Each student, on his own client, finds the unread answer, the box by its
  // code and owner (what a client fetches for a box line it does not hold)
  // and the box line in the room.
  for (const QString& student : std::as_const(students)) {
    SCOPED_TRACE(student.toStdString());
    tixo::test::actAs(data_.path(), student);
    QList<BoxUserResponsePtr> received = run(boxes.getReceivedBoxes(school, student, std::nullopt));
    received.removeIf([&](const BoxUserResponsePtr& r) { return r->boxCode != box->boxCode; });
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0]->senderCode, teacher->userCode);
    EXPECT_EQ(received[0]->status, "UNREAD");
    const QList<BoxMainPtr> fetched = run(boxes.getBoxByCode(box->boxCode, QString(), teacher->userCode));
    ASSERT_EQ(fetched.size(), 1);
    EXPECT_EQ(fetched[0]->title, box->title);
    const ChatMessageList seen = run(chat.getChat(QStringLiteral("0"), student, true, false, false, false));
    EXPECT_TRUE(std::any_of(seen.cbegin(), seen.cend(), [&](const ChatMessagePtr& m) {
      return m->extras().boxcode && *m->extras().boxcode == box->boxCode && m->roomcode == classRoom;
    }));
  }
}

}  // namespace
