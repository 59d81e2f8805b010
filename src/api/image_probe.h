#pragma once
// The size and average border colour of a web picture, which link previews
// store beside the picture's address.

#include "foundation/clock.h"
#include "foundation/json.h"

#include <QImage>
#include <QString>

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace tixo::api::dio_helper {

struct ImageProbeResult {
  int width = 100;
  int height = 100;
  int r = 0, g = 0, b = 0, a = 0;  // the average border colour

  // {"width", "height", "edge": {"r", "g", "b", "a"}}
  tixo::Json toJson() const;
  bool operator==(const ImageProbeResult&) const = default;
};

// What a refused status or a body that is no picture gives: 100 x 100, all 0.
inline constexpr ImageProbeResult kImageProbeFallback{};

// A silent picture server must not hold a link preview up: each probe
// request, head and body, is bounded by this much time.
inline constexpr tixo::Millis kImageProbeTimeout{5000};
// No more of a body is read; a larger answer counts as no picture.
inline constexpr qint64 kImageProbeMaxBytes = 20LL * 1024 * 1024;
// Pictures whose header announces more pixels than this are not decoded (a
// small file may claim a gigantic canvas); they count as no picture. 64 Mpx
// at 4 bytes is the most one probe ever allocates.
inline constexpr qint64 kImageProbeMaxPixels = 64LL * 1000 * 1000;

class ImageProbeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// GET the address (no extra headers). A status other than 200, an answer
// above kImageProbeMaxBytes, or a body that does not decode as a picture
// give the fallback; a transport failure or the time bound throws
// ImageProbeError. A picture of the service is fetched as the signed-in
// user's call unless withoutCredential (a link preview's picture).
QCoro::Task<ImageProbeResult> getImageSizeAndEdgeColor(QString address, bool withoutCredential = false);

// The border average of a decoded picture: every column adds (x, 0) and
// (x, h - 1), every row (0, y) and (w - 1, y); the sums are divided by
// 2w + 2h with the remainder dropped. Throws ImageProbeError for an image
// with neither columns nor rows.
ImageProbeResult edgeColorOf(const QImage& image);

// Decodes the bytes within the pixel bound; a null image when they are no
// picture or announce too many pixels.
QImage decodeProbeImage(const QByteArray& bytes);

}  // namespace tixo::api::dio_helper
