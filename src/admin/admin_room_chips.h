#pragma once
// The room cell of a member row: an add icon, then one chip per public room
// of the member (a room icon, the room's name and a close button), then a
// blank area where a double tap also adds. The layout is a pure function of
// the cell's codes, the names and the cell's rectangle, so painting and hit
// testing agree and tests can read it.
//
// Colours: with no room the add icon is accent blue, otherwise light grey.
// On a sheet without a sheet room every chip is accent blue with white
// content; on a room sheet the chip of that room is, and every other chip
// is white with accent-blue content.

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QPainter;

namespace tixo::admin {

inline constexpr QRgb kAccentBlue = 0xFF6EA9E6u;
inline constexpr QRgb kAddIconGrey = 0xFFC4C4C4u;

struct RoomChip {
  QString code;
  QString name;
  QRectF rect;
  QRectF icon;
  QRectF label;
  QRectF close;
  bool accent = false;  // blue ground, white content
};

struct RoomCellLayout {
  QRectF addIcon;
  bool addIconAccent = false;
  QList<RoomChip> chips;
  QRectF tail;             // the blank after the chips (none without chips)
  qreal contentWidth = 0;  // from the cell's left edge to the tail's end
};

// The chip font (12 pixels).
QFont roomChipFont();

// The layout of a cell showing `codes` (empty parts already left out).
// nameOf gives a code's room name, none when no listed room has the code.
// sheetRoomCode: the sheet room's code, none on a sheet without one.
// scroll shifts the strip left by that many pixels.
RoomCellLayout layoutRoomCell(const QStringList& codes,
                              const std::function<std::optional<QString>(const QString&)>& nameOf,
                              const std::optional<QString>& sheetRoomCode, const QRectF& cell,
                              qreal scroll = 0);

// Draws the layout (clipped to the cell by the caller).
void paintRoomCell(QPainter& painter, const RoomCellLayout& layout);

// What a point of the cell hits.
struct RoomCellHit {
  enum class Kind { none, addIcon, chip, chipClose, tail };
  Kind kind = Kind::none;
  QString code;  // the chip's room code
};
RoomCellHit hitRoomCell(const RoomCellLayout& layout, const QPointF& point);

}  // namespace tixo::admin
