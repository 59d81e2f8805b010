#pragma once
// The share trees of the box editor's receiver panel: the current group's
// public rooms, its personal rooms (BoxShareToRoomMemberTreeView, one per
// room type) and its members (BoxShareToFriendTreeView), each a
// TixoRTreeView over the group's data.
//
// After every check change a page writes its selection into
// ADMIN_CENTRAL_PROVIDER.currentSelectionRTreeNodes, entries of
//   {"groupcode", "roomcode" (null on the members page), "checked" (the
//    room itself), "userlist" (keys "<group>_<user>")},
// which the send turns into the box's receivers
// (getCurrentBoxReciversObject). A page replaces only its own entries: the
// rooms of a room page, the one entry without a room of the members page;
// the entries of the other pages stay, so receivers ticked on several tabs
// all go out with the box.

#include "box/lists/rtree_node.h"
#include "box/lists/tixo_rtree_view.h"
#include "foundation/json.h"
#include "models/model_group.h"
#include "models/model_room_main.h"
#include "models/model_veko_chat_data.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

class ADMIN_CENTRAL_PROVIDER;
class QVBoxLayout;

namespace tixo::box::share_trees {

// A member's row texts (by user type: teachers with their subject and
// department, students with grade-class-number, guardians with the
// students or staff they are related to).
QString memberTitle(const User& user);
QString memberSubtitle(User& user);
// The member node: checkable leaf, the user's thumbnail and search text.
RTreeNodePtr memberNode(const GroupMain& group, const UserPtr& user);
// The room node: its members sorted and as children, the room's title and
// picture, its display name searched.
RTreeNodePtr roomNode(const GroupMain& group, const VekoChatDataPtr& chat);
// Takes the open and check states of the earlier nodes of the same room
// codes (and of their members by user code).
void carryStates(const QList<RTreeNodePtr>& fresh, const QList<RTreeNodePtr>& earlier);

// The selection key of a user: group code, "_", user code.
QString selectionKey(const User& user);

// A room page's report: one entry per reported room replaces the page's
// own rooms in the selection (pageRoomCodes: every room the page shows).
void reportRoomPage(ADMIN_CENTRAL_PROVIDER& admin, const QString& groupcode,
                    const QList<RTreeNodePtr>& reported, const QStringList& pageRoomCodes);
// The members page's report: its one entry (no room) replaces the last.
void reportMembersPage(ADMIN_CENTRAL_PROVIDER& admin, const QString& groupcode,
                       const QList<RTreeNodePtr>& reported);

// The room page's search hint by room type.
QString roomPageHint(VEKOROOMTYPE roomType);

// The chat data a room page lists (the public rooms of the box workspace
// for a teacher, fetched once when none are held).
QCoro::Task<QList<VekoChatDataPtr>> roomPageChatData(VEKOROOMTYPE roomType);

}  // namespace tixo::box::share_trees

class BoxShareToRoomMemberTreeView : public QWidget {
  Q_OBJECT
 public:
  explicit BoxShareToRoomMemberTreeView(VEKOROOMTYPE roomType, QWidget* parent = nullptr);

  TixoRTreeView* tree() const { return tree_; }
  const QList<RTreeNodePtr>& nodes() const { return nodes_; }
  // Builds the page again (after the admin holder changed, or a refresh).
  void rebuild();
  // The pull-to-refresh step: a teacher fetches the public rooms again and
  // the page rebuilds when they changed.
  QCoro::Task<> refreshList();

 private:
  QCoro::Task<> build(int generation);
  void show(QWidget* content);

  VEKOROOMTYPE roomType_;
  QString hint_;
  QList<RTreeNodePtr> nodes_;
  QVBoxLayout* layout_ = nullptr;
  QPointer<QWidget> content_;
  QPointer<TixoRTreeView> tree_;
  int generation_ = 0;
};

class BoxShareToFriendTreeView : public QWidget {
  Q_OBJECT
 public:
  explicit BoxShareToFriendTreeView(QWidget* parent = nullptr);

  TixoRTreeView* tree() const { return tree_; }
  // The members the page lists now, the signed-in user first.
  QList<RTreeNodePtr> buildTreeNodeMain();
  void rebuild();

 private:
  QString hint_;
  QVBoxLayout* layout_ = nullptr;
  QPointer<TixoRTreeView> tree_;
};
