#pragma once
// Drawing a laid-out bubble (bubble_layout.h): each element kind has one
// painter in a table, so a new kind adds its painter without touching the
// others (setElementPainter).

#include "bubble/bubble_layout.h"

#include <QColor>

class QPainter;

namespace tixo::bubble {

class PictureSource;

// What a drawing of a layout reads besides the layout.
struct PaintContext {
  PictureSource* pictures = nullptr;
  // The horizontal offset of the row's swiping parts (0 or less).
  qreal swipeOffset = 0;
  // The selection [start, end) in the message text, and the caret (-1 for
  // none).
  int selectionStart = -1;
  int selectionEnd = -1;
  int caret = -1;
  // The index of the element under a pressed pointer (drawn pressed), or -1.
  int pressedIndex = -1;
  // A turn of the processing ring, 0..359.
  int spinnerAngle = 0;
};

// Draws the layout with its top left at the painter's origin.
void paintBubble(QPainter& painter, const BubbleLayout& layout, const PaintContext& context);

// Draws one element (the painters' table).
using ElementPainter = void (*)(QPainter& painter, const Element& element, const BubbleLayout& layout,
                                const PaintContext& context);
void setElementPainter(ElementKind kind, ElementPainter painter);

// The selection's colours on each side's bubble.
QColor selectionColor(bool mine);

// A 270-degree ring turning with the angle, for pictures still loading.
void paintRing(QPainter& painter, const QRectF& box, const QColor& color, qreal stroke, int angle = 0);

}  // namespace tixo::bubble
