#include "foundation/folders.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStandardPaths>

namespace tixo::platform {
namespace {

constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

enum class Access { Shared, OwnerOnly };

QString ensure(const QString& path, Access access) {
  QDir().mkpath(path);
  if (access == Access::OwnerOnly) {
    // Once per folder and process: a folder made by an older build (0755)
    // is tightened as well.
    static QMutex mutex;
    static QSet<QString> tightened;
    const QMutexLocker lock(&mutex);
    if (!tightened.contains(path)) {
      QFile::setPermissions(path, kOwnerOnlyFolder);
      tightened.insert(path);
    }
  }
  return path;
}

QString redirected(const char* sub, Access access) {
  const QString root = qEnvironmentVariable("TIXO_DATA_DIR");
  if (root.isEmpty()) return {};
  return ensure(root + u'/' + QString::fromLatin1(sub), access);
}

QString standard(QStandardPaths::StandardLocation location, const char* sub, Access access) {
  if (QString r = redirected(sub, access); !r.isEmpty()) return r;
  QString path = QStandardPaths::writableLocation(location);
  if (location == QStandardPaths::TempLocation) path += QStringLiteral("/tixo");
  return ensure(path, access);
}

}  // namespace

// The application's own folders hold the cache (e-mail address, user code),
// the preferences and file copies: nobody else may read them. Documents and
// downloads are the user's own folders and keep the user's permissions.
QString appSupportDir() { return standard(QStandardPaths::AppDataLocation, "support", Access::OwnerOnly); }
QString documentsDir() { return standard(QStandardPaths::DocumentsLocation, "documents", Access::Shared); }
QString downloadsDir() { return standard(QStandardPaths::DownloadLocation, "downloads", Access::Shared); }
QString tempDir() { return standard(QStandardPaths::TempLocation, "temp", Access::OwnerOnly); }

bool restrictToOwner(const QString& filePath) {
  if (!QFile::exists(filePath)) return true;
  return QFile::setPermissions(filePath, kOwnerOnlyFile);
}

}  // namespace tixo::platform
