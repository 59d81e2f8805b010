#pragma once
// The rules of room notices that need no screen: the notice entry the room
// and the notice list share, the two ways of ordering them (the room pins
// the oldest posted notice; the list shows the last posted one first), the
// pinned entry, the card and banner texts, the media item a notice picture
// opens, the shared picture's file name and the rows of the article menu.
//
// A notice record (RoomNotice) is what the server keeps; a notice entry is
// the room's view of one notice whose message is loaded in the room.

#include "models/model_chat_message.h"
#include "models/model_room_main.h"
#include "models/model_user.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tixo::chatroom {

// The two kinds of article the article sheet shows, in this order.
enum class Articletype { message, notification };

inline const QString kNoticePosted = QStringLiteral("Y");
inline const QString kNoticeTakenDown = QStringLiteral("N");
inline const QString kNoticeDeleted = QStringLiteral("D");

// Per-room preference names of the pinned banner (name_group_room).
inline const QString kNoticeEnabledPref = QStringLiteral("notice_enabled");
inline const QString kNoticeVisiblePref = QStringLiteral("notice_visible");
inline const QString kNoticeArticleCodePref = QStringLiteral("notice_articlecode");

// The card shows this many characters of a notice's text.
inline constexpr qsizetype kCardTextLength = 100;

struct NoticeEntry {
  QString articlecode;
  QString msgcode;
  QString usercode;
  // The url of the message's first link preview, else empty.
  QString link;
  // The message's first picture, else the first link preview's picture.
  QString image;
  // The first picture's 128-wide thumbnail (the room's entries only).
  QString thumb;
  // The notice's override text when it has one, else the message's text.
  QString description;
  UserPtr owner;
  // The notice's modify date, as the server wrote it.
  QString time;
  // The notice record; its modifydate is also `time`.
  RoomNotice contents;

  bool isPosted() const { return contents.state == kNoticePosted; }
};
using NoticeList = QList<NoticeEntry>;
// The one list the room holds and hands to the notice list screen, which
// refills it in place.
using NoticeListPtr = std::shared_ptr<NoticeList>;

using MessageLookup = std::function<ChatMessagePtr(const QString& msgcode)>;
using OwnerLookup = std::function<UserPtr(const QString& usercode)>;

// The entry of a notice of that message; withThumb for the room's entries.
NoticeEntry noticeEntryOf(const RoomNotice& notice, const ChatMessage& message, UserPtr owner,
                          bool withThumb);

// The room's list: deleted notices and those whose message is not loaded
// left out, posted ones put first, then all sorted by their modify date
// (oldest first; equal dates keep that order).
NoticeList roomNoticeList(const QList<RoomNotice>& notices, const MessageLookup& message,
                          const OwnerLookup& owner);
// The notice list screen's list: the same entries (without thumbnails),
// unsorted: posted notices first, the last posted one of the answer at the
// front, then the others in the answer's order.
NoticeList screenNoticeList(const QList<RoomNotice>& notices, const MessageLookup& message,
                            const OwnerLookup& owner);

// The position of the first posted entry (the pinned notice), or -1.
int pinnedIndex(const NoticeList& list);

// The upper-cased extension of the address's last path segment contains
// "GIF" (query and fragment ignored).
bool isGifAddress(const QString& address);

// The card's text: the first 100 characters and "..." when it is longer.
QString cardText(const QString& text);
// The banner's text: every line break a blank.
QString bannerText(const QString& text);

// The picture's address as the sheet and the card show it: an address
// naming a site's favicon gives the fallback picture's address instead.
QString shownNoticeImage(const QString& image);
// The card shows the picture only when it is not empty and names no favicon.
bool cardShowsImage(const QString& image);

// The one media item a notice picture opens in the media viewer: the
// message's code, the author's code and display name, index 0, the picture,
// the message's cached file when given (the banner passes the pool's; the
// sheet and the card pass none) and the notice's time.
tixo::Json noticeMediaItem(const NoticeEntry& entry, const std::optional<QString>& cachedfile);

// The file name of a shared notice picture: "TIXO_" + the author's name +
// "_[" + the time text + "].png", reduced to a safe base name so that it
// always names one file directly in the folder.
QString sharedPictureName(const QString& authorName, const QString& timeText);

// One row of the article action menu.
struct ArticleMenuRow {
  QString value;  // "copy", "set_notification", "remove_notification", "share", "delete_notification"
  QString label;
  QString icon;  // the icon's resource stem
};
// The rows for an article (entry null in message mode) as the logged-in
// user `myCode` sees them: copy; post again for a taken-down notice; take
// down for a posted one; share; delete for the notice's own author.
QList<ArticleMenuRow> articleMenuRows(Articletype type, const NoticeEntry* entry, const QString& myCode);

// The new state a menu value asks for ("" for copy and share).
QString stateOfMenuValue(const QString& value);

}  // namespace tixo::chatroom
