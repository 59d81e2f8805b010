// The start-up data load: nobody stored, a stored user at a start, a login,
// the desktop sub window, and a damaged account row.

#include "foundation/labels.h"
#include "foundation/labels_locale.h"
#include "startup_fixture.h"
#include "state/model_user_pool.h"
#include "state/veko_auth_provider.h"
#include "store/store_schema.h"

#include <QObject>
#include <QRegularExpression>

namespace startup_test {
namespace {

class LoadTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    QObject::connect(&holder(), &VEKO_INTERFACE_PROVIDER::changed, &receiver_, [this] {
      ++notifications_;
      if (labels_.isEmpty() || labels_.last() != holder().processingLabel)
        labels_ << holder().processingLabel;
    });
  }

  // The server side of a user "7" in groups "3" and "4", with rooms of both,
  // of a group that is not the user's, a deleted one and the user's own memo
  // room, and new messages in two of them.
  void cannedServer() {
    // Step 10 refreshes the stored account record from the server.
    server_.setAnswer("/getuser", FakeAnswer::json(listOf({memberJson("0", "7", "나")})));
    server_.setAnswer("/getgroup2Gzip", FakeAnswer::gzipJson(listOf({groupJson("3"), groupJson("4")})));
    server_.setResponder("/getgroupuserGzip", [](const RecordedRequest& request) {
      const std::string group = bodyOf(request).value("groupcode", std::string());
      return FakeAnswer::gzipJson(listOf({memberJson(group, "7", "나"), memberJson(group, "30", "벗")}));
    });
    server_.setAnswer("/getroom3Gzip",
                      FakeAnswer::gzipJson(listOf({
                          roomJson({.code = "100", .type = "1", .group = "3"}),
                          roomJson({.code = "101", .type = "1", .group = "9"}),  // not the user's group
                          roomJson({.code = "102", .type = "1", .group = "3", .deleted = true}),
                          roomJson({.code = "200", .type = "2", .group = "4"}),
                          roomJson({.code = "201", .type = "2", .group = "0", .privateType = "1"}),
                          roomJson({.code = "202", .type = "2", .group = "9"}),
                      })));
    server_.setAnswer("/getchat2Gzip",
                      FakeAnswer::gzipJson(listOf({messageJson("1000", "100"), messageJson("1001", "201")})));
  }

  // Sixty stored messages of room "100", codes 1..60.
  void storedMessages() {
    VekoDatabaseHelper::Rows rows;
    for (int i = 1; i <= 60; ++i) {
      const std::string code = std::to_string(i);
      rows.push_back(Json{{"msgcode", i},
                          {"roomcode", "100"},
                          {"type", "0"},
                          {"data", tixo::jsonText(messageJson(code, "100"))}});
    }
    writeRows(tixo::store::table::messagepool, "msgcode", std::move(rows));
  }

  static std::string sinceOfMessageFetch(const QList<RecordedRequest>& fetches) {
    return fetches.isEmpty() ? std::string("none") : bodyOf(fetches.first()).value("chatcode", std::string());
  }

  QObject receiver_;
  int notifications_ = 0;
  QStringList labels_;
};

TEST_F(LoadTest, EmptyUserTableCompletesAsNobodyWithoutRequests) {
  const UserPtr user = run(holder().loadAppInitData(QStringLiteral("main()")));
  settle();

  ASSERT_TRUE(user);
  EXPECT_EQ(user->userCode, QStringLiteral("0"));
  EXPECT_FALSE(holder().isInitLoading);
  EXPECT_FALSE(holder().isLoginProcess);
  EXPECT_EQ(notifications_, 2);  // loading shown, loading over
  EXPECT_EQ(server_.requestCount(), 0);
  EXPECT_TRUE(holder().localUserRows.isEmpty());
}

TEST_F(LoadTest, StoredUserAtStartFillsPoolsAndChatData) {
  cannedServer();
  // The user changed the name on another device since the last start.
  server_.setAnswer("/getuser", FakeAnswer::json(listOf({memberJson("0", "7", "새 이름")})));
  storedMessages();
  storeUserRow(tixo::jsonText(memberJson("0", "7", "나")));
  const QString labelBefore = holder().processingLabel;

  const UserPtr user = run(holder().loadAppInitData(QStringLiteral("main()")));

  ASSERT_TRUE(user);
  EXPECT_EQ(user->userCode, kMe);
  ASSERT_EQ(requestsTo("getuser").size(), 1);
  EXPECT_TRUE(requestsTo("getuser").first().decodedBody().contains("usercode=7"));
  EXPECT_EQ(user->userName, QStringLiteral("새 이름"));  // the refreshed record, not the stored one
  EXPECT_EQ(holder().accountUser->userCode, kMe);
  EXPECT_TRUE(holder().isLoginState());
  EXPECT_FALSE(holder().isInitLoading);
  EXPECT_FALSE(holder().isLoginProcess);
  EXPECT_TRUE(VEKO_LOGIN_INTERFACE().isSignedIn());
  ASSERT_EQ(tixo::models::model_user::userList().size(), 1);
  EXPECT_EQ(tixo::models::model_user::userList().first(), holder().userinfo);

  // At a start the launch fetch asks again for the 50 messages before the
  // newest stored one: codes 1..60 give the since code "10".
  const QList<RecordedRequest> fetches = requestsTo("getchat2Gzip");
  ASSERT_EQ(fetches.size(), 1);
  EXPECT_EQ(sinceOfMessageFetch(fetches), "10");
  EXPECT_EQ(holder().processingLabel, labelBefore);  // no progress texts outside a login

  // Public: only the live room of one of the user's groups. Personal: the
  // group's room and the memo room, which belongs to no group.
  EXPECT_EQ(roomCodesOf(holder().chatDataPublic.list()), QStringList{"100"});
  EXPECT_EQ(roomCodesOf(holder().chatDataPersonal.list()), (QStringList{"200", "201"}));
  const VekoChatDataPtr publicRoom = holder().chatDataPublic.find(QStringLiteral("100"));
  ASSERT_TRUE(publicRoom);
  EXPECT_EQ(publicRoom->messages.size(), 61);  // 60 stored, 1 new
  EXPECT_EQ(publicRoom->groupCode, QStringLiteral("3"));
  const VekoChatDataPtr memo = holder().chatDataPersonal.find(QStringLiteral("201"));
  ASSERT_TRUE(memo);
  ASSERT_EQ(memo->messages.size(), 1);
  EXPECT_EQ(memo->messages.first()->code, QStringLiteral("1001"));

  // The members arrive after the load; the support user joins each group.
  ASSERT_TRUE(tixo::test::waitUntil([] {
    return holder().userPool.find(QStringLiteral("3"), QStringLiteral("1")) &&
           holder().userPool.find(QStringLiteral("4"), QStringLiteral("1"));
  }));
  EXPECT_TRUE(holder().userPool.find(QStringLiteral("3"), QStringLiteral("30")));

  // The device registration was started with the device's id.
  ASSERT_TRUE(tixo::test::waitUntil([this] { return !requestsTo("set_deviceinformation").isEmpty(); }));
  EXPECT_TRUE(requestsTo("set_deviceinformation").first().decodedBody().contains("uuid=dev-1"));

  // Every call of the start presented the stored login's credential, read
  // from the keychain before the first.
  ASSERT_GT(server_.requestCount(), 3);
  for (const RecordedRequest& r : server_.requests()) {
    SCOPED_TRACE(r.target.toStdString());
    EXPECT_EQ(r.header("Authorization"), QByteArray("Bearer ") + kStoredCredential);
  }
  EXPECT_FALSE(holder().storedLoginWithoutCredential);
}

TEST_F(LoadTest, AStoredLoginWithoutACredentialCallsNothingAndKeepsTheCache) {
  cannedServer();
  storedMessages();
  Json account = memberJson("0", "7", "나");
  account["email"] = "me@school.example";
  storeUserRow(tixo::jsonText(account), /*withCredential=*/false);

  const UserPtr user = run(holder().loadAppInitData(QStringLiteral("main()")));
  settle();

  // Nobody is signed in and nothing asked the service ...
  ASSERT_TRUE(user);
  EXPECT_EQ(user->userCode, QStringLiteral("0"));
  EXPECT_EQ(server_.requestCount(), 0);
  EXPECT_FALSE(VEKO_LOGIN_INTERFACE().isSignedIn());
  EXPECT_FALSE(holder().isLoginState());
  EXPECT_FALSE(holder().isInitLoading);
  EXPECT_TRUE(holder().localUserRows.isEmpty());
  // ... the login waits for its sign-in, its cache stays.
  ASSERT_TRUE(holder().storedLoginWithoutCredential);
  EXPECT_EQ(holder().storedLoginWithoutCredential->userCode, kMe);
  EXPECT_EQ(holder().storedLoginWithoutCredential->userEmail, QStringLiteral("me@school.example"));
  EXPECT_EQ(run(holder().databaseHelper->queryAllRows(QStringLiteral("veko_user"), QString())).size(), 1u);
  EXPECT_EQ(run(holder().databaseHelper->queryAllRows(QStringLiteral("veko_messagepool"), QString())).size(),
            60u);
}

TEST_F(LoadTest, ACredentialHandedToTheWindowIsPresentedWithoutTheKeychain) {
  struct Case {
    const char* name;
    bool subWindow;
    QString handed;     // what the window was given (a sub window's start data)
    QByteArray expect;  // the Authorization of its calls
  };
  const Case cases[] = {
      {"the main window holding one", false, QStringLiteral("cred-held"), "Bearer cred-held"},
      {"a sub window given the opener's", true, QStringLiteral("cred-of-the-opener"),
       "Bearer cred-of-the-opener"},
      // A sub window goes on with its tables; its calls go out without one.
      {"a sub window given none", true, QString(), QByteArray()},
  };
  // Stored once: a sub window does not write the cache (the main window's
  // case comes first for the same reason).
  storeUserRow(tixo::jsonText(memberJson("0", "7", "나")), /*withCredential=*/false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.clearRequests();
    cannedServer();
    tixo::api::setServiceCredential(c.handed);
    const UserPtr user = run(holder().loadAppInitData(QStringLiteral("sub_window main()"), c.subWindow));
    settle();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->userCode, kMe);
    ASSERT_FALSE(server_.requests().isEmpty());
    for (const RecordedRequest& r : server_.requests()) EXPECT_EQ(r.header("Authorization"), c.expect);
  }
}

TEST_F(LoadTest, LoginShowsProgressInOrderAndEndsTheLoginProcess) {
  cannedServer();
  storedMessages();
  storeUserRow(tixo::jsonText(memberJson("0", "7", "나")));
  holder().isLoginProcess = true;

  run(holder().loadAppInitData(QStringLiteral("로그인()")));

  EXPECT_FALSE(holder().isLoginProcess);
  EXPECT_FALSE(holder().isInitLoading);
  // The login fetch asks after the newest stored message.
  EXPECT_EQ(sinceOfMessageFetch(requestsTo("getchat2Gzip")), "60");

  // The load's own texts in the order of the steps (the pool updates add
  // finer texts of their own in between).
  const QStringList expected = {
      QStringLiteral("그룹 정보 및 친구 목록 확인 중."),
      QStringLiteral("박스 메시지 확인 및 설정 중···"),
      // Counted: every live public room, of the user's groups or not; the
      // total is the whole list, the deleted room included.
      QStringLiteral("우리의 방 설정 중(1/3)"),
      QStringLiteral("우리의 방 설정 중(2/3)"),
      QStringLiteral("나만의 방 3개 설정 중···"),
      QStringLiteral("채팅방 목록 설정 마무리 중···"),
      QStringLiteral("나만의 방 설정 중(1/3)"),
      QStringLiteral("나만의 방 설정 중(2/3)"),
      QStringLiteral("나만의 방 설정 중(3/3)"),
      QStringLiteral("모두 완료했습니다."),
  };
  qsizetype at = 0;
  for (const QString& label : std::as_const(labels_)) {
    if (at < expected.size() && label == expected.at(at)) ++at;
  }
  EXPECT_EQ(at, expected.size()) << labels_.join(QLatin1Char('|')).toStdString();
  ASSERT_FALSE(labels_.isEmpty());
  EXPECT_EQ(labels_.last(), QStringLiteral("모두 완료했습니다."));
  EXPECT_FALSE(labels_.contains(QStringLiteral("생기부 문서 확인 및 설정 중···")));  // main window
}

// In English the login's progress is English from the first step to the
// last, the stored messages' and the boxes' own steps included.
TEST_F(LoadTest, TheLoginsProgressInEnglishHasNoKorean) {
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("en"), QStringLiteral("US")});
  cannedServer();
  storedMessages();
  storeUserRow(tixo::jsonText(memberJson("0", "7", "Me")));
  holder().isLoginProcess = true;
  // The holder was made before the language changed: its first text as it
  // would be made in English.
  holder().processingLabel = getLocalizedLabel(QStringLiteral("login"));
  labels_.clear();

  run(holder().loadAppInitData(QStringLiteral("login()")));

  ASSERT_FALSE(labels_.isEmpty());
  const QRegularExpression hangul(QStringLiteral("[\\x{AC00}-\\x{D7A3}]"));
  QStringList korean;
  for (const QString& label : std::as_const(labels_))
    if (label.contains(hangul)) korean << label;
  EXPECT_EQ(korean, QStringList{}) << labels_.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(labels_.contains(QStringLiteral("Setting up group rooms (1/3)")))
      << labels_.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(labels_.last(), QStringLiteral("All done."));
}

TEST_F(LoadTest, SubWindowLeavesMessagesAndRegistrationAloneAndLoadsRecords) {
  cannedServer();
  storedMessages();
  storeUserRow(tixo::jsonText(memberJson("0", "7", "나")));

  const UserPtr user = run(holder().loadAppInitData(QStringLiteral("sub_window main()"), true));
  settle();

  ASSERT_TRUE(user);
  EXPECT_EQ(user->userCode, kMe);
  EXPECT_TRUE(holder().issubwindow);
  EXPECT_TRUE(requestsTo("getchat2Gzip").isEmpty());
  EXPECT_TRUE(requestsTo("set_deviceinformation").isEmpty());
  EXPECT_TRUE(holder().messagePool.isEmpty());
  EXPECT_FALSE(logLines(QStringLiteral("updateEdrMainPool()")).isEmpty());
  EXPECT_FALSE(logLines(QStringLiteral("updateEdrPermissionPool()")).isEmpty());
  // The rooms still get their chat data, without messages.
  EXPECT_EQ(roomCodesOf(holder().chatDataPersonal.list()), (QStringList{"200", "201"}));
}

TEST_F(LoadTest, MainWindowSkipsTheRecordPools) {
  storeUserRow(tixo::jsonText(memberJson("0", "7", "나")));
  run(holder().loadAppInitData(QStringLiteral("main()")));
  EXPECT_TRUE(logLines(QStringLiteral("updateEdrMainPool()")).isEmpty());
}

struct BrokenRow {
  const char* name;
  const char* data;
  bool loginProcess;
};

void PrintTo(const BrokenRow& c, std::ostream* os) { *os << c.name; }

class BrokenUserRowTest : public LoadTest, public ::testing::WithParamInterface<BrokenRow> {};

TEST_P(BrokenUserRowTest, EndsWithTheErrorAndKeepsTheFlags) {
  storeUserRow(GetParam().data);
  holder().isLoginProcess = GetParam().loginProcess;

  const std::string error = errorOf(holder().loadAppInitData(QStringLiteral("main()")));

  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(holder().isInitLoading);
  EXPECT_EQ(holder().isLoginProcess, GetParam().loginProcess);
  EXPECT_FALSE(holder().isLoginState());
  EXPECT_EQ(holder().userinfo->userCode, QStringLiteral("0"));
  EXPECT_EQ(holder().accountUser->userCode, QStringLiteral("0"));
  EXPECT_TRUE(holder().userPool.isEmpty());
  EXPECT_EQ(server_.requestCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, BrokenUserRowTest,
                         ::testing::Values(BrokenRow{"NotJson", "{\"usercode\": \"7\",", false},
                                           BrokenRow{"NotJsonDuringLogin", "not json at all", true},
                                           BrokenRow{"NotAMap", "[\"7\"]", false}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace startup_test
