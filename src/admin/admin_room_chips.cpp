#include "admin/admin_room_chips.h"

#include "admin/admin_glyphs.h"
#include "widgets/lib_veko_ui.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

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

QColor accent() { return QColor::fromRgba(kAccentBlue); }

}  // namespace

QFont roomChipFont() { return lib_veko_ui::vekoFont(12); }

RoomCellLayout layoutRoomCell(const QStringList& codes,
                              const std::function<std::optional<QString>(const QString&)>& nameOf,
                              const std::optional<QString>& sheetRoomCode, const QRectF& cell, qreal scroll) {
  RoomCellLayout out;
  const qreal midY = cell.center().y();
  qreal x = cell.left() + kCellPadding - scroll;
  out.addIcon = QRectF(x, midY - kAddIcon / 2, kAddIcon, kAddIcon);
  out.addIconAccent = codes.isEmpty();
  x += kAddIcon + kChipGap;
  if (codes.isEmpty()) {
    out.contentWidth = x - cell.left() + scroll;
    return out;
  }
  static const QFontMetricsF metrics(roomChipFont());
  for (const QString& code : codes) {
    RoomChip chip;
    chip.code = code;
    // A code that names no listed room shows the code itself.
    chip.name = nameOf ? nameOf(code).value_or(code) : code;
    chip.accent = !sheetRoomCode || *sheetRoomCode == code;
    const qreal labelWidth = metrics.horizontalAdvance(chip.name);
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
  out.contentWidth = x + kTailWidth - cell.left() + scroll;
  return out;
}

void paintRoomCell(QPainter& p, const RoomCellLayout& layout) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QColor addColour = layout.addIconAccent ? accent() : QColor::fromRgba(kAddIconGrey);
  p.drawPixmap(layout.addIcon.topLeft(), adminGlyph(QStringLiteral("add_circle"), addColour, int(kAddIcon)));
  p.setFont(roomChipFont());
  for (const RoomChip& chip : layout.chips) {
    const qreal radius = std::min(kChipRadius, chip.rect.height() / 2);
    // A soft shadow under the chip.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 28));
    p.drawRoundedRect(chip.rect.translated(0, 1.2), radius, radius);
    p.setBrush(chip.accent ? accent() : QColor(Qt::white));
    p.drawRoundedRect(chip.rect, radius, radius);
    const QColor content = chip.accent ? QColor(Qt::white) : accent();
    p.drawPixmap(chip.icon.topLeft(), adminGlyph(QStringLiteral("room_our"), content, int(kRoomIcon)));
    p.setPen(content);
    p.drawText(chip.label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, chip.name);
    p.drawPixmap(chip.close.topLeft(), adminGlyph(QStringLiteral("close_tab"), content, int(kCloseIcon)));
  }
  p.restore();
}

RoomCellHit hitRoomCell(const RoomCellLayout& layout, const QPointF& point) {
  if (layout.addIcon.contains(point)) return {RoomCellHit::Kind::addIcon, QString()};
  for (const RoomChip& chip : layout.chips) {
    if (chip.close.adjusted(-kCloseSlop, -kCloseSlop, kCloseSlop, kCloseSlop).contains(point))
      return {RoomCellHit::Kind::chipClose, chip.code};
    if (chip.rect.contains(point)) return {RoomCellHit::Kind::chip, chip.code};
  }
  if (!layout.tail.isNull() && layout.tail.contains(point)) return {RoomCellHit::Kind::tail, QString()};
  return {};
}

}  // namespace tixo::admin
