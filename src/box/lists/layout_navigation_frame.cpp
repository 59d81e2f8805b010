/*
 * Shows a rail of icon buttons beside a host that holds one page at a time. The current group and
 * user decide which destinations the rail offers, and a button's position is the index that
 * selects the page. A click sets the index, after which the rail is made again for its icon
 * colours and the old page is replaced by a newly built one, so a page keeps no state across a
 * switch. destinationsFor and pageFor must agree on the order of indexes.
 */
#include "box/lists/layout_navigation_frame.h"

#include "box/lists/box_list_glyphs.h"
#include "box/lists/box_list_hooks.h"
#include "box/lists/box_list_parts.h"
#include "box/lists/box_list_screens.h"
#include "box/lists/layout_box_document_list_view.h"
#include "box/lists/layout_box_message_list_view.h"
#include "domain/staff_checks.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "models/group_type.h"
#include "models/model_user_hooks.h"
#include "state/admin_central_provider.h"
#include "state/veko_interface_provider.h"
#include "widgets/navigator.h"
#include "widgets/notifications_provider.h"
#include "widgets/veko_divider.h"
#include "widgets/veko_icons.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Also the width of each button, so a click anywhere across the rail hits one.
constexpr int kRailWidth = 64;
constexpr int kIconSize = 24;
constexpr QRgb kIconIdle = 0xFFD8D8D8u;
constexpr QRgb kIconSelected = 0xFF919191u;

QPixmap destinationIcon(LayoutNavigationFrame::Destination d, bool selected) {
  const QColor color = QColor::fromRgba(selected ? kIconSelected : kIconIdle);
  switch (d) {
    case LayoutNavigationFrame::Destination::documents:
      return VekoIcons::box_message(color, QSize(kIconSize, kIconSize));
    case LayoutNavigationFrame::Destination::messages:
      return tixo::box::box_list_glyphs::glyph(QStringLiteral("fact_check"), color, kIconSize);
    case LayoutNavigationFrame::Destination::records:
      return tixo::box::box_list_glyphs::glyph(QStringLiteral("pie_chart"), color, kIconSize);
    case LayoutNavigationFrame::Destination::organisation:
      return tixo::box::box_list_glyphs::glyph(QStringLiteral("account_tree"), color, kIconSize);
  }
  return {};
}

// Prefers the user held by the interface state and falls back to the login hook. Callers still
// test the result for null.
UserPtr signedInUser() {
  const UserPtr me = VEKO_INTERFACE_INSTANCE().userinfo;
  return me ? me : tixo::models::model_hooks::loggedInUser();
}

}  // namespace

LayoutNavigationFrame::LayoutNavigationFrame(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("LayoutNavigationFrame"));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  rail_ = new QWidget(this);
  rail_->setObjectName(QStringLiteral("navigation_rail"));
  rail_->setFixedWidth(kRailWidth);
  railColumn_ = new QVBoxLayout(rail_);
  railColumn_->setContentsMargins(0, 8, 0, 8);
  railColumn_->setSpacing(0);
  row->addWidget(rail_);
  row->addWidget(VekoDivider::divider_w1grey_forever());
  pageHost_ = new QWidget(this);
  auto* hostLayout = new QVBoxLayout(pageHost_);
  hostLayout->setContentsMargins(0, 0, 0, 0);
  row->addWidget(pageHost_, 1);

  // One synchronisation of the box pools for the window's group and user;
  // the pages redraw themselves when the pools change.
  ADMIN_CENTRAL_PROVIDER& admin = ADMIN_CENTRAL_INSTANCE();
  // Without a group or a user the code "0" is passed, so the synchronisation is started in either
  // case.
  const QString group = admin.currentGroupInfo() ? admin.currentGroupInfo()->groupCode : QStringLiteral("0");
  const QString user = admin.userinfo ? admin.userinfo->userCode : QStringLiteral("0");
  tixo::detach(tixo::box::box_list_hooks::updateBoxPool(group, user),
               QStringLiteral("LayoutNavigationFrame sync"));

  // setPageIndex does nothing when the index is unchanged, so the first rail and page have to be
  // built directly.
  rebuildRail();
  rebuildPage();
}

LayoutNavigationFrame::~LayoutNavigationFrame() = default;

// A case-sensitive substring test on the type's name, so any type name containing "SCH" counts as
// a school.
bool LayoutNavigationFrame::isSchoolGroup(const GroupMain& group) {
  return tixo::models::group_type::nameText(group.type).contains(QLatin1String("SCH"));
}

// The order of the list fixes the indexes. A teacher who administers a school group gets documents
// 0, messages 1, records 2 and organisation 3; an administrator of another kind of group has no
// records entry, so organisation moves up to 2.
QList<LayoutNavigationFrame::Destination> LayoutNavigationFrame::destinationsFor(const GroupMain& group,
                                                                                 const User& user,
                                                                                 bool isRndStaff) {
  QList<Destination> out{Destination::documents, Destination::messages};
  if (isSchoolGroup(group) && tixo::models::model_user::isTeacher(user)) out << Destination::records;
  if (group.isGroupAdmin || isRndStaff) out << Destination::organisation;
  return out;
}

QString LayoutNavigationFrame::tooltipOf(Destination d) {
  switch (d) {
    case Destination::documents:
      return getLocalizedLabel(QStringLiteral("박스 만들기 / 보내기 / 서식"));
    case Destination::messages:
      return getLocalizedLabel(QStringLiteral("응답 확인 / 결재협업"));
    case Destination::records:
      return getLocalizedLabel(QStringLiteral("학교생활기록부"));
    case Destination::organisation:
      return getLocalizedLabel(QStringLiteral("조직관리"));
  }
  return {};
}

// Mirrors the order made by destinationsFor: index 2 means records for a teacher in a school group
// and organisation otherwise. Index 3 exists only for such a teacher. A negative or larger index
// gives no page.
std::optional<LayoutNavigationFrame::PageKind> LayoutNavigationFrame::pageFor(int index,
                                                                              const GroupMain& group,
                                                                              const User& user) {
  if (index == 0) return PageKind::documents;
  if (index == 1) return PageKind::messages;
  const bool schoolTeacher = isSchoolGroup(group) && tixo::models::model_user::isTeacher(user);
  // The destination stays in the rail either way; enable_edr only decides between the real page
  // and the explanatory text.
  if (schoolTeacher && index == 2) return group.enable_edr ? PageKind::records : PageKind::recordsPlaceholder;
  if (schoolTeacher && index == 3) return PageKind::organisation;
  if (!schoolTeacher && index == 2) return PageKind::organisation;
  return std::nullopt;
}

QString LayoutNavigationFrame::recordPlaceholderText() {
  return QStringLiteral(
      "학교생활기록부를 만들어보세요.\n박스메시지 응답 포트폴리와 AI 지원으로 쉽게 관리하고 작성할 수 "
      "있습니다.");
}

// Choosing the current destination again is ignored, which keeps the open page and whatever is
// being done in it.
void LayoutNavigationFrame::setPageIndex(int index) {
  if (index == pageIndex_) return;
  pageIndex_ = index;
  rebuildRail();
  rebuildPage();
}

void LayoutNavigationFrame::rebuildRail() {
  // Takes items out until the layout is empty. The layout items are deleted at once, but the
  // widgets only later, because the button whose click started this rebuild may be among them and
  // is still emitting its signal. The stretch has no widget, hence the test.
  while (QLayoutItem* item = railColumn_->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  buttons_.clear();
  close_ = nullptr;
  VEKO_INTERFACE_PROVIDER& app = VEKO_INTERFACE_INSTANCE();
  // A sub window gets the close button only when DEBUGFLAG is set; otherwise close_ stays null.
  if (!app.issubwindow || DEBUGFLAG) {
    close_ = new QToolButton(rail_);
    close_->setObjectName(QStringLiteral("navigation_close"));
    close_->setAutoRaise(true);
    close_->setIcon(
        QIcon(tixo::box::box_list_glyphs::glyph(QStringLiteral("close"), QColor(0x50, 0x50, 0x50), 24)));
    close_->setIconSize(QSize(24, 24));
    close_->setFixedSize(kRailWidth, 48);
    close_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(close_, &QToolButton::clicked, this, [] { tixo::shell::navigator().pop(); });
    railColumn_->addWidget(close_);
  }
  const GroupMainPtr group = app.fnCurrentGroupInfo();
  const UserPtr user = signedInUser();
  // Without a group or user the rail still offers the two basic destinations, while rebuildPage
  // leaves the host empty.
  destinations_ = group && user ? destinationsFor(*group, *user, isCORVEX_CREW_RND())
                                : QList<Destination>{Destination::documents, Destination::messages};
  for (int i = 0; i < destinations_.size(); ++i) {
    const Destination d = destinations_[i];
    auto* b = new QToolButton(rail_);
    b->setObjectName(QStringLiteral("navigation_destination_%1").arg(i));
    b->setAutoRaise(true);
    b->setToolTip(tooltipOf(d));
    b->setAccessibleName(tooltipOf(d));
    // If pageIndex_ lies beyond the list, for example 3 with three destinations, no icon takes the
    // selected colour.
    b->setIcon(QIcon(destinationIcon(d, i == pageIndex_)));
    b->setIconSize(QSize(kIconSize, kIconSize));
    b->setFixedSize(kRailWidth, kIconSize + 20);
    // The selected destination shows only in its icon's colour.
    b->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    b->setCursor(Qt::PointingHandCursor);
    // The index is captured by value, so each button keeps its own position after the loop moves
    // on.
    connect(b, &QToolButton::clicked, this, [this, i] { setPageIndex(i); });
    railColumn_->addWidget(b);
    buttons_ << b;
  }
  railColumn_->addStretch(1);
}

// Makes the page without a parent; rebuildPage places it in the host. Records and organisation use
// a registered screen when there is one and otherwise a placeholder, whose back action returns to
// index 0. That action replaces the very page it is called from, which works because rebuildPage
// defers the deletion.
QWidget* LayoutNavigationFrame::makePage(PageKind kind) {
  using namespace tixo::box::box_list_screens;
  QPointer<LayoutNavigationFrame> self(this);
  const auto back = [self] {
    if (self) self->setPageIndex(0);
  };
  switch (kind) {
    case PageKind::documents:
      return new LayoutBoxDocumentListView(BoxPageType::boxDocument);
    case PageKind::messages:
      return new LayoutBoxMessageListView(BoxPageType::boxMessage);
    case PageKind::records:
      if (tixo::shell::hasScreen(QString::fromLatin1(kRecordList))) {
        return tixo::shell::makeScreen(tixo::routes::RecordListArgs{});
      }
      return makePlaceholderPage(QString::fromLatin1(kRecordList), tooltipOf(Destination::records), back);
    case PageKind::recordsPlaceholder: {
      auto* empty = new tixo::box::box_list_parts::EmptyScreen(recordPlaceholderText());
      empty->setObjectName(QStringLiteral("emptyEDRScreen"));
      return empty;
    }
    case PageKind::organisation:
      if (tixo::shell::hasScreen(QString::fromLatin1(kAdminManager))) {
        return tixo::shell::makeScreen(tixo::routes::AdminManagerArgs{});
      }
      return makePlaceholderPage(QString::fromLatin1(kAdminManager), tooltipOf(Destination::organisation),
                                 back);
  }
  return nullptr;
}

void LayoutNavigationFrame::rebuildPage() {
  if (page_) {
    // Out of the row at once; deleted once the event that chose the new
    // page has run.
    page_->hide();
    pageHost_->layout()->removeWidget(page_);
    page_->deleteLater();
  }
  // Cleared before the early returns below, so page_ never refers to a page that is waiting for
  // deletion.
  page_ = nullptr;
  VEKO_INTERFACE_PROVIDER& app = VEKO_INTERFACE_INSTANCE();
  const GroupMainPtr group = app.fnCurrentGroupInfo();
  const UserPtr user = signedInUser();
  pageKind_ = group && user ? pageFor(pageIndex_, *group, *user) : std::nullopt;
  // No group, no user or an index without a page ends here with an empty host.
  if (!pageKind_) return;
  QWidget* page = makePage(*pageKind_);
  if (!page) return;
  page->setParent(pageHost_);
  pageHost_->layout()->addWidget(page);
  // Setting a parent hides a widget, and one added to a host already on screen stays hidden until
  // it is shown explicitly.
  page->show();
  page_ = page;
}

void LayoutNavigationFrame::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (firstShown_) return;
  firstShown_ = true;
  QPointer<LayoutNavigationFrame> self(this);
  // Queued, so the frame is registered as the notification context from the event loop, after the
  // show event has been handled. firstShown_ limits this to the first show.
  QMetaObject::invokeMethod(
      this,
      [self] {
        if (self) NotificationsProvider::setContext(self.data());
      },
      Qt::QueuedConnection);
}
