#pragma once
// The small line and solid icons of list rows, drawn with paths: the marks
// after a card's title, check marks, member-tile badges, section-header
// buttons and the actions of the sliding chat row. Each glyph is drawn in a
// 24 x 24 design box scaled to the rectangle it is given, in one colour.

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace tixo::widgets {

enum class Glyph {
  pushPin,               // pinned room (solid)
  pushPinOutlined,       // pin action while the room is not pinned
  star,                  // favourite
  notificationsOff,      // struck-out bell: muted mark, "mute" action
  notificationsActive,   // bell with waves: "unmute" action
  checkCircleOutline,    // checked card
  radioOff,              // unchecked card
  checkBoxOutlineBlank,  // a check mark without a model
  heart,                 // member related to me
  person,                // one related member
  people,                // two related members
  group,                 // three or more related members
  gridView,              // section shown as a grid
  rowsView,              // section shown as rows
  expandLess,            // section open
  expandMore,            // section closed
  deleteBin,             // delete action
  commandKey,            // the prompt button
  me,                    // my own tile
};

// Draws the glyph into rect in color.
void paintGlyph(QPainter& painter, Glyph glyph, const QRectF& rect, const QColor& color);

// The glyph as an icon of size x size logical pixels.
QIcon glyphIcon(Glyph glyph, const QColor& color, int size = 24);

}  // namespace tixo::widgets
