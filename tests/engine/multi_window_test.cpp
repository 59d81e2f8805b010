// Sub windows: each its own process of the host program, with its start
// data handed over privately, answering method calls from the main window.

#include "engine/engine.h"
#include "engine/multi_window/multi_window_client.h"
#include "engine/multi_window/multi_window_plugin.h"
#include "engine/multi_window/multi_window_protocol.h"
#include "engine/plugin_names.h"
#include "engine/view_controller.h"
#include "engine_support.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocalSocket>

using namespace tixo::engine;
using namespace tixo::engine::multi_window;
using tixo::engine::test::Answer;

namespace {

// A user record, as a sub window's start data carries one.
constexpr char kStartData[] =
    R"({"args1":"Sub window","args2":100,"args3":{"groupinfo":{"groupcode":"g-5521"},)"
    R"("userinfo":{"usercode":"secret-7781","email":"someone@example.com"}},"business":""})";

// One call received from a sub window, with its arguments copied so that they can be checked after
// the handler has returned.
struct CallFromSub {
  std::string method;
  std::int64_t from;
  EncodableValue arguments;
};

// Plays the main window: the plugin and its client live in the test process, and each window
// opened is a real child process. A request goes from client_ through the engine's messenger to
// plugin_, which starts or addresses the child; calls coming back from a child end up in calls_.
class SubWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    controller_ = std::make_unique<ViewController>(390, 960, test::testAppProject());
    ASSERT_TRUE(controller_->engine());
    PluginRegistrar* registrar = controller_->engine()->registrarForPlugin(plugins::kMultiWindow);
    MultiWindowPlugin::registerWith(registrar);
    // Finds the instance that registerWith has just put on this registrar, so the order of the two
    // lines matters. The fixture does not own it, and plugin_ must not be used once the controller
    // is gone.
    plugin_ = MultiWindowPlugin::of(registrar);
    ASSERT_TRUE(plugin_);
    // Has to be set before the first window is opened. Two tests below replace it with a program
    // that cannot run or never joins.
    plugin_->setChildProgram(QStringLiteral(TIXO_ENGINE_TEST_HOST));
    client_ = std::make_unique<MultiWindowClient>(controller_->engine()->appMessenger());
    // Set before any window is opened, so that the "childReady" of a fast child is not missed. The
    // handler answers at once, which lets the child's call complete.
    client_->setMethodHandler(
        [this](const MethodCall& call, std::int64_t from, std::unique_ptr<MethodResult> result) {
          calls_.push_back(CallFromSub{call.method, from, call.arguments});
          result->success(EncodableValue("noted"));
        });
  }

  void TearDown() override {
    // The client was built on the messenger of the controller's engine, so it goes before the
    // engine does.
    client_.reset();
    controller_.reset();  // ends the sub windows' processes
  }

  // Gives the new window's id, or -1 when no answer came in time, the method was not implemented,
  // the start failed or the result is no integer. Real ids are positive, so a test's check of the
  // id catches all four.
  std::int64_t open(const std::string& startData) {
    Answer created;
    client_->createWindow(startData, created.result());
    if (!created.wait() || !created.reply || !created.reply->success) return -1;
    return created.reply->result.integerOr(-1);
  }

  // Searches all calls recorded so far, so it also succeeds for a window that reported before the
  // wait began, as when two windows are opened and then awaited in turn.
  bool waitForReady(std::int64_t id) {
    return tixo::test::waitUntil([&] {
      for (const auto& c : calls_) {
        if (c.method == "childReady" && c.from == id) return true;
      }
      return false;
    });
  }

  // An empty optional means that the method is not implemented. A timeout is turned into a failed
  // reply with its own text, so that the two cannot be confused.
  std::optional<MethodReply> call(std::int64_t id, const std::string& method,
                                  const EncodableValue& args = {}) {
    Answer answer;
    client_->invokeMethod(id, method, args, answer.result());
    if (!answer.wait()) return MethodReply{false, {}, "no answer in time", {}, {}};
    return answer.reply;
  }

  std::unique_ptr<ViewController> controller_;
  MultiWindowPlugin* plugin_ = nullptr;
  std::unique_ptr<MultiWindowClient> client_;
  std::vector<CallFromSub> calls_;
};

// Gives no bytes when the file cannot be opened, as when the process has already ended. The test
// that ends a hanging window relies on this.
QByteArray procFile(qint64 pid, const char* name) {
  QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

TEST_F(SubWindows, StartDataArrivesPrivatelyAndTheWindowAnswers) {
  const std::int64_t id = open(kStartData);
  // Ids count from 1 in each fixture, since each has its own plugin. The "1" expected in the
  // command line and the arguments below is this id.
  ASSERT_EQ(id, 1);
  const qint64 pid = plugin_->processIdOf(id);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(waitForReady(id));

  // Its command line is the program, "multi_window" and the id: the user
  // record is in neither its arguments nor its environment.
  const QList<QByteArray> cmdline = procFile(pid, "cmdline").split('\0');
  ASSERT_GE(cmdline.size(), 3);
  EXPECT_EQ(cmdline[0], QByteArray(TIXO_ENGINE_TEST_HOST));
  EXPECT_EQ(cmdline[1], "multi_window");
  EXPECT_EQ(cmdline[2], "1");
  // The kernel ends each argument with a zero byte, so splitting "program\0multi_window\0" and
  // "1\0" gives three parts and an empty fourth.
  EXPECT_TRUE(cmdline.size() == 3 || (cmdline.size() == 4 && cmdline[3].isEmpty()));
  EXPECT_FALSE(procFile(pid, "cmdline").contains("secret-7781"));
  EXPECT_FALSE(procFile(pid, "environ").contains("secret-7781"));

  // The application in it got ["multi_window", id, the start data].
  const auto arguments = call(id, "arguments");
  ASSERT_TRUE(arguments && arguments->success) << (arguments ? arguments->errorCode : "not implemented");
  EXPECT_EQ(arguments->result,
            EncodableValue(EncodableList{EncodableValue("multi_window"), EncodableValue("1"),
                                         EncodableValue(kStartData)}));

  const auto ping = call(id, "whatever", EncodableValue("ping"));
  ASSERT_TRUE(ping && ping->success);
  EXPECT_EQ(ping->result, EncodableValue("pong"));

  const auto caller = call(id, "caller");
  ASSERT_TRUE(caller && caller->success);
  EXPECT_EQ(caller->result, EncodableValue(kMainWindowId));

  // Tests the optional itself, not its success field: a method nobody implements has no reply at
  // all, which is different from an error.
  EXPECT_FALSE(call(id, "no_such_method")) << "not implemented";

  // Its engine carries the sub-window plugins only.
  const auto plugins = call(id, "plugins");
  ASSERT_TRUE(plugins && plugins->success);
  const auto* names = plugins->result.getIf<EncodableList>();
  ASSERT_TRUE(names);
  EXPECT_EQ(names->size(), 14u);
  for (const char* absent :
       {plugins::kDeepLinks, plugins::kAudioPlayback, plugins::kMultiWindow, plugins::kSystemTray}) {
    EXPECT_EQ(std::find(names->begin(), names->end(), EncodableValue(absent)), names->end()) << absent;
  }

  // The sub window's call to the main window came with its id and its answer went back.
  ASSERT_FALSE(calls_.empty());
  EXPECT_EQ(calls_.front().method, "childReady");
  EXPECT_EQ(calls_.front().from, id);
  EXPECT_EQ(calls_.front().arguments, EncodableValue("1"));
}

TEST_F(SubWindows, CommandsListAndClose) {
  // Empty start data is a valid case: it must arrive as an empty text and not keep the window from
  // opening.
  const std::int64_t first = open("");
  const std::int64_t second = open(kStartData);
  ASSERT_EQ(first, 1);
  ASSERT_EQ(second, 2);
  ASSERT_TRUE(waitForReady(first));
  ASSERT_TRUE(waitForReady(second));

  EXPECT_EQ(call(first, "startData")->result, EncodableValue(""));

  Answer ids;
  client_->subWindowIds(ids.result());
  ASSERT_TRUE(ids.wait() && ids.reply);
  EXPECT_EQ(ids.reply->result, EncodableValue(EncodableList{EncodableValue(first), EncodableValue(second)}));

  // Sends the commands one at a time and waits for each answer, so a failure names the command
  // that caused it.
  for (const auto& [command, args] : std::vector<std::pair<std::string, EncodableValue>>{
           {kSetFrame, EncodableMap{{"x", std::int32_t(0)},
                                    {"y", std::int32_t(0)},
                                    {"width", std::int32_t(1440)},
                                    {"height", std::int32_t(1024)}}},
           {kSetMinimumSize, EncodableMap{{"width", std::int32_t(960)}, {"height", std::int32_t(512)}}},
           {kCenter, EncodableValue()},
           {kSetTitle, EncodableMap{{"title", "그룹"}}},
           {kShow, EncodableValue()}}) {
    Answer done;
    client_->windowCommand(first, command, args, done.result());
    ASSERT_TRUE(done.wait()) << command;
    ASSERT_TRUE(done.reply) << command;
    EXPECT_TRUE(done.reply->success) << command << " " << done.reply->errorCode;
  }
  Answer bad;
  // The frame lacks y, width and height, so it is refused with an error reply and not applied in
  // part or left unanswered.
  client_->windowCommand(first, kSetFrame, EncodableMap{{"x", std::int32_t(1)}}, bad.result());
  ASSERT_TRUE(bad.wait() && bad.reply);
  EXPECT_EQ(bad.reply->errorCode, kErrorBadArguments);

  // Closing the window ends its process; the other stays.
  client_->windowCommand(first, kClose);
  ASSERT_TRUE(
      tixo::test::waitUntil([&] { return plugin_->subWindowIds() == std::vector<std::int64_t>{second}; }));
  // The process is gone, so the error comes from the main window's side: a real reply with a code,
  // not the empty optional of an unimplemented method.
  const auto gone = call(first, "startData");
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->errorCode, kErrorUnknownWindow);
  EXPECT_EQ(call(second, "startData")->result, EncodableValue(kStartData));
}

TEST_F(SubWindows, StrangersCannotJoinTheWindowSocket) {
  const std::int64_t id = open(kStartData);
  ASSERT_TRUE(waitForReady(id));
  const qint64 pid = plugin_->processIdOf(id);
  ASSERT_GT(pid, 0);

  // A process of this user that knows the socket's name but not the token.
  const QString server = plugin_->serverName();
  ASSERT_FALSE(server.isEmpty());
  QLocalSocket stranger;
  stranger.connectToServer(server);
  // Connecting works for the stranger, as the socket cannot know yet who it is. What counts is the
  // hello that follows.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return stranger.state() == QLocalSocket::ConnectedState; }));
  // A hello for the live window with a wrong token.
  const ByteBuffer payload = StandardMessageCodec::encode(
      EncodableValue(EncodableList{EncodableValue(kFrameHello), EncodableValue(id), EncodableValue("0000")}));
  // A frame is a four-byte length in the machine's byte order and then the encoded payload. The
  // length counts the payload alone, not its own four bytes.
  const std::uint32_t length = std::uint32_t(payload.size());
  stranger.write(reinterpret_cast<const char*>(&length), 4);
  stranger.write(reinterpret_cast<const char*>(payload.data()), qint64(payload.size()));
  // The refusal is the server closing the connection, with no need for an answer frame.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return stranger.state() == QLocalSocket::UnconnectedState; }));

  // The real window is untouched.
  const auto ping = call(id, "x", EncodableValue("ping"));
  ASSERT_TRUE(ping && ping->success);
  EXPECT_EQ(ping->result, EncodableValue("pong"));
}

TEST_F(SubWindows, CallsToUnknownWindowsFail) {
  // No window is open in this test, so 7 stands for any unknown id.
  const auto none = call(7, "startData");
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->success);
  EXPECT_EQ(none->errorCode, kErrorUnknownWindow);

  Answer mainCommand;
  // The main window's id is known but takes no such commands here, hence a different error from
  // that of an unknown window.
  client_->windowCommand(kMainWindowId, kShow, EncodableValue(), mainCommand.result());
  ASSERT_TRUE(mainCommand.wait() && mainCommand.reply);
  EXPECT_EQ(mainCommand.reply->errorCode, kErrorUnavailable);
}

TEST_F(SubWindows, StartFailsWhenTheProgramCannotRun) {
  plugin_->setChildProgram(QStringLiteral("/nonexistent/tixo"));
  Answer created;
  client_->createWindow(kStartData, created.result());
  ASSERT_TRUE(created.wait() && created.reply);
  EXPECT_FALSE(created.reply->success);
  EXPECT_EQ(created.reply->errorCode, kErrorStartFailed);
  // A failed start must leave no entry behind, or the id of a window that never existed would be
  // listed.
  EXPECT_TRUE(plugin_->subWindowIds().empty());
}

// A window whose process never joins (it hangs before it shows anything)
// waits for its commands forever; ending it kills the process and forgets
// the window.
TEST_F(SubWindows, EndingAWindowThatNeverJoinedKillsItsProcess) {
  // exec makes the shell become sleep under the same process id, so killing that id ends the sleep
  // too and leaves no child of the shell running.
  plugin_->setChildProgram(QStringLiteral("/bin/sh"),
                           {QStringLiteral("-c"), QStringLiteral("exec sleep 600")});
  const std::int64_t id = open("never joins");
  // Creation succeeds once the process has started; it does not wait for the process to join.
  ASSERT_GT(id, 0);
  const qint64 pid = plugin_->processIdOf(id);
  ASSERT_GT(pid, 0);
  Answer ended;
  client_->endWindow(id, ended.result());
  ASSERT_TRUE(ended.wait());
  ASSERT_TRUE(ended.reply && ended.reply->success);
  // The list is already empty when the answer arrives, while the process may take a moment longer
  // to end, hence the wait below.
  EXPECT_TRUE(plugin_->subWindowIds().empty());
  EXPECT_TRUE(tixo::test::waitUntil([&] {
    const QByteArray stat = procFile(pid, "stat");
    // Gone, or a zombie waiting for its parent's read of its end.
    return stat.isEmpty() || stat.contains(") Z ");
  }));
  // The id was forgotten with the first call, so a second one fails with a reply and does not
  // hang.
  Answer again;
  client_->endWindow(id, again.result());
  ASSERT_TRUE(again.wait());
  ASSERT_TRUE(again.reply);
  EXPECT_FALSE(again.reply->success);
}

TEST(SubWindowStart, PayloadRoundTripsAndRefusesOtherBytes) {
  const SubWindowStart start{kStartData, "/tmp/tixo-mw-1-ab", "f00d"};
  const auto decoded = decodeStart(encodeStart(start));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->arguments, start.arguments);
  EXPECT_EQ(decoded->server, start.server);
  EXPECT_EQ(decoded->token, start.token);
  EXPECT_FALSE(decodeStart(ByteBuffer{}));
  EXPECT_FALSE(decodeStart(StandardMessageCodec::encode(EncodableValue("text"))));
  // A map with just one of the three fields is refused as a whole; no start is decoded with an
  // empty server or token.
  EXPECT_FALSE(decodeStart(StandardMessageCodec::encode(EncodableValue(EncodableMap{{"arguments", "x"}}))));
}

}  // namespace
