#pragma once
// The program's open and save dialogs: Qt's own file dialog (never the
// desktop's native one, so that it looks and answers the same everywhere,
// and a test types a path into it as a user does), window-modal over the
// window of the screen that asks, awaited through askDialog.
//
// installFileDialogs() makes them the platform's dialogs
// (platform/file_picker.h), which the pickers and downloads of the lower
// layers open; the shell wiring calls it.

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace tixo::widgets {

// Existing files matching `nameFilter` (empty: any file), starting in
// `directory` (empty: the last one used); empty when cancelled or closed.
QCoro::Task<QStringList> chooseFilesToOpen(QWidget* context, QString title, QString nameFilter,
                                           QString directory, bool multiple);
// A path to write: `suggested` is a file name (offered in the documents
// folder) or a whole path; none when cancelled or closed.
QCoro::Task<std::optional<QString>> chooseFileToSave(QWidget* context, QString title, QString suggested);

void installFileDialogs();

}  // namespace tixo::widgets
