#pragma once
// The files the program itself writes into the documents and downloads
// folders (box backgrounds, the picked photos' PDF, opened room files,
// exports made before they are copied out): noted in a list in the
// application-support folder so that logout removes them and nothing else
// there. A path the user chose in a save dialog is hers and stays, even when
// the program had written there before.

#include <QString>
#include <QStringList>

namespace tixo::platform {

// Notes the path as the program's own file when it lies inside the documents
// or downloads folder (anything else is ignored); returns the path, so that
// a path builder can hand it on.
QString noteOwnFile(const QString& path);

// Notes a path chosen in a save dialog: never removed as the program's own.
void noteChosenFile(const QString& path);

// Removes every noted file that is still there and was not chosen in a save
// dialog, then the list itself; returns the files removed.
QStringList removeOwnFiles();

// The list's file (in the application-support folder).
QString ownFilesListPath();

}  // namespace tixo::platform
