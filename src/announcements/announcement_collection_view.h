#pragma once
// Announcement_Collection_View: the group home's "학교 소식" tab of a school
// group. Under its top bar (the door closes the group home, the settings
// button opens the settings for "announcement_collection_view") three tabs
// switch between the lists read from the school's web site: "공지사항",
// "가정통신문" and "학사일정" (board_view.h). Each list reads its board when
// it is first shown.
//
// Navigator screen "Announcement_Collection_View"
// (AnnouncementCollectionArgs, announcement_routes.h); without a group it
// shows the interface holder's current group.

#include "announcements/announcement_routes.h"
#include "announcements/site_family.h"
#include "models/model_group.h"

#include <QWidget>

class CustomTabBar;
class QStackedWidget;
class VekoNavigationBar;
class VekoTabController;

namespace tixo::announcements {

class BoardView;

// The settings' caller name of this screen.
inline constexpr char kAnnouncementSettingCaller[] = "announcement_collection_view";

}  // namespace tixo::announcements

class Announcement_Collection_View : public QWidget {
  Q_OBJECT
 public:
  static QWidget* fromArgs(const tixo::routes::AnnouncementCollectionArgs& args);
  explicit Announcement_Collection_View(GroupMainPtr group = {}, QWidget* parent = nullptr);

  const GroupMainPtr& group() const { return group_; }
  const tixo::announcements::GroupBoards& boards() const { return boards_; }
  tixo::announcements::BoardView* boardView(tixo::announcements::Board board) const;
  VekoTabController* tabs() const { return tabs_; }
  CustomTabBar* tabBar() const { return tabBar_; }
  VekoNavigationBar* topBar() const { return topBar_; }

 private:
  GroupMainPtr group_;
  tixo::announcements::GroupBoards boards_;
  VekoNavigationBar* topBar_ = nullptr;
  VekoTabController* tabs_ = nullptr;
  CustomTabBar* tabBar_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QList<tixo::announcements::BoardView*> views_;
};
