/*
 * Paints the room's rows, with row 0, the newest message, at the bottom and the welcome block as
 * the last row, above the oldest. The position is one pair: anchorRow_ and the y of its bottom
 * edge, anchorBottom_; drawing, hit tests and visible items walk upwards from it. A move changes
 * the pair and then calls afterMove, which brings it back into range before the bar and the
 * repaint use it. Layouts are made on demand and kept by message address while their signature
 * holds. The mouse handlers sort a press into a click, swipe, selection or scroll.
 */
#include "chatroom/chat_room_list_view.h"

#include "bubble/bubble_attachment.h"
#include "bubble/bubble_box.h"
#include "bubble/bubble_media.h"
#include "bubble/bubble_paint.h"
#include "bubble/bubble_reactions.h"
#include "bubble/bubble_schedule.h"
#include "chatroom/chat_room_list_model.h"
#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tixo::chatroom {

namespace {

constexpr int kMessageRole = ChatRoomListModel::MessageRole;
// Layouts kept: a few screens of rows either way (the rows laid out ahead,
// kCacheExtent above and below the screen, are some eighty). Older ones are
// made again when their rows come back.
constexpr std::size_t kMaxCachedLayouts = 300;
// Slack above the limit, so that a trim runs once in about a hundred new layouts and not for each
// one.
constexpr std::size_t kTrimBatch = 100;
// Rows laid out ahead of the scroll, beyond the screen, while the loop is
// idle: 1280 logical pixels of cache above and below.
constexpr qreal kCacheExtent = 1280;
// Time one prefetch run may take before it hands the loop back.
constexpr qint64 kPrefetchBudgetMs = 4;
// Pixels a wheel notch moves: three lines of body text.
constexpr qreal kWheelStep = 72;
// A press that moves this far is a drag.
constexpr int kDragSlop = 6;
constexpr tixo::Millis kAnimationFrame{16};

}  // namespace

// The inputs a kept layout was made from, compared field by field. A new input that can alter a
// bubble's look or height needs a field here, or the old layout goes on being used. The parent and
// sender count by address only, and the message text is not part of it: an edited text reaches the
// list through dataChanged, which drops the layout.
struct ChatMessageListView::Signature {
  qreal width = 0;
  QString timeLabel;
  QString pill;
  bool failed = false;
  bool processing = false;
  bool lastRead = false;
  bool sameUser = false;
  bool searched = false;
  bool newest = false;
  bool gifPlays = false;
  bool hasCopy = false;
  qsizetype unread = 0;
  const void* parent = nullptr;
  const void* sender = nullptr;
  QString reactions;
  QString schedule;

  bool operator==(const Signature&) const = default;
};

// One kept layout. The weak pointer keeps no message alive, and it tells the message the layout
// was made for from a later one allocated at the same address.
struct ChatMessageListView::Cached {
  std::weak_ptr<ChatMessage> message;
  Signature signature;
  bubble::BubbleLayout layout;
  quint64 lastUse = 0;
};

namespace {

// Edges as fractions of the viewport height h, counted from the bottom up. In a viewport of 600, a
// row from y 450 to 570 has the leading edge (600 - 570) / 600 = 0.05 and the trailing edge (600 -
// 450) / 600 = 0.25. A row partly off the screen gives values below 0 or above 1.
ChatMessageListView::Visible visibleOf(int row, qreal top, qreal bottom, qreal h) {
  ChatMessageListView::Visible v;
  v.index = row;
  v.leadingEdge = (h - bottom) / h;
  v.trailingEdge = (h - top) / h;
  return v;
}

}  // namespace

ChatMessageListView::ChatMessageListView(QWidget* parent)
    : QAbstractScrollArea(parent), swipe_(new bubble::VekoSwipeDetector(this)) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setMouseTracking(false);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  // The bar counts rows, not pixels, so one step is one row.
  verticalScrollBar()->setSingleStep(1);
  // A slim bar on the room's colour, without arrows.
  verticalScrollBar()->setStyleSheet(QStringLiteral(
      "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 1px 2px 1px; }"
      "QScrollBar::handle:vertical { background: rgba(0, 0, 0, 60); border-radius: 3px; min-height: 32px; }"
      "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
      "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
  connect(swipe_, &bubble::VekoSwipeDetector::offsetChanged, viewport(), qOverload<>(&QWidget::update));
  // The bubble is built again when the swipe completes, so the reply goes through the callbacks
  // the room gives at that moment.
  swipe_->onSwipeReply = [this] {
    const ChatMessagePtr m = messageAt(swipeRow_);
    if (!m || !builder_) return;
    const bubble::VekoChatBubble b = builder_(swipeRow_);
    if (b.callbacks && b.callbacks->onReplyEvent) b.callbacks->onReplyEvent(m);
  };
  // Box messages show the box lists' cards, laid over their places.
  boxCards_ = new bubble::BoxCardHost(viewport(), [this](const ChatMessage* m) { invalidateMessage(m); });
}

ChatMessageListView::~ChatMessageListView() = default;

void ChatMessageListView::setModel(QAbstractItemModel* model) {
  // Only the connections made here are dropped, by their handles; other connections between the
  // two objects stay.
  for (const QMetaObject::Connection& c : std::as_const(modelConnections_)) disconnect(c);
  modelConnections_.clear();
  model_ = model;
  cache_.clear();
  anchorRow_ = 0;
  anchorBottom_ = viewport()->height();
  if (model) {
    modelConnections_ << connect(
        model, &QAbstractItemModel::rowsInserted, this,
        [this](const QModelIndex&, int first, int last) { rowsInserted(first, last); });
    modelConnections_ << connect(
        model, &QAbstractItemModel::rowsRemoved, this,
        [this](const QModelIndex&, int first, int last) { rowsRemoved(first, last); });
    modelConnections_ << connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
      // A reload keeps the message at the bottom of the screen where it is
      // (older messages loading above), unless the newest was in view.
      resetAnchor_ = isAtNewest() ? nullptr : messageAt(anchorRow_);
    });
    modelConnections_ << connect(model, &QAbstractItemModel::modelReset, this, [this] {
      cache_.clear();
      clearSelection();
      swipe_->reset();
      swipeRow_ = -1;
      int row = 0;
      if (resetAnchor_) {
        row = -1;
        for (int r = 0; r < messageCount() && row < 0; ++r)
          if (messageAt(r) == resetAnchor_) row = r;
      }
      // anchorBottom_ is left alone when the message is found, so it stands at the same height
      // under its new row number. If it is gone, or the newest was in view, the list goes to the
      // bottom.
      if (resetAnchor_ && row >= 0) {
        anchorRow_ = row;
      } else {
        anchorRow_ = 0;
        anchorBottom_ = viewport()->height();
      }
      resetAnchor_.reset();
      afterMove();
    });
    modelConnections_ << connect(model, &QAbstractItemModel::dataChanged, this,
                                 [this](const QModelIndex& from, const QModelIndex& to) {
                                   for (int r = from.row(); r <= to.row(); ++r) {
                                     const ChatMessagePtr m = messageAt(r);
                                     if (m) invalidateMessage(m.get());
                                   }
                                   // The new layouts may have other heights, so the position has
                                   // to be settled again.
                                   afterMove();
                                 });
  }
  afterMove();
}

void ChatMessageListView::setItemBuilder(ItemBuilder builder) {
  builder_ = std::move(builder);
  invalidateAll();
}

void ChatMessageListView::setWelcome(const WelcomeFacts& facts) {
  welcome_ = facts;
  welcomeLayout_.reset();
  afterMove();
}

void ChatMessageListView::setPictureSource(bubble::PictureSource* pictures) {
  // The old source must stop reporting here before the new one is connected.
  if (pictures_) disconnect(pictures_, nullptr, this, nullptr);
  pictures_ = pictures;
  if (pictures)
    connect(pictures, &bubble::PictureSource::changed, this, &ChatMessageListView::pictureChanged);
  invalidateAll();
}

void ChatMessageListView::setBackground(const QColor& color) {
  if (background_ == color) return;
  background_ = color;
  // The bar's strip beside the rows takes the same ground.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, color);
  pal.setColor(QPalette::Base, color);
  setPalette(pal);
  setAutoFillBackground(true);
  viewport()->update();
}

void ChatMessageListView::invalidateAll() {
  cache_.clear();
  welcomeLayout_.reset();
  afterMove();
}

void ChatMessageListView::invalidateMessage(const ChatMessage* message) {
  // The pointer serves only as a key and is not read, so callers may pass one whose message is
  // gone. The row gets its new layout when the repaint asks for it.
  cache_.erase(message);
  viewport()->update();
}

int ChatMessageListView::messageCount() const { return model_ ? model_->rowCount() : 0; }

// The extra row is the welcome block, at index messageCount(). It also means there is at least one
// row, which keeps the clamps to rowCount() - 1 valid in an empty room.
int ChatMessageListView::rowCount() const { return messageCount() + 1; }

ChatMessagePtr ChatMessageListView::messageAt(int row) const {
  // Null for the welcome row, for -1 and with no model. The callers rely on this to tell a message
  // row from the others.
  if (!model_ || row < 0 || row >= messageCount()) return nullptr;
  return model_->index(row, 0).data(kMessageRole).value<ChatMessagePtr>();
}

const bubble::BubbleLayout& ChatMessageListView::layoutOf(int row) { return layoutFor(row); }

// Gives the row's layout from the cache, or makes it when the signature differs. A caller that
// already has the bubble can pass it as built to save a second build. The returned reference
// points into the cache and lasts until that entry is erased or replaced.
const bubble::BubbleLayout& ChatMessageListView::layoutFor(int row, const bubble::VekoChatBubble* built) {
  const qreal width = viewport()->width();
  if (row >= messageCount()) {
    if (!welcomeLayout_ || welcomeLayout_->width != width) {
      welcomeLayout_ = std::make_unique<bubble::BubbleLayout>(layoutWelcome(welcome_, width));
    }
    return *welcomeLayout_;
  }
  bubble::VekoChatBubble made;
  if (!built) {
    made = builder_ ? builder_(row) : bubble::VekoChatBubble{};
    // Without a builder, or when it gives no message, the model's message still supplies the cache
    // key.
    if (!made.chatMessage) made.chatMessage = messageAt(row);
    built = &made;
  }
  const bubble::VekoChatBubble& b = *built;
  // Runs before the signature is read, so that what it changes on the message already counts in
  // this layout.
  startSchedules(b);
  const ChatMessage* key = b.chatMessage.get();
  Signature sig;
  sig.width = width;
  sig.timeLabel = b.timeLabel;
  sig.failed = b.isFailed;
  sig.lastRead = b.isLastRead;
  sig.sameUser = b.isSameUserMessage;
  sig.searched = b.isSearchedItem;
  sig.newest = row == 0;
  sig.gifPlays = b.gifplayTimeFlag;
  sig.parent = b.parentMessage.get();
  sig.sender = b.senderUser.get();
  sig.reactions = bubble::reactionSignature(b.reactionSummary);
  if (key) {
    sig.processing = key->isProcessing;
    sig.unread = key->extras().unreads.size();
    sig.hasCopy = key->extras().cachedFilePath.has_value();
    sig.pill = b.previousDateTime ? bubble::datePillText(*key, b.previousDateTime) : QStringLiteral("first");
    sig.schedule = bubble::scheduleSignature(*key);
  }
  auto it = cache_.find(key);
  // The address alone is not enough: a freed message's address can be given to a new one. The
  // expired weak pointer then locks to null, the test fails and the layout is made again.
  if (it != cache_.end() && it->second->signature == sig && it->second->message.lock().get() == key) {
    it->second->lastUse = ++useCounter_;
    return it->second->layout;
  }
  bubble::BubbleEnv env;
  env.pictures = pictures_;
  env.desktop = tixo::platform::isDesktop();
  env.isNewest = row == 0;
  auto entry = std::make_unique<Cached>();
  entry->message = b.chatMessage;
  entry->signature = sig;
  entry->layout = bubble::layoutBubble(b, env, width);
  entry->lastUse = ++useCounter_;
  ++layoutsMade_;
  // The cached file is looked for once the message is on screen.
  if (pictures_ && !b.imageFile.isEmpty()) pictures_->resolveCachedFile(b.chatMessage, b.imageFile);
  // Taken before the move empties entry. The object stays at its heap address while the map
  // changes around it, and the trim below spares it because its lastUse is the highest.
  Cached* raw = entry.get();
  cache_[key] = std::move(entry);
  if (cache_.size() > kMaxCachedLayouts + kTrimBatch) trimCache();
  return raw->layout;
}

// Cuts the cache back to kMaxCachedLayouts by dropping the longest unused. At 401 entries drop is
// 101; nth_element brings the 101 lowest lastUse values to the front without sorting the rest, and
// those keys are erased. It needs more entries than the limit, which the caller checks, since the
// unsigned difference would wrap otherwise.
void ChatMessageListView::trimCache() {
  std::vector<std::pair<quint64, const void*>> uses;
  uses.reserve(cache_.size());
  for (const auto& [key, entry] : cache_) uses.emplace_back(entry->lastUse, key);
  const std::size_t drop = cache_.size() - kMaxCachedLayouts;
  std::nth_element(uses.begin(), uses.begin() + std::ptrdiff_t(drop), uses.end());
  for (std::size_t i = 0; i < drop; ++i) cache_.erase(uses[i].second);
}

// --- position ---

void ChatMessageListView::normalise() {
  // Brings the anchor back to its rule: it is the row that covers the viewport's bottom edge, with
  // no gap under the newest row and none above the top row while the list is taller than the view.
  // Callers may set any row and any bottom beforehand.
  const qreal H = viewport()->height();
  const int n = rowCount();
  anchorRow_ = std::clamp(anchorRow_, 0, n - 1);
  const auto settleDown = [&] {
    // The anchor holds the viewport's bottom edge: move it to newer rows
    // while its bottom stands above that edge.
    while (anchorBottom_ < H && anchorRow_ > 0) {
      // With H 600 and row 2 ending at 560, row 1 of height 50 becomes the anchor with its bottom
      // at 610, and the loop ends there. Nothing moves on the screen; only the row that the
      // position is counted from changes.
      --anchorRow_;
      anchorBottom_ += heightOf(anchorRow_);
    }
    // The newest row never leaves the bottom edge upwards.
    if (anchorRow_ == 0 && anchorBottom_ < H) anchorBottom_ = H;
  };
  settleDown();
  // The other direction: an anchor wholly below the bottom edge is handed on to the next older
  // row. With H 600, a bottom of 700 and a height of 80, the row's top is at 620, so the older row
  // takes over with its bottom at 620.
  while (anchorRow_ < n - 1 && anchorBottom_ - heightOf(anchorRow_) >= H) {
    anchorBottom_ -= heightOf(anchorRow_);
    ++anchorRow_;
  }
  // The top row never leaves the top edge downwards (unless everything
  // fits, when the list stands on the bottom).
  qreal y = anchorBottom_;
  int r = anchorRow_;
  // Walks up until a row reaches the top edge, so only about a screen of rows is measured, however
  // long the list is.
  while (r < n) {
    y -= heightOf(r);
    if (y <= 0) break;
    ++r;
  }
  if (r >= n && y > 0) {
    // y is now the empty space above the top row, and the list moves up by it. That may open a gap
    // at the bottom, so the lower rule is applied again and wins: a list 400 high in a view of 600
    // goes from bottom 600 to 400 and back to 600.
    anchorBottom_ -= y;
    settleDown();
  }
}

void ChatMessageListView::afterMove() {
  // The order matters: the bar, the repaint and the listeners of visibleItemsChanged read the
  // anchor, so it has to be settled first.
  normalise();
  syncScrollBar();
  viewport()->update();
  Q_EMIT visibleItemsChanged();
  // Many moves in one turn of the loop queue a single prefetch.
  if (!prefetchQueued_) {
    prefetchQueued_ = true;
    tixo::Timer::singleShot(tixo::Millis(0), this, [this] {
      prefetchQueued_ = false;
      prefetch();
    });
  }
}

void ChatMessageListView::syncScrollBar() {
  QScrollBar* bar = verticalScrollBar();
  const int n = rowCount();
  // setRange and setValue can call scrollContentsBy, which would take the change for the user's
  // and snap the anchor row to the bottom edge. The flag makes it return at once.
  syncingBar_ = true;
  bar->setRange(0, std::max(0, n - 1));
  bar->setPageStep(std::max(1, int(visibleItems().size())));
  // The bar's values run against the row numbers: with 101 rows the newest, row 0, is value 100 at
  // the bottom end, and the welcome block, row 100, is value 0.
  bar->setValue(n - 1 - anchorRow_);
  // Hide the bar while everything fits.
  const bool fits = anchorRow_ == 0 && visibleItems().size() >= n && [&] {
    const QRectF top = rowRect(n - 1);
    return !top.isEmpty() && top.top() >= 0;
  }();
  bar->setVisible(!fits);
  syncingBar_ = false;
}

void ChatMessageListView::scrollContentsBy(int dx, int dy) {
  Q_UNUSED(dx);
  Q_UNUSED(dy);
  if (syncingBar_) return;
  // The bar was moved by the user: the row at its value comes to the bottom.
  ++scrollGeneration_;
  const int n = rowCount();
  anchorRow_ = std::clamp(n - 1 - verticalScrollBar()->value(), 0, n - 1);
  // The bar knows rows only, so a drag of it places whole rows at the bottom edge, without a pixel
  // offset.
  anchorBottom_ = viewport()->height();
  afterMove();
}

void ChatMessageListView::prefetch() {
  // A hidden list, or one with only the welcome block, has nothing worth laying out ahead.
  if (!isVisible() || rowCount() <= 1) return;
  QElapsedTimer budget;
  budget.start();
  const qreal H = viewport()->height();
  // Above the screen (older rows), where reading goes.
  qreal y = anchorBottom_;
  for (int r = anchorRow_; r < rowCount() && y > -kCacheExtent; ++r) {
    // The height is asked for so that the row's layout is in the cache before it scrolls in. The
    // time is checked after each row, so a run gets through at least one, and a single slow row
    // can overrun the budget. What is left waits for the next afterMove; rows already kept cost
    // little then.
    y -= heightOf(r);
    if (budget.elapsed() > kPrefetchBudgetMs) return;
  }
  // Below it, towards the newest.
  y = anchorBottom_;
  for (int r = anchorRow_ - 1; r >= 0 && y < H + kCacheExtent; --r) {
    y += heightOf(r);
    if (budget.elapsed() > kPrefetchBudgetMs) return;
  }
}

QList<ChatMessageListView::Visible> ChatMessageListView::visibleItems() const {
  QList<Visible> out;
  // Measuring a row may fill the cache, which changes nothing a caller of this const method can
  // see.
  auto* self = const_cast<ChatMessageListView*>(this);
  const qreal H = viewport()->height();
  // The edges are divided by the height, so a viewport without one gives an empty list.
  if (H <= 0) return out;
  qreal bottom = anchorBottom_;
  for (int r = anchorRow_; r < rowCount() && bottom > 0; ++r) {
    const qreal h = self->heightOf(r);
    const qreal top = bottom - h;
    if (top < H) out << visibleOf(r, top, bottom, H);
    bottom = top;
  }
  return out;
}

QRectF ChatMessageListView::rowRect(int row) const {
  auto* self = const_cast<ChatMessageListView*>(this);
  // Finds only rows from the anchor up to the top edge. Any other row gives an empty rectangle,
  // which callers have to test for.
  qreal bottom = anchorBottom_;
  for (int r = anchorRow_; r < rowCount() && bottom > 0; ++r) {
    const qreal h = self->heightOf(r);
    if (r == row) return QRectF(0, bottom - h, viewport()->width(), h);
    bottom -= h;
  }
  return {};
}

bool ChatMessageListView::isAtNewest() const {
  // Heights are fractions of pixels, so less than one pixel off still counts as the bottom.
  // rowsInserted uses this to decide whether the list follows a new message.
  return anchorRow_ == 0 && std::abs(anchorBottom_ - viewport()->height()) < 1;
}

void ChatMessageListView::jumpToIndex(int index, double alignment) {
  // A new generation ends a glide in progress: scrollToIndex compares the number after each frame
  // and gives up when it has changed.
  ++scrollGeneration_;
  const qreal H = viewport()->height();
  anchorRow_ = std::clamp(index, 0, rowCount() - 1);
  // The alignment says how far above the bottom edge the row's own bottom comes to stand, as a
  // part of the height: 0 is the edge itself, and 0.25 in a view of 800 gives 600. Near either end
  // of the list normalise overrules it.
  anchorBottom_ = H - alignment * H;
  afterMove();
}

void ChatMessageListView::scrollByPixels(qreal dy) {
  // A positive dy moves the rows down and brings older ones in from the top.
  anchorBottom_ += dy;
  afterMove();
}

QCoro::Task<> ChatMessageListView::scrollToIndex(int index, double alignment,
                                                 std::chrono::milliseconds duration) {
  // The view can be destroyed while the coroutine sleeps, so self has to be tested after each wait
  // before a member is touched.
  QPointer<ChatMessageListView> self(this);
  const quint64 generation = ++scrollGeneration_;
  const qreal H = viewport()->height();
  index = std::clamp(index, 0, rowCount() - 1);
  // How far the target is, in pixels, when it is within a few screens;
  // further away the list first jumps to a screen before it, then glides.
  const auto distanceTo = [&]() -> std::optional<qreal> {
    const qreal target = H - alignment * H;
    qreal bottom = anchorBottom_;
    if (index >= anchorRow_) {
      for (int r = anchorRow_; r < index; ++r) {
        bottom -= heightOf(r);
        if (-bottom > 3 * H) return std::nullopt;
      }
    } else {
      for (int r = anchorRow_ - 1; r >= index; --r) {
        bottom += heightOf(r);
        if (bottom > 4 * H) return std::nullopt;
      }
    }
    // The amount to add to anchorBottom_. With H 600, alignment 0, the anchor at row 0 and rows 0
    // and 1 of heights 80 and 120, row 2 ends at 400, so the rows have to move down by 200.
    return target - bottom;
  };
  std::optional<qreal> distance = distanceTo();
  if (!distance) {
    // Start one screen short of the target, on the side the list comes from.
    const bool olderTarget = index > anchorRow_;
    anchorRow_ = index;
    anchorBottom_ = H - alignment * H + (olderTarget ? -H : H);
    afterMove();
    distance = distanceTo();
    // Still too far after the start was moved and settled: no glide then, only the jump.
    if (!distance) {
      jumpToIndex(index, alignment);
      co_return;
    }
  }
  const qreal total = *distance;
  const qint64 start = tixo::clock::monotonicMs();
  // At least one millisecond, so a duration of zero does not divide by zero.
  const qreal ms = std::max<qreal>(1, qreal(duration.count()));
  qreal done = 0;
  for (;;) {
    const qreal t = std::clamp(qreal(tixo::clock::monotonicMs() - start) / ms, 0.0, 1.0);
    // Ease-out exponential.
    const qreal eased = t >= 1 ? 1 : 1 - std::pow(2.0, -10 * t);
    const qreal next = total * eased;
    // Only the step since the last frame is added. afterMove may hand the anchor to another row in
    // between, and an absolute value worked out for the first anchor would then be wrong. With a
    // total of 200 and a tenth of the time gone, eased is 1 - 2^-1 = 0.5, so the rows have moved
    // 100 so far.
    anchorBottom_ += next - done;
    done = next;
    afterMove();
    if (t >= 1) break;
    co_await tixo::sleepFor(kAnimationFrame);
    // self comes first, since the generation can be read only while the view exists.
    if (!self || self->scrollGeneration_ != generation) co_return;
  }
  // Rows may have changed height, or the ends of the list may have held it back, so the sum of the
  // steps can miss the target; the jump sets the exact place.
  jumpToIndex(index, alignment);
}

// --- drawing ---

void ChatMessageListView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  // The viewport is marked as opaque, so Qt clears nothing before this. The fill has to cover the
  // whole area, or old pixels would stay where no row is drawn.
  p.fillRect(viewport()->rect(), background_.isValid() ? background_ : palette().color(QPalette::Base));
  const qreal H = viewport()->height();
  qreal bottom = anchorBottom_;
  boxCards_->beginFrame();
  bool processing = false;
  for (int r = anchorRow_; r < rowCount() && bottom > 0; ++r) {
    const bubble::BubbleLayout& layout = layoutFor(r);
    const qreal top = bottom - layout.height;
    if (top < H) {
      bubble::PaintContext context;
      context.pictures = pictures_;
      context.spinnerAngle = spinnerAngle_;
      for (const bubble::Element& e : layout.elements) {
        if (e.kind == bubble::ElementKind::scheduleMarker &&
            bubble::scheduleFaceOf(e).kind == schedule::schedule_marker::FaceKind::processing)
          processing = true;
      }
      context.pressedIndex = pressRow_ == r ? pressedIndex_ : -1;
      if (r == swipeRow_) context.swipeOffset = swipe_->dragOffset();
      const ChatMessagePtr m = r < messageCount() ? messageAt(r) : nullptr;
      if (m && m == selectionMessage_ && selectionAnchor_ >= 0) {
        // The cursor may stand before the anchor when the text was selected backwards, so the two
        // are put in order for painting.
        context.selectionStart = std::min(selectionAnchor_, selectionCursor_);
        context.selectionEnd = std::max(selectionAnchor_, selectionCursor_);
        if (hasFocus() && context.selectionStart == context.selectionEnd) context.caret = selectionCursor_;
      }
      p.save();
      p.translate(0, top);
      bubble::paintBubble(p, layout, context);
      p.restore();
      if (m && layout.kind == bubble::ContentKind::box) placeBoxCards(m, layout, top, context.swipeOffset);
    }
    bottom = top;
  }
  boxCards_->endFrame();
  // Only rows on the screen were counted, so the timer runs just while a turning marker is in
  // view. Each tick repaints, and the paint that finds none stops it.
  turnSpinner(processing);
}

void ChatMessageListView::placeBoxCards(const ChatMessagePtr& m, const bubble::BubbleLayout& layout,
                                        qreal top, qreal swipeOffset) {
  for (const bubble::Element& e : layout.elements) {
    if (e.kind != bubble::ElementKind::boxCard) continue;
    QPointF at = e.rect.topLeft();
    // The cards do not go through the painter, so its shift and the row's scale are applied here
    // by hand. With the origin at (0, 0) and a scale of 0.9, a card at (100, 50) goes to (90, 45),
    // and then the swipe offset and the row's top are added.
    if (layout.rowScale != 1) at = layout.scaleOrigin + (at - layout.scaleOrigin) * layout.rowScale;
    boxCards_->place(m, QRectF(at + QPointF(swipeOffset, top), e.rect.size()));
  }
}

void ChatMessageListView::resizeEvent(QResizeEvent* event) {
  const qreal oldH = event->oldSize().height();
  QAbstractScrollArea::resizeEvent(event);
  // The bottom edge stays put: a message list grows and shrinks upwards.
  if (oldH > 0) anchorBottom_ += viewport()->height() - oldH;
  if (event->oldSize().width() != event->size().width()) {
    cache_.clear();
    welcomeLayout_.reset();
  }
  afterMove();
}

void ChatMessageListView::wheelEvent(QWheelEvent* event) {
  ++scrollGeneration_;
  const QPoint pixels = event->pixelDelta();
  // A touchpad's pixel distance is used as it is. A wheel reports 120 for a notch, so a full notch
  // moves 72 pixels and a half one, 60, moves 36.
  const qreal dy = !pixels.isNull() ? pixels.y() : event->angleDelta().y() / 120.0 * kWheelStep;
  scrollByPixels(dy);
  event->accept();
}

void ChatMessageListView::pictureChanged(const QString& address) {
  bool relaid = false;
  for (auto it = cache_.begin(); it != cache_.end();) {
    // The picture may change the size of a bubble that shows it, so that layout goes and the
    // position is settled again. When no kept layout has the address, a repaint is enough.
    if (it->second->layout.addresses.contains(address)) {
      it = cache_.erase(it);
      relaid = true;
    } else {
      ++it;
    }
  }
  if (relaid) {
    afterMove();
  } else {
    viewport()->update();
  }
}

// --- model changes ---

void ChatMessageListView::rowsInserted(int first, int last) {
  const int count = last - first + 1;
  const bool atNewest = isAtNewest();
  // Rows put in at or below the anchor raise its number, so the same message stays where the
  // reader has it: three new rows at 0 turn anchor 5 into 8. At the newest the anchor stays at 0,
  // and the new message takes the bottom.
  if (first <= anchorRow_ && !(atNewest && first == 0)) anchorRow_ += count;
  if (swipeRow_ >= first) swipeRow_ += count;
  // Neighbours changed: the rows beside the new ones are made again.
  for (int r : {first - 1, last + 1}) {
    if (const ChatMessagePtr m = messageAt(r)) cache_.erase(m.get());
  }
  if (atNewest && first == 0) anchorBottom_ = viewport()->height();
  afterMove();
}

void ChatMessageListView::rowsRemoved(int first, int last) {
  const int count = last - first + 1;
  if (anchorRow_ > last) {
    anchorRow_ -= count;
  } else if (anchorRow_ >= first) {
    // The anchor itself was removed: the next older row has taken the number first and stands in
    // the same place. If there is none, normalise clamps the row.
    anchorRow_ = first;
  }
  if (swipeRow_ >= first && swipeRow_ <= last) {
    swipe_->reset();
    swipeRow_ = -1;
  } else if (swipeRow_ > last) {
    swipeRow_ -= count;
  }
  if (selectionMessage_ && !model_) clearSelection();
  // After the removal these two rows have become neighbours, and their grouping depends on each
  // other.
  for (int r : {first - 1, first}) {
    if (const ChatMessagePtr m = messageAt(r)) cache_.erase(m.get());
  }
  afterMove();
}

// --- pointer ---

ChatMessageListView::Hit ChatMessageListView::hitAt(const QPoint& viewportPos) {
  Hit hit;
  qreal bottom = anchorBottom_;
  for (int r = anchorRow_; r < rowCount() && bottom > 0; ++r) {
    const bubble::BubbleLayout& layout = layoutFor(r);
    const qreal top = bottom - layout.height;
    if (viewportPos.y() >= top && viewportPos.y() < bottom) {
      hit.row = r;
      // The swiped row is drawn shifted to the side, so the shift is taken off again to get the
      // place in the layout. The element found points into the kept layout.
      hit.local =
          QPointF(viewportPos.x() - (r == swipeRow_ ? swipe_->dragOffset() : 0), viewportPos.y() - top);
      hit.element = layout.hitTest(hit.local);
      return hit;
    }
    bottom = top;
  }
  return hit;
}

void ChatMessageListView::clearSelection() {
  selectionMessage_.reset();
  selectionAnchor_ = -1;
  selectionCursor_ = -1;
}

QString ChatMessageListView::selectedText() const {
  if (!selectionMessage_ || selectionAnchor_ < 0 || selectionAnchor_ == selectionCursor_) return {};
  const int from = std::min(selectionAnchor_, selectionCursor_);
  const int to = std::max(selectionAnchor_, selectionCursor_);
  // With the anchor at 8 and the cursor at 3, this takes five characters from index 3. The line
  // separators become ordinary newlines for the clipboard.
  QString text = selectionMessage_->message.mid(from, to - from);
  text.replace(QChar::LineSeparator, u'\n');
  return text;
}

void ChatMessageListView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  ++scrollGeneration_;
  const Hit hit = hitAt(event->position().toPoint());
  pressPos_ = event->position().toPoint();
  lastMovePos_ = event->position();
  pressRow_ = hit.row;
  pressed_.reset();
  pressedIndex_ = -1;
  if (hit.element) {
    // A copy, because the layout may be dropped before the button is released.
    pressed_ = *hit.element;
    const bubble::BubbleLayout& layout = layoutFor(hit.row);
    pressedIndex_ = int(hit.element - layout.elements.data());
  }
  drag_ = Drag::pending;
  if (onListTapped) onListTapped();
  const ChatMessagePtr m = messageAt(hit.row);
  if (swipeRow_ != hit.row) {
    swipe_->reset();
    // The welcome block has no message and cannot be swiped.
    swipeRow_ = m ? hit.row : -1;
  }
  if (m && builder_) {
    const bubble::VekoChatBubble b = builder_(hit.row);
    swipe_->onPointerDown = [callbacks = b.callbacks, m] {
      if (callbacks && callbacks->onUnfocus) callbacks->onUnfocus(m);
    };
    swipe_->pointerDown();
    // The reply preview answers the press itself (a tap down).
    if (hit.element && hit.element->action == bubble::Action::scrollToParent && b.parentMessage &&
        b.callbacks && b.callbacks->onScrollToParent) {
      b.callbacks->onScrollToParent(b.parentMessage);
      // The press has done the work, so the gesture ends here: no drag can start from it, and the
      // release finds nothing pending.
      drag_ = Drag::none;
    }
  }
  if (!hit.element || hit.element->action != bubble::Action::selectText) clearSelection();
  viewport()->update();
  event->accept();
}

void ChatMessageListView::mouseMoveEvent(QMouseEvent* event) {
  const QPointF pos = event->position();
  const QPoint moved = pos.toPoint() - pressPos_;
  if (drag_ == Drag::pending && (std::abs(moved.x()) > kDragSlop || std::abs(moved.y()) > kDragSlop)) {
    // A swipe has to be clearly flat: (-20, 8) counts, as 20 is more than 16, while (-20, 12) does
    // not. It is tested before the text, so a flat drag to the left answers the message even when
    // it starts on selectable text.
    const bool leftwards = moved.x() < -kDragSlop && std::abs(moved.x()) > 2 * std::abs(moved.y());
    const bool onText = pressed_ && pressed_->action == bubble::Action::selectText && pressed_->text;
    if (!onText) {
      pressed_.reset();
      pressedIndex_ = -1;
    }
    if (leftwards && swipeRow_ >= 0) {
      drag_ = Drag::swiping;
      swipe_->dragStart(event->globalPosition(), tixo::clock::monotonicMs());
      swipe_->dragUpdate(event->globalPosition(), moved.x(), tixo::clock::monotonicMs());
    } else if (onText) {
      drag_ = Drag::selecting;
      const bubble::BubbleLayout& layout = layoutFor(pressRow_);
      const bubble::Element text = *pressed_;
      selectionMessage_ = messageAt(pressRow_);
      // The selection starts where the button went down, not where the drag was recognised. The
      // point is first made relative to the row's top and then unscaled, since the element
      // rectangles and text positions are in the layout's own unscaled measure.
      const QPointF pressLocal =
          layout.unscale(QPointF(pressPos_.x(), pressPos_.y() - rowRect(pressRow_).top()));
      selectionAnchor_ = text.text->positionAt(pressLocal - text.rect.topLeft());
      selectionCursor_ = selectionAnchor_;
    } else {
      drag_ = Drag::scrolling;
    }
  }
  switch (drag_) {
    case Drag::swiping:
      swipe_->dragUpdate(event->globalPosition(), pos.x() - lastMovePos_.x(), tixo::clock::monotonicMs());
      break;
    case Drag::selecting: {
      const QRectF row = rowRect(pressRow_);
      // The row may have left the screen during the drag; the selection then keeps its last end.
      if (!row.isEmpty() && pressed_ && pressed_->text) {
        const bubble::BubbleLayout& layout = layoutFor(pressRow_);
        const QPointF local = layout.unscale(QPointF(pos.x(), pos.y() - row.top()));
        selectionCursor_ = pressed_->text->positionAt(local - pressed_->rect.topLeft());
        viewport()->update();
      }
      break;
    }
    case Drag::scrolling:
      scrollByPixels(pos.y() - lastMovePos_.y());
      break;
    default:
      break;
  }
  lastMovePos_ = pos;
  event->accept();
}

void ChatMessageListView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mouseReleaseEvent(event);
    return;
  }
  const Drag drag = drag_;
  // Cleared before anything below runs, so that an action never finds a gesture still open.
  drag_ = Drag::none;
  if (drag == Drag::swiping) {
    swipe_->dragEnd();
  } else if (drag == Drag::pending && pressRow_ >= 0) {
    const Hit hit = hitAt(event->position().toPoint());
    // A click counts only when the release is on the element that was pressed. They are compared
    // by kind, action and rectangle, not by address, since the layout may have been made again in
    // between.
    if (hit.row == pressRow_ && hit.element && pressed_ && hit.element->kind == pressed_->kind &&
        hit.element->action == pressed_->action && hit.element->rect == pressed_->rect) {
      if (hit.element->action == bubble::Action::selectText && hit.element->text) {
        // A click in the text places the caret there.
        selectionMessage_ = messageAt(hit.row);
        selectionAnchor_ = selectionCursor_ = hit.element->text->positionAt(
            layoutFor(hit.row).unscale(hit.local) - hit.element->rect.topLeft());
      } else {
        runAction(hit.row, *hit.element, event->globalPosition().toPoint());
      }
    }
  }
  pressed_.reset();
  pressedIndex_ = -1;
  pressRow_ = -1;
  viewport()->update();
  event->accept();
}

void ChatMessageListView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !tixo::platform::isDesktop()) return;
  const Hit hit = hitAt(event->position().toPoint());
  const ChatMessagePtr m = messageAt(hit.row);
  if (!m || !builder_) return;
  const bubble::BubbleLayout& layout = layoutFor(hit.row);
  const bubble::Element* under = layout.elementAt(hit.local);
  // Only the ground and the text itself take the double click, so one on another part of the
  // bubble sends no reply.
  if (layout.kind != bubble::ContentKind::text || !under) return;
  // A double tap on the text bubble answers the message.
  if (under->kind == bubble::ElementKind::ground || under->kind == bubble::ElementKind::text) {
    const bubble::VekoChatBubble b = builder_(hit.row);
    clearSelection();
    drag_ = Drag::none;
    if (b.callbacks && b.callbacks->onReplyEvent) b.callbacks->onReplyEvent(m);
  }
  event->accept();
}

void ChatMessageListView::contextMenuEvent(QContextMenuEvent* event) {
  const Hit hit = hitAt(event->pos());
  const ChatMessagePtr m = messageAt(hit.row);
  if (!m) return;
  // Only a click on the message that holds the selection gets this menu; other messages get the
  // room's own.
  if (m == selectionMessage_ && !selectedText().isEmpty()) {
    // The selection's own menu: copy and select all.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("bubbleSelectionMenu"));
    menu.addAction(getLocalizedLabel(QStringLiteral("copy")),
                   [text = selectedText()] { QGuiApplication::clipboard()->setText(text); });
    menu.addAction(QStringLiteral("전체 선택"), [this, m] {
      selectionMessage_ = m;
      selectionAnchor_ = 0;
      selectionCursor_ = int(m->message.size());
      viewport()->update();
    });
    menu.exec(event->globalPos());
    return;
  }
  if (onActionMenu) onActionMenu(m, event->globalPos());
}

void ChatMessageListView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy) && !selectedText().isEmpty()) {
    QGuiApplication::clipboard()->setText(selectedText());
    event->accept();
    return;
  }
  // Works once a click or a drag in a text has chosen the message; before that the key goes to the
  // base class.
  if (event->matches(QKeySequence::SelectAll) && selectionMessage_) {
    selectionAnchor_ = 0;
    selectionCursor_ = int(selectionMessage_->message.size());
    viewport()->update();
    event->accept();
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

void ChatMessageListView::runAction(int row, const bubble::Element& element, const QPoint& globalPos) {
  const ChatMessagePtr m = messageAt(row);
  if (!m || !builder_) return;
  const bubble::VekoChatBubble b = builder_(row);
  const bubble::VekoChatBubbleCallbacks* c = b.callbacks.get();
  // Without the room's callbacks no action runs, including those the list serves itself. Each
  // callback may also be unset, so each is tested before its call.
  if (!c) return;
  switch (element.action) {
    case bubble::Action::profile:
      if (c->onProfileTap) c->onProfileTap(m);
      break;
    case bubble::Action::fullView:
      if (c->onFullView) c->onFullView(m);
      break;
    case bubble::Action::openMedia:
      if (b.hasOpenMedia && c->onOpenMedia) c->onOpenMedia(m);
      break;
    case bubble::Action::retry:
      // One resend at a time: the flag holds the button until the room
      // registers the message again.
      if (!m->isProcessing && c->onRetry) {
        c->onRetry(m);
        m->isProcessing = true;
        invalidateMessage(m.get());
      }
      break;
    case bubble::Action::remove:
      if (c->onDelete) c->onDelete(m);
      break;
    case bubble::Action::openLink:
      if (onOpenLink) onOpenLink(m);
      break;
    case bubble::Action::share:
      if (onShare) onShare(m);
      break;
    case bubble::Action::reactions:
      if (onReactions) onReactions(m);
      break;
    case bubble::Action::schedule:
      runScheduleMarker(m);
      break;
    case bubble::Action::menu:
      // On a desktop the menu opens through contextMenuEvent instead.
      if (onActionMenu && !tixo::platform::isDesktop()) onActionMenu(m, globalPos);
      break;
    case bubble::Action::fileOpen:
    case bubble::Action::fileFirst:
    case bubble::Action::fileSecond: {
      bubble::AttachmentContext context;
      QPointer<ChatMessageListView> self(this);
      const ChatMessage* raw = m.get();
      // The action may outlive the view and the message: the view is held weakly, and the raw
      // pointer is used only as a cache key.
      context.relayout = [self, raw] {
        if (self) self->invalidateMessage(raw);
      };
      context.anchor = this;
      context.desktop = tixo::platform::isDesktop();
      if (b.hasOpenMedia) context.openMedia = [callbacks = b.callbacks, m] { callbacks->onOpenMedia(m); };
      tixo::detach(bubble::runAttachmentAction(m, element, std::move(context)), QStringLiteral("file card"));
      break;
    }
    case bubble::Action::openBox:
      bubble::openBoxCheckScreen(m);
      break;
    // The reply preview was served by the press, and text by the release, so nothing is left to do
    // here.
    case bubble::Action::scrollToParent:
    case bubble::Action::selectText:
    case bubble::Action::none:
      break;
  }
}

}  // namespace tixo::chatroom
