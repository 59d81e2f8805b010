#pragma once
// The desktop WebRTC engine on GStreamer: webrtcbin with libnice for ICE
// (STUN and TURN from the peer connection's configuration), DTLS-SRTP and
// SCTP data channels; Opus audio and VP8 video out, Opus, VP8, VP9 and H.264
// in.
//
// GStreamer starts (gst_init, the plugin registry) when the engine is made,
// which webRtcEngine() does at the first call; nothing at program start
// touches it. Each local stream is a capture pipeline of its own whose
// tracks end in app sinks; each peer connection is a pipeline holding one
// webrtcbin, fed from the local tracks through app sources, so one local
// stream can serve several connections. Remote video reaches the screen as
// QImage frames through an app sink; remote audio plays on the default
// output (or is handed out as samples, for tests and measurements).
// GStreamer's threads never call into the application: every signal, pad
// and promise result is posted to the UI thread first.

#include "platform/webrtc.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace tixo::platform {

struct GstWebRtcOptions {
  // gst-launch descriptions of the capture sources (a bin with one source
  // pad). The defaults pick the system's microphone and camera; the screen
  // is the X11 screen.
  QString audioSource = QStringLiteral("autoaudiosrc");
  QString videoSource = QStringLiteral("autovideosrc");
  QString screenSource = QStringLiteral("ximagesrc use-damage=false");
  // What a microphone or camera capture uses instead when its source does
  // not start (a machine without the device): test sources, so that a call
  // still carries media both ways. Empty: the capture fails instead.
  QString audioStandIn = QStringLiteral("audiotestsrc is-live=true wave=sine freq=440 volume=0.1");
  QString videoStandIn = QStringLiteral("videotestsrc is-live=true pattern=ball");
  // Echo cancellation, noise suppression and gain control of the microphone
  // (webrtcdsp) where the constraints ask for them. Off for test tones,
  // which noise suppression would take for noise.
  bool audioProcessing = true;
  // How remote audio leaves: played on the default output, or handed out
  // through MediaStreamTrack::audioSamples (mono, 48 kHz).
  enum class AudioOutput { device, samples };
  AudioOutput audioOutput = AudioOutput::device;
  // The devices enumerateDevices() reports; empty: ask the device monitor.
  QList<MediaDeviceInfo> devices;
  // The addresses ICE gathers host candidates on; empty: the setting
  // "iceLocalAddresses" (a list), else every interface.
  QStringList localAddresses;
  // ICE over TCP besides UDP.
  bool iceTcp = true;
};

std::unique_ptr<WebRtcEngine> makeGstWebRtcEngine(GstWebRtcOptions options = {});

namespace gst_webrtc {
// How long the first start of GStreamer took in this process (0 before).
qint64 startMilliseconds();
// Pipelines of this engine that exist now (capture and connection ones).
int livePipelines();
}  // namespace gst_webrtc

}  // namespace tixo::platform
