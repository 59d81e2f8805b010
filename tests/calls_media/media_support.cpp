/*
 * Measures the power of a single frequency in 16-bit samples and uses it to decide which of two
 * tones a remote track carries. The track's audioSamples signal fills a rolling buffer of one
 * second, and tone() runs the filter over that buffer at 440 and 880 Hz whenever it is asked.
 */
#include "media_support.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <cmath>

namespace calls_media {

double tonePower(const QByteArray& pcm, double frequency, int sampleRate) {
  const auto* samples = reinterpret_cast<const qint16*>(pcm.constData());
  const qsizetype n = pcm.size() / 2;
  const double w = 2.0 * M_PI * frequency / sampleRate;
  const double coefficient = 2.0 * std::cos(w);
  double s1 = 0;
  double s2 = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const double s0 = samples[i] / 32768.0 + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

ToneListener::ToneListener(const tixo::platform::MediaStreamTrackPtr& track) : track_(track) {
  QObject::connect(track.get(), &tixo::platform::MediaStreamTrack::audioSamples, this,
                   [this](const QByteArray& pcm, int rate, int channels) {
                     if (channels != 1 || rate <= 0) return;
                     if (samples_ == 0) firstAtMs_ = QDateTime::currentMSecsSinceEpoch();
                     rate_ = rate;
                     samples_ += pcm.size() / 2;
                     newest_ += pcm;
                     // Mono 16-bit samples take two bytes, so a second at 48000 Hz is 96000 bytes;
                     // older bytes drop off the front.
                     const qsizetype second = qsizetype(rate) * 2;
                     if (newest_.size() > second) newest_.remove(0, newest_.size() - second);
                   });
}

int ToneListener::tone() const {
  if (newest_.size() < qsizetype(rate_) * 2) return 0;
  const double low = tonePower(newest_, 440, rate_);
  const double high = tonePower(newest_, 880, rate_);
  // Power grows with the buffer's length, so only the ratio counts. Silence gives 0 > 0 both ways
  // and ends at 0.
  if (low > 20 * high) return 440;
  if (high > 20 * low) return 880;
  return 0;
}

}  // namespace calls_media
