#pragma once
// QR codes: drawing one from a text (libqrencode) and reading the texts of
// the codes in a picture (zxing-cpp), for the QR login and the invitation
// scan. Both are pure computations with no platform state, so tests use them
// as they are.

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace tixo::platform {

// The modules of one QR code, row by row; true for a dark module.
struct QrMatrix {
  int size = 0;
  QList<bool> modules;

  bool isNull() const { return size == 0; }
  bool dark(int x, int y) const { return modules.at(qsizetype(y) * size + x); }
};

// The quiet zone a reader needs around the code, in modules.
inline constexpr int kQrQuietZone = 4;

// The code of a text, as its UTF-8 bytes in byte mode with error correction
// level M (a screen shown to a phone camera needs no more). A null matrix
// when the text is empty or too long for any QR version.
QrMatrix encodeQrCode(const QString& text);

// Paints the modules (with the quiet zone) into rect, dark modules in color,
// the rest left to what lies below. Modules stay square and centred.
void paintQrCode(QPainter& painter, const QRectF& rect, const QrMatrix& matrix,
                 const QColor& color = Qt::black);

// The code of a text as a picture `pixels` wide and high: dark on white with
// the quiet zone. A null image when the text cannot be encoded.
QImage renderQrCode(const QString& text, int pixels);

// The texts of every QR code found in a picture (a picked photo, a camera
// frame, a screenshot), in the order the reader finds them.
QStringList decodeQrCodes(const QImage& image);

}  // namespace tixo::platform
