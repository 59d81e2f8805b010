#pragma once
// The GStreamer engine's peer connection (one pipeline around one webrtcbin)
// and data channel. Included only by the engine's own sources.

#include "platform/webrtc_gst_media.h"

#include <gst/webrtc/webrtc.h>

#include <QList>
#include <QPair>

#include <memory>
#include <vector>

namespace tixo::platform::gst_webrtc {

struct PeerThreadSide;

class GstDataChannel final : public RtcDataChannel, public std::enable_shared_from_this<GstDataChannel> {
  Q_OBJECT
 public:
  // Takes the reference given.
  static std::shared_ptr<GstDataChannel> wrap(GstWebRTCDataChannel* channel);
  ~GstDataChannel() override;

  QString label() const override;
  int id() const override;
  RtcDataChannelState state() const override;
  void send(const QString& text) override;
  QCoro::Task<> close() override;

 private:
  explicit GstDataChannel(GstWebRTCDataChannel* channel) : channel_(channel) {}
  void connectSignals();

  GstWebRTCDataChannel* channel_;
  std::vector<gulong> handlers_;
};

class GstPeerConnection final : public RtcPeerConnection,
                                public std::enable_shared_from_this<GstPeerConnection> {
  Q_OBJECT
 public:
  // Makes the pipeline with the ICE servers of the configuration and starts
  // it. Throws WebRtcError.
  static std::shared_ptr<GstPeerConnection> create(const GstWebRtcOptions& options,
                                                   const tixo::Json& configuration);
  ~GstPeerConnection() override;

  QCoro::Task<> addStream(MediaStreamPtr stream) override;
  QCoro::Task<RtcSessionDescription> createOffer(tixo::Json constraints) override;
  QCoro::Task<std::optional<RtcSessionDescription>> createAnswer(tixo::Json constraints) override;
  QCoro::Task<> setLocalDescription(RtcSessionDescription description) override;
  QCoro::Task<std::optional<RtcSessionDescription>> gatheredLocalDescription(tixo::Millis bound) override;
  QCoro::Task<> setRemoteDescription(RtcSessionDescription description) override;
  QCoro::Task<> addCandidate(RtcIceCandidate candidate) override;
  QCoro::Task<RtcDataChannelPtr> createDataChannel(QString label, RtcDataChannelInit init) override;
  QCoro::Task<> close() override;

  // Called on the UI thread with what GStreamer's threads found.
  void localCandidate(RtcIceCandidate candidate);
  void remoteTrack(TrackCorePtr core, QString streamId);
  void remoteDataChannel(GstWebRTCDataChannel* channel);
  void iceState(int state);

 private:
  GstPeerConnection() = default;
  void connectSignals();
  QCoro::Task<> setDescription(const char* signal, RtcSessionDescription description);
  void addReceiveTransceiver(const QString& kind);
  void disconnectOutputs();

  std::shared_ptr<PeerThreadSide> side_;
  GstElement* pipeline_ = nullptr;  // owned until released
  GstElement* webrtc_ = nullptr;    // borrowed from the pipeline
  std::vector<gulong> handlers_;
  bool closed_ = false;
  // The local tracks sent (their app source in this pipeline).
  std::vector<std::pair<TrackCorePtr, GstAppSrc*>> outputs_;
  QStringList sentKinds_;
  std::shared_ptr<GstRemoteStream> remote_;
  QList<RtcDataChannelPtr> channels_;
};

}  // namespace tixo::platform::gst_webrtc
