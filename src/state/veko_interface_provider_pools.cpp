// The holder's groups, user pool, chat data, read marks and unread counts.

#include "api/http_helper.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/text_helpers.h"
#include "models/model_user_hooks.h"
#include "state/veko_interface_provider.h"
#include "store/store_schema.h"
#include "store/veko_database_helper.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace {

const QString& publicType() {
  static const QString t = QStringLiteral("1");
  return t;
}

const QString& personalType() {
  static const QString t = QStringLiteral("2");
  return t;
}

const QString& noCode() {
  static const QString t = QStringLiteral("0");
  return t;
}

// The group list's "add a group" card, which holds no rooms.
const QString& addGroupCard() {
  static const QString t = QStringLiteral("add_group");
  return t;
}

bool newerFirst(const RoomMainPtr& a, const RoomMainPtr& b) { return b->modifyDate < a->modifyDate; }

}  // namespace

// --- groups and the user pool ---

QString VEKO_INTERFACE_PROVIDER::myCode() const { return userinfo ? userinfo->userCode : noCode(); }

GroupMainPtr VEKO_INTERFACE_PROVIDER::fnCurrentGroupInfo() {
  if (!currentGroupInfo) {
    setCurrentGroupInfo(GroupMain::fromJson(tixo::Json{{"grouptype", "default"}, {"groupcode", "0"}}));
  }
  for (const GroupMainPtr& g : userGroups) {
    if (g && g->groupCode == currentGroupInfo->groupCode) {
      currentGroupInfo = g;
      break;
    }
  }
  return currentGroupInfo;
}

void VEKO_INTERFACE_PROVIDER::setCurrentGroupInfo(GroupMainPtr group) {
  if (!group) return;
  currentGroupInfo = std::move(group);
  for (const GroupMainPtr& g : userGroups) {
    if (g && g->groupCode == currentGroupInfo->groupCode) {
      if (g != currentGroupInfo) g->setGroupData(*currentGroupInfo);
      break;
    }
  }
}

UserPtr VEKO_INTERFACE_PROVIDER::PickUserFromPool(const QString& groupcode, const QString& usercode,
                                                  bool withretired) {
  if (groupcode == noCode() && usercode != noCode() && usercode == myCode() && accountUser) {
    return accountUser;
  }
  if (UserPtr pooled = userPool.pick(groupcode, usercode, withretired)) return pooled;
  return model_hooks::placeholderUser(groupcode, usercode);
}

QCoro::Task<> VEKO_INTERFACE_PROVIDER::recordToUserPool(UserPtr user) {
  if (!user) co_return;
  // Other members' e-mail addresses are never kept, in memory or on disk.
  if (user->userCode != myCode()) user->userEmail.clear();
  const QString key = UserPool::key(user->groupCode, user->userCode);
  tixo::Json row = tixo::Json::object();
  row["usercode"] = key.toStdString();
  row["data"] = tixo::jsonText(user->toJson());
  auto writing =
      databaseHelper->insert(QString::fromLatin1(tixo::store::table::userpool), key, std::move(row));
  const qint64 written = co_await writing;
  if (written < 0) tixoDebugLOCALDB(QStringLiteral("recordToUserPool(): row not written: ") + key);
}

// --- chat data ---

const QList<VekoChatDataPtr>& VEKO_INTERFACE_PROVIDER::getAllChatData() {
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
  builtFromPublic_ = chatDataPublic.revision();
  builtFromPersonal_ = chatDataPersonal.revision();
  return chatDataAll;
}

void VEKO_INTERFACE_PROVIDER::addChatData(ChatDataList& list, const QString& type, VekoChatDataPtr chatData,
                                          bool notify) {
  if (!chatData || chatData->roomType != type) return;
  const RoomMainPtr room = chatData->roomInfo();
  roomStructure.add(room);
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
  if (update) getAllChatData();
  QList<VekoChatDataPtr> found;
  for (const VekoChatDataPtr& e : std::as_const(chatDataAll)) {
    if (e->groupCode == groupcode && !e->roomInfo()->isDeleted) found.append(e);
  }
  return found;
}

VekoChatDataPtr VEKO_INTERFACE_PROVIDER::liveEntry(ChatDataList& list, const QString& roomcode,
                                                   const QString& type) {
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
  if (VekoChatDataPtr entry = liveEntry(chatDataPublic, roomcode, publicType())) return entry;
  return liveEntry(chatDataPersonal, roomcode, personalType());
}

// --- read marks and unread counts ---

QCoro::Task<QList<tixo::Json>> VEKO_INTERFACE_PROVIDER::setChatLastRead(QString roomcode, QString msgcode) {
  // A message the server has not stored yet has no read mark to store.
  if (lib_veko_data_foundation::isTemporaryCode(msgcode)) co_return QList<tixo::Json>{};
  const QString usercode = myCode();
  try {
    auto asking = apiClient->setChatLastRead(usercode, std::move(roomcode), std::move(msgcode));
    QList<tixo::Json> answer = co_await asking;
    co_return answer;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("setChatLastRead() failed: ") + QString::fromUtf8(e.what()));
  }
  co_return QList<tixo::Json>{};
}

int VEKO_INTERFACE_PROVIDER::getUnreadCountFromGroupCode(const QString& groupcode,
                                                         std::optional<VEKOROOMTYPE> roomtype, bool update) {
  if (groupcode == addGroupCard() || groupcode == noCode()) return 0;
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
  recentRoomBuffer.append(roomStructure.personalRooms->rooms());
  recentRoomBuffer.append(roomStructure.publicRooms->rooms());
  if (groupCode == QLatin1String("all")) {
    if (recentRoomBuffer.isEmpty()) return nullptr;
    std::stable_sort(recentRoomBuffer.begin(), recentRoomBuffer.end(), newerFirst);
    return recentRoomBuffer.first();
  }
  RoomMainPtr newest;
  for (const RoomMainPtr& room : std::as_const(recentRoomBuffer)) {
    if (room->groupCode != groupCode) continue;
    if (!newest || newerFirst(room, newest)) newest = room;
  }
  return newest;
}
