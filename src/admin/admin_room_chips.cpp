/*
 * Turns a member's room codes into a strip of rectangles, draws that strip and says which part a
 * point falls on. layoutRoomCell does all the geometry, in the coordinates of the cell it is
 * given; paintRoomCell and hitRoomCell only read its result, so both must get the layout of the
 * current scroll and codes. Two static caches, one of label widths and one of finished chip
 * pictures, outlive the calls and are emptied whole when full. Neither is locked, so the functions
 * belong on the GUI thread.
 */
#include "admin/admin_room_chips.h"

#include "admin/admin_glyphs.h"
#include "widgets/lib_veko_ui.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace tixo::admin {

namespace {

constexpr qreal kCellPadding = 6;
constexpr qreal kAddIcon = 18;
constexpr qreal kChipHeight = 24;
constexpr qreal kChipRadius = 16;  // wider than half the height: a capsule
constexpr qreal kChipPadding = 8;
constexpr qreal kChipGap = 6;
constexpr qreal kRoomIcon = 14;
constexpr qreal kCloseIcon = 10;
constexpr qreal kInnerGap = 4;
constexpr qreal kTailWidth = 1024;
// The close button answers a little around its icon.
constexpr qreal kCloseSlop = 4;
// The shadow lies this far below the chip.
constexpr qreal kShadowDrop = 1.2;

QColor accent() { return QColor::fromRgba(kAccentBlue); }

}  // namespace

QFont roomChipFont() { return widgets::lib_veko_ui::vekoFont(12); }

RoomCellLayout layoutRoomCell(const QStringList& codes,
                              const std::function<std::optional<QString>(const QString&)>& nameOf,
                              const std::optional<QString>& sheetRoomCode, const QRectF& cell, qreal scroll) {
  RoomCellLayout out;
  const qreal midY = cell.center().y();
  // Scroll moves the start to the left, so every rectangle below is already scrolled. With
  // cell.left() 100 and scroll 0 the add icon spans 106 to 124 and the first chip starts at 130.
  qreal x = cell.left() + kCellPadding - scroll;
  out.addIcon = QRectF(x, midY - kAddIcon / 2, kAddIcon, kAddIcon);
  out.addIconAccent = codes.isEmpty();
  x += kAddIcon + kChipGap;
  if (codes.isEmpty()) {
    // Adding scroll back makes the width independent of the scroll position: 6 + 18 + 6 = 30 for a
    // cell without rooms.
    out.contentWidth = x - cell.left() + scroll;
    return out;
  }
  // Chips repeat the same few names: each is measured once.
  static const QFontMetricsF metrics(roomChipFont());
  static QHash<QString, qreal> widths;
  const auto widthOf = [](const QString& name) {
    auto it = widths.constFind(name);
    if (it == widths.cend()) {
      if (widths.size() >= 4096) widths.clear();
      it = widths.insert(name, metrics.horizontalAdvance(name));
    }
    return *it;
  };
  for (const QString& code : codes) {
    RoomChip chip;
    chip.code = code;
    // A code that names no listed room shows the code itself.
    chip.name = nameOf ? nameOf(code).value_or(code) : code;
    chip.accent = !sheetRoomCode || *sheetRoomCode == code;
    const qreal labelWidth = widthOf(chip.name);
    // The fixed parts add up to 48, so a label 40 wide gives a chip 88 wide.
    const qreal width =
        kChipPadding + kRoomIcon + kInnerGap + labelWidth + kInnerGap + kCloseIcon + kChipPadding;
    chip.rect = QRectF(x, midY - kChipHeight / 2, width, kChipHeight);
    chip.icon = QRectF(x + kChipPadding, midY - kRoomIcon / 2, kRoomIcon, kRoomIcon);
    chip.label = QRectF(chip.icon.right() + kInnerGap, chip.rect.top(), labelWidth, kChipHeight);
    chip.close = QRectF(chip.label.right() + kInnerGap, midY - kCloseIcon / 2, kCloseIcon, kCloseIcon);
    out.chips << chip;
    x += width + kChipGap;
  }
  out.tail = QRectF(x, cell.top(), kTailWidth, cell.height());
  // One chip of 88 gives 30 + 88 + 6 + 1024 = 1148, again with the scroll taken out.
  out.contentWidth = x + kTailWidth - cell.left() + scroll;
  return out;
}

namespace {

// A chip drawn once per name and colour: its shadow, ground, icon, name and
// close button. Rows repeat the same few rooms, so painting a cell is a
// few picture copies.
QPixmap chipPicture(const RoomChip& chip, qreal dpr) {
  static QHash<QString, QPixmap> made;
  constexpr qsizetype kMaxKept = 1024;
  // The width and the device pixel ratio are part of the key because both set the picture's size.
  // The room code is not: rooms of the same name and colour share a picture.
  const QString key = chip.name + QLatin1Char('|') + QLatin1Char(chip.accent ? '1' : '0') + QLatin1Char('|') +
                      QString::number(dpr) + QLatin1Char('|') + QString::number(chip.rect.width());
  if (const auto it = made.constFind(key); it != made.cend()) return *it;
  const QSizeF size(chip.rect.width(), chip.rect.height() + kShadowDrop);
  // Rounded up so that the shadow's last row is not cut: at a ratio of 1.25 the height is 25.2 *
  // 1.25 = 31.5, hence 32 device pixels.
  QPixmap picture(QSize(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr))));
  picture.setDevicePixelRatio(dpr);
  picture.fill(Qt::transparent);
  {
    // The inner block ends the painter before the pixmap is copied into the cache.
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ground(0, 0, chip.rect.width(), chip.rect.height());
    const qreal radius = std::min(kChipRadius, ground.height() / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 28));
    p.drawRoundedRect(ground.translated(0, kShadowDrop), radius, radius);
    p.setBrush(chip.accent ? accent() : QColor(Qt::white));
    p.drawRoundedRect(ground, radius, radius);
    const QPointF origin = chip.rect.topLeft();
    const QColor content = chip.accent ? QColor(Qt::white) : accent();
    p.drawPixmap(chip.icon.topLeft() - origin,
                 adminGlyph(QStringLiteral("room_our"), content, int(kRoomIcon)));
    p.setFont(roomChipFont());
    p.setPen(content);
    p.drawText(chip.label.translated(-origin), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               chip.name);
    p.drawPixmap(chip.close.topLeft() - origin,
                 adminGlyph(QStringLiteral("close_tab"), content, int(kCloseIcon)));
  }
  if (made.size() >= kMaxKept) made.clear();
  made.insert(key, picture);
  return picture;
}

}  // namespace

void paintRoomCell(QPainter& p, const RoomCellLayout& layout) {
  const QColor addColour = layout.addIconAccent ? accent() : QColor::fromRgba(kAddIconGrey);
  p.drawPixmap(layout.addIcon.topLeft(), adminGlyph(QStringLiteral("add_circle"), addColour, int(kAddIcon)));
  const qreal dpr = p.device() ? std::max<qreal>(1.0, p.device()->devicePixelRatioF()) : 1.0;
  for (const RoomChip& chip : layout.chips) p.drawPixmap(chip.rect.topLeft(), chipPicture(chip, dpr));
}

RoomCellHit hitRoomCell(const RoomCellLayout& layout, const QPointF& point) {
  if (layout.addIcon.contains(point)) return {RoomCellHit::Kind::addIcon, QString()};
  for (const RoomChip& chip : layout.chips) {
    // Tested before the chip's body, which contains it and would otherwise win. The slop makes the
    // 10 pixel icon an 18 pixel square.
    if (chip.close.adjusted(-kCloseSlop, -kCloseSlop, kCloseSlop, kCloseSlop).contains(point))
      return {RoomCellHit::Kind::chipClose, chip.code};
    if (chip.rect.contains(point)) return {RoomCellHit::Kind::chip, chip.code};
  }
  if (!layout.tail.isNull() && layout.tail.contains(point)) return {RoomCellHit::Kind::tail, QString()};
  // Reached for the gaps between chips, and for the blank of a cell without chips, whose tail
  // stays null.
  return {};
}

}  // namespace tixo::admin
