#include "runner/windows/win32_window.h"

#include "engine/host_api.h"
#include "runner/common/start_geometry.h"
#include "runner/windows/resource.h"

#include <dwmapi.h>

namespace tixo::runner {

namespace {

constexpr wchar_t kWindowClassName[] = L"TIXO_HOST_WINDOW";

// DWMWA_USE_IMMERSIVE_DARK_MODE, named only by newer SDK headers.
constexpr DWORD kUseImmersiveDarkMode = 20;

constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kAppsUseLightTheme[] = L"AppsUseLightTheme";

// Window objects alive in the process.
int liveWindowCount = 0;

// Registers the window class on first use; the class stays registered until
// the last window object is gone.
class WindowClassRegistrar {
 public:
  static WindowClassRegistrar& instance() {
    static WindowClassRegistrar registrar;
    return registrar;
  }

  const wchar_t* className() {
    if (!registered_) {
      WNDCLASSW windowClass{};
      windowClass.style = CS_HREDRAW | CS_VREDRAW;
      windowClass.lpfnWndProc = Win32Window::windowProcedure;
      windowClass.cbClsExtra = 0;
      windowClass.cbWndExtra = 0;
      windowClass.hInstance = GetModuleHandleW(nullptr);
      windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
      windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      windowClass.hbrBackground = nullptr;
      windowClass.lpszMenuName = nullptr;
      windowClass.lpszClassName = kWindowClassName;
      RegisterClassW(&windowClass);
      // Set whatever the registration gave: a class that failed to register
      // makes the window creation fail, which openWindow reports.
      registered_ = true;
    }
    return kWindowClassName;
  }

  void unregister() {
    UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr));
    registered_ = false;
  }

 private:
  bool registered_ = false;
};

// Lets the system scale the frame, caption and menus with the DPI (systems
// from Windows 10 1607 on; a no-op in the manifest's per-monitor v2 mode).
void enableNonClientDpiScaling(HWND window) {
  HMODULE user32 = LoadLibraryW(L"User32.dll");
  if (!user32) return;
  using EnableNonClientDpiScaling = BOOL(WINAPI*)(HWND);
  if (auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
          reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")))) {
    enable(window);
  }
  FreeLibrary(user32);
}

}  // namespace

Win32Window::Win32Window() { ++liveWindowCount; }

Win32Window::~Win32Window() {
  --liveWindowCount;
  destroyWindow();
}

bool Win32Window::openWindow(const std::wstring& title, const Point& origin, const Size& size) {
  destroyWindow();
  const wchar_t* className = WindowClassRegistrar::instance().className();

  // The DPI of the monitor nearest to the unscaled origin.
  const double scale = TixoEngineGetDpiForMonitorNearest(origin.x, origin.y) / 96.0;
  HWND window =
      CreateWindowExW(0, className, title.c_str(), WS_OVERLAPPEDWINDOW, scaleForDpi(origin.x, scale),
                      scaleForDpi(origin.y, scale), scaleForDpi(size.width, scale),
                      scaleForDpi(size.height, scale), nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (!window) return false;
  applyTitleBarTheme(window);
  return onCreated();
}

bool Win32Window::reveal() { return ShowWindow(window_, SW_SHOWNORMAL) != 0; }

void Win32Window::destroyWindow() {
  onDestroying();
  if (window_) {
    DestroyWindow(window_);
    window_ = nullptr;
  }
  if (liveWindowCount == 0) WindowClassRegistrar::instance().unregister();
}

void Win32Window::embedContent(HWND content) {
  content_ = content;
  SetParent(content, window_);
  const RECT frame = clientRect();
  MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
  SetFocus(content);
}

RECT Win32Window::clientRect() const {
  RECT frame{};
  GetClientRect(window_, &frame);
  return frame;
}

LRESULT CALLBACK Win32Window::windowProcedure(HWND window, UINT message, WPARAM first,
                                              LPARAM second) noexcept {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(second);
    auto* self = static_cast<Win32Window*>(create->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    enableNonClientDpiScaling(window);
    self->window_ = window;
    return DefWindowProcW(window, message, first, second);
  }
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, first, second);
  if (message == WM_NCDESTROY) {
    // The window's last message: unbind the object, which may be destroyed
    // while the system still knows the window's handle.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  }
  return self->handleMessage(window, message, first, second);
}

LRESULT Win32Window::handleMessage(HWND window, UINT message, WPARAM first, LPARAM second) noexcept {
  switch (message) {
    case WM_DESTROY:
      window_ = nullptr;
      destroyWindow();
      if (quitWhenClosed_) PostQuitMessage(0);
      return 0;
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(second);
      SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE: {
      const RECT frame = clientRect();
      if (content_) {
        MoveWindow(content_, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
      }
      return 0;
    }
    case WM_ACTIVATE:
      if (content_) SetFocus(content_);
      return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
      applyTitleBarTheme(window);
      return 0;
    default:
      // With the message's own window: after WM_DESTROY cleared the stored
      // handle, the closing messages still need the system's handling.
      return DefWindowProcW(window, message, first, second);
  }
}

void Win32Window::applyTitleBarTheme(HWND window) {
  DWORD lightTheme = 0;
  DWORD size = sizeof lightTheme;
  const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightTheme,
                                      RRF_RT_REG_DWORD, nullptr, &lightTheme, &size);
  if (status != ERROR_SUCCESS) return;
  const BOOL dark = lightTheme == 0 ? TRUE : FALSE;
  DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &dark, sizeof dark);
}

}  // namespace tixo::runner
