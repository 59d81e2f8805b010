/*
 * Builds a group's school news page from its record. The constructor settles the group, derives
 * the board addresses and the site family from it, and then makes one BoardView for each tab.
 * boards_ has to be filled before the views are made, because each takes its address and family
 * when constructed. Without a group the default boards_ is used and showWriter is false, but the
 * tabs still appear.
 */
#include "announcements/announcement_collection_view.h"

#include "announcements/board_view.h"
#include "foundation/labels.h"
#include "profile/profile_routes.h"
#include "state/veko_interface_provider.h"
#include "widgets/navigator.h"
#include "widgets/tabbed_home.h"

#include <QStackedWidget>

using tixo::announcements::Board;
using tixo::announcements::BoardView;

namespace {

// The one order for both the labels and the pages, so that tab n and page n belong to the same
// board.
constexpr Board kBoards[] = {Board::notice, Board::newsletter, Board::calendar};

}  // namespace

QWidget* Announcement_Collection_View::fromArgs(const tixo::routes::AnnouncementCollectionArgs& args) {
  // The record the arguments hand over, else the held group of their code;
  // null (the current group) when neither is there.
  return new Announcement_Collection_View(args.group ? args.group
                                                     : VEKO_INTERFACE_INSTANCE().heldGroup(args.groupcode));
}

// A null group falls back to the current group, which may itself be null; hence the tests of
// group_ below.
Announcement_Collection_View::Announcement_Collection_View(GroupMainPtr group, QWidget* parent)
    : QWidget(parent), group_(group ? std::move(group) : VEKO_INTERFACE_INSTANCE().currentGroupInfo) {
  setObjectName(QString::fromLatin1(tixo::routes::AnnouncementCollectionArgs::kScreen));
  if (group_) boards_ = tixo::announcements::boardsOf(*group_);
  const bool showWriter = group_ && tixo::announcements::showsWriter(*group_);

  QStringList labels;
  for (Board board : kBoards) labels << getLocalizedLabel(tixo::announcements::boardLabelKey(board));
  const tixo::widgets::TabbedHome home = tixo::widgets::buildTabbedHome(
      this, getLocalizedLabel(QStringLiteral("announcement_head")),
      [] {
        tixo::shell::navigator().push(tixo::routes::SettingScreenArgs{
            .caller = QString::fromLatin1(tixo::announcements::kAnnouncementSettingCaller)});
      },
      labels, QStringLiteral("announcement_tabs"));
  topBar_ = home.topBar;
  tabs_ = home.tabs;
  tabBar_ = home.tabBar;
  pages_ = home.pages;
  for (Board board : kBoards) {
    auto* view = new BoardView(board, boards_.addressOf(board), boards_.family, showWriter, pages_);
    views_ << view;
    pages_->addWidget(view);
  }
}

// Searches by board, not by tab index; null when no view has that board.
BoardView* Announcement_Collection_View::boardView(Board board) const {
  for (BoardView* view : views_)
    if (view->board() == board) return view;
  return nullptr;
}
