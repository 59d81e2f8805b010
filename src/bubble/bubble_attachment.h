#pragma once
// The file cards of a chat bubble: one card per attached file that is not a
// picture (sound, video, document, archive, program, anything else), with
// its kind glyph, name, size label and, for videos and PDF documents, a
// thumbnail; on desktops two buttons ("저장" / "다른 이름으로 저장" until the
// file was saved, then "열기" / "파일보기").
//
// Where a message's file was saved is remembered per message (one record for
// all its cards) under the preference "chat_FileCache_<room>_<message>" and
// in the message's cached file. A save goes into the downloads folder under
// the safe form of the sender's file name (a name clash gets " (n)"), or
// where the save dialog says. Opening hands the file to the system's default
// application, except for program and script kinds, which are only shown in
// their folder: nothing received in a chat is ever run.
//
// buildAttachmentBlocks() lays the cards out for the bubble; the list runs a
// card's tap and buttons through runAttachmentAction(), which reports back
// through the relayout callback whenever what the card shows changed.

#include "bubble/bubble_layout.h"
#include "foundation/json.h"
#include "models/model_chat_message.h"

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class QPainter;
class QWidget;

namespace tixo::bubble {

// --- what a card shows ---
// The size text: Mb, Kb or b with one decimal (no decimal for b), halves
// rounded away from zero; 0 bytes read "0.0Kb", a size that is not a number
// "NaN".
QString attachmentSizeText(double bytes);
// "용량: " and the size text of "infomation"."filesize" (a missing or
// non-numeric size counts as 0).
QString attachmentSizeLabel(const tixo::Json& entry);
// The sender's file name without folder and extension; empty without a record.
QString attachmentDisplayName(const tixo::Json& entry);
// "infomation"."extension" upper-cased; empty without one.
QString attachmentExtension(const tixo::Json& entry);
// The file name to save under: "infomation"."filename", else the entry's
// "filename"; "download" when neither is there.
QString attachmentFileName(const tixo::Json& entry);

// A kind's glyph (a bubble icon name) and colour.
struct AttachmentLook {
  QString icon;
  QColor color;
};
AttachmentLook attachmentLook(const QString& contentKind);
// The thumbnail of a video or a PDF document on the API server; empty for
// every other entry.
QString attachmentThumbnailAddress(const tixo::Json& entry);
// What the thumbnail area shows when its picture cannot be had (the server
// made no poster of the video, or no first page of the PDF): the kind's own
// glyph on the card's ground, so that nobody takes the file for a person.
void paintThumbPlaceholder(QPainter& painter, const QRectF& area, bool pdf);
// Whether a card's entry is opened or only shown in its folder.
bool attachmentIsLaunchable(const QString& path, const QString& contentKind);

// --- where the message's file was saved ---
struct SavedFileState {
  bool cached = false;
  // The saved copy, or the default save target (the downloads folder and
  // the file name) when nothing is saved; empty when there is neither.
  QString path;
};
// Reads the record (and the message's cached file), drops one whose file
// has gone.
SavedFileState savedFileState(ChatMessage& message, const tixo::Json& entry);
// Records the path as the message's saved file when a file is there, else
// drops the record.
void recordCachedAttachmentfile(ChatMessage& message, const QString& path);
// A download started from one of the message's cards is running.
bool isDownloadingAttachment(const ChatMessage& message);

// --- the bubble's blocks ---
struct AttachmentBlocks {
  std::vector<Element> elements;
  QSizeF size;
  QStringList addresses;
};
// One row per content kind (SOUND, VIDEO, DOCUMENT, ARCHIVE, EXECUTEABLE,
// UNDEFINED), its cards side by side, W wide each; the rows stacked.
AttachmentBlocks buildAttachmentBlocks(const VekoChatBubble& bubble, const BubbleEnv& env, qreal W);

// The card's entry of an element (its content kind is in label, its index
// in that kind's list in tag); none when the element names no entry.
std::optional<tixo::Json> attachmentEntryOf(const ChatMessage& message, const Element& element);

// --- what a card does ---
struct AttachmentContext {
  // The message's layout changed (saved state, progress ring).
  std::function<void()> relayout;
  // Where failure snacks are shown.
  QPointer<QWidget> anchor;
  // Videos on phones: the media viewer after the download.
  std::function<void()> openMedia;
  bool desktop = true;
};
// Runs the card's tap (fileOpen) or button (fileFirst,
// fileSecond) for the message; ends when the work ended.
QCoro::Task<> runAttachmentAction(ChatMessagePtr message, Element element, AttachmentContext context);

// Opens a saved file of the message (or shows a program in its folder),
// once at a time per message; false when nothing took it.
QCoro::Task<bool> openSavedAttachment(ChatMessagePtr message, QString path, QString contentKind);
// Shows the saved file in the file manager; false (logged, with a snack at
// the anchor) when that failed.
QCoro::Task<bool> revealSavedAttachment(QString path, QPointer<QWidget> anchor);

}  // namespace tixo::bubble
