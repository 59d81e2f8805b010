#pragma once
// The messenger's two effect sounds, and the call screen's ring-back.
//
// vekoSoundPlay plays one only while the socket service's monitor state is
// "MONITOR_ON" (the screen is on), each on a player of its own so that
// overlapping sounds do not cut each other off. A machine without an audio
// device (a CI runner, a remote session) neither fails nor waits: the failure
// is logged and the call completes.

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QSoundEffect;

namespace tixo::media::lib_veko_sound {

enum class VekoSoundType {
  defaultKnock,  // an incoming message
  messageSent,   // a message the user sent
};

// "VekoSoundType." followed by the value's name.
QString toString(VekoSoundType type);
// The sound's resource address ("qrc:/sounds/effects/...") and volume.
QString assetOf(VekoSoundType type);
double volumeOf(VekoSoundType type);

// Logs "veko_soundplay() type: ..." and, while the monitor is on, starts the
// sound; completes once playback has started, has failed (logged as
// "ERROR veko_soundplay() ..."), or has not started within the bound below.
// Never throws.
QCoro::Task<> vekoSoundPlay(VekoSoundType type = VekoSoundType::defaultKnock);

// A player that reports neither start nor failure in this time is left to
// itself; the caller goes on.
inline constexpr int kSoundStartBoundMs = 2000;

// The monitor state the sounds follow. The default reads
// VEKO_SOCKETSERVICE_PROVIDER's monitorState; tests install another. An
// empty function restores the default.
using MonitorStateSource = std::function<QString()>;
void setMonitorStateSource(MonitorStateSource source);

// How many players this process has created (tests, the debug report).
int playersCreated();

// The ring-back a caller hears while the other side rings.
inline constexpr char kRingbackAsset[] = "qrc:/sounds/veko_sound_bell_hoper_fx_version_3.wav";

// The ring of an incoming call in the phone layout's incoming-call sheet
// (the same bell as the ring-back).
inline constexpr char kIncomingRingAsset[] = "qrc:/sounds/veko_sound_bell_hoper_fx_version_3.wav";

// A sound that plays over and over until it is stopped (the call screen's
// ring-back). A machine without an audio device plays nothing: the failure
// is logged and the player still counts as playing until stopped, so the
// screen's logic does not depend on the device.
class LoopingSound : public QObject {
  Q_OBJECT
 public:
  explicit LoopingSound(QObject* parent = nullptr);
  ~LoopingSound() override;

  // Starts the sound (from the beginning) at the volume, 0.0 to 1.0.
  void play(const QString& asset, double volume);
  // Stops it; completes at once when it was not playing.
  QCoro::Task<> stop();
  bool isPlaying() const { return playing_; }
  double volume() const { return volume_; }
  const QString& asset() const { return asset_; }

 private:
  QPointer<QSoundEffect> effect_;
  bool playing_ = false;
  double volume_ = 0.0;
  QString asset_;
};

}  // namespace tixo::media::lib_veko_sound
