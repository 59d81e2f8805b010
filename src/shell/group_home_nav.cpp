/*
 * Draws the tab icons as vector paths and runs the bar that shows them, lays them out and turns
 * mouse input into tapped(). setItems() stores the tabs, the selection and the background, then
 * rebuilds the icon widgets; a badge change rebuilds them too. itemRect() is the single source of
 * geometry: icon placement and hit testing both go through it, so what is drawn and what is tapped
 * agree. The bar does not change its own selection on a tap; its owner does that by calling
 * setItems() again.
 */
#include "shell/group_home_nav.h"

#include "state/badge_provider.h"
#include "widgets/list_card_panels.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmap>

#include <algorithm>
#include <utility>

namespace tixo::widgets::group_home {

namespace {

// The drawings are made on a 24 x 24 grid and scaled to the asked size.
constexpr qreal kGrid = 24;
// Line width of the outlined drawings on that grid.
constexpr qreal kStroke = 1.8;
// Gap kept between the front and the back bubble of the rooms drawing.
constexpr qreal kBubbleGap = 1.6;
// Pixmaps are drawn at twice their logical size so that they stay sharp on
// scaled screens and in saved pictures.
constexpr qreal kPixmapScale = 2;

// Takes two opposite corners, not a corner and a size, so the drawings below can be read directly
// as grid coordinates.
QPainterPath roundedRect(qreal x1, qreal y1, qreal x2, qreal y2, qreal r) {
  QPainterPath path;
  path.addRoundedRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)), r, r);
  return path;
}

QPainterPath polygon(std::initializer_list<QPointF> points) {
  QPainterPath path;
  path.addPolygon(QPolygonF(QList<QPointF>(points)));
  path.closeSubpath();
  return path;
}

QPainterPath rect(qreal x1, qreal y1, qreal x2, qreal y2) {
  QPainterPath path;
  path.addRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)));
  return path;
}

// The stroke is centred on the path: half the width falls on each side of it. The result is an
// area, which can be united or subtracted like the other shapes.
QPainterPath widened(const QPainterPath& path, qreal width) {
  QPainterPathStroker stroker;
  stroker.setWidth(width);
  stroker.setJoinStyle(Qt::RoundJoin);
  stroker.setCapStyle(Qt::RoundCap);
  return stroker.createStroke(path);
}

// An outline of the shape as a filled area (the stroke kept inside the grid).
QPainterPath outline(const QPainterPath& shape) { return widened(shape, kStroke).united(QPainterPath()); }

// Public rooms: a front speech bubble with a back one behind it.
QPainterPath roomsDrawing(bool active) {
  const QPainterPath front =
      roundedRect(2.5, 2.5, 16.5, 13, 1.5).united(polygon({{2.5, 12}, {2.5, 17}, {6.5, 13}}));
  // Drawn as a whole bubble first; the part behind the front one is removed below.
  const QPainterPath back =
      roundedRect(7.5, 6.5, 21.5, 17.5, 1.5).united(polygon({{17.5, 17.5}, {21.5, 21.5}, {21.5, 16.5}}));
  const QPainterPath frontArea = active ? front : outline(front);
  // Twice the gap as stroke width reaches 1.6 units beyond the front's edge. The front itself is
  // united in because the stroke alone is a ring, and the back bubble would show through the
  // inside of an outlined front. The outlined front covers 0.9 units of that margin with its own
  // line, leaving about 0.7 visible.
  const QPainterPath clearance = front.united(widened(front, kBubbleGap * 2));
  const QPainterPath backArea = (active ? back : outline(back)).subtracted(clearance);
  return frontArea.united(backArea);
}

// Personal rooms: one speech bubble.
QPainterPath bubbleDrawing(bool active) {
  const QPainterPath bubble =
      roundedRect(2.5, 2.5, 21.5, 17.5, 2).united(polygon({{2.5, 16}, {2.5, 21.5}, {7, 17.5}}));
  return active ? bubble : outline(bubble);
}

// Announcements: a bell with an exclamation mark.
QPainterPath bellDrawing(bool active) {
  QPainterPath bell;
  // Runs from the left rim up the side, over the dome in two curves mirrored at x = 12, and down
  // to the right rim; closing the path draws the bottom edge.
  bell.moveTo(5, 17.5);
  bell.lineTo(7, 15.5);
  bell.lineTo(7, 11);
  bell.cubicTo(7, 8, 9.2, 5.8, 12, 5.8);
  bell.cubicTo(14.8, 5.8, 17, 8, 17, 11);
  bell.lineTo(17, 15.5);
  bell.lineTo(19, 17.5);
  bell.closeSubpath();
  QPainterPath knob;
  knob.addEllipse(QPointF(12, 4.3), 1.4, 1.4);
  QPainterPath clapper;
  clapper.moveTo(10, 19);
  // Angles count counter-clockwise from the right, so this starts at the left end and sweeps
  // through the bottom: a half disc hanging below the bell.
  clapper.arcTo(QRectF(10, 17.2, 4, 4), 180, 180);
  clapper.closeSubpath();
  const QPainterPath mark = rect(11.1, 8.6, 12.9, 12.6).united(rect(11.1, 13.6, 12.9, 15.2));
  // On the filled bell the mark is a hole, since in the same colour it would vanish; on the
  // outlined bell it is added as a solid shape.
  QPainterPath drawing = active ? bell.subtracted(mark) : outline(bell).united(mark);
  return drawing.united(knob).united(clapper);
}

// School life: a calendar page with note lines.
QPainterPath calendarDrawing(bool active) {
  const QPainterPath page = roundedRect(3.5, 4.5, 20.5, 21, 2);
  const QPainterPath rings = rect(6.8, 2, 8.8, 6).united(rect(15.2, 2, 17.2, 6));
  const QPainterPath lines = rect(7, 11, 17, 12.8).united(rect(7, 15, 14, 16.8));
  QPainterPath drawing;
  if (active) {
    // The same choice as for the bell: the note lines are cut out of the filled page but drawn on
    // the outlined one, which also gets a solid band along its top.
    drawing = page.subtracted(lines);
  } else {
    drawing = outline(page).united(rect(3.5, 5, 20.5, 8.5)).united(lines);
  }
  return drawing.united(rings);
}

// Shopping: a bag with a handle.
QPainterPath bagDrawing(bool active) {
  const QPainterPath body = roundedRect(4.5, 7.5, 19.5, 21, 2);
  QPainterPath handleLine;
  handleLine.moveTo(8.5, 10.5);
  handleLine.lineTo(8.5, 7);
  // The negative sweep goes clockwise, from (8.5, 7) over the top to (15.5, 7), so the arc joins
  // both straight sides without a gap.
  handleLine.arcTo(QRectF(8.5, 3.5, 7, 7), 180, -180);
  handleLine.lineTo(15.5, 10.5);
  // The handle is an open line without an area of its own, so it is stroked in both states; only
  // the body changes between filled and outlined.
  const QPainterPath handle = widened(handleLine, kStroke);
  return (active ? body : outline(body)).united(handle);
}

QPainterPath drawingOf(TabKind kind, bool active) {
  switch (kind) {
    case TabKind::public_:
      return roomsDrawing(active);
    case TabKind::personal:
      return bubbleDrawing(active);
    case TabKind::announce:
      return bellDrawing(active);
    case TabKind::schoolLife:
      return calendarDrawing(active);
    case TabKind::shopping:
      return bagDrawing(active);
  }
  return {};
}

}  // namespace

QIcon tabIcon(TabKind kind, bool active, const QColor& color, int size) {
  // For size 24 this is 48 x 48 real pixels. With the device pixel ratio set, the painter still
  // works in 24 x 24 logical units.
  QPixmap pixmap(QSize(size, size) * kPixmapScale);
  pixmap.setDevicePixelRatio(kPixmapScale);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Maps the grid to the logical size: size 36 gives a factor of 1.5. The grid constant is a
  // floating-point number, so the division keeps its fraction.
  p.scale(size / kGrid, size / kGrid);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  QPainterPath drawing = drawingOf(kind, active);
  drawing.setFillRule(Qt::WindingFill);
  p.drawPath(drawing);
  // The painter is finished before the pixmap is passed on, so the icon gets the complete drawing.
  p.end();
  return QIcon(pixmap);
}

int tabBadgeCount(TabKind kind) {
  const Badgeprovider& badges = BADGE_INTERFACE_INSTANCE();
  switch (kind) {
    case TabKind::public_:
      return badges.publicBadgeCount;
    case TabKind::personal:
      return badges.personalBadgeCount;
    default:
      return 0;
  }
}

}  // namespace tixo::widgets::group_home

GroupHomeNavBar::GroupHomeNavBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("group_home_navigation"));
  setFixedHeight(tixo::widgets::group_home::kNavBarHeight);
  // The unread badges follow the badge holder.
  connect(&BADGE_INTERFACE_INSTANCE(), &Badgeprovider::changed, this, &GroupHomeNavBar::rebuildIcons);
}

void GroupHomeNavBar::setItems(QList<TabKind> tabs, int current, const QColor& background) {
  // Compared before the members are overwritten. The owner calls this on each of its rebuilds, and
  // unchanged input must not recreate the icon widgets. New badge counts do not depend on this
  // path; they arrive through the signal connected in the constructor.
  const bool same = tabs == tabs_ && current == current_ && background == background_;
  tabs_ = std::move(tabs);
  current_ = current;
  background_ = background;
  if (same && icons_.size() == tabs_.size()) return;
  rebuildIcons();
  // The icons are child widgets, but the background is painted by the bar itself and needs its own
  // repaint.
  update();
}

QSize GroupHomeNavBar::sizeHint() const { return {390, tixo::widgets::group_home::kNavBarHeight}; }

QRect GroupHomeNavBar::itemRect(int index) const {
  if (index < 0 || index >= tabs_.size()) return {};
  // The selected item counts as 1.5 units, each other as one. Three tabs on a width of 350 make
  // 3.5 units of 100; with index 1 selected the items start at 0, 100 and 250 and are 100, 150 and
  // 100 wide. This relies on current_ being a valid index.
  const qreal units = (tabs_.size() - 1) + tixo::widgets::group_home::kSelectedFlex;
  const qreal unit = width() / units;
  qreal x = 0;
  for (int i = 0; i < index; ++i) x += i == current_ ? unit * tixo::widgets::group_home::kSelectedFlex : unit;
  const qreal w = index == current_ ? unit * tixo::widgets::group_home::kSelectedFlex : unit;
  // Rounds outwards, so neighbours can share a pixel column. At width 390 with the first of three
  // tabs selected, item 0 covers columns 0 to 167 and item 1 starts at 167; itemAt() gives that
  // column to the lower index.
  return QRectF(x, 0, w, height()).toAlignedRect();
}

void GroupHomeNavBar::rebuildIcons() {
  // The widgets are deleted at once, so a pointer taken from itemIcon() must not be kept across a
  // badge change or a new selection.
  qDeleteAll(icons_);
  icons_.clear();
  for (int i = 0; i < tabs_.size(); ++i) {
    const TabKind kind = tabs_.at(i);
    const bool active = i == current_;
    const QColor color = QColor::fromRgba(active ? tixo::widgets::group_home::kSelectedItemColor
                                                 : tixo::widgets::group_home::kUnselectedItemColor);
    auto* icon = tixo::widgets::lib_veko_ui::tixo_badgeIcon_Widget(
        tixo::widgets::group_home::tabBadgeCount(kind),
        tixo::widgets::group_home::tabIcon(kind, active, color), this);
    icon->setObjectName(QStringLiteral("tab_") + tixo::widgets::group_home::presenceRoomCode(kind));
    // Taps land on the bar, which knows the item.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Needed because the bar is usually visible already when icons are recreated.
    icon->show();
    icons_.append(icon);
  }
  placeIcons();
}

void GroupHomeNavBar::placeIcons() {
  for (int i = 0; i < icons_.size(); ++i) {
    TixoBadgeIcon* icon = icons_.at(i);
    const QRect item = itemRect(i);
    const QSize hint = icon->sizeHint();
    // Centres the icon at its preferred size. An item covering columns 0 to 99 has its centre at
    // 49, so an icon 24 wide starts at 37.
    icon->setGeometry(
        QRect(QPoint(item.center().x() - hint.width() / 2, item.center().y() - hint.height() / 2), hint));
  }
}

int GroupHomeNavBar::itemAt(const QPoint& pos) const {
  for (int i = 0; i < tabs_.size(); ++i) {
    if (itemRect(i).contains(pos)) return i;
  }
  // Also the value of pressed_ when no tap is in progress, so a miss needs no separate handling.
  return -1;
}

void GroupHomeNavBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The translucent bar colour lies on the white page.
  p.fillRect(rect(), Qt::white);
  p.fillRect(rect(), background_);
}

void GroupHomeNavBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Item positions derive from the width, so the existing icons are moved here instead of being
  // rebuilt.
  placeIcons();
}

void GroupHomeNavBar::mousePressEvent(QMouseEvent* event) {
  // Pressing another button while the left one is held stores -1 and so cancels the tap.
  pressed_ = event->button() == Qt::LeftButton ? itemAt(event->position().toPoint()) : -1;
}

void GroupHomeNavBar::mouseReleaseEvent(QMouseEvent* event) {
  // Cleared on every release, before the checks, so no press can pair with a later release.
  const int pressed = std::exchange(pressed_, -1);
  if (event->button() != Qt::LeftButton || pressed < 0) return;
  // Pressing item 1 and letting go over item 2 emits nothing; sliding off an item is the way to
  // abandon a tap.
  if (itemAt(event->position().toPoint()) == pressed) Q_EMIT tapped(pressed);
}
