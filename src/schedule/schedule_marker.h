#pragma once
// The chat bubble's schedule marker: a small circle (1-wide 0xFFBABABA
// border) with one of three faces, and a tap target that runs the
// message's schedule extraction.
//
//   processing  a filled circle of radius 11 (black; 0xFFBABABA once past)
//               holding a turning 12 x 12 spinner of stroke 1
//   count n     a pill (inner space 8 across, 5 high) holding a calendar
//               icon of 13 and " n": white on black, or black on white once
//               every schedule of the message is past
//   none        a filled circle of radius 10 holding a 12 check mark
//
// The bubble shows it in one of two places (placementOf): as the hint
// marker over its lower corner while the message may hold schedules and has
// none yet, or as the count marker beside the reactions pill once it has
// some. ScheduleMarker is the widget; a bubble that paints itself can use
// sizeOf() and paint() directly and run schedule_extraction on a tap.
//
//   auto* marker = new ScheduleMarker(bubble);
//   marker->bind(message, bubble, [bubble] { bubble->rebuild(); });
//   // place it as placementOf(*message, isOwn, hasLinkPreview) says
//
// A bound marker re-reads its face whenever the schedule holder notifies
// and after each step of an extraction it started.

#include "models/model_chat_message.h"

#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>

class QPainter;
class ScheduleParser;

namespace tixo {
class Timer;
}

namespace tixo::schedule::schedule_marker {

enum class FaceKind { processing, count, none };

struct Face {
  FaceKind kind = FaceKind::none;
  int count = 0;  // the schedules, for FaceKind::count
  bool past = false;
  friend bool operator==(const Face&, const Face&) = default;
};

// The face of a message: processing while its extraction runs, else its
// schedule count, else none; past when all its schedules are over.
Face faceOf(const ChatMessage& message);

// The marker's size, border included.
QSize sizeOf(const Face& face);
// Paints the marker with its top-left corner at `origin`; `spinnerStep`
// (0..11) turns the processing face's spinner.
void paint(QPainter& painter, QPointF origin, const Face& face, int spinnerStep = 0);
// The count text of the pill: " " + n.
QString countText(int count);

// Where the bubble shows the marker.
struct Placement {
  bool hintMarker = false;   // the hint over the bubble's lower corner
  bool countMarker = false;  // the count beside the reactions pill
  // The hint marker's distance from the bubble's right and bottom edges.
  int hintRight = 3;
  int hintBottom = 3;
  // The bubble's extra inner space on the right while it shows the hint.
  int bubbleRightPadding = 0;
  // The count marker's row: the gap under the bubble and the blank before
  // and after the marker.
  int countTopGap = 5;
  int countLeadingSpace = 0;
  int countTrailingSpace = 0;
};
Placement placementOf(const ChatMessage& message, bool isOwn, bool hasLinkPreview);

}  // namespace tixo::schedule::schedule_marker

class ScheduleMarker : public QWidget {
  Q_OBJECT
 public:
  explicit ScheduleMarker(QWidget* parent = nullptr);
  ~ScheduleMarker() override;

  // Follows the message: its face comes from the message, and a tap runs
  // the marker's schedule extraction. `bubble` is the widget whose life
  // means the bubble is mounted (the marker itself when null); `rebuild`
  // rebuilds it (optional).
  void bind(ChatMessagePtr message, QWidget* bubble = nullptr, std::function<void()> rebuild = {},
            std::shared_ptr<const ScheduleParser> parser = {});
  const ChatMessagePtr& message() const { return message_; }
  // Re-reads the face from the bound message.
  void sync();

  // An unbound marker shows what it is given.
  void setFace(const tixo::schedule::schedule_marker::Face& face);
  const tixo::schedule::schedule_marker::Face& face() const { return face_; }
  int spinnerStep() const { return spinnerStep_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 Q_SIGNALS:
  // A tap, bound or not.
  void tapped();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void runExtraction();
  void updateSpinner();

  ChatMessagePtr message_;
  QPointer<QWidget> bubble_;
  std::function<void()> rebuild_;
  std::shared_ptr<const ScheduleParser> parser_;
  tixo::schedule::schedule_marker::Face face_;
  int spinnerStep_ = 0;
  bool pressed_ = false;
  tixo::Timer* spinner_ = nullptr;
  QMetaObject::Connection holderConnection_;
};
