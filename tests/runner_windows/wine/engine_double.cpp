// A test engine for the Windows host: engine.dll with the engine's C
// interface, recording what the host asks of it in the doubles' log
// (double_log.h) instead of running an application.
//
// Its view is a child window of its own. A forced redraw draws the "first
// frame" from the message loop, logs what the host's window looks like at
// that moment and after the frame callback, then plays the test's script
// (TIXO_ENGINE_DOUBLE_SCRIPT): steps separated by ";", each played once the
// messages the previous one caused are handled:
//   post <message> <first> [record:<on|off|other> | rect:<l>,<t>,<r>,<b>]
//                        posts a message to the host's window; the second
//                        parameter points at a power-setting record for
//                        GUID_MONITOR_POWER_ON (or another setting) or at a
//                        rectangle, else it is 0
//   swallow <message>    the engine answers that message from now on
//   appcall <channel> <method>   the application calls the host's handler
//   subwindow            the multi-window plugin makes a sub window
//   theme <0|1|none>     sets or removes the user's AppsUseLightTheme
//   report               logs the window's and the view's rectangles
//   close                the user closes the window (SC_CLOSE)
// TIXO_ENGINE_DOUBLE_FAIL=create makes the engine fail to start, =view makes
// it start without a view.

#include "engine/host_api.h"
#include "tests/runner_windows/wine/double_log.h"

#include <windows.h>

#include <objbase.h>
#include <shellscalingapi.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using tixo::wine_test::hexOf;
using tixo::wine_test::logf;
using tixo::wine_test::logLine;

// Ownership runs one way: the view controller holds the engine by shared pointer, and the engine
// owns its registrars, which point back at it with a plain pointer. Channels hold the engine
// weakly, because the host may free them after the engine is gone.
struct TixoEngine;

struct TixoEnginePluginRegistrar {
  TixoEngine* engine;
  std::string name;
};

struct TixoEngineView {
  HWND window = nullptr;
};

struct Handler {
  TixoEngineMethodCallHandler function = nullptr;
  void* userData = nullptr;
};

// Channels are created from a plain engine pointer and need a weak reference to it. That works
// only while a shared pointer owns the engine, so engines are made with std::make_shared.
struct TixoEngine : std::enable_shared_from_this<TixoEngine> {
  int id = 0;
  std::map<std::string, std::unique_ptr<TixoEnginePluginRegistrar>> registrars;
  std::map<std::string, Handler> handlers;
  // Waits for one frame: drawFrame clears it before calling it.
  TixoEngineFrameCallback frameCallback = nullptr;
  void* frameUserData = nullptr;
};

struct TixoEngineViewController {
  std::shared_ptr<TixoEngine> engine;
  TixoEngineView view;
};

struct TixoEngineMethodChannel {
  std::weak_ptr<TixoEngine> engine;
  std::string name;
};

// Created by an "appcall" step and freed by answerLogged, so the host must answer each result
// exactly once and not touch it afterwards.
struct TixoEngineMethodResult {
  std::string channel;
};

namespace {

constexpr UINT kFrameMessage = WM_APP + 1;
constexpr UINT kStepMessage = WM_APP + 2;
constexpr wchar_t kViewClassName[] = L"TIXO_TEST_ENGINE_VIEW";

// The first engine gets 1 and a sub window made after it gets 2; the tests match log lines by
// these numbers.
int nextEngineId = 1;
TixoEngineWindowCreatedCallback windowCreated = nullptr;
// Nothing removes an entry, so a swallowed message stays swallowed until the process ends.
std::set<UINT> swallowed;
std::vector<std::string> script;
// The first controller created. It becomes null when that controller is destroyed, which also
// stops the script, as postStep checks it.
TixoEngineViewController* mainController = nullptr;

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Trims spaces around each part and drops empty parts, so a trailing separator adds no step: "post
// 0x1D 0; close;" split at ';' gives "post 0x1D 0" and "close". With a space as separator, runs of
// spaces count as one.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream stream(text);
  while (std::getline(stream, part, separator)) {
    const auto first = part.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    parts.push_back(part.substr(first, part.find_last_not_of(' ') - first + 1));
  }
  return parts;
}

std::string utf8(const wchar_t* text) {
  if (!text || !*text) return "";
  // With length -1 the size includes the terminator: a single U+00FC gives 3, and the string is
  // made 2 bytes long.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string converted(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  // Writes all size bytes; the last one, a zero, lands on the string's own terminator.
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, converted.data(), size, nullptr, nullptr);
  return converted;
}

// Walks up from the view to the top-level window, so the answer is the host's window only once the
// host has made the view its child.
HWND hostWindow() {
  if (!mainController || !mainController->view.window) return nullptr;
  return GetAncestor(mainController->view.window, GA_ROOT);
}

// Left, top, then width x height: edges 15, 15, 600, 1455 become "15,15,585x1440".
std::string rectText(const RECT& r) {
  std::ostringstream text;
  text << r.left << "," << r.top << "," << (r.right - r.left) << "x" << (r.bottom - r.top);
  return text.str();
}

// Needs a live mainController. The window rectangle is in screen coordinates and includes the
// frame. Client rectangles start at 0,0, so the view's entry shows its size but not its position
// in the host.
void logWindowRects(const char* what) {
  HWND host = hostWindow();
  RECT window{}, client{}, view{};
  GetWindowRect(host, &window);
  GetClientRect(host, &client);
  GetClientRect(mainController->view.window, &view);
  logf("%s visible=%d window=%s client=%s view=%s", what, IsWindowVisible(host) ? 1 : 0,
       rectText(window).c_str(), rectText(client).c_str(), rectText(view).c_str());
}

// What the program's resources and set-up say, seen from inside it.
void logProgram() {
  HMODULE program = GetModuleHandleW(nullptr);
  std::string manifest;
  // Resource data has no terminator, so the text is copied with the resource's size. If the
  // manifest is not found the text stays empty and all three checks log 0.
  if (HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
    if (HGLOBAL loaded = LoadResource(program, found)) {
      manifest.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(program, found));
    }
  }
  const auto has = [&](const char* text) { return manifest.find(text) != std::string::npos ? 1 : 0; };
  logf("manifest asInvoker=%d noUiAccess=%d PerMonitorV2=%d", has("level=\"asInvoker\""),
       has("uiAccess=\"false\""), has(">PerMonitorV2<"));
  logf("icon_group_101=%d",
       FindResourceW(program, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14)) != nullptr ? 1 : 0);
  logf("dpi_awareness %d",
       static_cast<int>(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext())));
  // The host initialised a single-threaded apartment when this answers S_FALSE.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // S_OK means that this very call initialised COM, so the host had not done so on this thread. A
  // failure, such as a thread already in the multithreaded apartment, logs "other".
  logf("com %s", com == S_FALSE ? "sta" : com == S_OK ? "none" : "other");
  // S_FALSE also counts as a success that must be balanced; a failed call must not be.
  if (SUCCEEDED(com)) CoUninitialize();
}

void logHostWindow() {
  HWND host = hostWindow();
  wchar_t title[256] = {};
  GetWindowTextW(host, title, 256);
  wchar_t className[256] = {};
  GetClassNameW(host, className, 256);
  // WS_VISIBLE and WS_CLIPSIBLINGS are masked out because they depend on the window's state and on
  // the system rather than on the style the host chose; a plain overlapped window then logs
  // 0xcf0000.
  logf("window title=%s class_style=0x%lx style=0x%lx icon=%d view_is_child=%d", utf8(title).c_str(),
       static_cast<unsigned long>(GetClassLongPtrW(host, GCL_STYLE)),
       static_cast<unsigned long>(GetWindowLongPtrW(host, GWL_STYLE) & ~(WS_VISIBLE | WS_CLIPSIBLINGS)),
       GetClassLongPtrW(host, GCLP_HICON) != 0 ? 1 : 0,
       GetParent(mainController->view.window) == host ? 1 : 0);
}

// Queues a step as a message to the view instead of playing it at once, so messages already posted
// to this thread are handled first. Past the last step, or after the main controller is destroyed,
// it does nothing and the script ends.
void postStep(std::size_t index) {
  if (mainController && index < script.size())
    PostMessageW(mainController->view.window, kStepMessage, index, 0);
}

// The power-setting records a step can point at: GUID, data length, data.
struct PowerSettingRecord {
  GUID setting;
  DWORD length;
  DWORD data;
};
// These two outlive playStep because the posted message carries only their address and is read
// later from the message loop. A later step may overwrite them: it is queued behind the message
// that uses the old contents.
PowerSettingRecord powerRecord;
RECT suggestedRect;

// A bare number is read with base 0, so "0x10" is 16 and "16" is 16 too.
LPARAM secondParameter(const std::string& text) {
  if (text.rfind("record:", 0) == 0) {
    const std::string kind = text.substr(7);
    powerRecord.setting = GUID_MONITOR_POWER_ON;
    // One flipped bit makes a GUID that differs from the monitor setting, while the rest of the
    // record stays well formed.
    if (kind == "other") powerRecord.setting.Data1 ^= 1;
    powerRecord.length = sizeof(DWORD);
    powerRecord.data = kind == "off" ? 0 : 1;
    return reinterpret_cast<LPARAM>(&powerRecord);
  }
  // The numbers are edges, not a size: "rect:100,50,700,1050" is a 600 x 1000 rectangle at 100,50.
  if (text.rfind("rect:", 0) == 0) {
    std::sscanf(text.c_str() + 5, "%ld,%ld,%ld,%ld", &suggestedRect.left, &suggestedRect.top,
                &suggestedRect.right, &suggestedRect.bottom);
    return reinterpret_cast<LPARAM>(&suggestedRect);
  }
  return static_cast<LPARAM>(std::strtoll(text.c_str(), nullptr, 0));
}

void answerLogged(TixoEngineMethodResultRef result, const char* kind, const std::string& value) {
  logf("answer %s %s %s", result->channel.c_str(), kind, value.c_str());
  delete result;
}

// Logs the step before acting, so that everything up to the next "step" line can be read as its
// effect. A step with an unknown verb or too few words logs "unknown_step", and the script goes
// on.
void playStep(std::size_t index) {
  const std::vector<std::string> words = split(script[index], ' ');
  logf("step %s", script[index].c_str());
  HWND host = hostWindow();
  const std::string verb = words.empty() ? "" : words[0];
  if (verb == "post" && words.size() >= 3) {
    PostMessageW(host, static_cast<UINT>(std::strtoul(words[1].c_str(), nullptr, 0)),
                 static_cast<WPARAM>(std::strtoull(words[2].c_str(), nullptr, 0)),
                 words.size() > 3 ? secondParameter(words[3]) : 0);
  } else if (verb == "swallow" && words.size() >= 2) {
    swallowed.insert(static_cast<UINT>(std::strtoul(words[1].c_str(), nullptr, 0)));
  } else if (verb == "appcall" && words.size() >= 3) {
    const auto found = mainController->engine->handlers.find(words[1]);
    // With no handler set there is nobody to pass a result to, so the answer is logged without
    // creating one.
    if (found == mainController->engine->handlers.end()) {
      logf("answer %s not_implemented", words[1].c_str());
    } else {
      static const std::uint8_t nullValue[] = {0};
      // The result now belongs to the handler, which frees it by answering through one of the
      // TixoEngineMethodResult functions.
      found->second.function(new TixoEngineMethodResult{words[1]}, words[2].c_str(), nullValue,
                             sizeof nullValue, found->second.userData);
    }
  } else if (verb == "subwindow") {
    // The sub window exists only during this step. Its controller is on the stack and its engine
    // dies with it, so the callback must not keep pointers to either. It has no native window, and
    // mainController stays as it was.
    TixoEngineViewController sub;
    sub.engine = std::make_shared<TixoEngine>();
    sub.engine->id = nextEngineId++;
    logf("subwindow %d", sub.engine->id);
    if (windowCreated) windowCreated(&sub);
    logf("subwindow_done %d", sub.engine->id);
  } else if (verb == "theme" && words.size() >= 2) {
    // The value is in the user's registry and outlasts the process, so a script that changes it
    // has to restore it. This step sends no message; the host hears of the change only if a later
    // step posts one.
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                    0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    if (words[1] == "none") {
      RegDeleteValueW(key, L"AppsUseLightTheme");
    } else {
      const DWORD value = std::strtoul(words[1].c_str(), nullptr, 0);
      RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                     sizeof value);
    }
    RegCloseKey(key);
  } else if (verb == "report") {
    logWindowRects("report");
  } else if (verb == "close") {
    // Takes the route of a real close: the default handling of SC_CLOSE sends WM_CLOSE to the
    // host's window.
    PostMessageW(host, WM_SYSCOMMAND, SC_CLOSE, 0);
  } else {
    logf("unknown_step %s", script[index].c_str());
  }
  // Behind what this step posted.
  postStep(index + 1);
}

void drawFrame(TixoEngineViewController* controller) {
  // Must be read before the callback is cleared below. A later redraw with no callback waiting
  // logs the rectangles again but does not restart the script.
  const bool first = controller == mainController && controller->engine->frameCallback;
  if (controller == mainController) logWindowRects("frame");
  if (TixoEngineFrameCallback callback = controller->engine->frameCallback) {
    // Cleared before the call, so that a callback which asks for another frame does not have its
    // new request wiped out.
    controller->engine->frameCallback = nullptr;
    callback(controller->engine->frameUserData);
  }
  // Also returns if the callback destroyed the main controller, since mainController is null by
  // then; nothing below may use the controller in that case.
  if (controller != mainController) return;
  logWindowRects("after_frame");
  if (first) {
    logHostWindow();
    postStep(0);
  }
}

LRESULT CALLBACK viewProcedure(HWND window, UINT message, WPARAM first, LPARAM second) {
  // Null for messages sent while the window is still being created, as createView stores the
  // pointer afterwards; those get the default handling.
  auto* controller = reinterpret_cast<TixoEngineViewController*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (controller && message == kFrameMessage) {
    drawFrame(controller);
    return 0;
  }
  if (controller && message == kStepMessage) {
    playStep(static_cast<std::size_t>(first));
    return 0;
  }
  return DefWindowProcW(window, message, first, second);
}

HWND createView(TixoEngineViewController* controller, int width, int height) {
  // The class is registered once per process, on the first call. A failure is remembered too, and
  // each later view is then null.
  static const bool registered = [] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = viewProcedure;
    windowClass.hInstance = GetModuleHandleW(L"engine.dll");
    windowClass.lpszClassName = kViewClassName;
    return RegisterClassW(&windowClass) != 0;
  }();
  if (!registered) return nullptr;
  // A child window needs a parent at creation, and the host's window is not known here. The
  // message-only parent keeps the view off the screen until the host moves it into its own window.
  HWND view = CreateWindowExW(0, kViewClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                              HWND_MESSAGE, nullptr, GetModuleHandleW(L"engine.dll"), nullptr);
  if (view) SetWindowLongPtrW(view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(controller));
  return view;
}

}  // namespace

extern "C" {

// The project, the arguments and the program's set-up are logged before the failure switch is
// read, so a run that fails to start still shows them. Arguments are logged as hex bytes, which
// keeps empty and non-ASCII texts distinct: U+00FC is [c3bc], an empty text [].
TixoEngineViewControllerRef TixoEngineViewControllerCreate(int width, int height,
                                                           const TixoEngineProject* project) {
  logf("create %d %d", width, height);
  logf("project assets=%s icu=%s code=%s entry=%s", utf8(project->assets_path).c_str(),
       utf8(project->icu_data_path).c_str(), utf8(project->application_code_path).c_str(),
       project->entry_point ? project->entry_point : "(default)");
  logf("arguments %d", project->entry_point_argument_count);
  for (int i = 0; i < project->entry_point_argument_count; ++i) {
    const char* argument = project->entry_point_arguments[i];
    logf("argument %d [%s]", i,
         hexOf(reinterpret_cast<const unsigned char*>(argument), std::strlen(argument)).c_str());
  }
  logProgram();
  const std::string fail = environment("TIXO_ENGINE_DOUBLE_FAIL");
  if (fail == "create") {
    logLine("create_failed");
    return nullptr;
  }
  script = split(environment("TIXO_ENGINE_DOUBLE_SCRIPT"), ';');
  auto* controller = new TixoEngineViewController;
  controller->engine = std::make_shared<TixoEngine>();
  controller->engine->id = nextEngineId++;
  // Without a window the controller is still returned. TixoEngineViewControllerGetView then
  // answers null, and a forced redraw posts nothing, so the script never starts.
  if (fail != "view") controller->view.window = createView(controller, width, height);
  if (!mainController) mainController = controller;
  return controller;
}

void TixoEngineViewControllerDestroy(TixoEngineViewControllerRef controller) {
  if (!controller) return;
  logf("destroy %d", controller->engine->id);
  // The view may already be gone, because Windows destroys child windows together with their
  // parent.
  if (controller->view.window && IsWindow(controller->view.window)) DestroyWindow(controller->view.window);
  if (controller == mainController) mainController = nullptr;
  // Releases the controller's hold on the engine. Once the engine is freed, the channels' weak
  // references expire, and later calls on them are logged as "invoke_after_shutdown".
  delete controller;
}

// A borrowed pointer: the controller keeps the engine alive, so it must not be used after the
// controller is destroyed.
TixoEngineRef TixoEngineViewControllerGetEngine(TixoEngineViewControllerRef controller) {
  return controller ? controller->engine.get() : nullptr;
}

TixoEngineViewRef TixoEngineViewControllerGetView(TixoEngineViewControllerRef controller) {
  return controller && controller->view.window ? &controller->view : nullptr;
}

// Neither the controller nor the window is looked at; the list of swallowed messages holds for the
// whole process.
bool TixoEngineViewControllerHandleTopLevelWindowMessage(TixoEngineViewControllerRef, void*, uint32_t message,
                                                         uintptr_t, intptr_t, intptr_t* result) {
  if (swallowed.count(message) == 0) return false;
  logf("swallowed 0x%x", message);
  *result = 0;
  return true;
}

// Returns before the frame is drawn, so the frame callback does not run inside this call.
void TixoEngineViewControllerForceRedraw(TixoEngineViewControllerRef controller) {
  logLine("force_redraw");
  if (controller && controller->view.window) PostMessageW(controller->view.window, kFrameMessage, 0, 0);
}

void* TixoEngineViewGetNativeWindow(TixoEngineViewRef view) { return view ? view->window : nullptr; }

void TixoEngineSetNextFrameCallback(TixoEngineRef engine, TixoEngineFrameCallback callback, void* user_data) {
  logf("next_frame_callback %d", engine->id);
  engine->frameCallback = callback;
  engine->frameUserData = user_data;
}

void TixoEngineReloadSystemFonts(TixoEngineRef engine) { logf("reload_fonts %d", engine->id); }

// Asking again for the same name returns the same registrar and logs nothing, so each engine has
// one "registrar" line per distinct plugin name.
TixoEnginePluginRegistrarRef TixoEngineGetPluginRegistrar(TixoEngineRef engine, const char* plugin_name) {
  auto& registrar = engine->registrars[plugin_name];
  if (!registrar) {
    logf("registrar %d %s", engine->id, plugin_name);
    registrar = std::make_unique<TixoEnginePluginRegistrar>(TixoEnginePluginRegistrar{engine, plugin_name});
  }
  return registrar.get();
}

// The messenger is the engine's own pointer under another type, with no lifetime of its own;
// TixoEngineMethodChannelCreate casts it back.
TixoEngineMessengerRef TixoEngineGetMessenger(TixoEngineRef engine) {
  return reinterpret_cast<TixoEngineMessengerRef>(engine);
}

TixoEngineMethodChannelRef TixoEngineMethodChannelCreate(TixoEngineMessengerRef messenger, const char* name) {
  auto* engine = reinterpret_cast<TixoEngine*>(messenger);
  logf("channel %d %s", engine->id, name);
  return new TixoEngineMethodChannel{engine->weak_from_this(), name};
}

// Does not touch the engine, so it works after shutdown as well. The channel's handler stays with
// the engine until it is removed by setting a null one.
void TixoEngineMethodChannelDestroy(TixoEngineMethodChannelRef channel) {
  if (!channel) return;
  logf("channel_freed %s", channel->name.c_str());
  delete channel;
}

// Handlers are kept by channel name, so a second channel of the same name replaces the first one's
// handler. After the engine is gone the call does nothing and logs nothing.
void TixoEngineMethodChannelSetMethodCallHandler(TixoEngineMethodChannelRef channel,
                                                 TixoEngineMethodCallHandler handler, void* user_data) {
  const std::shared_ptr<TixoEngine> engine = channel->engine.lock();
  if (!engine) return;
  logf("handler %d %s %s", engine->id, channel->name.c_str(), handler ? "set" : "removed");
  if (handler) {
    engine->handlers[channel->name] = Handler{handler, user_data};
  } else {
    engine->handlers.erase(channel->name);
  }
}

// A reply callback, if given, runs before this function returns, with a null value of size 0,
// whether or not the engine is still alive.
void TixoEngineMethodChannelInvokeMethod(TixoEngineMethodChannelRef channel, const char* method,
                                         const uint8_t* arguments, size_t arguments_size,
                                         TixoEngineReplyCallback reply, void* user_data) {
  const std::shared_ptr<TixoEngine> engine = channel->engine.lock();
  if (!engine) {
    logf("invoke_after_shutdown %s %s", channel->name.c_str(), method);
    if (reply) reply(nullptr, 0, user_data);
    return;
  }
  logf("invoke %d %s %s %s %s", engine->id, channel->name.c_str(), method,
       arguments ? hexOf(arguments, arguments_size).c_str() : "null", reply ? "reply" : "noreply");
  if (reply) reply(nullptr, 0, user_data);
}

void TixoEngineMethodResultSuccess(TixoEngineMethodResultRef result, const uint8_t* value,
                                   size_t value_size) {
  answerLogged(result, "success", value ? hexOf(value, value_size) : "null");
}

void TixoEngineMethodResultError(TixoEngineMethodResultRef result, const char* code, const char* message) {
  answerLogged(result, "error", std::string(code ? code : "") + " " + (message ? message : "null"));
}

// The empty value leaves a space at the end of the log line, unlike the line an "appcall" writes
// when no handler is set.
void TixoEngineMethodResultNotImplemented(TixoEngineMethodResultRef result) {
  answerLogged(result, "not_implemented", "");
}

void TixoEngineMultiWindowRegisterWithRegistrar(TixoEnginePluginRegistrarRef registrar) {
  logf("multi_window_registered %d", registrar->engine->id);
}

// One callback serves the whole process; the "subwindow" step calls it, and null removes it.
void TixoEngineMultiWindowSetWindowCreatedCallback(TixoEngineWindowCreatedCallback callback) {
  logf("window_created_callback %s", callback ? "set" : "removed");
  windowCreated = callback;
}

// A point outside every monitor still gets the nearest one. If the query fails the result is 96,
// which means no scaling; 144 means 150 percent.
double TixoEngineGetDpiForMonitorNearest(int x, int y) {
  HMONITOR monitor = MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST);
  UINT dpiX = 96;
  UINT dpiY = 96;
  if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY))) dpiX = 96;
  logf("dpi_query %d %d %u", x, y, dpiX);
  return dpiX;
}

void TixoEngineResyncOutputStreams(void) { logLine("resync_output_streams"); }

}  // extern "C"
