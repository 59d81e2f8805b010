// Work the first screen does not need: kept while the main window's start
// holds it, started in its order once the screen is shown, and started at
// once at any other time; the start-up load's refreshes (member lists,
// schedules, device registration, statistics) go through it.

#include "state/after_first_screen.h"
#include "shell/app_start.h"
#include "startup_fixture.h"
#include "store/store_schema.h"
#include "support/fake_tcp_server.h"
#include "support/socket_service.h"

#include <QFuture>
#include <QPromise>
#include <QStringList>

#include <qcoro/qcorofuture.h>

#include <stdexcept>

namespace startup_test {
namespace {

using tixo::startup::AfterFirstScreen;
using tixo::startup::afterFirstScreen;

// A job that notes its name when it starts.
QCoro::Task<> noted(QStringList* log, QString name) {
  log->append(name);
  co_return;
}

// A job that ends when its future is finished.
QCoro::Task<> until(QFuture<void> gate) { co_await gate; }

class AfterFirstScreenTest : public StartupTest {
 protected:
  void SetUp() override {
    qputenv("TIXO_SOCKET_HOST", "127.0.0.1");
    qputenv("TIXO_SOCKET_PORT", QByteArray::number(socket_.port()));
    StartupTest::SetUp();
  }
  void TearDown() override {
    afterFirstScreen().release();  // nothing stays held for the next case
    tixo::shell::appStartHooks() = {};
    StartupTest::TearDown();
  }

  tixo::test::FakeTcpServer socket_;

  // A user "7" in groups "3" and "4" with a room and stored messages; the
  // server answers every call of the load.
  void storedStart() {
    server_.setAnswer("/getuser", FakeAnswer::json(listOf({memberJson("0", "7", "나")})));
    server_.setAnswer("/getgroup2Gzip", FakeAnswer::gzipJson(listOf({groupJson("3"), groupJson("4")})));
    server_.setResponder("/getgroupuserGzip", [](const RecordedRequest& request) {
      const std::string group = bodyOf(request).value("groupcode", std::string());
      return FakeAnswer::gzipJson(listOf({memberJson(group, "7", "나"), memberJson(group, "30", "벗")}));
    });
    server_.setAnswer("/getroom3Gzip",
                      FakeAnswer::gzipJson(listOf({roomJson({.code = "100", .type = "1", .group = "3"})})));
    server_.setAnswer("/getchat2Gzip", FakeAnswer::gzipJson(listOf({messageJson("1000", "100")})));
    storeUserRow(tixo::jsonText(memberJson("0", "7", "나")));
    VekoDatabaseHelper::Rows rows;
    for (int i = 1; i <= 3; ++i) {
      rows.push_back(Json{{"msgcode", i},
                          {"roomcode", "100"},
                          {"type", "0"},
                          {"data", tixo::jsonText(messageJson(std::to_string(i), "100"))}});
    }
    writeRows(tixo::store::table::messagepool, "msgcode", std::move(rows));
  }
};

TEST_F(AfterFirstScreenTest, WorkStartsAtOnceUnlessHeldAndThenInTheOrderKept) {
  AfterFirstScreen& later = afterFirstScreen();
  QStringList log;
  later.start([&log] { return noted(&log, QStringLiteral("now")); }, QStringLiteral("test now"));
  EXPECT_EQ(log, QStringList{"now"});  // not held: started within the call

  later.hold();
  for (const char* name : {"first", "second", "third"}) {
    later.start([&log, name] { return noted(&log, QString::fromLatin1(name)); }, QStringLiteral("test"));
  }
  EXPECT_EQ(log, QStringList{"now"});  // kept, and their factories not even called
  EXPECT_EQ(later.kept(), 3);

  later.release();
  EXPECT_EQ(log, (QStringList{"now", "first", "second", "third"}));
  EXPECT_EQ(later.kept(), 0);
  EXPECT_FALSE(later.isHeld());
  run(later.settled());
  EXPECT_EQ(later.running(), 0);
}

TEST_F(AfterFirstScreenTest, SettledWaitsForTheReleaseAndForWorkThatIsStillRunning) {
  AfterFirstScreen& later = afterFirstScreen();
  later.hold();
  bool shown = false;
  bool settled = false;
  auto watchShown = [](AfterFirstScreen* a, bool* flag) -> QCoro::Task<> {
    co_await a->whenShown();
    *flag = true;
  }(&later, &shown);
  auto watchSettled = [](AfterFirstScreen* a, bool* flag) -> QCoro::Task<> {
    co_await a->settled();
    *flag = true;
  }(&later, &settled);
  QPromise<void> gate;
  gate.start();
  later.start([future = gate.future()] { return until(future); }, QStringLiteral("test gate"));
  // The point: while the gate holds, nothing goes on in this time.
  tixo::test::runEventLoopFor(std::chrono::milliseconds(50));
  EXPECT_FALSE(shown);
  EXPECT_FALSE(settled);

  later.release();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shown; }));
  EXPECT_EQ(later.running(), 1);  // the gated job still runs
  // The point: while the gated job runs, nothing settles in this time.
  tixo::test::runEventLoopFor(std::chrono::milliseconds(50));
  EXPECT_FALSE(settled);

  gate.finish();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return settled; }));
  EXPECT_EQ(later.running(), 0);
}

TEST_F(AfterFirstScreenTest, AFactoryThatThrowsIsLoggedAndTheRestStillRun) {
  AfterFirstScreen& later = afterFirstScreen();
  QStringList log;
  later.hold();
  later.start([]() -> QCoro::Task<> { throw std::runtime_error("no way"); }, QStringLiteral("test broken"));
  later.start([&log] { return noted(&log, QStringLiteral("after")); }, QStringLiteral("test after"));
  later.release();
  EXPECT_EQ(log, QStringList{"after"});
  EXPECT_EQ(logLines(QStringLiteral("test broken did not start: no way")).size(), 1);
  run(later.settled());
}

// The main window's start holds the load's refreshes: the first screen's
// data comes from the tables and the calls the load waits for, and the
// member lists, the schedules and the device registration are asked for
// only once the screen is there.
TEST_F(AfterFirstScreenTest, AHeldLoadFillsTheFirstScreenAndRefreshesAfterTheRelease) {
  storedStart();
  AfterFirstScreen& later = afterFirstScreen();
  later.hold();

  const UserPtr user = run(holder().loadAppInitData(QStringLiteral("main()")));
  ASSERT_TRUE(user);
  EXPECT_EQ(user->userCode, kMe);
  const VekoChatDataPtr room = holder().chatDataPublic.find(QStringLiteral("100"));
  ASSERT_TRUE(room);
  EXPECT_EQ(room->messages.size(), 4);  // three stored, one fetched
  EXPECT_EQ(holder().userGroups.size(), 2);

  // Kept, not started: nothing of them reached the server.
  EXPECT_TRUE(requestsTo("getgroupuserGzip").isEmpty());
  EXPECT_TRUE(requestsTo("getchatschedule2Gzip").isEmpty());
  EXPECT_TRUE(requestsTo("set_deviceinformation").isEmpty());
  // Two member lists, the schedules, the device, the statistics and the
  // stored members' search texts.
  EXPECT_EQ(later.kept(), 6);
  EXPECT_FALSE(holder().userPool.find(QStringLiteral("3"), QStringLiteral("1")));

  later.release();
  ASSERT_TRUE(tixo::test::waitUntil([] {
    return holder().userPool.find(QStringLiteral("3"), QStringLiteral("1")) &&
           holder().userPool.find(QStringLiteral("4"), QStringLiteral("1"));
  }));
  EXPECT_TRUE(holder().userPool.find(QStringLiteral("4"), QStringLiteral("30")));
  ASSERT_TRUE(tixo::test::waitUntil([this] { return !requestsTo("set_deviceinformation").isEmpty(); }));
  ASSERT_TRUE(tixo::test::waitUntil([this] { return !requestsTo("getchatschedule2Gzip").isEmpty(); }));
  run(later.settled());
}

// The stored members' search texts are read by searches only: a held start
// makes them after its first screen; a start nobody holds makes them in the
// load, as before.
TEST_F(AfterFirstScreenTest, StoredMembersSearchTextsWaitForTheFirstScreen) {
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held ? "held" : "not held");
    storedStart();
    ASSERT_GE(run(holder().databaseHelper->insert(
                  QString::fromLatin1(tixo::store::table::userpool), QStringLiteral("3_30"),
                  Json{{"usercode", "3_30"}, {"data", tixo::jsonText(memberJson("3", "30", "벗"))}})),
              0);
    AfterFirstScreen& later = afterFirstScreen();
    if (held) later.hold();
    ASSERT_TRUE(run(holder().loadAppInitData(QStringLiteral("main()"))));
    const UserPtr stored = holder().userPool.find(QStringLiteral("3"), QStringLiteral("30"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->searching_table.isEmpty(), held);
    later.release();
    EXPECT_TRUE(stored->searching_table.contains(QStringLiteral("벗")))
        << stored->searching_table.toStdString();
    run(later.settled());
  }
}

// A load nobody holds (a login, the sub window) starts its refreshes as it
// always did.
TEST_F(AfterFirstScreenTest, ALoadNobodyHoldsStartsItsRefreshesAtOnce) {
  storedStart();
  run(holder().loadAppInitData(QStringLiteral("main()")));
  EXPECT_EQ(afterFirstScreen().kept(), 0);
  ASSERT_TRUE(tixo::test::waitUntil([this] { return requestsTo("getgroupuserGzip").size() == 2; }));
  run(afterFirstScreen().settled());
}

// The application's start: the frame is shown first, then the held work
// (the integrity check of the cache among it) runs.
TEST_F(AfterFirstScreenTest, TheMainWindowReleasesItsHeldWorkOnceTheFrameIsShown) {
  storedStart();
  tixo::shell::AppFrame* frame = run(tixo::shell::startApplication({}));
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isVisible());
  ASSERT_TRUE(tixo::test::waitUntil([] { return !afterFirstScreen().isHeld(); }));
  EXPECT_EQ(logLines(QStringLiteral("after the first screen: ")).size(), 1);
  ASSERT_TRUE(tixo::test::waitUntil([this] { return requestsTo("getgroupuserGzip").size() == 2; }));
  run(afterFirstScreen().settled());
  delete frame;
  // The started program's work ends before the case does: its socket
  // service closed, then what its screens left running (the group cards'
  // picture sampling among it), which would otherwise still be under way
  // at the exit on a loaded machine.
  EXPECT_TRUE(tixo::test::disposeSocketService());
  settle();
}

}  // namespace
}  // namespace startup_test
