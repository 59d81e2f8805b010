/*
 * Routes operations either to a replacement held in one process-wide table or to a default: an
 * empty std::function in the table means the default runs. The table is consulted at each call, so
 * a changed hook counts from the next call on. The save dialog and the alert bypass this table and
 * go to the hooks of the screens that own them. The coroutines take their strings by value, so the
 * texts live in the coroutine frame while it is suspended.
 */
#include "box/export/box_export_hooks.h"

#include "box/answer/box_response_hooks.h"
#include "box/check/check_hooks.h"
#include "foundation/async.h"
#include "foundation/labels.h"
#include "platform/file_manager.h"
#include "platform/share_sheet.h"
#include "widgets/snack_bar.h"

#include <QDir>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <utility>

namespace tixo::box::box_export_hooks {

namespace {

// From the screen's top-left to its width and half its height, where the
// sheet points from.
QRect sheetAnchor() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // A 1200 x 800 screen gives a 1200 x 400 anchor; with no screen the stand-by size gives 300 x
  // 150.
  const QSize size = screen ? screen->size() : QSize(300, 300);
  return QRect(0, 0, size.width(), size.height() / 2);
}

QCoro::Task<> defaultShare(QString path, QString mimeType, QString subject) {
  tixo::platform::ShareRequest request;
  request.files = {std::move(path)};
  request.mimeType = std::move(mimeType);
  request.subject = std::move(subject);
  request.anchor = sheetAnchor();
  auto sharing = tixo::platform::shareSheet().share(std::move(request));
  co_await sharing;
}

QCoro::Task<> defaultProgressSnack(QWidget* context, QString text,
                                   QPointer<widgets::lib_veko_ui::VekoSnackCompleter> completer,
                                   QPointer<widgets::lib_veko_ui::VekoProgressNotifier> progress) {
  // The position is worked out from the context's window, so without a context the coroutine ends
  // before showing anything.
  if (!context) co_return;
  QWidget* window = context->window();
  const QSizeF size(100, 100);
  // In an 800 x 600 window the offset is (350, 200): half the snack's width left of the middle,
  // and its full height above it.
  const QPointF offset(window->width() * 0.5 - 50, window->height() * 0.5 - size.height());
  auto showing = widgets::lib_veko_ui::showVekoCommonTextSnack(context, std::move(text), size, offset,
                                                               std::move(completer), std::move(progress));
  co_await showing;
}

QCoro::Task<> revealInFolder(QString path) {
  auto revealing = tixo::platform::fileManager().revealInFolder(std::move(path));
  co_await revealing;
}

}  // namespace

Hooks& hooks() {
  // Built on first use and kept for the life of the process, so the returned reference stays
  // valid; resetHooks() assigns into this same object.
  static Hooks table;
  return table;
}

void resetHooks() { hooks() = Hooks{}; }

QCoro::Task<std::optional<QString>> saveFileDialog(QWidget* context, QString title, QString suggestedName) {
  auto asking = box_response_hooks::saveFileDialog(context, std::move(title), std::move(suggestedName));
  std::optional<QString> path = co_await asking;
  co_return path;
}

QCoro::Task<bool> openFile(QString path) {
  // The hook is tested first because calling an empty std::function throws. Just one branch of the
  // conditional runs, so the path is moved once.
  auto opening =
      hooks().openFile ? hooks().openFile(std::move(path)) : box_response_hooks::openFile(std::move(path));
  const bool opened = co_await opening;
  co_return opened;
}

QCoro::Task<> shareFile(QString path, QString mimeType, QString subject) {
  auto sharing = hooks().shareFile
                     ? hooks().shareFile(std::move(path), std::move(mimeType), std::move(subject))
                     : defaultShare(std::move(path), std::move(mimeType), std::move(subject));
  co_await sharing;
}

QCoro::Task<> showTextSnack(QWidget* context, QString text) {
  auto showing = hooks().showTextSnack ? hooks().showTextSnack(context, std::move(text))
                                       : box_response_hooks::showTextSnack(context, std::move(text));
  co_await showing;
}

QCoro::Task<> showProgressSnack(QWidget* context, QString text,
                                QPointer<widgets::lib_veko_ui::VekoSnackCompleter> completer,
                                QPointer<widgets::lib_veko_ui::VekoProgressNotifier> progress) {
  auto showing =
      hooks().showProgressSnack
          ? hooks().showProgressSnack(context, std::move(text), std::move(completer), std::move(progress))
          : defaultProgressSnack(context, std::move(text), std::move(completer), std::move(progress));
  co_await showing;
}

QCoro::Task<> alert(QWidget* context, QString text) {
  auto showing = box_check_hooks::alert(context, std::move(text));
  co_await showing;
}

void showSavedSnack(QWidget* context, const QString& path) {
  // The action may run long after this function has returned, so the lambda keeps its own copy of
  // the path. Native separators are for the text shown; the action gets the path as it came.
  tixo::widgets::showSnackBar(context,
                              getLocalizedLabel(QStringLiteral("export_saved_to")) + QLatin1Char('\n') +
                                  QDir::toNativeSeparators(path),
                              getLocalizedLabel(QStringLiteral("show_in_folder")), [path] {
                                tixo::detach(revealInFolder(path), QStringLiteral("export reveal"));
                              });
}

}  // namespace tixo::box::box_export_hooks
