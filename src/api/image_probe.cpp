/*
 * Fetches a picture within a time and size bound, decodes it on a worker thread and averages the
 * colour of its border. A probe ends in one of three ways: a measured result, the fallback for a
 * refused or unusable answer, or an ImageProbeError for a transport failure or time-out. The time
 * bound covers head and body together, but not the decoding.
 */
#include "api/image_probe.h"

#include "api/download_stream.h"
#include "api/http_client_with_timeout.h"
#include "foundation/debug_channels.h"

#include <QBuffer>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace tixo::api::dio_helper {

using tixo::api::BodyStreamOutcome;
using tixo::api::HttpClientWithTimeout;
using tixo::api::HttpRequest;
using tixo::api::HttpStreamedResponse;

tixo::Json ImageProbeResult::toJson() const {
  return tixo::Json{
      {"width", width}, {"height", height}, {"edge", tixo::Json{{"r", r}, {"g", g}, {"b", b}, {"a", a}}}};
}

ImageProbeResult edgeColorOf(const QImage& source) {
  const int w = source.width();
  const int h = source.height();
  // Corners count twice, once by column and once by row: a 3 x 2 image has 6 pixels but 2*3 + 2*2
  // = 10 samples. The divisor must match the number of add calls below.
  const qint64 samples = 2LL * w + 2LL * h;
  if (samples == 0) throw ImageProbeError("the image has no pixels");
  const QImage image = source.convertToFormat(QImage::Format_ARGB32);
  qint64 sum[4] = {0, 0, 0, 0};
  const auto add = [&](int x, int y) {
    // With one side 0, such as 5 x 0, every read falls outside and adds nothing while samples is
    // 10, so the average is 0.
    if (x < 0 || y < 0 || x >= w || y >= h) return;  // outside: a pixel of all 0
    const QRgb p = image.pixel(x, y);
    sum[0] += qRed(p);
    sum[1] += qGreen(p);
    sum[2] += qBlue(p);
    sum[3] += qAlpha(p);
  };
  for (int x = 0; x < w; ++x) {
    add(x, 0);
    add(x, h - 1);
  }
  for (int y = 0; y < h; ++y) {
    add(0, y);
    add(w - 1, y);
  }
  ImageProbeResult result;
  result.width = w;
  result.height = h;
  // Integer division drops the remainder: a sum of 1021 over 10 samples gives 102.
  result.r = int(sum[0] / samples);
  result.g = int(sum[1] / samples);
  result.b = int(sum[2] / samples);
  result.a = int(sum[3] / samples);
  return result;
}

QImage decodeProbeImage(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  // The format is recognised by content, never by a name.
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  const QSize announced = reader.size();
  // Checked before any pixel is decoded. The product is 64-bit because 100000 x 100000 would
  // overflow an int; 8000 x 8000 is exactly the bound and is still decoded. A size the reader
  // cannot announce skips this check.
  if (announced.isValid() && qint64(announced.width()) * announced.height() > kImageProbeMaxPixels) {
    return {};
  }
  QImage image;
  if (!reader.read(&image)) return {};
  return image;
}

QCoro::Task<ImageProbeResult> getImageSizeAndEdgeColor(QString address, bool withoutCredential) {
  // Taken before the request is sent, so the wait for the head counts against the bound.
  const qint64 started = tixo::clock::monotonicMs();
  HttpClientWithTimeout client(kImageProbeTimeout);
  HttpRequest request;
  request.method = "GET";
  request.url = QUrl(address);
  request.withoutCredential = withoutCredential;
  auto sending = client.send(std::move(request));
  HttpStreamedResponse response = co_await sending;
  // Must come before the status check: a synthetic 503 would otherwise return the fallback as if
  // the server had refused.
  if (response.synthetic()) {
    throw ImageProbeError("image probe failed: " + std::to_string(response.status()) + " " +
                          response.head().body.toStdString());
  }
  if (response.status() != 200) co_return kImageProbeFallback;

  QByteArray body;
  const auto keep = [&body](const QByteArray& piece) {
    // A piece that would pass the bound is refused whole; a body of exactly the bound is kept.
    if (body.size() + piece.size() > kImageProbeMaxBytes) return false;
    body += piece;
    return true;
  };
  const tixo::Millis spent(tixo::clock::monotonicMs() - started);
  // If the head took 1800 ms, 3200 ms remain for the body; after 5200 ms the clamp gives 0 and not
  // a negative wait.
  const tixo::Millis left = std::max(tixo::Millis(0), kImageProbeTimeout - spent);
  auto streaming = tixo::api::streamBody(response, keep, {}, left);
  const BodyStreamOutcome outcome = co_await streaming;
  // Only a complete body goes on to the decoder; a partial one ends here.
  switch (outcome.kind) {
    case BodyStreamOutcome::Kind::Stopped:
      tixoDebugDIO(QStringLiteral("image probe: the answer is larger than the bound: ") + address);
      co_return kImageProbeFallback;
    case BodyStreamOutcome::Kind::TimedOut:
    case BodyStreamOutcome::Kind::TransportError:
      throw ImageProbeError("image probe failed: " + outcome.error.toStdString());
    case BodyStreamOutcome::Kind::Complete:
      break;
  }
  // Decoding a large picture takes a while: off the UI thread.
  auto decoding = QtConcurrent::run([bytes = std::move(body)]() -> std::pair<int, ImageProbeResult> {
    // The number tells how the work ended: 1 measured, 0 no picture, -1 no pixels. The negative
    // state becomes an exception after the await; the other two return the result beside them.
    const QImage image = decodeProbeImage(bytes);
    if (image.isNull()) return {0, kImageProbeFallback};
    if (image.width() == 0 && image.height() == 0) return {-1, kImageProbeFallback};
    return {1, edgeColorOf(image)};
  });
  const auto [state, result] = co_await decoding;
  if (state < 0) throw ImageProbeError("the image has no pixels");
  co_return result;
}

}  // namespace tixo::api::dio_helper
