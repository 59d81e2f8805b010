#include "state/room_notice_rules.h"

#include "api/download_names.h"
#include "domain/display_names.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/text_helpers.h"

#include <QUrl>

#include <algorithm>

namespace tixo::chatroom {

namespace {

QString textOf(const tixo::Json& map, const char* key) {
  if (!map.is_object()) return QString();
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return QString();
  return tixo::valueText(*it);
}

std::string js(const QString& text) { return text.toStdString(); }

template <typename Place>
NoticeList listOf(const QList<RoomNotice>& notices, const MessageLookup& message, const OwnerLookup& owner,
                  bool withThumb, Place place) {
  NoticeList list;
  for (const RoomNotice& n : notices) {
    if (n.state == kNoticeDeleted) continue;
    const ChatMessagePtr m = message ? message(n.msgcode) : nullptr;
    if (!m) continue;  // a notice of a message the room has not loaded
    UserPtr who = owner ? owner(n.usercode) : nullptr;
    if (!who) who = std::make_shared<User>();
    place(list, noticeEntryOf(n, *m, std::move(who), withThumb));
  }
  return list;
}

void frontWhenPosted(NoticeList& list, NoticeEntry entry) {
  if (entry.isPosted()) {
    list.prepend(std::move(entry));
  } else {
    list.append(std::move(entry));
  }
}

}  // namespace

NoticeEntry noticeEntryOf(const RoomNotice& notice, const ChatMessage& message, UserPtr owner,
                          bool withThumb) {
  NoticeEntry e;
  e.articlecode = notice.articlecode;
  e.msgcode = notice.msgcode;
  e.usercode = notice.usercode;
  const ChatMessage::Extras& x = message.extras();
  if (!x.linkdatas.empty()) e.link = textOf(x.linkdatas.front(), "url");
  if (!x.attachedImages.empty()) {
    e.image = textOf(x.attachedImages.front(), "file");
    if (withThumb) e.thumb = textOf(x.attachedImages.front(), "thumb_w128");
  }
  if (e.image.isEmpty() && !x.linkdatas.empty()) e.image = textOf(x.linkdatas.front(), "thumbimage");
  e.description = notice.override.isEmpty() ? message.message : notice.override;
  e.owner = std::move(owner);
  e.time = notice.modifydate;
  e.contents = notice;
  return e;
}

NoticeList roomNoticeList(const QList<RoomNotice>& notices, const MessageLookup& message,
                          const OwnerLookup& owner) {
  NoticeList list = listOf(notices, message, owner, true, frontWhenPosted);
  std::stable_sort(list.begin(), list.end(),
                   [](const NoticeEntry& a, const NoticeEntry& b) { return a.time < b.time; });
  return list;
}

NoticeList screenNoticeList(const QList<RoomNotice>& notices, const MessageLookup& message,
                            const OwnerLookup& owner) {
  return listOf(notices, message, owner, false, frontWhenPosted);
}

int pinnedIndex(const NoticeList& list) {
  for (int i = 0; i < list.size(); ++i) {
    if (list[i].isPosted()) return i;
  }
  return -1;
}

bool isGifAddress(const QString& address) {
  const QString path = QUrl(address).path();
  const QString segment = (path.isEmpty() ? address : path).section(QLatin1Char('/'), -1);
  const qsizetype dot = segment.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return false;
  return segment.mid(dot).toUpper().contains(QLatin1String("GIF"));
}

QString cardText(const QString& text) {
  if (text.size() <= kCardTextLength) return text;
  // A cut inside a surrogate pair would leave half a character.
  qsizetype cut = kCardTextLength;
  if (text.at(cut - 1).isHighSurrogate()) --cut;
  return text.left(cut) + QStringLiteral("...");
}

QString bannerText(const QString& text) {
  QString out = text;
  out.replace(QLatin1String("\r\n"), QLatin1String(" "));
  out.replace(QLatin1Char('\n'), QLatin1Char(' '));
  out.replace(QLatin1Char('\r'), QLatin1Char(' '));
  return out;
}

QString shownNoticeImage(const QString& image) {
  if (image.contains(QLatin1String("favicon")))
    return foundation::lib_veko_data_foundation::errorImageAlterUrl();
  return image;
}

bool cardShowsImage(const QString& image) {
  return !image.isEmpty() && !image.contains(QLatin1String("favicon"));
}

tixo::Json noticeMediaItem(const NoticeEntry& entry, const std::optional<QString>& cachedfile) {
  tixo::Json item = tixo::Json::object();
  item["from"] = "CHAT";
  item["msgcode"] = js(entry.contents.msgcode.isEmpty() ? entry.msgcode : entry.contents.msgcode);
  item["usercode"] = js(entry.contents.usercode.isEmpty() ? entry.usercode : entry.contents.usercode);
  item["userinfomation"] = js(getUserNameFromInfomation(entry.owner));
  item["index"] = 0;
  item["file"] = js(entry.image);
  item["cachedfile"] = cachedfile ? tixo::Json(js(*cachedfile)) : tixo::Json(nullptr);
  item["time"] = js(entry.time);
  return item;
}

QString sharedPictureName(const QString& authorName, const QString& timeText) {
  QString author = authorName;
  for (QChar& c : author) {
    if (c == QLatin1Char('/') || c == QLatin1Char('\\')) c = QLatin1Char('_');
  }
  return api::dio_helper::safeBaseName(QStringLiteral("TIXO_") + author + QStringLiteral("_[") + timeText +
                                       QStringLiteral("].png"))
      .normalized(QString::NormalizationForm_C);
}

QList<ArticleMenuRow> articleMenuRows(Articletype type, const NoticeEntry* entry, const QString& myCode) {
  QList<ArticleMenuRow> rows;
  rows.append({QStringLiteral("copy"), QStringLiteral("복사하기"), QStringLiteral("content_copy")});
  const bool notice = type == Articletype::notification && entry;
  const QString state = notice ? entry->contents.state : QString();
  if (notice && state == kNoticeTakenDown)
    rows.append(
        {QStringLiteral("set_notification"), QStringLiteral("재공지하기"), QStringLiteral("bookmark_add")});
  if (notice && state == kNoticePosted)
    rows.append({QStringLiteral("remove_notification"), QStringLiteral("공지 내리기"),
                 QStringLiteral("bookmark_remove")});
  rows.append(
      {QStringLiteral("share"), getLocalizedLabel(QStringLiteral("share")), QStringLiteral("share_upload")});
  if (notice && entry->contents.usercode == myCode)
    rows.append(
        {QStringLiteral("delete_notification"), QStringLiteral("삭제하기"), QStringLiteral("delete")});
  return rows;
}

QString stateOfMenuValue(const QString& value) {
  if (value == QLatin1String("set_notification")) return kNoticePosted;
  if (value == QLatin1String("remove_notification")) return kNoticeTakenDown;
  if (value == QLatin1String("delete_notification")) return kNoticeDeleted;
  return QString();
}

}  // namespace tixo::chatroom
