#pragma once
// VekoChatBubble: what the room's list item builder hands one chat bubble
// (the message, its grouping inputs and the room's nine callbacks), and the
// bubble's pure rules: its scale and content width, which content a message
// shows, when the tail shows, the link card's colour and footer, the picture
// kinds, the reply preview's title.
//
// The bubble is a value: the list paints it through a BubbleLayout
// (bubble_layout.h) and hit-tests the layout to decide which callback runs.
// The room decides what each callback does; the bubble never changes the
// room's lists itself.

#include "foundation/date_time.h"
#include "models/model_chat_message.h"
#include "models/model_emotion.h"
#include "models/model_user.h"

#include <QColor>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tixo::bubble {

// The room's answers, in the order the room hands them on. Each takes the
// bubble's own message, except onScrollToParent, which takes the answered
// message of the reply preview.
struct VekoChatBubbleCallbacks {
  std::function<void(const ChatMessagePtr&)> onOpenMedia;  // only for messages with images or videos
  std::function<void(const ChatMessagePtr&)> onNotice;
  std::function<void(const ChatMessagePtr&)> onProfileTap;
  std::function<void(const ChatMessagePtr&)> onFullView;
  std::function<void(const ChatMessagePtr&)> onReplyEvent;
  std::function<void(const ChatMessagePtr&)> onScrollToParent;
  std::function<void(const ChatMessagePtr&)> onDelete;
  std::function<void(const ChatMessagePtr&)> onRetry;
  std::function<void(const ChatMessagePtr&)> onUnfocus;
};
using CallbacksPtr = std::shared_ptr<const VekoChatBubbleCallbacks>;

// "pass": the room shows no time label under the message.
inline const QString kNoTimeLabel = QStringLiteral("pass");

// One bubble's inputs, in the order the bubble takes them.
struct VekoChatBubble {
  QString imageFile;  // the "file" of the first image, or empty
  QString timeLabel;  // kNoTimeLabel for none
  bool isFailed = false;
  bool isLastRead = false;
  bool isMine = false;
  double screenWidth = 0;
  QString key;  // "msgCode:" + code; kept, never read
  ChatMessagePtr chatMessage;
  CallbacksPtr callbacks;
  // The room gives onOpenMedia only for messages with images or videos.
  bool hasOpenMedia = false;
  UserPtr senderUser;
  ChatMessagePtr parentMessage;
  // The answered message's sender (from the pool, retired members included;
  // the placeholder user when unknown), for the reply preview.
  UserPtr parentSender;
  std::optional<tixo::DateTime> previousDateTime;  // the older neighbour's, shifted like the labels
  QString senderThumbUrl;
  bool gifplayTimeFlag = false;
  bool isSearchedItem = false;
  bool isSameUserMessage = false;
  // The message's reactions, one group per symbol, as the reaction holder
  // summarises them when the bubble is built.
  QList<EmotionGroup> reactionSummary;
};

// --- geometry ---
// The base content width before scaling: 268 x 0.97.
inline constexpr double kBaseContentWidth = 268 * 0.97;
// clamp(screenWidth / 420, 0.5, 1.0).
double bubbleScale(double screenWidth);
// kBaseContentWidth x bubbleScale: the widest any content may be.
double contentWidthFor(double screenWidth);

// --- what a message shows ---
enum class ContentKind {
  image,        // the first image only: no text, no other attachments
  attachments,  // one block per non-image content kind
  text,         // the text bubble, with the reply preview when there is a parent
  box,          // a linked box message: its box card (bubble_box.h)
};
// The non-image attachment kinds a message has, in the order their blocks
// stand: SOUND, VIDEO, DOCUMENT, ARCHIVE, EXECUTEABLE, UNDEFINED.
QStringList attachmentKindsOf(const ChatMessage& message);
ContentKind contentKindOf(const ChatMessage& message, const QString& imageFile);

// The text is one to three emoji and nothing else (each a surrogate pair).
bool isOnlyEmoji(const QString& text);

// The other side's tail shows for a message that is not own, has no image,
// is not emoji-only and carries no video, when it opens a group (not the
// same sender, or its time shows).
bool showsOtherTail(const VekoChatBubble& b, bool emojiOnly);
// The own side's tail: own, time shown, no image, no other attachment, not
// emoji-only.
bool showsOwnTail(const VekoChatBubble& b, bool emojiOnly);
// Name and avatar show on the other side when the message opens a group.
bool showsSender(const VekoChatBubble& b);
// The gap above the bubble row: 2.5 inside a group, else 10.
double rowTopGap(const VekoChatBubble& b);
// Media, files and boxes have a share button beside them.
bool showsShareButton(const VekoChatBubble& b);

// --- the date pill ---
// The pill's text when the message opens a day (its older neighbour is of
// another day, or there is none), else empty. Times are the labels' times
// (read, plus 9 hours).
QString datePillText(const ChatMessage& message, const std::optional<tixo::DateTime>& previousDateTime);

// --- the link card ---
// The picture kind: the last dot-separated part of "thumbimage" upper-cased
// ("" when there is none).
QString linkPictureKind(const tixo::Json& link);
// The edge colour from "image"."edge" when r, g, b and a are all numbers
// (fractions cut, low 8 bits kept); none otherwise.
std::optional<QColor> linkEdgeColor(const tixo::Json& link);
// The picture area's ground: the edge colour when its alpha is above 250,
// else white.
QColor linkPictureGround(const std::optional<QColor>& edge);
// "thumbimage" when it is an absolute http or https address, else empty.
QString linkPictureAddress(const tixo::Json& link);
// "homepage" without a leading http(s):// and then a leading "www.".
QString linkFooterText(const tixo::Json& link);
QString linkTitle(const tixo::Json& link);
QString linkDescription(const tixo::Json& link);

// --- pictures of a message ---
// The first image's "infomation"."extension" upper-cased; "NULL" when the
// record has no extension; none without a record.
std::optional<QString> pictureKindOf(const ChatMessage& message);
// The GIF's still or moving address: "file" while it plays, its
// "thumb_w256" otherwise; none when empty.
std::optional<QString> gifDisplayAddress(const ChatMessage& message, bool gifplayTimeFlag);
// The time of the message read as UTC (a zone-less text is a UTC wall clock)
// plus 20 s lies after now: animated pictures play only then. False for an
// empty or unreadable time.
bool gifPlayTimeFlagOf(const ChatMessage& message);

// --- the reply preview ---
// The answered message's first image's "thumb_w128", or empty.
QString parentPictureAddress(const ChatMessage& parent);
// The link title when the parent's first link has one, else its text; line
// breaks as blanks.
QString replyTitleText(const ChatMessage& parent);

// The text of a JSON member, "" when absent or not text.
QString jsonText(const tixo::Json& map, const char* key);

}  // namespace tixo::bubble
