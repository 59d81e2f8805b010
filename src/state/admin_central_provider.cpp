/*
 * Gathers one group's members, rooms and filter labels for the box workspace, and turns selected
 * tree nodes into a box's receivers. infomation_update empties the lists and waits in turn for
 * members, invited users and rooms; after the last wait it merges the rooms into the interface
 * holder's chatDataPublicForBox, collects the labels and emits changed() once. reset() raises
 * epoch_, which is checked after each of those waits, so an update begun before a reset ends
 * without writing further answers. The group's kind picks the role labels, so setCurrentGroupInfo
 * belongs before an update.
 */
#include "state/admin_central_provider.h"

#include "api/http_helper.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "models/group_role_mapper.h"
#include "models/model_room_sort.h"
#include "models/model_veko_chat_data.h"
#include "state/model_user_pool.h"
#include "state/veko_interface_provider.h"
#include "store/veko_database_helper.h"

#include <QPointer>
#include <QSet>

#include <algorithm>
#include <exception>
#include <utility>

OrderedTextSet::OrderedTextSet(std::initializer_list<QString> values) {
  for (const QString& v : values) add(v);
}

void OrderedTextSet::add(const QString& value) {
  if (!items_.contains(value)) items_ << value;
}

namespace tixo::state::admin_central_hooks {
namespace {

QCoro::Task<QList<RoomMainPtr>> roomsFromServer(QString groupcode) {
  QList<RoomMainPtr> out;
  try {
    tixo::api::HttpHelper helper;
    auto asking = helper.getRoomGroup(groupcode);
    const QList<RoomMainPtr> rooms = co_await asking;
    QSet<QString> seen;
    for (const RoomMainPtr& r : rooms) {
      // Null entries, other room types and repeated codes are dropped: codes A (type "1"), B (type
      // "2"), A (type "1") give just the first A. The sort and merge of an update dereference the
      // rooms unchecked and rely on this.
      if (!r || r->roomType != QLatin1String("1") || seen.contains(r->roomCode)) continue;
      seen.insert(r->roomCode);
      out << r;
    }
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("admin_getRoomInfomationForGroup() failed: ") +
                   QString::fromUtf8(e.what()));
    out.clear();
  }
  co_return out;
}

// A function-local static is built on first use, so the hook can be set or read during static
// initialisation too.
RoomsForGroupFn& roomsHook() {
  static RoomsForGroupFn fn;
  return fn;
}

}  // namespace

void setAdminGetRoomInfomationForGroup(RoomsForGroupFn fn) { roomsHook() = std::move(fn); }

QCoro::Task<QList<RoomMainPtr>> admin_getRoomInfomationForGroup(QString groupcode) {
  // Not a coroutine itself: it hands back the task of whichever source is set at the time of the
  // call.
  if (roomsHook()) return roomsHook()(std::move(groupcode));
  return roomsFromServer(std::move(groupcode));
}

}  // namespace tixo::state::admin_central_hooks

namespace {

// The role labels every update starts from, whatever the group's kind.
const QStringList& baseRoles() {
  static const QStringList roles{QStringLiteral("교직원"), QStringLiteral("학생"), QStringLiteral("일반")};
  return roles;
}

const QString kStudent = QStringLiteral("2");

// Any text other than "1" or "2", the empty one included, falls to ASSOCIATE.
UserType roleClassOf(const QString& usertype) {
  if (usertype == QLatin1String("1")) return UserType::PRIMARY;
  if (usertype == QLatin1String("2")) return UserType::MEMBER;
  return UserType::ASSOCIATE;
}

// Text sort by UTF-16 code units, as plain text comparison does.
QStringList sortedTexts(const OrderedTextSet& set) {
  QStringList out = set.items();
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

ADMIN_CENTRAL_PROVIDER::ADMIN_CENTRAL_PROVIDER(QObject* parent)
    : QObject(parent), userinfo(defaultUser()), currentGroupInfo_(defaultGroup()) {
  initialiseSets();
}

ADMIN_CENTRAL_PROVIDER::~ADMIN_CENTRAL_PROVIDER() = default;

ADMIN_CENTRAL_PROVIDER& ADMIN_CENTRAL_PROVIDER::instance() {
  static ADMIN_CENTRAL_PROVIDER* holder = new ADMIN_CENTRAL_PROVIDER();
  return *holder;
}

void ADMIN_CENTRAL_PROVIDER::install() {
  // A second connection would run reset(), and so emit changed(), twice for one cache reset.
  if (installed_) return;
  installed_ = true;
  connect(&VekoDatabaseHelper::instance(), &VekoDatabaseHelper::cacheWasReset, this,
          &ADMIN_CENTRAL_PROVIDER::reset);
}

GroupMainPtr ADMIN_CENTRAL_PROVIDER::defaultGroup() { return GroupMain::placeholder(); }

UserPtr ADMIN_CENTRAL_PROVIDER::defaultUser() {
  tixo::Json map = tixo::Json::object();
  map["email"] = "";
  map["usercode"] = "0";
  for (const char* key :
       {"username", "userdesc", "usertype", "userdept", "subject", "usergrade", "userclass", "usernumber"})
    map[key] = "";
  map["userrelations"] = tixo::Json::array();
  map["userinserttime"] = "";
  map["usermodifytime"] = "";
  return User::fromJson(map);
}

// Makes new set objects rather than clearing the old ones. Working and base sets start out
// separate, and the first update makes them the same objects.
void ADMIN_CENTRAL_PROVIDER::initialiseSets() {
  departmentSet_ = std::make_shared<OrderedTextSet>();
  roleSet_ = std::make_shared<OrderedTextSet>();
  subjectSet_ = std::make_shared<OrderedTextSet>();
  baseRoleSet_ = std::make_shared<OrderedTextSet>();
  for (const QString& role : baseRoles()) baseRoleSet_->add(role);
  baseDepartmentSet_ = std::make_shared<OrderedTextSet>();
  baseSubjectSet_ = std::make_shared<OrderedTextSet>();
}

void ADMIN_CENTRAL_PROVIDER::reset() {
  // Raised before anything else, so an update now waiting for an answer sees a different epoch
  // when it resumes and leaves the emptied lists alone.
  ++epoch_;
  currentGroupInfo_ = defaultGroup();
  userinfo = defaultUser();
  gridColumns.clear();
  gridRows.clear();
  groupRoomList.clear();
  groupUserList.clear();
  departmentList.clear();
  roleList.clear();
  subjectList.clear();
  gridRowBuffer.clear();
  gridUserLists.clear();
  currentSelectionRTreeNodes.clear();
  currentSelectionBoxResponseRTreeNodes.clear();
  // The base sets may hold labels collected by earlier updates, so they are rebuilt along with the
  // working ones.
  initialiseSets();
  Q_EMIT changed();
}

void ADMIN_CENTRAL_PROVIDER::setCurrentGroupInfo(const GroupMain& group) {
  auto copy = std::make_shared<GroupMain>(group);
  // Only the copy loses its home page; the caller's group stays as it was. No changed() follows,
  // so the caller has to refresh whatever shows the group.
  copy->groupHomePage.reset();
  currentGroupInfo_ = std::move(copy);
}

QCoro::Task<> ADMIN_CENTRAL_PROVIDER::infomation_update() {
  // The holder may be destroyed or reset during a wait, so the check reads epoch_ through the
  // QPointer, not through `this`. An update begun at epoch 3 whose members arrive after a reset
  // finds 4 and returns before touching groupUserList.
  const QPointer<ADMIN_CENTRAL_PROVIDER> self(this);
  const quint64 epoch = epoch_;
  auto stillMine = [&] { return self && epoch == self->epoch_; };

  // Emptied before the first wait and without a signal: whoever reads the lists while the fetches
  // run finds them empty or partly filled until changed() arrives.
  departmentList.clear();
  roleList.clear();
  subjectList.clear();
  // The pointers are shared, not the contents copied, so what collectFilters adds goes into the
  // base sets and is still there next time. If one update finds department "A" and the next only
  // "B", departmentList then holds both.
  roleSet_ = baseRoleSet_;
  departmentSet_ = baseDepartmentSet_;
  subjectSet_ = baseSubjectSet_;
  gridColumns.clear();
  gridRowBuffer.clear();
  gridRows.clear();
  gridUserLists.clear();
  groupRoomList.clear();
  groupUserList.clear();

  const UserPtr me = VEKO_INTERFACE_INSTANCE().userinfo;
  const QString myGroup = me ? me->groupCode : QStringLiteral("0");

  auto fetchingMembers = tixo::models::model_user::getGroupUserList2(myGroup);
  QList<UserPtr> members = co_await fetchingMembers;
  if (!stillMine()) co_return;
  groupUserList = std::move(members);

  auto fetchingInvited = tixo::models::model_user::getGroupUserListTemp2(myGroup);
  const QList<UserPtr> invited = co_await fetchingInvited;
  if (!stillMine()) co_return;
  // Members come first and win over invitations with the same code; adding each invited code to
  // the set also drops repeats among the invited. Members 10, 11 and invited 11, 12, 12 give 10,
  // 11, 12.
  QSet<QString> known;
  for (const UserPtr& u : std::as_const(groupUserList)) known.insert(u->userCode);
  for (const UserPtr& u : invited) {
    if (!u || known.contains(u->userCode)) continue;
    known.insert(u->userCode);
    groupUserList << u;
  }

  auto fetchingRooms = tixo::state::admin_central_hooks::admin_getRoomInfomationForGroup(myGroup);
  QList<RoomMainPtr> rooms = co_await fetchingRooms;
  if (!stillMine()) co_return;
  groupRoomList = std::move(rooms);
  // Stable, so rooms with equal names keep the order of the answer.
  std::stable_sort(groupRoomList.begin(), groupRoomList.end(),
                   [](const RoomMainPtr& a, const RoomMainPtr& b) { return a->roomName < b->roomName; });

  // No wait follows from here to the signal, so listeners of changed() see rooms, filters and
  // sorted users of the same update.
  mergeRoomsIntoBoxWorkspace();
  collectFilters();
  groupUserList = tixo::models::model_room::sortUsersByType(groupUserList);
  Q_EMIT changed();
}

// Adds or refreshes one workspace entry per fetched room, looked up by room code. Entries whose
// room is not in groupRoomList are left as they are.
void ADMIN_CENTRAL_PROVIDER::mergeRoomsIntoBoxWorkspace() {
  ChatDataList& forBox = VEKO_INTERFACE_INSTANCE().chatDataPublicForBox;
  for (const RoomMainPtr& room : std::as_const(groupRoomList)) {
    room->memberSort(true);
    if (VekoChatDataPtr entry = forBox.find(room->roomCode)) {
      const RoomMainPtr& held = entry->storedRoomInfo();
      // The fields are copied into the room object the entry already holds instead of swapping the
      // pointer, so others sharing that object see the new values. When both are the same object
      // there is nothing to copy.
      if (held.get() != room.get()) {
        held->roomName = room->roomName;
        held->roomType = room->roomType;
        held->overrideRoomName = room->overrideRoomName;
        held->overrideRoomImage = room->overrideRoomImage;
        held->displayRoomName = room->displayRoomName;
        held->memberCodes = room->memberCodes;
      }
      // Has to follow the copy, so that it runs on the new memberCodes.
      held->memberSetupCompletion();
    } else {
      forBox.append(std::make_shared<VekoChatData>(
          VekoChatData::Init{.groupCode = room->groupCode, .roomInfo = room, .roomType = room->roomType}));
      room->memberSetupCompletion();
    }
  }
}

void ADMIN_CENTRAL_PROVIDER::collectFilters() {
  // The kind comes from the window's group, while the users are those of the logged-in user's
  // group; without a group the labels are those for UNDEFINED.
  const GroupType groupType = currentGroupInfo_ ? currentGroupInfo_->type : GroupType::UNDEFINED;
  for (const UserPtr& u : std::as_const(groupUserList)) {
    // A student adds a role label but neither department nor subject, which keeps those two
    // filters to the other users' values.
    const bool student = u->userType == kStudent;
    if (!student) departmentSet_->add(u->userDept);
    roleSet_->add(getGroupRoleDisplay(groupType, roleClassOf(u->userType)).label);
    if (!student) subjectSet_->add(u->userSubject);
  }
  departmentList = sortedTexts(*departmentSet_);
  roleList = sortedTexts(*roleSet_);
  subjectList = sortedTexts(*subjectSet_);
}

BoxReciversObject ADMIN_CENTRAL_PROVIDER::getCurrentBoxReciversObject(const QString& groupcode) const {
  OrderedTextSet rooms;
  OrderedTextSet users;
  auto textOf = [](const tixo::Json& v) { return tixo::valueText(v); };
  for (const tixo::Json& node : currentSelectionRTreeNodes) {
    if (!node.is_object()) continue;
    const auto room = node.find("roomcode");
    const auto checked = node.find("checked");
    // The type is tested before get<bool>(), so a node whose "checked" is missing or is a text
    // such as "true" adds no room and raises no error.
    if (room != node.end() && checked != node.end() && checked->is_boolean() && checked->get<bool>())
      rooms.add(textOf(*room));
    // Read whether or not the node is checked; a node with both a checked room and a userlist
    // feeds both sets.
    const auto list = node.find("userlist");
    if (list != node.end() && list->is_array()) {
      for (const tixo::Json& key : *list) {
        const QString text = textOf(key);
        // Cutting at the last "_" keeps group codes that contain one working: "a_b_7" gives "7". A
        // key without "_" gives -1 and is taken whole.
        const qsizetype cut = text.lastIndexOf(QLatin1Char('_'));
        users.add(cut < 0 ? text : text.mid(cut + 1));
      }
    }
  }
  auto listOf = [](const OrderedTextSet& set) {
    tixo::Json list = tixo::Json::array();
    for (const QString& v : set.items()) list.push_back(v.toStdString());
    return list;
  };
  tixo::Json map = tixo::Json::object();
  map["groupcode"] = groupcode.toStdString();
  map["boxcode"] = "";
  // Users and rooms are each written under two keys with identical contents; a change to one key
  // of a pair belongs in the other too.
  map["userlist"] = listOf(users);
  map["usercodelist"] = listOf(users);
  map["roomlist"] = listOf(rooms);
  map["roomcodelist"] = listOf(rooms);
  return BoxReciversObject::fromJson(QStringLiteral("undefined"), map);
}
