// The effect sounds: played only while the monitor is on, never failing or
// hanging on a machine without an audio device.

#include "api_test_support.h"

#include "foundation/debug_channels.h"
#include "media/media_helpers_sound.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using tixo::api::test::run;
using tixo::media::lib_veko_sound::VekoSoundType;

// Completes with true once the sound call has completed.
QCoro::Task<bool> played(VekoSoundType type) {
  auto playing = tixo::media::lib_veko_sound::vekoSoundPlay(type);
  co_await playing;
  co_return true;
}

class Sounds : public ::testing::Test {
 protected:
  void SetUp() override {
    DEBUGFLAG = true;
    debugReportsNotifier().clear();
  }
  void TearDown() override {
    DEBUGFLAG = false;
    tixo::media::lib_veko_sound::setMonitorStateSource({});
  }
  static QString report() { return debugReportsNotifier().lines().join(QLatin1Char('\n')); }
};

TEST_F(Sounds, TypesAssetsAndVolumes) {
  EXPECT_EQ(tixo::media::lib_veko_sound::toString(VekoSoundType::defaultKnock), "VekoSoundType.defaultKnock");
  EXPECT_EQ(tixo::media::lib_veko_sound::toString(VekoSoundType::messageSent), "VekoSoundType.messageSent");
  EXPECT_DOUBLE_EQ(tixo::media::lib_veko_sound::volumeOf(VekoSoundType::defaultKnock), 0.5);
  EXPECT_DOUBLE_EQ(tixo::media::lib_veko_sound::volumeOf(VekoSoundType::messageSent), 0.1);
  // Both assets are built in and are WAV files the effect player reads.
  for (VekoSoundType type : {VekoSoundType::defaultKnock, VekoSoundType::messageSent}) {
    QString path = tixo::media::lib_veko_sound::assetOf(type);
    ASSERT_TRUE(path.startsWith("qrc:")) << path.toStdString();
    QFile file(path.mid(3));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray head = file.read(12);
    EXPECT_TRUE(head.startsWith("RIFF") && head.mid(8, 4) == "WAVE") << path.toStdString();
  }
}

TEST_F(Sounds, SilentWhileTheMonitorIsOff) {
  tixo::media::lib_veko_sound::setMonitorStateSource([] { return QStringLiteral("MONITOR_OFF"); });
  auto out = run(played(VekoSoundType::defaultKnock));
  EXPECT_TRUE(out->value) << out->error.value_or("");
  EXPECT_EQ(tixo::media::lib_veko_sound::playersCreated(), 0);
  EXPECT_TRUE(report().contains("[DEBUG] veko_soundplay() type: VekoSoundType.defaultKnock"))
      << report().toStdString();
}

TEST_F(Sounds, PlaysOnItsOwnPlayerAndNeverHangs) {
  tixo::media::lib_veko_sound::setMonitorStateSource([] { return QStringLiteral("MONITOR_ON"); });
  // With or without an audio device the call completes well within its bound.
  auto first = run(played(VekoSoundType::messageSent), std::chrono::seconds(10));
  EXPECT_TRUE(first->value) << first->error.value_or("");
  auto second = run(played(VekoSoundType::defaultKnock), std::chrono::seconds(10));
  EXPECT_TRUE(second->value) << second->error.value_or("");
  EXPECT_EQ(tixo::media::lib_veko_sound::playersCreated(), 2);
  EXPECT_TRUE(report().contains("veko_soundplay() type: VekoSoundType.messageSent"));
}

}  // namespace
