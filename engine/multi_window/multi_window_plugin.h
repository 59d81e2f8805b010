#pragma once
// The multi-window plugin, the main window's side: it starts each sub window
// as a child process of the same program ("multi_window <id>" on its command
// line), hands it its start data privately on an inherited pipe (its standard
// input), and routes method calls between the windows over a local socket
// that only this user can open and that a child joins with a per-window
// secret token.

#include "engine/binary_messenger.h"
#include "engine/encodable_value.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QLocalServer;
class QProcess;

namespace tixo::engine {
class PluginRegistrar;
class ViewController;
}  // namespace tixo::engine

namespace tixo::engine::multi_window {

class WindowLink;

// Called in a sub window's process with the view controller of the window
// the plugin created there, before the application code starts (the host
// registers the sub window's plugins from it).
using WindowCreatedCallback = void (*)(ViewController* controller);
void setWindowCreatedCallback(WindowCreatedCallback callback);
WindowCreatedCallback windowCreatedCallback();

class MultiWindowPlugin : public QObject {
  Q_OBJECT
 public:
  // Creates the plugin on the registrar's engine (kept by the registrar).
  static void registerWith(PluginRegistrar* registrar);
  // The plugin registered on that registrar, if any.
  static MultiWindowPlugin* of(PluginRegistrar* registrar);

  explicit MultiWindowPlugin(BinaryMessenger messenger);
  ~MultiWindowPlugin() override;

  // The program a sub window runs (default: this program) and arguments put
  // before "multi_window <id>".
  void setChildProgram(const QString& program, const QStringList& leadingArguments = {});

  std::vector<std::int64_t> subWindowIds() const;
  // The local socket's full name; empty before the first window.
  QString serverName() const;
  // The sub window's process id; 0 when there is none.
  qint64 processIdOf(std::int64_t windowId) const;

 private:
  struct SubWindow;
  struct PendingCall;

  void handleControl(const ByteBuffer& message, BinaryReply reply);
  void createWindow(const std::string& arguments, BinaryReply reply);
  void sendCall(std::int64_t target, const std::string& channel, const ByteBuffer& call, BinaryReply reply);
  void acceptConnection();
  void handleHello(WindowLink* link, const EncodableList& frame);
  void handleFrame(std::int64_t from, const EncodableList& frame);
  void handleCall(std::int64_t from, const EncodableList& frame);
  void handleReply(std::int64_t from, const EncodableList& frame);
  void deliverToApp(std::int64_t from, const ByteBuffer& call, BinaryReply reply);
  BinaryReply replyToWindow(std::int64_t window, std::int64_t callId);
  void windowGone(std::int64_t id);
  void sendTo(std::int64_t id, const EncodableList& frame);

  BinaryMessenger messenger_;
  QLocalServer* server_ = nullptr;
  QString program_;
  QStringList leadingArguments_;
  std::map<std::int64_t, std::unique_ptr<SubWindow>> windows_;
  std::map<std::int64_t, PendingCall> pending_;
  std::int64_t nextWindowId_ = 1;
  std::int64_t nextCallId_ = 1;
};

// An error envelope of the facility's own failures.
ByteBuffer errorEnvelope(const std::string& code, const std::string& message);

}  // namespace tixo::engine::multi_window
