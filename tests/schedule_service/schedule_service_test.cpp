// The schedules of the local service's demo, and who may read and change
// them, through the client's own schedule calls.

#include "api/http_schedule_helper.h"
#include "api/service_credential.h"
#include "foundation/settings.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "support/fake_http_server.h"
#include "support/local_service_process.h"
#include "support/loopback_client.h"
#include "support/service_credentials.h"
#include "support/wait.h"

#include <QNetworkRequest>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <set>

namespace schedule_service_test {
namespace {

using namespace std::chrono_literals;
using J = nlohmann::ordered_json;
using tixo::api::HttpScheduleHelper;

// The demo's members get their codes in this order (1 is the support user).
const QString kTeacher = QStringLiteral("2");
const QString kOtherTeacher = QStringLiteral("3");
const QString kStudent = QStringLiteral("4");

// Both parameters are taken by value, so they live in the coroutine as long as it runs. If run()
// gives up waiting, a late result still lands in storage that the shared pointer keeps alive.
template <typename T>
QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out) {
  *out = co_await task;
}

// Turns a coroutine into a blocking call by running the event loop until its result is there. T
// needs a default constructor.
template <typename T>
T run(QCoro::Task<T> task) {
  auto out = std::make_shared<std::optional<T>>();
  [[maybe_unused]] auto running = collect(std::move(task), out);
  EXPECT_TRUE(tixo::test::waitUntil([&] { return out->has_value(); }));
  // On a timeout the test has already failed above, and an empty value lets it go on without
  // dereferencing nothing. An empty answer with no recorded failure therefore really came from the
  // call.
  return out->has_value() ? std::move(**out) : T{};
}

class DemoSchedules : public ::testing::Test {
 protected:
  void SetUp() override {
    service_ = std::make_unique<tixo::test::LocalServiceProcess>(data_.path(), true);
    // Port 0 means the service did not come up; its error output is printed with the failure.
    ASSERT_NE(service_->port(), 0) << service_->errors().toStdString();
    qputenv("TIXO_API_HOST", "127.0.0.1");
    qputenv("TIXO_API_PORT", QByteArray::number(service_->port()));
    qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
    // Makes the client take up the host, port and CA file set above, before the first sign-in.
    tixo::settings().reload();
    signIn(kTeacher);
  }
  void TearDown() override { tixo::models::model_hooks::setLoggedInUser({}); }

  // The member's client: her record, and her login credential on its calls.
  void signIn(const QString& code) {
    auto me = std::make_shared<User>();
    me->groupCode = QStringLiteral("1");
    me->userCode = code;
    tixo::models::model_hooks::setLoggedInUser([me] { return me; });
    EXPECT_FALSE(tixo::test::actAs(data_.path(), code).isEmpty());
  }
  // Leaves `code` signed in afterwards, so a test that goes on as someone else has to call signIn
  // again.
  QList<VekoSchedulePtr> seenBy(const QString& code) {
    signIn(code);
    HttpScheduleHelper helper;
    return run(helper.getChatSchedules2(std::nullopt, code));
  }
  // Goes round the client's helper so that a test can send a body of its own making. It carries
  // the credential of whoever signed in last: after seenBy(kStudent), a body with sendercode 4 and
  // usercode 2 is answered with 403.
  int postJson(const QString& path, const J& body) {
    QNetworkRequest request(QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(service_->port()).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // This request is built by hand, so it is given the test CA itself; otherwise the TLS
    // handshake with the service would fail.
    request.setSslConfiguration(tixo::test::FakeHttpServer::trustingTestCa());
    request.setRawHeader("Authorization", "Bearer " + tixo::api::serviceCredential().toLatin1());
    return tixo::test::fetch(request, "POST", QByteArray::fromStdString(body.dump())).status;
  }

  // Declared before the service, so the process is destroyed first and its directory is removed
  // after it.
  QTemporaryDir data_;
  std::unique_ptr<tixo::test::LocalServiceProcess> service_;
};

TEST_F(DemoSchedules, TheDemoMessagesCarrySchedules) {
  const QList<VekoSchedulePtr> mine = seenBy(kTeacher);
  // An exact count, which also keeps the checks in the loop below from passing on an empty list.
  ASSERT_EQ(mine.size(), 5);
  std::set<QString> titles;
  for (const VekoSchedulePtr& s : mine) {
    titles.insert(s->title);
    EXPECT_EQ(s->userCode, kTeacher);
    EXPECT_EQ(s->parentType, QStringLiteral("CHAT"));
    EXPECT_TRUE(s->id && s->parentCode && s->originCode && s->updatedAt);
    EXPECT_FALSE(s->start.isUtc());  // wall-clock time, as the client writes it
  }
  EXPECT_TRUE(titles.contains(QStringLiteral("현장체험학습")));
  const auto trip = std::find_if(mine.begin(), mine.end(), [](const VekoSchedulePtr& s) {
    return s->title == QStringLiteral("현장체험학습");
  });
  EXPECT_EQ((*trip)->location, QStringLiteral("국립과천과학관"));
  // Asserted before use, since the range and the end are optional and are dereferenced next.
  ASSERT_TRUE((*trip)->textRange);
  EXPECT_LT((*trip)->textRange->start, (*trip)->textRange->end);
  ASSERT_TRUE((*trip)->end);
  EXPECT_TRUE((*trip)->start.isBefore(*(*trip)->end));
}

TEST_F(DemoSchedules, MembersSeeTheSchedulesOfTheirRoomsOnly) {
  // Five here against three for the other teacher leaves two schedules that belong to the
  // one-to-one room.
  EXPECT_EQ(seenBy(kStudent).size(), 5);       // the class room and the one-to-one room
  EXPECT_EQ(seenBy(kOtherTeacher).size(), 3);  // the class room only
  EXPECT_TRUE(seenBy(QStringLiteral("99")).isEmpty());
}

TEST_F(DemoSchedules, OnlyTheOwnerChangesASchedule) {
  // Whichever schedule comes first in the answer will do; the test needs just one that the teacher
  // owns.
  VekoSchedulePtr trip = seenBy(kTeacher).first();
  trip->title = QStringLiteral("바꿔 봄");
  signIn(kStudent);
  HttpScheduleHelper helper;
  EXPECT_FALSE(run(helper.updateSchedule(*trip->id, trip)));  // 403
  signIn(kTeacher);
  // A removal is an ordinary update with this flag set. The new title refused to the student
  // travels with it.
  trip->isDeleted = true;
  const std::optional<tixo::Json> answer = run(helper.updateSchedule(*trip->id, trip));
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["result"], "ok");
  EXPECT_EQ((*answer)["schedules"][0]["is_deleted"], true);
  // The removal reaches the others as a change.
  bool seenRemoved = false;
  // The flag stays false if the schedule is missing from the list, so the test demands that a
  // removed schedule is still delivered, marked as deleted.
  for (const VekoSchedulePtr& s : seenBy(kStudent))
    if (s->id == trip->id) seenRemoved = s->isDeleted;
  EXPECT_TRUE(seenRemoved);
  // Stored for the sender only.
  EXPECT_EQ(postJson("/setschedule", J{{"sendercode", "4"},
                                       {"usercode", "2"},
                                       {"method", "insert"},
                                       {"parent_type", "CHAT"},
                                       {"parent_code", 1},
                                       {"schedules", J::array({J{{"start", "2025-03-05T09:00:00"}}})}}),
            403);
}

}  // namespace
}  // namespace schedule_service_test
