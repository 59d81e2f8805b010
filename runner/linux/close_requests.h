#pragma once
// The window system's close requests of the main window, taken before Qt
// sees them. Qt drops the close request of a window that a modal dialog
// blocks (a file dialog, a schedule dialog over the main window), so the
// window would stay open however often it is asked to close, and with it
// the program and the local service that ./scripts/run started beside it.
// On X11 (xcb) the WM_DELETE_WINDOW message of the watched window is taken
// here and closes the window as the program itself would, whatever stands
// over it. Elsewhere nothing is watched.

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace tixo::runner {

class CloseRequests final : public QAbstractNativeEventFilter {
 public:
  // Watches the window's requests from now on; null when the platform is
  // not xcb (or the build has no xcb).
  static std::unique_ptr<CloseRequests> watch(QWidget* window);
  ~CloseRequests() override;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  CloseRequests(QWidget* window, std::uint32_t protocols, std::uint32_t deleteWindow);

  QPointer<QWidget> window_;
  std::uint32_t protocols_;
  std::uint32_t deleteWindow_;
};

}  // namespace tixo::runner
