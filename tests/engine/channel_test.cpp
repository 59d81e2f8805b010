// Engine start and method channels between the host and the application.

#include "engine/app_binding.h"
#include "engine/engine.h"
#include "engine/method_channel.h"
#include "engine/view_controller.h"
#include "engine_support.h"
#include "support/fake_clock.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QWidget>

using namespace tixo::engine;
using tixo::engine::test::Answer;

namespace {

// Building the controller starts the engine but does not yet run application code: that happens
// once waitUntil spins the event loop. The registration made between the two steps is therefore
// visible to the application when its root widget appears.
TEST(EngineStart, RunsTheEntryPointAfterTheHostRegisteredItsPlugins) {
  ViewController controller(390, 960, test::testAppProject());
  ASSERT_TRUE(controller.engine());
  ASSERT_TRUE(controller.view());
  EXPECT_EQ(Engine::current(), controller.engine());
  // The entry point is queued: nothing of the application exists yet, so a
  // plugin registered now is there when the application starts.
  EXPECT_FALSE(controller.view()->rootWidget());
  controller.engine()->registrarForPlugin("clipboard");
  ASSERT_TRUE(tixo::test::waitUntil([&] { return controller.view()->rootWidget() != nullptr; }));
  EXPECT_TRUE(app::hasPlatformService("clipboard"));
  // No plugin was registered under this name, so the lookup must follow the actual registrations
  // and not answer true for whatever it is asked.
  EXPECT_FALSE(app::hasPlatformService("system_tray"));
}

// A failed start leaves a constructed controller whose engine is null, so a caller has to test
// engine() before using it.
TEST(EngineStart, FailsWithoutTheCodeOrItsEntryPoint) {
  EngineProject missing = test::testAppProject();
  missing.applicationCodePath = "data/no_such_library.so";
  ViewController noCode(100, 100, missing);
  EXPECT_FALSE(noCode.engine());
  EXPECT_FALSE(noCode.view());

  EngineProject noEntry = test::testAppProject();
  noEntry.entryPoint = "no_such_entry";
  ViewController noEntryPoint(100, 100, noEntry);
  EXPECT_FALSE(noEntryPoint.engine());
  // isHosted takes no engine, so this one check covers what either failed start could have left
  // behind while both controllers are still alive.
  EXPECT_FALSE(app::isHosted());
}

TEST(EngineStart, ProjectPathsComeFromItsFolder) {
  const EngineProject project = EngineProject::fromFolder("data");
  EXPECT_EQ(project.assetsPath, "data/app_assets");
  EXPECT_EQ(project.icuDataPath, "data/icudtl.dat");
  EXPECT_EQ(project.applicationCodePath, "data/app.so");
  EXPECT_TRUE(project.entryPoint.empty());
  // An absolute path comes back unchanged, while a relative one is joined to the executable's
  // folder, so the result does not depend on the working directory.
  EXPECT_EQ(EngineProject::resolve("/abs/x.so"), "/abs/x.so");
  EXPECT_EQ(EngineProject::resolve("data/app.so"),
            (QCoreApplication::applicationDirPath() + "/data/app.so").toStdString());
}

// Covers the four outcomes a caller can meet: success, error, a method the handler declines and a
// channel nobody listens on. The last two look the same to the caller, an answer that arrives with
// no reply in it.
TEST(MethodChannels, CallFromHostToAppAndBack) {
  Engine engine(test::testAppProject());
  ASSERT_TRUE(engine.run());
  // run() only queues the entry point; spinning the loop lets it install its channel handlers
  // before the first call.
  tixo::test::spinEventLoop();
  const MethodChannel echo(engine.messenger(), "test/echo");

  // 1 << 40 is 1099511627776, too large for 32 bits, so the echo fails if either direction narrows
  // the integer.
  const EncodableValue value(EncodableMap{{EncodableValue("usercode"), EncodableValue("1234")},
                                          {EncodableValue("n"), EncodableValue(std::int64_t(1) << 40)}});
  Answer echoed;
  echo.invokeMethod("echo", value, echoed.result());
  ASSERT_TRUE(echoed.wait());
  // wait() only tells that an answer arrived. The reply needs its own check before it is
  // dereferenced, because "not implemented" arrives as an empty optional.
  ASSERT_TRUE(echoed.reply);
  EXPECT_TRUE(echoed.reply->success);
  EXPECT_EQ(echoed.reply->result, value);

  Answer failed;
  echo.invokeMethod("fail", EncodableValue("why"), failed.result());
  ASSERT_TRUE(failed.wait());
  ASSERT_TRUE(failed.reply);
  EXPECT_FALSE(failed.reply->success);
  EXPECT_EQ(failed.reply->errorCode, "E_TEST");
  EXPECT_EQ(failed.reply->errorMessage, "asked to fail");
  EXPECT_EQ(failed.reply->errorDetails, EncodableValue("why"));

  Answer unknown;
  echo.invokeMethod("unknown", EncodableValue(), unknown.result());
  ASSERT_TRUE(unknown.wait());
  EXPECT_FALSE(unknown.reply) << "not implemented";

  Answer noChannel;
  // The channel is a temporary that is gone after this statement, so the pending answer must not
  // depend on the channel object staying alive.
  MethodChannel(engine.messenger(), "test/nobody").invokeMethod("x", EncodableValue(), noChannel.result());
  ASSERT_TRUE(noChannel.wait());
  EXPECT_FALSE(noChannel.reply);
}

// The method name sent to test/ask_host is itself a channel name. The application calls "question"
// on that channel with the same arguments, the host's handler turns them into "question:hello",
// and the application wraps that reply in a map and sends it back as the outer answer.
TEST(MethodChannels, CallFromAppToHostAndBack) {
  Engine engine(test::testAppProject());
  ASSERT_TRUE(engine.run());
  tixo::test::spinEventLoop();
  MethodChannel(engine.messenger(), "test/host")
      .setMethodCallHandler([](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        result->success(EncodableValue(call.method + ":" + describe(call.arguments)));
      });
  Answer answer;
  MethodChannel(engine.messenger(), "test/ask_host")
      .invokeMethod("test/host", EncodableValue("hello"), answer.result());
  ASSERT_TRUE(answer.wait());
  // This is the success of the outer call; how the host's own answer went is in the map's
  // "success" entry.
  ASSERT_TRUE(answer.reply && answer.reply->success);
  const EncodableMap* map = answer.reply->result.getIf<EncodableMap>();
  ASSERT_TRUE(map);
  EXPECT_EQ(*map->find("success"), EncodableValue(true));
  EXPECT_EQ(*map->find("result"), EncodableValue("question:hello"));
}

// The test plays both sides itself: the handler sits on appMessenger and the calls leave through
// messenger.
TEST(MethodChannels, DeliveryIsAsynchronousAndInOrder) {
  Engine engine(test::testAppProject());  // not run: only its route is used
  std::vector<std::string> seen;
  MethodChannel(engine.appMessenger(), "order")
      .setMethodCallHandler([&seen](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        seen.push_back(call.method);
        result->success();
      });
  const MethodChannel channel(engine.messenger(), "order");
  // No event loop runs between these sends and the next check, so a handler that had already seen
  // a name must have been called from inside invokeMethod.
  for (const char* name : {"a", "b", "c"}) channel.invokeMethod(name);
  EXPECT_TRUE(seen.empty()) << "never inside the sender";
  ASSERT_TRUE(tixo::test::waitUntil([&] { return seen.size() == 3; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(MethodChannels, HandlerDroppingItsResultAnswersNotImplemented) {
  Engine engine(test::testAppProject());
  // The unnamed result is destroyed when the handler returns, and that destruction has to complete
  // the call, or the caller would wait for nothing.
  MethodChannel(engine.appMessenger(), "drop")
      .setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult>) {});
  Answer answer;
  MethodChannel(engine.messenger(), "drop").invokeMethod("x", EncodableValue(), answer.result());
  ASSERT_TRUE(answer.wait());
  EXPECT_FALSE(answer.reply);

  // Bytes that are not a method call get no answer either.
  bool replied = false;
  // A non-null marker that is never dereferenced: finding nullptr later proves that the callback
  // stored it, not that the variable merely kept its first value.
  const ByteBuffer* got = reinterpret_cast<const ByteBuffer*>(1);
  // The first byte, 9, is the tag of an int32 list, while a method call has to open with a string,
  // tag 7.
  engine.messenger().send("drop", ByteBuffer{9, 9}, [&](const ByteBuffer* reply) {
    replied = true;
    got = reply;
  });
  ASSERT_TRUE(tixo::test::waitUntil([&] { return replied; }));
  EXPECT_EQ(got, nullptr);
}

TEST(MethodChannels, ShutDownDeliversWhatWasSentThenRefuses) {
  auto engine = std::make_unique<Engine>(test::testAppProject());
  std::vector<std::string> seen;
  MethodChannel(engine->appMessenger(), "last")
      .setMethodCallHandler([&seen](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        seen.push_back(call.method);
        result->success();
      });
  const BinaryMessenger platform = engine->messenger();
  // The loop is not spun after this send, so the message is still queued when the engine is
  // destroyed and only the shutdown itself can deliver it.
  MethodChannel(platform, "last").invokeMethod("WM_DESTROY");
  engine.reset();
  EXPECT_EQ(seen, std::vector<std::string>{"WM_DESTROY"});

  // The messenger outlives its engine: a send gets no answer, nothing breaks.
  EXPECT_FALSE(platform.isAttached());
  Answer answer;
  MethodChannel(platform, "last").invokeMethod("late", EncodableValue(), answer.result());
  ASSERT_TRUE(answer.wait());
  EXPECT_FALSE(answer.reply);
  EXPECT_EQ(seen.size(), 1u);
}

// Both entry points of the test application answer on test/echo. app_main would return the null
// argument unchanged, so getting the name back shows which of them ran.
TEST(MethodChannels, NamedEntryPointRuns) {
  EngineProject project = test::testAppProject();
  project.entryPoint = "other_entry";
  Engine engine(project);
  ASSERT_TRUE(engine.run());
  tixo::test::spinEventLoop();
  Answer answer;
  MethodChannel(engine.messenger(), "test/echo").invokeMethod("echo", EncodableValue(), answer.result());
  ASSERT_TRUE(answer.wait());
  ASSERT_TRUE(answer.reply);
  EXPECT_EQ(answer.reply->result, EncodableValue("other_entry"));
}

}  // namespace
