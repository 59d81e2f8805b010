// The holder's chat data: the public and personal lists and their
// rebuild, adding rooms, the look-ups, filing newly fetched messages, the
// read marks, the unread totals and the most recently changed room.

#include "api/http_helper.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/text_helpers.h"
#include "state/badge_provider.h"
#include "state/veko_interface_hooks.h"
#include "state/veko_interface_provider.h"
#include "state/veko_interface_provider_codes.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <limits>
#include <optional>
#include <utility>

using namespace tixo::state::holder_codes;

namespace {

// Strict order: two rooms with the same modifyDate are not newer than each other, so both the
// stable sort and the scan in getMostRecentlyUpdatedRoom keep the one that came first.
bool newerFirst(const RoomMainPtr& a, const RoomMainPtr& b) { return b->modifyDate < a->modifyDate; }

// A message code or read mark as a whole number; none when it is not one.
std::optional<qint64> codeNumber(const QString& code) {
  bool ok = false;
  // Surrounding spaces are accepted, so " 42 " gives 42. Empty text, letters or a value too large
  // for qint64 clear ok and give none, which callers must treat as "cannot compare", not as zero.
  const qint64 n = code.trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return n;
}

// A server read mark (a JSON integer or a decimal text) as a whole number.
std::optional<qint64> serverMark(const tixo::Json& value) {
  if (value.is_number_integer()) return value.get<qint64>();
  if (value.is_number_unsigned()) {
    const auto u = value.get<quint64>();
    if (u <= quint64(std::numeric_limits<qint64>::max())) return qint64(u);
    return std::nullopt;
  }
  // A text mark follows the same rules as a local one. Whatever is neither a whole number nor
  // text, such as a fraction, a boolean or null, ends as none.
  if (value.is_string()) return codeNumber(QString::fromStdString(value.get<std::string>()));
  return std::nullopt;
}

// Who has not read a new message yet: the room's members in member order,
// each once, without the sender and the logged-in user.
QStringList unreadsOf(const RoomMain& room, const QString& sender, const QString& me) {
  QStringList codes;
  for (const UserPtr& member : room.members) {
    // Members A, B, B, C with sender A and logged-in user C give just B. Empty member slots are
    // passed over.
    if (!member) continue;
    const QString& code = member->userCode;
    if (code == sender || code == me || codes.contains(code)) continue;
    codes.append(code);
  }
  return codes;
}

bool holdsMessage(const VekoChatData& chat, const QString& code) {
  return std::any_of(chat.messages.cbegin(), chat.messages.cend(),
                     [&code](const ChatMessagePtr& m) { return m && m->code == code; });
}

}  // namespace

// --- chat data ---

const QList<VekoChatDataPtr>& VEKO_INTERFACE_PROVIDER::getAllChatData() {
  // Rebuilds the joined list from the two source lists, which are pruned in place first, so a
  // deleted room leaves them for good. The room's own current type decides, so an entry whose room
  // has changed type is dropped too. The returned reference is to the member itself: the next
  // rebuild changes what the caller sees.
  chatDataAll.clear();
  chatDataPublic.removeIf([](const VekoChatDataPtr& e) {
    const RoomMainPtr room = e->roomInfo();
    return room->isDeleted || room->roomType != publicType();
  });
  chatDataPersonal.removeIf([](const VekoChatDataPtr& e) {
    const RoomMainPtr room = e->roomInfo();
    return room->isDeleted || room->roomType != personalType();
  });
  chatDataAll.reserve(chatDataPublic.size() + chatDataPersonal.size());
  chatDataAll.append(chatDataPublic.list());
  chatDataAll.append(chatDataPersonal.list());
  // Taken after the pruning, so the stamps describe the lists exactly as they were joined.
  // getChatDataByRoomCode compares them to decide whether another rebuild is due.
  builtFromPublic_ = chatDataPublic.revision();
  builtFromPersonal_ = chatDataPersonal.revision();
  return chatDataAll;
}

void VEKO_INTERFACE_PROVIDER::addChatData(ChatDataList& list, const QString& type, VekoChatDataPtr chatData,
                                          bool notify) {
  // A null entry or one of the other type is ignored without a signal. Because null never gets in
  // this way, the loops over these lists can dereference their entries.
  if (!chatData || chatData->roomType != type) return;
  const RoomMainPtr room = chatData->roomInfo();
  // The room is registered here as well because getMostRecentlyUpdatedRoom reads roomStructure and
  // not the chat lists.
  roomStructure.add(room);
  // The index has to be found before chatData is moved from. One room code keeps one entry: a
  // second add replaces the first at the same position. chatDataAll is not touched here and
  // follows at the next rebuild.
  const qsizetype at = list.indexOf(ChatDataList::roomCodeOf(*chatData));
  if (at >= 0) {
    list.replaceAt(at, std::move(chatData));
  } else {
    list.append(std::move(chatData));
  }
  if (notify) Q_EMIT changed();
}

void VEKO_INTERFACE_PROVIDER::addChatDataInPublic(VekoChatDataPtr chatData, bool notify) {
  addChatData(chatDataPublic, publicType(), std::move(chatData), notify);
}

void VEKO_INTERFACE_PROVIDER::addChatDataInPersonal(VekoChatDataPtr chatData, bool notify) {
  addChatData(chatDataPersonal, personalType(), std::move(chatData), notify);
}

QList<VekoChatDataPtr> VEKO_INTERFACE_PROVIDER::getChatDataByGroupCode(const QString& groupcode,
                                                                       bool update) {
  // Without update the answer comes from chatDataAll as last built, so entries added since are
  // absent. Rooms deleted in place since then are still skipped below.
  if (update) getAllChatData();
  QList<VekoChatDataPtr> found;
  for (const VekoChatDataPtr& e : std::as_const(chatDataAll)) {
    if (e->groupCode == groupcode && !e->roomInfo()->isDeleted) found.append(e);
  }
  return found;
}

VekoChatDataPtr VEKO_INTERFACE_PROVIDER::liveEntry(ChatDataList& list, const QString& roomcode,
                                                   const QString& type) {
  // The first pass may meet an entry whose room was deleted or changed type; the rebuild then
  // removes it and the second pass looks once more under the same code. Two passes bound the loop,
  // and a room that is still not usable gives null.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const VekoChatDataPtr entry = list.find(roomcode);
    if (!entry) return nullptr;
    const RoomMainPtr room = entry->roomInfo();
    if (!room->isDeleted && room->roomType == type) return entry;
    getAllChatData();  // drops it, as the rebuild before every look-up would
  }
  return nullptr;
}

VekoChatDataPtr VEKO_INTERFACE_PROVIDER::getChatDataByRoomCode(const QString& roomcode) {
  // The derived list is rebuilt when the lists changed since it was built;
  // rooms deleted in place are dropped when a look-up meets them. Either way
  // the answer is the entry a full rebuild would give first.
  if (chatDataPublic.revision() != builtFromPublic_ || chatDataPersonal.revision() != builtFromPersonal_) {
    getAllChatData();
  }
  // Public comes first, the order in which getAllChatData joins the lists, so a code present in
  // both yields the public entry.
  if (VekoChatDataPtr entry = liveEntry(chatDataPublic, roomcode, publicType())) return entry;
  return liveEntry(chatDataPersonal, roomcode, personalType());
}

// --- read marks and unread counts ---

QCoro::Task<QList<tixo::Json>> VEKO_INTERFACE_PROVIDER::setChatLastRead(QString roomcode, QString msgcode) {
  // A message the server has not stored yet has no read mark to store.
  if (tixo::foundation::lib_veko_data_foundation::isTemporaryCode(msgcode)) co_return QList<tixo::Json>{};
  const QString usercode = myCode();
  try {
    auto asking = apiClient->setChatLastRead(usercode, std::move(roomcode), std::move(msgcode));
    QList<tixo::Json> answer = co_await asking;
    co_return answer;
  } catch (const std::exception& e) {
    // A failed request is only logged. The caller gets an empty list, the same answer as for a
    // temporary code.
    tixoDebugPrint(QStringLiteral("setChatLastRead() failed: ") + QString::fromUtf8(e.what()));
  }
  co_return QList<tixo::Json>{};
}

int VEKO_INTERFACE_PROVIDER::getUnreadCountFromGroupCode(const QString& groupcode,
                                                         std::optional<VEKOROOMTYPE> roomtype, bool update) {
  // These two codes give 0 before any look-up, so no rebuild happens for them even with update
  // set.
  if (groupcode == addGroupCard() || groupcode == noCode()) return 0;
  // Left empty when no room type is asked for, and then both types count. Counts of 3, -1 and 2
  // add up to 5.
  std::optional<QString> wanted;
  if (roomtype) wanted = *roomtype == VEKOROOMTYPE::public_ ? publicType() : personalType();
  int total = 0;
  const QList<VekoChatDataPtr> rooms = getChatDataByGroupCode(groupcode, update);
  for (const VekoChatDataPtr& e : rooms) {
    if (e->roomInfo()->isDeleted || e->groupCode != groupcode) continue;
    if (wanted && e->roomType != *wanted) continue;
    const int count = e->getUnReadCount();
    if (count > 0) total += count;  // a negative count is never added
  }
  return total;
}

RoomMainPtr VEKO_INTERFACE_PROVIDER::getMostRecentlyUpdatedRoom(const QString& groupCode) {
  recentRoomBuffer.clear();
  recentRoomBuffer.reserve(roomStructure.personalRooms->size() + roomStructure.publicRooms->size());
  // Personal rooms go in ahead of public ones, which settles ties: with equal dates the personal
  // room is returned.
  recentRoomBuffer.append(roomStructure.personalRooms->rooms());
  recentRoomBuffer.append(roomStructure.publicRooms->rooms());
  if (groupCode == QLatin1String("all")) {
    if (recentRoomBuffer.isEmpty()) return nullptr;
    std::stable_sort(recentRoomBuffer.begin(), recentRoomBuffer.end(), newerFirst);
    return recentRoomBuffer.first();
  }
  RoomMainPtr newest;
  // One pass is enough for a single group. A later room replaces the held one only when strictly
  // newer, the same tie rule as the stable sort above; a group without rooms gives null.
  for (const RoomMainPtr& room : std::as_const(recentRoomBuffer)) {
    if (room->groupCode != groupCode) continue;
    if (!newest || newerFirst(room, newest)) newest = room;
  }
  return newest;
}

// --- more look-ups ---

void VEKO_INTERFACE_PROVIDER::addChatDriverToUserChatData(VekoChatDataPtr chatData) {
  if (!chatData) return;
  // A copy, since chatData is moved away below. The type is read from the room, while addChatData
  // checks the entry's own roomType, so the two must agree for the entry to be filed. A room of
  // neither type is dropped without a signal.
  const QString type = chatData->roomInfo()->roomType;
  if (type == publicType()) {
    addChatDataInPublic(std::move(chatData), true);
  } else if (type == personalType()) {
    addChatDataInPersonal(std::move(chatData), true);
  }
}

QList<VekoChatDataPtr> VEKO_INTERFACE_PROVIDER::getChatDataByGroupInfo(const GroupMain& group) {
  return getChatDataByGroupCode(group.groupCode, true);
}

QList<VekoChatDataPtr> VEKO_INTERFACE_PROVIDER::getPublicRoomChatDataForBox(const QString& groupcode) const {
  QList<VekoChatDataPtr> found;
  // Reads a list of its own: no rebuild happens here, and rooms marked deleted are not filtered
  // out.
  for (const VekoChatDataPtr& e : chatDataPublicForBox) {
    if (e->groupCode == groupcode) found.append(e);
  }
  return found;
}

// --- filing new messages ---

QCoro::Task<ChatMessageList> VEKO_INTERFACE_PROVIDER::messageUpdate(QString description) {
  const QString me = myCode();
  ChatMessageList fresh;
  try {
    auto updating = tixo::state::holder_hooks::updateChatMessagePool(me, description);
    // If the update fails, fresh stays empty: nothing is filed and no read marks are fetched, but
    // the badge step at the end still runs.
    fresh = co_await updating;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("messageUpdate() message pool update failed: ") +
                   QString::fromUtf8(e.what()));
  }

  // Blocked codes are gathered before anything is removed, because one code may occur twice with
  // only one copy marked. If the second copy of code 7 is blocked, the first goes as well. Null
  // messages leave in the same step, so the loops below can dereference freely.
  QSet<QString> blocked;
  for (const ChatMessagePtr& m : std::as_const(fresh)) {
    if (m && m->isBlocked) blocked.insert(m->code);
  }
  fresh.removeIf([&blocked](const ChatMessagePtr& m) { return !m || blocked.contains(m->code); });

  for (const ChatMessagePtr& message : std::as_const(fresh)) {
    // Looked up anew for each message, since an earlier one in this loop may have just added the
    // room. Two messages of an unknown room thus cause one fetch: the first creates the entry, the
    // second is appended to it.
    VekoChatDataPtr chat = getChatDataByRoomCode(message->roomcode);
    if (!chat) {
      auto asking = tixo::state::holder_hooks::getRoomByRoomCode(me, message->roomcode);
      const QList<RoomMainPtr> rooms = co_await asking;
      // The message stays in fresh, so it is still returned and its room still takes part in the
      // read mark step below.
      if (rooms.isEmpty() || !rooms.first()) continue;  // left unfiled
      // Another message of the room may have brought it in while we waited.
      chat = getChatDataByRoomCode(message->roomcode);
      if (!chat) {
        const RoomMainPtr room = rooms.first();
        // Must come before unreadsOf, which reads the room's members.
        room->memberSetupCompletion();
        message->editExtras().unreads = unreadsOf(*room, message->usercode, me);
        auto added = std::make_shared<VekoChatData>(VekoChatData::Init{.groupCode = room->groupCode,
                                                                       .messages = {message},
                                                                       .roomInfo = room,
                                                                       .roomType = room->roomType});
        if (room->roomType == publicType()) {
          addChatDataInPublic(std::move(added), true);
        } else if (room->roomType == personalType()) {
          addChatDataInPersonal(std::move(added), true);
        }
        // The message already went in through the entry's initial list, so the append below must
        // not run for it.
        continue;
      }
    }
    // Codes are compared as texts: a message never goes in twice under one
    // code.
    if (holdsMessage(*chat, message->code)) continue;
    message->editExtras().unreads = unreadsOf(*chat->roomInfo(), message->usercode, me);
    // Messages go in at the end in the order of fresh, without sorting. The all-read path of
    // update_ChatData_LastRead_ByRoomCode takes the last element as the newest.
    chat->messages.append(message);
  }

  if (!fresh.isEmpty()) {
    // Each room is listed once, so five messages in two rooms start two requests instead of five.
    QStringList rooms;
    for (const ChatMessagePtr& m : std::as_const(fresh)) {
      if (!rooms.contains(m->roomcode)) rooms.append(m->roomcode);
    }
    for (const QString& roomcode : std::as_const(rooms)) {
      // Started without waiting, so messageUpdate may return before the marks arrive. With
      // isAllRead false the call asks the server for the mark and does not sync the message pool
      // again.
      tixo::detach(update_ChatData_LastRead_ByRoomCode(roomcode, false, false, me),
                   QStringLiteral("messageUpdate update_ChatData_LastRead_ByRoomCode"));
    }
  }
  // No system badge on this platform; the call stays for the platforms that
  // have one.
  auto badge = setAppBadgeCount(description);
  co_await badge;
  co_return fresh;
}

// --- reading the read mark ---

QCoro::Task<QList<tixo::Json>> VEKO_INTERFACE_PROVIDER::update_ChatData_LastRead_ByRoomCode(
    QString roomcode, bool isAllRead, bool useNotify, QString userCode) {
  const QString me = myCode();
  if (isAllRead) {
    const VekoChatDataPtr chat = getChatDataByRoomCode(roomcode);
    if (!chat || chat->messages.isEmpty() || !chat->messages.back()) co_return QList<tixo::Json>{};
    const RoomMainPtr room = chat->roomInfo();
    const std::optional<qint64> mark = codeNumber(room->lastRead);
    const std::optional<qint64> newest = codeNumber(chat->messages.back()->code);
    // Without two numbers there is nothing to compare, so the mark stays as it is and no signal is
    // sent.
    if (!mark || !newest) co_return QList<tixo::Json>{};
    // Compared as numbers because text order would put "9" after "10". With the mark at 9 and the
    // newest message at 10, the mark becomes "10" without a sync.
    if (*mark < *newest) {
      room->lastRead = chat->messages.back()->code;
    } else {
      // The mark is on the newest held message already: newer ones may be
      // waiting on the server.
      try {
        auto syncing = tixo::state::holder_hooks::updateChatMessagePool(
            me, QStringLiteral("update_ChatData_LastRead_ByRoomCode()"));
        co_await syncing;
      } catch (const std::exception& e) {
        tixoDebugPrint(QStringLiteral("update_ChatData_LastRead_ByRoomCode() message sync failed: ") +
                       QString::fromUtf8(e.what()));
      }
      // Checked again because the list may have changed during the wait. After a failed sync this
      // still runs with whatever the list holds.
      if (!chat->messages.isEmpty() && chat->messages.back()) room->lastRead = chat->messages.back()->code;
    }
    if (useNotify) Q_EMIT changed();
    // Shaped like a server entry, with usercode and lastread, so callers can read both paths
    // alike. This path only changes the local mark; sending it is the work of setChatLastRead.
    tixo::Json mine = tixo::Json::object();
    mine["usercode"] = me.toStdString();
    mine["lastread"] = room->lastRead.toStdString();
    co_return QList<tixo::Json>{std::move(mine)};
  }

  QList<tixo::Json> marks;
  try {
    auto asking = apiClient->getChatLastReadByRoomCode(roomcode, userCode);
    marks = co_await asking;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("update_ChatData_LastRead_ByRoomCode() failed: ") +
                   QString::fromUtf8(e.what()));
  }
  // Looked up only after the wait, so an entry replaced in the meantime is not updated by mistake.
  // After a failed request marks is empty, yet the signal and the badge update below still happen
  // for a known room.
  const VekoChatDataPtr chat = getChatDataByRoomCode(roomcode);
  if (!chat) co_return QList<tixo::Json>{};
  const RoomMainPtr room = chat->roomInfo();
  for (const tixo::Json& entry : std::as_const(marks)) {
    if (!entry.is_object() || tixo::valueText(entry, "usercode") != me) continue;
    const auto value = entry.find("lastread");
    // An entry of the user without lastread changes nothing, but it still ends the search.
    if (value != entry.end()) {
      const std::optional<qint64> server = serverMark(*value);
      // The mark only moves forward. A stored mark that is not a number
      // counts as lower than any server value.
      const std::optional<qint64> local = codeNumber(room->lastRead);
      // With a local mark of 120, a server value of 118 is ignored and 125 is taken. A server
      // value that cannot be read as a number never replaces the local mark.
      if (server && (!local || *local < *server)) {
        // A text mark is stored just as the server sent it; a number is written out in decimal.
        room->lastRead =
            value->is_string() ? QString::fromStdString(value->get<std::string>()) : QString::number(*server);
      }
    }
    break;  // the first map of the user counts
  }
  if (useNotify) Q_EMIT changed();
  // Runs after the mark has been moved, and passes useNotify on so that a quiet call stays quiet
  // in the badge provider too.
  auto counting = Badgeprovider::instance().updateBddgeCount(
      QStringLiteral("update_ChatData_LastRead_ByRoomCode()"), BadgeCountOptions{.useNotify = useNotify});
  co_await counting;
  co_return marks;
}

// --- totals over all rooms ---

int VEKO_INTERFACE_PROVIDER::getUnReadFullCount(const QString& ignoreRoomCode) {
  int total = 0;
  // Works on chatDataAll as last built and does not rebuild it; only rooms deleted since are
  // skipped.
  for (const VekoChatDataPtr& e : std::as_const(chatDataAll)) {
    const RoomMainPtr room = e->roomInfo();
    if (room->isDeleted || room->roomCode == ignoreRoomCode) continue;
    const int count = e->getUnReadCount();
    if (count > 0) total += count;  // a negative count is never added
  }
  // The kept total leaves out the ignored room as well: with counts 4, 2 and 1 and the room
  // holding 2 ignored, both the member and the result are 5.
  unreadTotal = total;
  return total;
}

int VEKO_INTERFACE_PROVIDER::otherGroupsUnreads(const QString& currentGroupCode) {
  int total = 0;
  for (const VekoChatDataPtr& e : std::as_const(chatDataAll)) {
    // Same counting rule as getUnReadFullCount, but a whole group is left out and unreadTotal is
    // not changed.
    if (e->groupCode == currentGroupCode || e->roomInfo()->isDeleted) continue;
    const int count = e->getUnReadCount();
    if (count > 0) total += count;
  }
  return total;
}
