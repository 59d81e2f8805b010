/*
 * Captures local media and carries samples from GStreamer's threads to peer connections and to the
 * UI. openCapture turns parsed constraints into a pipeline description, ties each app sink to a
 * TrackCore, and waits for first samples, an error or a time limit before wrapping the cores in
 * tracks and a stream. While it runs, newSample passes each sample to the core, which copies it to
 * the connections' app sources or posts it to the UI thread. A mutex guards the core's outputs and
 * pending frame, and atomics hold its flags. A stream's pipeline pointer is exchanged for null on
 * release, so it is released once.
 */
#include "platform/webrtc_gst_media.h"

#include "foundation/async.h"
#include "foundation/checked_number.h"
#include "foundation/clock.h"
#include "foundation/debug_channels.h"

#include <QPromise>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>

namespace tixo::platform::gst_webrtc {

namespace {

// A member of a constraint map, looked for at its top and in "mandatory".
const tixo::Json* constraint(const tixo::Json& map, const char* key) {
  if (!map.is_object()) return nullptr;
  // The top level wins over "mandatory", even when its value is null. The pointer returned points
  // into the map and lasts no longer than it.
  if (auto it = map.find(key); it != map.end()) return &*it;
  if (auto m = map.find("mandatory"); m != map.end() && m->is_object()) {
    if (auto it = m->find(key); it != m->end()) return &*it;
  }
  return nullptr;
}

double numberOf(const tixo::Json& map, const char* key, double fallback) {
  const tixo::Json* value = constraint(map, key);
  if (!value) return fallback;
  if (value->is_number()) return value->get<double>();
  // {"ideal": n} or {"min": n} forms.
  if (value->is_object()) {
    // The order decides when several forms are present: {"ideal": 640, "min": 320} gives 320.
    for (const char* form : {"exact", "min", "ideal"}) {
      if (auto it = value->find(form); it != value->end() && it->is_number()) return it->get<double>();
    }
  }
  return fallback;
}

bool flagOf(const tixo::Json& map, const char* key, bool fallback) {
  const tixo::Json* value = constraint(map, key);
  // Only a plain boolean counts; an object or a number gives the fallback.
  return value && value->is_boolean() ? value->get<bool>() : fallback;
}

// The page asks for these: a number beyond int reads as not asked.
int wholeOf(const tixo::Json& map, const char* key, int fallback) {
  return tixo::checkedInt(numberOf(map, key, fallback)).value_or(fallback);
}

// A side in pixels: even, at least floor, at most a side no camera has (so
// the rounding up never overflows).
int evenAtLeast(double value, int floor) {
  constexpr int kLargestSide = 1 << 15;
  // With a floor of 16, 5 gives 16, 639.2 gives 640 and 641 gives 642. I420 halves both sides for
  // its colour planes, hence the even result. The upper limit is itself even, so nothing is added
  // to it.
  const int n = std::clamp(tixo::checkedInt(std::ceil(value)).value_or(floor), floor, kLargestSide);
  return n + (n % 2);
}

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

}  // namespace

std::optional<AudioCapture> audioCaptureOf(const tixo::Json& constraints) {
  if (!constraints.is_object()) return std::nullopt;
  const auto it = constraints.find("audio");
  // Absent, null and false mean no audio. Any other value that is not an object, such as true,
  // means audio with the default settings.
  if (it == constraints.end() || it->is_null() || (it->is_boolean() && !it->get<bool>())) return std::nullopt;
  AudioCapture capture;
  if (!it->is_object()) return capture;
  const tixo::Json& audio = *it;
  capture.sampleRate = wholeOf(audio, "sampleRate", capture.sampleRate);
  // A rate outside the four is replaced, not rounded to the nearest: 44100 becomes 48000.
  if (capture.sampleRate != 8000 && capture.sampleRate != 16000 && capture.sampleRate != 32000 &&
      capture.sampleRate != 48000)
    capture.sampleRate = 48000;  // the rates the audio processing takes
  // Out of range counts are pulled in, so 6 gives 2 and 0 gives 1.
  capture.channels = std::clamp(wholeOf(audio, "channelCount", capture.channels), 1, 2);
  capture.volume = std::clamp(numberOf(audio, "volume", capture.volume), 0.0, 1.0);
  capture.echoCancellation = flagOf(audio, "echoCancellation", false);
  capture.noiseSuppression = flagOf(audio, "noiseSuppression", false);
  capture.autoGainControl = flagOf(audio, "autoGainControl", false);
  return capture;
}

std::optional<VideoCapture> videoCaptureOf(const tixo::Json& constraints) {
  if (!constraints.is_object()) return std::nullopt;
  const auto it = constraints.find("video");
  if (it == constraints.end() || it->is_null() || (it->is_boolean() && !it->get<bool>())) return std::nullopt;
  VideoCapture capture;
  if (!it->is_object()) return capture;
  const tixo::Json& video = *it;
  // The inner lookup is the fallback of the outer one, so minWidth beats width, which beats the
  // default. A minWidth of 1279 gives 1280.
  capture.width = evenAtLeast(numberOf(video, "minWidth", numberOf(video, "width", capture.width)), 16);
  capture.height = evenAtLeast(numberOf(video, "minHeight", numberOf(video, "height", capture.height)), 16);
  const double frameRate = numberOf(video, "minFrameRate", numberOf(video, "frameRate", capture.frameRate));
  // 29.97 becomes 30, 0 becomes 1 and 120 becomes 60.
  capture.frameRate = std::clamp(tixo::checkedInt(std::ceil(frameRate)).value_or(capture.frameRate), 1, 60);
  return capture;
}

// --- track core ---

TrackCore::~TrackCore() {
  // The core owns one reference to each output and one to the volume element. No lock is needed,
  // since the last shared pointer is gone by now.
  for (GstAppSrc* source : outputs_) gst_object_unref(source);
  if (volume) gst_object_unref(volume);
}

void TrackCore::addOutput(GstAppSrc* source) {
  // The reference is taken before the source is listed, so a streaming thread finds only sources
  // the core holds.
  gst_object_ref(source);
  std::lock_guard lock(mutex_);
  outputs_.push_back(source);
}

void TrackCore::removeOutput(GstAppSrc* source) {
  GstAppSrc* removed = nullptr;
  {
    std::lock_guard lock(mutex_);
    const auto it = std::find(outputs_.begin(), outputs_.end(), source);
    // Removing a source that is not listed does nothing, so a repeated removal does not drop a
    // second reference.
    if (it == outputs_.end()) return;
    removed = *it;
    outputs_.erase(it);
  }
  // Released outside the lock, because dropping the last reference can run the element's teardown.
  gst_object_unref(removed);
}

void TrackCore::pushToOutputs(GstSample* sample) {
  if (stopped.load()) return;
  // A disabled video track sends nothing; a disabled audio track's volume
  // element already makes silence.
  if (kind == QLatin1String("video") && !enabled.load()) return;
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  if (!buffer) return;
  // Held over the whole loop, so once removeOutput returns no push to that source is still
  // running.
  std::lock_guard lock(mutex_);
  for (GstAppSrc* source : outputs_) {
    // The memory is shared; each connection's pipeline stamps its own times.
    GstBuffer* copy = gst_buffer_copy(buffer);
    GST_BUFFER_PTS(copy) = GST_CLOCK_TIME_NONE;
    GST_BUFFER_DTS(copy) = GST_CLOCK_TIME_NONE;
    // The app source takes ownership of the copy, so it is not released here. The result is
    // ignored, so one connection that refuses data does not keep it from the others.
    gst_app_src_push_buffer(source, copy);
  }
}

void TrackCore::offerFrame(QImage frame) {
  {
    std::lock_guard lock(mutex_);
    pendingFrame_ = std::move(frame);
    // While a post is waiting, a new frame just replaces the pending one. Three frames arriving
    // before the UI thread gets to run cause one signal, carrying the third.
    if (framePosted_) return;
    framePosted_ = true;
  }
  postToUi([core = shared_from_this()] {
    QImage newest;
    {
      std::lock_guard lock(core->mutex_);
      // Taking the frame and clearing the flag happen under one lock. Otherwise a frame could
      // arrive in between, see the flag still set and be left without a post to deliver it.
      newest = std::move(core->pendingFrame_);
      core->pendingFrame_ = QImage();
      core->framePosted_ = false;
    }
    // Emitted after the lock is released, so a slow slot does not hold up the streaming thread.
    if (core->ui && !newest.isNull()) Q_EMIT core->ui->videoFrame(newest);
  });
}

void TrackCore::offerSamples(QByteArray pcm, int sampleRate, int channels) {
  // Unlike frames, every block is posted in turn, since skipping one would leave a gap in the
  // sound.
  postToUi([core = shared_from_this(), pcm = std::move(pcm), sampleRate, channels] {
    if (core->ui) Q_EMIT core->ui->audioSamples(pcm, sampleRate, channels);
  });
}

void TrackCore::firstSample() {
  // The exchange lets one caller through, even when two sinks of the same track deliver on
  // different threads.
  if (sawSample.exchange(true)) return;
  if (onFirstSample) onFirstSample();
}

namespace {

// Ties an app sink to its track. The shared pointer keeps the core alive for as long as the sink
// can call back.
struct SinkLink {
  TrackCorePtr core;
  SinkUse use;
};

// Gives 0 when the caps or the field are missing; the frame case below rejects that as a size.
int capsInt(GstCaps* caps, const char* field) {
  int value = 0;
  if (caps && gst_caps_get_size(caps) > 0)
    gst_structure_get_int(gst_caps_get_structure(caps, 0), field, &value);
  return value;
}

GstFlowReturn newSample(GstAppSink* sink, gpointer userData) {
  const auto* link = static_cast<const SinkLink*>(userData);
  GstSample* sample = gst_app_sink_pull_sample(sink);
  // No sample is available when the sink is at its end or shutting down, which is not an error for
  // the pipeline.
  if (!sample) return GST_FLOW_OK;
  TrackCore& core = *link->core;
  // Reported before the enabled and stopped checks, so a capture counts as started even if its
  // track is already disabled.
  core.firstSample();
  switch (link->use) {
    case SinkUse::push:
      core.pushToOutputs(sample);
      break;
    case SinkUse::frame: {
      GstCaps* caps = gst_sample_get_caps(sample);
      const int width = capsInt(caps, "width");
      const int height = capsInt(caps, "height");
      GstBuffer* buffer = gst_sample_get_buffer(sample);
      GstMapInfo map;
      if (width > 0 && height > 0 && buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        // The row length comes from the buffer size, which allows for padded rows: 1228800 bytes
        // at 480 rows give 2560, just the 640 * 4 that a width of 640 needs. Shorter rows are
        // rejected below.
        const qsizetype stride = qsizetype(map.size) / height;
        if (stride >= qsizetype(width) * 4 && core.enabled.load()) {
          // BGRx in memory is Qt's RGB32 on a little-endian machine.
          QImage frame(map.data, width, height, stride, QImage::Format_RGB32);
          // The image only wraps the mapped memory, which is unmapped right after, so the frame
          // must be a deep copy.
          core.offerFrame(frame.copy());
        }
        gst_buffer_unmap(buffer, &map);
      }
      break;
    }
    case SinkUse::samples: {
      GstCaps* caps = gst_sample_get_caps(sample);
      const int rate = capsInt(caps, "rate");
      const int channels = capsInt(caps, "channels");
      GstBuffer* buffer = gst_sample_get_buffer(sample);
      GstMapInfo map;
      if (buffer && core.enabled.load() && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        // This constructor copies the bytes, so they outlive the unmap.
        core.offerSamples(QByteArray(reinterpret_cast<const char*>(map.data), qsizetype(map.size)), rate,
                          channels);
        gst_buffer_unmap(buffer, &map);
      }
      break;
    }
  }
  gst_sample_unref(sample);
  return GST_FLOW_OK;
}

void freeSinkLink(gpointer userData) { delete static_cast<SinkLink*>(userData); }

}  // namespace

void attachSink(GstElement* appsink, const TrackCorePtr& core, SinkUse use) {
  GstAppSink* sink = GST_APP_SINK(appsink);
  gst_app_sink_set_emit_signals(sink, FALSE);
  // Samples are handed over as they arrive instead of waiting for their time on the pipeline
  // clock.
  g_object_set(appsink, "sync", FALSE, nullptr);
  if (use == SinkUse::frame) {
    // Only the newest frame matters for display. The other uses queue up to 16 buffers; in both
    // cases a full sink drops its oldest buffer instead of blocking the pipeline.
    gst_app_sink_set_max_buffers(sink, 1);
    gst_app_sink_set_drop(sink, TRUE);
  } else {
    gst_app_sink_set_max_buffers(sink, 16);
    gst_app_sink_set_drop(sink, TRUE);
  }
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = &newSample;
  // The sink takes ownership of the link and frees it through freeSinkLink when the callbacks are
  // replaced or the sink goes away.
  gst_app_sink_set_callbacks(sink, &callbacks, new SinkLink{core, use}, &freeSinkLink);
}

// --- tracks and streams ---

GstTrack::GstTrack(TrackCorePtr core) : core_(std::move(core)) { core_->ui = this; }

GstTrack::~GstTrack() = default;

void GstTrack::setEnabled(bool enabled) {
  core_->enabled = enabled;
  // Muting keeps silent audio buffers flowing to the connections. Video has no volume element, and
  // pushToOutputs holds its frames back instead.
  if (core_->volume) g_object_set(core_->volume, "mute", enabled ? FALSE : TRUE, nullptr);
}

void GstTrack::stop() {
  // Only the first stop goes on, so onStopped runs at most once. Enabling the track later does not
  // revive it, because pushToOutputs checks stopped first.
  if (core_->stopped.exchange(true)) return;
  setEnabled(false);
  if (onStopped) onStopped();
}

QCoro::Task<bool> GstTrack::switchCamera() {
  // A desktop has one camera the engine opens; there is no other side.
  co_return false;
}

GstLocalStream::GstLocalStream(QString id, GstElement* pipeline, QList<MediaStreamTrackPtr> tracks)
    : id_(std::move(id)), pipeline_(pipeline), tracks_(std::move(tracks)) {
  for (const MediaStreamTrackPtr& track : tracks_) {
    auto* gstTrack = static_cast<GstTrack*>(track.get());
    // Tracks are shared and can outlive the stream, so the callback holds a guarded pointer that
    // turns null with it.
    gstTrack->onStopped = [self = QPointer<GstLocalStream>(this)] {
      if (self) self->releaseWhenAllStopped();
    };
  }
}

GstLocalStream::~GstLocalStream() {
  // A destructor cannot await, so this release blocks until the pipeline has stopped.
  if (pipeline_) releasePipelineNow(std::exchange(pipeline_, nullptr));
}

void GstLocalStream::releaseWhenAllStopped() {
  if (!pipeline_) return;
  const bool allStopped = std::all_of(tracks_.begin(), tracks_.end(),
                                      [](const MediaStreamTrackPtr& t) { return t->isStopped(); });
  // Audio and video share one pipeline: stopping the microphone alone leaves it running for the
  // camera.
  if (!allStopped) return;
  // The member is null before the release begins, so a later dispose or the destructor does not
  // release the pipeline again.
  tixo::detach(releasePipeline(std::exchange(pipeline_, nullptr)), QStringLiteral("webrtc capture release"));
}

QCoro::Task<> GstLocalStream::dispose() {
  for (const MediaStreamTrackPtr& track : tracks_) {
    auto* gstTrack = static_cast<GstTrack*>(track.get());
    // The flags are set directly rather than through stop(), whose callback would start a detached
    // release that this coroutine could not await.
    gstTrack->core()->stopped = true;
    gstTrack->core()->enabled = false;
  }
  // Also taken when the last stop has already begun the release; that release is not waited for.
  if (!pipeline_) co_return;
  auto releasing = releasePipeline(std::exchange(pipeline_, nullptr));
  co_await releasing;
}

QCoro::Task<> GstRemoteStream::dispose() {
  // There is no pipeline to release here, so disposing comes down to stopping each track.
  for (const MediaStreamTrackPtr& track : tracks_) track->stop();
  co_return;
}

void GstRemoteStream::addTrack(MediaStreamTrackPtr track) {
  // Appended before the signal, so tracks_ already holds the track when a handler runs.
  tracks_.append(track);
  Q_EMIT trackAdded(track);
}

// --- pipelines ---

void releasePipelineNow(GstElement* pipeline) {
  if (!pipeline) return;
  // An element must be in the NULL state before its last reference goes. The change waits for the
  // streaming threads to end, so it can block.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  pipelineReleased();
}

QCoro::Task<> releasePipeline(GstElement* pipeline) {
  if (!pipeline) co_return;
  // Run on a pool thread because stopping can block. The worker takes over the caller's reference,
  // so the caller must not use the pipeline afterwards.
  QFuture<void> stopping = QtConcurrent::run([pipeline] { releasePipelineNow(pipeline); });
  co_await stopping;
}

namespace {

// The first samples of every track, an error, or the bound: whichever
// comes first settles the start.
struct CaptureStart {
  std::atomic<int> pending{0};
  std::atomic<bool> settled{false};
  QPromise<QString> promise;

  void settle(const QString& error) {
    // Sinks, bus and timer compete from different threads, and a promise may finish only once. The
    // first wins, and an empty text means success.
    if (settled.exchange(true)) return;
    promise.addResult(error);
    promise.finish();
  }
};

constexpr tixo::Millis kCaptureStartBound{5000};

QString audioBranch(const GstWebRtcOptions& options, const AudioCapture& capture) {
  // The arguments fill only the literal, not the source description before it, so a percent sign
  // there stays as it is.
  QString branch =
      options.audioSource + QStringLiteral(
                                " ! audioconvert ! audioresample ! "
                                "audio/x-raw,format=S16LE,layout=interleaved,rate=%1,channels=%2 ! ")
                                .arg(capture.sampleRate)
                                .arg(capture.channels);
  // Asking for echo cancellation alone does not add the processing element.
  const bool process = options.audioProcessing && (capture.noiseSuppression || capture.autoGainControl);
  if (process) {
    // Echo cancellation needs a probe on the playback side before the
    // capture starts; the engine plays remote audio apart, so it is left to
    // the system's audio server.
    branch += QStringLiteral("webrtcdsp echo-cancel=false noise-suppression=%1 gain-control=%2 ! ")
                  .arg(capture.noiseSuppression ? 1 : 0)
                  .arg(capture.autoGainControl ? 1 : 0);
  }
  // openCapture finds the elements by these names, so both places must change together.
  branch +=
      QStringLiteral("volume name=capture_volume volume=%1 ! appsink name=audio_sink").arg(capture.volume);
  return branch;
}

QString videoCaps(const VideoCapture& capture) {
  // The same text filters the capture and becomes the track's capsText, which keeps the two in
  // agreement.
  return QStringLiteral("video/x-raw,format=I420,width=%1,height=%2,framerate=%3/1,pixel-aspect-ratio=1/1")
      .arg(capture.width)
      .arg(capture.height)
      .arg(capture.frameRate);
}

QString videoBranch(const QString& source, const VideoCapture& capture) {
  // The tee feeds the connections and the local preview. Each branch has its own queue and thread,
  // and a full queue drops old frames, so a slow preview does not stall what is sent.
  return source + QStringLiteral(
                      " ! videoconvert ! videoscale ! videorate ! %1 ! tee name=video_tee "
                      "video_tee. ! queue max-size-buffers=3 leaky=downstream ! appsink name=video_sink "
                      "video_tee. ! queue max-size-buffers=1 leaky=downstream ! videoconvert ! "
                      "video/x-raw,format=BGRx ! appsink name=video_preview")
                      .arg(videoCaps(capture));
}

GstElement* byName(GstElement* pipeline, const char* name) {
  // Returns a new reference that the caller must release, hence the GstRef wrappers below.
  return gst_bin_get_by_name(GST_BIN(pipeline), name);
}

}  // namespace

QCoro::Task<MediaStreamPtr> openCapture(const GstWebRtcOptions& options, std::optional<AudioCapture> audio,
                                        std::optional<VideoCapture> video, bool screen) {
  if (!audio && !video) throw WebRtcError("neither audio nor video was asked for");
  QStringList branches;
  if (audio) branches << audioBranch(options, *audio);
  if (video) branches << videoBranch(screen ? options.screenSource : options.videoSource, *video);
  // Joined by a space, the branches form separate chains in one description and so run in one
  // pipeline.
  const QByteArray description = branches.join(QLatin1Char(' ')).toUtf8();

  GError* parseError = nullptr;
  GstElement* parsed =
      gst_parse_launch_full(description.constData(), nullptr, GST_PARSE_FLAG_FATAL_ERRORS, &parseError);
  if (!parsed) throw WebRtcError(("capture pipeline: " + takeErrorText(parseError)).toStdString());
  // A pipeline can come back along with an error that was not fatal, which still has to be freed.
  if (parseError) g_error_free(parseError);
  GstElement* pipeline = parsed;
  if (!GST_IS_PIPELINE(parsed)) {
    pipeline = gst_pipeline_new(nullptr);
    gst_bin_add(GST_BIN(pipeline), parsed);
  }
  // Turns the floating reference into an owned one, which releasePipelineNow gives back.
  gst_object_ref_sink(pipeline);
  pipelineMade();

  // Shared with the sinks, the bus watch and the timer, since any of them may still fire after
  // this coroutine has ended.
  auto start = std::make_shared<CaptureStart>();
  start->promise.start();
  QFuture<QString> started = start->promise.future();
  QList<TrackCorePtr> cores;
  const QString streamId = newId();
  auto addCore = [&](const char* kind, const QString& caps) {
    auto core = std::make_shared<TrackCore>();
    core->id = newId();
    core->kind = QString::fromLatin1(kind);
    core->local = true;
    core->capsText = caps;
    // Counted while the pipeline is still idle. With audio and video, pending goes from 2 to 1 to
    // 0, and only the last first sample settles the start.
    ++start->pending;
    core->onFirstSample = [start] {
      if (--start->pending == 0) start->settle({});
    };
    cores.append(core);
    return core;
  };
  if (audio) {
    auto core =
        addCore("audio", QStringLiteral("audio/x-raw,format=S16LE,layout=interleaved,rate=%1,channels=%2")
                             .arg(audio->sampleRate)
                             .arg(audio->channels));
    // The core keeps this reference, and its destructor releases it.
    core->volume = byName(pipeline, "capture_volume");
    GstRef<GstElement> sink(byName(pipeline, "audio_sink"));
    attachSink(sink.get(), core, SinkUse::push);
  }
  if (video) {
    auto core = addCore("video", videoCaps(*video));
    GstRef<GstElement> sink(byName(pipeline, "video_sink"));
    attachSink(sink.get(), core, SinkUse::push);
    GstRef<GstElement> preview(byName(pipeline, "video_preview"));
    // The preview shares the core with the other video sink, so the two count as one track in
    // pending.
    attachSink(preview.get(), core, SinkUse::frame);
  }
  // Watched before the pipeline plays, so an error during the start itself is not missed.
  watchBus(pipeline, QStringLiteral("capture"), [start](QString error) { start->settle(error); });
  tixo::Timer::singleShot(kCaptureStartBound, uiContext(), [start] {
    start->settle(QStringLiteral("the capture gave no media within %1 ms").arg(kCaptureStartBound.count()));
  });
  // Catches an immediate refusal; failures that come later arrive through the bus or the time
  // limit.
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
    start->settle(QStringLiteral("the capture did not start"));

  const QString failure = co_await started;
  if (!failure.isEmpty()) {
    // No stream owns the pipeline yet, so it has to be released here before the error is thrown.
    auto releasing = releasePipeline(pipeline);
    co_await releasing;
    throw WebRtcError(failure.toStdString());
  }
  QList<MediaStreamTrackPtr> tracks;
  for (const TrackCorePtr& core : cores) tracks.append(std::make_shared<GstTrack>(core));
  // From here the stream owns the pipeline and releases it on dispose, on destruction or when its
  // last track stops.
  co_return std::make_shared<GstLocalStream>(streamId, pipeline, tracks);
}

}  // namespace tixo::platform::gst_webrtc
