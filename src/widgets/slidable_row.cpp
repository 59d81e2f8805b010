/*
 * Slides a chat row's content to the left to uncover a pane of action buttons at its right edge.
 * The rules, fixed at construction from the room and its kind, decide which buttons exist, how
 * wide the pane is and when a released slide stays open. An event filter on the content and its
 * descendants turns mouse events into one offset, 0 when closed and the pane's extent when fully
 * open. Every change of that offset ends in place(), which derives all geometry from it. A clicked
 * button closes the row first and then runs the matching callback.
 */
#include "widgets/slidable_row.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace tixo::widgets::slidable_row {

namespace {
// The mute and pin colours are translucent, so they must go through QColor::fromRgba; the plain
// QRgb constructor of QColor ignores alpha.
constexpr QRgb kMuteColor = 0xAA8FDCFFu;
constexpr QRgb kPinColor = 0xCC8FDCFFu;
constexpr QRgb kDeleteColor = 0xFFEE4444u;
// The open threshold is this share of the extent ratio; the close threshold is fixed.
constexpr qreal kOpenShare = 0.8;
constexpr qreal kCloseThreshold = 0.9;
}  // namespace

// The order of appending is the order of the buttons from left to right. Pin is always there, so
// the list is never empty.
Rules rulesFor(const RoomMain& room, VEKOROOMTYPE kind) {
  using tixo::widgets::Glyph;
  Rules r;
  if (room.privateType != QLatin1String("1")) {
    r.actions << ActionLook{Action::mute, QColor::fromRgba(kMuteColor),
                            room.mute ? Glyph::notificationsActive : Glyph::notificationsOff};
  }
  r.actions << ActionLook{Action::pin, QColor::fromRgba(kPinColor),
                          room.pined ? Glyph::pushPin : Glyph::pushPinOutlined};
  if (kind == VEKOROOMTYPE::personal) {
    r.actions << ActionLook{Action::remove, QColor::fromRgba(kDeleteColor), Glyph::deleteBin};
  }
  // The pane grows with one share per action plus one extra: three actions take four times the
  // base ratio, one action takes twice.
  r.extentRatio = kBaseExtentRatio * qreal(r.actions.size() + 1);
  r.openThreshold = kOpenShare * r.extentRatio;
  r.closeThreshold = kCloseThreshold;
  return r;
}

// The share is measured against the pane, not the row. With a pane of 100 pixels, an open row
// dragged back to 85 gives 0.85, below 0.9, and closes; at 95 it stays open. A pane without width
// counts as closed, which also avoids dividing by zero.
bool settlesOpen(bool wasOpen, qreal uncovered, qreal paneExtent, const Rules& rules) {
  if (paneExtent <= 0) return false;
  const qreal shown = uncovered / paneExtent;
  if (wasOpen) return shown >= rules.closeThreshold;
  return shown >= rules.openThreshold;
}

}  // namespace tixo::widgets::slidable_row

namespace {

constexpr QRgb kActionIconColor = 0xFFFCFCFEu;
constexpr int kActionIconSize = 24;
// Pixels a press must move sideways before it counts as a slide.
constexpr int kSlideStart = 8;

class SlideActionButton : public QAbstractButton {
 public:
  SlideActionButton(const tixo::widgets::slidable_row::ActionLook& look, QWidget* parent)
      : QAbstractButton(parent), look_(look) {
    setCursor(Qt::PointingHandCursor);
  }
  tixo::widgets::slidable_row::Action action() const { return look_.action; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), look_.background);
    const QRectF icon(width() / 2.0 - kActionIconSize / 2.0, height() / 2.0 - kActionIconSize / 2.0,
                      kActionIconSize, kActionIconSize);
    tixo::widgets::paintGlyph(p, look_.glyph, icon, QColor::fromRgba(kActionIconColor));
  }

 private:
  tixo::widgets::slidable_row::ActionLook look_;
};

}  // namespace

// The content must not be null, while a null room falls back to a default RoomMain and an empty
// object name. The rules read the member room_ because the parameter has already been moved from,
// so room_ must be declared before rules_.
VekoChatListSlidableWraper::VekoChatListSlidableWraper(int openRowIndex, int rowIndex, QWidget* content,
                                                       Actions actions, RoomMainPtr room, VEKOROOMTYPE kind,
                                                       QWidget* parent)
    : QWidget(parent),
      openRowIndex_(openRowIndex),
      rowIndex_(rowIndex),
      content_(content),
      actions_(std::move(actions)),
      room_(std::move(room)),
      rules_(tixo::widgets::slidable_row::rulesFor(room_ ? *room_ : RoomMain(), kind)) {
  // The row is keyed by its room, so a rebuilt list keeps each row's state with its room.
  setObjectName(room_ ? room_->roomCode : QString());
  pane_ = new QWidget(this);
  for (const auto& look : rules_.actions) {
    auto* button = new SlideActionButton(look, pane_);
    const auto action = look.action;
    connect(button, &QAbstractButton::clicked, this, [this, action] { run(action); });
    buttons_ << button;
  }
  content_->setParent(this);
  // Keeps the content above the pane, which was created as a child earlier.
  content_->raise();
  watch(content_);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setMinimumHeight(content_->sizeHint().height());
  place();
}

QSize VekoChatListSlidableWraper::sizeHint() const { return content_->sizeHint(); }

qreal VekoChatListSlidableWraper::paneExtent() const { return rules_.extentRatio * width(); }

// Covers the descendants as well, because mouse events go to the innermost child first. Installing
// the same filter twice does not make it run twice.
void VekoChatListSlidableWraper::watch(QWidget* widget) {
  widget->installEventFilter(this);
  for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
}

void VekoChatListSlidableWraper::open() { setOffset(paneExtent()); }

void VekoChatListSlidableWraper::close() { setOffset(0); }

void VekoChatListSlidableWraper::onActionSlideNotification(int rowIndex) {
  openRowIndex_ = rowIndex;
  if (actions_.onSlide) actions_.onSlide(rowIndex);
}

void VekoChatListSlidableWraper::setOffset(qreal offset) {
  // The bounds require an extent that is not negative.
  offset_ = std::clamp(offset, 0.0, paneExtent());
  place();
}

void VekoChatListSlidableWraper::place() {
  const int h = height();
  content_->setGeometry(int(std::lround(-offset_)), 0, width(), h);
  // The actions move in with the row: the pane follows the row's right edge.
  const qreal extent = paneExtent();
  // With a row 400 wide, an extent of 160 and an offset of 40, the content starts at -40 and the
  // pane at 360, so 40 pixels of it show.
  pane_->setGeometry(int(std::lround(width() - offset_)), 0, int(std::lround(extent)), h);
  const auto n = buttons_.size();
  for (qsizetype i = 0; i < n; ++i) {
    // Both edges are rounded from the same formula, so neighbours share an edge without gap or
    // overlap: 100 pixels for three buttons give 0-33, 33-67 and 67-100.
    const int x0 = int(std::lround(extent * qreal(i) / qreal(n)));
    const int x1 = int(std::lround(extent * qreal(i + 1) / qreal(n)));
    buttons_[i]->setGeometry(x0, 0, x1 - x0, h);
  }
  pane_->setVisible(offset_ > 0);
}

void VekoChatListSlidableWraper::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (offset_ > 0) offset_ = paneExtent();  // an open row stays open at its new width
  place();
}

// The callback is copied to a local and called last, with no member touched afterwards, so the
// call does not depend on this row still existing.
void VekoChatListSlidableWraper::run(tixo::widgets::slidable_row::Action action) {
  close();
  std::function<void()> fn;
  switch (action) {
    case tixo::widgets::slidable_row::Action::mute:
      fn = actions_.onMute;
      break;
    case tixo::widgets::slidable_row::Action::pin:
      fn = actions_.onPin;
      break;
    case tixo::widgets::slidable_row::Action::remove:
      fn = actions_.onDelete;
      break;
  }
  if (fn) fn();
}

bool VekoChatListSlidableWraper::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || (widget != content_ && !content_->isAncestorOf(widget)))
    return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    // Children added later are watched too; otherwise a slide starting on them would go unnoticed.
    case QEvent::ChildAdded: {
      auto* child = static_cast<QChildEvent*>(event)->child();
      if (auto* w = qobject_cast<QWidget*>(child)) watch(w);
      return false;
    }
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return false;
      pressed_ = true;
      dragging_ = false;
      reportedOpening_ = false;
      dragFromOpen_ = isOpen();
      // Global coordinates, because the content moves under the pointer during a slide and local
      // positions would shift with it.
      pressAt_ = mouse->globalPosition();
      offsetAtPress_ = offset_;
      // Tapping an open row closes it (the row's own close-on-tap scope).
      return isOpen();
    }
    case QEvent::MouseMove: {
      if (!pressed_) return false;
      auto* mouse = static_cast<QMouseEvent*>(event);
      const qreal dx = mouse->globalPosition().x() - pressAt_.x();
      const qreal dy = mouse->globalPosition().y() - pressAt_.y();
      if (!dragging_) {
        // Below 8 pixels sideways, or when the movement is more vertical than horizontal, it is
        // not yet a slide: 10 across and 12 down stays undecided. A later move can still start
        // one.
        if (std::abs(dx) < kSlideStart || std::abs(dx) < std::abs(dy)) return isOpen();
        dragging_ = true;
      }
      // Moving left makes dx negative and so raises the offset: from 0, a move of 30 pixels to the
      // left uncovers 30.
      const qreal next = std::clamp(offsetAtPress_ - dx, 0.0, paneExtent());
      // Reported at most once per press, and only when the row leaves the fully closed position;
      // dragging an already open row reports nothing.
      if (!reportedOpening_ && offset_ == 0 && next > 0) {
        reportedOpening_ = true;
        onActionSlideNotification(rowIndex_);
      }
      setOffset(next);
      return true;
    }
    case QEvent::MouseButtonRelease: {
      if (!pressed_) return false;
      pressed_ = false;
      if (dragging_) {
        dragging_ = false;
        if (tixo::widgets::slidable_row::settlesOpen(dragFromOpen_, offset_, paneExtent(), rules_)) {
          open();
        } else {
          close();
        }
        // Consumed, so the end of a slide does not also reach the content as a click.
        return true;
      }
      // A press on an open row that never became a slide closes it. On a closed row the release
      // passes on, so ordinary clicks still work.
      if (dragFromOpen_) {
        close();
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}
