// Two client processes call each other through the demo localservice's
// signaling relay on the GStreamer engine: the caller's microphone is a
// 440 Hz tone, the callee's 880 Hz. The callee invites (as the call flow
// has it), the caller answers; each must hear the other's tone for a
// second, and after the caller's "bye" both release their pipelines.

#include "calls/signaling.h"
#include "foundation/async.h"
#include "foundation/settings.h"
#include "media_support.h"
#include "platform/device_info.h"
#include "platform/secure_store.h"
#include "support/local_service_process.h"
#include "support/second_process.h"
#include "support/service_credentials.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace calls_media;
using namespace std::chrono_literals;
using tixo::Json;
using tixo::calls::CallState;
using tixo::calls::SessionPtr;
using tixo::calls::Signaling;
namespace peer = tixo::test::peer;
namespace gst = tixo::platform::gst_webrtc;

namespace {

constexpr char kCaller[] = "100";
constexpr char kCallee[] = "200";
// Both processes build their Signaling with this same id, which lets the caller check the session
// id that the callee's invite produced: "200_" followed by this text.
constexpr char kCallId[] = "0b6f7c1e-2d3a-4e5f-9a8b-7c6d5e4f3a2b";

// One side of the call in this process: the engine with its tone, the
// settings pointing at the relay, and the Signaling object.
struct CallSide {
  // The environment is written before the reload, so the settings pick up the relay's address. The
  // three plugins are registered as plain pointers to members of this object, so it has to stay in
  // place until the destructor takes them back.
  explicit CallSide(int frequency, quint16 signalingPort)
      : engine(tixo::platform::makeGstWebRtcEngine(toneOptions(frequency))) {
    qputenv("TIXO_SIGNALING_HOST", "127.0.0.1");
    qputenv("TIXO_SIGNALING_PORT", QByteArray::number(signalingPort));
    qputenv("TIXO_CA_FILE", TIXO_TEST_CERT_DIR "/ca.pem");
    tixo::settings().reload();
    device.info.computerName = QStringLiteral("CALL-%1").arg(frequency);
    tixo::platform::setDeviceInfoPlugin(&device);
    tixo::platform::setSecureStore(&store);
    tixo::platform::setWebRtcEngine(engine.get());
  }
  // The signaling goes first, while the engine, store and device info it may use are still
  // registered. Only then are the global pointers cleared, before the members they point to are
  // destroyed. The engine is declared first and so dies last, after the listener and the remote
  // stream.
  ~CallSide() {
    signaling.reset();
    tixo::test::presentCredential({});
    tixo::platform::setWebRtcEngine(nullptr);
    tixo::platform::setSecureStore(nullptr);
    tixo::platform::setDeviceInfoPlugin(nullptr);
  }

  // credential: the user's login credential, which the signaling presents.
  void make(const QString& self, const QString& other, const QString& credential) {
    tixo::test::presentCredential(credential);
    auto user = std::make_shared<User>(User::Init{.userCode = self});
    signaling = std::make_unique<Signaling>(
        user, QStringLiteral("teethtalk"), QString::fromLatin1(kCallId), QSizeF(390, 960),
        [this](QString) { opened = true; }, [this](QString text) { closedText = text; });
    signaling->setCallPeer(other);
    // States are kept in order of arrival so that a test can compare the whole sequence. Only the
    // invited side sees Ringing, so in this test the accept runs in the caller's process.
    signaling->onCallState = [this](SessionPtr session, CallState state) {
      states << state;
      sessionId = session->sessionId;
      // The caller's screen answers at once.
      if (state == CallState::CallStateRinging) signaling->accept(session->sessionId);
    };
    signaling->onAddRemoteStream = [this](SessionPtr, tixo::platform::MediaStreamPtr stream) {
      remote = stream;
      const auto tracks = stream->getAudioTracks();
      // A stream without an audio track makes no listener, and hears() then stays false until the
      // wait runs out.
      if (!tracks.isEmpty()) listener = std::make_unique<ToneListener>(tracks.first());
    };
    // Connecting comes last, once the callbacks are set, so no early state or stream is missed.
    // The task is detached: make returns before the relay has answered, and the tests wait for
    // opened or closedText.
    tixo::detach(signaling->connect(), QStringLiteral("test connect"));
  }

  bool hears(int tone) const { return listener && listener->tone() == tone; }

  std::unique_ptr<tixo::platform::WebRtcEngine> engine;
  tixo::platform::FakeDeviceInfo device;
  tixo::platform::MemorySecureStore store;
  std::unique_ptr<Signaling> signaling;
  tixo::platform::MediaStreamPtr remote;
  std::unique_ptr<ToneListener> listener;
  QList<CallState> states;
  QString sessionId;
  bool opened = false;
  QString closedText;
};

}  // namespace

TEST(CallsOverTheRelay, TwoClientsHearEachOthersTonesAndReleaseAfterBye) {
  QTemporaryDir dir;
  tixo::test::LocalServiceProcess service(dir.path(), /*demo=*/true);
  ASSERT_NE(service.signalingPort(), 0) << service.errors().toStdString();

  // The caller is connected before the second process starts, so the invite finds its peer already
  // at the relay.
  CallSide caller(440, service.signalingPort());
  caller.make(kCaller, kCallee, tixo::test::mintCredential(dir.path(), QString::fromLatin1(kCaller)));
  // Waiting for either outcome lets a refused connection fail at once with its closing text
  // instead of running into the time limit.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return caller.opened || !caller.closedText.isEmpty(); }));
  ASSERT_TRUE(caller.opened) << caller.closedText.toStdString();

  // The second process runs the other test in this file by its full name, so renaming that test
  // means changing this string too.
  tixo::test::SecondProcess callee(QStringLiteral("CallsOverTheRelayPeer.CalleeInvitesAndHearsTheCaller"));
  callee.arg(QStringLiteral("port"), service.signalingPort());
  callee.arg(QStringLiteral("credential"),
             tixo::test::mintCredential(dir.path(), QString::fromLatin1(kCallee)).toStdString());
  ASSERT_TRUE(callee.start());
  const auto heard = callee.waitForResult(QStringLiteral("heard"));
  ASSERT_TRUE(heard) << callee.output().toStdString();
  EXPECT_EQ((*heard)["tone"], 440);
  // In the failure text -1 means that no remote audio track came, and 0 that one came but its
  // newest second held no clear tone.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return caller.hears(880); }))
      << "the caller heard " << (caller.listener ? caller.listener->tone() : -1);
  // The invited side's list holds just these two states by now; Connected is checked on the
  // inviting side.
  EXPECT_EQ(caller.states, (QList<CallState>{CallState::CallStateNew, CallState::CallStateRinging}));
  EXPECT_EQ(caller.sessionId, QString::fromLatin1(kCallee) + '_' + kCallId);

  // The caller hangs up: both sides let go of every pipeline.
  tixo::detach(caller.signaling->bye(caller.sessionId), QStringLiteral("test bye"));
  // The callee's pipelines can only be counted in its own process, so the number travels in its
  // report, while the wait below counts the ones here.
  const auto released = callee.waitForResult(QStringLiteral("released"));
  ASSERT_TRUE(released) << callee.output().toStdString();
  EXPECT_EQ((*released)["pipelines"], 0);
  tixo::detach(caller.signaling->close(), QStringLiteral("test close"));
  ASSERT_TRUE(tixo::test::waitUntil([] { return gst::livePipelines() == 0; }));
  ASSERT_TRUE(callee.waitForFinished());
  EXPECT_TRUE(callee.passed()) << callee.output().toStdString();
}

TEST(CallsOverTheRelayPeer, CalleeInvitesAndHearsTheCaller) {
  TIXO_PEER_CASE();
  CallSide callee(880, quint16(peer::arg(QStringLiteral("port")).get<int>()));
  callee.make(kCallee, kCaller,
              QString::fromStdString(peer::arg(QStringLiteral("credential")).get<std::string>()));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return callee.opened || !callee.closedText.isEmpty(); }));
  ASSERT_TRUE(callee.opened) << callee.closedText.toStdString();
  tixo::detach(callee.signaling->invite(QString::fromLatin1(kCaller), QStringLiteral("audio"), false),
               QStringLiteral("test invite"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return callee.hears(440); }))
      << "the callee heard " << (callee.listener ? callee.listener->tone() : -1);
  // This report lets the first process go on. It still waits to hear 880 Hz itself before it sends
  // the bye, so the call can't end while one side is still listening.
  peer::report(QStringLiteral("heard"), Json{{"tone", 440}});
  EXPECT_TRUE(callee.states.contains(CallState::CallStateConnected));
  // The caller's bye ends the session here.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return callee.states.contains(CallState::CallStateBye); }));
  tixo::detach(callee.signaling->close(), QStringLiteral("test close"));
  // The wait's result is ignored on purpose: after a timeout the report still goes out with the
  // pipelines left over, and the first process fails on that number.
  tixo::test::waitUntil([] { return gst::livePipelines() == 0; });
  peer::report(QStringLiteral("released"), Json{{"pipelines", gst::livePipelines()}});
}
