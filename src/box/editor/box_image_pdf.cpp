/*
 * Turns a list of picture paths into a PDF, one page for each picture it can use. The editor's
 * conversion tries the A4 layout first and turns to the framed layout when that throws. Both
 * layouts build the whole document in a memory buffer and end the painter, then hand the bytes to
 * one shared writer and output path. An error while pages are being drawn therefore leaves an
 * earlier PDF as it was.
 */
#include "box/editor/box_image_pdf.h"

#include "foundation/debug_channels.h"
#include "foundation/folders.h"
#include "foundation/own_files.h"
#include "foundation/settings.h"
#include "widgets/veko_icons.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace {

// A4 portrait in points and the writer's default margins.
constexpr double kMargin = 40;
// The second layout draws each picture this wide.
constexpr double kFramedWidth = 1536;
constexpr int kFramedDpi = 100;

// The whole path is brought to composed Unicode form (NFC), so the Hangul file name has one byte
// spelling; a decomposed spelling would name a second file on file systems that compare bytes.
QString outputPath() {
  return tixo::platform::noteOwnFile(
      QDir(tixo::platform::documentsDir())
          .filePath(tixo::box::exportBoxToPdf::kPictureFileName.normalized(QString::NormalizationForm_C))
          .normalized(QString::NormalizationForm_C));
}

// QSaveFile writes to a temporary file and renames it in commit(). A throw before that drops the
// temporary file and keeps the previous PDF.
void writeFile(const QByteArray& bytes, const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    throw tixo::box::exportBoxToPdf::ImagePdfError("the PDF could not be written: " + path.toStdString());
  // The user's photos: the owner's alone, as the other files of the data
  // folder, set on the new copy before it replaces the old one.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // A short write and a failed commit are treated alike.
  if (file.write(bytes) != bytes.size() || !file.commit())
    throw tixo::box::exportBoxToPdf::ImagePdfError("the PDF could not be written: " + path.toStdString());
}

// A percent sign must be followed by two hex digits. "50%.png" is malformed because "." is no hex
// digit, and "a%4" because it ends too soon.
bool hasMalformedEscape(const QString& path) {
  for (qsizetype i = 0; i < path.size(); ++i) {
    if (path.at(i) != QLatin1Char('%')) continue;
    if (i + 2 >= path.size() || !isxdigit(path.at(i + 1).toLatin1()) || !isxdigit(path.at(i + 2).toLatin1()))
      return true;
  }
  return false;
}

}  // namespace

namespace tixo::box::exportBoxToPdf {

// Returns the path unchanged when it has no percent sign, has a malformed escape, or decodes to
// invalid UTF-8. "a%20b.png" becomes "a b.png", while "50%.png" stays as it is.
QString decodedPath(const QString& path) {
  if (!path.contains(QLatin1Char('%')) || hasMalformedEscape(path)) return path;
  const QByteArray bytes = QByteArray::fromPercentEncoding(path.toUtf8());
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString text = decoder(bytes);
  return decoder.hasError() ? path : text;
}

// Missing or unopenable files are skipped, but a file that opens and is no decodable PNG or JPEG
// ends the whole conversion.
QString generateImagePdf(const QStringList& picturePaths) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setResolution(72);  // one device unit is one point
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Point));
  // Declared after the writer and the buffer so that it is destroyed before them when an exception
  // leaves the function.
  QPainter painter;
  bool first = true;
  for (const QString& given : picturePaths) {
    const QString path = decodedPath(given);
    if (!QFileInfo::exists(path)) continue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray data = file.readAll();
    QBuffer source;
    source.setData(data);
    QImageReader reader(&source);
    // The reader sees bytes without a file name, so the format comes from the content and not from
    // the extension.
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg")
      throw ImagePdfError("not a PNG or JPEG picture: " + path.toStdString());
    const QImage image = reader.read();
    if (image.isNull()) throw ImagePdfError("the picture does not decode: " + path.toStdString());
    // Beginning the painter opens the first page, so newPage() is called just from the second
    // picture on; calling it for the first would leave a blank page in front.
    if (first) {
      if (!painter.begin(&writer)) throw ImagePdfError("the PDF writer did not start");
      first = false;
    } else {
      writer.newPage();
    }
    // The painter's origin is the corner inside the margins, so the centring below uses this
    // area's size and adds no margin.
    const QRectF area = writer.pageLayout().paintRect(QPageLayout::Point);
    const double w = image.width();
    const double h = image.height();
    // The smaller ratio keeps the whole picture visible, and small pictures are enlarged too. With
    // an area of 515 x 762, a 1000 x 500 picture gets 0.515 and is drawn 515 x 257.5, with 252.25
    // left above and below.
    const double f = w > 0 && h > 0 ? std::min(area.width() / w, area.height() / h) : 1;
    const double dw = std::clamp(w * f, 0.0, area.width());
    const double dh = std::clamp(h * f, 0.0, area.height());
    painter.drawImage(QRectF((area.width() - dw) / 2, (area.height() - dh) / 2, dw, dh), image);
  }
  if (first) {
    // No picture named a file: a document without pages is all there is.
    if (!painter.begin(&writer)) throw ImagePdfError("the PDF writer did not start");
  }
  // Ending the painter writes the closing part of the PDF into the buffer; the bytes are
  // incomplete before this.
  painter.end();
  buffer.close();
  const QString out = outputPath();
  writeFile(bytes, out);
  return out;
}

}  // namespace tixo::box::exportBoxToPdf

namespace tixo::box::box_image_pdf {

// Reads whatever formats Qt can load and skips the pictures it can't, where the A4 layout would
// throw. The page takes the picture's proportions: 3072 x 2048 pixels give a page of 1536 x 1024
// points.
QString generateFramedImagePdf(const QStringList& picturePaths) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setResolution(72);
  QPainter painter;
  bool first = true;
  const QString web = tixo::settings().webBaseUrl();
  const QPixmap mark = VekoIcons::original(QStringLiteral("sorvani_logo_dark_var"), 24);
  for (const QString& given : picturePaths) {
    const QString path = exportBoxToPdf::decodedPath(given);
    QImage image(path);
    if (image.isNull()) continue;
    // The picture at 100 dpi, 1536 points wide.
    const double height = kFramedWidth * image.height() / std::max(1, image.width());
    const QSizeF pageSize(kFramedWidth, height);
    QPageLayout layout(QPageSize(pageSize, QPageSize::Point), QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Point);
    // A layout takes effect when a page is started, so it is set before begin() for the first page
    // and before newPage() for the later ones. The other order would give a page the size of the
    // picture before it.
    if (first) {
      writer.setPageLayout(layout);
      if (!painter.begin(&writer)) throw exportBoxToPdf::ImagePdfError("the PDF writer did not start");
      first = false;
    } else {
      writer.setPageLayout(layout);
      writer.newPage();
    }
    const double pixelWidth = kFramedWidth / 72.0 * kFramedDpi;
    // Resampling fixes the stored pixel width at 1536 / 72 * 100, cut to 2133, whatever the size
    // of the original.
    const QImage scaled = image.scaledToWidth(int(pixelWidth), Qt::SmoothTransformation);
    painter.drawImage(QRectF(QPointF(0, 0), pageSize), scaled);
    // The mark and the web address, 5 in from the bottom-right corner.
    painter.setFont(QFont(QString(), 20));
    const double textWidth = QFontMetricsF(painter.font()).horizontalAdvance(web);
    const double right = pageSize.width() - 5;
    const double bottom = pageSize.height() - 5;
    const QRectF textRect(right - textWidth, bottom - 24, textWidth, 24);
    painter.setPen(Qt::white);
    painter.drawText(textRect, Qt::AlignRight | Qt::AlignVCenter, web);
    if (!mark.isNull()) {
      // The mark is 24 high like the text line, and its width follows from its own proportions.
      const double markWidth = 24.0 * mark.width() / std::max(1, mark.height());
      painter.drawPixmap(QRectF(textRect.left() - 10 - markWidth, bottom - 24, markWidth, 24), mark,
                         QRectF(mark.rect()));
    }
  }
  // Without a usable picture the painter was not started, so this throws before anything is
  // written.
  if (first) throw exportBoxToPdf::ImagePdfError("no picture could be read");
  painter.end();
  buffer.close();
  const QString out = outputPath();
  writeFile(bytes, out);
  tixoDebugPrint(QStringLiteral("PDF saved to ") + out);
  return out;
}

// Every std::exception from the first layout, a failed write included, leads to the second one.
// What the second throws goes on to the caller.
QString generatePdfFromImages(const QStringList& picturePaths) {
  try {
    return exportBoxToPdf::generateImagePdf(picturePaths);
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("generateImagePdf: ") + QString::fromUtf8(e.what()));
  }
  return generateFramedImagePdf(picturePaths);
}

}  // namespace tixo::box::box_image_pdf
