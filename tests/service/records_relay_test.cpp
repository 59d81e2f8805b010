// The record task through the demo school's socket relay: a record change
// announced by one teacher (no receivers, room "edr_record_view") reaches
// the school's other connected teacher, and neither a connected student nor
// the sender. The connections are raw loopback sockets that speak the
// client's wire form; the task is the client's own record task message.

#include "demo_school_support.h"
#include "raw_connection.h"
#include "socket/socket_protocol.h"

#include <QHostAddress>

#include <memory>

namespace accounts_service_test {
namespace {

using service_test::RawConnection;

class RecordRelay : public DemoSchoolTest {
 protected:
  void SetUp() override {
    DemoSchoolTest::SetUp();
    secondTeacher = memberNamed(QStringLiteral("박지훈"));
    ASSERT_FALSE(secondTeacher.isEmpty());
    ASSERT_NE(service_->socketPort(), 0) << service_->errors().toStdString();
  }

  // A connection that has presented the user's login credential and told
  // the relay that she is online in the school, once the relay asked it
  // for its full heartbeat.
  std::unique_ptr<RawConnection> present(const QString& usercode) {
    auto connection = std::make_unique<RawConnection>(service_->socketPort());
    EXPECT_TRUE(connection->connected);
    write(*connection,
          Json{{"connectionCode", "heartbeat"},
               {"usercode", usercode.toStdString()},
               {"groupcode", group.toStdString()},
               {"roomcode", "public_chatlist"},
               {"state", "online"},
               {"description", "record relay"},
               {"credential", tixo::test::mintCredential(data_.path(), usercode).toStdString()}});
    RawConnection* raw = connection.get();
    EXPECT_TRUE(tixo::test::waitUntil([raw] { return raw->received.contains("REQINFO"); }));
    return connection;
  }
  static void write(RawConnection& connection, const Json& message) {
    connection.socket.write(QByteArray::fromStdString(message.dump()));
    connection.socket.flush();
  }
  // A plain task to the named receivers, carrying the marker as its code.
  Json markerTask(const QString& from, const QStringList& receivers, const char* marker) const {
    Json to = Json::array();
    for (const QString& r : receivers) to.push_back(r.toStdString());
    return Json{{"connectionCode", "mts"},
                {"usercode", from.toStdString()},
                {"groupcode", group.toStdString()},
                {"receivers", to},
                {"state", "online"},
                {"task", {{"taskcode", marker}, {"data", Json::object()}}}};
  }

  QString secondTeacher;
};

TEST_F(RecordRelay, ARecordTaskReachesTheOtherTeacherOnlyNotStudentsNorTheSender) {
  auto sender = present(teacher);
  auto other = present(secondTeacher);
  auto student = present(student1);

  tixo::socket::socket_protocol::EdrTask change;
  change.appinfo = QStringLiteral("record relay");
  change.username = QStringLiteral("김선생");
  change.usercode = teacher;
  change.groupcode = group;
  change.edrcode = QStringLiteral("E1");
  change.tabcode = QStringLiteral("T1");
  change.scope = QStringLiteral("EDR_ACTIVITY_CONTENT");
  const Json task = tixo::socket::socket_protocol::edrTaskMessage(change);
  ASSERT_TRUE(task["receivers"].empty());
  ASSERT_EQ(task["roomcode"], "edr_record_view");
  write(*sender, task);

  ASSERT_TRUE(tixo::test::waitUntil([&] { return other->received.contains("EDR_TASK"); }))
      << other->received.toStdString();
  EXPECT_TRUE(other->received.contains("\"updatescope\":\"EDR_ACTIVITY_CONTENT\""))
      << other->received.toStdString();
  EXPECT_TRUE(other->received.contains("\"currentedrcode\":\"E1\"")) << other->received.toStdString();

  // The relay handles one connection's messages in order: a task the
  // sender addresses to the student afterwards comes after anything the
  // record task would have brought it.
  write(*sender, markerTask(teacher, {student1}, "AFTER_RECORD_TASK"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return student->received.contains("AFTER_RECORD_TASK"); }))
      << student->received.toStdString();
  EXPECT_FALSE(student->received.contains("EDR_TASK")) << student->received.toStdString();
  // The other teacher's own task to the sender was relayed after the record
  // task reached that teacher, so after any copy of it to the sender.
  write(*other, markerTask(secondTeacher, {teacher}, "AFTER_RECORD_TASK"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return sender->received.contains("AFTER_RECORD_TASK"); }))
      << sender->received.toStdString();
  EXPECT_FALSE(sender->received.contains("EDR_TASK")) << sender->received.toStdString();
}

TEST_F(RecordRelay, ATaskThatNamesReceiversIsNoRecordBroadcast) {
  auto sender = present(teacher);
  auto other = present(secondTeacher);
  auto student = present(student1);
  // Named receivers go only to them, also in the record room.
  Json task = markerTask(teacher, {student1}, "NAMED_ONLY");
  task["roomcode"] = "edr_record_view";
  write(*sender, task);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return student->received.contains("NAMED_ONLY"); }));
  write(*sender, markerTask(teacher, {secondTeacher}, "AFTER_NAMED"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return other->received.contains("AFTER_NAMED"); }));
  EXPECT_FALSE(other->received.contains("NAMED_ONLY")) << other->received.toStdString();
}

}  // namespace
}  // namespace accounts_service_test
