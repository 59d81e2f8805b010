/*
 * Builds the schedule pages from typed route arguments, supplies the lists they show, and hands an
 * edited schedule back to the code that opened the editor. The open functions push argument
 * structs on the navigator, and the factories registered by installScheduleScreens turn those into
 * widgets. Because a push returns no result, editSchedule opens a numbered slot first, sends its
 * id along with the page and then waits on it. The slot table is shared state: open adds an entry,
 * settle fills it and wait removes it. Unsaved schedules take a separate path, as JSON text in the
 * preferences keyed by room and message.
 */
#include "schedule/schedule_screens.h"

#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "foundation/preferences_keys.h"
#include "models/model_group.h"
#include "models/model_room_main.h"
#include "models/model_veko_chat_data.h"
#include "schedule/schedule_edit_screen.h"
#include "schedule/schedule_latch.h"
#include "schedule/schedule_list_all_screen.h"
#include "schedule/schedule_list_screen.h"
#include "state/schedule_interface_provider.h"
#include "state/veko_interface_provider.h"
#include "widgets/navigator.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <exception>
#include <memory>

namespace tixo::schedule::schedule_screens {

namespace {

// Inverse of barTypeName, since the route arguments carry the bar type as text. An empty or
// unknown name falls back to grouplist_home, which leads to the unfiltered lists.
VekoAppBarType barTypeOf(const QString& name) {
  if (name == QLatin1String("chatList")) return VekoAppBarType::chatList;
  if (name == QLatin1String("chat_room")) return VekoAppBarType::chat_room;
  return VekoAppBarType::grouplist_home;
}

QString barTypeName(VekoAppBarType type) {
  switch (type) {
    case VekoAppBarType::chatList:
      return QStringLiteral("chatList");
    case VekoAppBarType::chat_room:
      return QStringLiteral("chat_room");
    default:
      return QStringLiteral("grouplist_home");
  }
}

// The room codes of the group's chat rooms.
QSet<QString> roomCodesOfGroup(const QString& groupcode) {
  QSet<QString> codes;
  // Chats that are null or have no room info are skipped. An unknown group gives an empty set if
  // the lookup finds no chats, and onlyRooms then drops every schedule.
  for (const VekoChatDataPtr& chat : VEKO_INTERFACE_INSTANCE().getChatDataByGroupCode(groupcode)) {
    if (const RoomMainPtr room = chat ? chat->getRoomInfo() : nullptr) codes.insert(room->roomCode);
  }
  return codes;
}

// Keeps the input order. originCode is a number while room codes are text, so it is converted
// before the lookup: originCode 12 matches room "12" but not "012". A schedule without an
// originCode is dropped.
QList<VekoSchedulePtr> onlyRooms(const QList<VekoSchedulePtr>& list, const QSet<QString>& rooms) {
  QList<VekoSchedulePtr> out;
  for (const VekoSchedulePtr& s : list)
    if (s->originCode && rooms.contains(QString::number(*s->originCode))) out << s;
  return out;
}

// One pending page result. settled is separate from value because "no schedule" is itself a valid
// result: an empty value with settled true means finished with nothing, with settled false still
// open.
struct Slot {
  std::optional<VekoSchedulePtr> value;
  bool settled = false;
  QPointer<ScheduleLatch> latch;
};
// Entries leave this table only in result_slot::wait, so each open needs a matching wait. The
// entries are shared pointers so that a waiter can hold its slot independently of the table.
QHash<quint64, std::shared_ptr<Slot>>& slotTable() {
  static QHash<quint64, std::shared_ptr<Slot>> table;
  return table;
}

QWidget* makeListAll(const tixo::routes::ScheduleOverviewArgs& args) {
  const VekoAppBarType type = barTypeOf(args.appBarType);
  OverviewLists lists;
  const QString code = type == VekoAppBarType::chat_room ? args.roomcode : args.groupcode;
  // One supplied list is enough to skip the lookup, and the other then counts as empty. With only
  // majorSchedules given, the page shows no entries under allSchedules rather than fetching them.
  if (args.majorSchedules || args.allSchedules) {
    lists.majorSchedules = args.majorSchedules.value_or(QList<VekoSchedulePtr>());
    lists.allSchedules = args.allSchedules.value_or(QList<VekoSchedulePtr>());
  } else {
    lists = overviewListsFor(type, code);
  }
  return new VekoScheduleListAllScreen(std::move(lists.majorSchedules), std::move(lists.allSchedules), type,
                                       code);
}

QWidget* makeList(const tixo::routes::ScheduleListArgs& args) {
  return new VekoScheduleListScreen(args.message, args.schedules);
}

QWidget* makeEditor(const tixo::routes::ScheduleEditArgs& args) {
  // The slot may be settled here before anyone waits on it. That is fine: the slot stays in the
  // table with settled true, and the later wait returns at once.
  if (!args.schedule) {
    // Nothing to edit: the waiting opener gets no schedule back.
    result_slot::settle(args.resultSlot, std::nullopt);
    return nullptr;
  }
  return new VekooScheduleEditScreen(args.schedule, args.resultSlot);
}

}  // namespace

void installScheduleScreens() {
  // Registration with Qt's meta-type system lets these types travel in a QVariant or through
  // queued signal connections.
  qRegisterMetaType<VekoSchedulePtr>();
  qRegisterMetaType<QList<VekoSchedulePtr>>();
  qRegisterMetaType<ChatMessagePtr>();
  tixo::shell::registerScreen<tixo::routes::ScheduleOverviewArgs>(&makeListAll);
  tixo::shell::registerScreen<tixo::routes::ScheduleListArgs>(&makeList);
  tixo::shell::registerScreen<tixo::routes::ScheduleEditArgs>(&makeEditor);
}

OverviewLists overviewListsFor(VekoAppBarType appBarType, const QString& code) {
  auto& holder = SCHEDULE_INTERFACE_INSTANCE();
  OverviewLists lists;
  // For a room, code is a room code and the holder does the selection itself. For the other bar
  // types code is a group code, and only chatList makes use of it.
  if (appBarType == VekoAppBarType::chat_room) {
    lists.majorSchedules = holder.get_Room_ChatMajorSchedules(code);
    lists.allSchedules = holder.get_Room_ChatSchedules(code);
    return lists;
  }
  lists.majorSchedules = holder.get_ChatMajorSchedules();
  lists.allSchedules = holder.schedulePool();
  if (appBarType == VekoAppBarType::chatList) {
    QString group = code;
    // openScheduleOverview passes no group code, so the chat list relies on this fallback to the
    // current group. Without a current group the code becomes "0".
    if (group.isEmpty()) {
      const GroupMainPtr current = VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo();
      group = current ? current->groupCode : QStringLiteral("0");
    }
    const QSet<QString> rooms = roomCodesOfGroup(group);
    lists.majorSchedules = onlyRooms(lists.majorSchedules, rooms);
    lists.allSchedules = onlyRooms(lists.allSchedules, rooms);
  }
  return lists;
}

void openScheduleOverview(VekoAppBarType appBarType, const QString& roomcode) {
  tixo::routes::ScheduleOverviewArgs args{.appBarType = barTypeName(appBarType)};
  // The room code is set only for a room. For the other types a passed roomcode is ignored.
  if (appBarType == VekoAppBarType::chat_room) args.roomcode = roomcode;
  tixo::shell::navigator().push(args);
}

void openScheduleListOfMessage(ChatMessagePtr message, QList<VekoSchedulePtr> schedules) {
  tixo::shell::navigator().push(
      tixo::routes::ScheduleListArgs{.message = std::move(message), .schedules = std::move(schedules)});
}

QList<VekoSchedulePtr> readUnsavedSchedules(const QString& roomcode, const QString& msgcode) {
  const QString text = tixo::prefs::readText(tixo::prefs::kChatTempVekoSchedule, roomcode, msgcode);
  QList<VekoSchedulePtr> out;
  // Blank text means nothing was kept, which is normal and therefore not logged as a failure.
  if (text.trimmed().isEmpty()) return out;
  try {
    const tixo::JsonDocument doc = tixo::JsonDocument::parse(text.toUtf8());
    // Thrown so that malformed text and a wrong top-level type end in the same handler as a record
    // that fails to parse.
    if (!doc.ok() || !doc.root().isList()) throw std::runtime_error("not a list");
    for (const tixo::JsonView entry : doc.root().items()) {
      VekoSchedulePtr s = VekoSchedule::fromJson(entry);
      // Only records that were never stored are kept here.
      if (!s->id) out << s;
    }
  } catch (const std::exception& e) {
    tixoDebugSCHEDULE(QStringLiteral("readUnsavedSchedules(") + roomcode + QLatin1Char('_') + msgcode +
                      QStringLiteral(") 읽기 실패: ") + QString::fromUtf8(e.what()));
    return {};
  }
  return out;
}

// Replaces the message's kept list as a whole, so a caller that adds one schedule must pass the
// earlier ones too. Null entries are skipped. Records that have an id are written as well, but
// readUnsavedSchedules leaves them out when reading back.
void writeUnsavedSchedules(const QString& roomcode, const QString& msgcode,
                           const QList<VekoSchedulePtr>& list) {
  tixo::Json array = tixo::Json::array();
  for (const VekoSchedulePtr& s : list)
    if (s) array.push_back(s->toJson());
  tixo::prefs::writeText(tixo::prefs::kChatTempVekoSchedule, roomcode, msgcode,
                         QString::fromStdString(tixo::jsonText(array)));
}

QList<VekoSchedulePtr> gatherMessageSchedules(const ChatMessage& message) {
  QList<VekoSchedulePtr> out =
      SCHEDULE_INTERFACE_INSTANCE().get_ChatSchedules(message.roomcode, message.code);
  out += readUnsavedSchedules(message.roomcode, message.code);
  return out;
}

namespace result_slot {

quint64 open() {
  static quint64 next = 0;
  // Ids start at 1 and are not reused, so a late settle for a finished slot cannot hit a newer
  // one.
  const quint64 id = ++next;
  auto slot = std::make_shared<Slot>();
  slot->latch = schedule_latch::make();
  slotTable().insert(id, slot);
  return id;
}

void settle(quint64 id, std::optional<VekoSchedulePtr> value) {
  const auto it = slotTable().find(id);
  // An unknown id and a second settle are both ignored. A page can therefore settle with its
  // schedule and settle again with none on destruction, and the waiter still gets the schedule.
  if (it == slotTable().end() || (*it)->settled) return;
  (*it)->settled = true;
  (*it)->value = std::move(value);
  // The waiter resumes from the event loop, never inside this call.
  schedule_latch::release((*it)->latch);
}

QCoro::Task<std::optional<VekoSchedulePtr>> wait(quint64 id) {
  const auto it = slotTable().find(id);
  if (it == slotTable().end()) co_return std::nullopt;
  // The copy keeps the slot alive across the suspension. The iterator must not be used after the
  // await, because other slots may be inserted or removed meanwhile.
  const std::shared_ptr<Slot> slot = *it;
  if (!slot->settled) {
    auto settling = schedule_latch::wait(slot->latch);
    co_await settling;
  }
  // Removed only after the result is in, since settle finds the slot through the table. A second
  // wait on the same id returns none.
  slotTable().remove(id);
  co_return slot->value;
}

}  // namespace result_slot

QCoro::Task<std::optional<VekoSchedulePtr>> editSchedule(VekoSchedulePtr schedule) {
  // The slot must exist before the push, because building the page can already settle it.
  const quint64 slot = result_slot::open();
  tixo::shell::navigator().push(
      tixo::routes::ScheduleEditArgs{.schedule = std::move(schedule), .resultSlot = slot});
  auto waiting = result_slot::wait(slot);
  co_return co_await waiting;
}

void closeScreen(QWidget* screen) {
  if (!screen) return;
  auto& nav = tixo::shell::navigator();
  // Popping is correct only for the top page; if another page lies above this one, pop would close
  // that one instead.
  if (nav.currentWidget() == screen) {
    nav.pop();
    return;
  }
  if (screen->isWindow()) {
    screen->close();
    return;
  }
  // Shown some other way (a test's own window): close its window.
  if (QWidget* w = screen->window(); w && w != screen) w->close();
}

}  // namespace tixo::schedule::schedule_screens
