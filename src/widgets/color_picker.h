#pragma once
// VekoColorPicker: a palette of light colours for the background of one
// chat room. The chosen index is remembered per room (group code and room
// code) in the preferences, so two rooms of the same code in different
// groups keep separate choices, and reported to the owner.
//
// When the preferences are not loaded yet the picker shows no selection and a
// tap still reports and marks the index, storing nothing.

#include "models/model_veko_chat_data.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>

#include <functional>

namespace tixo::widgets::veko_color_picker {

// The room backgrounds, by index (the stored choice is the index).
const QList<QColor>& roomBackgroundPalette();

inline constexpr int kColumns = 8;
inline constexpr qreal kSideMargin = 16;  // left and right of the block
inline constexpr qreal kCellGap = 10;     // between cells and around them
inline constexpr qreal kRadius = 8;
inline constexpr qreal kSelectedBorder = 5;  // white, outside the cell's edge

// The block's height for a picker as wide as the screen: (W - 126) / 8 + 20.
qreal blockHeight(qreal screenWidth);
// Where each of `count` cells sits for that width, in index order, in the
// picker's coordinates.
QList<QRectF> cellRects(qreal screenWidth, int count);
// The index of the cell under a point, or -1.
int cellAt(qreal screenWidth, int count, QPointF point);

}  // namespace tixo::widgets::veko_color_picker

class VekoColorPicker : public QWidget {
  Q_OBJECT
 public:
  using SelectAction = std::function<void(int index)>;

  VekoColorPicker(SelectAction onSelect, QList<QColor> palette, VekoChatDataPtr chatData,
                  QWidget* parent = nullptr);

  // The selected index, -1 when none.
  int selectedIndex() const { return selected_; }
  const QList<QColor>& palette() const { return palette_; }

  // A tap on cell i: report it, store it for the room, mark it.
  void selectCell(int index);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  SelectAction onSelect_;
  QList<QColor> palette_;
  VekoChatDataPtr chatData_;
  int selected_ = -1;
};
