// The Linux host's main window on the offscreen platform: its geometry, its
// plugins, and the "app_lifecycle" calls its window and session events make,
// as the real application code receives them.

#include "engine/app_binding.h"
#include "engine/plugin_names.h"
#include "engine_support.h"
#include "platform/lifecycle_events.h"
#include "runner/common/lifecycle_channel.h"
#include "runner/common/runner_plugins.h"
#include "runner/common/start_geometry.h"
#include "runner/linux/engine_window.h"
#include "runner/linux/session_events.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QSignalSpy>

#include <cstring>

using namespace tixo;
using tixo::runner::EngineWindow;
using tixo::runner::LifecycleEvent;

namespace {

// Each test gets a fresh main window and the list of call names that the application side received
// from it. window_ is declared last and so destroyed first, while names_ can still take the calls
// its closing makes.
class MainWindowLifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    // The connection is made before the window exists, so that calls sent during start-up are
    // recorded too. LifecycleEvents is one shared instance that outlives the fixture; with
    // context_ as the receiver, Qt drops the connection when the fixture goes, and a later test's
    // calls cannot reach a dead names_.
    QObject::connect(&platform::LifecycleEvents::instance(), &platform::LifecycleEvents::received, &context_,
                     [this](const QString& name) { names_ << name; });
    window_ = std::make_unique<EngineWindow>(engine::test::appProject());
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can use window_
    // without checking it again.
    ASSERT_TRUE(window_->openWindow(QStringLiteral("tixo"),
                                    QPoint(runner::kMainWindowX, runner::kMainWindowY),
                                    QSize(runner::kMainWindowWidth, runner::kMainWindowHeight)));
    EXPECT_FALSE(window_->isVisible()) << "hidden until the engine's first frame";
    ASSERT_TRUE(test::waitUntil([this] { return window_->isVisible(); }));
    // The size events of the first showing arrive a little later.
    test::runEventLoopFor(std::chrono::milliseconds(50));
  }

  // Looks through the whole list, so a name left from an earlier step satisfies it at once. Clear
  // names_ before the step whose call is awaited.
  bool waitForName(const QString& name) {
    return test::waitUntil([&] { return names_.contains(name); });
  }

  QObject context_;
  QStringList names_;
  std::unique_ptr<EngineWindow> window_;
};

TEST_F(MainWindowLifecycle, OpensAtItsStartGeometryWithTheApplicationInside) {
  // The offscreen screen is 96 DPI: no scaling.
  EXPECT_EQ(window_->pos(), QPoint(10, 10));
  EXPECT_EQ(window_->size(), QSize(390, 960));
  ASSERT_TRUE(window_->controller());
  // The root comes once the application's start-up load has run, which on a
  // loaded machine may be after the first frame.
  EXPECT_TRUE(test::waitUntil([this] { return window_->controller()->view()->rootWidget() != nullptr; }))
      << "the application's root widget";
  EXPECT_EQ(window_->windowTitle(), "tixo");
}

// The expected names come from runnerPlugins() itself, so the comparison proves that the engine
// registered that list completely and in its order. The literal 18 is what notices a plugin added
// to or dropped from the list, and has to change with it.
TEST_F(MainWindowLifecycle, MainWindowCarriesAllPluginsInOrder) {
  std::vector<std::string> expected;
  for (const auto& plugin : runner::runnerPlugins()) expected.emplace_back(plugin.name);
  EXPECT_EQ(expected.size(), 18u);
  EXPECT_EQ(window_->controller()->engine()->pluginNames(), expected);
  EXPECT_TRUE(engine::app::hasPlatformService(engine::plugins::kSystemTray));
  EXPECT_TRUE(engine::app::hasPlatformService(engine::plugins::kMultiWindow));
}

TEST_F(MainWindowLifecycle, WindowEventsBecomeLifecycleCalls) {
  names_.clear();
  // The size must differ from the 390 by 960 of the start, or there would be no resize event to
  // report.
  window_->resize(400, 900);
  ASSERT_TRUE(waitForName("WM_SIZE")) << names_.join(",").toStdString();

  names_.clear();
  window_->setWindowState(Qt::WindowMinimized);
  ASSERT_TRUE(waitForName("onAppMinimized")) << names_.join(",").toStdString();
  window_->setWindowState(Qt::WindowNoState);
  ASSERT_TRUE(waitForName("onAppRestored")) << names_.join(",").toStdString();

  // Maximising is no restore, and coming down from it is one.
  names_.clear();
  // names_ was cleared just above because it still held the "onAppRestored" of the earlier step,
  // which would have ended the wait below at once.
  window_->setWindowState(Qt::WindowMaximized);
  window_->setWindowState(Qt::WindowNoState);
  ASSERT_TRUE(waitForName("onAppRestored"));
  EXPECT_FALSE(names_.contains("onAppMinimized"));
}

// Nothing waits between close() and the reading of names_: both calls must have reached the
// application by the time close() returns.
TEST_F(MainWindowLifecycle, ClosingSendsCloseThenDestroyAndShutsTheEngineDown) {
  names_.clear();
  ASSERT_TRUE(window_->close());
  // The engine delivers what was sent before it shut down.
  EXPECT_FALSE(window_->controller());
  // indexOf gives -1 for a missing name, so the two asserts below also catch a call that never
  // came. With "WM_SIZE,WM_CLOSE,WM_DESTROY" the positions are 1 and 2, and 2 is also the last
  // index.
  const qsizetype close = names_.indexOf("WM_CLOSE");
  const qsizetype destroy = names_.indexOf("WM_DESTROY");
  ASSERT_GE(close, 0) << names_.join(",").toStdString();
  ASSERT_GT(destroy, close) << names_.join(",").toStdString();
  // destroy is the position of the first "WM_DESTROY", so this refuses a second one as well as any
  // other call after it.
  EXPECT_EQ(destroy, names_.size() - 1) << "nothing after WM_DESTROY";

  // Later events reach nobody and break nothing.
  window_->resize(300, 300);
  // The point: later events reach nobody in this time.
  test::runEventLoopFor(std::chrono::milliseconds(50));
  EXPECT_EQ(names_.last(), "WM_DESTROY");
}

// Calls the handlers of the window's own SessionEvents child directly, so the machine need not
// sleep or lock its screen for the test.
TEST_F(MainWindowLifecycle, SessionEventsBecomeLifecycleCalls) {
  auto* session = window_->findChild<runner::SessionEvents*>();
  ASSERT_TRUE(session);
  names_.clear();
  // Five calls make four names: the repeated true changes nothing and is dropped, while each real
  // change gives one call.
  session->prepareForSleep(true);
  session->prepareForSleep(false);
  session->screenSaverActiveChanged(true);
  session->screenSaverActiveChanged(true);  // a second screensaver service, the same change
  session->screenSaverActiveChanged(false);
  // Waits for at least four names, not exactly four, so that a surplus call fails in the
  // comparison below, which prints the whole list, and not as a timeout here.
  ASSERT_TRUE(test::waitUntil([&] { return names_.size() >= 4; }));
  // The point: no further event comes in this time.
  test::runEventLoopFor(std::chrono::milliseconds(20));
  EXPECT_EQ(names_.join(','), "onSystemSleep,onSystemWake,onScreenLocked,onScreenUnlocked");
}

TEST_F(MainWindowLifecycle, EventsAPluginHandlesMakeNoCall) {
  engine::PluginRegistrar* registrar = window_->controller()->engine()->registrarForPlugin("test_resizer");
  // Returning true claims the event, and the host then makes no lifecycle call for it; nullopt
  // leaves the event to the usual handling. The delegate is added after SetUp has let the first
  // size events pass, so it meets just the resize below.
  registrar->addWindowEventDelegate([](QEvent* e) -> std::optional<bool> {
    if (e->type() == QEvent::Resize) return true;
    return std::nullopt;
  });
  names_.clear();
  window_->resize(380, 700);
  // The point: no size event comes in this time.
  test::runEventLoopFor(std::chrono::milliseconds(100));
  EXPECT_FALSE(names_.contains("WM_SIZE")) << names_.join(",").toStdString();
}

// The method name is arbitrary on purpose: the host answers with success without knowing it.
TEST_F(MainWindowLifecycle, TheApplicationsCallsAreAnsweredWithSuccess) {
  bool answered = false;
  bool success = false;
  // The callback writes to locals by reference, so the test has to wait for it before they go out
  // of scope. answered is kept apart from success to tell a missing answer from a refusal.
  platform::LifecycleEvents::instance().callHost(QStringLiteral("anything"), [&](bool ok) {
    answered = true;
    success = ok;
  });
  ASSERT_TRUE(test::waitUntil([&] { return answered; }));
  EXPECT_TRUE(success);
}

// At 120 DPI the scale is 120 / 96 = 1.25: x is 10 * 1.25 = 12.5, cut to 12, and the width is 390
// * 1.25 = 487.5, cut to 487. Rounding would give 13 and 488, so this row is the one that tells
// the two apart.
TEST(StartGeometry, ScalesByDpiAndTruncates) {
  const struct {
    double dpi;
    int x, width, height;
  } cases[] = {{96, 10, 390, 960}, {144, 15, 585, 1440}, {120, 12, 487, 1200}};
  for (const auto& c : cases) {
    const double scale = c.dpi / 96.0;
    EXPECT_EQ(runner::scaleForDpi(runner::kMainWindowX, scale), c.x) << c.dpi;
    EXPECT_EQ(runner::scaleForDpi(runner::kMainWindowWidth, scale), c.width) << c.dpi;
    EXPECT_EQ(runner::scaleForDpi(runner::kMainWindowHeight, scale), c.height) << c.dpi;
  }
}

// Needs no window: the plugins are registered on a bare engine. The comparison covers the order as
// well as the names.
TEST(SubWindowPlugins, AreTheFourteenWithoutMainWindowServices) {
  engine::Engine engine(engine::test::testAppProject());
  runner::RegisterSubWindowPlugins(&engine);
  namespace p = engine::plugins;
  EXPECT_EQ(
      engine.pluginNames(),
      (std::vector<std::string>{p::kConnectivity, p::kFileDrop, p::kFileDialogs, p::kFirebaseCore,
                                p::kWebView, p::kPlatformLocale, p::kWebRtc, p::kClipboard, p::kPdfRendering,
                                p::kPermissions, p::kPrinting, p::kShare, p::kSqlite, p::kUrlLauncher}));
}

// The mapping is a plain function of a message number and its two parameters, so the Windows table
// can be checked on Linux.
TEST(WindowsLifecycleTable, MapsMessagesToCalls) {
  using runner::lifecycleEventForWindowsMessage;
  namespace m = runner::windows_messages;
  // GUID_MONITOR_POWER_ON's record, then another setting's.
  unsigned char monitor[24] = {0x15, 0x10, 0x73, 0x02, 0x10, 0x45, 0x26, 0x45, 0x99, 0xE6, 0xE5, 0xA1,
                               0x7E, 0xBD, 0x1A, 0xEA, 4,    0,    0,    0,    1,    0,    0,    0};
  unsigned char monitorOff[24];
  std::memcpy(monitorOff, monitor, sizeof monitor);
  // Differs from the first record in byte 20 alone, 1 there and 0 here, and that turns the
  // expected MonitorOn into MonitorOff.
  monitorOff[20] = 0;
  unsigned char otherSetting[24];
  std::memcpy(otherSetting, monitor, sizeof monitor);
  // One changed byte at the start makes it another setting, which must give no call even though
  // the rest still matches.
  otherSetting[0] = 0x16;

  // nullopt means that the message makes no call. The low four bits of a system command are not
  // part of the command, so 0xF122 counts as 0xF120, a restore.
  const struct {
    unsigned message;
    std::uint64_t first;
    const void* second;
    std::optional<LifecycleEvent> expected;
  } cases[] = {
      {m::kDestroy, 0, nullptr, LifecycleEvent::Destroy},
      {m::kSize, 0, nullptr, LifecycleEvent::Size},
      {m::kClose, 0, nullptr, LifecycleEvent::Close},
      {m::kFontChange, 0, nullptr, LifecycleEvent::FontChange},
      {m::kSysCommand, 0xF020, nullptr, LifecycleEvent::Minimized},
      {m::kSysCommand, 0xF120, nullptr, LifecycleEvent::Restored},
      {m::kSysCommand, 0xF122, nullptr, LifecycleEvent::Restored},  // low four bits set
      {m::kSysCommand, 0xF030, nullptr, std::nullopt},              // maximise
      {m::kSysCommand, 0xF060, nullptr, std::nullopt},              // close command
      {m::kPowerBroadcast, 4, nullptr, LifecycleEvent::SystemSleep},
      {m::kPowerBroadcast, 18, nullptr, LifecycleEvent::SystemWake},
      {m::kPowerBroadcast, 7, nullptr, std::nullopt},  // a resume other than the automatic one
      {m::kPowerBroadcast, 0x8013, monitor, LifecycleEvent::MonitorOn},
      {m::kPowerBroadcast, 0x8013, monitorOff, LifecycleEvent::MonitorOff},
      {m::kPowerBroadcast, 0x8013, otherSetting, std::nullopt},
      {m::kPowerBroadcast, 0x8013, nullptr, std::nullopt},
      {m::kSessionChange, 7, nullptr, LifecycleEvent::ScreenLocked},
      {m::kSessionChange, 8, nullptr, LifecycleEvent::ScreenUnlocked},
      {m::kSessionChange, 5, nullptr, std::nullopt},
      {0x0001, 0, nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lifecycleEventForWindowsMessage(c.message, c.first, c.second), c.expected)
        << std::hex << c.message << " " << c.first;
  }
  // These texts are what the application receives as method names, so their mixed spelling must
  // stay as it is.
  EXPECT_STREQ(runner::lifecycleMethodName(LifecycleEvent::MonitorOff), "onMonitorOff");
  EXPECT_STREQ(runner::lifecycleMethodName(LifecycleEvent::Destroy), "WM_DESTROY");
}

}  // namespace
