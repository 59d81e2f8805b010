// The call screen's forms offscreen: the voice layout before the first
// tick, the clock chip, the dim switches before signaling, the desktop's
// video layout and hiding its controls by a tap; each form is also saved
// as a picture at 390 px and wider for a look.

#include "call_screen_support.h"

#include "calls/call_video.h"
#include "platform/call_sensors.h"

#include <QDir>
#include <QMouseEvent>

using namespace call_screen_test;

namespace {

using CallLayout = CallScreenTest;

// Saves what the window shows (TIXO_CALL_SCREEN_SHOTS names the folder).
void shoot(QWidget* window, const QString& name) {
  // Without the variable the function returns before touching the disk, so an ordinary run writes
  // nothing. With it set to /tmp/a, the name voice_390 ends up as /tmp/a/voice_390.png; the folder
  // is made first because saving a picture does not create it.
  const QByteArray dir = qgetenv("TIXO_CALL_SCREEN_SHOTS");
  if (dir.isEmpty()) return;
  QDir().mkpath(QString::fromLocal8Bit(dir));
  window->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The assertion returns from this helper alone: a timeout is recorded as a fatal failure, but the
// calling test still goes on to its next line.
void waitEntrance(tixo::calls::PhoneScreen* screen) {
  ASSERT_TRUE(waitFor([&] { return screen->entrance() >= 1.0; }));
}

// Delivers the click straight to the widget without the event loop, so what the handlers did can
// be checked on the next line. The point is the middle: for the 90 x 160 small view it is (45,
// 80).
void tap(QWidget* widget) {
  const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
  // The last two button arguments differ in meaning: the first is the button that caused the
  // event, the second the buttons held after it. Hence left and left for the press, left and none
  // for the release.
  QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QApplication::sendEvent(widget, &release);
}

TEST_F(CallLayout, BeforeTheFirstTickTheVoiceLayoutHasNoClockAndTheChipReadsZero) {
  // A window with something under the layer, for the blur.
  auto* under = new QLabel(QStringLiteral("그룹 목록"), window_.get());
  // The label belongs to the window and is deleted with it. A child added to a window already on
  // screen stays hidden until its own show().
  under->setGeometry(0, 0, 390, 200);
  under->show();
  tixo::calls::PhoneScreen* screen = openCaller();
  EXPECT_EQ(screen->form(), tixo::calls::PhoneScreen::Form::voice);
  waitEntrance(screen);
  // No peer answers in this test, so no call time can run; the progress widget is shown while the
  // clock is not.
  EXPECT_EQ(screen->elapsedSeconds(), 0);
  EXPECT_FALSE(child<QLabel>("call_clock")->isVisible());
  EXPECT_TRUE(child<QWidget>("call_progress")->isVisible());
  EXPECT_TRUE(child<QWidget>("call_peer_card")->isVisible());
  // isVisible() is also false when a parent is hidden, so this loop covers the panel around the
  // buttons as well. The name in the message tells which one failed.
  for (const char* name :
       {"call_panel_video", "call_panel_mute", "call_panel_speaker", "call_panel_minimise", "call_end"})
    EXPECT_TRUE(child<QWidget>(name)->isVisible()) << name;
  // The row's mute button belongs to the video layout, where the video test expects it shown; here
  // the panel's button takes its part.
  EXPECT_FALSE(child<QWidget>("call_row_mute")->isVisible());
  EXPECT_EQ(child<tixo::calls::CallControl>("call_panel_mute")->label(), QStringLiteral("음소거"));
  shoot(window_.get(), QStringLiteral("voice_390"));

  // The form is read straight after the click, so the change has to happen within the click itself
  // and not in a later event.
  child<tixo::calls::CallControl>("call_panel_minimise")->click();
  EXPECT_EQ(screen->form(), tixo::calls::PhoneScreen::Form::minimized);
  auto* chip = child<QWidget>("call_chip");
  ASSERT_TRUE(chip->isVisible());
  // Only the chip is left over the window, at 24 from the left and 64 from the top.
  EXPECT_EQ(screen->geometry().topLeft(), QPoint(24, 64));
  // The screen widget itself must shrink, not just hide its contents: a full-size layer would
  // still cover the window beneath and take its clicks.
  EXPECT_LE(screen->height(), 40);
  shoot(window_.get(), QStringLiteral("minimised_390"));
  // The way back is the chip itself. The screen has to return to the window's whole rectangle, not
  // just to the voice form at the chip's size.
  tap(chip);
  EXPECT_EQ(screen->form(), tixo::calls::PhoneScreen::Form::voice);
  EXPECT_EQ(screen->geometry(), window_->rect());
}

TEST_F(CallLayout, MuteBeforeSignalingExistsStaysDim) {
  tixo::calls::PhoneScreen* screen = openCaller();
  // Everything after this rests on there being no signaling yet, so the test stops here if it
  // already exists.
  ASSERT_EQ(screen->signaling(), nullptr);
  auto* mute = child<tixo::calls::CallControl>("call_panel_mute");
  // White at alpha 26 of 255, about a tenth opaque. It must be the same before and after the
  // click, as there is no microphone state to switch yet.
  const QColor dim(255, 255, 255, 26);
  EXPECT_EQ(mute->iconColor(), dim);
  mute->click();
  EXPECT_EQ(mute->iconColor(), dim);
  EXPECT_EQ(screen->signaling(), nullptr);
}

TEST_F(CallLayout, TheSwitchesShowTheirStateOnceSignalingExists) {
  tixo::calls::PhoneScreen* screen = openCaller();
  auto peer = peerOnRelay();
  // Although the screen under test placed the call, the peer sends the offer and the screen
  // answers it. The answer on the relay shows that the screen has processed the offer.
  peer->send(QStringLiteral("offer"), offer());
  ASSERT_TRUE(peer->waitFor(QStringLiteral("answer")));
  ASSERT_TRUE(waitFor([&] { return screen->signaling() && screen->signaling()->isMicOn(); }));
  auto* mute = child<tixo::calls::CallControl>("call_panel_mute");
  // The icon may catch up with the microphone state a little later, so its colour is waited for.
  // After the click below, state and colour are both read at once.
  ASSERT_TRUE(waitFor([&] { return mute->iconColor() == QColor(Qt::white); }));
  mute->click();
  EXPECT_FALSE(screen->signaling()->isMicOn());
  // Alpha 0x5A is 90 of 255, about 35 percent. A muted switch is therefore brighter than the 26 of
  // a switch that has no signaling behind it.
  EXPECT_EQ(mute->iconColor(), QColor::fromRgba(0x5AFFFFFFu));
  // The voice call's stream has no video track: the video switch changes nothing.
  child<tixo::calls::CallControl>("call_panel_video")->click();
  EXPECT_FALSE(screen->signaling()->isVideoOn());
  // The desktop's speaker button is shown and does nothing.
  const bool speaker = screen->signaling()->isSpeakerOn();
  // The state is compared with the one read just before the click, so the test holds whichever way
  // the speaker starts.
  child<tixo::calls::CallControl>("call_panel_speaker")->click();
  EXPECT_EQ(screen->signaling()->isSpeakerOn(), speaker);
  // One elapsed second means that the first tick has come; from then on the clock takes the place
  // of the progress widget.
  ASSERT_TRUE(waitFor([&] { return screen->elapsedSeconds() >= 1; }));
  EXPECT_TRUE(child<QLabel>("call_clock")->isVisible());
  EXPECT_FALSE(child<QWidget>("call_progress")->isVisible());
  shoot(window_.get(), QStringLiteral("voice_in_call_390"));
}

TEST_F(CallLayout, TheDesktopVideoLayoutHasNoSpeakerOrCameraSwitchAndATapHidesTheEndRow) {
  tixo::calls::PhoneScreen* screen = openCaller(QStringLiteral("facetalk"));
  EXPECT_EQ(screen->form(), tixo::calls::PhoneScreen::Form::video);
  // Positions are compared exactly further down, so the entrance has to be finished first.
  waitEntrance(screen);
  EXPECT_FALSE(child<QWidget>("call_row_speaker")->isVisible());
  EXPECT_FALSE(child<QWidget>("call_camera_switch")->isVisible());
  EXPECT_TRUE(child<QWidget>("call_row_video")->isVisible());
  EXPECT_TRUE(child<QWidget>("call_row_mute")->isVisible());
  EXPECT_TRUE(child<QWidget>("call_end")->isVisible());
  // Neither name nor clock before the first tick.
  EXPECT_FALSE(child<QWidget>("call_name_caption")->isVisible());
  EXPECT_FALSE(child<QWidget>("call_clock_caption")->isVisible());
  // The small view: 20 from the left, 64 from the top, 90 x 160 at 390 wide.
  EXPECT_EQ(child<QWidget>("call_small_view")->geometry(), QRect(20, 64, 90, 160));
  shoot(window_.get(), QStringLiteral("video_390"));

  // A tap on the large view works as a toggle: the first hides the controls, the second brings
  // them back. Both the flag and the widgets are checked, since either could change without the
  // other.
  tap(child<QWidget>("call_large_view"));
  EXPECT_TRUE(screen->controlsHidden());
  EXPECT_FALSE(child<QWidget>("call_end")->isVisible());
  EXPECT_FALSE(child<QWidget>("call_row_mute")->isVisible());
  tap(child<QWidget>("call_large_view"));
  EXPECT_FALSE(screen->controlsHidden());
  EXPECT_TRUE(child<QWidget>("call_end")->isVisible());

  // The small view swaps the two renderers.
  auto* large = child<tixo::calls::CallVideoView>("call_large_view");
  EXPECT_EQ(large->renderer(), screen->remoteRenderer());
  // The renderers are compared by identity: the large view starts with the remote one and has to
  // hold the screen's own local one after the tap.
  tap(child<QWidget>("call_small_view"));
  EXPECT_EQ(large->renderer(), screen->localRenderer());
}

TEST_F(CallLayout, WiderWindowsKeepTheControlsInside) {
  for (const QSize size : {QSize(390, 960), QSize(800, 900), QSize(1280, 720)}) {
    window_->resize(size);
    // The 1280 px round opens a video call, the 390 and 800 px rounds a voice call, so both forms
    // pass through the loop.
    tixo::calls::PhoneScreen* screen =
        openCaller(size.width() == 1280 ? QStringLiteral("facetalk") : QStringLiteral("teethtalk"));
    waitEntrance(screen);
    EXPECT_EQ(screen->geometry(), window_->rect());
    for (const char* name : {"call_end", "call_panel_video", "call_panel_minimise"}) {
      QWidget* w = child<QWidget>(name);
      // A control that the current form hides has no place on the screen to check, so it is passed
      // over.
      if (!w->isVisible()) continue;
      EXPECT_TRUE(screen->rect().contains(w->geometry())) << name << " at " << size.width();
    }
    shoot(window_.get(),
          QStringLiteral("%1_%2").arg(screen->isVoiceCall() ? "voice" : "video").arg(size.width()));
    // Each round needs a screen of its own. The old one is deleted at once, and the events it
    // posted are worked off before the next call opens.
    delete screen_.data();
    tixo::test::processReadyEvents();  // what its end posted
  }
}

TEST_F(CallLayout, TheProximityCoverBlacksOutAVoiceCall) {
  tixo::platform::ScriptedProximitySensor sensor;
  // The sensor is set before the screen opens because the screen must be listening to it right
  // after opening. It lives on this function's stack, so it is unset again at the end, before it
  // goes out of scope.
  tixo::platform::setProximitySensor(&sensor);
  openCaller();
  ASSERT_TRUE(sensor.isListened());
  // A report of 1 brings up the cover and a report of 0 takes it away, both within the report
  // call.
  sensor.report(1);
  EXPECT_TRUE(child<QWidget>("call_proximity_cover")->isVisible());
  sensor.report(0);
  EXPECT_FALSE(child<QWidget>("call_proximity_cover")->isVisible());
  // Deleting the screen must also end its listening; otherwise a later report would reach a screen
  // that no longer exists.
  delete screen_.data();
  EXPECT_FALSE(sensor.isListened());
  tixo::platform::setProximitySensor(nullptr);
}

}  // namespace
