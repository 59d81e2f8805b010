// The signaling client's local media and switches on the scripted engine.

#include "calls/signaling.h"
#include "foundation/async.h"
#include "platform/webrtc_fake.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using tixo::Json;
using tixo::calls::Signaling;

namespace {

// Gives each test a fresh scripted engine, so its request logs start empty. There are two ways to
// a stream: streamOf calls createStream directly and hands back the result, while invite goes
// through the session set-up, which leaves the stream in localStream(), where the speaker,
// microphone and camera switches need it. Neither helper connects to a relay first.
class CallMedia : public ::testing::Test {
 protected:
  void SetUp() override { tixo::platform::setWebRtcEngine(&engine_); }
  // The global engine pointer is withdrawn before engine_ is destroyed. The platform variable is
  // process-wide, so it is cleared here even when a test stops early; otherwise later desktop
  // cases would run as a phone.
  void TearDown() override {
    tixo::platform::setWebRtcEngine(nullptr);
    qunsetenv("TIXO_PLATFORM");
  }

  // Passes null for both text callbacks, since these tests never open a connection. The screen
  // size matters only to cases that check the requested video width.
  std::unique_ptr<Signaling> make(const QString& callType = QStringLiteral("teethtalk"),
                                  QSizeF screen = QSizeF(390, 960)) {
    auto user = std::make_shared<User>(User::Init{.userCode = QStringLiteral("100")});
    return std::make_unique<Signaling>(user, callType, QStringLiteral("call-1"), screen, nullptr, nullptr);
  }

  // Runs createStream to its end.
  tixo::platform::MediaStreamPtr streamOf(Signaling& signaling, const QString& media, bool useScreen) {
    tixo::platform::MediaStreamPtr stream;
    bool done = false;
    // The lambda captures nothing and takes everything as parameters: a coroutine's frame keeps
    // its parameters, whereas captures live in the closure, a temporary that is gone after this
    // statement. The pointers refer to locals that outlast the wait below.
    tixo::detach(
        [](Signaling* s, QString m, bool screen, tixo::platform::MediaStreamPtr* out,
           bool* flag) -> QCoro::Task<> {
          auto opening = s->createStream(m, screen);
          *out = co_await opening;
          *flag = true;
        }(&signaling, media, useScreen, &stream, &done),
        QStringLiteral("test stream"));
    // An EXPECT, because gtest's fatal assertions can only be used in functions that return void.
    EXPECT_TRUE(tixo::test::waitUntil([&] { return done; }));
    return stream;
  }

  // A local stream through an invite (the session set-up opens it).
  void invite(Signaling& signaling, const QString& media) {
    bool done = false;
    tixo::detach(
        [](Signaling* s, QString m, bool* flag) -> QCoro::Task<> {
          auto inviting = s->invite(QStringLiteral("200"), m, false);
          co_await inviting;
          *flag = true;
        }(&signaling, media, &done),
        QStringLiteral("test invite"));
    ASSERT_TRUE(tixo::test::waitUntil([&] { return done; }));
    // The end of the invite alone does not prove that capture worked, and the switches do nothing
    // without a local stream.
    ASSERT_TRUE(signaling.localStream());
  }

  tixo::platform::FakeWebRtcEngine engine_;
};

// The complete audio request, compared as a whole, so a missing or additional key fails too. Only
// the volume differs between cases: 0.7 for voice, 1.0 for video.
Json audioWithVolume(double volume) {
  return Json{
      {"autoGainControl", true},  {"channelCount", 2},   {"echoCancellation", true}, {"latency", 0},
      {"noiseSuppression", true}, {"sampleRate", 48000}, {"sampleSize", 16},         {"volume", volume}};
}

}  // namespace

TEST_F(CallMedia, AVoiceStreamAsksForAudioOnlyAtVolumeSevenTenths) {
  auto signaling = make();
  auto stream = streamOf(*signaling, QStringLiteral("audio"), false);
  ASSERT_TRUE(stream);
  ASSERT_EQ(engine_.userMediaRequests.size(), 1);
  EXPECT_EQ(engine_.userMediaRequests[0], (Json{{"video", false}, {"audio", audioWithVolume(0.7)}}));
  // Voice needs no camera, so the devices must not even be listed.
  EXPECT_EQ(engine_.enumerations, 0);
}

TEST_F(CallMedia, AVideoStreamAsksForTheScreensWidthAtFullVolume) {
  struct Case {
    QSizeF screen;
    int minWidth;
  };
  // The least width is the 640 minimum height times the screen's width over its height, rounded
  // up: 640 * 390 / 960 = 260 exactly, 640 * 960 / 390 = 1575.4 gives 1576, and 640 * 391 / 960 =
  // 260.7 gives 261.
  const QList<Case> cases = {{QSizeF(390, 960), 260}, {QSizeF(960, 390), 1576}, {QSizeF(391, 960), 261}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minWidth);
    // One engine serves all rounds; without this the second round would find two requests and read
    // the first round's.
    engine_.userMediaRequests.clear();
    auto signaling = make(QStringLiteral("facetalk"), c.screen);
    ASSERT_TRUE(streamOf(*signaling, QStringLiteral("video"), false));
    ASSERT_EQ(engine_.userMediaRequests.size(), 1);
    const Json& asked = engine_.userMediaRequests[0];
    EXPECT_EQ(asked["video"],
              (Json{{"mandatory", {{"minWidth", c.minWidth}, {"minHeight", 640}, {"minFrameRate", 24}}},
                    {"facingMode", "user"}}));
    EXPECT_EQ(asked["audio"], audioWithVolume(1.0));
  }
}

TEST_F(CallMedia, WithoutACameraAVideoStreamAsksForAudioOnly) {
  // Replaces the engine's device list with a microphone alone, so there is no video input to find.
  engine_.devices = {{QStringLiteral("mic"), QStringLiteral("audioinput"), QStringLiteral("Microphone")}};
  auto signaling = make(QStringLiteral("facetalk"));
  auto stream = streamOf(*signaling, QStringLiteral("video"), false);
  ASSERT_TRUE(stream);
  EXPECT_EQ(engine_.userMediaRequests[0]["video"], false);
  // The volume follows the media asked for, not what is captured: still 1.0, not the 0.7 of a
  // voice stream.
  EXPECT_EQ(engine_.userMediaRequests[0]["audio"], audioWithVolume(1.0));
  EXPECT_EQ(stream->getVideoTracks().size(), 0);
}

TEST_F(CallMedia, TheScreenIsCapturedOnlyWhenAskedFor) {
  auto signaling = make(QStringLiteral("facetalk"));
  ASSERT_TRUE(streamOf(*signaling, QStringLiteral("video"), true));
  EXPECT_EQ(engine_.displayMediaRequests.size(), 1);
  EXPECT_TRUE(engine_.userMediaRequests.isEmpty());
}

TEST_F(CallMedia, AFailedCaptureGivesNoStreamAndNoLocalStreamReport) {
  engine_.failUserMedia = true;
  auto signaling = make();
  int reported = 0;
  signaling->onLocalStream = [&](tixo::platform::MediaStreamPtr) { ++reported; };
  // A failed capture must end as a null stream, not as an exception: streamOf also expects the
  // coroutine to reach its last line.
  EXPECT_FALSE(streamOf(*signaling, QStringLiteral("audio"), false));
  EXPECT_FALSE(streamOf(*signaling, QStringLiteral("video"), false));
  EXPECT_EQ(reported, 0);
  // The same object then succeeds, which shows that a failure leaves nothing behind and that the
  // report hook was really connected.
  engine_.failUserMedia = false;
  EXPECT_TRUE(streamOf(*signaling, QStringLiteral("audio"), false));
  EXPECT_EQ(reported, 1);
}

TEST_F(CallMedia, OnTheDesktopSwitchSpeakerAnswersFalseYetInvertsTheFlag) {
  auto signaling = make();
  // Without a local stream nothing changes.
  EXPECT_FALSE(signaling->switchSpeaker());
  EXPECT_FALSE(signaling->isSpeakerOn());
  invite(*signaling, QStringLiteral("audio"));
  // The answer and the flag part ways here: both calls return false while the flag goes from false
  // to true and back.
  EXPECT_FALSE(signaling->switchSpeaker());
  EXPECT_TRUE(signaling->isSpeakerOn());
  EXPECT_FALSE(signaling->switchSpeaker());
  EXPECT_FALSE(signaling->isSpeakerOn());
  // The desktop routes nothing.
  EXPECT_TRUE(engine_.lastTrack(QStringLiteral("audio"))->speakerphone.isEmpty());
}

TEST_F(CallMedia, OnAPhoneTheSetUpAndTheSwitchRouteTheSpeaker) {
  qputenv("TIXO_PLATFORM", "android");
  struct Case {
    QString callType;
    bool speakerAfterSetUp;
  };
  // Both rounds invite with "audio", so the differing speaker state comes from the call type, not
  // from the media.
  for (const Case& c : {Case{QStringLiteral("facetalk"), true}, Case{QStringLiteral("teethtalk"), false}}) {
    SCOPED_TRACE(c.callType.toStdString());
    auto signaling = make(c.callType);
    invite(*signaling, QStringLiteral("audio"));
    auto track = engine_.lastTrack(QStringLiteral("audio"));
    // The whole list is compared: the set-up must route the speaker exactly once.
    EXPECT_EQ(track->speakerphone, QList<bool>{c.speakerAfterSetUp});
    EXPECT_EQ(signaling->isSpeakerOn(), c.speakerAfterSetUp);
    // The set-up disables and enables the microphone once.
    EXPECT_EQ(track->enabledChanges, (QList<bool>{false, true}));
    // Here the answer is the new state, unlike on the desktop: a facetalk call starts with true,
    // so the switch returns false.
    EXPECT_EQ(signaling->switchSpeaker(), !c.speakerAfterSetUp);
    EXPECT_EQ(track->speakerphone.last(), !c.speakerAfterSetUp);
  }
}

TEST_F(CallMedia, TheSwitchesActOnTheFirstTracksAndKeepTheirFlags) {
  auto signaling = make(QStringLiteral("facetalk"));
  // Without a stream every switch does nothing.
  signaling->micOn();
  signaling->switchMicState();
  signaling->toggleVideoTransmission();
  signaling->switchCamera();
  signaling->cameraOff();
  EXPECT_FALSE(signaling->getCamState());
  EXPECT_FALSE(signaling->isMicOn() || signaling->isVideoOn() || signaling->isCameraSwitched());

  invite(*signaling, QStringLiteral("video"));
  auto audio = engine_.lastTrack(QStringLiteral("audio"));
  auto video = engine_.lastTrack(QStringLiteral("video"));
  // Fatal, since the lines below dereference both tracks.
  ASSERT_TRUE(audio && video);
  signaling->switchMicState();  // enabled -> disabled
  EXPECT_FALSE(audio->enabled());
  EXPECT_FALSE(signaling->isMicOn());
  signaling->micOn();
  EXPECT_TRUE(audio->enabled());
  EXPECT_TRUE(signaling->isMicOn());
  signaling->toggleVideoTransmission();
  EXPECT_FALSE(video->enabled());
  EXPECT_FALSE(signaling->isVideoOn());
  signaling->toggleVideoTransmission();
  EXPECT_TRUE(signaling->isVideoOn());
  EXPECT_TRUE(signaling->getCamState());
  EXPECT_TRUE(signaling->isCamOn());
  // Acts on the same video track as the toggle, and both camera queries must follow it.
  signaling->cameraOff();
  EXPECT_FALSE(video->enabled());
  EXPECT_FALSE(signaling->isCamOn());
  EXPECT_FALSE(signaling->getCamState());
  signaling->switchCamera();
  // The camera switch may finish after the call returns, so the event loop runs until it is
  // counted. The wait's result is not needed, as the next line checks the count.
  tixo::test::waitUntil([&] { return video->cameraSwitches == 1; });
  EXPECT_EQ(video->cameraSwitches, 1);
  EXPECT_TRUE(signaling->isCameraSwitched());
}

TEST_F(CallMedia, TheConfigurationCarriesTheIceServersFromTheSettings) {
  // Only the form: a STUN entry and a TURN entry over UDP then TCP.
  const Json servers =
      tixo::calls::iceServersFor(QStringLiteral("stun.example"), QStringLiteral("turn.example"),
                                 QStringLiteral("abcdefghij"), QStringLiteral("klmnopqrst"));
  // Array order counts in this comparison: STUN comes first, and UDP precedes TCP inside the
  // single TURN entry.
  EXPECT_EQ(
      servers,
      (Json{{"iceServers", Json::array({{{"urls", "stun:stun.example:19302"}},
                                        {{"urls", Json::array({"turn:turn.example:3478?transport=udp",
                                                               "turn:turn.example:3478?transport=tcp"})},
                                         {"username", "abcdefghij"},
                                         {"credential", "klmnopqrst"}}})}}));
  // Without a credential there is no TURN entry; without hosts nothing.
  EXPECT_EQ(tixo::calls::iceServersFor(QStringLiteral("stun.example"), QStringLiteral("turn.example"),
                                       QStringLiteral("abcdefghij"), {})["iceServers"]
                .size(),
            1u);
  EXPECT_TRUE(tixo::calls::iceServersFor({}, {}, {}, {})["iceServers"].empty());
}
