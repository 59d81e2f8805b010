// The application's start against a server that answers badly during the
// start-up load, over a cache that holds a stored login, rooms, members and
// messages: whatever the server answers, the cache and the login stay, the
// window shows what the tables hold, and the launch presence reaches the
// socket server. Only a stored user that cannot be read shows the start
// screen, with nobody signed in in memory either.

#include "api/gzip.h"
#include "foundation/json_view.h"
#include "shell/app_start.h"
#include "shell/tixo_for_desktop.h"
#include "socket/veko_socketservice_provider.h"
#include "startup_fixture.h"
#include "state/veko_auth_provider.h"
#include "store/store_schema.h"
#include "support/fake_tcp_server.h"

#include <QSet>

namespace startup_test {
namespace {

using namespace std::chrono_literals;

QString shellContentName(tixo::shell::AppFrame* frame) {
  auto* shell = qobject_cast<tixo::shell::SignInShell*>(frame->frameNavigator().currentWidget());
  return shell && shell->contentWidget() ? shell->contentWidget()->objectName() : QString();
}

// The descriptions of the "msc" presence messages in a socket byte stream.
QStringList presenceDescriptions(const QByteArray& bytes) {
  QStringList out;
  // The client writes compact objects back to back: split at "}{" outside
  // strings is enough for these flat maps.
  int depth = 0;
  bool inString = false;
  qsizetype start = -1;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '{' && depth++ == 0) {
      start = i;
    } else if (c == '}' && --depth == 0 && start >= 0) {
      const tixo::JsonDocument doc = tixo::JsonDocument::parse(bytes.mid(start, i - start + 1));
      if (doc.ok() && doc.root().text("connectionCode") == QLatin1String("msc"))
        out << doc.root().text("description");
      start = -1;
    }
  }
  return out;
}

// A gzip-style answer: JSON, packed, with the headers the server sends.
FakeAnswer packed(QByteArray body) { return FakeAnswer::gzipJson(std::move(body)); }

struct BadAnswer {
  const char* name;
  const char* path;
  FakeAnswer answer;
  const char* failedStep;  // the step the load logs as failed
  bool groupsArrive;       // the group list itself was read
};
void PrintTo(const BadAnswer& c, std::ostream* os) { *os << c.name; }

std::vector<BadAnswer> badAnswers() {
  FakeAnswer truncated = FakeAnswer::json(
      tixo::api::gzipCompress(listOf({roomJson({.code = "100"}), roomJson({.code = "300"})})).left(24));
  truncated.headers.append({"Content-Encoding", "gzip"});
  return {
      {"NotJsonOnTheGroups", "/getgroup2Gzip", FakeAnswer::text("<html>503 busy</html>", 200, "text/html"),
       "model_user.getGroup", false},
      {"TruncatedGzipOnTheRooms", "/getroom3Gzip", truncated, "model_room.getRoomStructure", true},
      {"WronglyTypedGroupRecords", "/getgroup2Gzip", packed(R"([{"groupcode":{"x":1},"grouptype":7}, 5])"),
       "model_user.getGroup", false},
      {"ConnectionCutInTheMessages", "/getchat2Gzip",
       FakeAnswer::cut(packed(listOf({messageJson("1000", "100"), messageJson("1001", "201")})), 12),
       "model_ChatMessage.updateChatMessagePool", true},
  };
}

class StartWithBadAnswers : public StartupTest {
 protected:
  void SetUp() override {
    qputenv("TIXO_SOCKET_HOST", "127.0.0.1");
    qputenv("TIXO_SOCKET_PORT", QByteArray::number(socket_.port()));
    StartupTest::SetUp();
    // The server side of user "7" in group "3", unless a case says otherwise.
    server_.setAnswer("/getuserbygroupcode", FakeAnswer::json(listOf({memberJson("0", "7", "나")})));
    server_.setAnswer("/getgroup2Gzip", packed(listOf({groupJson("3")})));
    server_.setResponder("/getgroupuserGzip", [](const RecordedRequest&) {
      return packed(listOf({memberJson("3", "7", "나"), memberJson("3", "30", "벗")}));
    });
    server_.setAnswer("/getroom3Gzip", packed("[]"));
    server_.setAnswer("/getchat2Gzip", packed("[]"));
  }
  void TearDown() override {
    delete frame_;
    tixo::shell::appStartHooks() = {};
    StartupTest::TearDown();
  }

  // The cache of a user who was logged in: the account row, two rooms of
  // group "3" and the memo room, their messages, and a member of the group.
  void seedCache() {
    storeUserRow(tixo::jsonText(memberJson("0", "7", "나")));
    VekoDatabaseHelper::Rows rooms;
    for (const RoomSpec& spec : {RoomSpec{.code = "100", .type = "1", .group = "3"},
                                 RoomSpec{.code = "200", .type = "2", .group = "3"},
                                 RoomSpec{.code = "201", .type = "2", .group = "0", .privateType = "1"}}) {
      const tixo::JsonDocument doc = tixo::JsonDocument::parse(tixo::jsonText(roomJson(spec)));
      rooms.push_back(RoomMain::fromJson(doc.root())->tableRow());
    }
    writeRows(tixo::store::table::room, "roomcode", std::move(rooms));
    VekoDatabaseHelper::Rows messages;
    for (int i = 1; i <= 5; ++i) {
      messages.push_back(
          Json{{"msgcode", i},
               {"roomcode", i <= 3 ? "100" : "201"},
               {"type", "0"},
               {"data", tixo::jsonText(messageJson(std::to_string(i), i <= 3 ? "100" : "201"))}});
    }
    writeRows(tixo::store::table::messagepool, "msgcode", std::move(messages));
    ASSERT_GE(run(holder().databaseHelper->insert(
                  QString::fromLatin1(tixo::store::table::userpool), QStringLiteral("30"),
                  Json{{"usercode", "30"}, {"data", tixo::jsonText(memberJson("3", "30", "벗"))}})),
              0);
  }

  std::size_t rowsOf(const char* table) {
    return run(holder().databaseHelper->queryAllRows(QString::fromLatin1(table), QString())).size();
  }

  void start() {
    frame_ = run(tixo::shell::startApplication({}));
    ASSERT_NE(frame_, nullptr);
  }

  tixo::test::FakeTcpServer socket_;
  tixo::shell::AppFrame* frame_ = nullptr;
};

class BadAnswerAtStart : public StartWithBadAnswers, public ::testing::WithParamInterface<BadAnswer> {};

TEST_P(BadAnswerAtStart, KeepsTheCacheAndTheLoginAndShowsWhatTheTablesHold) {
  seedCache();
  const std::size_t roomRows = rowsOf(tixo::store::table::room);
  const std::size_t messageRows = rowsOf(tixo::store::table::messagepool);
  ASSERT_EQ(roomRows, 3u);
  ASSERT_EQ(messageRows, 5u);
  server_.setAnswer(GetParam().path, GetParam().answer);

  start();

  // The failure was logged as such, and nothing else happened to the cache.
  EXPECT_EQ(logLines(QStringLiteral("ERROR loadAppInitData: ") + QString::fromLatin1(GetParam().failedStep) +
                     QStringLiteral("() "))
                .size(),
            1)
      << debugReportsNotifier().lines().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(rowsOf(tixo::store::table::user), 1u);
  EXPECT_GE(rowsOf(tixo::store::table::room), roomRows);
  EXPECT_GE(rowsOf(tixo::store::table::messagepool), messageRows);
  EXPECT_GE(rowsOf(tixo::store::table::userpool), 1u);

  // Still logged in, in memory and in the shell.
  ASSERT_TRUE(holder().userinfo);
  EXPECT_EQ(holder().userinfo->userCode, kMe);
  EXPECT_TRUE(holder().isLoginState());
  EXPECT_TRUE(VekoAuthProvider::instance().isSignedIn());
  EXPECT_FALSE(holder().isInitLoading);
  EXPECT_FALSE(holder().isLoginProcess);
  EXPECT_EQ(shellContentName(frame_), QStringLiteral("Veko_Home"));

  // What the tables hold is shown: the stored rooms and their messages; the
  // user's memo room belongs to no group and is there whatever the groups did.
  QStringList rooms =
      roomCodesOf(holder().chatDataPublic.list()) + roomCodesOf(holder().chatDataPersonal.list());
  EXPECT_TRUE(rooms.contains(QStringLiteral("201"))) << rooms.join(u',').toStdString();
  if (GetParam().groupsArrive) {
    rooms.sort();
    EXPECT_EQ(rooms, (QStringList{"100", "200", "201"}));
    const VekoChatDataPtr classRoom = holder().chatDataPublic.find(QStringLiteral("100"));
    ASSERT_TRUE(classRoom);
    EXPECT_GE(classRoom->messages.size(), 3);
  }
  EXPECT_EQ(holder().roomStructure.publicRooms->size() + holder().roomStructure.personalRooms->size(), 3);
}

INSTANTIATE_TEST_SUITE_P(Answers, BadAnswerAtStart, ::testing::ValuesIn(badAnswers()),
                         [](const auto& p) { return std::string(p.param.name); });

// The launch presence goes out although nothing is connected when it is
// queued and the group list puts its own presence in place right after:
// both reach the server, the launch first, each as it was sent.
TEST_F(StartWithBadAnswers, TheLaunchPresenceReachesTheSocketServer) {
  seedCache();
  start();
  ASSERT_TRUE(socket_.waitForReceived("APP_LAUNCHED")) << socket_.received().toStdString();
  ASSERT_TRUE(tixo::test::waitUntil(
      [this] {
        QByteArray all;
        for (int i = 0; i < socket_.connectionCount(); ++i) all += socket_.received(i);
        return presenceDescriptions(all).size() >= 2;
      },
      20s));
  QByteArray all;
  for (int i = 0; i < socket_.connectionCount(); ++i) all += socket_.received(i);
  const QStringList descriptions = presenceDescriptions(all);
  ASSERT_FALSE(descriptions.isEmpty());
  EXPECT_EQ(descriptions.first(), QStringLiteral("APP_LAUNCHED")) << descriptions.join(u'|').toStdString();
  // The launch message was not rewritten into another one before it left.
  QSet<QString> kinds(descriptions.begin(), descriptions.end());
  EXPECT_GE(kinds.size(), 2) << descriptions.join(u'|').toStdString();
}

// A stored user row that does not read leaves nobody to show: the start
// screen, nobody signed in in memory, the tables as they were (the next
// login replaces them).
TEST_F(StartWithBadAnswers, AnUnreadableStoredUserShowsTheStartScreenAndForgetsTheUser) {
  seedCache();
  run(holder().databaseHelper->updateUser(Json{{"usercode", "7"}, {"data", "{\"usercode\": \"7\","}}));
  // Somebody from before (a load that ran earlier in this process).
  holder().userinfo = User::fromJson(tixo::JsonDocument::parse(tixo::jsonText(memberJson("3", "7"))).root());
  holder().isLoginProcess = true;

  start();

  EXPECT_EQ(shellContentName(frame_), QStringLiteral("WelcomeUserScreen"));
  EXPECT_EQ(holder().userinfo->userCode, QStringLiteral("0"));
  EXPECT_EQ(holder().accountUser->userCode, QStringLiteral("0"));
  EXPECT_TRUE(holder().userPool.isEmpty());
  EXPECT_FALSE(holder().isLoginState());
  EXPECT_FALSE(VekoAuthProvider::instance().isSignedIn());
  EXPECT_FALSE(holder().isLoginProcess);
  EXPECT_FALSE(holder().isInitLoading);
  EXPECT_EQ(server_.requestCount(), 0);
  EXPECT_EQ(rowsOf(tixo::store::table::room), 3u);
  // Nothing is said on the socket in the name of the user before.
  tixo::test::runEventLoopFor(300ms);
  EXPECT_FALSE(socket_.received().contains("\"usercode\":\"7\""));
}

}  // namespace
}  // namespace startup_test
