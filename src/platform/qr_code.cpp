/*
 * Turns text into a matrix of modules, paints such a matrix, and reads codes back out of pictures.
 * QrMatrix links the first two steps: renderQrCode encodes, then paints onto a white square.
 * Decoding is independent of both, and no state is kept between calls.
 */
#include "platform/qr_code.h"

#include <QPainter>

// text() gives UTF-8 (std::string) instead of the older wide-string form.
#define ZX_USE_UTF8 1
#include <ReadBarcode.h>
#include <qrencode.h>

#include <memory>

namespace tixo::platform {

QrMatrix encodeQrCode(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  if (utf8.isEmpty()) return {};
  // Version 0 lets the encoder pick the smallest version that holds the text.
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeData(int(utf8.size()), reinterpret_cast<const unsigned char*>(utf8.constData()), 0,
                        QR_ECLEVEL_M),
      &QRcode_free);
  // The encoder returns null when it fails, for example on text too long for the largest version.
  if (!code || code->width <= 0) return {};
  QrMatrix matrix;
  matrix.size = code->width;
  const qsizetype count = qsizetype(code->width) * code->width;
  matrix.modules.reserve(count);
  // Bit 0 of each byte is the module's colour; the other bits say what kind
  // of module it is.
  for (qsizetype i = 0; i < count; ++i) matrix.modules.append((code->data[i] & 1) != 0);
  return matrix;
}

void paintQrCode(QPainter& painter, const QRectF& rect, const QrMatrix& matrix, const QColor& color) {
  if (matrix.isNull() || rect.isEmpty()) return;
  // A 21-module code spans 21 + 2 * 4 = 29 modules. In a 290 by 400 rect a module is 10 wide, and
  // the first one starts at (40, 95).
  const int span = matrix.size + 2 * kQrQuietZone;
  const qreal module = qMin(rect.width(), rect.height()) / span;
  const QPointF origin(rect.center().x() - module * span / 2 + module * kQrQuietZone,
                       rect.center().y() - module * span / 2 + module * kQrQuietZone);
  painter.save();
  // An outline would spill over each module's edge into its light neighbours.
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  for (int y = 0; y < matrix.size; ++y) {
    for (int x = 0; x < matrix.size; ++x) {
      if (matrix.dark(x, y))
        painter.drawRect(QRectF(origin.x() + x * module, origin.y() + y * module, module, module));
    }
  }
  painter.restore();
}

QImage renderQrCode(const QString& text, int pixels) {
  const QrMatrix matrix = encodeQrCode(text);
  if (matrix.isNull() || pixels <= 0) return {};
  QImage image(pixels, pixels, QImage::Format_RGB32);
  // A new QImage holds undefined pixels, and paintQrCode draws dark modules only.
  image.fill(Qt::white);
  QPainter painter(&image);
  paintQrCode(painter, QRectF(0, 0, pixels, pixels), matrix, Qt::black);
  painter.end();
  return image;
}

QStringList decodeQrCodes(const QImage& image) {
  if (image.isNull()) return {};
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  // The view borrows grey's pixels, so grey must outlive the read. Rows are padded to four bytes
  // (width 101 takes 104), hence the explicit stride.
  const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                              int(grey.bytesPerLine()));
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::QRCode);
  hints.setTryHarder(true);
  QStringList texts;
  for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
    if (result.isValid()) texts.append(QString::fromStdString(result.text()));
  }
  return texts;
}

}  // namespace tixo::platform
