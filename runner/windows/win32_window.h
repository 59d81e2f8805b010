#pragma once
// A top-level Win32 window that holds one child window as its content (the
// engine's view). It registers the host's window class once per process,
// opens at a position and size given in units of 96 DPI and scaled to the
// DPI of the monitor nearest to the origin, follows the user's light or dark
// app mode in its title bar, keeps the content sized to its client area and,
// when asked, ends the message loop when it is destroyed.
//
// Subclasses extend it through handleMessage, onCreated and onDestroying.
// Everything runs on the UI thread.

#include <windows.h>

#include <string>

namespace tixo::runner {

class Win32Window {
 public:
  struct Point {
    int x;
    int y;
  };
  struct Size {
    int width;
    int height;
  };

  Win32Window();
  virtual ~Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Creates the native window, hidden: origin and size (the outer size, frame
  // included) in units of 96 DPI. True when the window exists and onCreated
  // returned true. An opened window is destroyed first.
  bool openWindow(const std::wstring& title, const Point& origin, const Size& size);
  // Shows the window in its normal state; true when it was visible before.
  bool reveal();
  // Runs onDestroying, destroys the native window, and unregisters the
  // window class when no window object is left.
  void destroyWindow();
  // Makes content a child of this window, sized to the client area, focused.
  void embedContent(HWND content);
  HWND nativeHandle() const { return window_; }
  RECT clientRect() const;
  // When true, the destruction of the native window posts the quit message.
  void setQuitWhenClosed(bool quit) { quitWhenClosed_ = quit; }

  // The window class's procedure: routes each message to the bound object.
  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM first, LPARAM second) noexcept;
  // Sets the title bar's light or dark mode from the user's app-mode setting.
  static void applyTitleBarTheme(HWND window);

 protected:
  virtual LRESULT handleMessage(HWND window, UINT message, WPARAM first, LPARAM second) noexcept;
  // Runs inside openWindow once the native window exists (still hidden).
  virtual bool onCreated() { return true; }
  // Runs when the native window is being destroyed.
  virtual void onDestroying() {}

 private:
  bool quitWhenClosed_ = false;
  HWND window_ = nullptr;
  HWND content_ = nullptr;
};

}  // namespace tixo::runner
