/*
 * Derives a file's extension, its composed Unicode name and the file a caller's path stands for,
 * touching the disk only for the last.
 */
#include "api/upload_paths.h"

#include "foundation/platform_kind.h"

#include <QByteArray>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>

namespace tixo::api::dio_helper {

QString fileExtension(const QString& path) {
  const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  // A dot before the last separator belongs to a directory: "a.b/c" has its dot at 1 and its slash
  // at 3, so it has no extension.
  if (dot < 0 || dot < slash) return {};
  return path.mid(dot);
}

bool isDesktopPlatform() { return tixo::platform::isDesktop(); }

QString normalizeNFD2NFC(const QString& text) {
  if (!isDesktopPlatform()) return text;
  return text.normalized(QString::NormalizationForm_C);
}

QString resolveUploadPath(const QString& path) {
  if (QFileInfo::exists(path)) return path;
  const QByteArray decoded = QByteArray::fromPercentEncoding(path.toUtf8());
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(decoded);
  if (utf8.hasError()) return path;
  // Whether a file exists at the decoded path is left to the caller.
  return text;
}

}  // namespace tixo::api::dio_helper
