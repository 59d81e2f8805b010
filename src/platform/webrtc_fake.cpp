/*
 * Plays the part of a WebRTC engine entirely in memory, with no network, device or thread. The
 * coroutines contain no co_await, so each body runs through without suspending, and failures are
 * thrown from flags a test sets beforehand. Control also flows the other way: a test calls methods
 * such as findCandidate or receiveStream, which invoke the handlers that the code under test
 * installed. The engine keeps shared pointers to the connections and streams it makes, so they can
 * be inspected after the caller has dropped them.
 */
#include "platform/webrtc_fake.h"

namespace tixo::platform {

void FakeMediaTrack::setEnabled(bool enabled) {
  enabled_ = enabled;
  enabledChanges.append(enabled);
}

QCoro::Task<bool> FakeMediaTrack::switchCamera() {
  ++cameraSwitches;
  co_return true;
}

QCoro::Task<> FakeMediaStream::dispose() {
  ++disposals;
  co_return;
}

QCoro::Task<> FakeDataChannel::close() {
  ++closes;
  state_ = RtcDataChannelState::closed;
  co_return;
}

void FakePeerConnection::findCandidate(RtcIceCandidate candidate) {
  // An event fired before its handler is installed is dropped, not queued. The candidates list is
  // not touched either, since it holds only what addCandidate was given.
  if (onIceCandidate) onIceCandidate(std::move(candidate));
}

void FakePeerConnection::receiveStream(MediaStreamPtr stream) {
  if (onAddStream) onAddStream(std::move(stream));
}

void FakePeerConnection::endStream(MediaStreamPtr stream) {
  if (onRemoveStream) onRemoveStream(std::move(stream));
}

void FakePeerConnection::receiveDataChannel(RtcDataChannelPtr channel) {
  if (onDataChannel) onDataChannel(std::move(channel));
}

QCoro::Task<> FakePeerConnection::addStream(MediaStreamPtr stream) {
  calls << QStringLiteral("addStream");
  streams.append(std::move(stream));
  co_return;
}

QCoro::Task<RtcSessionDescription> FakePeerConnection::createOffer(tixo::Json offered) {
  calls << QStringLiteral("createOffer");
  // Recorded before the scripted failure, so a failed attempt still shows its constraints.
  offerConstraints.append(std::move(offered));
  if (failOffer) throw WebRtcError("scripted offer failure");
  co_return RtcSessionDescription{offerSdp, QStringLiteral("offer")};
}

QCoro::Task<std::optional<RtcSessionDescription>> FakePeerConnection::createAnswer(tixo::Json answered) {
  calls << QStringLiteral("createAnswer");
  answerConstraints.append(std::move(answered));
  // No answer is an empty result rather than an exception, so callers take a different path from
  // that of a failed offer.
  if (noAnswer) co_return std::nullopt;
  co_return RtcSessionDescription{answerSdp, QStringLiteral("answer")};
}

QCoro::Task<> FakePeerConnection::setLocalDescription(RtcSessionDescription description) {
  calls << QStringLiteral("setLocalDescription");
  // A scripted failure leaves the call in the log but keeps the earlier localDescription.
  if (failLocalDescription) throw WebRtcError("scripted local description failure");
  localDescription = std::move(description);
  co_return;
}

QCoro::Task<std::optional<RtcSessionDescription>> FakePeerConnection::gatheredLocalDescription(tixo::Millis) {
  // The time bound is ignored and the call is not logged. With gatheredSdp "x" and a local
  // description of type "offer", the result is "x" as an "offer".
  if (!gatheredSdp || !localDescription) co_return std::nullopt;
  co_return RtcSessionDescription{*gatheredSdp, localDescription->type};
}

QCoro::Task<> FakePeerConnection::setRemoteDescription(RtcSessionDescription description) {
  calls << QStringLiteral("setRemoteDescription");
  remoteDescription = std::move(description);
  co_return;
}

QCoro::Task<> FakePeerConnection::addCandidate(RtcIceCandidate candidate) {
  // The log entry must be built first, because the next line moves the candidate away.
  calls << QStringLiteral("addCandidate:") + candidate.candidate;
  candidates.append(std::move(candidate));
  co_return;
}

QCoro::Task<RtcDataChannelPtr> FakePeerConnection::createDataChannel(QString label, RtcDataChannelInit init) {
  calls << QStringLiteral("createDataChannel");
  auto channel = std::make_shared<FakeDataChannel>(std::move(label), init);
  // Test and caller share one channel object. A second createDataChannel replaces this pointer, so
  // only the newest channel is reachable here.
  dataChannel = channel;
  co_return channel;
}

QCoro::Task<> FakePeerConnection::close() {
  calls << QStringLiteral("close");
  closed = true;
  co_return;
}

QCoro::Task<RtcPeerConnectionPtr> FakeWebRtcEngine::createPeerConnection(tixo::Json configuration,
                                                                         tixo::Json constraints) {
  // Thrown before anything is built, so a failed request leaves no entry in connections.
  if (failPeerConnection) throw WebRtcError("scripted connection failure");
  auto connection = std::make_shared<FakePeerConnection>();
  connection->configuration = std::move(configuration);
  connection->constraints = std::move(constraints);
  // The hook runs before the append, so connections does not yet hold this one while the hook
  // scripts it.
  if (onConnectionMade) onConnectionMade(*connection);
  connections.append(connection);
  co_return connection;
}

MediaStreamPtr FakeWebRtcEngine::makeStream(const tixo::Json& constraints, bool screen) {
  QList<MediaStreamTrackPtr> tracks;
  const auto wants = [&](const char* kind) {
    const auto it = constraints.find(kind);
    // Absent, null and false mean not wanted; anything else, even an empty object, means wanted.
    return it != constraints.end() && !it->is_null() && !(it->is_boolean() && !it->get<bool>());
  };
  // One number serves the stream and its tracks: the first stream is stream-1 with audio-1 and
  // video-1.
  const QString n = QString::number(++nextId_);
  if (wants("audio"))
    tracks.append(std::make_shared<FakeMediaTrack>(QStringLiteral("audio-") + n, QStringLiteral("audio")));
  // A screen capture has a video track even if the constraints do not mention video.
  if (wants("video") || screen)
    tracks.append(std::make_shared<FakeMediaTrack>(QStringLiteral("video-") + n, QStringLiteral("video")));
  auto stream = std::make_shared<FakeMediaStream>(QStringLiteral("stream-") + n, tracks);
  streams.append(stream);
  return stream;
}

QCoro::Task<MediaStreamPtr> FakeWebRtcEngine::getUserMedia(tixo::Json constraints) {
  userMediaRequests.append(constraints);
  if (failUserMedia) throw WebRtcError("scripted capture failure");
  co_return makeStream(constraints, false);
}

QCoro::Task<MediaStreamPtr> FakeWebRtcEngine::getDisplayMedia(tixo::Json constraints) {
  displayMediaRequests.append(constraints);
  if (failDisplayMedia) throw WebRtcError("scripted screen capture failure");
  co_return makeStream(constraints, true);
}

QCoro::Task<QList<MediaDeviceInfo>> FakeWebRtcEngine::enumerateDevices() {
  ++enumerations;
  QList<MediaDeviceInfo> listed = devices;  // a copy: co_return moves from what it names
  co_return listed;
}

std::shared_ptr<FakeMediaTrack> FakeWebRtcEngine::lastTrack(const QString& kind) const {
  if (streams.isEmpty()) return nullptr;
  // Only the newest stream is searched, even if an older one has a track of this kind. The
  // downcast relies on the streams holding FakeMediaTrack objects, as makeStream fills them.
  for (const MediaStreamTrackPtr& track : streams.last()->getTracks())
    if (track->kind() == kind) return std::static_pointer_cast<FakeMediaTrack>(track);
  return nullptr;
}

}  // namespace tixo::platform
