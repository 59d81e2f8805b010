/*
 * Decides whether a stored picture needs a smaller copy, and makes that copy. copyFor() reads the
 * header and names the target path; for a toMake answer, makeCopy() then decodes, scales and saves
 * to that path. Both apply the same side and pixel limits, so a change to one belongs in the
 * other.
 */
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

// copyFor() picks the file extension by this and makeCopy() the encoder, so the two agree: PNG for
// these formats, JPEG for the rest.
bool keepsAlpha(const QByteArray& format) {
  const QByteArray f = format.toLower();
  return f == "png" || f == "gif";
}

}  // namespace

int maxSideFor(const QString& type) {
  if (type == QLatin1String("userthumb")) return 256;
  if (type == QLatin1String("user_bg")) return 1280;
  return 0;
}

Copy copyFor(const QString& filesDir, const QString& storedName, const QString& type) {
  const int side = maxSideFor(type);
  if (side == 0) return {};
  const QString source = QDir(filesDir).filePath(storedName);
  QImageReader reader(source);
  const QSize size = reader.size();
  // The product is taken in 64 bits because two int sides could overflow. The limit is 64,000,000
  // pixels, so 8000 x 8000 still passes.
  if (!size.isValid() || qint64(size.width()) * size.height() > qint64(kMaxDecodedMegapixels) * 1000 * 1000)
    return {};
  if (size.width() <= side && size.height() <= side) return {};
  const QString folder = QDir(filesDir).filePath(QStringLiteral(".thumbs"));
  // For example, "ab12.jpeg" holding a JPEG, asked for as "userthumb", gives
  // ".thumbs/ab12_userthumb.jpg".
  const QString target =
      QDir(folder).filePath(QFileInfo(storedName).completeBaseName() + QLatin1Char('_') + type +
                            (keepsAlpha(reader.format()) ? QStringLiteral(".png") : QStringLiteral(".jpg")));
  const QFileInfo made(target);
  if (made.exists() && made.lastModified() >= QFileInfo(source).lastModified())
    return {Copy::State::kept, target};
  return {Copy::State::toMake, target};
}

bool makeCopy(const QString& filesDir, const QString& storedName, const QString& type,
              const QString& target) {
  const int side = maxSideFor(type);
  if (side == 0) return false;
  QImageReader reader(QDir(filesDir).filePath(storedName));
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (!size.isValid() || qint64(size.width()) * size.height() > qint64(kMaxDecodedMegapixels) * 1000 * 1000)
    return false;
  if (!QDir().mkpath(QFileInfo(target).absolutePath())) return false;
  const bool alpha = keepsAlpha(reader.format());
  // Fits the picture into a square: 4000 x 3000 with side 256 becomes 256 x 192. A quarter turn by
  // the auto transform still fits that square.
  reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
  const QImage image = reader.read();
  if (image.isNull()) return false;
  // QSaveFile puts the file in place only at commit(), so a failed save leaves no partial copy
  // under the target name.
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) return false;
  return image.save(&out, alpha ? "PNG" : "JPG", alpha ? -1 : kJpegQuality) && out.commit();
}

}  // namespace tixo::service::picture_thumbs
