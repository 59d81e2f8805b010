/*
 * Places a message's schedule marker on its bubble, either as a hint over the content or as a
 * count below it, and draws it later. The marker's face is worked out from the message at layout
 * time, packed into the element by markerElement and unpacked by scheduleFaceOf when paintMarker
 * runs, so painting does not need the message. Position and size come from schedule_marker;
 * scheduleSignature condenses the face and the message's schedule flag into text for comparison.
 */
#include "bubble/bubble_schedule.h"

#include "bubble/bubble_paint.h"

#include <QPainter>

#include <algorithm>

namespace tixo::bubble {

namespace {

// These words are the face's encoding inside an element: the first three go into its label, the
// last into its address. Writer and reader share the constants so the two cannot drift apart.
const QString kProcessing = QStringLiteral("processing");
const QString kCount = QStringLiteral("count");
const QString kNone = QStringLiteral("none");
const QString kPast = QStringLiteral("past");
// Between the count marker and the reactions pill.
constexpr qreal kMarkerPillGap = 4;
// Between an own bubble and the row's outer edge the marker's place is
// measured from.
constexpr qreal kOwnRowTrail = 8;

void paintMarker(QPainter& p, const Element& e, const BubbleLayout&, const PaintContext& context) {
  // The processing ring's turn (0..359) as the spinner's twelve steps.
  schedule::schedule_marker::paint(p, e.rect.topLeft(), scheduleFaceOf(e), (context.spinnerAngle / 30) % 12);
}

void installPainter() {
  static const bool installed = [] {
    setElementPainter(ElementKind::scheduleMarker, paintMarker);
    return true;
  }();
  Q_UNUSED(installed);
}

Element markerElement(const ChatMessage& message, QPointF topLeft) {
  // Registering here, where the elements are made, ensures that the painter is set before the
  // first marker is painted.
  installPainter();
  const schedule::schedule_marker::Face face = schedule::schedule_marker::faceOf(message);
  Element e;
  e.kind = ElementKind::scheduleMarker;
  e.action = Action::schedule;
  e.rect = QRectF(topLeft, QSizeF(schedule::schedule_marker::sizeOf(face)));
  e.tag = face.count;
  // A kind other than processing or count is stored as none.
  e.label = face.kind == schedule::schedule_marker::FaceKind::processing ? kProcessing
            : face.kind == schedule::schedule_marker::FaceKind::count    ? kCount
                                                                         : kNone;
  if (face.past) e.address = kPast;
  return e;
}

}  // namespace

// Reverses markerElement's packing. An unfamiliar label reads as none, and any address other than
// the past word as not past.
schedule::schedule_marker::Face scheduleFaceOf(const Element& element) {
  schedule::schedule_marker::Face face;
  face.kind = element.label == kProcessing ? schedule::schedule_marker::FaceKind::processing
              : element.label == kCount    ? schedule::schedule_marker::FaceKind::count
                                           : schedule::schedule_marker::FaceKind::none;
  face.count = element.tag;
  face.past = element.address == kPast;
  return face;
}

// Lays the marker over the content without claiming space: it returns no new bottom and leaves the
// content's edges alone.
void placeScheduleHint(BubbleLayout& layout, const VekoChatBubble& b, const QRectF& content) {
  if (!b.chatMessage) return;
  const schedule::schedule_marker::Placement place =
      schedule::schedule_marker::placementOf(*b.chatMessage, b.isMine, false);
  if (!place.hintMarker) return;
  const QSizeF size(schedule::schedule_marker::sizeOf(schedule::schedule_marker::faceOf(*b.chatMessage)));
  // The own side's distance counts from the row's edge, 8 beyond the
  // bubble: inside the bubble the marker stays in the text's right padding.
  const qreal right = b.isMine ? std::max<qreal>(0, place.hintRight - kOwnRowTrail) : place.hintRight;
  // A text bubble has the corner free; a card's foot holds its buttons, so
  // cards and pictures carry the marker at their upper corner.
  const qreal y = layout.kind == ContentKind::text ? content.bottom() - place.hintBottom - size.height()
                                                   : content.top() + place.hintBottom;
  layout.elements.push_back(
      markerElement(*b.chatMessage, QPointF(content.right() - right - size.width(), y)));
}

// Returns the marker's bottom and moves the content edge on the marker's side past it, leaving
// room for what is placed beside it. Without a message or a count marker, top comes back and both
// edges stay as they were.
qreal placeScheduleCount(BubbleLayout& layout, const VekoChatBubble& b, bool hasLinkPreview, qreal top,
                         qreal& contentLeft, qreal& contentRight) {
  if (!b.chatMessage) return top;
  const schedule::schedule_marker::Placement place =
      schedule::schedule_marker::placementOf(*b.chatMessage, b.isMine, hasLinkPreview);
  if (!place.countMarker) return top;
  const QSizeF size(schedule::schedule_marker::sizeOf(schedule::schedule_marker::faceOf(*b.chatMessage)));
  const qreal y = top + place.countTopGap;
  if (b.isMine) {
    const qreal x = contentRight - place.countTrailingSpace - size.width();
    layout.elements.push_back(markerElement(*b.chatMessage, QPointF(x, y)));
    // With contentRight 300, a trailing space of 8 and a marker 40 wide, x is 252 and the edge
    // moves to 248.
    contentRight = x - kMarkerPillGap;
  } else {
    const qreal x = contentLeft + place.countLeadingSpace;
    layout.elements.push_back(markerElement(*b.chatMessage, QPointF(x, y)));
    // The mirror case: from contentLeft 0 with a leading space of 10, the same marker stands at 10
    // and the edge moves to 54.
    contentLeft = x + size.width() + kMarkerPillGap;
  }
  return y + size.height();
}

QString scheduleSignature(const ChatMessage& message) {
  const schedule::schedule_marker::Face face = schedule::schedule_marker::faceOf(message);
  // The flag has three states, and unset (-1) is kept apart from false (0), so the arrival of a
  // value changes the signature even if the face stays the same. The colons keep neighbouring
  // numbers from running together.
  const std::optional<bool>& hint = message.hasSchedule;
  return QString::number(int(face.kind)) + u':' + QString::number(face.count) + u':' +
         QString::number(int(face.past)) + u':' + QString::number(hint ? (*hint ? 1 : 0) : -1);
}

}  // namespace tixo::bubble
