/*
 * Asks for files through Qt dialogs and hands the answers back to awaiting coroutines. Both
 * choosers get a dialog from makeDialog(), set it up, await askDialog() and read the selection
 * only if the dialog still exists and was accepted. installFileDialogs() registers them as the
 * platform's open and save functions.
 */
#include "widgets/file_dialogs.h"

#include "foundation/folders.h"
#include "foundation/own_files.h"
#include "platform/file_picker.h"
#include "widgets/dialog_answer.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace tixo::widgets {

namespace {

// With no window to be modal over, the dialog blocks the whole application instead.
QFileDialog* makeDialog(QWidget* context, const QString& title) {
  QWidget* window = dialogWindowFor(context);
  auto* dialog = new QFileDialog(window, title);
  dialog->setOption(QFileDialog::DontUseNativeDialog, true);
  dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
  // Wide enough for the list, whatever the width of the window behind.
  dialog->resize(720, 480);
  return dialog;
}

}  // namespace

QCoro::Task<QStringList> chooseFilesToOpen(QWidget* context, QString title, QString nameFilter,
                                           QString directory, bool multiple) {
  // The dialog can be destroyed while the answer is awaited, for example together with its parent
  // window; the guarded pointer then reads null and the result is empty.
  QPointer<QFileDialog> dialog = makeDialog(context, title);
  dialog->setObjectName(QStringLiteral("file_open_dialog"));
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  if (!nameFilter.isEmpty()) dialog->setNameFilter(nameFilter);
  if (!directory.isEmpty()) dialog->setDirectory(directory);
  auto asking = askDialog(dialog, context);
  const int answer = co_await asking;
  if (!dialog || answer != QDialog::Accepted) co_return QStringList{};
  co_return dialog->selectedFiles();
}

QCoro::Task<std::optional<QString>> chooseFileToSave(QWidget* context, QString title, QString suggested) {
  QPointer<QFileDialog> dialog = makeDialog(context, title);
  dialog->setObjectName(QStringLiteral("file_save_dialog"));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  const QFileInfo offered(suggested);
  // "notes.txt" is offered in the documents folder and "/data/out/notes.txt" in "/data/out". A
  // relative "out/notes.txt" also goes to the documents folder, and only its file name is kept.
  if (suggested.contains(QLatin1Char('/')) && offered.isAbsolute()) {
    dialog->setDirectory(offered.absolutePath());
  } else {
    dialog->setDirectory(tixo::platform::documentsDir());
  }
  if (!offered.fileName().isEmpty()) dialog->selectFile(offered.fileName());
  auto asking = askDialog(dialog, context);
  const int answer = co_await asking;
  if (!dialog || answer != QDialog::Accepted || dialog->selectedFiles().isEmpty()) co_return std::nullopt;
  const QString chosen = dialog->selectedFiles().constFirst();
  // A caller is going to write to this path, so an existing folder counts as no choice.
  if (chosen.isEmpty() || QFileInfo(chosen).isDir()) co_return std::nullopt;
  // Hers from now on, wherever it lies: logout leaves it.
  tixo::platform::noteChosenFile(chosen);
  co_return chosen;
}

// The strings arrive by value and are moved on into the choosers' own parameters, which live in
// the coroutine's frame across the wait.
void installFileDialogs() {
  tixo::platform::setFileDialogs(tixo::platform::FileDialogs{
      .open = [](QWidget* parent, QString title, QString nameFilter, QString directory,
                 bool multiple) -> QCoro::Task<QStringList> {
        return chooseFilesToOpen(parent, std::move(title), std::move(nameFilter), std::move(directory),
                                 multiple);
      },
      .save = [](QWidget* parent, QString title, QString suggested) -> QCoro::Task<std::optional<QString>> {
        return chooseFileToSave(parent, std::move(title), std::move(suggested));
      }});
}

}  // namespace tixo::widgets
