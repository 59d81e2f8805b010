#pragma once
// VekoChatListSlidableWraper: a chat-list row that slides from right to left
// to uncover an action pane at its end: mute (not in the user's own memo
// room), pin, and delete (personal rooms only). The pane takes
// 0.125 x (actions + 1) of the row's width; released past the open
// threshold the row stays open, else it closes. Pressing an action runs it
// and closes the row; tapping an open row closes it. When the pane starts
// to open, the row reports its index (onActionSlideNotification).

#include "models/model_room_main.h"
#include "widgets/list_card_glyphs.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

namespace tixo::widgets::slidable_row {

enum class Action { mute, pin, remove };

struct ActionLook {
  Action action;
  QColor background;
  tixo::widgets::Glyph glyph;
};

struct Rules {
  QList<ActionLook> actions;
  qreal extentRatio = 0;     // of the row's width
  qreal openThreshold = 0;   // of the pane's extent, for a drag that opens
  qreal closeThreshold = 0;  // of the pane's extent, for a drag that closes
};

inline constexpr qreal kBaseExtentRatio = 0.125;

// The actions and thresholds for the room and its kind.
Rules rulesFor(const RoomMain& room, VEKOROOMTYPE kind);

// Where a released drag settles: open when the uncovered part of the pane is
// at least the threshold of the way in which the drag went.
bool settlesOpen(bool wasOpen, qreal uncovered, qreal paneExtent, const Rules& rules);

}  // namespace tixo::widgets::slidable_row

class VekoChatListSlidableWraper : public QWidget {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void(int)> onSlide;  // records the open row in the chat list
    std::function<void()> onMute;
    std::function<void()> onPin;
    std::function<void()> onDelete;
  };

  VekoChatListSlidableWraper(int openRowIndex, int rowIndex, QWidget* content, Actions actions,
                             RoomMainPtr room, VEKOROOMTYPE kind, QWidget* parent = nullptr);

  int rowIndex() const { return rowIndex_; }
  int openRowIndex() const { return openRowIndex_; }
  const tixo::widgets::slidable_row::Rules& rules() const { return rules_; }
  QWidget* content() const { return content_; }
  // The pane's full width at the current size, and how much of it shows.
  qreal paneExtent() const;
  qreal offset() const { return offset_; }
  bool isOpen() const { return offset_ > 0; }
  // The action buttons, in order.
  const QList<QWidget*>& actionButtons() const { return buttons_; }

  void open();
  void close();
  // Records the row whose pane opened and tells the chat list.
  void onActionSlideNotification(int rowIndex);

  QSize sizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setOffset(qreal offset);
  void place();
  void run(tixo::widgets::slidable_row::Action action);
  void watch(QWidget* widget);

  int openRowIndex_;
  int rowIndex_;
  QWidget* content_;
  Actions actions_;
  RoomMainPtr room_;
  tixo::widgets::slidable_row::Rules rules_;
  QWidget* pane_ = nullptr;
  QList<QWidget*> buttons_;
  qreal offset_ = 0;
  // Drag state.
  bool pressed_ = false;
  bool dragging_ = false;
  bool reportedOpening_ = false;
  bool dragFromOpen_ = false;
  QPointF pressAt_;
  qreal offsetAtPress_ = 0;
};
