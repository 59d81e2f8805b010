// The sub window's root: its start data win over the stored user once the
// load is done, the logo shows until then, calls from other windows are
// answered "pong" for "ping" and nothing otherwise, and the navigation frame
// becomes the whole window.

#include "admin/main_frame.h"
#include "box/lists/box_list_screens.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "engine/multi_window/multi_window_protocol.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/settings.h"
#include "models/model_group.h"
#include "models/model_user.h"
#include "platform/device_info.h"
#include "shell/app_wiring.h"
#include "socket/veko_socketservice_provider.h"
#include "state/admin_central_provider.h"
#include "state/box_interface_provider.h"
#include "state/veko_interface_provider.h"
#include "store/veko_database_helper.h"
#include "support/fake_http_server.h"
#include "support/fake_tcp_server.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace {

using tixo::Json;
using tixo::engine::BinaryMessenger;
using tixo::engine::EncodableMap;
using tixo::engine::EncodableValue;
using tixo::engine::MethodChannel;
using tixo::engine::MethodReply;
using tixo::test::FakeAnswer;

VEKO_INTERFACE_PROVIDER& app() { return VEKO_INTERFACE_INSTANCE(); }

Json userJson(const QString& group, const QString& code, const QString& name, const QString& type) {
  User u(User::Init{.groupCode = group, .userCode = code, .userName = name, .userType = type});
  return u.toJson();
}

// A test plays the main window's part through call(), which speaks from the route's Platform end,
// while the frame under test gets the App end. gtest builds a new fixture for each test, so the
// servers, the route and the start data are fresh, but the providers are shared by the process.
class MainFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DEBUGFLAG = true;
    qputenv("TIXO_PLATFORM", "linux");
    server_.setDefaultAnswer(FakeAnswer::json("[]"));
    qputenv("TIXO_API_HOST", "127.0.0.1");
    qputenv("TIXO_API_PORT", QByteArray::number(server_.port()));
    qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
    qputenv("TIXO_SOCKET_HOST", "127.0.0.1");
    qputenv("TIXO_SOCKET_PORT", QByteArray::number(socket_.port()));
    // The ports belong to servers that were started with this fixture, so the settings are read
    // again once the variables above are set and before the services are wired.
    tixo::settings().reload();
    device_.info.deviceId = QStringLiteral("sub-1");
    tixo::platform::setDeviceInfoPlugin(&device_);
    app().deviceInfoPlugin = &device_;
    tixo::shell::wireApplicationServices();
    route_ = tixo::engine::detail::MessageRoute::create();
    group_ =
        GroupMain::fromJson(Json{{"groupcode", "31"}, {"grouptype", "SCH_HIGH"}, {"groupname", "한빛고"}});
    group_->isGroupAdmin = true;
    // User 77 of group 31 is the window's start data. storeOtherUser() writes user 55 of group 0,
    // so the code found in the provider tells which of the two sources won.
    args3_ = Json{{"groupinfo", group_->toJson()}, {"userinfo", userJson("31", "77", "나선생", "1")}};
  }
  void TearDown() override {
    VEKO_SOCKETSERVICE_PROVIDER::instance().dispose();
    tixo::platform::setDeviceInfoPlugin(nullptr);
    route_->shutDown();
  }

  // The main window's stale login in the local store: another user.
  void storeOtherUser() {
    Json row = Json::object();
    row["usercode"] = "55";
    row["data"] = tixo::jsonText(userJson("0", "55", "예전 사용자", "2"));
    bool done = false;
    // The coroutine takes its values as parameters, not captures: parameters are moved into the
    // coroutine's frame, while captures would die with the temporary lambda at the end of this
    // statement. The task stays in a local until the insert is done.
    [[maybe_unused]] auto writing = [](Json r, bool* flag) -> QCoro::Task<> {
      auto inserting =
          app().databaseHelper->insert(QStringLiteral("veko_user"), QStringLiteral("55"), std::move(r));
      co_await inserting;
      *flag = true;
    }(std::move(row), &done);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return done; }));
  }

  // A call from window 4 with those arguments; the answer (none: no reply).
  std::optional<MethodReply> call(const std::string& method, const EncodableValue& arguments) {
    EncodableMap wrapped;
    wrapped.set("fromWindowId", EncodableValue(std::int64_t(4)));
    wrapped.set("arguments", arguments);
    bool answered = false;
    // Two separate facts: answered tells that the callback ran, and out stays empty if it ran
    // without a reply. A caller can so tell an unhandled call from a handled one whose result is
    // null.
    std::optional<MethodReply> out;
    MethodChannel(route_->end(BinaryMessenger::Side::Platform), tixo::engine::multi_window::kCallChannel)
        .invokeMethod(method, EncodableValue(std::move(wrapped)),
                      tixo::engine::resultCallback([&](std::optional<MethodReply> reply) {
                        out = std::move(reply);
                        answered = true;
                      }));
    // The callback writes to the locals above, so the function waits for it before it returns.
    // EXPECT is used since gtest's ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(tixo::test::waitUntil([&] { return answered; }));
    return out;
  }

  tixo::test::FakeHttpServer server_;
  tixo::test::FakeTcpServer socket_;
  tixo::platform::FakeDeviceInfo device_;
  std::shared_ptr<tixo::engine::detail::MessageRoute> route_;
  GroupMainPtr group_;
  Json args3_;
};

TEST_F(MainFrameTest, TheStartDataWinOverTheStoredUserAndTheLogoShowsUntilTheLoadEnds) {
  storeOtherUser();
  // Every request of the load waits until the test lets it through.
  server_.setDefaultAnswer(FakeAnswer::held(FakeAnswer::json("[]")));
  tixo::admin::MainFrame frame(args3_, 2, route_->end(BinaryMessenger::Side::App));
  frame.resize(1440, 1024);
  frame.show();
  // The admin holder takes the start data at once.
  EXPECT_EQ(ADMIN_CENTRAL_INSTANCE().currentGroupInfo()->groupCode, "31");
  EXPECT_EQ(ADMIN_CENTRAL_INSTANCE().userinfo->userCode, "77");
  EXPECT_TRUE(app().issubwindow);
  ASSERT_TRUE(server_.waitForRequests(1));
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
  QDir().mkpath(dir);
  ASSERT_TRUE(frame.isShowingLogo());
  frame.grab().save(dir + QStringLiteral("/admin_main_frame_logo_1440.png"));
  // Falls to false if a poll finds the load unfinished and the logo gone or a navigation frame
  // present. The check comes before the release, so the state is looked at while a request may
  // still be held. Releasing in each poll is needed because the load's later requests are held
  // too.
  bool logoUntilDone = true;
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    if (!frame.isLoadFinished() && (!frame.isShowingLogo() || frame.navigationFrame())) logoUntilDone = false;
    server_.releaseHeld();
    return frame.isLoadFinished();
  }));
  EXPECT_TRUE(logoUntilDone);
  EXPECT_FALSE(frame.isShowingLogo());
  ASSERT_NE(frame.navigationFrame(), nullptr);
  EXPECT_EQ(frame.navigationFrame()->objectName(), "LayoutNavigationFrame");
  // The load read the stored user; the start data replaced it.
  ASSERT_NE(app().userinfo, nullptr);
  EXPECT_EQ(app().userinfo->userCode, "77");
  EXPECT_EQ(app().userinfo->userName, "나선생");
  EXPECT_EQ(app().fnCurrentGroupInfo()->groupCode, "31");

  for (int width : {390, 700, 1000, 1440}) {
    frame.resize(width, 1024);
    // For the picture alone: what it shows settles (layouts, fades) in this time.
    tixo::test::runEventLoopFor(std::chrono::milliseconds(100));
    frame.grab().save(dir + QStringLiteral("/admin_main_frame_%1.png").arg(width));
  }
  // The default answer changes first, then the held requests go out: in the other order a request
  // arriving in between would be held again while the test ends.
  server_.setDefaultAnswer(FakeAnswer::json("[]"));
  server_.releaseHeld();
}

TEST_F(MainFrameTest, PingIsAnsweredPongWhateverTheMethodAndNothingElseIs) {
  tixo::admin::MainFrame frame(args3_, 2, route_->end(BinaryMessenger::Side::App));
  struct Case {
    const char* method;
    EncodableValue arguments;
    // Without a value here the call must still succeed, with a null result. That is another
    // outcome than no reply at all, which call() returns as an empty optional.
    std::optional<std::string> answer;
  };
  const Case cases[] = {
      {"ping", EncodableValue("ping"), "pong"},
      {"anything", EncodableValue("ping"), "pong"},
      {"ping", EncodableValue("hello"), std::nullopt},
      {"ping", EncodableValue(), std::nullopt},  // no arguments read as "null"
      {"ping", EncodableValue(std::int64_t(1)), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const std::optional<MethodReply> reply = call(c.method, c.arguments);
    ASSERT_TRUE(reply);
    ASSERT_TRUE(reply->success);
    if (c.answer) {
      EXPECT_EQ(reply->result, EncodableValue(*c.answer));
    } else {
      EXPECT_EQ(reply->result, EncodableValue());
    }
  }
}

TEST_F(MainFrameTest, OnceClosedTheWindowHasNoHandlerLeft) {
  {
    // The inner scope destroys the frame while the route stays open. The first call shows that a
    // handler was there, so the missing reply afterwards comes from the closing and not from a
    // broken route.
    tixo::admin::MainFrame frame(args3_, 2, route_->end(BinaryMessenger::Side::App));
    ASSERT_TRUE(call("x", EncodableValue("ping")));
  }
  // Unhandled: the caller gets no answer ("not implemented").
  EXPECT_FALSE(call("x", EncodableValue("ping")));
}

TEST_F(MainFrameTest, StartDataWithoutARecordKeepsWhatTheLoadSet) {
  // An empty object has neither "groupinfo" nor "userinfo", so nothing replaces the result of the
  // load; its user code "0" stands for nobody signed in.
  tixo::admin::MainFrame frame(Json::object(), 2, route_->end(BinaryMessenger::Side::App));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return frame.isLoadFinished(); }));
  // Nobody is stored: the window has no signed-in user and shows its frame all the same.
  ASSERT_NE(app().userinfo, nullptr);
  EXPECT_EQ(app().userinfo->userCode, "0");
  EXPECT_NE(frame.navigationFrame(), nullptr);
}

}  // namespace
