/*
 * Holds the engine-independent part of the WebRTC layer: candidate serialisation, track filtering
 * by kind, state names and the choice of engine. Callers reach an engine through webRtcEngine(),
 * which prefers the installed one and otherwise builds the GStreamer one.
 */
#include "platform/webrtc.h"

#include "platform/webrtc_gst.h"

namespace tixo::platform {

tixo::Json RtcIceCandidate::toMap() const {
  tixo::Json map = tixo::Json::object();
  map["sdpMLineIndex"] = sdpMLineIndex;
  map["sdpMid"] = sdpMid.toStdString();
  map["candidate"] = candidate.toStdString();
  return map;
}

// The result is a snapshot that shares ownership of the tracks; one added to the stream later does
// not appear in it.
QList<MediaStreamTrackPtr> MediaStream::getAudioTracks() const {
  QList<MediaStreamTrackPtr> audio;
  for (const MediaStreamTrackPtr& track : getTracks())
    if (track->kind() == QLatin1String("audio")) audio.append(track);
  return audio;
}

QList<MediaStreamTrackPtr> MediaStream::getVideoTracks() const {
  QList<MediaStreamTrackPtr> video;
  for (const MediaStreamTrackPtr& track : getTracks())
    if (track->kind() == QLatin1String("video")) video.append(track);
  return video;
}

namespace {

// Returns a reference to the pointer itself, so that setWebRtcEngine() can assign through it.
WebRtcEngine*& engineOverride() {
  static WebRtcEngine* engine = nullptr;
  return engine;
}

}  // namespace

WebRtcEngine& webRtcEngine() {
  // Tested before the static below is reached, so while an engine is installed no desktop engine
  // gets built.
  if (WebRtcEngine* installed = engineOverride()) return *installed;
  // Made at the first call; it lives as long as the process.
  static WebRtcEngine* desktop = makeGstWebRtcEngine().release();
  return *desktop;
}

void setWebRtcEngine(WebRtcEngine* engine) { engineOverride() = engine; }

QString iceConnectionStateName(RtcIceConnectionState state) {
  switch (state) {
    case RtcIceConnectionState::newState:
      return QStringLiteral("new");
    case RtcIceConnectionState::checking:
      return QStringLiteral("checking");
    case RtcIceConnectionState::connected:
      return QStringLiteral("connected");
    case RtcIceConnectionState::completed:
      return QStringLiteral("completed");
    case RtcIceConnectionState::failed:
      return QStringLiteral("failed");
    case RtcIceConnectionState::disconnected:
      return QStringLiteral("disconnected");
    case RtcIceConnectionState::closed:
      return QStringLiteral("closed");
  }
  // Reached only by a value outside the enumeration. With no default case above, compilers can
  // warn when a new state lacks a name.
  return QStringLiteral("unknown");
}

QString dataChannelStateName(RtcDataChannelState state) {
  switch (state) {
    case RtcDataChannelState::connecting:
      return QStringLiteral("connecting");
    case RtcDataChannelState::open:
      return QStringLiteral("open");
    case RtcDataChannelState::closing:
      return QStringLiteral("closing");
    case RtcDataChannelState::closed:
      return QStringLiteral("closed");
  }
  return QStringLiteral("unknown");
}

}  // namespace tixo::platform
