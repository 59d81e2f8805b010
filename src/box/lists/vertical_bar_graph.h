#pragma once
// VerticalBarGraph: the small bar of a box's open and unread answers that the
// box card (and the chat bubble of a box message) shows: a grey frame 10 wide
// and 50 high in which a red bar stands for the answers not yet done and a
// blue bar over its foot for those not yet read, beside a column reading the
// two counts (open in red at the top, unread in blue at the bottom; a count
// below 1 is not written). Every size but the frame's corner radius follows
// the scale.

#include "box/lists/box_card_rules.h"

#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

class VerticalBarGraph : public QWidget {
  Q_OBJECT
 public:
  VerticalBarGraph(bool labelsFirst, qreal scale, int totalCount, int doneCount, int unreadCount,
                   QWidget* parent = nullptr);

  // Where each part goes inside an area (the graph stands on the area's
  // bottom edge, the number column first when labelsFirst).
  struct Geometry {
    QRectF numbers;      // the number column, 50 high
    QRectF frame;        // the bar's frame, 10 x 50
    QRectF red;          // inside the frame, from its bottom edge
    QRectF blue;         // over the red one, from the bottom edge
    QString openText;    // empty when not drawn
    QString unreadText;  // empty when not drawn
  };
  static Geometry geometry(const QRectF& area, bool labelsFirst, qreal scale, int totalCount, int doneCount,
                           int unreadCount);
  // The natural size of the graph at the scale.
  static QSizeF naturalSize(qreal scale);
  // Draws the graph into the area.
  static void paint(QPainter& painter, const QRectF& area, bool labelsFirst, qreal scale, int totalCount,
                    int doneCount, int unreadCount);

  Geometry currentGeometry() const;
  QSize sizeHint() const override;

  static constexpr qreal kBarWidth = 10;
  static constexpr qreal kBarHeight = 50;
  static constexpr qreal kGapAbove = 4;
  static constexpr qreal kGapBeside = 5;
  static constexpr qreal kNumberWidth = 16;
  static constexpr qreal kNumberSize = 10;
  static constexpr qreal kCornerRadius = 4;
  static constexpr QRgb kOpenText = 0xFFFF0000u;
  static constexpr QRgb kUnreadText = 0xFF1E88E5u;
  static constexpr QRgb kOpenBar = 0xFFF44336u;
  static constexpr QRgb kUnreadBar = 0xFF2196F3u;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool labelsFirst_;
  qreal scale_;
  int total_;
  int done_;
  int unread_;
};
