/*
 * Turns mouse events on a list's viewport into a pane of action buttons that slides in from a
 * row's right end. The event filter hands presses, moves and releases to pressed(), moved() and
 * released(), which decide between a click, a slide and an action; the order matters, as each
 * reads what the press stored. One row at a time holds the slide, kept as row number, offset and
 * room code, and the code lets it be found again after a model reset. Painting and hit testing
 * both use actionRects(), so the buttons drawn are the ones that can be hit.
 */
#include "chatlist/chat_list_slide.h"

#include "chatlist/chat_list_view.h"
#include "widgets/list_card_glyphs.h"

#include <QContextMenuEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {
// The glyphs on the coloured action buttons, as the slide frame draws them.
constexpr QRgb kActionIconColor = 0xFFFCFCFEu;
constexpr int kActionIconSize = 24;

VEKOROOMTYPE kindOf(const RoomMain& room) {
  return room.roomType == QLatin1String("1") ? VEKOROOMTYPE::public_ : VEKOROOMTYPE::personal;
}
}  // namespace

ChatListSlide::ChatListSlide(QListView* list, ChatListModel* model, Callbacks callbacks, QObject* parent)
    : QObject(parent),
      list_(list),
      viewport_(list->viewport()),
      model_(model),
      callbacks_(std::move(callbacks)) {
  viewport_->installEventFilter(this);
  connect(model_, &QAbstractItemModel::modelReset, this, &ChatListSlide::followRoom);
  connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    if (openRow() >= 0 && !dragging_) close();
  });
}

tixo::widgets::slidable_row::Rules ChatListSlide::rulesForRow(int row) const {
  const VekoChatDataPtr chat = model_->roomAt(row);
  if (!chat || !chat->storedRoomInfo()) return {};
  const RoomMain& room = *chat->storedRoomInfo();
  return tixo::widgets::slidable_row::rulesFor(room, kindOf(room));
}

qreal ChatListSlide::paneExtent(int row) const {
  if (row < 0) return 0;
  return rulesForRow(row).extentRatio * list_->viewport()->width();
}

void ChatListSlide::open(int row) {
  // Without this test a row with no room would reach setSlide(), which would then close the pane
  // that is open now.
  if (!model_->roomAt(row)) return;
  setSlide(row, paneExtent(row));
}

void ChatListSlide::close() {
  if (row_ < 0 && offset_ == 0) return;
  setSlide(row_, 0);
}

// Outside followRoom(), the slide changes through here. The offset is held between 0 and the
// pane's extent, and the room code is stored for followRoom(). onOpened runs last, when the fields
// are settled, and only if the open row changed, so a drag does not report each pixel.
void ChatListSlide::setSlide(int row, qreal offset) {
  const int before = openRow();
  const int oldRow = row_;
  const VekoChatDataPtr chat = model_->roomAt(row);
  row_ = chat ? row : -1;
  offset_ = chat ? std::clamp(offset, 0.0, paneExtent(row)) : 0;
  roomCode_ = chat && chat->storedRoomInfo() ? chat->storedRoomInfo()->roomCode : QString();
  if (oldRow != row_) repaintRow(oldRow);
  repaintRow(row_);
  const int after = openRow();
  if (before != after && callbacks_.onOpened) callbacks_.onOpened(after);
}

void ChatListSlide::repaintRow(int row) const {
  if (row < 0 || row >= model_->rowCount()) return;
  list_->viewport()->update(list_->visualRect(model_->index(row)));
}

void ChatListSlide::followRoom() {
  // The rows were rebuilt: a gesture in progress ends, the open pane moves
  // with its room (or closes when the room is gone).
  pressed_ = false;
  dragging_ = false;
  pressedAction_.reset();
  if (row_ < 0) return;
  const int wasOpen = openRow();
  int found = -1;
  for (int r = 0; r < model_->rowCount(); ++r) {
    const VekoChatDataPtr chat = model_->roomAt(r);
    if (chat && chat->storedRoomInfo() && chat->storedRoomInfo()->roomCode == roomCode_) {
      found = r;
      break;
    }
  }
  if (found < 0 || offset_ == 0) {
    row_ = -1;
    offset_ = 0;
    roomCode_.clear();
    if (wasOpen >= 0 && callbacks_.onOpened) callbacks_.onOpened(-1);
    return;
  }
  row_ = found;
  // A pane caught half way is opened fully, because the gesture that would have settled it has
  // just been ended.
  offset_ = paneExtent(found);
  if (found != wasOpen && callbacks_.onOpened) callbacks_.onOpened(found);
}

QList<std::pair<tixo::widgets::slidable_row::Action, QRect>> ChatListSlide::actionRects(int row) const {
  QList<std::pair<tixo::widgets::slidable_row::Action, QRect>> out;
  if (row < 0 || row != openRow()) return out;
  const QRect rowRect = list_->visualRect(model_->index(row));
  const tixo::widgets::slidable_row::Rules rules = rulesForRow(row);
  const qreal extent = paneExtent(row);
  const auto n = rules.actions.size();
  // The pane moves in with the row: its left edge follows the row's right end.
  const qreal left = rowRect.left() + rowRect.width() - offset_;
  for (qsizetype i = 0; i < n; ++i) {
    // Both edges of a button come from one formula, so neighbours meet without gap or overlap.
    // With a row 400 wide at x 0, an extent of 200 and three actions, the edges are 200, 267, 333
    // and 400. At an offset of 100 they are 300, 367, 433 and 500: the second button is cut to 33
    // and the third, outside the row, is left out.
    const int x0 = int(std::lround(left + extent * qreal(i) / qreal(n)));
    const int x1 = int(std::lround(left + extent * qreal(i + 1) / qreal(n)));
    const QRect button = QRect(x0, rowRect.top(), x1 - x0, rowRect.height()).intersected(rowRect);
    if (!button.isEmpty()) out.append({rules.actions.at(i).action, button});
  }
  return out;
}

std::optional<tixo::widgets::slidable_row::Action> ChatListSlide::actionAt(const QPoint& at) const {
  for (const auto& [action, rect] : actionRects(openRow()))
    if (rect.contains(at)) return action;
  return std::nullopt;
}

void ChatListSlide::paintPane(QPainter* p, const QRect& rowRect, int row) const {
  if (row != openRow()) return;
  const tixo::widgets::slidable_row::Rules rules = rulesForRow(row);
  const QList<std::pair<tixo::widgets::slidable_row::Action, QRect>> rects = actionRects(row);
  p->save();
  p->setClipRect(rowRect);
  for (const auto& [action, rect] : rects) {
    const auto look = std::find_if(
        rules.actions.begin(), rules.actions.end(),
        [a = action](const tixo::widgets::slidable_row::ActionLook& l) { return l.action == a; });
    if (look == rules.actions.end()) continue;
    // The button rects are viewport coordinates, as is rowRect here.
    p->fillRect(rect, look->background);
    // QRect::center() is a whole number taken from right(), which is left + width - 1. A button 67
    // wide at x 200 gives 233; the added half makes it 233.5, the true middle.
    const QRectF icon(rect.center().x() - kActionIconSize / 2.0 + 0.5,
                      rect.center().y() - kActionIconSize / 2.0 + 0.5, kActionIconSize, kActionIconSize);
    tixo::widgets::paintGlyph(*p, look->glyph, icon, QColor::fromRgba(kActionIconColor));
  }
  p->restore();
}

bool ChatListSlide::pressed(const QPoint& at) {
  const QModelIndex index = list_->indexAt(at);
  pressedAction_.reset();
  pressClosed_ = false;
  dragging_ = false;
  // The filter consumes the press and the list does not get it, so focus and current row are set
  // here.
  list_->setFocus(Qt::MouseFocusReason);
  if (index.isValid()) list_->setCurrentIndex(index);
  if (openRow() >= 0) {
    if (const auto action = actionAt(at)) {
      // With pressed_ false, moved() swallows the moves without sliding the row, and released()
      // only compares the action.
      pressed_ = false;
      pressedAction_ = action;
      return true;
    }
    if (index.row() != row_) {
      // Closes the open row; it may still start a slide of its own row,
      // but it is no click.
      close();
      pressClosed_ = true;
    }
  }
  pressed_ = true;
  // Read after the close() above, so it is true only for a press on the open row itself.
  fromOpen_ = openRow() >= 0;
  pressRow_ = index.isValid() ? index.row() : -1;
  pressAt_ = at;
  offsetAtPress_ = offsetFor(pressRow_);
  return true;
}

bool ChatListSlide::moved(const QPoint& at) {
  if (!pressed_ || pressRow_ < 0) return pressed_ || pressedAction_.has_value();
  const int dx = at.x() - pressAt_.x();
  const int dy = at.y() - pressAt_.y();
  if (!dragging_) {
    // A slide starts once the move is longer than kSlideStart and at least as wide as it is high;
    // until then the press can still end as a click.
    if (std::abs(dx) <= kSlideStart || std::abs(dx) < std::abs(dy)) return true;
    dragging_ = true;
  }
  // Measured from the press, not from the last move: pressing at x 300 and moving to 220 gives dx
  // -80 and opens the pane by 80. Dragging past the end and back therefore adds no drift.
  setSlide(pressRow_, offsetAtPress_ - dx);
  return true;
}

bool ChatListSlide::released(const QPoint& at) {
  if (pressedAction_) {
    const tixo::widgets::slidable_row::Action action = *pressedAction_;
    pressedAction_.reset();
    if (actionAt(at) != action) return true;  // pressed on one action, let go elsewhere
    // The room is fetched before close(), because close() can run the onOpened callback, after
    // which the row number may mean another room.
    const VekoChatDataPtr chat = model_->roomAt(row_);
    close();
    if (chat && callbacks_.onAction) callbacks_.onAction(action, chat);
    return true;
  }
  if (!pressed_) return false;
  pressed_ = false;
  if (dragging_) {
    dragging_ = false;
    const qreal extent = paneExtent(pressRow_);
    if (tixo::widgets::slidable_row::settlesOpen(fromOpen_, offsetFor(pressRow_), extent,
                                                 rulesForRow(pressRow_)))
      open(pressRow_);
    else
      close();
    return true;
  }
  if (fromOpen_ || pressClosed_) {
    close();  // a tap on the open row closes it
    return true;
  }
  // pressRow_ is tested first: off the rows indexAt() gives row -1 too, and two misses would
  // otherwise count as a click.
  if (pressRow_ >= 0 && list_->indexAt(at).row() == pressRow_ && callbacks_.onClicked)
    callbacks_.onClicked(pressRow_, at);
  return true;
}

ChatListSlide::~ChatListSlide() {
  if (viewport_) viewport_->removeEventFilter(this);
}

bool ChatListSlide::eventFilter(QObject* watched, QEvent* event) {
  if (watched != viewport_.data()) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends the second press of a double click as this event; it has to count as a press, or
    // the release after it would have none to end.
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) return pressed(mouse->position().toPoint());
      // Other buttons only pick the row; a right-click's context menu event
      // follows and toggles the pane.
      const QModelIndex index = list_->indexAt(mouse->position().toPoint());
      if (index.isValid()) list_->setCurrentIndex(index);
      return true;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (!(mouse->buttons() & Qt::LeftButton)) return false;  // hovering
      return moved(mouse->position().toPoint());
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return true;
      return released(mouse->position().toPoint());
    }
    case QEvent::Wheel:
      // Closed here too, since a list too short to scroll never moves its scroll bar. Returning
      // false leaves the scrolling to the list.
      if (openRow() >= 0) close();
      return false;
    case QEvent::ContextMenu: {
      auto* menu = static_cast<QContextMenuEvent*>(event);
      // The keyboard's menu key goes to the list itself (its menu of the
      // same actions); a right-click lands here.
      if (menu->reason() != QContextMenuEvent::Mouse) return false;
      const QModelIndex index = list_->indexAt(menu->pos());
      if (!index.isValid() || openRow() == index.row())
        close();
      else
        open(index.row());
      return true;
    }
    case QEvent::Resize:
      // An open pane keeps its full width at the new size.
      if (openRow() >= 0) setSlide(row_, paneExtent(row_));
      return false;
    default:
      return false;
  }
}
