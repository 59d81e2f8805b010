#pragma once
// The WebRTC engine the calls run on: peer connections made from an ICE
// configuration, local media (microphone, camera, screen) opened under
// constraints, offers, answers and descriptions, ICE candidates in and out,
// remote streams, data channels, device enumeration and speakerphone routing.
//
// The maps (configuration, constraints) are the browser engine's own JSON
// forms: {"iceServers": [{"urls": ..., "username": ..., "credential": ...}]},
// {"audio": {...} | false, "video": {"mandatory": {"minWidth": ...}} | false},
// {"mandatory": {"OfferToReceiveAudio": true, ...}, "optional": [...]}.
// An engine reads what it can carry out and ignores the rest.
//
// Everything here is used on the UI thread: the tasks complete there and the
// handlers and signals are called there, whatever thread the engine works on.
// Failures of an operation throw WebRtcError.
//
// The desktop engine is GStreamer's webrtcbin on libnice
// (platform/webrtc_gst.h); it starts GStreamer on its first use, never at
// program start. Tests install FakeWebRtcEngine (platform/webrtc_fake.h).

#include "foundation/clock.h"
#include "foundation/json.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace tixo::platform {

struct WebRtcError : std::runtime_error {
  using runtime_error::runtime_error;
};

// One ICE candidate as the signaling carries it.
struct RtcIceCandidate {
  QString candidate;  // the "candidate:..." line
  QString sdpMid;
  int sdpMLineIndex = 0;
  tixo::Json toMap() const;  // {"candidate", "sdpMid", "sdpMLineIndex"}
  bool operator==(const RtcIceCandidate&) const = default;
};

struct RtcSessionDescription {
  QString sdp;
  QString type;  // "offer" or "answer"
};

// A capture or playback device: kind "audioinput", "videoinput" or
// "audiooutput".
struct MediaDeviceInfo {
  QString deviceId;
  QString kind;
  QString label;
};

struct RtcDataChannelInit {
  bool ordered = true;
  int maxRetransmits = -1;     // -1: no limit given
  int maxPacketLifeTime = -1;  // -1: no limit given
  QString protocol;
  bool negotiated = false;
  int id = -1;  // -1: chosen by the engine
};

enum class RtcDataChannelState { connecting, open, closing, closed };

// One track of a local or remote stream.
class MediaStreamTrack : public QObject {
  Q_OBJECT
 public:
  ~MediaStreamTrack() override = default;

  virtual QString id() const = 0;
  virtual QString kind() const = 0;  // "audio" or "video"
  virtual bool enabled() const = 0;
  // A disabled local track sends silence (audio) or nothing (video); a
  // disabled remote track is not played or shown.
  virtual void setEnabled(bool enabled) = 0;
  // Ends the track for good (the capture behind it is released once every
  // track of its stream has ended).
  virtual void stop() = 0;
  virtual bool isStopped() const = 0;
  // A camera track moves to the other camera (front, back); false when there
  // is none to move to.
  virtual QCoro::Task<bool> switchCamera() = 0;
  // Routes an audio track to the loudspeaker (true) or the earpiece (false).
  // Phones only: desktop engines have one output and do nothing.
  virtual void enableSpeakerphone(bool on) = 0;

 Q_SIGNALS:
  // A video track's newest picture, for a view to draw (frames that arrive
  // while one waits for the UI thread replace it).
  void videoFrame(const QImage& frame);
  // A remote audio track's decoded samples (interleaved signed 16-bit), only
  // from an engine told to hand them out instead of playing them.
  void audioSamples(const QByteArray& pcm, int sampleRate, int channels);
};

using MediaStreamTrackPtr = std::shared_ptr<MediaStreamTrack>;

class MediaStream : public QObject {
  Q_OBJECT
 public:
  ~MediaStream() override = default;

  virtual QString id() const = 0;
  virtual QList<MediaStreamTrackPtr> getTracks() const = 0;
  QList<MediaStreamTrackPtr> getAudioTracks() const;
  QList<MediaStreamTrackPtr> getVideoTracks() const;
  // Releases the media behind the stream (capture devices, pipelines); its
  // tracks end.
  virtual QCoro::Task<> dispose() = 0;

 Q_SIGNALS:
  // A remote stream gained a track after it was announced.
  void trackAdded(tixo::platform::MediaStreamTrackPtr track);
};

using MediaStreamPtr = std::shared_ptr<MediaStream>;

class RtcDataChannel : public QObject {
  Q_OBJECT
 public:
  ~RtcDataChannel() override = default;

  virtual QString label() const = 0;
  virtual int id() const = 0;
  virtual RtcDataChannelState state() const = 0;
  virtual void send(const QString& text) = 0;
  virtual QCoro::Task<> close() = 0;

 Q_SIGNALS:
  void stateChanged(tixo::platform::RtcDataChannelState state);
  void messageReceived(const QString& text);
};

using RtcDataChannelPtr = std::shared_ptr<RtcDataChannel>;

enum class RtcIceConnectionState { newState, checking, connected, completed, failed, disconnected, closed };

class RtcPeerConnection : public QObject {
  Q_OBJECT
 public:
  ~RtcPeerConnection() override = default;

  // Handlers, called on the UI thread; unset ones are skipped.
  std::function<void(RtcIceCandidate)> onIceCandidate;   // a local candidate was found
  std::function<void(MediaStreamPtr)> onAddStream;       // a remote stream arrived
  std::function<void(MediaStreamPtr)> onRemoveStream;    // a remote stream ended
  std::function<void(RtcDataChannelPtr)> onDataChannel;  // the other side opened a channel
  std::function<void(RtcIceConnectionState)> onIceConnectionState;

  // Sends the stream's tracks on this connection.
  virtual QCoro::Task<> addStream(MediaStreamPtr stream) = 0;
  // constraints: {"mandatory": {"OfferToReceiveAudio", "OfferToReceiveVideo"}}
  // or an empty map.
  virtual QCoro::Task<RtcSessionDescription> createOffer(tixo::Json constraints) = 0;
  // Nothing when the engine makes no answer (no remote offer).
  virtual QCoro::Task<std::optional<RtcSessionDescription>> createAnswer(tixo::Json constraints) = 0;
  virtual QCoro::Task<> setLocalDescription(RtcSessionDescription description) = 0;
  virtual QCoro::Task<> setRemoteDescription(RtcSessionDescription description) = 0;
  // The local description with the candidates found so far written into it,
  // once candidate gathering has completed or `bound` has passed; nothing
  // from an engine that keeps no candidates in the description, or when
  // there is no local description yet.
  virtual QCoro::Task<std::optional<RtcSessionDescription>> gatheredLocalDescription(tixo::Millis bound) {
    Q_UNUSED(bound);
    co_return std::nullopt;
  }
  virtual QCoro::Task<> addCandidate(RtcIceCandidate candidate) = 0;
  virtual QCoro::Task<RtcDataChannelPtr> createDataChannel(QString label, RtcDataChannelInit init) = 0;
  // Ends the connection and releases what it holds; a second call does
  // nothing.
  virtual QCoro::Task<> close() = 0;
};

using RtcPeerConnectionPtr = std::shared_ptr<RtcPeerConnection>;

class WebRtcEngine {
 public:
  virtual ~WebRtcEngine() = default;

  // configuration: {"iceServers": [...], ...}; constraints: {"mandatory": {}}.
  virtual QCoro::Task<RtcPeerConnectionPtr> createPeerConnection(tixo::Json configuration,
                                                                 tixo::Json constraints) = 0;
  // Microphone and camera under {"audio": ..., "video": ...}.
  virtual QCoro::Task<MediaStreamPtr> getUserMedia(tixo::Json constraints) = 0;
  // A capture of the screen (and the microphone when "audio" asks for it).
  virtual QCoro::Task<MediaStreamPtr> getDisplayMedia(tixo::Json constraints) = 0;
  virtual QCoro::Task<QList<MediaDeviceInfo>> enumerateDevices() = 0;
};

// The installed engine, else the desktop engine (made at the first call,
// which is when GStreamer starts).
WebRtcEngine& webRtcEngine();
// Installs an engine (tests); nullptr restores the desktop engine. The caller
// keeps ownership.
void setWebRtcEngine(WebRtcEngine* engine);

// The text forms used in log lines.
QString iceConnectionStateName(RtcIceConnectionState state);
QString dataChannelStateName(RtcDataChannelState state);

}  // namespace tixo::platform
