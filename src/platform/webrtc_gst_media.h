#pragma once
// The GStreamer engine's streams and tracks: local ones over a capture
// pipeline of their own, remote ones over the decoding branches of a peer
// connection's pipeline. Included only by the engine's own sources.

#include "platform/webrtc_gst.h"
#include "platform/webrtc_gst_support.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>

#include <QImage>
#include <QPointer>

#include <mutex>
#include <optional>
#include <vector>

namespace tixo::platform::gst_webrtc {

class GstTrack;

// What a local capture is asked for, read from the constraints.
struct AudioCapture {
  int sampleRate = 48000;
  int channels = 2;
  double volume = 1.0;
  bool echoCancellation = false;
  bool noiseSuppression = false;
  bool autoGainControl = false;
};
struct VideoCapture {
  int width = 640;
  int height = 480;
  int frameRate = 24;
};
// Nothing when the member is absent or false.
std::optional<AudioCapture> audioCaptureOf(const tixo::Json& constraints);
std::optional<VideoCapture> videoCaptureOf(const tixo::Json& constraints);

// The part of a track that GStreamer's threads reach. The UI side (GstTrack)
// holds it; sample callbacks hold it too, so it outlives whichever goes
// first.
struct TrackCore : std::enable_shared_from_this<TrackCore> {
  ~TrackCore();

  QString id;
  QString kind;  // "audio" or "video"
  bool local = false;
  std::atomic<bool> enabled{true};
  std::atomic<bool> stopped{false};
  // The caps every output of a local track carries.
  QString capsText;
  // Mutes a disabled audio track (a reference; may be null).
  GstElement* volume = nullptr;
  // Called once, from a streaming thread, with the first sample (local
  // tracks: the capture works).
  std::function<void()> onFirstSample;
  std::atomic<bool> sawSample{false};

  // The app sources of the peer connections this local track feeds.
  void addOutput(GstAppSrc* source);
  void removeOutput(GstAppSrc* source);
  // A local sample: handed to every output (cheap copies of the buffer).
  void pushToOutputs(GstSample* sample);
  // A picture for the view: kept as the newest and posted once per UI turn.
  void offerFrame(QImage frame);
  // Remote decoded audio: posted to the UI side's audioSamples.
  void offerSamples(QByteArray pcm, int sampleRate, int channels);
  void firstSample();

  // Set and read on the UI thread only.
  QPointer<GstTrack> ui;

 private:
  std::mutex mutex_;
  std::vector<GstAppSrc*> outputs_;  // references
  QImage pendingFrame_;
  bool framePosted_ = false;
};

using TrackCorePtr = std::shared_ptr<TrackCore>;

// Connects an app sink's samples to the core: "push" feeds the outputs,
// "frame" turns BGRx pictures into frames, "samples" hands out S16 audio.
enum class SinkUse { push, frame, samples };
void attachSink(GstElement* appsink, const TrackCorePtr& core, SinkUse use);

class GstTrack final : public MediaStreamTrack {
  Q_OBJECT
 public:
  explicit GstTrack(TrackCorePtr core);
  ~GstTrack() override;

  QString id() const override { return core_->id; }
  QString kind() const override { return core_->kind; }
  bool enabled() const override { return core_->enabled.load(); }
  void setEnabled(bool enabled) override;
  void stop() override;
  bool isStopped() const override { return core_->stopped.load(); }
  QCoro::Task<bool> switchCamera() override;
  void enableSpeakerphone(bool) override {}  // one output on the desktop

  const TrackCorePtr& core() const { return core_; }
  // Called when the track has been stopped (its stream releases the capture
  // once every track has).
  std::function<void()> onStopped;

 private:
  TrackCorePtr core_;
};

// A capture pipeline and its tracks.
class GstLocalStream final : public MediaStream {
  Q_OBJECT
 public:
  GstLocalStream(QString id, GstElement* pipeline, QList<MediaStreamTrackPtr> tracks);
  ~GstLocalStream() override;

  QString id() const override { return id_; }
  QList<MediaStreamTrackPtr> getTracks() const override { return tracks_; }
  QCoro::Task<> dispose() override;

 private:
  void releaseWhenAllStopped();

  QString id_;
  GstElement* pipeline_ = nullptr;  // owned until released
  QList<MediaStreamTrackPtr> tracks_;
};

// The remote tracks of one peer connection, announced as one stream.
class GstRemoteStream final : public MediaStream {
  Q_OBJECT
 public:
  explicit GstRemoteStream(QString id) : id_(std::move(id)) {}

  QString id() const override { return id_; }
  QList<MediaStreamTrackPtr> getTracks() const override { return tracks_; }
  QCoro::Task<> dispose() override;
  void addTrack(MediaStreamTrackPtr track);

 private:
  QString id_;
  QList<MediaStreamTrackPtr> tracks_;
};

// Opens the capture asked for (screen: the screen source instead of the
// camera) and waits until every track has given its first sample. Throws
// WebRtcError when the pipeline does not start or stays silent.
QCoro::Task<MediaStreamPtr> openCapture(const GstWebRtcOptions& options, std::optional<AudioCapture> audio,
                                        std::optional<VideoCapture> video, bool screen);

// Sets a pipeline to NULL off the UI thread (stopping may wait for
// streaming threads), then releases it.
QCoro::Task<> releasePipeline(GstElement* pipeline);
// The same, done at once on the calling thread.
void releasePipelineNow(GstElement* pipeline);

}  // namespace tixo::platform::gst_webrtc
