/*
 * Implements the engine interface by turning each request into a capture, a peer connection or a
 * device probe. Constraints are parsed by audioCaptureOf and videoCaptureOf, and openCapture then
 * builds and starts the pipeline. A failed microphone or camera capture is tried again with the
 * configured test sources, while a failed screen capture goes straight to the caller. The options
 * are the engine's only state.
 */
#include "platform/webrtc_gst.h"

#include "foundation/debug_channels.h"
#include "platform/webrtc_gst_peer.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace tixo::platform {

namespace {

using namespace gst_webrtc;

QString deviceProperty(GstDevice* device, std::initializer_list<const char*> names) {
  // The structure returned is owned here and must be freed; the text points into it, so it is
  // copied first. The order of names is the order of preference.
  GstStructure* properties = gst_device_get_properties(device);
  QString value;
  if (properties) {
    for (const char* name : names) {
      if (const gchar* text = gst_structure_get_string(properties, name)) {
        value = QString::fromUtf8(text);
        break;
      }
    }
    gst_structure_free(properties);
  }
  return value;
}

// The capture and playback devices GStreamer's device monitor sees (it
// probes the audio server and the video devices, so it runs off the UI
// thread).
QList<MediaDeviceInfo> monitorDevices() {
  QList<MediaDeviceInfo> devices;
  GstDeviceMonitor* monitor = gst_device_monitor_new();
  gst_device_monitor_add_filter(monitor, "Audio/Source", nullptr);
  gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
  gst_device_monitor_add_filter(monitor, "Audio/Sink", nullptr);
  // A monitor that does not start gives an empty list, not an error.
  if (!gst_device_monitor_start(monitor)) {
    gst_object_unref(monitor);
    return devices;
  }
  GList* found = gst_device_monitor_get_devices(monitor);
  for (GList* item = found; item; item = item->next) {
    auto* device = GST_DEVICE(item->data);
    gchar* klass = gst_device_get_device_class(device);
    gchar* name = gst_device_get_display_name(device);
    const QString deviceClass = QString::fromUtf8(klass);
    MediaDeviceInfo info;
    info.label = QString::fromUtf8(name);
    // A substring match also accepts classes with further parts around the one looked for. A class
    // that matches none leaves kind empty, and the device is skipped below.
    if (deviceClass.contains(QLatin1String("Video/Source"))) {
      info.kind = QStringLiteral("videoinput");
    } else if (deviceClass.contains(QLatin1String("Audio/Source"))) {
      info.kind = QStringLiteral("audioinput");
    } else if (deviceClass.contains(QLatin1String("Audio/Sink"))) {
      info.kind = QStringLiteral("audiooutput");
    }
    info.deviceId = deviceProperty(device, {"device.path", "api.v4l2.path", "node.name", "device.name"});
    // Without any of these properties the label serves as the id, so two such devices with the
    // same name share one id.
    if (info.deviceId.isEmpty()) info.deviceId = info.label;
    g_free(klass);
    g_free(name);
    if (!info.kind.isEmpty()) devices.append(info);
  }
  // Frees the list together with the reference it holds on each device.
  g_list_free_full(found, gst_object_unref);
  gst_device_monitor_stop(monitor);
  gst_object_unref(monitor);
  return devices;
}

class GstEngine final : public WebRtcEngine {
 public:
  explicit GstEngine(GstWebRtcOptions options) : options_(std::move(options)) {}

  QCoro::Task<RtcPeerConnectionPtr> createPeerConnection(tixo::Json configuration, tixo::Json) override {
    ensureStarted();
    co_return GstPeerConnection::create(options_, configuration);
  }

  QCoro::Task<MediaStreamPtr> getUserMedia(tixo::Json constraints) override {
    ensureStarted();
    const std::optional<AudioCapture> audio = audioCaptureOf(constraints);
    const std::optional<VideoCapture> video = videoCaptureOf(constraints);
    // The text is carried out of the handler because C++ does not allow co_await inside a catch
    // block, and the second attempt has to await.
    QString failure;
    try {
      auto opening = openCapture(options_, audio, video, false);
      MediaStreamPtr stream = co_await opening;
      co_return stream;
    } catch (const WebRtcError& e) {
      failure = QString::fromUtf8(e.what());
    }
    if (options_.audioStandIn.isEmpty() && options_.videoStandIn.isEmpty())
      throw WebRtcError(failure.toStdString());
    // No device (or none that starts): the test sources stand in.
    tixoDebugPrint(QStringLiteral("webrtc: the capture did not start (") + failure +
                   QStringLiteral("); test sources stand in"));
    // The failure is one text for the whole pipeline, so both sources are swapped whichever
    // failed. The copy lives in this coroutine's frame because openCapture takes its options by
    // reference.
    GstWebRtcOptions standIn = options_;
    if (!standIn.audioStandIn.isEmpty()) standIn.audioSource = standIn.audioStandIn;
    if (!standIn.videoStandIn.isEmpty()) standIn.videoSource = standIn.videoStandIn;
    auto opening = openCapture(standIn, audio, video, false);
    MediaStreamPtr stream = co_await opening;
    co_return stream;
  }

  QCoro::Task<MediaStreamPtr> getDisplayMedia(tixo::Json constraints) override {
    ensureStarted();
    std::optional<VideoCapture> video = videoCaptureOf(constraints);
    // A screen capture needs video, so default settings are used when the constraints ask for
    // none.
    if (!video) video = VideoCapture{};
    auto opening = openCapture(options_, audioCaptureOf(constraints), video, true);
    MediaStreamPtr stream = co_await opening;
    co_return stream;
  }

  QCoro::Task<QList<MediaDeviceInfo>> enumerateDevices() override {
    // A configured list is returned without starting GStreamer or probing hardware.
    if (!options_.devices.isEmpty()) {
      QList<MediaDeviceInfo> configured = options_.devices;  // a copy: co_return moves from what it names
      co_return configured;
    }
    ensureStarted();
    QFuture<QList<MediaDeviceInfo>> probing = QtConcurrent::run(&monitorDevices);
    QList<MediaDeviceInfo> devices = co_await probing;
    co_return devices;
  }

 private:
  GstWebRtcOptions options_;
};

}  // namespace

// Making the engine only stores the options; the operations that need GStreamer call ensureStarted
// themselves.
std::unique_ptr<WebRtcEngine> makeGstWebRtcEngine(GstWebRtcOptions options) {
  return std::make_unique<GstEngine>(std::move(options));
}

}  // namespace tixo::platform
