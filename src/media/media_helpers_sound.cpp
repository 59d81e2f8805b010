#include "media/media_helpers_sound.h"

#include "foundation/clock.h"
#include "foundation/debug_channels.h"
#include "socket/veko_socketservice_provider.h"

#include <QCoreApplication>
#include <QSoundEffect>
#include <QUrl>

#include <coroutine>
#include <memory>

namespace tixo::media::lib_veko_sound {

namespace {

// A player is released when its sound has finished; one that never reports
// an end (no audio device) is released after this time at the latest. The
// effect sounds last well under a second.
constexpr tixo::Millis kPlayerLifetime{10000};

MonitorStateSource& monitorSource() {
  static MonitorStateSource source;
  return source;
}

QString monitorState() {
  if (monitorSource()) return monitorSource()();
  return VEKO_SOCKETSERVICE_PROVIDER::instance().monitorState;
}

int& createdCount() {
  static int count = 0;
  return count;
}

// Wakes the waiting coroutine once, from the event loop.
struct StartWait {
  std::coroutine_handle<> waiter;
  bool settled = false;
  QString error;  // empty when playback started
  void settle(const QString& why) {
    if (settled) return;
    settled = true;
    error = why;
    if (waiter) {
      const auto h = std::exchange(waiter, nullptr);
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
  }
};

struct StartAwaiter {
  std::shared_ptr<StartWait> wait;
  bool await_ready() const noexcept { return wait->settled; }
  void await_suspend(std::coroutine_handle<> h) noexcept { wait->waiter = h; }
  void await_resume() const noexcept {}
};

}  // namespace

QString toString(VekoSoundType type) {
  switch (type) {
    case VekoSoundType::defaultKnock:
      return QStringLiteral("VekoSoundType.defaultKnock");
    case VekoSoundType::messageSent:
      break;
  }
  return QStringLiteral("VekoSoundType.messageSent");
}

QString assetOf(VekoSoundType type) {
  return type == VekoSoundType::defaultKnock ? QStringLiteral("qrc:/sounds/effects/shock_cartoonish.wav")
                                             : QStringLiteral("qrc:/sounds/effects/shock_soft.wav");
}

double volumeOf(VekoSoundType type) { return type == VekoSoundType::defaultKnock ? 0.5 : 0.1; }

void setMonitorStateSource(MonitorStateSource source) { monitorSource() = std::move(source); }

int playersCreated() { return createdCount(); }

QCoro::Task<> vekoSoundPlay(VekoSoundType type) {
  tixoDebugPrint(QStringLiteral("veko_soundplay() type: ") + toString(type));
  try {
    if (monitorState() != QLatin1String("MONITOR_ON")) co_return;

    // Owned by the application object, so that a player still out at exit
    // goes with it; released earlier once done.
    auto* effect = new QSoundEffect(QCoreApplication::instance());
    ++createdCount();
    auto wait = std::make_shared<StartWait>();

    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect, wait] {
      if (effect->isPlaying()) {
        wait->settle(QString());
      } else if (wait->settled) {
        effect->deleteLater();  // finished
      }
    });
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect, wait] {
      if (effect->status() == QSoundEffect::Error) {
        wait->settle(QStringLiteral("the sound could not be loaded or played: ") +
                     effect->source().toString());
        effect->deleteLater();
      }
    });
    tixo::Timer::singleShot(tixo::Millis(kSoundStartBoundMs), effect, [wait] {
      wait->settle(QStringLiteral("playback did not start within %1 ms").arg(kSoundStartBoundMs));
    });
    tixo::Timer::singleShot(kPlayerLifetime, effect, [effect] { effect->deleteLater(); });

    effect->setSource(QUrl(assetOf(type)));
    effect->setVolume(float(volumeOf(type)));
    effect->play();

    StartAwaiter started{wait};
    co_await started;
    if (!wait->error.isEmpty()) tixoDebugPrint(QStringLiteral("ERROR veko_soundplay() ") + wait->error);
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("ERROR veko_soundplay() ") + QString::fromUtf8(e.what()));
  }
}

LoopingSound::LoopingSound(QObject* parent) : QObject(parent) {}

LoopingSound::~LoopingSound() {
  if (effect_) {
    effect_->stop();
    effect_->deleteLater();
  }
}

void LoopingSound::play(const QString& asset, double volume) {
  asset_ = asset;
  volume_ = volume;
  playing_ = true;
  try {
    if (!effect_) {
      effect_ = new QSoundEffect(this);
      ++createdCount();
      QObject::connect(effect_, &QSoundEffect::statusChanged, this, [this] {
        if (effect_ && effect_->status() == QSoundEffect::Error)
          tixoDebugPrint(QStringLiteral("ERROR looping sound: could not be loaded or played: ") + asset_);
      });
    }
    effect_->stop();
    effect_->setSource(QUrl(asset));
    effect_->setLoopCount(QSoundEffect::Infinite);
    effect_->setVolume(float(volume));
    effect_->play();
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("ERROR looping sound: ") + QString::fromUtf8(e.what()));
  }
}

QCoro::Task<> LoopingSound::stop() {
  playing_ = false;
  if (effect_) effect_->stop();
  co_return;
}

}  // namespace tixo::media::lib_veko_sound
