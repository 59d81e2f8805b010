/*
 * Builds and runs the home screen of one group: a body widget above a bottom bar, both refreshed
 * by rebuild(). The constructor, the interface holder's change signal, a tab tap, the first show
 * and a finished switch of the current group all end in rebuild(), which recomputes the tabs,
 * corrects the selection and replaces the body only when the selected kind differs. A tap also
 * records the tab's room code in the shared presence message and starts a detached send, so the
 * screen never waits for the network. The work that can outlast the screen holds no owning
 * reference to it.
 */
#include "shell/group_home.h"

#include "announcements/announcement_routes.h"
#include "domain/staff_checks.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "models/group_type.h"
#include "schoollife/schoollife_routes.h"
#include "shell/group_home_nav.h"
#include "shell/more_page.h"
#include "socket/veko_socketservice_provider.h"
#include "state/veko_interface_provider.h"
#include "widgets/chatlist_routes.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/notifications_provider.h"

#include <QMetaObject>
#include <QVBoxLayout>

#include <exception>

namespace tixo::widgets::group_home {

namespace {

// Used when hooks().sendPresence is empty. It has the same awaitable bool result as the hook, so
// sendTabPresence can choose between the two in one expression.
QCoro::Task<bool> sendSharedPresence() {
  auto sending = VEKO_SOCKETSERVICE_INSTANCE().sendLatestPresence();
  const bool sent = co_await sending;
  co_return sent;
}

// The tab's presence, sent without the tab waiting for it.
QCoro::Task<> sendTabPresence() {
  // The coroutine is detached by _onTap, so nobody awaits a result; a failure is logged here and
  // ends here.
  try {
    auto send = hooks().sendPresence;
    auto sending = send ? send() : sendSharedPresence();
    co_await sending;
  } catch (const std::exception& e) {
    // The socket service sends it when it can; the tab has switched anyway.
    tixoDebugPrint(QStringLiteral("Veko_GroupHome._onTap sendSignal: ") + QString::fromUtf8(e.what()));
  }
}

// The roomcode the presence message reports now ("" when it has none).
QString reportedRoomCode() {
  const tixo::Json& presence = *VEKO_SOCKETSERVICE_INSTANCE().presenceMap;
  // A missing key and a value that is not a string both read as "", so _onTap can compare plain
  // strings without handling a malformed message.
  const auto it = presence.find("roomcode");
  return it != presence.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

}  // namespace

}  // namespace tixo::widgets::group_home

// --- Veko_GroupHome ---

Veko_GroupHome::Veko_GroupHome(GroupMainPtr group, int selectedTab, bool sendInitialSignal, QWidget* parent)
    : QWidget(parent),
      group_(group ? std::move(group)
                   : GroupMain::fromJson(tixo::Json{{"grouptype", "default"}, {"groupcode", "0"}})),
      selectedIndex_(selectedTab),
      sendInitialSignal_(sendInitialSignal) {
  setObjectName(QStringLiteral("Veko_GroupHome"));
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The layout runs from top to bottom: the app bar, the body with stretch 1 that takes the free
  // height, then the navigation bar at its own height.
  layout->addWidget(removedAppbar(this));
  bodyHolder_ = new QWidget(this);
  bodyHolder_->setObjectName(QStringLiteral("group_home_body"));
  auto* bodyLayout = new QVBoxLayout(bodyHolder_);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bodyHolder_, 1);
  navBar_ = new GroupHomeNavBar(this);
  layout->addWidget(navBar_);
  connect(navBar_, &GroupHomeNavBar::tapped, this,
          [this](int index) { tixo::detach(_onTap(index, tabs_), QStringLiteral("Veko_GroupHome._onTap")); });

  // What the screen does when it comes into being, before its first build.
  navBarColor_ = QColor::fromRgba(tixo::widgets::group_home::kNavBarShownColor);
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  // Paired with detach in the destructor, so the key does not keep pointing at a destroyed screen.
  holder.groupHomeKey.attach(this);
  connect(&holder, &VEKO_INTERFACE_PROVIDER::changed, this,
          [this] { update(QStringLiteral("VEKO_INTERFACE")); });

  // Without a logged-in user the group counts as "0". With a user of group "12", opening "15"
  // makes "15" the current group if the user has it; opening "12" again, or the bare group "0",
  // changes nothing in the holder.
  const QString myGroup = holder.userinfo ? holder.userinfo->groupCode : QStringLiteral("0");
  if (myGroup != group_->groupCode && group_->groupCode != QLatin1String("0")) {
    const QList<GroupMainPtr> found = holder.getUserGroup(group_->groupCode);
    if (!found.isEmpty()) {
      // Set before the switch starts, because switchCurrentGroup reads the current group back from
      // the holder instead of being given one.
      holder.setCurrentGroupInfo(found.first());
      tixo::detach(switchCurrentGroup(QPointer<Veko_GroupHome>(this)),
                   QStringLiteral("Veko_GroupHome updateLoginUserInfo"));
    }
  }
  // Must come before the rebuild below, since computeTabs reads this number. It is not counted
  // again later, so rooms that appear while the screen is open do not change the tabs.
  publicRoomCount_ = tixo::widgets::group_home::countPublicRooms(holder, group_->groupCode);
  rebuild();
}

Veko_GroupHome::~Veko_GroupHome() { VEKO_INTERFACE_INSTANCE().groupHomeKey.detach(this); }

QWidget* Veko_GroupHome::fromArgs(const tixo::routes::GroupHomeArgs& args) {
  GroupMainPtr group = args.group;
  if (!group) {
    const QString& code = args.groupcode;
    VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
    const QList<GroupMainPtr> found = holder.getUserGroup(code);
    if (!found.isEmpty()) {
      // The lookup goes from the most specific source to the least: the given group, the user's
      // own list, the current group, then a stand-alone object that carries just the code. The
      // constructor therefore always gets a group here.
      group = found.first();
    } else if (holder.currentGroupInfo && holder.currentGroupInfo->groupCode == code) {
      group = holder.currentGroupInfo;
    } else {
      group = GroupMain::fromJson(tixo::Json{{"grouptype", "default"}, {"groupcode", code.toStdString()}});
    }
  }
  // Created without a parent; whoever asked for the screen has to place it and own it.
  return new Veko_GroupHome(std::move(group), args.initialTab, args.sendInitialSignal);
}

bool Veko_GroupHome::isSchool() const { return tixo::widgets::group_home::isSchoolType(group_->type); }

QList<TabKind> Veko_GroupHome::computeTabs() const {
  return tixo::widgets::group_home::computeTabs(publicRoomCount_, isSchool(), isCORVEX_CREW());
}

QWidget* Veko_GroupHome::screenOf(TabKind kind) const {
  switch (kind) {
    case TabKind::public_:
    // Both kinds use the same chat list screen and differ only in roomType. They are still
    // separate kinds, so switching between them builds a new list.
    case TabKind::personal:
      return tixo::shell::makeScreen(tixo::routes::ChatListArgs{
          .group = group_,
          .groupcode = group_->groupCode,
          .roomType = kind == TabKind::public_ ? QStringLiteral("public") : QStringLiteral("personal"),
          .sendInitialSignal = sendInitialSignal_});
    case TabKind::announce:
      return tixo::shell::makeScreen(
          tixo::routes::AnnouncementCollectionArgs{.group = group_, .groupcode = group_->groupCode});
    case TabKind::schoolLife:
      return tixo::shell::makeScreen(
          tixo::routes::SchoolLifeArgs{.group = group_, .groupcode = group_->groupCode});
    case TabKind::shopping:
      return new MoreView;
  }
  // Reached only for a value outside the enumerators above; callers get a widget in that case too,
  // not null.
  return tixo::shell::makePlaceholderScreen(QStringLiteral("TabKind"));
}

void Veko_GroupHome::rebuild() {
  tabs_ = computeTabs();
  // The public or the staff tab may have gone since the index was chosen.
  if (selectedIndex_ < 0 || selectedIndex_ >= tabs_.size()) selectedIndex_ = 0;
  // at() needs a non-empty list; the personal tab, which each group has, guarantees that index 0
  // exists.
  const TabKind kind = tabs_.at(selectedIndex_);
  // The kind is compared, not the index. With public and personal tabs and index 1 selected,
  // losing the public tab resets the index to 0, yet the kind is still personal, so the open list
  // keeps its state.
  if (!hasBody_ || kind != bodyKind_) {
    if (body_) {
      // Hidden at once so that it takes no room in the layout beside its successor. Deletion waits
      // for the event loop, because the rebuild may have been started from code still running in
      // the old screen.
      body_->hide();
      body_->deleteLater();
    }
    body_ = screenOf(kind);
    body_->setParent(bodyHolder_);
    bodyHolder_->layout()->addWidget(body_);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    body_->show();
    bodyKind_ = kind;
    hasBody_ = true;
  }
  navBar_->setItems(tabs_, selectedIndex_, navBarColor_);
  navBar_->setVisible(tabs_.size() >= 2);
  Q_EMIT rebuilt();
}

void Veko_GroupHome::update(const QString& desc) {
  Q_UNUSED(desc);
  rebuild();
}

QCoro::Task<> Veko_GroupHome::_onTap(int index, QList<TabKind> tabs) {
  // The list is the caller's copy from the moment of the tap, taken by value because rebuild()
  // below replaces tabs_.
  if (index < 0 || index >= tabs.size()) co_return;
  const QString roomCode = tixo::widgets::group_home::presenceRoomCode(tabs.at(index));
  if (tixo::widgets::group_home::reportedRoomCode() != roomCode) {
    VEKO_SOCKETSERVICE_INSTANCE().presenceToChange()["roomcode"] = roomCode.toStdString();
    // In the background: while the relay is away the send waits for it,
    // and a tap must not (taps waiting for one reconnection would end in no
    // set order). The latest tab's presence gives way to the next.
    tixo::detach(tixo::widgets::group_home::sendTabPresence(), QStringLiteral("Veko_GroupHome presence"));
  }
  // No co_await stands in this coroutine, so the selection and the rebuild finish within the call.
  // rebuild() checks the index again against the fresh tabs.
  selectedIndex_ = index;
  rebuild();
}

void Veko_GroupHome::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Show events come again whenever the screen is hidden and reshown; only the first one may claim
  // the screen context.
  if (firstShown_) return;
  firstShown_ = true;
  // After the first frame: this screen becomes the current screen context.
  QMetaObject::invokeMethod(this, &Veko_GroupHome::afterFirstFrame, Qt::QueuedConnection);
}

void Veko_GroupHome::afterFirstFrame() {
  NotificationsProvider::setContext(this);
  rebuild();
}

QCoro::Task<> Veko_GroupHome::switchCurrentGroup(QPointer<Veko_GroupHome> self) {
  // Static with a guarded pointer, because the await below may finish after the screen is gone.
  // Only the holder is touched before the final check.
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  try {
    auto updating = holder.updateLoginUserInfo(holder.fnCurrentGroupInfo(), holder.userinfo);
    co_await updating;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("Veko_GroupHome updateLoginUserInfo: ") + QString::fromUtf8(e.what()));
  }
  // Runs after a failure as well, so the screen reflects whatever the holder contains by then.
  if (self) self->rebuild();
}
