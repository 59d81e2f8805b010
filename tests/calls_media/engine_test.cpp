// The GStreamer engine on its own: captures, and two connections in one
// process that trade offer, answer and candidates by hand.

#include "foundation/async.h"
#include "media_support.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace calls_media;
using namespace std::chrono_literals;
using tixo::Json;
using tixo::platform::MediaStreamPtr;
using tixo::platform::RtcIceCandidate;
using tixo::platform::RtcPeerConnectionPtr;
using tixo::platform::RtcSessionDescription;
using tixo::platform::WebRtcEngine;
namespace gst = tixo::platform::gst_webrtc;

namespace {

// Runs a task to its end on the event loop; its exception text, if any.
template <typename T>
std::optional<T> run(QCoro::Task<T> task, QString* error = nullptr) {
  // Stays empty when the task throws or has not ended when the wait gives up. Callers whose T is a
  // pointer or itself optional therefore check twice: first that there is a result, then that the
  // result holds something.
  std::optional<T> result;
  bool done = false;
  // The lambda captures nothing and takes all it needs as parameters. A coroutine's frame keeps
  // its parameters, but not the lambda object, which is a temporary here and is gone once this
  // statement ends.
  tixo::detach(
      [](QCoro::Task<T> t, std::optional<T>* out, bool* flag, QString* why) -> QCoro::Task<> {
        try {
          // Owned inside the try block, so this task object is destroyed before the flag tells the
          // waiting caller to go on.
          QCoro::Task<T> owned = std::move(t);
          *out = co_await owned;
        } catch (const std::exception& e) {
          // Written only on an exception. A string used for several runs keeps its old text after
          // a success, so clear it before checking it again.
          if (why) *why = QString::fromUtf8(e.what());
        }
        *flag = true;
      }(std::move(task), &result, &done, error),
      QStringLiteral("test task"));
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and works only in
  // functions that return void.
  EXPECT_TRUE(tixo::test::waitUntil([&] { return done; }));
  return result;
}

// The counterpart of run() for tasks without a value, since there is no std::optional<void>. The
// result is false only when the task threw a std::exception; a task that does not end in time is
// recorded as a failure by the EXPECT below.
bool runVoid(QCoro::Task<> task) {
  bool done = false;
  bool ok = true;
  tixo::detach(
      [](QCoro::Task<> t, bool* flag, bool* fine) -> QCoro::Task<> {
        try {
          QCoro::Task<> owned = std::move(t);
          co_await owned;
        } catch (const std::exception&) {
          *fine = false;
        }
        *flag = true;
      }(std::move(task), &done, &ok),
      QStringLiteral("test task"));
  EXPECT_TRUE(tixo::test::waitUntil([&] { return done; }));
  return ok;
}

// Constraints for one audio track and no video track, as the first case of the capture test
// checks.
Json audioOnly() {
  return Json{{"audio", {{"channelCount", 2}, {"sampleRate", 48000}, {"volume", 0.7}}}, {"video", false}};
}

// One side of a hand-wired call.
struct Side {
  // Members are destroyed in reverse order, so the listener, the streams and the connection go
  // before the engine that made them.
  std::unique_ptr<WebRtcEngine> engine;
  MediaStreamPtr local;
  RtcPeerConnectionPtr connection;
  MediaStreamPtr remote;
  std::unique_ptr<ToneListener> listener;
  // Every candidate this side gathered, including those already handed over, so that
  // flushCandidates() can deliver the early ones and a test can look at them.
  QList<RtcIceCandidate> found;
  // Set by the test itself once setRemoteDescription() has succeeded on this side. Until then the
  // other side's candidates wait in its own found list.
  bool remoteSet = false;
};

// A side with a tone of its own: its engine, its local stream and one
// connection without ICE servers; false when a step failed.
bool open(Side& side, const tixo::platform::GstWebRtcOptions& options) {
  // The steps build on each other: the engine makes both the stream and the connection. The stream
  // is not added to the connection here; each test does that with addStream() before it creates an
  // offer or answer.
  side.engine = tixo::platform::makeGstWebRtcEngine(options);
  const Json configuration = Json{{"iceServers", Json::array()}, {"sdpSemantics", "plan-b"}};
  const auto local = run(side.engine->getUserMedia(audioOnly()));
  if (!local || !*local) return false;
  side.local = *local;
  const auto connection =
      run(side.engine->createPeerConnection(configuration, Json{{"mandatory", Json::object()}}));
  if (!connection || !*connection) return false;
  side.connection = *connection;
  return true;
}

// The tests give a 440 and b 880, so a side that heard its own tone instead of the other's would
// fail the comparison.
bool open(Side& side, int toneHz) { return open(side, toneOptions(toneHz)); }

// Wires one direction only: self's candidates go to other, and self's incoming stream gets a
// listener. A full call needs wire(a, b) and wire(b, a), after open() has made both connections
// and before a local description is set. The callbacks hold references, so both sides must outlive
// them.
void wire(Side& self, Side& other) {
  self.connection->onIceCandidate = [&self, &other](RtcIceCandidate c) {
    self.found << c;
    if (other.remoteSet) tixo::detach(other.connection->addCandidate(c), QStringLiteral("test candidate"));
  };
  self.connection->onAddStream = [&self](MediaStreamPtr stream) {
    self.remote = stream;
    for (const auto& track : stream->getAudioTracks()) self.listener = std::make_unique<ToneListener>(track);
  };
}

// Call it once for each direction, directly after setting to.remoteSet. Candidates found before
// that moment are delivered here and later ones by the callback from wire(), so none is left out.
void flushCandidates(Side& from, Side& to) {
  for (const RtcIceCandidate& c : from.found)
    tixo::detach(to.connection->addCandidate(c), QStringLiteral("test candidate"));
}

}  // namespace

TEST(GstEngine, CapturesGiveTheTracksAskedForAndReleaseTheirPipelines) {
  auto engine = tixo::platform::makeGstWebRtcEngine(toneOptions(440));
  // The number of tracks each set of constraints must give, and the exact size of a video frame;
  // the size is unused when video is 0.
  struct Case {
    Json constraints;
    int audio;
    int video;
    QSize frame;
  };
  // Minimum sizes come back as the frame size itself: 260 by 640 asked for gives 260 by 640. Plain
  // "video": true gives 640 by 480.
  const QList<Case> cases = {
      {audioOnly(), 1, 0, {}},
      {Json{{"audio", true},
            {"video", {{"mandatory", {{"minWidth", 260}, {"minHeight", 640}, {"minFrameRate", 24}}}}}},
       1, 1, QSize(260, 640)},
      {Json{{"audio", false}, {"video", true}}, 0, 1, QSize(640, 480)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.constraints.dump());
    QString error;
    const auto stream = run(engine->getUserMedia(c.constraints), &error);
    ASSERT_TRUE(stream && *stream) << error.toStdString();
    EXPECT_EQ((*stream)->getAudioTracks().size(), c.audio);
    EXPECT_EQ((*stream)->getVideoTracks().size(), c.video);
    // One pipeline serves the whole capture, also when it has both an audio and a video track.
    EXPECT_EQ(gst::livePipelines(), 1);
    EXPECT_GT(gst::startMilliseconds(), 0);
    // The local preview shows frames of a video track.
    if (c.video) {
      QImage frame;
      QObject::connect((*stream)->getVideoTracks()[0].get(), &tixo::platform::MediaStreamTrack::videoFrame,
                       [&](const QImage& f) { frame = f; });
      ASSERT_TRUE(tixo::test::waitUntil([&] { return !frame.isNull(); }));
      EXPECT_EQ(frame.size(), c.frame);
    }
    ASSERT_TRUE(runVoid((*stream)->dispose()));
    // Must be back at zero before the next round, which expects exactly one live pipeline again.
    EXPECT_EQ(gst::livePipelines(), 0);
  }
  // Stopping every track releases the capture too.
  const auto stream = run(engine->getUserMedia(audioOnly()));
  ASSERT_TRUE(stream && *stream);
  // Here dispose() is not called. stop() returns nothing to await, so the release is waited for by
  // polling the count.
  for (const auto& track : (*stream)->getTracks()) track->stop();
  ASSERT_TRUE(tixo::test::waitUntil([] { return gst::livePipelines() == 0; }));
}

// The shipped program's sources (the system's microphone and camera): on a
// machine without them GStreamer's stand-ins (a silent test source, a test
// pattern) capture all the same, so a call connects with media both ways.
TEST(GstEngine, TheShippedSourcesCaptureWithOrWithoutADevice) {
  // Default options, unlike the tone options most tests here use. The size of the frames is not
  // checked, only that one arrives.
  auto engine = tixo::platform::makeGstWebRtcEngine(tixo::platform::GstWebRtcOptions{});
  QString error;
  const auto stream =
      run(engine->getUserMedia(
              Json{{"audio", true}, {"video", {{"mandatory", {{"minWidth", 260}, {"minHeight", 640}}}}}}),
          &error);
  ASSERT_TRUE(stream && *stream) << error.toStdString();
  ASSERT_EQ((*stream)->getAudioTracks().size(), 1);
  ASSERT_EQ((*stream)->getVideoTracks().size(), 1);
  QImage frame;
  QObject::connect((*stream)->getVideoTracks()[0].get(), &tixo::platform::MediaStreamTrack::videoFrame,
                   [&](const QImage& f) { frame = f; });
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !frame.isNull(); }));
  ASSERT_TRUE(runVoid((*stream)->dispose()));
  EXPECT_EQ(gst::livePipelines(), 0);

  // A microphone that cannot start: the stand-in tone is captured instead.
  tixo::platform::GstWebRtcOptions missing;
  // The same element name makes the capture throw in the next test. Here audioStandIn names a
  // source that can start, so getUserMedia() succeeds. Only the track count is checked, not the
  // tone itself.
  missing.audioSource = QStringLiteral("no_such_element_here");
  missing.audioProcessing = false;
  missing.audioStandIn = QStringLiteral("audiotestsrc is-live=true wave=sine freq=880 volume=0.5");
  auto standIn = tixo::platform::makeGstWebRtcEngine(missing);
  const auto tone = run(standIn->getUserMedia(audioOnly()), &error);
  ASSERT_TRUE(tone && *tone) << error.toStdString();
  ASSERT_EQ((*tone)->getAudioTracks().size(), 1);
  ASSERT_TRUE(runVoid((*tone)->dispose()));
  EXPECT_EQ(gst::livePipelines(), 0);
}

TEST(GstEngine, ACaptureThatCannotStartThrows) {
  auto options = toneOptions(440);
  options.audioSource = QStringLiteral("no_such_element_here");
  auto engine = tixo::platform::makeGstWebRtcEngine(options);
  QString error;
  const auto stream = run(engine->getUserMedia(audioOnly()), &error);
  // run() turns the exception into an empty result and leaves its text in error.
  EXPECT_FALSE(stream);
  EXPECT_FALSE(error.isEmpty());
  // A failed start must not leave a half-built pipeline counted as live.
  EXPECT_EQ(gst::livePipelines(), 0);
  // Neither audio nor video is no capture at all.
  error.clear();
  // The string was cleared first; otherwise the text of the previous failure would satisfy the
  // check below.
  EXPECT_FALSE(run(engine->getUserMedia(Json{{"audio", false}, {"video", false}}), &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(GstEngine, TheDevicesAreTheConfiguredOnes) {
  auto engine = tixo::platform::makeGstWebRtcEngine(toneOptions(440));
  const auto devices = run(engine->enumerateDevices());
  ASSERT_TRUE(devices);
  ASSERT_EQ(devices->size(), 2);
  // The order counts as well: the video input is the second of the two entries.
  EXPECT_EQ((*devices)[1].kind, QStringLiteral("videoinput"));
}

TEST(GstEngine, TwoConnectionsTradeTonesAndAChannelMessage) {
  Side a;
  Side b;
  for (Side* side : {&a, &b}) {
    ASSERT_TRUE(open(*side, side == &a ? 440 : 880));
  }
  // Both directions are wired before any description is set, so that no candidate or stream
  // arrives without a callback.
  wire(a, b);
  wire(b, a);
  QStringList heardByB;
  // Keeps the channel b was given, so its label can be checked after the message has arrived.
  tixo::platform::RtcDataChannelPtr atB;
  b.connection->onDataChannel = [&](tixo::platform::RtcDataChannelPtr channel) {
    atB = channel;
    QObject::connect(channel.get(), &tixo::platform::RtcDataChannel::messageReceived,
                     [&](const QString& text) { heardByB << text; });
  };
  // The streams are added before the offer and the answer are created, so that the descriptions
  // cover their audio.
  ASSERT_TRUE(runVoid(a.connection->addStream(a.local)));
  ASSERT_TRUE(runVoid(b.connection->addStream(b.local)));
  tixo::platform::RtcDataChannelInit init;
  init.maxRetransmits = 30;
  init.protocol = QStringLiteral("sctp");
  // Only a creates the channel, and does so before the offer, which must then contain an
  // application section. b gets its end through onDataChannel.
  const auto channel = run(a.connection->createDataChannel(QStringLiteral("fileTransfer"), init));
  ASSERT_TRUE(channel && *channel);

  const auto offer = run(a.connection->createOffer(Json::object()));
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->type, QStringLiteral("offer"));
  EXPECT_TRUE(offer->sdp.contains(QStringLiteral("OPUS/48000/2")));
  EXPECT_TRUE(offer->sdp.contains(QStringLiteral("m=application")));
  // The offer is a's local and b's remote description; the answer below goes the opposite way. b
  // can answer only after it has the offer.
  ASSERT_TRUE(runVoid(a.connection->setLocalDescription(*offer)));
  ASSERT_TRUE(runVoid(b.connection->setRemoteDescription(*offer)));
  b.remoteSet = true;
  flushCandidates(a, b);
  const auto answer = run(b.connection->createAnswer(Json::object()));
  // The outer check covers an exception, the inner one a createAnswer() that ended without giving
  // an answer.
  ASSERT_TRUE(answer && *answer);
  ASSERT_TRUE(runVoid(b.connection->setLocalDescription(**answer)));
  ASSERT_TRUE(runVoid(a.connection->setRemoteDescription(**answer)));
  a.remoteSet = true;
  flushCandidates(b, a);

  // Each side hears the other's tone.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return a.listener && b.listener; }));
  // The tones must arrive crossed: a, which sends 440, hears 880, and b, which sends 880, hears
  // 440. The wait before this one ensures that both listeners exist, as they are made only when a
  // remote stream arrives.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return a.listener->tone() == 880 && b.listener->tone() == 440; }))
      << "a heard " << a.listener->tone() << ", b heard " << b.listener->tone();
  EXPECT_FALSE(a.found.isEmpty());
  EXPECT_TRUE(a.found[0].candidate.startsWith(QStringLiteral("candidate:")));
  EXPECT_TRUE(a.found[0].candidate.contains(QStringLiteral("127.0.0.1")));

  // The channel opens and carries a text.
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return (*channel)->state() == tixo::platform::RtcDataChannelState::open; }));
  (*channel)->send(QStringLiteral("안녕"));
  // Delivery goes through the event loop, so the text is waited for. It lies outside ASCII, which
  // also shows that the encoding survives the trip.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !heardByB.isEmpty(); }));
  EXPECT_EQ(heardByB, QStringList{QStringLiteral("안녕")});
  EXPECT_EQ(atB->label(), QStringLiteral("fileTransfer"));

  // A muted track sends silence: b hears no tone from a any more.
  a.local->getAudioTracks()[0]->setEnabled(false);
  // A tone of 0 means that the listener hears none. The track stays in the stream and the
  // connection stays open.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return b.listener->tone() == 0; }));

  // Connections and captures both count as live pipelines, so each side needs both calls before
  // the count can reach zero.
  for (Side* side : {&a, &b}) {
    ASSERT_TRUE(runVoid(side->connection->close()));
    ASSERT_TRUE(runVoid(side->local->dispose()));
  }
  ASSERT_TRUE(runVoid(a.connection->close()));  // a second close does nothing
  EXPECT_EQ(gst::livePipelines(), 0);
}

TEST(GstEngine, TwoConnectionsConnectOnTheCandidatesInsideTheirDescriptions) {
  // No candidate is handed over on its own: each side learns the other's
  // only from the description the other gathered them into.
  Side a;
  Side b;
  for (Side* side : {&a, &b}) {
    ASSERT_TRUE(open(*side, side == &a ? 440 : 880));
    // Wired to itself only to get the onAddStream callback with its listener. The candidate
    // callback is replaced on the next line by one that records and passes nothing on.
    wire(*side, *side);
    side->connection->onIceCandidate = [side](RtcIceCandidate c) { side->found << c; };
    ASSERT_TRUE(runVoid(side->connection->addStream(side->local)));
  }
  // Before a local description there is nothing to give.
  const auto none = run(a.connection->gatheredLocalDescription(tixo::Millis(20)));
  // The call itself succeeds and yields an empty description; it does not throw.
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);

  const auto offer = run(a.connection->createOffer(Json::object()));
  ASSERT_TRUE(offer);
  ASSERT_TRUE(runVoid(a.connection->setLocalDescription(*offer)));
  // b is given this description instead of the plain offer. Its candidate lines are the only way b
  // learns where to reach a.
  const auto gatheredOffer = run(a.connection->gatheredLocalDescription(tixo::Millis(2000)));
  ASSERT_TRUE(gatheredOffer && *gatheredOffer);
  EXPECT_EQ((*gatheredOffer)->type, QStringLiteral("offer"));
  EXPECT_TRUE((*gatheredOffer)->sdp.contains(QStringLiteral("a=candidate:")))
      << (*gatheredOffer)->sdp.toStdString();
  EXPECT_TRUE((*gatheredOffer)->sdp.contains(QStringLiteral("OPUS/48000/2")));
  ASSERT_TRUE(runVoid(b.connection->setRemoteDescription(**gatheredOffer)));
  const auto answer = run(b.connection->createAnswer(Json::object()));
  ASSERT_TRUE(answer && *answer);
  ASSERT_TRUE(runVoid(b.connection->setLocalDescription(**answer)));
  // The same for the way back: a gets the gathered answer, not the one createAnswer() returned.
  const auto gatheredAnswer = run(b.connection->gatheredLocalDescription(tixo::Millis(2000)));
  ASSERT_TRUE(gatheredAnswer && *gatheredAnswer);
  EXPECT_EQ((*gatheredAnswer)->type, QStringLiteral("answer"));
  EXPECT_TRUE((*gatheredAnswer)->sdp.contains(QStringLiteral("a=candidate:")));
  ASSERT_TRUE(runVoid(a.connection->setRemoteDescription(**gatheredAnswer)));

  ASSERT_TRUE(tixo::test::waitUntil([&] { return a.listener && b.listener; }));
  // Tones heard on both sides prove that the candidates inside the descriptions were enough to
  // connect.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return a.listener->tone() == 880 && b.listener->tone() == 440; }))
      << "a heard " << a.listener->tone() << ", b heard " << b.listener->tone();

  for (Side* side : {&a, &b}) {
    ASSERT_TRUE(runVoid(side->connection->close()));
    ASSERT_TRUE(runVoid(side->local->dispose()));
  }
  // A closed connection gives nothing.
  const auto closed = run(a.connection->gatheredLocalDescription(tixo::Millis(20)));
  ASSERT_TRUE(closed);
  // As before a local description was set: an empty result rather than an exception.
  EXPECT_FALSE(*closed);
  EXPECT_EQ(gst::livePipelines(), 0);
}

// Two connections on the shipped program's sources and output (the
// system's devices, or their stand-ins where there are none) connect and
// keep their remote audio playing.
TEST(GstEngine, TheShippedSourcesAndOutputCarryACallWithOrWithoutDevices) {
  Side a;
  Side b;
  tixo::platform::GstWebRtcOptions shipped;
  // The only change to the default options: the connections use the loopback address alone.
  shipped.localAddresses = {QStringLiteral("127.0.0.1")};
  // The full history of states for each side, index 0 for a and 1 for b, recorded from before the
  // negotiation starts.
  QList<tixo::platform::RtcIceConnectionState> states[2];
  for (Side* side : {&a, &b}) {
    ASSERT_TRUE(open(*side, shipped));
    auto* seen = &states[side == &a ? 0 : 1];
    side->connection->onIceConnectionState = [seen](tixo::platform::RtcIceConnectionState s) {
      seen->append(s);
    };
  }
  wire(a, b);
  wire(b, a);
  ASSERT_TRUE(runVoid(a.connection->addStream(a.local)));
  ASSERT_TRUE(runVoid(b.connection->addStream(b.local)));
  const auto offer = run(a.connection->createOffer(Json::object()));
  ASSERT_TRUE(offer);
  ASSERT_TRUE(runVoid(a.connection->setLocalDescription(*offer)));
  ASSERT_TRUE(runVoid(b.connection->setRemoteDescription(*offer)));
  b.remoteSet = true;
  flushCandidates(a, b);
  const auto answer = run(b.connection->createAnswer(Json::object()));
  ASSERT_TRUE(answer && *answer);
  ASSERT_TRUE(runVoid(b.connection->setLocalDescription(**answer)));
  ASSERT_TRUE(runVoid(a.connection->setRemoteDescription(**answer)));
  a.remoteSet = true;
  flushCandidates(b, a);
  // What the sources pick up is unknown, so no tone is compared here; the arrival of one audio
  // track on each side is checked instead.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return a.remote && b.remote; }));
  EXPECT_EQ(a.remote->getAudioTracks().size(), 1);
  EXPECT_EQ(b.remote->getAudioTracks().size(), 1);
  using tixo::platform::RtcIceConnectionState;
  // Looks through the history rather than at the latest state, and accepts either state as a sign
  // that the connection was made.
  auto connected = [&](int i) {
    return states[i].contains(RtcIceConnectionState::connected) ||
           states[i].contains(RtcIceConnectionState::completed);
  };
  ASSERT_TRUE(tixo::test::waitUntil([&] { return connected(0) && connected(1); }));
  // The point: neither side's output fails the connection in this time.
  tixo::test::runEventLoopFor(1s);
  // Covers the whole history, so even a short drop that recovered by itself fails the test.
  for (const auto& seen : states) {
    EXPECT_FALSE(seen.contains(RtcIceConnectionState::failed));
    EXPECT_FALSE(seen.contains(RtcIceConnectionState::disconnected));
  }
  for (Side* side : {&a, &b}) {
    ASSERT_TRUE(runVoid(side->connection->close()));
    ASSERT_TRUE(runVoid(side->local->dispose()));
  }
  EXPECT_EQ(gst::livePipelines(), 0);
}

TEST(GstEngine, GStreamerStartsAtTheFirstOperationNotWhenTheEngineIsMade) {
  auto engine = tixo::platform::makeGstWebRtcEngine(toneOptions(440));
  // Zero means that GStreamer has not been started; after a start the value is above zero.
  EXPECT_EQ(gst::startMilliseconds(), 0);
  // The configured devices need no GStreamer either.
  ASSERT_TRUE(run(engine->enumerateDevices()));
  EXPECT_EQ(gst::startMilliseconds(), 0);
  const auto connection = run(engine->createPeerConnection(Json::object(), Json::object()));
  ASSERT_TRUE(connection && *connection);
  EXPECT_GT(gst::startMilliseconds(), 0);
  // A connection counts as one live pipeline even without a stream, and close() alone releases it.
  EXPECT_EQ(gst::livePipelines(), 1);
  ASSERT_TRUE(runVoid((*connection)->close()));
  EXPECT_EQ(gst::livePipelines(), 0);
}
