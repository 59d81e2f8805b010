/*
 * Makes the picture behind a call layer in two separate steps: windowBelow paints the window's
 * background and the widgets under the layer into a reduced image, and blurred softens an image
 * with repeated box averages. A null image from the first step passes through the second
 * unchanged, so the two can be chained without a check between them.
 */
#include "calls/call_backdrop.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tixo::calls {

QImage windowBelow(const QWidget* layer, int shrink) {
  const QWidget* window = layer ? layer->parentWidget() : nullptr;
  if (!window || window->size().isEmpty()) return {};
  shrink = std::max(1, shrink);
  // Rounds up so that the right and bottom edges are kept: 1081 at shrink 4 gives 271, not 270.
  const QSize size((window->width() + shrink - 1) / shrink, (window->height() + shrink - 1) / shrink);
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(window->palette().color(window->backgroundRole()));
  QPainter p(&image);
  p.scale(1.0 / shrink, 1.0 / shrink);
  // Children are kept in stacking order: those before the layer lie under it.
  for (QObject* child : window->children()) {
    if (child == layer) break;
    auto* widget = qobject_cast<QWidget*>(child);
    // Dialogs and other windows can be children of the window too, but they are not part of its
    // surface.
    if (!widget || widget->isWindow() || !widget->isVisible()) continue;
    widget->render(&p, widget->pos(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  }
  return image;
}

namespace {

// One box pass of radius r along the rows (horizontal) or the columns.
void boxPass(std::vector<float>& data, int w, int h, int r, bool horizontal) {
  if (r <= 0) return;
  const int lines = horizontal ? h : w;
  const int length = horizontal ? w : h;
  // Distance in floats between neighbouring pixels of a line: 4 within a row, a whole row of 4 * w
  // within a column. The same loops can then serve both directions.
  const int stride = horizontal ? 4 : 4 * w;
  // Results are collected here and copied back after the line is done, because the running sum
  // still reads the old values from base.
  std::vector<float> line(size_t(length) * 4);
  const float norm = 1.0f / float(2 * r + 1);
  for (int l = 0; l < lines; ++l) {
    float* base = data.data() + (horizontal ? size_t(l) * w * 4 : size_t(l) * 4);
    for (int c = 0; c < 4; ++c) {
      float sum = 0;
      // The edges repeat their last pixel.
      for (int i = -r; i <= r; ++i) sum += base[size_t(std::clamp(i, 0, length - 1)) * stride + c];
      // The sum slides along by adding the entering pixel and dropping the leaving one, so the
      // cost does not grow with r. With r = 1 and the values 10, 20, 30 the sums are 40, 60 and
      // 80, giving 13.3, 20 and 26.7.
      for (int i = 0; i < length; ++i) {
        line[size_t(i) * 4 + c] = sum * norm;
        const int out = std::clamp(i - r, 0, length - 1);
        const int in = std::clamp(i + r + 1, 0, length - 1);
        sum += base[size_t(in) * stride + c] - base[size_t(out) * stride + c];
      }
    }
    for (int i = 0; i < length; ++i)
      for (int c = 0; c < 4; ++c) base[size_t(i) * stride + c] = line[size_t(i) * 4 + c];
  }
}

}  // namespace

QImage blurred(const QImage& image, double sigma) {
  if (image.isNull() || sigma < 0.5) return image;
  // Premultiplied, so that the colour of transparent pixels does not bleed into their neighbours
  // when averaged.
  const QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int w = src.width();
  const int h = src.height();
  std::vector<float> data(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    const uchar* row = src.constScanLine(y);
    for (int x = 0; x < w * 4; ++x) data[size_t(y) * w * 4 + x] = row[x];
  }
  // Three boxes of this radius come close to the Gaussian of that sigma.
  const int r = std::max(1, int(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)));
  // Three boxes of radius r have a variance of r * (r + 1) together, and the radius solves this
  // for sigma squared: sigma 6 gives 5.52, rounded to 6. Floats carry the values through all
  // passes, so rounding happens once, at the end.
  for (int pass = 0; pass < 3; ++pass) {
    boxPass(data, w, h, r, true);
    boxPass(data, w, h, r, false);
  }
  QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < h; ++y) {
    uchar* row = out.scanLine(y);
    for (int x = 0; x < w * 4; ++x)
      row[x] = uchar(std::clamp(std::lround(data[size_t(y) * w * 4 + x]), 0L, 255L));
  }
  return out;
}

}  // namespace tixo::calls
