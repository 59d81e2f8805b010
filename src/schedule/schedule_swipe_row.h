#pragma once
// A row that can be swiped away from its end side towards its start side
// over a red panel with a white bin: dragged past a third of its width and
// let go, it reports the deletion (no confirmation); let go earlier, it
// slides back. The entry inside keeps its own taps: the row only takes a
// press that turns into a horizontal drag.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ScheduleSwipeRow : public QWidget {
  Q_OBJECT
 public:
  ScheduleSwipeRow(QWidget* entry, std::function<void()> onDeleted, QWidget* parent = nullptr);

  QWidget* entry() const { return entry_; }
  int dragOffset() const { return offset_; }
  // A swipe carried to its end (tests, and the keyboard's Delete).
  void completeSwipe();

  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void place();

  QPointer<QWidget> entry_;
  std::function<void()> onDeleted_;
  std::optional<QPoint> pressAt_;
  bool dragging_ = false;
  int offset_ = 0;  // 0 or negative: the entry moved towards the start side
};
