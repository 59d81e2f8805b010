/*
 * Draws a grid of colour cells, eight to a row, and turns a left click on one into a reported,
 * stored and marked choice. Painting and hit testing both take their rectangles from cellRects, so
 * a click lands on the cell that is seen there. The widget's height follows from its width through
 * blockHeight, and the selected index ties the stored choice to the cell drawn with a border.
 */
#include "widgets/color_picker.h"

#include "foundation/preferences.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tixo::widgets::veko_color_picker {

const QList<QColor>& roomBackgroundPalette() {
  // Rooms store an index into this list, so reordering or removing entries changes the colour
  // behind choices already saved.
  static const QList<QColor> palette = {
      QColor::fromRgba(0xFFC9D8EAu), QColor::fromRgba(0xFFFAFAFAu), QColor::fromRgba(0xFFE7E7E7u),
      QColor::fromRgba(0xFFCCCDD0u), QColor::fromRgba(0xFFDAD8F5u), QColor::fromRgba(0xFFF3DDCDu),
      QColor::fromRgba(0xFFE4C1EAu), QColor::fromRgba(0xFFD6E6C9u),
  };
  return palette;
}

// At 390 wide this is 264 / 8 + 20 = 53: a cell 33 high with a gap of 10 above and below.
qreal blockHeight(qreal screenWidth) { return (screenWidth - 126) / 8 + 20; }

QList<QRectF> cellRects(qreal screenWidth, int count) {
  QList<QRectF> rects;
  const qreal blockWidth = screenWidth - 2 * kSideMargin;
  // At 390 wide: (358 - 20 - 70) / 8 = 33.5.
  const qreal cellWidth = (blockWidth - 2 * kCellGap - (kColumns - 1) * kCellGap) / kColumns;
  // The block's height leaves a row a little lower than a cell is wide.
  const qreal cellHeight = blockHeight(screenWidth) - 2 * kCellGap;
  // At widths of 126 or less no cell has a height left, so the list is empty: nothing is painted
  // and no click hits.
  if (cellWidth <= 0 || cellHeight <= 0) return rects;
  for (int i = 0; i < count; ++i) {
    const int row = i / kColumns;
    const int col = i % kColumns;
    // Index 9 at 390 wide is row 1, column 1: x = 26 + 43.5 = 69.5, y = 10 + 43 = 53.
    rects << QRectF(kSideMargin + kCellGap + col * (cellWidth + kCellGap),
                    kCellGap + row * (cellHeight + kCellGap), cellWidth, cellHeight);
  }
  return rects;
}

int cellAt(qreal screenWidth, int count, QPointF point) {
  const QList<QRectF> rects = cellRects(screenWidth, count);
  for (int i = 0; i < rects.size(); ++i) {
    // A point in a gap or margin belongs to no cell and falls through to -1.
    if (rects.at(i).contains(point)) return i;
  }
  return -1;
}

}  // namespace tixo::widgets::veko_color_picker

namespace {

// Shadows: the selected cell lifts off the block, the others barely.
constexpr QRgb kSelectedShadow = 0x50000000u;
constexpr qreal kSelectedBlur = 15;
constexpr QRgb kPlainShadow = 0x20000000u;
constexpr qreal kPlainBlur = 1;

// A soft shadow drawn as rings of falling opacity around the rounded rect.
void drawShadow(QPainter& p, const QRectF& rect, qreal radius, QColor color, qreal blur, QPointF offset) {
  // A blur of 15 gives 7 rings reaching from 7.5 down to about 1.1 beyond the rect; a blur of 1
  // still gets one ring, 0.5 out.
  const int rings = std::max(1, int(blur / 2));
  const qreal alpha = color.alphaF();
  p.setPen(Qt::NoPen);
  for (int i = rings; i >= 1; --i) {
    const qreal spread = blur * i / rings / 2;
    QColor c = color;
    // Each ring has the same faint alpha; the overlap towards the middle makes the shadow darker
    // there.
    c.setAlphaF(alpha / rings);
    p.setBrush(c);
    p.drawRoundedRect(rect.translated(offset).adjusted(-spread, -spread, spread, spread), radius + spread,
                      radius + spread);
  }
}

}  // namespace

VekoColorPicker::VekoColorPicker(SelectAction onSelect, QList<QColor> palette, VekoChatDataPtr chatData,
                                 QWidget* parent)
    : QWidget(parent),
      onSelect_(std::move(onSelect)),
      palette_(std::move(palette)),
      chatData_(std::move(chatData)) {
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setCursor(Qt::PointingHandCursor);
  if (chatData_) {
    const RoomMainPtr room = chatData_->getRoomInfo();
    selected_ =
        tixo::foundation::lib_veko_data_shared_preference::getVekoPreferInt(room->groupCode, room->roomCode);
  }
}

void VekoColorPicker::selectCell(int index) {
  if (index < 0 || index >= palette_.size()) return;
  // The owner hears first, while selectedIndex() still gives the previous choice. Members are used
  // after the call, so the callback must not delete the picker.
  if (onSelect_) onSelect_(index);
  if (chatData_) {
    const RoomMainPtr room = chatData_->getRoomInfo();
    tixo::foundation::lib_veko_data_shared_preference::setVekoPreferInt(room->groupCode, room->roomCode,
                                                                        index);
  }
  selected_ = index;
  update();
}

int VekoColorPicker::heightForWidth(int width) const {
  // Rounds up to whole rows: 8 colours give 1, 9 give 2, and an empty palette still takes one.
  const int rows = std::max(1, int((palette_.size() + tixo::widgets::veko_color_picker::kColumns - 1) /
                                   tixo::widgets::veko_color_picker::kColumns));
  const qreal row =
      tixo::widgets::veko_color_picker::blockHeight(width) - tixo::widgets::veko_color_picker::kCellGap;
  // Neighbouring rows share a gap, so the last one is added once: at 390 wide one row is 43 + 10 =
  // 53, two are 96. The lower bound catches narrow widths, where a row's height turns negative.
  return std::max(0, int(std::ceil(rows * row + tixo::widgets::veko_color_picker::kCellGap)));
}

QSize VekoColorPicker::sizeHint() const {
  constexpr int kTypicalWidth = 390;  // the phone layout's width
  return {kTypicalWidth, heightForWidth(kTypicalWidth)};
}

void VekoColorPicker::paintEvent(QPaintEvent*) {
  using namespace tixo::widgets::veko_color_picker;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal w = width();
  const QRectF block(kSideMargin, 0, w - 2 * kSideMargin, height());
  QPainterPath clip;
  clip.addRoundedRect(block, kRadius, kRadius);
  // Keeps the shadows of the outer cells inside the rounded block.
  p.setClipPath(clip);
  const QList<QRectF> rects = cellRects(w, int(palette_.size()));
  for (int i = 0; i < rects.size(); ++i) {
    const QRectF& r = rects.at(i);
    if (i == selected_) {
      drawShadow(p, r.adjusted(-kSelectedBorder, -kSelectedBorder, kSelectedBorder, kSelectedBorder),
                 kRadius + kSelectedBorder, QColor::fromRgba(kSelectedShadow), kSelectedBlur, QPointF(1, 1));
      // The pen is already off, set by drawShadow; without that call first, the white shape would
      // get an outline. The colour painted over it below leaves a white frame 5 wide.
      p.setBrush(Qt::white);
      p.drawRoundedRect(r.adjusted(-kSelectedBorder, -kSelectedBorder, kSelectedBorder, kSelectedBorder),
                        kRadius + kSelectedBorder, kRadius + kSelectedBorder);
    } else {
      drawShadow(p, r, kRadius, QColor::fromRgba(kPlainShadow), kPlainBlur, QPointF(0, 0));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(palette_.at(i));
    p.drawRoundedRect(r, kRadius, kRadius);
  }
}

void VekoColorPicker::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The release point alone decides, wherever the press began; it is in widget coordinates, as
  // cellRects expects.
  const int index =
      tixo::widgets::veko_color_picker::cellAt(width(), int(palette_.size()), event->position());
  if (index >= 0) selectCell(index);
}
