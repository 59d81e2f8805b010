/*
 * Starts the application either as a sub window's process or as the main window, depending on the
 * first argument, and runs the Qt event loop. The arguments are checked to be UTF-8 and then go to
 * the sub-window host or into a copy of the project. In both cases the window is started before
 * exec(), and a failed start returns 1 without entering the loop.
 */
#include "runner/linux/linux_host.h"

#include "engine/multi_window/multi_window_plugin.h"
#include "engine/multi_window/multi_window_protocol.h"
#include "engine/multi_window/sub_window_host.h"
#include "runner/common/runner_plugins.h"
#include "runner/common/start_geometry.h"
#include "runner/linux/engine_window.h"

#include <QApplication>
#include <QStringDecoder>

#include <memory>

#ifndef TIXO_WINDOW_TITLE
// Used when the build sets no title. A replacement has to be a string literal too, since
// QStringLiteral takes it.
#define TIXO_WINDOW_TITLE "tixo"
#endif

namespace tixo::runner {

namespace {

bool isValidUtf8(const char* text) {
  // Stateless makes a sequence cut off at the end of the text an error, instead of holding it back
  // for a further chunk.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = decoder.decode(QByteArrayView(text));  // decodes only when taken as a text
  Q_UNUSED(decoded);
  return !decoder.hasError();
}

}  // namespace

std::vector<std::string> collectEntryArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i] && isValidUtf8(argv[i]) ? argv[i] : "");
  return arguments;
}

int runHost(int argc, char** argv, const engine::EngineProject& project) {
  // The application's web view needs contexts shared before the
  // QApplication exists, and the application code loads only after it.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  // After QApplication took its own options out of argv.
  std::vector<std::string> arguments = collectEntryArguments(argc, argv);

  // The program path is already left out, so arguments[0] is the first argument after it.
  if (!arguments.empty() && arguments[0] == engine::multi_window::kSubWindowArgument) {
    // Set before the start, so that it is in place for any window created from then on.
    engine::multi_window::setWindowCreatedCallback(&onSubWindowCreated);
    std::unique_ptr<engine::multi_window::SubWindowHost> host =
        engine::multi_window::SubWindowHost::start(arguments, project);
    if (!host) return 1;
    application.exec();
    return 0;
  }

  engine::EngineProject mainProject = project;
  mainProject.entryPointArguments = std::move(arguments);
  auto window = std::make_unique<EngineWindow>(std::move(mainProject));
  if (!window->openWindow(QStringLiteral(TIXO_WINDOW_TITLE), QPoint(kMainWindowX, kMainWindowY),
                          QSize(kMainWindowWidth, kMainWindowHeight))) {
    return 1;
  }
  // From here an accepted close also calls QCoreApplication::quit(), which makes exec() return.
  window->setQuitWhenClosed(true);
  application.exec();
  // Widgets have to be gone before the QApplication is destroyed.
  window.reset();
  return 0;
}

}  // namespace tixo::runner
