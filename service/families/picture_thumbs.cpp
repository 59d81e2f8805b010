#include "families/picture_thumbs.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>

namespace tixo::service::picture_thumbs {

namespace {

// Pictures larger than this are not decoded at all.
constexpr int kMaxDecodedMegapixels = 64;
constexpr int kJpegQuality = 85;

}  // namespace

int maxSideFor(const QString& type) {
  if (type == QLatin1String("userthumb")) return 256;
  if (type == QLatin1String("user_bg")) return 1280;
  return 0;
}

std::optional<QString> scaledCopy(const QString& filesDir, const QString& storedName, const QString& type) {
  const int side = maxSideFor(type);
  if (side == 0) return std::nullopt;
  const QString source = QDir(filesDir).filePath(storedName);
  QImageReader reader(source);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (!size.isValid() || qint64(size.width()) * size.height() > qint64(kMaxDecodedMegapixels) * 1000 * 1000)
    return std::nullopt;
  if (size.width() <= side && size.height() <= side) return std::nullopt;

  const QString folder = QDir(filesDir).filePath(QStringLiteral(".thumbs"));
  if (!QDir().mkpath(folder)) return std::nullopt;
  const bool keepsAlpha = reader.format().toLower() == "png" || reader.format().toLower() == "gif";
  const QString target =
      QDir(folder).filePath(QFileInfo(storedName).completeBaseName() + QLatin1Char('_') + type +
                            (keepsAlpha ? QStringLiteral(".png") : QStringLiteral(".jpg")));
  const QFileInfo made(target);
  if (made.exists() && made.lastModified() >= QFileInfo(source).lastModified()) return target;

  reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
  const QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) return std::nullopt;
  if (!image.save(&out, keepsAlpha ? "PNG" : "JPG", keepsAlpha ? -1 : kJpegQuality) || !out.commit())
    return std::nullopt;
  return target;
}

}  // namespace tixo::service::picture_thumbs
