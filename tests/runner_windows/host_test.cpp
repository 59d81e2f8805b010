// The Windows host, tixo.exe, under wine with the test engine: its window
// (144 DPI in the session's registry), its start-up as the engine sees it,
// the application's arguments, the plugin registrations, and the
// "app_lifecycle" calls that window, power and session messages make.
// Power, session-lock and monitor messages are posted by the test engine:
// wine does not produce them.

#include "wine_host.h"

#if defined(TIXO_WINDOWS_HOST_DIR)

#include "runner/common/plugin_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using tixo::wine_test::HostOptions;
using tixo::wine_test::HostRun;
using tixo::wine_test::runHost;

namespace {

using Lines = std::vector<std::string>;

class WindowsHost : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string problem = tixo::wine_test::sessionProblem();
    ASSERT_TRUE(problem.empty()) << problem;
  }

  // Runs the host to its end, which a test expects to be a normal one.
  static HostRun runToEnd(const HostOptions& options) {
    HostRun run = runHost(options);
    EXPECT_TRUE(run.finished) << run.describe();
    return run;
  }

  static HostRun runScript(const std::string& script) {
    HostOptions options;
    options.script = script;
    return runToEnd(options);
  }
};

// The lifecycle calls among lines, in order.
Lines callsIn(const Lines& lines) {
  HostRun part;
  part.log = lines;
  return part.lifecycleCalls();
}

TEST_F(WindowsHost, OpensHiddenAtTheScaledStartGeometryAndShowsWithTheFirstFrame) {
  const HostRun run = runScript("close");
  ASSERT_EQ(run.exitCode, 0) << run.describe();

  // (10, 10) 390 x 960 at 144 / 96, the DPI of the monitor nearest to the
  // unscaled origin; the outer size, frame included. The view fills the
  // client area.
  EXPECT_TRUE(run.has("dpi_query 10 10 144")) << run.describe();
  const Lines frame = run.starting("frame ");
  ASSERT_EQ(frame.size(), 1u) << run.describe();
  EXPECT_EQ(frame[0].rfind("frame visible=0 window=15,15,585x1440 client=0,0,", 0), 0u)
      << "hidden until the first frame: " << frame[0];
  const Lines shown = run.starting("after_frame ");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("after_frame visible=1 window=15,15,585x1440 ", 0), 0u) << shown[0];
  const std::string client = frame[0].substr(frame[0].find("client=0,0,") + 11);
  const std::string clientSize = client.substr(0, client.find(' '));
  EXPECT_NE(frame[0].find("view=0,0," + clientSize), std::string::npos) << frame[0];
  // The engine was made at the client area's size.
  const std::string width = clientSize.substr(0, clientSize.find('x'));
  const std::string height = clientSize.substr(clientSize.find('x') + 1);
  EXPECT_TRUE(run.has("create " + width + " " + height)) << run.describe();

  // Class styles horizontal and vertical redraw, the program's icon, the
  // overlapped-window style, the build's title, the view as its child.
  EXPECT_TRUE(run.has("window title=tixo class_style=0x3 style=0xcf0000 icon=1 view_is_child=1"))
      << run.describe();
  EXPECT_TRUE(run.has("icon_group_101=1"));
  EXPECT_TRUE(run.has("manifest asInvoker=1 noUiAccess=1 PerMonitorV2=1")) << run.describe();
  EXPECT_TRUE(run.has("dpi_awareness 2")) << "per-monitor aware from the manifest";
  EXPECT_TRUE(run.has("com sta")) << "a single-threaded apartment on the UI thread";

  // The project: relative paths in "data", the default entry point.
  EXPECT_TRUE(
      run.has("project assets=data\\app_assets icu=data\\icudtl.dat code=data\\app.so entry=(default)"))
      << run.describe();
  // The redraw is forced after the frame callback is set.
  const auto at = [&](const std::string& line) { return std::find(run.log.begin(), run.log.end(), line); };
  EXPECT_LT(at("next_frame_callback 1"), at("force_redraw"));
}

TEST_F(WindowsHost, ClosingSendsCloseThenDestroyAndEndsWithZero) {
  const HostRun run = runScript("close");
  EXPECT_EQ(run.exitCode, 0) << run.describe();
  const Lines calls = callsIn(run.afterStep("close"));
  EXPECT_EQ(calls, (Lines{"WM_CLOSE", "WM_DESTROY"})) << run.describe();
  // WM_DESTROY is the last call: the engine shut down while it was handled.
  ASSERT_FALSE(run.lifecycleCalls().empty());
  EXPECT_EQ(run.lifecycleCalls().back(), "WM_DESTROY");
  const auto destroyCall =
      std::find(run.log.begin(), run.log.end(), "invoke 1 app_lifecycle WM_DESTROY null noreply");
  const auto shutDown = std::find(run.log.begin(), run.log.end(), "destroy 1");
  EXPECT_LT(destroyCall, shutDown) << run.describe();
  EXPECT_TRUE(run.starting("invoke_after_shutdown").empty()) << run.describe();
  // The channel object is freed at the process's exit.
  EXPECT_EQ(run.log.back(), "channel_freed app_lifecycle");
}

TEST_F(WindowsHost, PowerSessionAndWindowMessagesBecomeArgumentlessCalls) {
  // Each step posts one message; what it made is read up to the next step.
  const struct {
    std::string step;
    Lines calls;
  } cases[] = {
      {"post 0x218 4", {"onSystemSleep"}},  // PBT_APMSUSPEND
      {"post 0x218 18", {"onSystemWake"}},  // PBT_APMRESUMEAUTOMATIC
      {"post 0x218 7", {}},                 // a resume other than the automatic one
      {"post 0x218 0x8013 record:on", {"onMonitorOn"}},
      {"post 0x218 0x8013 record:off", {"onMonitorOff"}},
      {"post 0x218 0x8013 record:other", {}},                // another power setting
      {"post 0x2B1 7", {"onScreenLocked"}},                  // WTS_SESSION_LOCK
      {"post 0x2B1 8", {"onScreenUnlocked"}},                // WTS_SESSION_UNLOCK
      {"post 0x2B1 5", {}},                                  // a logon
      {"post 0x112 0xF122", {"onAppRestored"}},              // SC_RESTORE with its low bits set
      {"post 0x112 0xF020", {"onAppMinimized", "WM_SIZE"}},  // SC_MINIMIZE, then its size change
      {"post 0x112 0xF120", {"onAppRestored", "WM_SIZE"}},
      {"post 0x1D 0", {"WM_FONTCHANGE"}},
  };
  std::string script;
  for (const auto& c : cases) script += c.step + ";";
  const HostRun run = runScript(script + "close");
  ASSERT_EQ(run.exitCode, 0) << run.describe();

  for (const auto& c : cases)
    EXPECT_EQ(callsIn(run.afterStep(c.step)), c.calls) << c.step << "\n" << run.describe();
  // Null arguments, no reply handler.
  for (const std::string& call : run.starting("invoke 1 app_lifecycle ")) {
    const std::string tail = " null noreply";
    EXPECT_EQ(call.compare(call.size() - tail.size(), tail.size(), tail), 0) << call;
  }
  // A font change also reloads the engine's fonts, after the call.
  EXPECT_EQ(run.afterStep("post 0x1D 0"),
            (Lines{"invoke 1 app_lifecycle WM_FONTCHANGE null noreply", "reload_fonts 1"}));
}

TEST_F(WindowsHost, AMessageTheEngineHandlesMakesNoCall) {
  const HostRun run = runScript("swallow 0x1D;post 0x1D 0;post 0x218 4;close");
  ASSERT_EQ(run.exitCode, 0) << run.describe();
  EXPECT_EQ(run.afterStep("post 0x1D 0"), (Lines{"swallowed 0x1d"})) << "no call, no font reload";
  EXPECT_EQ(callsIn(run.afterStep("post 0x218 4")), (Lines{"onSystemSleep"}));
}

TEST_F(WindowsHost, ArgumentsReachTheEngineAsUtf8Texts) {
  const struct {
    std::vector<std::string> arguments;
    Lines expected;
  } cases[] = {
      {{"a", "", "\xC3\xBC"}, {"arguments 3", "argument 0 [61]", "argument 1 []", "argument 2 [c3bc]"}},
      {{}, {"arguments 0"}},
  };
  for (const auto& c : cases) {
    HostOptions options;
    options.arguments = c.arguments;
    options.script = "close";
    const HostRun run = runToEnd(options);
    EXPECT_EQ(run.exitCode, 0) << run.describe();
    Lines seen = run.starting("argument");
    EXPECT_EQ(seen, c.expected) << run.describe();
  }
}

TEST_F(WindowsHost, AnUnpairedSurrogateBecomesAnEmptyTextInItsPlace) {
  HostOptions options;
  options.launcherCommandLine = "tixo.exe x \\uD800 \"y \\u00FC\"";
  options.script = "close";
  const HostRun run = runToEnd(options);
  EXPECT_EQ(run.exitCode, 0) << run.describe();
  EXPECT_EQ(run.starting("argument"),
            (Lines{"arguments 3", "argument 0 [78]", "argument 1 []", "argument 2 [7920c3bc]"}))
      << run.describe();
}

TEST_F(WindowsHost, MainWindowRegistersEveryPluginInOrderAndASubWindowItsOwnList) {
  const HostRun run = runScript("subwindow;close");
  ASSERT_EQ(run.exitCode, 0) << run.describe();

  Lines mainList;
  Lines subList;
  for (const auto& plugin : tixo::runner::kRunnerPluginList) {
    mainList.push_back(std::string("registrar 1 ") + plugin.name);
    if (plugin.onSubWindows) subList.push_back(std::string("registrar 2 ") + plugin.name);
  }
  EXPECT_EQ(run.starting("registrar 1 "), mainList);
  ASSERT_EQ(subList.size(), 14u);
  EXPECT_EQ(run.starting("registrar 2 "), subList) << run.describe();
  EXPECT_EQ(run.starting("registrar 2 ").front(), "registrar 2 connectivity");
  // Only the main window carries the multi-window plugin, registered right
  // after its registrar was made.
  EXPECT_EQ(run.starting("multi_window_registered"), (Lines{"multi_window_registered 1"}));
  const auto multiWindow = std::find(run.log.begin(), run.log.end(), "registrar 1 multi_window");
  ASSERT_NE(multiWindow, run.log.end());
  EXPECT_EQ(*(multiWindow + 1), "multi_window_registered 1");
  // The sub window's list comes from the callback the host gave the plugin.
  EXPECT_TRUE(run.has("window_created_callback set"));
  const Lines sub = run.afterStep("subwindow");
  ASSERT_FALSE(sub.empty());
  EXPECT_EQ(sub.front(), "subwindow 2");
  EXPECT_EQ(sub.back(), "subwindow_done 2");
  EXPECT_TRUE(callsIn(sub).empty()) << "a sub window gets no lifecycle calls";
  EXPECT_EQ(run.starting("channel "), (Lines{"channel 1 app_lifecycle"})) << "and no channel";
}

TEST_F(WindowsHost, TheApplicationsCallsOnTheLifecycleChannelAreAnsweredWithSuccess) {
  const HostRun run = runScript("appcall app_lifecycle whatever;appcall app_lifecycle WM_SIZE;close");
  ASSERT_EQ(run.exitCode, 0) << run.describe();
  EXPECT_TRUE(run.has("handler 1 app_lifecycle set"));
  EXPECT_EQ(run.afterStep("appcall app_lifecycle whatever"), (Lines{"answer app_lifecycle success null"}));
  EXPECT_EQ(run.afterStep("appcall app_lifecycle WM_SIZE"), (Lines{"answer app_lifecycle success null"}));
}

TEST_F(WindowsHost, TitleBarFollowsTheUsersAppMode) {
  // The session starts dark (AppsUseLightTheme 0); only this case changes
  // the value, and it puts it back.
  const HostRun run = runScript("theme 1;post 0x320 0;theme none;post 0x320 0;theme 0;post 0x320 0;close");
  ASSERT_EQ(run.exitCode, 0) << run.describe();
  // Set on the new window before the engine starts.
  const auto first = std::find(run.log.begin(), run.log.end(), "dwm_attribute 20 1 size=4 top_level=1");
  const auto create = std::find_if(run.log.begin(), run.log.end(),
                                   [](const std::string& l) { return l.rfind("create ", 0) == 0; });
  EXPECT_LT(first, create) << run.describe();
  // WM_DWMCOLORIZATIONCOLORCHANGED applies the setting again; a missing
  // value leaves the title bar as it is.
  EXPECT_EQ(run.afterStep("post 0x320 0"), (Lines{"dwm_attribute 20 0 size=4 top_level=1"}))
      << run.describe();
  const Lines all = run.starting("dwm_attribute");
  EXPECT_EQ(all, (Lines{"dwm_attribute 20 1 size=4 top_level=1", "dwm_attribute 20 0 size=4 top_level=1",
                        "dwm_attribute 20 1 size=4 top_level=1"}))
      << run.describe();
}

TEST_F(WindowsHost, ADpiChangeTakesTheSuggestedRectangleAndResizesTheView) {
  const HostRun run = runScript("post 0x2E0 0x00C000C0 rect:100,50,700,1050;report;close");
  ASSERT_EQ(run.exitCode, 0) << run.describe();
  EXPECT_EQ(callsIn(run.afterStep("post 0x2E0 0x00C000C0 rect:100,50,700,1050")), (Lines{"WM_SIZE"}));
  const Lines report = run.afterStep("report");
  ASSERT_EQ(report.size(), 1u) << run.describe();
  EXPECT_EQ(report[0].rfind("report visible=1 window=100,50,600x1000 client=0,0,", 0), 0u) << report[0];
  const std::string client = report[0].substr(report[0].find("client=0,0,") + 11);
  EXPECT_NE(report[0].find("view=0,0," + client.substr(0, client.find(' '))), std::string::npos) << report[0];
}

TEST_F(WindowsHost, AnEngineThatCannotStartEndsTheProgramWithOne) {
  for (const char* failure : {"create", "view"}) {
    HostOptions options;
    options.environment["TIXO_ENGINE_DOUBLE_FAIL"] = failure;
    const HostRun run = runToEnd(options);
    EXPECT_EQ(run.exitCode, 1) << failure << "\n" << run.describe();
    // Nothing was registered and no channel opened; the window never showed.
    EXPECT_TRUE(run.starting("registrar").empty()) << failure;
    EXPECT_TRUE(run.starting("channel").empty()) << failure;
    EXPECT_TRUE(run.starting("frame").empty()) << failure;
  }
}

}  // namespace

#endif  // TIXO_WINDOWS_HOST_DIR
