#pragma once
// The multi-window plugin, a sub window's side: the process a main window
// started for one sub window. It reads the start data its opener handed over
// privately, shows the engine's view in a window of its own (hidden until
// the opener shows it), joins the opener's socket with its token, carries
// method calls both ways and takes the opener's window commands. The process
// ends when its window closes or its opener goes away.

#include "engine/binary_messenger.h"
#include "engine/engine_project.h"
#include "engine/multi_window/multi_window_protocol.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tixo::engine {
class ViewController;
}

namespace tixo::engine::multi_window {

class WindowLink;

// The start data handed over on standard input, when the environment marker
// says it waits there (the marker is then removed, so the application's own
// child processes do not inherit it). Without the marker (a sub window
// started by hand) the start is empty. Nothing when the data is malformed or
// does not arrive in time.
std::optional<SubWindowStart> readPrivateStart();

class SubWindowHost : public QObject {
  Q_OBJECT
 public:
  // hostArguments: the program's arguments after its path, "multi_window" and
  // the decimal window id first. The application is started with
  // ["multi_window", id, the start's argument text]. nullptr when the
  // arguments are not a sub window's, the start data is unreadable or the
  // engine cannot start.
  static std::unique_ptr<SubWindowHost> start(const std::vector<std::string>& hostArguments,
                                              const EngineProject& baseProject);
  ~SubWindowHost() override;

  std::int64_t windowId() const { return windowId_; }
  QWidget* window() const { return window_.data(); }
  ViewController* controller() const { return controller_.get(); }

 private:
  SubWindowHost(std::int64_t windowId, SubWindowStart start);
  bool startEngine(const EngineProject& baseProject);
  void join();
  void handleControl(const ByteBuffer& message, BinaryReply reply);
  void handleFrame(const EncodableList& frame);
  ByteBuffer applyCommand(const ByteBuffer& call);
  void openerGone();

  std::int64_t windowId_;
  SubWindowStart start_;
  QPointer<QWidget> window_;
  std::unique_ptr<ViewController> controller_;
  QPointer<WindowLink> link_;
  std::map<std::int64_t, BinaryReply> pending_;
  std::int64_t nextCallId_ = 1;
};

}  // namespace tixo::engine::multi_window
