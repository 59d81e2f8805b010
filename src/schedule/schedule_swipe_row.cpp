/*
 * Turns a leftward mouse drag on an entry into a delete gesture, while presses that stay short of
 * a drag reach the entry untouched. The row filters the events of the entry and its child widgets,
 * so one gesture runs through eventFilter as press, moves and release, with pressAt_ and dragging_
 * holding its state. offset_ is the single source for the position: place moves the entry by it
 * and paintEvent draws the red panel in the space it uncovers. A long enough drag and the Delete
 * key both end in completeSwipe, which reports the deletion; removing the row is left to the
 * callback.
 */
#include "schedule/schedule_swipe_row.h"

#include "schedule/schedule_item_card.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cstdlib>

namespace {

// A horizontal move this far turns a press into a drag.
constexpr int kDragStart = 14;
const QColor kDeleteRed(0xE5, 0x39, 0x35);

// Qt delivers mouse events to the innermost widget under the pointer, so a filter on the entry
// alone would miss presses on its labels or buttons. findChildren searches all levels.
void installOnTree(QWidget* w, QObject* filter) {
  w->installEventFilter(filter);
  for (QWidget* child : w->findChildren<QWidget*>()) child->installEventFilter(filter);
}

}  // namespace

ScheduleSwipeRow::ScheduleSwipeRow(QWidget* entry, std::function<void()> onDeleted, QWidget* parent)
    : QWidget(parent), entry_(entry), onDeleted_(std::move(onDeleted)) {
  setObjectName(QStringLiteral("schedule_swipe_row"));
  // Click focus lets the row receive the Delete key after it has been clicked.
  setFocusPolicy(Qt::ClickFocus);
  entry->setParent(this);
  installOnTree(entry, this);
  setSizePolicy(entry->sizePolicy());
  place();
}

// The size queries answer for the entry, so a layout treats the row as it would the entry itself.
// Once the entry has been destroyed they fall back to neutral values.
bool ScheduleSwipeRow::hasHeightForWidth() const { return entry_ && entry_->hasHeightForWidth(); }

int ScheduleSwipeRow::heightForWidth(int width) const { return entry_ ? entry_->heightForWidth(width) : 0; }

QSize ScheduleSwipeRow::sizeHint() const { return entry_ ? entry_->sizeHint() : QSize(); }
QSize ScheduleSwipeRow::minimumSizeHint() const { return entry_ ? entry_->minimumSizeHint() : QSize(); }

void ScheduleSwipeRow::place() {
  if (!entry_) return;
  // The entry keeps the full row width and is shifted, not shrunk, so its content does not reflow
  // during a drag.
  entry_->setGeometry(offset_, 0, width(), height());
}

void ScheduleSwipeRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void ScheduleSwipeRow::completeSwipe() {
  offset_ = -width();
  place();
  update();
  // Called last, after the state is final, so this method touches no member once the callback has
  // run.
  if (onDeleted_) onDeleted_();
}

void ScheduleSwipeRow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete) {
    completeSwipe();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool ScheduleSwipeRow::eventFilter(QObject* watched, QEvent* event) {
  Q_UNUSED(watched);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(event);
      // Positions are taken in the row's coordinates via the global ones. The watched widget moves
      // with the drag, so its local coordinates would shift under the pointer.
      if (m->button() == Qt::LeftButton) pressAt_ = mapFromGlobal(m->globalPosition().toPoint());
      dragging_ = false;
      return false;
    }
    case QEvent::MouseMove: {
      if (!pressAt_) return false;
      auto* m = static_cast<QMouseEvent*>(event);
      const QPoint at = mapFromGlobal(m->globalPosition().toPoint());
      const int dx = at.x() - pressAt_->x();
      // The move must exceed 14 pixels to the left and be more horizontal than vertical. A move of
      // -20 across and 5 down starts a drag; -14 across, or -20 across and 25 down, does not.
      if (!dragging_ && dx < -kDragStart && std::abs(dx) > std::abs(at.y() - pressAt_->y())) {
        dragging_ = true;
        // The press the entry saw is now a drag: no long press, no tap.
        if (auto* card = qobject_cast<VekoScheduleItem*>(entry_.data())) card->cancelGesture();
      }
      if (!dragging_) return false;
      // Once dragging, moving back right of the press point stops at 0, so the entry cannot go
      // past its resting place.
      offset_ = std::min(0, dx);
      place();
      update();
      return true;
    }
    case QEvent::MouseButtonRelease: {
      if (!pressAt_) return false;
      pressAt_.reset();
      if (!dragging_) return false;
      dragging_ = false;
      // Integer division, strictly greater: in a 300 wide row an offset of -100 slides back and
      // -101 deletes.
      if (-offset_ > width() / 3) {
        completeSwipe();
      } else {
        offset_ = 0;
        place();
        update();
      }
      return true;  // a drag is not a tap
    }
    case QEvent::ChildAdded:
      if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
        child->installEventFilter(this);
      return false;
    default:
      return false;
  }
}

void ScheduleSwipeRow::paintEvent(QPaintEvent*) {
  // At rest nothing is drawn, so no red shows through or around the entry.
  if (offset_ == 0) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF panel = QRectF(rect()).adjusted(12, 6, -12, -6);
  QPainterPath path;
  path.addRoundedRect(panel, 14, 14);
  p.fillPath(path, kDeleteRed);
  // A white bin at the end side.
  const QPointF c(panel.right() - 32, panel.center().y());
  p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(c.x() - 9, c.y() - 7), QPointF(c.x() + 9, c.y() - 7));
  p.drawLine(QPointF(c.x() - 3, c.y() - 10), QPointF(c.x() + 3, c.y() - 10));
  QPainterPath bin;
  bin.moveTo(c.x() - 7, c.y() - 5);
  bin.lineTo(c.x() - 5.5, c.y() + 10);
  bin.lineTo(c.x() + 5.5, c.y() + 10);
  bin.lineTo(c.x() + 7, c.y() - 5);
  p.drawPath(bin);
}
