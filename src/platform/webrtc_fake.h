#pragma once
// A scriptable WebRTC engine for tests: it records what it is asked (media
// constraints, peer-connection configurations, every call on a connection
// in order) and answers from its script; a test drives a connection's
// events (local candidates, remote streams, channels) by hand.

#include "platform/webrtc.h"

#include <QStringList>

namespace tixo::platform {

class FakeMediaTrack final : public MediaStreamTrack {
  Q_OBJECT
 public:
  FakeMediaTrack(QString id, QString kind) : id_(std::move(id)), kind_(std::move(kind)) {}

  QString id() const override { return id_; }
  QString kind() const override { return kind_; }
  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override;
  void stop() override { stopped_ = true; }
  bool isStopped() const override { return stopped_; }
  QCoro::Task<bool> switchCamera() override;
  void enableSpeakerphone(bool on) override { speakerphone.append(on); }

  // Every enabled state set, in order; every routing asked; camera switches.
  QList<bool> enabledChanges;
  QList<bool> speakerphone;
  int cameraSwitches = 0;

 private:
  QString id_;
  QString kind_;
  bool enabled_ = true;
  bool stopped_ = false;
};

class FakeMediaStream final : public MediaStream {
  Q_OBJECT
 public:
  FakeMediaStream(QString id, QList<MediaStreamTrackPtr> tracks)
      : id_(std::move(id)), tracks_(std::move(tracks)) {}

  QString id() const override { return id_; }
  QList<MediaStreamTrackPtr> getTracks() const override { return tracks_; }
  QCoro::Task<> dispose() override;

  int disposals = 0;

 private:
  QString id_;
  QList<MediaStreamTrackPtr> tracks_;
};

class FakeDataChannel final : public RtcDataChannel {
  Q_OBJECT
 public:
  FakeDataChannel(QString label, RtcDataChannelInit channelInit)
      : init(channelInit), label_(std::move(label)) {}

  QString label() const override { return label_; }
  int id() const override { return init.id; }
  RtcDataChannelState state() const override { return state_; }
  void send(const QString& text) override { sent.append(text); }
  QCoro::Task<> close() override;

  RtcDataChannelInit init;
  QStringList sent;
  int closes = 0;

 private:
  QString label_;
  RtcDataChannelState state_ = RtcDataChannelState::connecting;
};

class FakePeerConnection final : public RtcPeerConnection {
  Q_OBJECT
 public:
  // What was asked, in order: "addStream", "createOffer", "createAnswer",
  // "setLocalDescription", "setRemoteDescription", "addCandidate:<line>",
  // "createDataChannel", "close".
  QStringList calls;
  tixo::Json configuration;
  tixo::Json constraints;
  QList<tixo::Json> offerConstraints;
  QList<tixo::Json> answerConstraints;
  std::optional<RtcSessionDescription> localDescription;
  std::optional<RtcSessionDescription> remoteDescription;
  QList<RtcIceCandidate> candidates;  // added by addCandidate
  QList<MediaStreamPtr> streams;      // added by addStream
  std::shared_ptr<FakeDataChannel> dataChannel;
  bool closed = false;

  // The script.
  QString offerSdp = QStringLiteral("v=0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\n");
  QString answerSdp = QStringLiteral("v=0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\n");
  bool noAnswer = false;   // createAnswer gives nothing
  bool failOffer = false;  // createOffer throws
  bool failLocalDescription = false;
  // What gatheredLocalDescription gives once a local description is set:
  // this text under the set description's type; unset, nothing (as an
  // engine that keeps no candidates in the description).
  std::optional<QString> gatheredSdp;

  // Driving the connection's events.
  void findCandidate(RtcIceCandidate candidate);
  void receiveStream(MediaStreamPtr stream);
  void endStream(MediaStreamPtr stream);
  void receiveDataChannel(RtcDataChannelPtr channel);

  QCoro::Task<> addStream(MediaStreamPtr stream) override;
  QCoro::Task<RtcSessionDescription> createOffer(tixo::Json constraints) override;
  QCoro::Task<std::optional<RtcSessionDescription>> createAnswer(tixo::Json constraints) override;
  QCoro::Task<> setLocalDescription(RtcSessionDescription description) override;
  QCoro::Task<std::optional<RtcSessionDescription>> gatheredLocalDescription(tixo::Millis bound) override;
  QCoro::Task<> setRemoteDescription(RtcSessionDescription description) override;
  QCoro::Task<> addCandidate(RtcIceCandidate candidate) override;
  QCoro::Task<RtcDataChannelPtr> createDataChannel(QString label, RtcDataChannelInit init) override;
  QCoro::Task<> close() override;
};

class FakeWebRtcEngine final : public WebRtcEngine {
 public:
  // A microphone and a camera unless a test says otherwise.
  QList<MediaDeviceInfo> devices{
      {QStringLiteral("mic"), QStringLiteral("audioinput"), QStringLiteral("Microphone")},
      {QStringLiteral("cam"), QStringLiteral("videoinput"), QStringLiteral("Camera")}};
  bool failUserMedia = false;
  bool failDisplayMedia = false;
  bool failPeerConnection = false;
  // Called with each connection made, before it is handed out (to script it).
  std::function<void(FakePeerConnection&)> onConnectionMade;

  // What was asked.
  QList<tixo::Json> userMediaRequests;
  QList<tixo::Json> displayMediaRequests;
  QList<std::shared_ptr<FakePeerConnection>> connections;
  QList<std::shared_ptr<FakeMediaStream>> streams;
  int enumerations = 0;

  QCoro::Task<RtcPeerConnectionPtr> createPeerConnection(tixo::Json configuration,
                                                         tixo::Json constraints) override;
  QCoro::Task<MediaStreamPtr> getUserMedia(tixo::Json constraints) override;
  QCoro::Task<MediaStreamPtr> getDisplayMedia(tixo::Json constraints) override;
  QCoro::Task<QList<MediaDeviceInfo>> enumerateDevices() override;

  // The first audio or video track of the newest stream handed out.
  std::shared_ptr<FakeMediaTrack> lastTrack(const QString& kind) const;

 private:
  MediaStreamPtr makeStream(const tixo::Json& constraints, bool screen);
  int nextId_ = 0;
};

}  // namespace tixo::platform
