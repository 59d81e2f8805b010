#pragma once
// Ready-made divider lines. Each getter builds a new widget every call; the
// caller puts it into a layout (it takes ownership through the layout).
//
// A horizontal divider stretches over the free width of its row, with blank
// ends where the getter says so; the vertical one stretches over the free
// height of its column.

#include <QColor>
#include <QWidget>

class VekoDividerLine : public QWidget {
  Q_OBJECT
 public:
  VekoDividerLine(Qt::Orientation orientation, qreal thickness, const QColor& color, int endInset,
                  QWidget* parent = nullptr);

  Qt::Orientation orientation() const { return orientation_; }
  qreal thickness() const { return thickness_; }
  QColor lineColor() const { return color_; }
  // The blank at each end of the line (0 for a full-length line).
  int endInset() const { return endInset_; }
  // Where the line is painted inside the widget.
  QRectF lineRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Qt::Orientation orientation_;
  qreal thickness_;
  QColor color_;
  int endInset_;
};

class VekoDivider {
 public:
  VekoDivider() = delete;

  static VekoDividerLine* divider_h1wgrey25_forever();
  static VekoDividerLine* divider_h1wgrey25();
  static VekoDividerLine* divider_h1grey_forever();
  static VekoDividerLine* divider_h1white50_forever();
  static VekoDividerLine* divider_h05_wgrey25_forever();
  static VekoDividerLine* divider_161grey();
  static VekoDividerLine* divider_w1grey_forever();
  static VekoDividerLine* divider_h1black12();
  static VekoDividerLine* divider_h1white50();

  // The blank at both ends of the inset dividers.
  static constexpr int kEndInset = 16;
};
