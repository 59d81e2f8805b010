/*
 * Builds the trees in which receivers are ticked and writes the ticks into the selection held by
 * ADMIN_CENTRAL_PROVIDER. The helpers turn users and rooms into RTreeNode objects, and the two
 * report functions swap one page's entries in the shared selection while leaving the others alone.
 * The room page gathers its chats in a coroutine, carries the earlier ticks over to the new nodes
 * and puts a new tree in place; a generation counter discards runs that were overtaken. The
 * members page builds synchronously and keeps its first filled tree.
 */
#include "box/lists/box_share_trees.h"

#include "domain/display_names.h"
#include "domain/relation_texts.h"
#include "domain/room_title.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "models/model_room_sort.h"
#include "models/model_user.h"
#include "state/admin_central_provider.h"
#include "state/model_room_pool.h"
#include "state/veko_interface_provider.h"

#include <QLabel>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace tixo::box::share_trees {

namespace {

// User type codes the row texts branch on. A user of another type gets the suffixed title and the
// grade-class-number subtitle.
const QString kTeacher = QStringLiteral("1");
const QString kStudent = QStringLiteral("2");
const QString kGuardian = QStringLiteral("3");

// Grade 3, class 2, number 15 reads "3-2-15".
QString gradeClassNumber(const User& u) {
  return u.userGrade + QLatin1Char('-') + u.userClass + QLatin1Char('-') + u.userNumber;
}

tixo::Json text(const QString& s) { return tixo::Json(s.toStdString()); }

// An empty result marks an entry that belongs to no room, which is how the members page's entry is
// told from those of the room pages. A room code that is not a JSON string is turned into text, so
// it can still be compared with the pages' codes.
std::optional<QString> entryRoomCode(const tixo::Json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const auto it = entry.find("roomcode");
  if (it == entry.end() || it->is_null()) return std::nullopt;
  return it->is_string() ? QString::fromStdString(it->get<std::string>()) : tixo::valueText(*it);
}

}  // namespace

// Group "12" and user "7" give "12_7". These keys fill the "userlist" of the selection entries, so
// a change of format also concerns whoever reads them.
QString selectionKey(const User& user) { return user.groupCode + QLatin1Char('_') + user.userCode; }

QString memberTitle(const User& user) {
  if (user.userType == kTeacher) return user.userName + QLatin1Char(' ') + user.userSubject;
  if (user.userType == kStudent) return user.userName;
  if (user.userType == kGuardian)
    return user.userName + QStringLiteral(" (") + getLocalizedLabel(QStringLiteral("group_role_general")) +
           QLatin1Char(')');
  return user.userName + getLocalizedLabel(QStringLiteral("other_member_suffix"));
}

QString memberSubtitle(User& user) {
  if (user.userType == kTeacher) {
    if (!user.userDept.isEmpty() && !user.userDuty.isEmpty())
      return user.userDept + QStringLiteral(" / ") + user.userDuty;
    // With just one of the two present, that one stands alone without the slash; with neither, the
    // subtitle is empty.
    return user.userDept.isEmpty() ? user.userDuty : user.userDept;
  }
  if (user.userType != kGuardian) return gradeClassNumber(user);
  // Relations are sorted into two lists first, because the choice between them needs the whole
  // set: one staff relation is enough for the family wording, and any students are then left out.
  // Relations of other types are passed over, and a guardian with neither gets an empty subtitle.
  QStringList students;
  QStringList staff;
  for (const UserPtr& related : user.userRelations()) {
    if (!related) continue;
    if (related->userType == kStudent) students << getUserNameFromInfomation(related);
    if (related->userType == kTeacher) staff << getUserNameFromInfomation(related);
  }
  // A relation to the staff names the family first.
  if (!staff.isEmpty()) return domain::relation_texts::familyOf(staff.join(QLatin1Char(',')));
  if (!students.isEmpty()) return domain::relation_texts::guardianOf(students.join(QLatin1Char(',')));
  return QString();
}

// The user must not be null; callers filter the lists before calling.
RTreeNodePtr memberNode(const GroupMain& group, const UserPtr& user) {
  auto node = std::make_shared<RTreeNode>();
  node->data = user;
  node->title = memberTitle(*user);
  node->subtitle = memberSubtitle(*user);
  node->thumbImage = user->userImageThumb;
  node->searchText = VEKO_INTERFACE_PROVIDER::genSearchingTable(group, *user);
  node->isCheckable = true;
  return node;
}

RTreeNodePtr roomNode(const GroupMain& group, const VekoChatDataPtr& chat) {
  const RoomMainPtr room = chat->getRoomInfo();
  // Sorts the room's own member list, not a copy, and must come before the loop below, which adds
  // the children in that order.
  room->memberSort();
  const domain::get_roomtitle_helper::RoomTitle title =
      domain::get_roomtitle_helper::getAndsetRoomTitle(*room);
  auto node = std::make_shared<RTreeNode>();
  node->data = room;
  node->title = domain::get_roomtitle_helper::getRoomTitle(*room, title);
  node->thumbImage = title.thumbImage;
  // An override picture replaces the title's picture in personal rooms only.
  if (room->roomType == models::room_types::personalType() && !room->overrideRoomImage.isEmpty())
    node->thumbImage = room->overrideRoomImage;
  node->searchText = room->displayRoomName;
  node->isParent = true;
  node->isCheckable = true;
  for (const UserPtr& member : std::as_const(room->members))
    if (member) node->children << memberNode(group, member);
  return node;
}

// Rooms are matched by code, not by position or title, so a renamed or moved room keeps its state.
// A room without an earlier node keeps the state it was built with. Both lists hold pointers, so
// the fresh nodes are changed in place.
void carryStates(const QList<RTreeNodePtr>& fresh, const QList<RTreeNodePtr>& earlier) {
  for (const RTreeNodePtr& node : fresh) {
    const RoomMainPtr room = node->room();
    if (!room) continue;
    const auto old = std::find_if(earlier.cbegin(), earlier.cend(), [&](const RTreeNodePtr& e) {
      return e->room() && e->room()->roomCode == room->roomCode;
    });
    if (old == earlier.cend()) continue;
    node->isExpanded = (*old)->isExpanded;
    if (node->isCheckable) node->isChecked = (*old)->isChecked;
    if (node->children.isEmpty() || (*old)->children.isEmpty()) continue;
    for (const RTreeNodePtr& member : std::as_const(node->children)) {
      const UserPtr user = member->user();
      if (!user) continue;
      // Members are looked up only within the same room: a user ticked in room A is not ticked in
      // room B by this. The first earlier node with the user's code decides.
      for (const RTreeNodePtr& was : std::as_const((*old)->children)) {
        if (!was->user() || was->user()->userCode != user->userCode) continue;
        member->isExpanded = was->isExpanded;
        member->isChecked = was->isChecked;
        break;
      }
    }
  }
}

// Rebuilds the selection in two steps: keep what is not this page's, then append one entry per
// reported room. If the selection holds rooms A, B and C, the page shows A and B, and only A is
// reported, then C stays, A is written anew and B is gone.
void reportRoomPage(ADMIN_CENTRAL_PROVIDER& admin, const QString& groupcode,
                    const QList<RTreeNodePtr>& reported, const QStringList& pageRoomCodes) {
  QList<tixo::Json> entries;
  // The page's full room list decides what is dropped, not the reported nodes; otherwise a room
  // left out of a report would keep its old entry.
  const QSet<QString> mine(pageRoomCodes.cbegin(), pageRoomCodes.cend());
  for (const tixo::Json& entry : std::as_const(admin.currentSelectionRTreeNodes)) {
    const std::optional<QString> room = entryRoomCode(entry);
    if (!room || !mine.contains(*room)) entries << entry;
  }
  for (const RTreeNodePtr& node : reported) {
    const RoomMainPtr room = node->room();
    if (!room) continue;
    tixo::Json users = tixo::Json::array();
    // The room's own tick and its members' ticks are stored separately: a room can have "checked"
    // false and still list users, or be checked with an empty list.
    for (const RTreeNodePtr& member : std::as_const(node->children))
      if (member->isChecked && member->user()) users.push_back(text(selectionKey(*member->user())));
    entries << tixo::Json{{"groupcode", text(groupcode)},
                          {"roomcode", text(room->roomCode)},
                          {"checked", node->isChecked},
                          {"userlist", std::move(users)}};
  }
  admin.currentSelectionRTreeNodes = std::move(entries);
}

// Counterpart of reportRoomPage(): it keeps the entries that have a room code and replaces the one
// without. Each reported user node goes into the list, without a look at isChecked. An empty
// report still writes an entry, with an empty "userlist", which clears the previous choice.
void reportMembersPage(ADMIN_CENTRAL_PROVIDER& admin, const QString& groupcode,
                       const QList<RTreeNodePtr>& reported) {
  QList<tixo::Json> entries;
  for (const tixo::Json& entry : std::as_const(admin.currentSelectionRTreeNodes))
    if (entryRoomCode(entry)) entries << entry;
  tixo::Json users = tixo::Json::array();
  for (const RTreeNodePtr& node : reported)
    if (node->user()) users.push_back(text(selectionKey(*node->user())));
  entries << tixo::Json{{"groupcode", text(groupcode)},
                        {"roomcode", nullptr},
                        {"checked", false},
                        {"userlist", std::move(users)}};
  admin.currentSelectionRTreeNodes = std::move(entries);
}

// Room types without a hint of their own get an empty text.
QString roomPageHint(VEKOROOMTYPE roomType) {
  switch (roomType) {
    case VEKOROOMTYPE::public_:
    case VEKOROOMTYPE::personal:
      return getLocalizedLabel(QStringLiteral("방 제목, 이름, 속성"));
    case VEKOROOMTYPE::roomAll:
      return getLocalizedLabel(QStringLiteral("방 제목, 이름, 속성 '우리의 방'"));
    default:
      return QString();
  }
}

// Gives the chats for one room type; a type not handled below yields an empty list. Only a
// teacher's public page can wait on a fetch, the other cases answer from the data already held.
QCoro::Task<QList<VekoChatDataPtr>> roomPageChatData(VEKOROOMTYPE roomType) {
  VEKO_INTERFACE_PROVIDER& app = VEKO_INTERFACE_INSTANCE();
  const UserPtr me = app.userinfo;
  auto ofType = [](const QList<VekoChatDataPtr>& all, const QString& type) {
    QList<VekoChatDataPtr> out;
    for (const VekoChatDataPtr& c : all)
      if (c && c->getRoomInfo()->roomType == type) out << c;
    return out;
  };
  QList<VekoChatDataPtr> out;
  if (roomType == VEKOROOMTYPE::public_) {
    if (me && models::model_user::isTeacher(*me)) {
      QList<VekoChatDataPtr> rooms = app.getPublicRoomChatDataForBox(me->groupCode);
      // The fetch runs only when nothing is held. Its result is not returned directly, so the held
      // list has to be read a second time afterwards.
      if (rooms.isEmpty()) {
        auto fetching = models::model_room::getUpdatedPublicRooms(me->groupCode);
        co_await fetching;
        rooms = VEKO_INTERFACE_INSTANCE().getPublicRoomChatDataForBox(me->groupCode);
      }
      out = ofType(rooms, models::room_types::publicType());
    } else {
      out = ofType(app.getChatDataByGroupInfo(*app.fnCurrentGroupInfo()), models::room_types::publicType());
    }
  } else if (roomType == VEKOROOMTYPE::personal) {
    out = ofType(app.getChatDataByGroupInfo(*app.fnCurrentGroupInfo()), models::room_types::personalType());
  } else if (roomType == VEKOROOMTYPE::roomAll) {
    out = app.getChatDataByGroupInfo(*app.fnCurrentGroupInfo());
  }
  co_return out;
}

}  // namespace tixo::box::share_trees

// --- the room page ---

BoxShareToRoomMemberTreeView::BoxShareToRoomMemberTreeView(VEKOROOMTYPE roomType, QWidget* parent)
    : QWidget(parent), roomType_(roomType), hint_(tixo::box::share_trees::roomPageHint(roomType)) {
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  // Every change signalled by the admin holder starts a full rebuild. The reports assign the
  // selection field directly and emit nothing themselves, so a tick does not set off a rebuild
  // from here.
  connect(&ADMIN_CENTRAL_INSTANCE(), &ADMIN_CENTRAL_PROVIDER::changed, this,
          &BoxShareToRoomMemberTreeView::rebuild);
  rebuild();
}

// Swaps the page's single content widget: busy label, error label or tree. deleteLater() puts off
// the deletion to the event loop, so a widget whose own handler is still running is not destroyed
// under it. content_ is a QPointer and turns null if the widget goes away by other means.
void BoxShareToRoomMemberTreeView::show(QWidget* content) {
  if (content_) {
    content_->hide();
    layout_->removeWidget(content_);
    content_->deleteLater();
  }
  content_ = content;
  layout_->addWidget(content);
}

void BoxShareToRoomMemberTreeView::rebuild() {
  // Numbers the run. If a second change arrives while run 4 is waiting, generation_ becomes 5; run
  // 4 then finds 4 != 5 when it resumes and leaves the page to run 5.
  const int generation = ++generation_;
  // While the rooms are gathered the page shows that it is busy; each run
  // ends in a fresh tree over its own nodes.
  auto* busy = new QLabel(QStringLiteral("···"), this);
  busy->setAlignment(Qt::AlignCenter);
  show(busy);
  tixo::detach(build(generation), QStringLiteral("BoxShareToRoomMemberTreeView.build"));
}

QCoro::Task<> BoxShareToRoomMemberTreeView::build(int generation) {
  // The page may be deleted during the wait, so after resuming, self has to be tested before any
  // member is touched, generation_ included.
  QPointer<BoxShareToRoomMemberTreeView> self(this);
  QList<VekoChatDataPtr> chats;
  QString failure;
  try {
    auto gathering = tixo::box::share_trees::roomPageChatData(roomType_);
    chats = co_await gathering;
  } catch (const std::exception& e) {
    // The failure is only recorded here, so an overtaken run drops its error in the same way as
    // its result. After an error nodes_ is untouched, and the next successful run can still take
    // over the ticks.
    failure = QString::fromUtf8(e.what());
  }
  // Only the newest run shows what it built.
  if (!self || generation != generation_) co_return;
  if (!failure.isEmpty()) {
    auto* error = new QLabel(QStringLiteral("Error: ") + failure, this);
    error->setAlignment(Qt::AlignCenter);
    show(error);
    co_return;
  }
  const GroupMainPtr group = VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo();
  QList<RTreeNodePtr> fresh;
  for (const VekoChatDataPtr& chat : std::as_const(chats))
    fresh << tixo::box::share_trees::roomNode(*group, chat);
  // Has to come before nodes_ is replaced, since nodes_ still holds the nodes of the last
  // completed run.
  tixo::box::share_trees::carryStates(fresh, nodes_);
  // Compares titles by character code, not by language rules: "Zoo" comes before "apple". Rooms
  // with equal titles keep the order they were gathered in.
  std::stable_sort(fresh.begin(), fresh.end(),
                   [](const RTreeNodePtr& a, const RTreeNodePtr& b) { return a->title < b->title; });
  nodes_ = fresh;
  QStringList pageRooms;
  for (const RTreeNodePtr& node : std::as_const(nodes_))
    if (node->room()) pageRooms << node->room()->roomCode;
  const QString groupcode = group->groupCode;
  TixoRTreeView::Options options;
  options.isCheckableView = true;
  options.isGridType = false;
  options.showViewTypeSwitch = false;
  // The callback holds copies of the group code and the room codes, so its reports describe the
  // rooms this tree was built with, even if the page has moved on since.
  tree_ = new TixoRTreeView(
      [groupcode, pageRooms](const QList<RTreeNodePtr>& reported) {
        tixo::box::share_trees::reportRoomPage(ADMIN_CENTRAL_INSTANCE(), groupcode, reported, pageRooms);
      },
      hint_, nodes_, RTreeViewType::chatroommembers, options, this);
  show(tree_);
}

// Does nothing for anyone but a teacher. The page is touched again only if it outlived the fetch
// and the fetch reported a change.
QCoro::Task<> BoxShareToRoomMemberTreeView::refreshList() {
  QPointer<BoxShareToRoomMemberTreeView> self(this);
  const UserPtr me = VEKO_INTERFACE_INSTANCE().userinfo;
  if (!me || !tixo::models::model_user::isTeacher(*me)) co_return;
  auto fetching = tixo::models::model_room::getUpdatedPublicRooms(me->groupCode);
  const bool changed = co_await fetching;
  if (changed && self) self->rebuild();
}

// --- the members page ---

BoxShareToFriendTreeView::BoxShareToFriendTreeView(QWidget* parent)
    : QWidget(parent), hint_(getLocalizedLabel(QStringLiteral("search_user_hint"))) {
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  rebuild();
  // A group whose member list is still empty is read from the user pool
  // once, and the page built again.
  VEKO_INTERFACE_PROVIDER& app = VEKO_INTERFACE_INSTANCE();
  const GroupMainPtr group = app.fnCurrentGroupInfo();
  if (group && group->getGroupMembers().isEmpty() && app.userinfo) {
    QPointer<BoxShareToFriendTreeView> self(this);
    // The lambda captures nothing and takes the page and groups as parameters on purpose: a
    // coroutine copies its parameters into its frame, while captures would vanish with the lambda
    // object at the first suspension.
    auto loading = [](QPointer<BoxShareToFriendTreeView> page, QList<GroupMainPtr> groups) -> QCoro::Task<> {
      auto updating = VEKO_INTERFACE_INSTANCE().set_UserGroups_And_Update_UserPool(std::move(groups), true);
      co_await updating;
      if (page) page->rebuild();
    };
    tixo::detach(loading(self, app.getUserGroup(app.userinfo->groupCode)),
                 QStringLiteral("BoxShareToFriendTreeView"));
  }
}

// More than a getter: it sorts and cleans the group's member list in place and makes the user's
// first group the current one. The result is empty when nobody is signed in, the user has no
// group, or the user is not among its members.
QList<RTreeNodePtr> BoxShareToFriendTreeView::buildTreeNodeMain() {
  VEKO_INTERFACE_PROVIDER& app = VEKO_INTERFACE_INSTANCE();
  const UserPtr me = app.userinfo;
  if (!me) return {};
  const QList<GroupMainPtr> groups = app.getUserGroup(me->groupCode);
  if (groups.isEmpty()) return {};
  const GroupMainPtr group = groups.first();
  group->groupMembers = tixo::models::model_room::sortUsersByType(group->groupMembers, UserSortType::name);
  group->removeDuplicatedMembers();
  app.currentGroupInfo = group;
  QList<UserPtr>& members = group->groupMembers;
  const auto mine = std::find_if(members.begin(), members.end(),
                                 [&](const UserPtr& u) { return u && u->userCode == me->userCode; });
  if (mine == members.end()) return {};
  if (mine != members.begin()) {
    // The pointer is copied out before erase(), which invalidates the iterator and removes the
    // list's own reference.
    const UserPtr self = *mine;
    members.erase(mine);
    members.prepend(self);
  }
  QList<RTreeNodePtr> nodes;
  const QList<UserPtr> ordered =
      tixo::models::model_room::sortListByUser(members, [](const UserPtr& u) -> const UserPtr& { return u; });
  for (const UserPtr& user : ordered)
    if (user) nodes << tixo::box::share_trees::memberNode(*group, user);
  return nodes;
}

void BoxShareToFriendTreeView::rebuild() {
  // Runs even if the existing tree is kept, so the member order and the current group are brought
  // up to date either way. The lookup of the current group further down also comes after it and
  // sees that group.
  const QList<RTreeNodePtr> nodes = buildTreeNodeMain();
  // The tree keeps the nodes it was first given while it has some, so checks
  // survive a rebuild; a first showing without members takes the new ones.
  if (tree_ && !tree_->nodes().isEmpty()) return;
  if (tree_) {
    tree_->hide();
    tree_->deleteLater();
  }
  const GroupMainPtr group = VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo();
  // Without a current group the reports carry "0" as group code.
  const QString groupcode = group ? group->groupCode : QStringLiteral("0");
  TixoRTreeView::Options options;
  options.isSingleSelection = false;
  options.isGridType = false;
  options.showViewTypeSwitch = false;
  tree_ = new TixoRTreeView(
      [groupcode](const QList<RTreeNodePtr>& reported) {
        tixo::box::share_trees::reportMembersPage(ADMIN_CENTRAL_INSTANCE(), groupcode, reported);
      },
      hint_, nodes, RTreeViewType::members, options, this);
  layout_->addWidget(tree_);
}
