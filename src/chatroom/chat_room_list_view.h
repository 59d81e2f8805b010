#pragma once
// ChatMessageListView: the room's message list, reversed (row 0, the newest
// message, at the bottom; the welcome block above the oldest), painted from
// bubble layouts without a widget per row.
//
// Only the rows on screen are laid out; each layout is cached per message
// and width and made again when its inputs change (neighbours, marks,
// labels) or a picture it depends on arrives. The position is kept as
// (row, offset of that row's bottom from the viewport's bottom), so no
// height of an earlier row is ever needed: scrolling to any row is a jump to
// it, rows inserted above the anchor (older messages) or a picture growing
// a row leave the rows on screen where they are, and new messages at the
// bottom follow while the newest is in view.
//
// The view reads rows from a list model (ChatRoomListModel, or any model
// whose rows give a ChatMessagePtr under MessageRole) and builds each bubble
// through the item builder it is given. Taps go to the bubble's callbacks.

#include "bubble/bubble_box.h"
#include "bubble/bubble_layout.h"
#include "bubble/bubble_media.h"
#include "bubble/bubble_swipe.h"
#include "chatroom/chat_room_items.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

#include <QAbstractItemModel>

namespace tixo {
class Timer;
}

namespace tixo::chatroom {

class ChatMessageListView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  // One shown row: its index and its edges in fractions of the viewport's
  // height, measured from the bottom (the trailing edge towards older rows).
  struct Visible {
    int index = 0;
    double leadingEdge = 0;
    double trailingEdge = 0;
  };

  explicit ChatMessageListView(QWidget* parent = nullptr);
  ~ChatMessageListView() override;

  // The rows (role Qt::UserRole + 1 gives the ChatMessagePtr).
  void setModel(QAbstractItemModel* model);
  QAbstractItemModel* model() const { return model_; }
  // Builds the bubble of a row from the displayed messages.
  using ItemBuilder = std::function<bubble::VekoChatBubble(int row)>;
  void setItemBuilder(ItemBuilder builder);
  // The welcome block's facts (the top row).
  void setWelcome(const WelcomeFacts& facts);
  void setPictureSource(bubble::PictureSource* pictures);
  bubble::PictureSource* pictureSource() const { return pictures_; }
  // The room's look: its background colour.
  void setBackground(const QColor& color);

  // Drops every cached layout: the inputs of all rows changed (a search,
  // the read marker, the window's width).
  void invalidateAll();
  // Drops the cached layout of one message.
  void invalidateMessage(const ChatMessage* message);

  // --- scrolling ---
  // The row's bottom edge at `alignment` of the visible height from the
  // bottom (0.01 just above the bottom); at once.
  void jumpToIndex(int index, double alignment);
  // The same over a duration, easing out; completes when it has arrived.
  QCoro::Task<> scrollToIndex(int index, double alignment, std::chrono::milliseconds duration);
  // Moves the content by dy pixels (positive shows older messages).
  void scrollByPixels(qreal dy);
  bool isAtNewest() const;
  // The rows on screen, newest first.
  QList<Visible> visibleItems() const;
  int anchorRow() const { return anchorRow_; }
  qreal anchorBottom() const { return anchorBottom_; }
  // Where a row stands in the viewport now (an empty rect when not on screen).
  QRectF rowRect(int row) const;
  // The laid-out row (made when needed); for tests and the screen's checks.
  const bubble::BubbleLayout& layoutOf(int row);
  // How many layouts were made since the view started (the benchmark and
  // the tests read it) and how many are cached.
  int layoutsMade() const { return layoutsMade_; }
  int cachedLayouts() const { return int(cache_.size()); }

  // The box cards laid over the box messages on screen.
  bubble::BoxCardHost* boxCardHost() const { return boxCards_; }

  // The row's swipe (the one being dragged or sliding back).
  bubble::VekoSwipeDetector* swipe() const { return swipe_; }
  int swipeRow() const { return swipeRow_; }
  // The selected text of the selected message, empty when none.
  QString selectedText() const;

  // Row, point and element of a viewport position (for tests and menus).
  struct Hit {
    int row = -1;
    QPointF local;  // row coordinates
    const bubble::Element* element = nullptr;
  };
  Hit hitAt(const QPoint& viewportPos);

  // Called (if set) with the message and global position for the action
  // menu: a right click or long press on a bubble without a selection.
  std::function<void(const ChatMessagePtr&, const QPoint&)> onActionMenu;
  // A tap anywhere on the list (the room drops the input's focus).
  std::function<void()> onListTapped;
  // The link card's tap.
  std::function<void(const ChatMessagePtr&)> onOpenLink;
  // The share button's tap.
  std::function<void(const ChatMessagePtr&)> onShare;
  // The reactions pill's tap.
  std::function<void(const ChatMessagePtr&)> onReactions;

 Q_SIGNALS:
  // The rows on screen changed (scroll, layout, insertion).
  void visibleItemsChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  struct Cached;
  struct Signature;
  int rowCount() const;  // messages + the welcome row
  int messageCount() const;
  ChatMessagePtr messageAt(int row) const;
  const bubble::BubbleLayout& layoutFor(int row, const bubble::VekoChatBubble* built = nullptr);
  qreal heightOf(int row) { return layoutOf(row).height; }
  void normalise();
  void afterMove();
  void syncScrollBar();
  void prefetch();
  void pictureChanged(const QString& address);
  void runAction(int row, const bubble::Element& element, const QPoint& globalPos);
  void rowsInserted(int first, int last);
  void rowsRemoved(int first, int last);
  void clearSelection();
  void trimCache();
  void placeBoxCards(const ChatMessagePtr& m, const bubble::BubbleLayout& layout, qreal top,
                     qreal swipeOffset);
  // The schedule marks (chat_room_list_schedule.cpp): the bubble's start
  // (the schedules reloaded, an own text parsed, the PDF pre-check of an
  // own PDF's saved copy on a worker), the marker's tap, the spinner's turn
  // and a new layout when the schedule holder changes.
  void startSchedules(const bubble::VekoChatBubble& b);
  void runScheduleMarker(const ChatMessagePtr& m);
  void turnSpinner(bool anyProcessing);
  void schedulesChanged();

  QPointer<QAbstractItemModel> model_;
  QList<QMetaObject::Connection> modelConnections_;
  ItemBuilder builder_;
  WelcomeFacts welcome_;
  QPointer<bubble::PictureSource> pictures_;
  QColor background_;

  // The anchor: the row that holds the viewport's bottom edge, and where
  // its own bottom edge stands (viewport y).
  int anchorRow_ = 0;
  qreal anchorBottom_ = 0;
  ChatMessagePtr resetAnchor_;  // the anchor's message across a model reset
  bool syncingBar_ = false;
  quint64 scrollGeneration_ = 0;  // a newer scroll ends an animation

  std::unordered_map<const void*, std::unique_ptr<Cached>> cache_;
  quint64 useCounter_ = 0;
  int layoutsMade_ = 0;
  std::unique_ptr<bubble::BubbleLayout> welcomeLayout_;
  bubble::BoxCardHost* boxCards_ = nullptr;
  bool prefetchQueued_ = false;

  // The messages whose bubble has started, and the saved copies the PDF
  // pre-check has read (or reads now), by message.
  std::unordered_map<const void*, std::weak_ptr<ChatMessage>> started_;
  std::unordered_map<const void*, QString> preChecked_;
  tixo::Timer* spinner_ = nullptr;
  int spinnerAngle_ = 0;
  bool schedulesQueued_ = false;

  // Pointer interaction.
  enum class Drag { none, pending, selecting, swiping, scrolling };
  Drag drag_ = Drag::none;
  QPoint pressPos_;
  QPointF lastMovePos_;
  int pressRow_ = -1;
  // The pressed element, held by value: a picture arriving may lay the row
  // out again while the button is down.
  std::optional<bubble::Element> pressed_;
  int pressedIndex_ = -1;
  bubble::VekoSwipeDetector* swipe_ = nullptr;
  int swipeRow_ = -1;
  ChatMessagePtr selectionMessage_;
  int selectionAnchor_ = -1;
  int selectionCursor_ = -1;
};

}  // namespace tixo::chatroom
