#pragma once
// ADMIN_CENTRAL_PROVIDER: what the desktop box workspace and the admin window
// need about one group at a time: the window's group and acting user, the
// group's members (joined and invited), its public rooms with their members,
// the department, role and subject filter lists, and the nodes selected in
// the receiver and response trees, which it turns into a box's receivers.
//
// One instance per window (each window is its own process here, so
// ADMIN_CENTRAL_INSTANCE() makes the window's on first use; tests build their
// own). The sub window's root replaces currentGroupInfo and userinfo from its
// start data before any update; the box editor runs infomation_update when it
// opens; the tree views write and empty the two selection lists (the holder
// never changes them). The filter sets only grow over the holder's life,
// starting from their base sets.
//
// install() makes the window's holder forget the previous account when the
// cache is reset (login completion, logout, withdrawal): lists, selections
// and collected filters go back to their start, group and user to the
// defaults. Everything runs on the UI thread; changed() is synchronous.

#include "box/model/model_box_recivers.h"
#include "foundation/json.h"
#include "models/model_group.h"
#include "models/model_room_main.h"
#include "models/model_user.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

// An ordered set of texts: first-insertion order, each value once.
class OrderedTextSet {
 public:
  OrderedTextSet() = default;
  OrderedTextSet(std::initializer_list<QString> values);
  void add(const QString& value);
  bool contains(const QString& value) const { return items_.contains(value); }
  const QStringList& items() const { return items_; }

 private:
  QStringList items_;
};
using OrderedTextSetPtr = std::shared_ptr<OrderedTextSet>;

namespace tixo::state::admin_central_hooks {
// model_room.admin_getRoomInfomationForGroup(groupcode): the group's distinct
// public rooms (room type "1"), in answer order; empty on failure. The
// default asks HttpHelper.getRoomGroup. An empty function restores it.
using RoomsForGroupFn = std::function<QCoro::Task<QList<RoomMainPtr>>(QString groupcode)>;
void setAdminGetRoomInfomationForGroup(RoomsForGroupFn fn);
QCoro::Task<QList<RoomMainPtr>> admin_getRoomInfomationForGroup(QString groupcode);
}  // namespace tixo::state::admin_central_hooks

class ADMIN_CENTRAL_PROVIDER : public QObject {
  Q_OBJECT
 public:
  // The defaults: group "0" of kind "default", user "0", empty lists, the
  // role base set "교직원", "학생", "일반".
  explicit ADMIN_CENTRAL_PROVIDER(QObject* parent = nullptr);
  ~ADMIN_CENTRAL_PROVIDER() override;

  // The window's holder, made on first use.
  static ADMIN_CENTRAL_PROVIDER& instance();

  // Follows the cache resets (see above). Calling it again changes nothing.
  void install();

  // --- group and user ---
  const GroupMainPtr& currentGroupInfo() const { return currentGroupInfo_; }
  // Keeps a copy of every field but the home-page address, which stays unset.
  void setCurrentGroupInfo(const GroupMain& group);
  // The window's acting user; the window's root assigns it directly.
  UserPtr userinfo;

  // Rebuilds the members, rooms and filter lists of the logged-in user's
  // group (VEKO_INTERFACE_PROVIDER.userinfo's group, not currentGroupInfo),
  // merges the rooms into the interface holder's chatDataPublicForBox, and
  // notifies. Failed fetches count as empty answers; the update goes on.
  QCoro::Task<> infomation_update();

  // The receivers of a box from the selected receiver-tree nodes: checked
  // room nodes give their room codes, every node's userlist its user codes
  // (the text after the last "_" of each check key), each code once in
  // first-selection order.
  BoxReciversObject getCurrentBoxReciversObject(const QString& groupcode) const;

  // Back to the state of a new holder; notifies.
  void reset();

  // --- fields ---
  // Per-sheet columns and rows of the admin window's grid, in the cell form
  // that window defines; every update empties them.
  QList<QList<tixo::Json>> gridColumns;
  QList<QList<tixo::Json>> gridRows;
  QList<RoomMainPtr> groupRoomList;  // public rooms, by name, with members
  QList<UserPtr> groupUserList;      // members and invited users, member order
  QStringList departmentList;        // sorted
  QStringList roleList;              // sorted
  QStringList subjectList;           // sorted
  QList<tixo::Json> gridRowBuffer;
  QList<QList<UserPtr>> gridUserLists;
  // Selected tree nodes: maps with "roomcode" (+ "checked") and/or
  // "userlist" (check keys "<groupcode>_<usercode>").
  QList<tixo::Json> currentSelectionRTreeNodes;
  QList<tixo::Json> currentSelectionBoxResponseRTreeNodes;

  // The working filter sets (the base sets themselves after the first update).
  const OrderedTextSet& departmentSet() const { return *departmentSet_; }
  const OrderedTextSet& roleSet() const { return *roleSet_; }
  const OrderedTextSet& subjectSet() const { return *subjectSet_; }

 Q_SIGNALS:
  void changed();

 private:
  static GroupMainPtr defaultGroup();
  static UserPtr defaultUser();
  void initialiseSets();
  // During the update: members of each room, and the box workspace's entry.
  void mergeRoomsIntoBoxWorkspace();
  void collectFilters();

  GroupMainPtr currentGroupInfo_;
  OrderedTextSetPtr departmentSet_;
  OrderedTextSetPtr roleSet_;
  OrderedTextSetPtr subjectSet_;
  OrderedTextSetPtr baseRoleSet_;
  OrderedTextSetPtr baseDepartmentSet_;
  OrderedTextSetPtr baseSubjectSet_;
  // Counts the resets; an update started before one stops at its next wait.
  quint64 epoch_ = 0;
  bool installed_ = false;
};

inline ADMIN_CENTRAL_PROVIDER& ADMIN_CENTRAL_INSTANCE() { return ADMIN_CENTRAL_PROVIDER::instance(); }
