#pragma once
// Veko_GroupHome: the home of one group. Its bottom navigation switches
// between the group's tabs (public rooms, personal rooms, announcements,
// school life, shopping) and tells the socket server which tab the user
// looks at.
//
// Which tabs a group has is decided on every rebuild (computeTabs): public
// rooms only while the group has live public rooms (counted once, when the
// screen opens), personal rooms always, announcements and school life for
// school groups, shopping for staff. One tab: no bottom bar.
//
// The tab screens belong to other subsystems and are opened by name through
// the navigator's screen table (placeholders until they are registered):
//
//   "VekoChatListView"             {groupcode, group (GroupMainPtr),
//                                   roomType ("public" | "personal"),
//                                   sendInitialSignal (bool)}
//   "Announcement_Collection_View" {groupcode, group}
//   "SchoolLifeView"               {groupcode, group}
//
// The shopping tab shows MoreView (more_page.h).
//
// Screen arguments of "Veko_GroupHome" itself:
//   {groupcode, initialTab (int, 0 by default), sendInitialSignal (bool,
//    false by default), group (GroupMainPtr, optional)}

#include "widgets/group_home.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class GroupHomeNavBar;

class Veko_GroupHome : public QWidget {
  Q_OBJECT
 public:
  // selectedTab: 0, or 1 to start on the personal tab of a group with public
  // rooms. sendInitialSignal is handed on to the chat lists (the group list
  // and the group search set it, the notification routing does not).
  Veko_GroupHome(GroupMainPtr group, int selectedTab = 0, bool sendInitialSignal = false,
                 QWidget* parent = nullptr);
  ~Veko_GroupHome() override;

  // The screen factory of "Veko_GroupHome": the group is the argument
  // "group", else the user's group of "groupcode", else the current group
  // when it has that code, else a bare group of that code.
  static QWidget* fromArgs(const tixo::routes::GroupHomeArgs& args);

  const GroupMainPtr& group() const { return group_; }
  bool isSchool() const;
  // The tabs of this group now (the staff check included).
  QList<TabKind> computeTabs() const;
  // The tabs and the selection of the last build.
  const QList<TabKind>& tabs() const { return tabs_; }
  int selectedIndex() const { return selectedIndex_; }
  TabKind selectedKind() const { return tabs_.value(selectedIndex_, TabKind::personal); }
  int publicRoomCount() const { return publicRoomCount_; }
  QColor navigationBarColor() const { return navBarColor_; }
  bool sendInitialSignal() const { return sendInitialSignal_; }
  // The shown tab's screen, and the bottom bar (hidden with one tab).
  QWidget* body() const { return body_; }
  GroupHomeNavBar* navigationBar() const { return navBar_; }

  // A new screen for a tab (the caller owns it).
  QWidget* screenOf(TabKind kind) const;

  // Selects a tab at once: when the presence message reports another
  // roomcode, sets it and sends it in the background; then selects and
  // rebuilds without waiting for the send (the relay may be away).
  QCoro::Task<> _onTap(int index, QList<TabKind> tabs);

  // Rebuilds while the screen is alive; the interface holder's notifications
  // land here. (QWidget::update() still repaints.)
  using QWidget::update;
  void update(const QString& desc);

  // Computes the tabs, keeps the selection in range and shows the selected
  // tab's screen (a new one only when the selected tab changed).
  void rebuild();

 Q_SIGNALS:
  // After each rebuild.
  void rebuilt();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void afterFirstFrame();
  static QCoro::Task<> switchCurrentGroup(QPointer<Veko_GroupHome> self);

  GroupMainPtr group_;
  int selectedIndex_;
  bool sendInitialSignal_;
  int publicRoomCount_ = 0;
  QColor navBarColor_ = QColor::fromRgba(tixo::widgets::group_home::kNavBarInitialColor);
  QList<TabKind> tabs_;
  QWidget* bodyHolder_ = nullptr;
  QWidget* body_ = nullptr;
  bool hasBody_ = false;
  TabKind bodyKind_ = TabKind::personal;
  GroupHomeNavBar* navBar_ = nullptr;
  bool firstShown_ = false;
};
