#pragma once
// What the GStreamer tests share: an engine whose microphone is a test tone
// and whose received audio comes back as samples, ICE on the loopback
// address only, and a listener that tells which tone a remote track plays.

#include "platform/webrtc.h"
#include "platform/webrtc_gst.h"

#include <QByteArray>
#include <QObject>

#include <memory>

namespace calls_media {

inline tixo::platform::GstWebRtcOptions toneOptions(int frequency) {
  tixo::platform::GstWebRtcOptions options;
  options.audioSource =
      QStringLiteral("audiotestsrc is-live=true wave=sine volume=0.5 freq=%1").arg(frequency);
  options.videoSource = QStringLiteral("videotestsrc is-live=true pattern=ball");
  options.screenSource = QStringLiteral("videotestsrc is-live=true pattern=smpte");
  // The tones are the sources: nothing stands in for one that fails.
  options.audioStandIn.clear();
  options.videoStandIn.clear();
  options.audioProcessing = false;
  options.audioOutput = tixo::platform::GstWebRtcOptions::AudioOutput::samples;
  options.devices = {{QStringLiteral("tone"), QStringLiteral("audioinput"), QStringLiteral("Test tone")},
                     {QStringLiteral("ball"), QStringLiteral("videoinput"), QStringLiteral("Test pattern")}};
  options.localAddresses = {QStringLiteral("127.0.0.1")};
  return options;
}

// The power of one frequency in 16-bit mono samples (Goertzel).
double tonePower(const QByteArray& pcm, double frequency, int sampleRate);

// Collects a remote audio track's samples and names the tone it heard
// over the newest second: 440, 880, or 0 while it is not clear.
class ToneListener : public QObject {
 public:
  explicit ToneListener(const tixo::platform::MediaStreamTrackPtr& track);
  // The newest second's tone (0 before a second has come).
  int tone() const;
  qint64 samplesHeard() const { return samples_; }
  qint64 firstSampleAtMs() const { return firstAtMs_; }

 private:
  tixo::platform::MediaStreamTrackPtr track_;
  QByteArray newest_;  // at most one second
  int rate_ = 48000;
  qint64 samples_ = 0;
  qint64 firstAtMs_ = 0;
};

}  // namespace calls_media
