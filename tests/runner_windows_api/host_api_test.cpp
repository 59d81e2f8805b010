// The engine's C interface (engine/host_api.h) over the Qt engine, as a host
// that cannot link the engine's C++ sees it: start, plugins by name, method
// channels with encoded values in both directions, the first-frame callback,
// the multi-window callback, and what happens once the engine is gone.

#include "engine/host_api.h"
#include "engine/engine.h"
#include "engine/method_channel.h"
#include "engine/multi_window/multi_window_plugin.h"
#include "engine/standard_codec.h"
#include "engine/view_controller.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace tixo::engine;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Channel = std::unique_ptr<TixoEngineMethodChannel, decltype(&TixoEngineMethodChannelDestroy)>;

// The returned handle owns the channel, so it is destroyed at the end of the test's scope, also
// when an ASSERT leaves the test early.
Channel channelOn(TixoEngineRef engine, const char* name) {
  return Channel(TixoEngineMethodChannelCreate(TixoEngineGetMessenger(engine), name),
                 TixoEngineMethodChannelDestroy);
}

// The reply a C reply callback received.
struct Reply {
  // Kept apart from envelope because "no answer" is a valid outcome: arrived is then true while
  // envelope stays empty.
  bool arrived = false;
  std::optional<Bytes> envelope;  // nothing: no answer

  // Static, because the C interface takes a plain function pointer; self carries the Reply. The
  // bytes are copied so that the test can look at them after the callback has returned.
  static void receive(const std::uint8_t* envelope, std::size_t size, void* self) {
    auto* reply = static_cast<Reply*>(self);
    reply->arrived = true;
    if (envelope) reply->envelope = Bytes(envelope, envelope + size);
  }
  bool wait() {
    return tixo::test::waitUntil([this] { return arrived; });
  }
};

// Holds the raw C handles of one engine. Starting is left to the tests, not done in SetUp, so that
// a test can change project_ first or expect the creation to fail.
class HostApi : public ::testing::Test {
 protected:
  void SetUp() override {
    // A plain argument, an empty one and a non-ASCII one (the two UTF-8 bytes of "ü"), so that
    // dropping empty arguments or re-encoding the text would show.
    arguments_ = {"a", "", "\xC3\xBC"};
    project_.application_code_path = TIXO_ENGINE_TEST_APP;
    // project_ only points into arguments_, so the vector must not grow or be reassigned between
    // here and the start.
    project_.entry_point_arguments = arguments_.data();
    project_.entry_point_argument_count = static_cast<int>(arguments_.size());
  }
  // The channel goes before the controller that owns its engine. Tests that never set one of these
  // handles pass null here. The window callback is set without naming an engine, so it would stay
  // installed for the next test if it were not cleared.
  void TearDown() override {
    TixoEngineMethodChannelDestroy(channel_);
    TixoEngineViewControllerDestroy(controller_);
    TixoEngineMultiWindowSetWindowCreatedCallback(nullptr);
  }

  // Fills controller_ and engine_, which call() and the tests' own channels depend on, so it has
  // to run before them.
  void start() {
    controller_ = TixoEngineViewControllerCreate(390, 960, &project_);
    ASSERT_TRUE(controller_);
    engine_ = TixoEngineViewControllerGetEngine(controller_);
    ASSERT_TRUE(engine_);
  }

  // Calls one of the test application's channels from the host's side.
  Reply call(const char* channelName, const char* method, const Bytes& arguments) {
    const Channel channel = channelOn(engine_, channelName);
    Reply reply;
    // The engine gets the address of the local reply, which is why the function waits for the
    // callback before it returns.
    TixoEngineMethodChannelInvokeMethod(channel.get(), method, arguments.data(), arguments.size(),
                                        Reply::receive, &reply);
    // EXPECT and not ASSERT: gtest's fatal checks need a function that returns void.
    EXPECT_TRUE(reply.wait());
    return reply;
  }
  Reply echo(const char* method, const Bytes& arguments) { return call("test/echo", method, arguments); }
  // The test application asks the host on the channel named by method and
  // answers with what the host said.
  Reply askHost(const char* channelName, const Bytes& arguments) {
    return call("test/ask_host", channelName, arguments);
  }

  std::vector<const char*> arguments_;
  TixoEngineProject project_{};
  TixoEngineViewControllerRef controller_ = nullptr;
  TixoEngineRef engine_ = nullptr;
  // Used only by the lifecycle test, whose channel has to outlive the engine; the other tests hold
  // theirs in a Channel.
  TixoEngineMethodChannelRef channel_ = nullptr;
};

TEST_F(HostApi, StartsTheProjectWithItsArgumentsAndAView) {
  start();
  ASSERT_TRUE(TixoEngineViewControllerGetView(controller_));
  EXPECT_TRUE(TixoEngineViewGetNativeWindow(TixoEngineViewControllerGetView(controller_)));
  // Engine::current() is the C++ view of the engine that was started through the C interface, so
  // this compares what went in with what arrived.
  EXPECT_EQ(Engine::current()->project().entryPointArguments,
            (std::vector<std::string>{"a", "", "\xC3\xBC"}));
  EXPECT_TRUE(Engine::current()->project().entryPoint.empty()) << "the default entry point";

  // The frame callback runs once, after a forced frame.
  int frames = 0;
  // A lambda without captures converts to the C function pointer, so the counter travels through
  // the user data pointer.
  TixoEngineSetNextFrameCallback(
      engine_, [](void* count) { ++*static_cast<int*>(count); }, &frames);
  TixoEngineViewControllerForceRedraw(controller_);
  // The first callback must have run before the second redraw is forced; otherwise both redraws
  // could share one frame and the check for "once" would prove nothing.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return frames == 1; }));
  TixoEngineViewControllerForceRedraw(controller_);
  // The point: no second frame comes in this time.
  tixo::test::runEventLoopFor(std::chrono::milliseconds(30));
  EXPECT_EQ(frames, 1);

  // This engine takes no native messages of a host's window.
  intptr_t result = 7;
  EXPECT_FALSE(
      TixoEngineViewControllerHandleTopLevelWindowMessage(controller_, nullptr, 0x0010, 0, 0, &result));
  // The 7 set beforehand shows that a refused message leaves the result untouched.
  EXPECT_EQ(result, 7);
}

TEST_F(HostApi, ACodeFileOrEntryPointThatIsMissingGivesNoController) {
  project_.application_code_path = "data/no_such_library.so";
  EXPECT_FALSE(TixoEngineViewControllerCreate(100, 100, &project_));
  // The valid path is put back so that the next failure can only come from the entry point. The
  // last case passes no project at all.
  project_.application_code_path = TIXO_ENGINE_TEST_APP;
  project_.entry_point = "no_such_entry";
  EXPECT_FALSE(TixoEngineViewControllerCreate(100, 100, &project_));
  EXPECT_FALSE(TixoEngineViewControllerCreate(100, 100, nullptr));
}

TEST_F(HostApi, PluginsRegisterByNameInOrderOnce) {
  start();
  TixoEnginePluginRegistrarRef clipboard = TixoEngineGetPluginRegistrar(engine_, "clipboard");
  TixoEnginePluginRegistrarRef multiWindow = TixoEngineGetPluginRegistrar(engine_, "multi_window");
  // Asking again for a known name gives the same handle and adds no entry: three requests for
  // "clipboard" and "multi_window" leave two names below.
  EXPECT_EQ(TixoEngineGetPluginRegistrar(engine_, "clipboard"), clipboard);
  TixoEngineMultiWindowRegisterWithRegistrar(multiWindow);
  Engine* engine = Engine::current();
  EXPECT_EQ(engine->pluginNames(), (std::vector<std::string>{"clipboard", "multi_window"}));
  // The plugin is found only through the registrar it was registered with, not through any
  // registrar of the same engine.
  EXPECT_TRUE(multi_window::MultiWindowPlugin::of(engine->registrarForPlugin("multi_window")));
  EXPECT_FALSE(multi_window::MultiWindowPlugin::of(engine->registrarForPlugin("clipboard")));
}

TEST_F(HostApi, MethodCallsCarryEncodedValuesAndEnvelopesBack) {
  start();
  const Reply echoed = echo("echo", StandardMessageCodec::encode(EncodableValue("hi")));
  EXPECT_EQ(echoed.envelope, StandardMethodCodec::encodeSuccessEnvelope(EncodableValue("hi")));

  const Reply failed = echo("fail", StandardMessageCodec::encode(EncodableValue()));
  // An error still travels in an envelope; only its content says that the call failed. That sets
  // it apart from the unknown method below, which gets no envelope.
  ASSERT_TRUE(failed.envelope);
  const std::optional<MethodReply> error = StandardMethodCodec::decodeEnvelope(*failed.envelope);
  ASSERT_TRUE(error);
  EXPECT_FALSE(error->success);
  EXPECT_EQ(error->errorCode, "E_TEST");

  // Not implemented: no envelope.
  const Reply unknown = echo("no_such_method", StandardMessageCodec::encode(EncodableValue()));
  // call() has already checked that the callback ran, so this means "answered with nothing" and
  // not "still waiting".
  EXPECT_FALSE(unknown.envelope);

  // Arguments that are not one value send nothing.
  const Reply malformed = echo("echo", Bytes{7, 5, 'a'});
  EXPECT_FALSE(malformed.envelope);
  const Reply trailing = echo("echo", Bytes{0, 0});
  EXPECT_FALSE(trailing.envelope);
}

// The host's handler of the test's channel: answers each method its own way.
void answerHostCall(TixoEngineMethodResultRef result, const char* method, const std::uint8_t* arguments,
                    std::size_t size, void*) {
  // Copied into a string so that the comparison is by content and not by pointer.
  const std::string name = method;
  if (name == "question") {
    // Echo the arguments back as the result.
    TixoEngineMethodResultSuccess(result, arguments, size);
  } else {
    TixoEngineMethodResultNotImplemented(result);
  }
}

// Follows one value through both directions. The host sends 42 to the application, which asks back
// on "host/q"; answerHostCall returns the bytes as they came, and the application packs that
// answer into a map. The outer envelope is therefore the application's reply, while the map tells
// what the host said.
TEST_F(HostApi, TheApplicationsCallsReachTheHostsHandler) {
  start();
  const Channel host = channelOn(engine_, "host/q");
  TixoEngineMethodChannelSetMethodCallHandler(host.get(), answerHostCall, nullptr);

  // The test application asks the host on "host/q" and reports its answer.
  const Reply asked = askHost("host/q", StandardMessageCodec::encode(EncodableValue(int32_t{42})));
  ASSERT_TRUE(asked.envelope);
  const std::optional<MethodReply> reply = StandardMethodCodec::decodeEnvelope(*asked.envelope);
  ASSERT_TRUE(reply && reply->success);
  EXPECT_EQ(reply->result,
            EncodableValue(EncodableMap{{EncodableValue("answered"), EncodableValue(true)},
                                        {EncodableValue("success"), EncodableValue(true)},
                                        {EncodableValue("result"), EncodableValue(int32_t{42})}}))
      << describe(reply->result);
  // Without a handler, the application's call is not implemented.
  TixoEngineMethodChannelSetMethodCallHandler(host.get(), nullptr, nullptr);
  // The channel still exists and only its handler is gone. The outer call still succeeds in
  // reaching the application; "answered" is false because the host gave no envelope.
  const Reply unanswered = askHost("host/q", StandardMessageCodec::encode(EncodableValue()));
  ASSERT_TRUE(unanswered.envelope);
  const std::optional<MethodReply> none = StandardMethodCodec::decodeEnvelope(*unanswered.envelope);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->result, EncodableValue(EncodableMap{{EncodableValue("answered"), EncodableValue(false)},
                                                      {EncodableValue("success"), EncodableValue(false)},
                                                      {EncodableValue("result"), EncodableValue()}}));
}

TEST_F(HostApi, LifecycleNamesGoOutWithNullArgumentsAndTheApplicationGetsSuccess) {
  start();
  std::vector<MethodCall> received;
  // Takes the application's side of the channel to see what the host sends. The handler refers to
  // the local received, and the engine that holds it is destroyed further down, before that vector
  // goes away.
  Engine::current()->appMessenger().setMessageHandler(
      "app_lifecycle", [&](const ByteBuffer& message, BinaryReply) {
        if (auto c = StandardMethodCodec::decodeMethodCall(message)) received.push_back(*c);
      });
  channel_ = TixoEngineMethodChannelCreate(TixoEngineGetMessenger(engine_), "app_lifecycle");
  TixoEngineMethodChannelSetMethodCallHandler(
      channel_,
      [](TixoEngineMethodResultRef result, const char*, const std::uint8_t*, std::size_t, void*) {
        // No bytes and size 0 stand for a null result, as the check of answer->result below
        // confirms.
        TixoEngineMethodResultSuccess(result, nullptr, 0);
      },
      nullptr);
  // Without a reply callback the call is one-way, so the test waits for the message to arrive
  // instead of for an answer.
  TixoEngineMethodChannelInvokeMethod(channel_, "onSystemSleep", nullptr, 0, nullptr, nullptr);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !received.empty(); }));
  EXPECT_EQ(received[0].method, "onSystemSleep");
  EXPECT_TRUE(received[0].arguments.isNull());

  std::optional<MethodReply> answer;
  // A separate flag is needed because an empty optional is itself a possible answer (not
  // implemented).
  bool answered = false;
  // The channel object is a temporary that is gone before the wait starts; the callback has to
  // arrive all the same.
  MethodChannel(Engine::current()->appMessenger(), "app_lifecycle")
      .invokeMethod("anything", EncodableValue("x"), resultCallback([&](std::optional<MethodReply> r) {
                      answer = std::move(r);
                      answered = true;
                    }));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return answered; }));
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->success);
  EXPECT_TRUE(answer->result.isNull());

  // The channel outlives the engine: a call then goes nowhere and a reply
  // callback hears no answer.
  TixoEngineViewControllerDestroy(controller_);
  // Cleared so that TearDown does not destroy the controller a second time. engine_ must not be
  // used from here on.
  controller_ = nullptr;
  Reply late;
  TixoEngineMethodChannelInvokeMethod(channel_, "WM_SIZE", nullptr, 0, Reply::receive, &late);
  // The callback must run even without an engine; a host waiting for its reply would otherwise
  // wait forever.
  ASSERT_TRUE(late.wait());
  EXPECT_FALSE(late.envelope);
  // Changing the handler must also work once the engine is gone.
  TixoEngineMethodChannelSetMethodCallHandler(channel_, nullptr, nullptr);
}

TEST_F(HostApi, AMalformedResultValueAnswersAnError) {
  start();
  const Channel host = channelOn(engine_, "host/q");
  TixoEngineMethodChannelSetMethodCallHandler(
      host.get(),
      [](TixoEngineMethodResultRef result, const char*, const std::uint8_t*, std::size_t, void*) {
        // The bytes do not form a complete value, so the engine cannot pass them on as a success.
        const std::uint8_t truncated[] = {7, 9, 'x'};
        TixoEngineMethodResultSuccess(result, truncated, sizeof truncated);
      },
      nullptr);
  const Reply asked = askHost("host/q", StandardMessageCodec::encode(EncodableValue()));
  ASSERT_TRUE(asked.envelope);
  const std::optional<MethodReply> reply = StandardMethodCodec::decodeEnvelope(*asked.envelope);
  ASSERT_TRUE(reply);
  // The application's helper reports the host's answer: an error.
  ASSERT_TRUE(reply->success);
  // Compare the case without a handler: there "answered" is false too. Here the host did answer,
  // and the broken value turned that answer into an error.
  EXPECT_EQ(reply->result, EncodableValue(EncodableMap{{EncodableValue("answered"), EncodableValue(true)},
                                                       {EncodableValue("success"), EncodableValue(false)},
                                                       {EncodableValue("result"), EncodableValue()}}))
      << describe(reply->result);
}

// A global, because the callback is a plain function pointer without a user data argument, so the
// lambda has nowhere else to store the controller.
ViewController* createdWith = nullptr;

TEST_F(HostApi, TheWindowCreatedCallbackGetsTheSubWindowsController) {
  start();
  TixoEngineMultiWindowSetWindowCreatedCallback([](TixoEngineViewControllerRef controller) {
    createdWith = reinterpret_cast<ViewController*>(controller);
  });
  // Reads back on the C++ side what the C setter installed. The test then calls it directly with
  // its own controller, so no window has to be opened by the application.
  multi_window::WindowCreatedCallback installed = multi_window::windowCreatedCallback();
  ASSERT_TRUE(installed);
  ViewController sub(100, 100, Engine::current()->project());
  installed(&sub);
  // The same address must come out of the C handle, since the casts in this test treat the handle
  // as the ViewController pointer itself.
  EXPECT_EQ(createdWith, &sub);
  // The sub window's engine takes registrations through the same handle.
  TixoEngineRef subEngine =
      TixoEngineViewControllerGetEngine(reinterpret_cast<TixoEngineViewControllerRef>(createdWith));
  TixoEngineGetPluginRegistrar(subEngine, "share");
  // Only "share" is listed: each engine keeps its own plugin names.
  EXPECT_EQ(sub.engine()->pluginNames(), (std::vector<std::string>{"share"}));

  TixoEngineMultiWindowSetWindowCreatedCallback(nullptr);
  EXPECT_FALSE(multi_window::windowCreatedCallback());
}

TEST(HostApiDisplay, DpiOfTheNearestMonitorAndOutputResync) {
  // The offscreen screen: 96 DPI.
  EXPECT_DOUBLE_EQ(TixoEngineGetDpiForMonitorNearest(10, 10), 96.0);
  // A point far away from the screen must still get the nearest monitor's value and not an error
  // or zero.
  EXPECT_DOUBLE_EQ(TixoEngineGetDpiForMonitorNearest(-5000, 90000), 96.0);
  // With badbit set the stream refuses all output until its state is cleared, so good() below
  // shows that the resync cleared it.
  std::cout.setstate(std::ios::badbit);
  TixoEngineResyncOutputStreams();
  EXPECT_TRUE(std::cout.good());
}

}  // namespace
