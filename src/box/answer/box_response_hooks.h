#pragma once
// What the fill-in screen and its sketch layer need of dialogs, snacks,
// the file-save dialog and the system, reached through named operations:
//
//   ask            a dialog in the window that only its buttons close: a
//                  title, a text and the buttons; the answer is the pressed
//                  button's position (-1 when it went away unanswered)
//   showTextSnack  the 100 x 100 text snack at the middle of the screen
//                  ("저장 실패!", "보내기 실패!", "준비 중···", ...)
//   saveFileDialog the file-save dialog with a title and a suggested name;
//                  the chosen path, or none when cancelled
//   openFile       opens a written file with its default application (never
//                  an executable kind); false when the system cannot
//
// The dialog and the save dialog are always the shipped ones
// (widgets/dialog_layer.h, widgets/file_dialogs.h); the snack and the
// opening have hooks for tests (this machine has no application to open a
// file with). resetHooks() brings the defaults back.

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace tixo::box::box_response_hooks {

struct Hooks {
  std::function<QCoro::Task<>(QWidget* context, QString text)> showTextSnack;
  std::function<QCoro::Task<bool>(QString path)> openFile;
};

Hooks& hooks();
void resetHooks();

QCoro::Task<int> ask(QWidget* context, QString title, QString text, QStringList buttons);
QCoro::Task<> showTextSnack(QWidget* context, QString text);
QCoro::Task<std::optional<QString>> saveFileDialog(QWidget* context, QString title, QString suggestedName);
QCoro::Task<bool> openFile(QString path);

}  // namespace tixo::box::box_response_hooks
