// The room structure's load and merge, and the alignment of the chat-data
// lists with it.

#include "state/model_room_pool.h"

#include "api/http_helper.h"
#include "foundation/clock.h"
#include "foundation/debug_channels.h"
#include "foundation/in_turn.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "models/model_room_record.h"
#include "models/model_veko_chat_data.h"
#include "models/record_error.h"
#include "state/veko_interface_provider.h"
#include "store/read_ahead.h"
#include "store/store_schema.h"
#include "store/veko_database_helper.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace tixo::models::model_room {

namespace {

using room_types::personalType;
using room_types::publicType;

QString dateText(const std::optional<tixo::DateTime>& date) {
  return date ? date->toString() : QStringLiteral("null");
}

// The room of one veko_room row; none for a row whose data is null. Throws
// tixo::RecordError for data that is not a JSON object.
RoomMainPtr roomOfRow(const tixo::Json& row) {
  if (!row.is_object()) throw tixo::RecordError("a veko_room row is not a map");
  const auto it = row.find("data");
  if (it == row.end() || it->is_null()) return nullptr;
  const std::string text = it->is_string() ? it->get_ref<const std::string&>() : tixo::jsonText(*it);
  const tixo::JsonDocument doc = tixo::JsonDocument::parse(std::string_view(text));
  if (!doc.ok()) throw tixo::RecordError("data is not JSON: " + doc.error().toStdString());
  if (!doc.root().isMap()) throw tixo::RecordError("data is not a JSON object");
  return RoomMain::fromJson(doc.root());
}

// Text per parsed chunk of the room table: a few hundred rooms.
constexpr std::size_t kRoomChunkBytes = 256 * 1024;

// Rooms of one chunk of "data" texts, read without their members (they come
// from the user pool, on the UI thread). A text that is not a JSON object
// ends the chunk with its error: it fails the whole load.
struct RoomSlice {
  QList<RoomMainPtr> rooms;
  std::optional<QString> error;
  std::size_t rows = 0;
};

RoomSlice parseRoomRows(const tixo::store::TextRows& rows, const RoomMain::ReadContext& context) {
  RoomSlice out;
  out.rows = rows.rows();
  out.rooms.reserve(qsizetype(rows.rows()));
  tixo::JsonReader reader;
  for (std::size_t i = 0; i < rows.rows(); ++i) {
    if (rows.isNull(i, 0)) continue;
    const tixo::JsonView root = reader.parse(rows.text(i, 0));
    if (!reader.ok()) {
      out.error = QStringLiteral("data is not JSON: ") + reader.error();
      break;
    }
    if (!root.isMap()) {
      out.error = QStringLiteral("data is not a JSON object");
      break;
    }
    out.rooms.append(RoomMain::fromJson(root, context));
  }
  return out;
}

using RoomsAhead = tixo::store::ReadAhead<RoomSlice>;

std::shared_ptr<RoomsAhead>& pendingRoomRead() {
  static std::shared_ptr<RoomsAhead> p;
  return p;
}

// The stored rooms from the read-ahead: nothing when there was none or it
// cannot be used; an empty list for an empty table; an error text when a row
// does not make a room.
struct AheadRooms {
  QList<RoomMainPtr> rooms;
  std::optional<QString> error;
  std::size_t rows = 0;  // rows read, rooms or not
};
QCoro::Task<std::optional<AheadRooms>> takeRoomReadAhead() {
  std::shared_ptr<RoomsAhead> ahead = std::exchange(pendingRoomRead(), nullptr);
  if (!ahead) co_return std::nullopt;
  auto taking = RoomsAhead::take(std::move(ahead));
  std::optional<std::vector<RoomSlice>> slices = co_await taking;
  if (!slices) co_return std::nullopt;
  AheadRooms out;
  for (RoomSlice& slice : *slices) {
    out.rows += slice.rows;
    out.rooms.append(std::move(slice.rooms));
    if (slice.error) {
      out.error = std::move(slice.error);
      break;
    }
  }
  co_return std::optional<AheadRooms>(std::move(out));
}

// The codes of the groups the user has.
QSet<QString> userGroupCodes(const VEKO_INTERFACE_PROVIDER& holder) {
  QSet<QString> codes;
  codes.reserve(holder.userGroups.size());
  for (const GroupMainPtr& g : holder.userGroups) {
    if (g) codes.insert(g->groupCode);
  }
  return codes;
}

// The key of a (room code, group code) pair.
QString pairKey(const QString& roomCode, const QString& groupCode) {
  return roomCode + QChar(0x1f) + groupCode;
}

// Deletes the local data of the chat data whose room left `rooms` (of the
// list's type; rooms of groups the user no longer has are left alone) and
// removes those entries from `list`. The entries are looked up by room code
// before each deletion and removed as that very entry after it, so changes
// to the list during the wait cannot shift the removal to another entry.
QCoro::Task<> removeDeparted(ChatDataList& list, RoomListPtr rooms, QString type, QSet<QString> groups,
                             QString failureLabel) {
  const QList<VekoChatDataPtr> snapshot = list.list();
  QStringList departed;
  for (const VekoChatDataPtr& entry : snapshot) {
    if (!entry) continue;
    const RoomMainPtr room = entry->getRoomInfo();
    const RoomMainPtr held = rooms->find(room->roomCode);
    const bool inStructure = held && held->roomType == type;
    if (!inStructure && groups.contains(room->groupCode)) departed << room->roomCode;
  }
  for (const QString& code : std::as_const(departed)) {
    const qsizetype at = list.indexOf(code);
    if (at < 0) continue;
    const VekoChatDataPtr entry = list.at(at);
    try {
      auto removing = entry->removeChatData();
      co_await removing;
      list.removeIf([&entry](const VekoChatDataPtr& e) { return e == entry; });
    } catch (const std::exception& e) {
      tixoDebugPrint(failureLabel + QString::number(list.size()) + QStringLiteral(" removeAt: ") +
                     QString::number(at) + QStringLiteral(" ") + QString::fromUtf8(e.what()));
    }
  }
}

// The rooms of `rooms` in the user's groups that no entry of `list` holds
// (same room code and group code), in list order.
QList<RoomMainPtr> roomsWithoutChatData(ChatDataList& list, const RoomList& rooms,
                                        const QSet<QString>& groups) {
  QSet<QString> held;
  held.reserve(list.size());
  for (const VekoChatDataPtr& entry : list) {
    if (!entry) continue;
    const RoomMainPtr room = entry->getRoomInfo();
    held.insert(pairKey(room->roomCode, room->groupCode));
  }
  QList<RoomMainPtr> out;
  for (const RoomMainPtr& room : rooms) {
    if (!room || !groups.contains(room->groupCode)) continue;
    if (!held.contains(pairKey(room->roomCode, room->groupCode))) out.append(room);
  }
  return out;
}

}  // namespace

// --- the structure ---

RoomMainStructure mergeFetchedRooms(RoomMainStructure& target, const QList<RoomMainPtr>& fetched) {
  auto publicList = std::make_shared<RoomList>();
  auto personalList = std::make_shared<RoomList>();
  for (const RoomMainPtr& room : fetched) {
    if (!room) continue;
    if (room->roomType == publicType()) {
      publicList->append(room);
    } else if (room->roomType == personalType()) {
      personalList->append(room);
    }
  }
  RoomMainStructure structure(personalList, publicList);
  target.combine(structure);
  return structure;
}

QCoro::Task<RoomMainStructure> getRoomStructure(QString usercode, GetRoomStructureOptions options) {
  // One sync at a time: a later one takes its mark after the earlier merged,
  // and its answer, which the service made later, is merged last.
  static InTurn syncs;
  auto taking = syncs.take();
  const InTurn::Turn turn = co_await taking;
  const qint64 started = tixo::clock::monotonicMs();
  auto loading = initTimeSetup(options.isLaunchTime, options.isLoginTime);
  co_await loading;

  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  std::optional<tixo::DateTime> since;
  if (const RoomMainPtr newest = holder.getMostRecentlyUpdatedRoom(options.groupCode))
    since = newest->modifyDate;

  tixo::api::HttpHelper helper;
  auto fetching = helper.getRoom3(usercode, since, options.enable_update, options.groupCode,
                                  options.isLaunchTime, options.isLoginTime);
  const QList<RoomMainPtr> rooms = co_await fetching;

  RoomMainStructure fetched = mergeFetchedRooms(holder.roomStructure, rooms);
  tixoDebugPrint(QStringLiteral("getRoomStructure() modifyDate: ") + dateText(since) +
                 QStringLiteral(" results: ") + QString::number(rooms.size()) +
                 QStringLiteral("개 duration: ") + QString::number(tixo::clock::monotonicMs() - started) +
                 QStringLiteral("ms"));
  co_return fetched;
}

void readAheadStoredRooms() {
  if (pendingRoomRead()) return;
  RoomMain::ReadContext context = RoomMain::ReadContext::current();
  context.pickMembers = false;
  pendingRoomRead() = RoomsAhead::start(
      QString::fromLatin1(tixo::store::table::room), {QStringLiteral("data")}, QStringLiteral("roomcode ASC"),
      kRoomChunkBytes, [context](const tixo::store::TextRows& rows) { return parseRoomRows(rows, context); });
}

void dropStoredRoomsReadAhead() { pendingRoomRead().reset(); }

QCoro::Task<> initTimeSetup(bool isLaunchTime, bool isLoginTime) {
  if (!isLaunchTime && !isLoginTime) co_return;
  QList<RoomMainPtr>& stored = STORED_ROOMINFO_LIST();
  QList<RoomMainPtr> read;

  auto taking = takeRoomReadAhead();
  std::optional<AheadRooms> ahead = co_await taking;
  if (ahead) {
    if (ahead->rows == 0) co_return;
    stored.clear();
    if (ahead->error) {
      tixoDebugPrint(QStringLiteral("ERROR:  getRoomStructure() rowsroomsStoredRoommains.process: ") +
                     *ahead->error);
      co_return;
    }
    read = std::move(ahead->rooms);
    // Their members as a read on the UI thread would have picked them now.
    for (const RoomMainPtr& room : std::as_const(read)) room->pickMembers();
  } else {
    VekoDatabaseHelper::Rows rows;
    try {
      auto reading = VekoDatabaseHelper::instance().queryAllRows(
          QString::fromLatin1(tixo::store::table::room), QStringLiteral("roomcode ASC"));
      rows = co_await reading;
    } catch (const std::exception& e) {
      tixoDebugPrint(QStringLiteral("ERROR:  getRoomStructure() queryAllRows: ") +
                     QString::fromUtf8(e.what()));
      co_return;
    }
    if (rows.empty()) co_return;

    stored.clear();
    read.reserve(qsizetype(rows.size()));
    try {
      for (const tixo::Json& row : rows) {
        if (RoomMainPtr room = roomOfRow(row)) read.append(std::move(room));
      }
    } catch (const std::exception& e) {
      tixoDebugPrint(QStringLiteral("ERROR:  getRoomStructure() rowsroomsStoredRoommains.process: ") +
                     QString::fromUtf8(e.what()));
      co_return;
    }
  }
  std::stable_sort(read.begin(), read.end(),
                   [](const RoomMainPtr& a, const RoomMainPtr& b) { return a->modifyDate < b->modifyDate; });
  stored = read;

  auto personalList = std::make_shared<RoomList>();
  auto publicList = std::make_shared<RoomList>();
  for (const RoomMainPtr& room : std::as_const(read)) {
    if (room->roomType == personalType()) personalList->append(room);
    if (room->roomType == publicType()) publicList->append(room);
  }
  VEKO_INTERFACE_INSTANCE().roomStructure.set(RoomMainStructure(personalList, publicList));
}

// --- chat data ---

QCoro::Task<> postProcessRoomStructure() {
  const qint64 started = tixo::clock::monotonicMs();
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  const QSet<QString> groups = userGroupCodes(holder);

  auto publicRemoval =
      removeDeparted(holder.chatDataPublic, holder.roomStructure.publicRooms, publicType(), groups,
                     QStringLiteral("ERROR model_room.postProcessRoomStructure.publicUserChatData.count: "));
  co_await publicRemoval;
  const QList<RoomMainPtr> newPublic =
      roomsWithoutChatData(holder.chatDataPublic, *holder.roomStructure.publicRooms, groups);

  auto personalRemoval =
      removeDeparted(holder.chatDataPersonal, holder.roomStructure.personalRooms, personalType(), groups,
                     QStringLiteral("ERROR personalUserChatData.count: "));
  co_await personalRemoval;
  const QList<RoomMainPtr> newPersonal =
      roomsWithoutChatData(holder.chatDataPersonal, *holder.roomStructure.personalRooms, groups);

  // The pool's messages of the new rooms, gathered in one pass (pool order).
  QHash<QString, ChatMessageList> messagesOf;
  for (const RoomMainPtr& room : newPublic) messagesOf.insert(room->roomCode, {});
  for (const RoomMainPtr& room : newPersonal) messagesOf.insert(room->roomCode, {});
  if (!messagesOf.isEmpty()) {
    for (const ChatMessagePtr& m : std::as_const(holder.messagePool)) {
      if (!m) continue;
      const auto it = messagesOf.find(m->roomcode);
      if (it != messagesOf.end()) it->append(m);
    }
  }

  QList<RoomMainPtr> noted = newPublic;
  noted.append(newPersonal);
  for (const RoomMainPtr& room : std::as_const(noted)) {
    auto chatData = std::make_shared<VekoChatData>(VekoChatData::Init{
        .groupCode = room->groupCode,
        .messages = messagesOf.value(room->roomCode),
        .roomInfo = room,
        .roomType = room->roomType,
    });
    room->memberSetupCompletion();
    if (room->roomType == publicType()) {
      holder.addChatDataInPublic(chatData, true);
    } else if (room->roomType == personalType()) {
      holder.addChatDataInPersonal(chatData, true);
    }
  }
  tixoDebugPrint(QStringLiteral("processAfterRoomStructure() duration: ") +
                 QString::number(tixo::clock::monotonicMs() - started) + QStringLiteral("ms"));
}

// --- public rooms for box sharing ---

RoomMainPtr getMostRecentlyUpdatedPublicRoomInfo(const QString& groupcode) {
  ChatDataList& list = VEKO_INTERFACE_INSTANCE().chatDataPublicForBox;
  if (list.isEmpty()) return nullptr;
  list.removeIf([](const VekoChatDataPtr& e) { return !e || e->getRoomInfo()->isDeleted; });
  RoomMainPtr newest;
  for (const VekoChatDataPtr& entry : list) {
    if (entry->groupCode != groupcode) continue;
    const RoomMainPtr room = entry->getRoomInfo();
    if (!newest || newest->modifyDate < room->modifyDate) newest = room;
  }
  return newest;
}

QCoro::Task<bool> getUpdatedPublicRooms(QString groupcode) {
  ChatDataList& list = VEKO_INTERFACE_INSTANCE().chatDataPublicForBox;
  std::optional<tixo::DateTime> since;
  if (!list.isEmpty()) {
    if (const RoomMainPtr newest = getMostRecentlyUpdatedPublicRoomInfo(groupcode))
      since = newest->modifyDate;
  }

  tixo::api::HttpHelper helper;
  auto fetching = helper.getUpdatedPublicRooms(groupcode, since);
  const QList<RoomMainPtr> rooms = co_await fetching;
  tixoDebugPrint(QStringLiteral("=====> getUpdatedPublicRooms() ") + QString::number(rooms.size()) +
                 QLatin1Char(' ') + dateText(since));

  for (const RoomMainPtr& room : rooms) {
    if (!room) continue;
    const qsizetype at = list.indexOf(room->roomCode);
    if (at >= 0 && room->isDeleted) {
      list.removeAt(at);
    } else if (at < 0) {
      list.append(std::make_shared<VekoChatData>(VekoChatData::Init{
          .groupCode = room->groupCode, .messages = {}, .roomInfo = room, .roomType = room->roomType}));
    } else {
      const VekoChatDataPtr entry = list.at(at);
      entry->groupCode = room->groupCode;
      entry->setRoomInfo(room);
      entry->messages = ChatMessageList{};
      entry->roomType = room->roomType;
    }
  }
  co_return !rooms.isEmpty();
}

}  // namespace tixo::models::model_room
