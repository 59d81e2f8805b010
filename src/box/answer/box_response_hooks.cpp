/*
 * Asks questions, shows snacks, picks save paths and opens files for the fill-in screen, each as a
 * coroutine the caller awaits. Snacks and file opening look in one shared hook table first and
 * fall back to the defaults in the unnamed namespace; questions and the save dialog go straight to
 * the widget layer. Texts come in by value and are moved on, so they do not depend on the caller's
 * strings while a task is suspended.
 */
#include "box/answer/box_response_hooks.h"

#include "platform/system_launcher.h"
#include "widgets/dialog_layer.h"
#include "widgets/file_dialogs.h"
#include "widgets/lib_veko_ui.h"

#include <utility>

namespace tixo::box::box_response_hooks {

namespace {

QCoro::Task<> defaultSnack(QWidget* context, QString text) {
  if (!context) co_return;
  QWidget* window = context->window();
  // Half the screen's width less 50 across, half its height down; the snack
  // is placed by its left edge and its distance from the window's bottom.
  const QSizeF size(100, 100);
  // A window 1280 wide and 720 high gives (590, 260): the snack's middle is at 640.
  const QPointF offset(window->width() / 2.0 - 50, window->height() / 2.0 - size.height());
  auto showing = widgets::lib_veko_ui::showVekoCommonTextSnack(context, std::move(text), size, offset);
  co_await showing;
}

QCoro::Task<bool> defaultOpenFile(QString path) {
  auto opening = tixo::platform::systemLauncher().openFile(std::move(path));
  const bool opened = co_await opening;
  co_return opened;
}

}  // namespace

Hooks& hooks() {
  // Built on the first call and shared by all callers; the reference lets a test assign a hook in
  // place.
  static Hooks table;
  return table;
}

// Empty functions test false, which sends the operations back to their defaults.
void resetHooks() { hooks() = Hooks{}; }

QCoro::Task<int> ask(QWidget* context, QString title, QString text, QStringList buttons) {
  tixo::widgets::MessageRequest request;
  request.title = std::move(title);
  request.text = std::move(text);
  request.buttons = std::move(buttons);
  request.name = QStringLiteral("box_response_dialog");
  auto asking = tixo::widgets::askMessage(context, std::move(request));
  const int answer = co_await asking;
  co_return answer;
}

QCoro::Task<> showTextSnack(QWidget* context, QString text) {
  auto showing = hooks().showTextSnack ? hooks().showTextSnack(context, std::move(text))
                                       : defaultSnack(context, std::move(text));
  co_await showing;
}

QCoro::Task<std::optional<QString>> saveFileDialog(QWidget* context, QString title, QString suggestedName) {
  auto asking = tixo::widgets::chooseFileToSave(context, std::move(title), std::move(suggestedName));
  std::optional<QString> path = co_await asking;
  co_return path;
}

QCoro::Task<bool> openFile(QString path) {
  auto opening = hooks().openFile ? hooks().openFile(std::move(path)) : defaultOpenFile(std::move(path));
  const bool opened = co_await opening;
  co_return opened;
}

}  // namespace tixo::box::box_response_hooks
