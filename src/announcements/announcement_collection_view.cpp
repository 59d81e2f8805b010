#include "announcements/announcement_collection_view.h"

#include "announcements/board_view.h"
#include "foundation/labels.h"
#include "profile/profile_routes.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/veko_nav_bar.h"
#include "widgets/veko_tab_bar.h"

#include <QStackedWidget>
#include <QVBoxLayout>

using tixo::announcements::Board;
using tixo::announcements::BoardView;

namespace {

constexpr qreal kTabFontSize = 14;
constexpr Board kBoards[] = {Board::notice, Board::newsletter, Board::calendar};

}  // namespace

QWidget* Announcement_Collection_View::fromArgs(const tixo::routes::AnnouncementCollectionArgs& args) {
  // The record the arguments hand over, else the held group of their code;
  // null (the current group) when neither is there.
  return new Announcement_Collection_View(args.group ? args.group
                                                     : VEKO_INTERFACE_INSTANCE().heldGroup(args.groupcode));
}

Announcement_Collection_View::Announcement_Collection_View(GroupMainPtr group, QWidget* parent)
    : QWidget(parent), group_(group ? std::move(group) : VEKO_INTERFACE_INSTANCE().currentGroupInfo) {
  setObjectName(QString::fromLatin1(tixo::routes::AnnouncementCollectionArgs::kScreen));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  if (group_) boards_ = tixo::announcements::boardsOf(*group_);
  const bool showWriter = group_ && tixo::announcements::showsWriter(*group_);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  VekoNavigationBarOptions options;
  options.onSettingEvent = [] {
    tixo::shell::navigator().push(tixo::routes::SettingScreenArgs{
        .caller = QString::fromLatin1(tixo::announcements::kAnnouncementSettingCaller)});
  };
  topBar_ =
      new VekoNavigationBar(VekoAppBarType::schoolLife_home,
                            getLocalizedLabel(QStringLiteral("announcement_head")), std::move(options), this);
  column->addWidget(topBar_);

  QStringList labels;
  for (Board board : kBoards) labels << getLocalizedLabel(tixo::announcements::boardLabelKey(board));
  tabs_ = new VekoTabController(int(labels.size()), 0, this);
  tabBar_ = tixo::widgets::custom_tab::buildCustomTabBar(labels, tabs_, kTabFontSize, std::nullopt, this);
  tabBar_->setObjectName(QStringLiteral("announcement_tabs"));
  auto* tabRow = new QHBoxLayout;
  tabRow->setContentsMargins(8, 4, 8, 0);
  tabRow->addWidget(tabBar_);
  tabRow->addStretch(1);
  column->addLayout(tabRow);

  pages_ = new QStackedWidget(this);
  for (Board board : kBoards) {
    auto* view = new BoardView(board, boards_.addressOf(board), boards_.family, showWriter, pages_);
    views_ << view;
    pages_->addWidget(view);
  }
  column->addWidget(pages_, 1);
  connect(tabs_, &VekoTabController::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
}

BoardView* Announcement_Collection_View::boardView(Board board) const {
  for (BoardView* view : views_)
    if (view->board() == board) return view;
  return nullptr;
}
