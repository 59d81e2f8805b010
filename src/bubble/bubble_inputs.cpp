/*
 * Derives from one message, its link record and its grouping inputs the small decisions the row
 * layout draws by: scale, content kind, tails, gaps, addresses and titles. The functions keep no
 * changing state between calls, so they can run in any order. JSON fields are type-checked before
 * they are read, mostly through jsonText, so a missing or odd field becomes an empty value instead
 * of an exception. Only gifPlayTimeFlagOf depends on the clock, so its answer for the same message
 * changes with time.
 */
#include "bubble/bubble_inputs.h"

#include "foundation/checked_number.h"
#include "foundation/date_format.h"
#include "foundation/text_helpers.h"
#include "foundation/url_helpers.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace tixo::bubble {

namespace {

using models::model_chat_message::kContentArchive;
using models::model_chat_message::kContentDocument;
using models::model_chat_message::kContentExecutable;
using models::model_chat_message::kContentSound;
using models::model_chat_message::kContentUndefined;
using models::model_chat_message::kContentVideo;

// The order the attachment blocks stand in.
const QStringList& blockOrder() {
  static const QStringList order{kContentSound,   kContentVideo,      kContentDocument,
                                 kContentArchive, kContentExecutable, kContentUndefined};
  return order;
}

// The pointer leads into the message's own list and holds only while that list is unchanged; null
// stands for an empty list.
const tixo::Json* firstOf(const ChatMessage::EntryList& list) {
  return list.empty() ? nullptr : &list.front();
}

// A number of the edge map, fractions cut; none for anything else.
std::optional<int> edgeNumber(const tixo::Json& edge, const char* key) {
  const auto it = edge.find(key);
  if (it == edge.end() || !it->is_number()) return std::nullopt;
  const std::optional<std::int64_t> v = tixo::checkedInt64(it->get<double>());
  if (!v) return std::nullopt;
  // Masking keeps each channel within the 0 to 255 that QColor accepts: 300 becomes 44 and -1
  // becomes 255.
  return int(*v & 0xFF);
}

}  // namespace

QString jsonText(const tixo::Json& map, const char* key) {
  if (!map.is_object()) return {};
  const auto it = map.find(key);
  // The type test must come before get, which throws for a null or a number; such a member reads
  // as empty here.
  if (it == map.end() || !it->is_string()) return {};
  return QString::fromStdString(it->get<std::string>());
}

// A 360 wide screen gives about 0.857; 420 and wider give 1.0, 210 and narrower 0.5.
double bubbleScale(double screenWidth) { return std::clamp(screenWidth / 420.0, 0.5, 1.0); }

double contentWidthFor(double screenWidth) { return kBaseContentWidth * bubbleScale(screenWidth); }

QStringList attachmentKindsOf(const ChatMessage& message) {
  QStringList kinds;
  // Walking the fixed order, not the message's own, lists each kind at most once and keeps the
  // blocks in the same order for every message.
  for (const QString& kind : blockOrder()) {
    if (!message.attachmentsOfKind(kind).empty()) kinds << kind;
  }
  return kinds;
}

ContentKind contentKindOf(const ChatMessage& message, const QString& imageFile) {
  // The image is tested first, so a message with both an image and files counts as an image. Box
  // is not returned here: layoutBubble sets it once the link is known.
  if (!imageFile.isEmpty()) return ContentKind::image;
  if (!attachmentKindsOf(message).isEmpty()) return ContentKind::attachments;
  return ContentKind::text;
}

bool isOnlyEmoji(const QString& text) { return foundation::lib_veko_data_foundation::isOnlyEmoji2(text); }

bool showsOtherTail(const VekoChatBubble& b, bool emojiOnly) {
  if (b.isMine || !b.imageFile.isEmpty() || emojiOnly) return false;
  if (b.isSameUserMessage && b.timeLabel == kNoTimeLabel) return false;
  // Of the attachments only videos drop the tail on this side, while showsOwnTail drops it for
  // each non-image kind.
  return !b.chatMessage || b.chatMessage->extras().attachedVideos.empty();
}

bool showsOwnTail(const VekoChatBubble& b, bool emojiOnly) {
  if (!b.isMine || b.timeLabel == kNoTimeLabel || !b.imageFile.isEmpty() || emojiOnly) return false;
  return !b.chatMessage || attachmentKindsOf(*b.chatMessage).isEmpty();
}

bool showsSender(const VekoChatBubble& b) {
  // This group test is the exact opposite of the one in rowTopGap, so a row with name and avatar
  // gets the gap of 10.
  return !b.isMine && (!b.isSameUserMessage || b.timeLabel != kNoTimeLabel);
}

double rowTopGap(const VekoChatBubble& b) {
  return b.timeLabel == kNoTimeLabel && b.isSameUserMessage ? 2.5 : 10.0;
}

bool showsShareButton(const VekoChatBubble& b) {
  // Box messages are not recognised here; layoutBubble adds their button by the layout's kind.
  if (!b.imageFile.isEmpty()) return true;
  return b.chatMessage && !attachmentKindsOf(*b.chatMessage).isEmpty();
}

QString datePillText(const ChatMessage& message, const std::optional<tixo::DateTime>& previousDateTime) {
  const tixo::DateTime t = foundation::lib_veko_data_foundation::GetDateTimeFromString(message.utctime());
  if (previousDateTime) {
    const tixo::DateTime::Fields a = t.fields();
    const tixo::DateTime::Fields b = previousDateTime->fields();
    // Only the calendar day counts: 23:59 and 00:01 differ, two times on one day do not. Both
    // times must carry the same shift, or the pill moves to the wrong message.
    if (a.year == b.year && a.month == b.month && a.day == b.day) return {};
  }
  return foundation::lib_veko_data_foundation::vekoChatDateFormat(t);
}

QString linkPictureKind(const tixo::Json& link) {
  const QString thumb = jsonText(link, "thumbimage");
  if (thumb.isEmpty()) return {};
  // A text without a dot comes back whole, upper-cased.
  return thumb.split(u'.').last().toUpper();
}

std::optional<QColor> linkEdgeColor(const tixo::Json& link) {
  if (!link.is_object()) return std::nullopt;
  const auto image = link.find("image");
  if (image == link.end() || !image->is_object()) return std::nullopt;
  const auto edge = image->find("edge");
  if (edge == image->end() || !edge->is_object()) return std::nullopt;
  const auto r = edgeNumber(*edge, "r");
  const auto g = edgeNumber(*edge, "g");
  const auto b = edgeNumber(*edge, "b");
  const auto a = edgeNumber(*edge, "a");
  // One missing channel gives up the whole colour, so no half-read colour reaches the card.
  if (!r || !g || !b || !a) return std::nullopt;
  return QColor(*r, *g, *b, *a);
}

QColor linkPictureGround(const std::optional<QColor>& edge) {
  if (edge && edge->alpha() > 250) return *edge;
  return Qt::white;
}

QString linkPictureAddress(const tixo::Json& link) {
  const QString thumb = jsonText(link, "thumbimage");
  return foundation::lib_veko_data_web::isValidUrl(thumb) ? thumb : QString();
}

QString linkFooterText(const tixo::Json& link) {
  static const QRegularExpression scheme(QStringLiteral("^https?://"));
  QString home = jsonText(link, "homepage");
  home.remove(scheme);
  if (home.startsWith(QLatin1String("www."))) home.remove(0, 4);
  return home;
}

QString linkTitle(const tixo::Json& link) { return jsonText(link, "title"); }

QString linkDescription(const tixo::Json& link) { return jsonText(link, "description"); }

std::optional<QString> pictureKindOf(const ChatMessage& message) {
  const tixo::Json* first = firstOf(message.extras().attachedImages);
  if (!first || !first->is_object()) return std::nullopt;
  const auto info = first->find("infomation");
  if (info == first->end() || !info->is_object()) return std::nullopt;
  const auto ext = info->find("extension");
  // "NULL" is a real answer, different from none: the image record exists but names no usable
  // extension.
  if (ext == info->end() || ext->is_null()) return QStringLiteral("NULL");
  if (ext->is_string()) {
    QString text = QString::fromStdString(ext->get<std::string>()).toUpper();
    // ".gif" and "gif" both become "GIF", the form the layout compares with.
    if (text.startsWith(u'.')) text.remove(0, 1);
    return text;
  }
  return QStringLiteral("NULL");
}

std::optional<QString> gifDisplayAddress(const ChatMessage& message, bool gifplayTimeFlag) {
  const tixo::Json* first = firstOf(message.extras().attachedImages);
  if (!first) return std::nullopt;
  // The two addresses don't stand in for each other: a missing still gives none even when "file"
  // is there.
  const QString address = jsonText(*first, gifplayTimeFlag ? "file" : "thumb_w256");
  if (address.isEmpty()) return std::nullopt;
  return address;
}

bool gifPlayTimeFlagOf(const ChatMessage& message) {
  const QString time = message.utctime();
  if (time.isEmpty()) return false;
  try {
    const tixo::DateTime sent = foundation::lib_veko_data_foundation::parseToUtc(time);
    // A message sent at 12:00:00 counts as recent until 12:00:20. One stamped ahead of the local
    // clock counts as recent too.
    return sent.add(std::chrono::seconds(20)).isAfter(tixo::DateTime::now());
  } catch (const tixo::DateTimeParseError&) {
    return false;  // a time that does not read is not a recent one
  }
}

QString parentPictureAddress(const ChatMessage& parent) {
  const tixo::Json* first = firstOf(parent.extras().attachedImages);
  // An empty result makes the reply preview fall back to the sender's picture.
  return first ? jsonText(*first, "thumb_w128") : QString();
}

QString replyTitleText(const ChatMessage& parent) {
  const tixo::Json* link = firstOf(parent.extras().linkdatas);
  const QString title = link ? jsonText(*link, "title") : QString();
  // An empty title counts as no title, so the preview then shows the parent's message text.
  return foundation::lib_veko_data_foundation::removeNewLines(title.isEmpty() ? parent.message : title);
}

}  // namespace tixo::bubble
