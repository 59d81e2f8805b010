#pragma once
// Where, how large and how aligned an answer's text stands on its item: the
// one rule that the fill-in items on screen (the answering and check
// screens, the editors' preview) and the PDF export of the answers follow
// alike, so that a filled-in page reads the same on the screen and on paper.
//
// At a scale s (on screen the shown page's width / 1280, in the PDF the
// page's width in points / 1280), for an item of page-space rectangle
// (px, py, width, height):
//   size       fontscale x 20 x s (pixels on screen, points in the PDF);
//   room       the item's rectangle less 1 unit on every side, times s,
//              measured from the page's top-left corner;
//   alignment  the item's align word, row first, then column: "CENTER",
//              "CENTER_LEFT", "CENTER_RIGHT", "TOP_CENTER", "TOP_LEFT",
//              "TOP_RIGHT", "BOTTOM_CENTER", "BOTTOM_LEFT", "BOTTOM_RIGHT";
//              any other word centres both ways;
//   lines      the text's lines stand as one block in the room by the
//              vertical alignment, each line by the horizontal one. A block
//              taller than the room starts at its top and a line wider than
//              it at its left (the start is what one reads); what runs past
//              the room is cut at its edges.
// A "text" item 64 units high or more and a "format" item wrap their text at
// the room's width; every other kind keeps its text on one line.

#include "box/model/movable_box_model.h"

#include <QRectF>
#include <QString>
#include <Qt>

namespace tixo::box::model::box_answer_layout {

inline constexpr double kTextFactor = 20;
inline constexpr double kInset = 1;
inline constexpr double kMultiLineHeight = 64;

struct AnswerText {
  double fontSize = 0;
  QRectF room;
  Qt::Alignment alignment = Qt::AlignCenter;
  bool wraps = false;
};

// The horizontal and vertical alignment of an align word.
Qt::Alignment alignmentOf(const QString& align);
double fontSize(double fontScale, double scale);
// Whether the item's text wraps at the room's width (see above).
bool wraps(const MovableBoxData& item);
// The text's size, room and alignment for the item at the scale.
AnswerText answerText(const MovableBoxData& item, double scale);

// The top of a block of lines that high in the room.
double blockTop(const AnswerText& text, double blockHeight);
// The left of a line that wide in the room.
double lineLeft(const AnswerText& text, double lineWidth);

}  // namespace tixo::box::model::box_answer_layout
