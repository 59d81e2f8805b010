/*
 * Resolves four folders in one way: a non-empty TIXO_DATA_DIR wins, otherwise Qt's writable
 * location is used, and mkpath runs on the folder before its path is returned.
 */
#include "platform/folders.h"

#include <QDir>
#include <QStandardPaths>

namespace tixo::platform {
namespace {

QString ensure(const QString& path) {
  QDir().mkpath(path);
  return path;
}

QString redirected(const char* sub) {
  const QString root = qEnvironmentVariable("TIXO_DATA_DIR");
  // Empty tells standard() to use the system folder; with /t set, "temp" gives /t/temp.
  if (root.isEmpty()) return {};
  return ensure(root + u'/' + QString::fromLatin1(sub));
}

QString standard(QStandardPaths::StandardLocation location, const char* sub) {
  if (QString r = redirected(sub); !r.isEmpty()) return r;
  QString path = QStandardPaths::writableLocation(location);
  // The system's temporary folder is shared with other programs, hence a subfolder.
  if (location == QStandardPaths::TempLocation) path += QStringLiteral("/tixo");
  return ensure(path);
}

}  // namespace

QString appSupportDir() { return standard(QStandardPaths::AppDataLocation, "support"); }
QString documentsDir() { return standard(QStandardPaths::DocumentsLocation, "documents"); }
QString downloadsDir() { return standard(QStandardPaths::DownloadLocation, "downloads"); }
QString tempDir() { return standard(QStandardPaths::TempLocation, "temp"); }

}  // namespace tixo::platform
