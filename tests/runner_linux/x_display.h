#pragma once
// An X server of the test's own (Xvfb, no window manager) and what a window
// system does to the windows on it, over xcb: find a top-level window by its
// title, ask it to close (WM_DELETE_WINDOW, as a window manager or a task bar
// asks), resize it, and read its pixels from the screen.

#include <QImage>
#include <QProcess>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace runner_linux_test {

class XDisplay {
 public:
  // Starts the server and connects to it; ok() tells whether both worked.
  XDisplay();
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  bool ok() const { return connection_ != nullptr; }
  // ":<n>", for a client's DISPLAY.
  QString name() const { return name_; }

  // The mapped top-level window with this title, if any.
  std::optional<std::uint32_t> windowTitled(const QString& title);
  QSize sizeOf(std::uint32_t window);
  void requestClose(std::uint32_t window);
  void resize(std::uint32_t window, QSize size);
  // The window's pixels as the screen shows them.
  QImage pixelsOf(std::uint32_t window);

 private:
  std::uint32_t atom(const char* name);

  QProcess server_;
  QString name_;
  xcb_connection_t* connection_ = nullptr;
  std::uint32_t root_ = 0;
};

}  // namespace runner_linux_test
