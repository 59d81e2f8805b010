// The mobile shell under TIXO_PLATFORM=android and its call and push handlers.

#include "foundation/json_write.h"
#include "foundation/labels_locale.h"
#include "platform/push_fake.h"
#include "shell/tixo_for_mobile.h"
#include "shell_test_support.h"
#include "socket/veko_socketservice_provider.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

using namespace tixo::shell;
using shell_test::run;
using tixo::Json;

namespace {

// Runs the phone code on a desktop build: the environment variable selects the platform, and the
// two recorders keep what the handlers ask for so that tests can read it.
class PhonePlatform : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("TIXO_PLATFORM", "android");
    // Clears the locale first and then fixes Korean, because most expected texts below are Korean;
    // a test that switches to English is undone by the next SetUp.
    tixo::app_locale::resetForTests();
    tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QString()});
    tixo::platform::setIncomingCallFacility(&calls);
    tixo::platform::setPushMessaging(&push);
  }
  void TearDown() override {
    // The facilities were given as pointers to members of this fixture, so they are withdrawn
    // before those members are destroyed.
    tixo::platform::setIncomingCallFacility(nullptr);
    tixo::platform::setPushMessaging(nullptr);
    mobileShellHooks() = {};
    qunsetenv("TIXO_PLATFORM");
  }
  tixo::platform::RecordingIncomingCalls calls;
  tixo::platform::RecordingPushMessaging push;
};

// A complete call payload. Tests take a copy and replace or erase one member, so a change in the
// result can be traced to it.
Json callData() {
  return Json{{"id", "call-9"},        {"username", "김하늘"},   {"userimage", "https://h/img"},
              {"handle", "음성 통화"}, {"nameCaller", "김하늘"}, {"sessionId", "s-1"},
              {"groupCode", "3"},      {"roomCode", "44"},       {"msgType", "teethtalk"},
              {"msgCode", "m-1"},      {"senderCode", "7"},      {"datetime", "2024-05-01 10:00"},
              {"pageRoute", "/call"},  {"uuid", "u-1"}};
}

}  // namespace

using MobileCalls = PhonePlatform;

// Three places are asked in turn, and the first one present decides; with none of them the call
// counts as voice. For example, calltype facetalk with data saying teethtalk is a video call, so
// type is 1, the audio mode is videoChat and supportsVideo is true.
TEST_F(MobileCalls, CallKindFromCalltypeThenMsgTypeThenTheDataMsgType) {
  struct Case {
    const char* name;
    Json signal;
    bool voice;
  };
  Json videoData = callData();
  videoData["msgType"] = "facetalk";
  Json bareData = callData();
  bareData.erase("msgType");
  const Case cases[] = {
      {"calltype voice", Json{{"calltype", "teethtalk"}, {"data", videoData}}, true},
      {"calltype video wins over data", Json{{"calltype", "facetalk"}, {"data", callData()}}, false},
      {"msgType without calltype", Json{{"msgType", "facetalk"}, {"data", callData()}}, false},
      {"data msgType voice", Json{{"data", callData()}}, true},
      {"data msgType video", Json{{"data", videoData}}, false},
      {"nothing says: voice", Json{{"data", bareData}}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isVoiceCall(c.signal), c.voice) << c.name;
    const Json request = setupCallKitParams(c.signal);
    EXPECT_EQ(request["type"], c.voice ? 0 : 1) << c.name;
    EXPECT_EQ(request["ios"]["audioSessionMode"], c.voice ? "voiceChat" : "videoChat") << c.name;
    EXPECT_EQ(request["ios"]["supportsVideo"], !c.voice) << c.name;
  }
}

TEST_F(MobileCalls, TheRequestCarriesTheCallerAndTheFixedTexts) {
  const Json request = setupCallKitParams(Json{{"calltype", "teethtalk"}, {"data", callData()}});
  EXPECT_EQ(request["id"], "call-9");
  EXPECT_EQ(request["nameCaller"], "김하늘");
  EXPECT_EQ(request["appName"], "키보라");
  // Built from the data's handle plus a fixed ending, here "음성 통화" and " 요청이 왔습니다.".
  EXPECT_EQ(request["handle"], "음성 통화 요청이 왔습니다.");
  EXPECT_EQ(request["duration"], 45000);
  EXPECT_EQ(request["textAccept"], "통화");
  EXPECT_EQ(request["textDecline"], "거절");
  // Comparing the text instead of the members also pins their order.
  EXPECT_EQ(tixo::jsonText(request["missedCallNotification"]),
            R"({"showNotification":true,"subtitle":"부재중","callbackText":"회신","isShowCallback":false})");
  EXPECT_EQ(request["headers"]["apiKey"], "call-9");
  EXPECT_EQ(request["extra"]["userId"], "7");
  EXPECT_EQ(request["extra"]["sessionId"], "s-1");
  EXPECT_EQ(request["extra"]["click_action"], "OPEN_APP");  // our push layer's word for "open the app"
  EXPECT_EQ(request["android"]["incomingCallNotificationChannelName"], "tixo_voip_channel");
  EXPECT_EQ(request["android"]["missedCallNotificationChannelName"], "tixo_voip_channel");
  EXPECT_EQ(request["android"]["ringtonePath"], "veko_sound_bell_hoper_version_2");
  EXPECT_EQ(request["ios"]["ringtonePath"], "veko_sound_bell_hoper_version_2.caf");

  Json noHandle = callData();
  noHandle.erase("handle");
  // An absent handle is written as the word null instead of being rejected; data as a whole is
  // what a signal cannot do without.
  EXPECT_EQ(setupCallKitParams(Json{{"data", noHandle}})["handle"], "null 요청이 왔습니다.");

  // An English phone shows the sheet in English.
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("en"), QString()});
  const Json english = setupCallKitParams(Json{{"calltype", "facetalk"}, {"data", callData()}});
  EXPECT_EQ(english["textAccept"], "Accept");
  EXPECT_EQ(english["textDecline"], "Decline");
  EXPECT_EQ(english["missedCallNotification"]["subtitle"], "Missed");
  Json video = callData();
  video["handle"] = "영상 통화";
  // The English sentence follows the handle and not the call kind: this signal still has msgType
  // teethtalk, a voice call, yet its text speaks of a video call.
  EXPECT_EQ(setupCallKitParams(Json{{"data", video}})["handle"], "Incoming video call");
}

TEST_F(MobileCalls, ASignalWithoutDataIsRejectedAndShowsNothing) {
  EXPECT_THROW(setupCallKitParams(Json{{"calltype", "teethtalk"}}), CallSignalError);
  // These two are coroutines, so their exception surfaces when the task is awaited, and throwsA
  // does that.
  EXPECT_TRUE(shell_test::throwsA<CallSignalError>(showCallkitIncoming(Json{{"calltype", "teethtalk"}})));
  EXPECT_TRUE(shell_test::throwsA<CallSignalError>(showMissedCall(Json::object())));
  EXPECT_TRUE(calls.incoming.isEmpty());
  EXPECT_TRUE(calls.missed.isEmpty());

  // The same calls with data do reach the recorders, which gives the empty lists above their
  // meaning.
  run(showCallkitIncoming(Json{{"data", callData()}}, std::nullopt, QStringLiteral("socket")));
  run(showMissedCall(Json{{"data", callData()}}));
  ASSERT_EQ(calls.incoming.size(), 1);
  ASSERT_EQ(calls.missed.size(), 1);
  EXPECT_EQ(calls.incoming[0]["id"], "call-9");
}

namespace {
// Lives for the whole process and is not reset by the fixture, so the expected counts are running
// totals.
int& badgeCalls() {
  static int n = 0;
  return n;
}
QCoro::Task<> countBadge(Json) {
  ++badgeCalls();
  co_return;
}
}  // namespace

// The first push is instant and has a notification with content. The second lacks the
// notification, the third is a TASK, and the fourth has empty data and a null notification, so the
// total stays at 1.
TEST_F(MobileCalls, OnlyAVisibleInstantPushReachesTheBadgeHook) {
  mobileShellHooks().setBadgeFromRemoteNotification = &countBadge;
  run(firebaseMessagingBackgroundHandler(
      Json{{"data", {{"msgType", "instant"}}}, {"notification", {{"title", "t"}, {"body", "b"}}}}));
  EXPECT_EQ(badgeCalls(), 1);
  run(firebaseMessagingBackgroundHandler(Json{{"data", {{"msgType", "instant"}}}}));
  run(firebaseMessagingBackgroundHandler(
      Json{{"data", {{"msgType", "TASK"}}}, {"notification", {{"title", "t"}}}}));
  run(firebaseMessagingBackgroundHandler(Json{{"data", Json::object()}, {"notification", nullptr}}));
  EXPECT_EQ(badgeCalls(), 1);
  // Messaging is initialized for all four pushes, including the three that stop short of the
  // badge.
  EXPECT_EQ(push.initializeCount, 4);
}

// No payload at all is accepted. A payload that is there must parse and must be an object: "[1]"
// is valid JSON and still throws.
TEST_F(MobileCalls, ATappedNotificationPayloadMustBeAJsonObject) {
  run(backgroundHandler(std::nullopt));
  run(backgroundHandler(QStringLiteral(R"({"msgType":"instant","roomCode":"4"})")));
  EXPECT_TRUE(shell_test::throwsA<std::runtime_error>(backgroundHandler(QStringLiteral("not json"))));
  EXPECT_TRUE(shell_test::throwsA<std::runtime_error>(backgroundHandler(QStringLiteral("[1]"))));
}

using MobileShell = PhonePlatform;

namespace {
QObject*& contextSeen() {
  static QObject* c = nullptr;
  return c;
}
}  // namespace

TEST_F(MobileShell, PutsItsContextUpShowsTheStartScreenAndEndsCallsWhenClosed) {
  mobileShellHooks().setCurrentScreenContext = [](QObject* c) { contextSeen() = c; };
  // Set beforehand, so that the false at the end shows that the closing shell cleared it.
  VEKO_SOCKETSERVICE_PROVIDER::instance().setIsTalking(true);
  {
    // The enclosing block destroys the shell at its end, which is what triggers the end of the
    // calls.
    TixoForMobile shell;
    shell.resize(390, 700);
    shell.show();
    tixo::test::spinEventLoop();
    EXPECT_EQ(contextSeen(), &shell);
    ASSERT_NE(shell.contentWidget(), nullptr);
    EXPECT_EQ(shell.contentWidget()->objectName(), QStringLiteral("WelcomeUserScreen"));
    shell_test::saveScreen(&shell, QStringLiteral("mobile_shell"));
  }
  tixo::test::spinEventLoop();
  EXPECT_EQ(calls.endAllCount, 1);
  EXPECT_FALSE(VEKO_SOCKETSERVICE_PROVIDER::instance().isTalking);
}

// Uses no fixture, so neither the android setting nor the recorders are in place and the desktop's
// own facilities answer.
TEST(DesktopPlatform, HasNoPushOrIncomingCallFacility) {
  EXPECT_FALSE(tixo::platform::incomingCalls().isAvailable());
  EXPECT_FALSE(tixo::platform::pushMessaging().isAvailable());
  // Requests are dropped without failing.
  run(tixo::platform::incomingCalls().showCallkitIncoming(Json::object()));
  run(tixo::platform::pushMessaging().initializeInBackground());
}
