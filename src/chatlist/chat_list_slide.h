#pragma once
// ChatListSlide: the slide pane of the chat list's room rows, kept inside
// the list view. The rows stay painted by the list's delegate (no widget per
// row); this object holds which row is open and how far, paints the pane
// behind the row and turns mouse input on the viewport into opening,
// closing, row clicks and actions.
//
// A row opens by a drag to the left (a press, then a sideways move of more
// than kSlideStart pixels), settling open or closed on release by
// slidable_row::settlesOpen, or by a right-click on it. The pane uncovers at
// the row's right end the actions of slidable_row::rulesFor, in their order
// (mute unless the room is the user's own memo room, pin, leave only for a
// personal room), with their colours and glyphs, over
// slidable_row::Rules::extentRatio of the row's width. One row is open at a
// time: opening another closes the first. The row whose pane starts to open
// is reported through onOpened (its index; -1 once the pane is closed).
// While a pane is open, a press anywhere but on one of its actions closes it
// (a tap there is then no click; a drag on another row opens that one), and
// a wheel turn or a scroll closes it. A click on an
// action closes the pane, then runs onAction. An open pane follows its room
// when the rows are rebuilt, and closes when the room is gone.
//
// A left press and release that did not slide is a click (onClicked, with
// the point in viewport coordinates); presses never reach the list view's
// own selection handling, so a slide cannot start a drag-selection.

#include "models/model_veko_chat_data.h"
#include "widgets/slidable_row.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class ChatListModel;
class QListView;
class QPainter;

class ChatListSlide : public QObject {
  Q_OBJECT
 public:
  // Pixels a press must move sideways before it counts as a slide (below it
  // a shaky click still opens the room).
  static constexpr int kSlideStart = 8;

  struct Callbacks {
    std::function<void(int row)> onOpened;
    std::function<void(tixo::widgets::slidable_row::Action action, const VekoChatDataPtr& chat)> onAction;
    std::function<void(int row, const QPoint& at)> onClicked;
  };

  ChatListSlide(QListView* list, ChatListModel* model, Callbacks callbacks, QObject* parent = nullptr);
  ~ChatListSlide() override;

  // The row whose pane shows (also while it is being dragged), else -1.
  int openRow() const { return offset_ > 0 ? row_ : -1; }
  // How far the row is slid to the left, in pixels (0 for every other row).
  qreal offsetFor(int row) const { return row == row_ ? offset_ : 0; }
  // The full width of the pane for the row at the viewport's width.
  qreal paneExtent(int row) const;
  tixo::widgets::slidable_row::Rules rulesForRow(int row) const;

  void open(int row);
  void close();

  // The row's action buttons in viewport coordinates, in order (empty while
  // its pane is closed).
  QList<std::pair<tixo::widgets::slidable_row::Action, QRect>> actionRects(int row) const;
  std::optional<tixo::widgets::slidable_row::Action> actionAt(const QPoint& at) const;

  // Paints the uncovered part of the pane of a row drawn in rowRect.
  void paintPane(QPainter* painter, const QRect& rowRect, int row) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setSlide(int row, qreal offset);
  void repaintRow(int row) const;
  void followRoom();
  bool pressed(const QPoint& at);
  bool moved(const QPoint& at);
  bool released(const QPoint& at);

  QListView* list_;  // outlives this object (its owner deletes this first)
  QPointer<QWidget> viewport_;
  ChatListModel* model_;
  Callbacks callbacks_;
  int row_ = -1;
  qreal offset_ = 0;
  QString roomCode_;  // the open row's room, to find it again after a rebuild

  // The gesture under way.
  bool pressed_ = false;
  bool dragging_ = false;
  bool fromOpen_ = false;     // the press landed on the open row
  bool pressClosed_ = false;  // the press closed another row's pane
  int pressRow_ = -1;
  QPoint pressAt_;
  qreal offsetAtPress_ = 0;
  std::optional<tixo::widgets::slidable_row::Action> pressedAction_;
};
