#pragma once
// What the check screen's exports need of dialogs and the system, reached
// through named operations:
//
//   saveFileDialog     the file-save dialog with a title and a suggested
//                      name; the chosen path, or none when cancelled
//   openFile           opens a written file with its default application;
//                      false when the system cannot
//   shareFile          offers a file on the share sheet (the fallback when
//                      it cannot be opened)
//   showTextSnack      the 100 x 100 text snack ("내려받기 실패!", ...)
//   showProgressSnack  the "다운로드 중" snack that follows a progress value
//                      until its completer completes
//   alert              the one-button alert over the screen
//   showSavedSnack     the snack bar naming the written file, with the
//                      action that shows it in its folder
//
// The save dialog and the alert are always the shipped ones (the fill-in
// screen's save dialog, the check screen's alert); the opening, the share
// sheet and the snacks have hooks, whose defaults are the real operation
// (the platform's launcher and share sheet); tests install doubles for
// what this machine lacks. resetHooks() brings the defaults back.

#include "widgets/lib_veko_ui.h"

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace tixo::box::box_export_hooks {

struct Hooks {
  std::function<QCoro::Task<bool>(QString path)> openFile;
  std::function<QCoro::Task<>(QString path, QString mimeType, QString subject)> shareFile;
  std::function<QCoro::Task<>(QWidget* context, QString text)> showTextSnack;
  std::function<QCoro::Task<>(QWidget* context, QString text,
                              QPointer<widgets::lib_veko_ui::VekoSnackCompleter> completer,
                              QPointer<widgets::lib_veko_ui::VekoProgressNotifier> progress)>
      showProgressSnack;
};

Hooks& hooks();
void resetHooks();

QCoro::Task<std::optional<QString>> saveFileDialog(QWidget* context, QString title, QString suggestedName);
QCoro::Task<bool> openFile(QString path);
QCoro::Task<> shareFile(QString path, QString mimeType, QString subject);
QCoro::Task<> showTextSnack(QWidget* context, QString text);
QCoro::Task<> showProgressSnack(QWidget* context, QString text,
                                QPointer<widgets::lib_veko_ui::VekoSnackCompleter> completer,
                                QPointer<widgets::lib_veko_ui::VekoProgressNotifier> progress);
QCoro::Task<> alert(QWidget* context, QString text);
// The snack bar that tells where an export was written ("저장했습니다:" and
// the path), with "폴더에서 보기", which shows the file in its folder.
void showSavedSnack(QWidget* context, const QString& path);

}  // namespace tixo::box::box_export_hooks
