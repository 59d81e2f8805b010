// The signaling client's sessions and media: opening the local stream,
// setting up, inviting, answering and ending sessions, and the media
// switches.

#include "calls/signaling.h"
#include "calls/simple_web_socket.h"
#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/platform_kind.h"

#include <QCoreApplication>

namespace tixo::calls {

namespace {

constexpr tixo::Millis kCandidateHold{1000};  // each local candidate leaves a second after it was found
constexpr tixo::Millis kTrackStopDelay{300};  // a disabled local track is stopped this much later
// How long a description waits for the local candidates before it leaves.
constexpr tixo::Millis kGatheringBound{200};

QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace

// Null stands for both no local stream and a stream without an audio track, so callers test a
// single pointer. The stream is read afresh on each call, which means the result follows
// localStream_ when a call replaces or empties it.
platform::MediaStreamTrackPtr Signaling::firstAudioTrack() const {
  if (!localStream_) return nullptr;
  const auto tracks = localStream_->getAudioTracks();
  return tracks.isEmpty() ? nullptr : tracks.first();
}

platform::MediaStreamTrackPtr Signaling::firstVideoTrack() const {
  if (!localStream_) return nullptr;
  const auto tracks = localStream_->getVideoTracks();
  return tracks.isEmpty() ? nullptr : tracks.first();
}

// Any media other than "audio" takes the video branch. A failed capture is logged and comes back
// as null instead of an exception, which lets createSession() try the camera after a failed screen
// capture.
QCoro::Task<platform::MediaStreamPtr> Signaling::createStream(QString media, bool useScreen) {
  // The object can be destroyed while this coroutine is suspended. The guard then turns null, so
  // it is tested after a wait before any member is touched.
  QPointer<Signaling> guard(this);
  platform::WebRtcEngine& engine = platform::webRtcEngine();
  platform::MediaStreamPtr stream;
  if (media == QLatin1String("audio")) {
    tixo::Json constraints = tixo::Json::object();
    constraints["video"] = false;
    constraints["audio"] = audioConstraints(0.7);
    try {
      auto opening = engine.getUserMedia(constraints);
      stream = co_await opening;
    } catch (const std::exception& e) {
      tixoDebugPrint(QStringLiteral("VOIP ") + media + QStringLiteral(" Error:") + errorText(e));
      co_return platform::MediaStreamPtr();
    }
  } else {
    tixo::Json mandatory = tixo::Json::object();
    mandatory["minWidth"] = minimumVideoWidth(screenSize_.width(), screenSize_.height());
    mandatory["minHeight"] = 640;
    mandatory["minFrameRate"] = 24;
    tixo::Json video = tixo::Json::object();
    video["mandatory"] = std::move(mandatory);
    video["facingMode"] = "user";
    tixo::Json constraints = tixo::Json::object();
    constraints["video"] = std::move(video);
    constraints["audio"] = audioConstraints(1.0);
    try {
      auto listing = engine.enumerateDevices();
      const QList<platform::MediaDeviceInfo> devices = co_await listing;
      // Tested before anything is captured, so a call that ended during the listing does not
      // switch the camera on.
      if (!guard) co_return platform::MediaStreamPtr();
      if (useScreen) {
        auto opening = engine.getDisplayMedia(constraints);
        stream = co_await opening;
      } else {
        // Asking for video without a camera would fail the whole request, sound included. With
        // only an "audioinput" device listed, video becomes false and the stream opens with sound
        // alone. Screen capture needs no camera and skips this test.
        const bool camera = std::any_of(
            devices.begin(), devices.end(),
            [](const platform::MediaDeviceInfo& d) { return d.kind == QLatin1String("videoinput"); });
        if (!camera) constraints["video"] = false;
        auto opening = engine.getUserMedia(constraints);
        stream = co_await opening;
      }
    } catch (const std::exception& e) {
      tixoDebugPrint(QStringLiteral("ERR0R: webRTC createStream in Sigaling--") + errorText(e));
      co_return platform::MediaStreamPtr();
    }
  }
  if (!guard) {
    // Nobody is left to use it.
    if (stream) tixo::detach(stream->dispose(), QStringLiteral("signaling stream of a closed call"));
    co_return platform::MediaStreamPtr();
  }
  // The handler runs before createSession() stores the stream, so localStream_ still holds its
  // former value at this point. Nothing after the handler touches a member.
  if (stream && onLocalStream) onLocalStream(stream);
  co_return stream;
}

// Gives null when the owner has gone or no media could be opened, while errors from making the
// connection or adding the stream are thrown to the caller. A session passed in keeps its own ids;
// peerId and sessionId serve only a new one.
QCoro::Task<SessionPtr> Signaling::createSession(SessionPtr given, QString media, QString peerId,
                                                 bool useScreen, QString sessionId) {
  QPointer<Signaling> guard(this);
  SessionPtr session = given;
  if (!session) {
    session = std::make_shared<Session>();
    session->peerId = peerId;
    session->sessionId = sessionId;
  }
  // A data session captures nothing, so it passes over the stream opening, the local stream test
  // and the remote stream handler.
  const bool data = media == QLatin1String("data");
  if (!data) {
    auto opening = createStream(media, useScreen);
    platform::MediaStreamPtr stream = co_await opening;
    if (!guard) co_return SessionPtr();
    if (!stream && useScreen) {
      // A screen that cannot be captured falls back to the camera; the other
      // way round never happens: the screen is shown only when the user
      // chose to show it.
      auto retrying = createStream(media, false);
      stream = co_await retrying;
      if (!guard) co_return SessionPtr();
    }
    // Assigned even when null, so the later test of localStream_ sees the outcome of this opening
    // and not a stream left from before.
    localStream_ = stream;
    if (platform::MediaStreamTrackPtr audio = firstAudioTrack()) {
      audio->setEnabled(false);
      audio->setEnabled(true);
      // The route follows callType_, not the media argument: loudspeaker for a video call, the
      // other output for a voice call. With any other call type the route and isSpeakerOn_ stay as
      // they were.
      if (!platform::isDesktop()) {
        if (callType_ == QLatin1String(kVideoCall)) {
          audio->enableSpeakerphone(true);
          isSpeakerOn_ = true;
        } else if (callType_ == QLatin1String(kVoiceCall)) {
          audio->enableSpeakerphone(false);
          isSpeakerOn_ = false;
        }
      }
    }
  }

  tixo::Json configuration = iceServers_;
  // The code below adds and receives whole streams, which is the plan-b model; WebRTC's unified
  // plan works with single tracks and its native library refuses addStream there.
  configuration["sdpSemantics"] = "plan-b";
  auto making = platform::webRtcEngine().createPeerConnection(configuration, peerConnectionConstraints_);
  platform::RtcPeerConnectionPtr connection = co_await making;
  // The connection came into being after its owner went away and no session holds it yet, so it
  // has to be closed here.
  if (!guard) {
    auto closing = connection->close();
    co_await closing;
    co_return SessionPtr();
  }
  // The session owns the connection and the connection owns these handlers. A strong pointer
  // captured in them would form a cycle that keeps all three alive after the call.
  const std::weak_ptr<Session> weakSession = session;
  if (!data) {
    if (!localStream_) {
      // No media: no session, nothing reported or sent.
      auto closing = connection->close();
      co_await closing;
      co_return SessionPtr();
    }
    // Set before the local stream is added. The guard is tested again after onAddRemoteStream
    // because that handler may destroy this object.
    connection->onAddStream = [guard, weakSession](platform::MediaStreamPtr stream) {
      SessionPtr s = weakSession.lock();
      if (!guard || !s) return;
      if (guard->onAddRemoteStream) guard->onAddRemoteStream(s, stream);
      if (guard) guard->remoteStreams_.append(stream);
    };
    auto adding = connection->addStream(localStream_);
    co_await adding;
    if (!guard) co_return SessionPtr();
  }
  connection->onIceCandidate = [guard, weakSession](platform::RtcIceCandidate candidate) {
    if (guard) guard->localCandidateFound(guard, weakSession, std::move(candidate));
  };
  // The stream is removed by id and not by pointer, so another object standing for the same stream
  // still matches. The owner's handler runs first and may destroy this object, hence the second
  // test.
  connection->onRemoveStream = [guard, weakSession](platform::MediaStreamPtr stream) {
    SessionPtr s = weakSession.lock();
    if (!guard || !s) return;
    if (guard->onRemoveRemoteStream) guard->onRemoveRemoteStream(s, stream);
    if (!guard) return;
    const QString id = stream->id();
    guard->remoteStreams_.removeIf([&id](const platform::MediaStreamPtr& r) { return r->id() == id; });
  };
  connection->onDataChannel = [weakSession](platform::RtcDataChannelPtr channel) {
    // Its state and messages are not used.
    if (SessionPtr s = weakSession.lock()) s->dataChannel = std::move(channel);
  };
  // Stored last, when all handlers are in place. After an early return a session passed in still
  // has the connection it came with.
  session->peerConnection = connection;
  co_return session;
}

// The message is built at once from the session's ids, so the delayed send does not need the
// session any more. Candidates found at 0 ms and 50 ms leave at about 1000 ms and 1050 ms, in the
// order found. If the session is already gone, the candidate is dropped.
void Signaling::localCandidateFound(const QPointer<Signaling>& self, const std::weak_ptr<Session>& session,
                                    platform::RtcIceCandidate candidate) {
  SessionPtr s = session.lock();
  if (!s) return;
  const tixo::Json map = candidate.toMap();
  tixoDebugPrint(QStringLiteral("🧊 ICE candidate: ") + QString::fromStdString(tixo::jsonText(map)));
  // Every candidate waits its own second and leaves on its own.
  tixo::Json data = tixo::Json::object();
  data["to"] = s->peerId.toStdString();
  data["from"] = selfId_.toStdString();
  data["candidate"] = map;
  data["session_id"] = s->sessionId.toStdString();
  // The lambda is mutable because it moves its message out when it fires; it fires only once.
  tixo::Timer::singleShot(kCandidateHold, this, [self, data = std::move(data)]() mutable {
    if (self) self->send("candidate", std::move(data));
  });
}

// Sets up a session, stores it, starts the offer and reports the states New and then Invite. The
// offer is not awaited, so the states do not tell whether it has been sent. A session that fails
// with an exception leads to apologize(); a null one, as when no media opened, ends quietly with
// no state reported.
QCoro::Task<> Signaling::invite(QString peerId, QString media, bool useScreen) {
  QPointer<Signaling> guard(this);
  const QString sessionId = setCreateSessionId();
  SessionPtr session;
  try {
    auto setting = createSession(nullptr, media, peerId, useScreen, sessionId);
    session = co_await setting;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("signaling: the invite's session failed: ") + errorText(e));
    if (guard) apologize();
    co_return;
  }
  if (!guard || !session) co_return;
  // Stored before the offer starts and before any handler runs, so a lookup by session id can find
  // it from then on.
  storeSession(session);
  // Started ahead of the offer because a WebRTC offer covers a data channel only if the channel
  // was created first. QCoro tasks run at once up to their first wait, so this request goes out
  // before createOffer() begins.
  if (media == QLatin1String("data"))
    tixo::detach(openDataChannel(session), QStringLiteral("signaling data channel"));
  tixo::detach(createOffer(session, media), QStringLiteral("signaling offer"));
  if (onCallState) onCallState(session, CallState::CallStateNew);
  // The handler of the first state may have destroyed this object, so the guard is tested before
  // the second.
  if (guard && onCallState) onCallState(session, CallState::CallStateInvite);
}

QCoro::Task<> Signaling::openDataChannel(SessionPtr session) {
  if (!session->peerConnection) co_return;
  platform::RtcDataChannelInit init;
  // Messages arrive in order, and one is given up after 30 retransmissions. WebRTC allows a limit
  // on retransmissions or on lifetime but not both, so the lifetime stays at -1, unset.
  init.ordered = true;
  init.maxRetransmits = 30;
  init.maxPacketLifeTime = -1;
  init.protocol = QStringLiteral("sctp");
  // Not negotiated beforehand: the channel is announced to the other side over the connection,
  // where it surfaces through onDataChannel. WebRTC then picks the id itself.
  init.negotiated = false;
  init.id = 0;
  auto opening = session->peerConnection->createDataChannel(QStringLiteral("fileTransfer"), init);
  platform::RtcDataChannelPtr channel = co_await opening;
  session->dataChannel = channel;
}

void Signaling::accept(const QString& sessionId) {
  SessionPtr session = this->session(sessionId);
  if (!session) return;
  if (callType_ != QLatin1String(kVideoCall) && callType_ != QLatin1String(kVoiceCall)) return;
  // Only the session of this call with its peer is answered.
  if (session->peerId != callPeerId_ || !sessionId.endsWith(QLatin1Char('_') + callId_)) {
    tixoDebugPrint(QStringLiteral("signaling: not answered, not the session of this call: ") + sessionId);
    return;
  }
  tixo::detach(createAnswer(session, callType_), QStringLiteral("signaling answer"));
}

// The order is fixed: create the answer, apply it locally, which starts the candidate gathering,
// wait briefly for candidates, then send. Errors end in the log here and do not reach accept(),
// which runs this detached.
QCoro::Task<> Signaling::createAnswer(SessionPtr session, QString media) {
  QPointer<Signaling> guard(this);
  tixoDebugPrint(QStringLiteral("_createAnswer() session: ") + session->sessionId +
                 QStringLiteral(", media: ") + media);
  try {
    if (!session->peerConnection) throw platform::WebRtcError("the session has no peer connection");
    auto answering = session->peerConnection->createAnswer(constraintsFor(media));
    std::optional<platform::RtcSessionDescription> answer = co_await answering;
    if (!guard) co_return;
    if (!answer) {
      tixoDebugPrint(
          QStringLiteral("_createAnswer() 앤서 생성 실패: RTCSessionDescription 객체가 null입니다."));
      co_return;
    }
    // Adjusted before it is applied, so the connection and the other side work from the same form.
    // The gathered version is read back from the connection and goes through fixSdp() again.
    answer->sdp = fixSdp(answer->sdp);
    auto setting = session->peerConnection->setLocalDescription(*answer);
    co_await setting;
    if (!guard) co_return;
    auto gathering = withGatheredCandidates(session, *answer);
    const platform::RtcSessionDescription sent = co_await gathering;
    if (!guard) co_return;
    sendDescription("answer", *session, sent, media);
    // Sound is switched only after the answer has gone out, so a failure before that leaves the
    // speaker and microphone flags alone.
    if (media == QLatin1String(kVideoCall)) {
      if (!platform::isDesktop()) speakerOn();
      micOn();
    } else if (media == QLatin1String(kVoiceCall)) {
      if (!platform::isDesktop()) speakerOff();
      micOn();
    }
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("_createAnswer() 예외 발생: ") + errorText(e));
  }
}

QCoro::Task<platform::RtcSessionDescription> Signaling::withGatheredCandidates(
    SessionPtr session, platform::RtcSessionDescription set) {
  // The candidates inside the description let the other side start its
  // connectivity checks as soon as the description arrives, instead of a
  // second later with the first "candidate" message; those messages still
  // follow as before, and a candidate the other side already has is a
  // duplicate it ignores.
  if (!session->peerConnection) co_return set;
  auto gathering = session->peerConnection->gatheredLocalDescription(kGatheringBound);
  const std::optional<platform::RtcSessionDescription> gathered = co_await gathering;
  // Falls back to the description already applied when nothing usable was gathered within 200 ms.
  // The type is compared because the connection's local description may have changed during the
  // wait, and an offer must not leave as an answer.
  if (!gathered || gathered->type != set.type || gathered->sdp.isEmpty()) co_return set;
  co_return platform::RtcSessionDescription{fixSdp(gathered->sdp), set.type};
}

// --- ending ---

void Signaling::stopLocalTracksSoon() {
  // Has to run before localStream_ is emptied, since the tracks are found through it;
  // closeSession() and close() both keep that order. Disabling silences the tracks at once, and
  // the actual stop follows 300 ms later.
  if (!localStream_) return;
  for (const platform::MediaStreamTrackPtr& track : localStream_->getTracks()) {
    track->setEnabled(false);
    // Not awaited; the track is stopped even when this object is gone by then.
    tixo::Timer::singleShot(kTrackStopDelay, QCoreApplication::instance(), [track] { track->stop(); });
  }
}

namespace {

// The session's peer connection, then its data channel.
QCoro::Task<> closeConnectionAndChannel(SessionPtr session) {
  // Uses no member of Signaling, so a detached run may outlive that object. The session is held by
  // value and stays alive until both closes are done; a part that was never created is skipped.
  if (platform::RtcPeerConnectionPtr connection = session->peerConnection) {
    auto closing = connection->close();
    co_await closing;
  }
  if (platform::RtcDataChannelPtr channel = session->dataChannel) {
    auto closing = channel->close();
    co_await closing;
  }
}

}  // namespace

// The local stream belongs to the whole object, so ending one session releases it for all.
QCoro::Task<> Signaling::closeSession(SessionPtr session) {
  stopLocalTracksSoon();
  // Emptied before the wait, so a second close during the disposal finds null and does not dispose
  // of the stream again. No member is used after the wait, so no guard is needed.
  if (platform::MediaStreamPtr stream = std::exchange(localStream_, nullptr)) {
    auto releasing = stream->dispose();
    co_await releasing;
  }
  auto closing = closeConnectionAndChannel(std::move(session));
  co_await closing;
}

QCoro::Task<> Signaling::bye(QString sessionId) {
  tixo::Json data = tixo::Json::object();
  data["session_id"] = sessionId.toStdString();
  data["from"] = selfId_.toStdString();
  // Sent before the lookup, so the other side hears of the end even when no such session is held
  // here.
  send("bye", std::move(data));
  SessionPtr session = this->session(sessionId);
  if (!session) co_return;
  auto closing = closeSession(session);
  co_await closing;
}

QCoro::Task<> Signaling::close() {
  QPointer<Signaling> guard(this);
  stopLocalTracksSoon();
  if (platform::MediaStreamPtr stream = std::exchange(localStream_, nullptr)) {
    auto releasing = stream->dispose();
    co_await releasing;
    // Unlike closeSession(), this goes on to read sessions_ and socket_, so it must stop if the
    // object went away during the disposal.
    if (!guard) co_return;
  }
  // The sessions close side by side, none waiting for another.
  const std::vector<SessionPtr> ending = std::exchange(sessions_, {});
  for (const SessionPtr& session : ending)
    tixo::detach(closeConnectionAndChannel(session), QStringLiteral("signaling session close"));
  // The socket closes without waiting for the sessions, which finish on their own.
  if (socket_) socket_->close();
}

// --- media operations ---

void Signaling::micOn() {
  // The flag changes only together with a real track; without one, isMicOn_ keeps its value. The
  // speaker functions below follow the same rule.
  if (platform::MediaStreamTrackPtr audio = firstAudioTrack()) {
    audio->setEnabled(true);
    isMicOn_ = true;
  }
}

void Signaling::speakerOn() {
  if (platform::isDesktop()) return;
  if (platform::MediaStreamTrackPtr audio = firstAudioTrack()) {
    audio->enableSpeakerphone(true);
    isSpeakerOn_ = true;
  }
}

void Signaling::speakerOff() {
  if (platform::isDesktop()) return;
  if (platform::MediaStreamTrackPtr audio = firstAudioTrack()) {
    audio->enableSpeakerphone(false);
    isSpeakerOn_ = false;
  }
}

void Signaling::switchMicState() {
  if (platform::MediaStreamTrackPtr audio = firstAudioTrack()) {
    audio->setEnabled(!audio->enabled());
    // Read back from the track and not flipped on its own, so a flag that had drifted is
    // corrected: with the track disabled but the flag true, the switch enables the track and the
    // flag stays true.
    isMicOn_ = audio->enabled();
  }
}

void Signaling::toggleVideoTransmission() {
  if (platform::MediaStreamTrackPtr video = firstVideoTrack()) {
    // Turns the sending of video on or off without stopping the track. isCamOn_ is left alone here
    // and catches up at the next getCamState().
    video->setEnabled(!video->enabled());
    isVideoOn_ = video->enabled();
  }
}

// Returns the speaker's new state. False also covers no stream, no audio track and a desktop, so
// false alone does not prove that the speaker was switched off.
bool Signaling::switchSpeaker() {
  if (!localStream_) return false;
  isSpeakerOn_ = !isSpeakerOn_;
  platform::MediaStreamTrackPtr audio = firstAudioTrack();
  if (!audio || platform::isDesktop()) return false;
  audio->enableSpeakerphone(isSpeakerOn_);
  return isSpeakerOn_;
}

void Signaling::switchCamera() {
  platform::MediaStreamTrackPtr video = firstVideoTrack();
  if (!video) return;
  tixo::detach(video->switchCamera(), QStringLiteral("signaling camera switch"));
  // Flips when the switch is requested, not when the device has carried it out.
  isCameraSwitched_ = !isCameraSwitched_;
}

void Signaling::cameraOff() {
  // Works one way only: a repeated call leaves the video disabled, unlike
  // toggleVideoTransmission().
  if (platform::MediaStreamTrackPtr video = firstVideoTrack()) {
    video->setEnabled(false);
    isCamOn_ = false;
  }
}

// Besides answering, this brings isCamOn_ in line with the track. Without a video track it returns
// false and leaves the flag as it was.
bool Signaling::getCamState() {
  platform::MediaStreamTrackPtr video = firstVideoTrack();
  if (!video) return false;
  isCamOn_ = video->enabled();
  return isCamOn_;
}

}  // namespace tixo::calls
