#pragma once
// The schedule marks of a bubble: the hint marker over the content's lower
// corner while an own message may hold schedules and has none yet, and the
// count marker on the row under the content (beside the reactions pill)
// once it has some. Both are one element kind (ElementKind::scheduleMarker,
// action Action::schedule) that carries its face: tag = the count, label =
// "processing", "count" or "none", address = "past" once every schedule of
// the message is over. The painter draws schedule_marker::paint() with the
// list's spinner turn.

#include "bubble/bubble_layout.h"
#include "schedule/schedule_marker.h"

namespace tixo::bubble {

// The face an element carries.
schedule::schedule_marker::Face scheduleFaceOf(const Element& element);

// The hint marker over the content's bottom-right corner, when the message
// shows one.
void placeScheduleHint(BubbleLayout& layout, const VekoChatBubble& b, const QRectF& content);

// The count marker under the content, 5 below it, at the outer side of the
// row (own messages at the right, others at the left). Answers the marker's
// bottom (top when there is none) and narrows [contentLeft, contentRight]
// to what the reactions pill beside it may take.
qreal placeScheduleCount(BubbleLayout& layout, const VekoChatBubble& b, bool hasLinkPreview, qreal top,
                         qreal& contentLeft, qreal& contentRight);

// What the marks of a message depend on, for the layout cache.
QString scheduleSignature(const ChatMessage& message);

}  // namespace tixo::bubble
