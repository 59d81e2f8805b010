/*
 * Turns the pool of chat entries into the rooms a screen shows, in steps that take and return
 * lists of pointers and leave the rooms unchanged: baseSelection() picks by group and room type,
 * orderRooms() drops deleted rooms and sorts, searchRooms() narrows by words. The steps do not
 * call one another, so the caller chains them. Each skips null entries and entries without a room
 * by itself, except that an empty search text hands base back untouched.
 */
#include "chatlist/chat_list_rules.h"

#include "foundation/chosung.h"
#include "foundation/date_format.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace tixo::chatlist::chat_list {

QString presenceRoomCode(VEKOROOMTYPE type) {
  return type == VEKOROOMTYPE::public_ ? QString::fromUtf16(kPublicChatListPresence)
                                       : QString::fromUtf16(kPersonalChatListPresence);
}

bool isOnChatList(const tixo::Json& presence) {
  if (!presence.is_object()) return false;
  const auto it = presence.find("roomcode");
  // The kind is checked before get(), so a missing roomcode or one that is no string answers
  // false.
  if (it == presence.end() || !it->is_string()) return false;
  const QString code = QString::fromStdString(it->get<std::string>());
  return code == QString::fromUtf16(kPublicChatListPresence) ||
         code == QString::fromUtf16(kPersonalChatListPresence);
}

QList<VekoChatDataPtr> baseSelection(const ChatDataList& pool, const QString& groupCode, VEKOROOMTYPE type) {
  QList<VekoChatDataPtr> out;
  out.reserve(pool.size());
  for (const VekoChatDataPtr& chat : pool) {
    if (!chat) continue;
    const RoomMainPtr& room = chat->storedRoomInfo();
    if (!room) continue;
    const bool publicRoom = room->roomType == QLatin1String("1");
    if (type == VEKOROOMTYPE::public_) {
      if (chat->groupCode == groupCode && publicRoom) out.append(chat);
    } else if ((chat->groupCode == groupCode && !publicRoom) ||
               (chat->groupCode == QLatin1String("0") && room->privateType == QLatin1String("1"))) {
      out.append(chat);
    }
  }
  return out;
}

namespace {

// The sort key of one room, computed once per ordering: reading a date text
// is far dearer than comparing two numbers.
struct Keyed {
  VekoChatDataPtr chat;
  bool hasMessages = false;
  tixo::DateTime newest;
};

void orderPart(std::vector<Keyed>& part) {
  std::stable_sort(part.begin(), part.end(), [](const Keyed& a, const Keyed& b) {
    if (a.hasMessages != b.hasMessages) return a.hasMessages;  // rooms without messages go last
    // Two rooms without messages compare equal, so stable_sort keeps their incoming order; their
    // newest was never read from a message and must not decide.
    if (!a.hasMessages) return false;
    return b.newest < a.newest;
  });
}

}  // namespace

QList<VekoChatDataPtr> orderRooms(const QList<VekoChatDataPtr>& rooms) {
  std::vector<Keyed> pinned;
  std::vector<Keyed> unpinned;
  for (const VekoChatDataPtr& chat : rooms) {
    if (!chat || !chat->storedRoomInfo() || chat->storedRoomInfo()->isDeleted) continue;
    Keyed k{chat, !chat->messages.isEmpty(), {}};
    if (k.hasMessages)
      k.newest = foundation::lib_veko_data_foundation::GetDateTimeFromString(chat->recentMessageTime());
    (chat->storedRoomInfo()->pined ? pinned : unpinned).push_back(std::move(k));
  }
  orderPart(pinned);
  orderPart(unpinned);
  QList<VekoChatDataPtr> out;
  out.reserve(qsizetype(pinned.size() + unpinned.size()));
  for (const Keyed& k : pinned) out.append(k.chat);
  for (const Keyed& k : unpinned) out.append(k.chat);
  return out;
}

QString roomSearchText(const RoomMain& room) {
  QString text = room.displayRoomName + room.roomName + room.overrideRoomName + room.memberNameText;
  for (const UserPtr& member : room.members)
    if (member) text += member->searching_table;
  return text.toLower();
}

namespace {

struct SearchEntry {
  VekoChatDataPtr chat;
  QString roomText;
  QString initialsText;  // the lower-cased member-name text
  QString messageText;
};

void appendUnique(QList<VekoChatDataPtr>& out, QSet<const VekoChatData*>& seen, const VekoChatDataPtr& chat) {
  if (!seen.contains(chat.get())) {
    seen.insert(chat.get());
    out.append(chat);
  }
}

}  // namespace

// Room texts and messages are two separate selections, and each must match every word by itself.
// For "kim plan", a room with kim only in a member name and plan only in a message shows in
// neither.
QList<VekoChatDataPtr> searchRooms(const QList<VekoChatDataPtr>& base, const QString& text) {
  if (text.isEmpty()) return base;
  std::vector<SearchEntry> entries;
  entries.reserve(size_t(base.size()));
  QSet<const VekoChatData*> seenBase;
  for (const VekoChatDataPtr& chat : base) {
    if (!chat || !chat->storedRoomInfo() || seenBase.contains(chat.get())) continue;
    seenBase.insert(chat.get());
    const RoomMain& room = *chat->storedRoomInfo();
    // Joining the messages lets the words of a search lie in different messages of one room.
    QString messages;
    for (const ChatMessagePtr& m : chat->messages)
      if (m) messages += m->message;
    entries.push_back({chat, roomSearchText(room), room.memberNameText.toLower(), messages.toLower()});
  }
  // Indexes into entries; each word narrows both selections in turn.
  std::vector<size_t> byRoom(entries.size());
  // entries does not change from here on, so the indexes stay valid; erase_if keeps their order,
  // which carries the order of base into the result.
  for (size_t i = 0; i < entries.size(); ++i) byRoom[i] = i;
  std::vector<size_t> byMessage = byRoom;
  // A text of blanks alone splits into empty words, so all entries stay, in the order of base and
  // without repeats.
  const QStringList words = text.split(QLatin1Char(' '));
  for (const QString& word : words) {
    if (word.isEmpty()) continue;  // an empty word matches every room
    const QString lower = word.toLower();
    std::erase_if(byRoom, [&](size_t i) {
      const SearchEntry& e = entries[i];
      return !e.roomText.contains(lower) && !CHO_HANGUL::matchesByCho(e.initialsText, lower);
    });
    std::erase_if(byMessage, [&](size_t i) { return !entries[i].messageText.contains(lower); });
  }
  QList<VekoChatDataPtr> out;
  QSet<const VekoChatData*> seen;
  for (size_t i : byRoom) appendUnique(out, seen, entries[i].chat);
  for (size_t i : byMessage) appendUnique(out, seen, entries[i].chat);
  return out;
}

}  // namespace tixo::chatlist::chat_list
