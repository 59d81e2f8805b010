/*
 * Keeps an append-only list of files in the documents and downloads folders, marking each as the
 * program's own or as chosen, and later deletes the own ones. Notes for paths outside these
 * folders are not written. One mutex covers both appending and the whole removal, so a note made
 * during a removal waits and then starts a new list.
 */
#include "foundation/own_files.h"

#include "foundation/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace tixo::platform {
namespace {

QMutex& listMutex() {
  static QMutex mutex;
  return mutex;
}

QString clean(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

bool inside(const QString& path, const QString& folder) {
  if (folder.isEmpty()) return false;
  const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  // The added slash keeps a sibling out: /home/a/Documents2/x does not lie in /home/a/Documents.
  return path.startsWith(root + u'/');
}

// One line per note: '+' and the path for the program's file, '-' for a
// chosen one. Appended, so that a crash loses at most the last note.
void append(QChar mark, const QString& path) {
  const QMutexLocker lock(&listMutex());
  QFile list(ownFilesListPath());
  if (!list.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  restrictToOwner(list.fileName());
  list.write(QString(mark + path + u'\n').toUtf8());
}

}  // namespace

QString ownFilesListPath() { return appSupportDir() + QStringLiteral("/own_files.list"); }

QString noteOwnFile(const QString& path) {
  if (path.isEmpty()) return path;
  const QString absolute = clean(path);
  if (inside(absolute, documentsDir()) || inside(absolute, downloadsDir())) append(u'+', absolute);
  return path;
}

void noteChosenFile(const QString& path) {
  if (path.isEmpty()) return;
  const QString absolute = clean(path);
  if (inside(absolute, documentsDir()) || inside(absolute, downloadsDir())) append(u'-', absolute);
}

QStringList removeOwnFiles() {
  const QMutexLocker lock(&listMutex());
  QFile list(ownFilesListPath());
  QSet<QString> own;
  QSet<QString> chosen;
  if (list.open(QIODevice::ReadOnly)) {
    for (const QByteArray& raw : list.readAll().split('\n')) {
      const QString line = QString::fromUtf8(raw);
      // Skips the empty piece after the final newline and a mark without a path.
      if (line.size() < 2) continue;
      (line.front() == u'+' ? own : chosen).insert(line.mid(1));
    }
    list.close();
  }
  // Only what still lies in the two folders: the list is not trusted to
  // point anywhere else.
  const QString documents = documentsDir();
  const QString downloads = downloadsDir();
  QStringList removed;
  for (const QString& path : std::as_const(own)) {
    // A chosen note wins whatever the order of the lines, so a path noted both ways is kept.
    if (chosen.contains(path)) continue;
    if (!inside(path, documents) && !inside(path, downloads)) continue;
    const QFileInfo info(path);
    // isFile() follows links, so a dangling link passes only through isSymLink(); a plain folder
    // passes neither test and stays.
    if (!info.isFile() && !info.isSymLink()) continue;
    if (QFile::remove(path)) removed.append(path);
  }
  QFile::remove(list.fileName());
  removed.sort();
  return removed;
}

}  // namespace tixo::platform
