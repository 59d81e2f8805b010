#pragma once
// Image helpers between the screens and the platform: the kind of pasted
// image bytes, the pixel size of a local picture, and the colours of single
// pixels and of the four corners of a web picture.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QMap>
#include <QSizeF>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

namespace tixo::media::clipboard {

// "png", "jpg", "gif", "bmp", "ico" or "tiff" by the leading bytes; nothing
// for anything else and for fewer than four bytes. The chat room writes
// pasted bytes to "pasteimage." plus the kind.
std::optional<QString> detectImageFormat(const QByteArray& bytes);

}  // namespace tixo::media::clipboard

namespace tixo::foundation::lib_veko_data_foundation {

// The pixel size of the first frame of a local picture file; nothing when it
// cannot be read or decoded. Decodes on a worker; never throws.
QCoro::Task<std::optional<QSizeF>> getImageFileSize(QString filePath);

class PixelReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The colour of one pixel of the picture at the web address; x or y of -1
// means the last column or row. Throws PixelReadError for a picture that
// cannot be loaded or decoded, and "Coordinates (x: X, y: Y) are out of bounds
// (width: W, height: H)" outside the picture.
QCoro::Task<QColor> getPixel(QString address, int x, int y);

// The colours at the four corners, keys "topleft", "topright",
// "bottomleft" and "bottomright". The picture is loaded once. Throws as
// getPixel does.
QCoro::Task<QMap<QString, QColor>> getPixelColorFromImage(QString address);

// The pixel of a decoded picture as getPixel reads it (exposed for tests and
// for callers that hold the picture already).
QColor pixelOf(const QImage& image, int x, int y);

}  // namespace tixo::foundation::lib_veko_data_foundation
