#pragma once
// The chat bubble as a list of laid-out elements: one message's date pill,
// avatar and name, tail, bubble ground, text, reply preview, picture, link
// card, status labels, failed row and last-read line, each a rectangle in
// row coordinates with what it draws and the action a tap on it runs.
//
// layoutBubble() decides the message's kind and places the elements for a
// row width; paintBubble() (bubble_paint.h) draws them; hitTest() finds the
// element under a point. The list keeps one layout per message and width and
// lays out only the rows it shows.
//
// Kinds are added by adding element kinds with their painter and a content
// builder (bubble_layout.cpp: buildContent); nothing else changes: the row
// around the content (pill, sender, tail, status, failed row, last-read
// line) is the same for every kind.

#include "bubble/bubble_inputs.h"
#include "bubble/bubble_text.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace tixo::bubble {

class PictureSource;

enum class ElementKind : quint8 {
  searchFrame,     // the row's search-hit ground
  datePill,        // capsule with the calendar icon; label = the date text
  avatar,          // the sender's round picture; address
  text,            // a TextBlock in color
  markdown,        // a MarkdownBlock (phones)
  tail,            // the bubble's tail; color, mirrored when tag = 1
  ground,          // the bubble's rounded ground with its shadow; color, transparent for emoji-only
  divider,         // a 1-high line; color
  replyPanel,      // the reply preview's panel ground (black over pictures); color
  thumb,           // a small rounded picture; address, placeholder ring, default profile picture on error
  icon,            // one of the bubble's drawings; label = name, color
  pictureFrame,    // the picture's dark frame with its shadow; corners
  picture,         // a network picture; address; scaled to cover its rect; ring while loading
  svgPicture,      // an SVG drawing; address; 100 x 100 contained, broken-image icon on failure
  gifPicture,      // an animated GIF; address (or local file)
  gifBadge,        // the GIF mark over a picture
  linkGround,      // the link card's rounded white body; color = picture ground
  linkPicture,     // the link card's picture (cover) or its placeholder with the link icon
  spinner,         // the failed row's ring
  button,          // a text button; text
  systemLine,      // cube icon and text; text
  fileCard,        // an attachment's card ground; label = its kind list, tag = its index there
  fileThumb,       // a file card's thumbnail (tag 1: a PDF page, shown from its top)
  fileBadge,       // a file card's round kind glyph; label = icon, color; tag 1 rings it
  boxCard,         // the place of a box message's card (a widget the list lays over it)
  boxProgress,     // a box message's answer bar; label = "total,answered,unread", tag 1 on the own side
  shareButton,     // the round share button
  reactionPill,    // the reactions' pill ground (bubble_reactions.h)
  reactionCheck,   // the check-mark reaction: a white check in a filled circle
  welcomePicture,  // the welcome block's drawing
  scheduleMarker,  // the schedule hint or count marker (bubble_schedule.h)
};

enum class Action : quint8 {
  none,
  profile,         // onProfileTap
  fullView,        // onFullView
  openMedia,       // onOpenMedia
  fileOpen,        // a file card's tap (bubble_attachment.h)
  fileFirst,       // its first button: "저장" / "열기"
  fileSecond,      // its second button: "다른 이름으로 저장" / "파일보기"
  openBox,         // a box message's status block: the box's check screen
  scrollToParent,  // onScrollToParent with the parent
  retry,           // onRetry (while not processing)
  remove,          // onDelete
  openLink,        // the link card: its address
  share,           // the share flow
  selectText,      // the message text: selection on desktop
  menu,            // a long press or right click opens the action menu
  reactions,       // the reactions' pill: who reacted with what
  schedule,        // the schedule marker: the message's schedule extraction
};

// Corners of a rounded rectangle that are rounded.
enum Corner : quint8 {
  kTopLeft = 1,
  kTopRight = 2,
  kBottomLeft = 4,
  kBottomRight = 8,
  kAllCorners = 15,
  kTopCorners = kTopLeft | kTopRight,
  kBottomCorners = kBottomLeft | kBottomRight,
};

struct Element {
  ElementKind kind = ElementKind::ground;
  Action action = Action::none;
  QRectF rect;  // row coordinates
  QColor color;
  qreal radius = 0;
  quint8 corners = kAllCorners;
  // Moves with a swipe (the bubble row and the link card do; the pill and
  // the last-read line do not).
  bool swipes = true;
  bool shadow = false;
  int tag = 0;
  QString address;
  QString label;
  std::shared_ptr<TextBlock> text;
  std::shared_ptr<MarkdownBlock> markdown;
};

// What a layout reads besides the bubble's inputs.
struct BubbleEnv {
  PictureSource* pictures = nullptr;  // none: every picture shows its placeholder
  bool desktop = true;                // selectable text, double tap replies
  // The newest message has a 16-high gap under it.
  bool isNewest = false;
};

struct BubbleLayout {
  qreal width = 0;
  qreal height = 0;
  std::vector<Element> elements;
  // The picture addresses the geometry depends on: their arrival lays the
  // row out again.
  QStringList addresses;
  // The message text's element, -1 when none (selection, double tap).
  int textElement = -1;
  // A row wider than the list entry is drawn scaled down as a whole about
  // this point (its side's outer edge).
  qreal rowScale = 1;
  QPointF scaleOrigin;
  // What the layout was made for.
  bool isExceedMaxLines = false;
  bool isEmojiOnly = false;
  bool isMine = false;
  ContentKind kind = ContentKind::text;

  // The topmost element with an action under the point (row coordinates,
  // before any swipe), or null.
  const Element* hitTest(const QPointF& point) const;
  // The element under the point whatever its action, or null.
  const Element* elementAt(const QPointF& point) const;
  // Maps a row point into the scaled row's own coordinates.
  QPointF unscale(const QPointF& point) const;
};

// Lays one message out for a list row of that width.
BubbleLayout layoutBubble(const VekoChatBubble& bubble, const BubbleEnv& env, qreal rowWidth);

// The long-text rule: the text needs more than 25 lines at size 14 in a
// width of contentWidth - 10.
bool isExceedMaxLines(const QString& text, double contentWidth);

}  // namespace tixo::bubble
