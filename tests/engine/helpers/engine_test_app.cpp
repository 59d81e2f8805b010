// A small application for the engine tests, loaded by the engine like the
// real application code. As a main window it answers on test channels; as a
// sub window ("multi_window <id> <text>") it answers calls from other windows
// and tells the main window it is up.
//
// A main window plays a session of what the program leaves open over a
// long use when TIXO_TEST_APP_SESSION names it, once its window shows:
// "modal" a window-modal dialog over the window (as the program's file and
// schedule dialogs stand), "sub" a sub window, shown.

#include "engine/app_binding.h"
#include "engine/engine.h"
#include "engine/method_channel.h"
#include "engine/multi_window/multi_window_client.h"
#include "engine/multi_window/multi_window_protocol.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

using namespace tixo::engine;

namespace {

std::vector<std::string>& startArguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

EncodableList textList(const std::vector<std::string>& texts) {
  EncodableList list;
  for (const auto& t : texts) list.emplace_back(t);
  return list;
}

void startMainWindow() {
  // Echo: the arguments come back as the result.
  MethodChannel(app::messenger(), "test/echo")
      .setMethodCallHandler([](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        if (call.method == "fail") {
          result->error("E_TEST", "asked to fail", call.arguments);
        } else if (call.method == "echo") {
          result->success(call.arguments);
        } else {
          result->notImplemented();
        }
      });
  // Asks the host a question on a channel named in the call, and answers
  // with {"success": bool, "result": value} of the host's reply.
  MethodChannel(app::messenger(), "test/ask_host")
      .setMethodCallHandler([](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        std::shared_ptr<MethodResult> shared(std::move(result));
        MethodChannel(app::messenger(), call.method)
            .invokeMethod("question", call.arguments,
                          resultCallback([shared](std::optional<MethodReply> reply) {
                            EncodableMap answer;
                            answer.set("answered", EncodableValue(reply.has_value()));
                            answer.set("success", EncodableValue(reply && reply->success));
                            answer.set("result", reply ? reply->result : EncodableValue());
                            shared->success(EncodableValue(std::move(answer)));
                          }));
      });
}

// The session's parts, each once the root's window shows.
void playSession(QWidget* root) {
  const QByteArray session = qgetenv("TIXO_TEST_APP_SESSION");
  if (session.isEmpty()) return;
  auto* poll = new QTimer(root);
  poll->setInterval(20);
  QObject::connect(poll, &QTimer::timeout, root, [root, poll, session] {
    QWidget* window = root->window();
    if (window == root || !window->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    if (session.contains("sub")) {
      const multi_window::MultiWindowClient client(app::messenger());
      client.createWindow("{\"session\":1}", resultCallback([](std::optional<MethodReply> reply) {
                            const std::int64_t* id =
                                reply && reply->success ? reply->result.getIf<std::int64_t>() : nullptr;
                            if (!id) return;
                            const multi_window::MultiWindowClient windows(app::messenger());
                            EncodableMap title;
                            title.set("title", EncodableValue("session sub window"));
                            windows.windowCommand(*id, "setTitle", EncodableValue(std::move(title)));
                            windows.windowCommand(*id, "show");
                          }));
    }
    if (session.contains("modal")) {
      auto* dialog = new QDialog(window);
      dialog->setObjectName(QStringLiteral("session_dialog"));
      dialog->setWindowTitle(QStringLiteral("session dialog"));
      auto* column = new QVBoxLayout(dialog);
      column->addWidget(new QLabel(QStringLiteral("A dialog left open"), dialog));
      dialog->open();  // window-modal over the window
    }
  });
  poll->start();
}

void startSubWindow() {
  const multi_window::MultiWindowClient client(app::messenger());
  client.setMethodHandler(
      [](const MethodCall& call, std::int64_t fromWindowId, std::unique_ptr<MethodResult> result) {
        const auto& args = startArguments();
        if (describe(call.arguments) == "ping") {
          result->success(EncodableValue("pong"));
        } else if (call.method == "startData") {
          result->success(EncodableValue(args.size() > 2 ? args[2] : std::string()));
        } else if (call.method == "arguments") {
          result->success(EncodableValue(textList(args)));
        } else if (call.method == "plugins") {
          result->success(EncodableValue(textList(Engine::current()->pluginNames())));
        } else if (call.method == "caller") {
          result->success(EncodableValue(fromWindowId));
        } else {
          result->notImplemented();
        }
      });
  // Tells the main window this window is up, with its id.
  client.invokeMethod(multi_window::kMainWindowId, "childReady",
                      EncodableValue(startArguments().size() > 1 ? startArguments()[1] : std::string()),
                      resultCallback([](std::optional<MethodReply>) {}));
}

}  // namespace

extern "C" Q_DECL_EXPORT int app_main(int argc, const char* const* argv) {
  startArguments().assign(argv, argv + argc);
  if (!startArguments().empty() && startArguments()[0] == "multi_window") {
    startSubWindow();
  } else {
    startMainWindow();
  }
  auto* root = new QWidget;
  if (!app::setRootWidget(root)) {
    delete root;  // an engine run without a view keeps none
    return 0;
  }
  if (startArguments().empty() || startArguments()[0] != "multi_window") playSession(root);
  return 0;
}

// A second entry point, for the project's entry-point name.
extern "C" Q_DECL_EXPORT int other_entry(int, const char* const*) {
  MethodChannel(app::messenger(), "test/echo")
      .setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> result) {
        result->success(EncodableValue("other_entry"));
      });
  return 0;
}
