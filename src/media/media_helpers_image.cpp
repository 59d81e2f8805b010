#include "media/media_helpers_image.h"

#include "api/download_stream.h"
#include "api/http_client_with_timeout.h"
#include "api/image_probe.h"

#include <QImageReader>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <array>

namespace tixo::media::clipboard {

namespace {

struct Signature {
  std::array<unsigned char, 4> bytes;
  int length;
  const char* kind;
};

// Tested in this order.
constexpr Signature kSignatures[] = {
    {{0x89, 0x50, 0x4E, 0x47}, 4, "png"},  {{0xFF, 0xD8, 0xFF, 0}, 3, "jpg"},
    {{0x47, 0x49, 0x46, 0}, 3, "gif"},     {{0x42, 0x4D, 0, 0}, 2, "bmp"},
    {{0x00, 0x00, 0x01, 0x00}, 4, "ico"},  {{0x49, 0x49, 0x2A, 0x00}, 4, "tiff"},
    {{0x4D, 0x4D, 0x00, 0x2A}, 4, "tiff"},
};

// Fewer bytes than this are no image, whatever they start with.
constexpr qsizetype kMinSignatureBytes = 4;

}  // namespace

std::optional<QString> detectImageFormat(const QByteArray& bytes) {
  if (bytes.size() < kMinSignatureBytes) return std::nullopt;
  for (const Signature& sig : kSignatures) {
    bool same = true;
    for (int i = 0; i < sig.length && same; ++i)
      same = static_cast<unsigned char>(bytes[i]) == sig.bytes[size_t(i)];
    if (same) return QString::fromLatin1(sig.kind);
  }
  return std::nullopt;
}

}  // namespace tixo::media::clipboard

namespace tixo::foundation::lib_veko_data_foundation {

namespace {

// A web picture's answer head is awaited as long as any API answer's.
constexpr tixo::Millis kPictureHeadTimeout = tixo::api::kRequestTimeout;

QCoro::Task<QImage> loadNetworkImage(QString address) {
  const QUrl url(address, QUrl::TolerantMode);
  if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
    throw PixelReadError("not a web picture address: " + address.toStdString());
  }
  tixo::api::HttpClientWithTimeout client(kPictureHeadTimeout);
  tixo::api::HttpRequest request;
  request.method = "GET";
  request.url = url;
  auto sending = client.send(std::move(request));
  tixo::api::HttpStreamedResponse response = co_await sending;
  if (response.status() != 200) {
    throw PixelReadError("the picture could not be loaded (status " + std::to_string(response.status()) +
                         "): " + address.toStdString());
  }
  QByteArray body;
  const auto keep = [&body](const QByteArray& piece) {
    if (body.size() + piece.size() > api::dio_helper::kImageProbeMaxBytes) return false;
    body += piece;
    return true;
  };
  auto streaming = tixo::api::streamBody(response, keep);
  const tixo::api::BodyStreamOutcome outcome = co_await streaming;
  if (!outcome.ok()) {
    throw PixelReadError("the picture could not be loaded: " +
                         (outcome.error.isEmpty() ? std::string("too large") : outcome.error.toStdString()));
  }
  auto decoding =
      QtConcurrent::run([bytes = std::move(body)] { return api::dio_helper::decodeProbeImage(bytes); });
  QImage image = co_await decoding;
  if (image.isNull()) throw PixelReadError("the picture could not be decoded: " + address.toStdString());
  co_return image;
}

}  // namespace

QCoro::Task<std::optional<QSizeF>> getImageFileSize(QString filePath) {
  auto decoding = QtConcurrent::run([filePath]() -> std::optional<QSizeF> {
    QImageReader reader(filePath);
    reader.setDecideFormatFromContent(true);
    QImage frame;
    if (reader.read(&frame) && !frame.isNull()) return QSizeF(frame.width(), frame.height());
    // Kinds without a signature (TGA) are known only by their name.
    QImageReader byName(filePath);
    if (!byName.read(&frame) || frame.isNull()) return std::nullopt;
    return QSizeF(frame.width(), frame.height());
  });
  std::optional<QSizeF> size = co_await decoding;
  co_return size;
}

QColor pixelOf(const QImage& image, int x, int y) {
  const int width = image.width();
  const int height = image.height();
  if (x == -1) x = width - 1;
  if (y == -1) y = height - 1;
  if (x < 0 || y < 0 || x >= width || y >= height) {
    throw PixelReadError(
        QStringLiteral("Coordinates (x: %1, y: %2) are out of bounds (width: %3, height: %4)")
            .arg(x)
            .arg(y)
            .arg(width)
            .arg(height)
            .toStdString());
  }
  // Raw RGBA, four bytes per pixel, rows top to bottom.
  const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
  if (rgba.isNull()) throw PixelReadError("Failed to get image data");
  const uchar* p = rgba.constScanLine(y) + qsizetype(x) * 4;
  return QColor(p[0], p[1], p[2], p[3]);
}

QCoro::Task<QColor> getPixel(QString address, int x, int y) {
  auto loading = loadNetworkImage(address);
  const QImage image = co_await loading;
  co_return pixelOf(image, x, y);
}

QCoro::Task<QMap<QString, QColor>> getPixelColorFromImage(QString address) {
  auto loading = loadNetworkImage(address);
  const QImage image = co_await loading;
  QMap<QString, QColor> corners;
  corners.insert(QStringLiteral("topleft"), pixelOf(image, 0, 0));
  corners.insert(QStringLiteral("topright"), pixelOf(image, -1, 0));
  corners.insert(QStringLiteral("bottomleft"), pixelOf(image, 0, -1));
  corners.insert(QStringLiteral("bottomright"), pixelOf(image, -1, -1));
  co_return corners;
}

}  // namespace tixo::foundation::lib_veko_data_foundation
