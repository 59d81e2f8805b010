/*
 * Runs the home screen that shows the user's profile card and the groups, as a grid or as rows,
 * behind a splash until the first views exist or while a login runs. Signals from the shared
 * provider, the socket, the badge, connectivity and the application state lead to build() or
 * refresh(), which recompute the cached widgets when the presence map and the user's group code
 * place the user at the group level, or when a rebuild is forced. Pushing a covering screen stops
 * the refresh timer; being shown again restores the group-level presence, fetches messages and
 * restarts it. Several service calls go through replaceable hooks.
 */
#include "chatlist/group_list.h"

#include "api/service_reachability.h"
#include "chatlist/group_card.h"
#include "chatlist/group_list_intake.h"
#include "chatlist/group_list_rules.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "models/model_veko_chat_data.h"
#include "models/model_veko_list_card_model.h"
#include "profile/profile_routes.h"
#include "socket/veko_socketservice_provider.h"
#include "state/badge_provider.h"
#include "state/model_user_pool.h"
#include "state/schedule_interface_provider.h"
#include "state/veko_interface_provider.h"
#include "store/veko_database_helper.h"
#include "widgets/chatlist_routes.h"
#include "widgets/dialog_layer.h"
#include "widgets/group_home.h"
#include "widgets/group_separator.h"
#include "widgets/item_builder.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/list_card.h"
#include "widgets/membership_routes.h"
#include "widgets/navigator.h"
#include "widgets/notifications_provider.h"
#include "widgets/profile_card.h"
#include "widgets/schedule_routes.h"
#include "widgets/service_check.h"
#include "widgets/veko_nav_bar.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSet>
#include <QStackedLayout>
#include <QVBoxLayout>

using tixo::platform::ConnectivityKind;

namespace tixo::chatlist::group_list {
namespace {

QCoro::Task<bool> defaultSendPresence(tixo::Json presence) {
  auto& socket = VEKO_SOCKETSERVICE_INSTANCE();
  // A new map when the one before still waits to go out (the launch
  // presence before the first connection): both go out, each as it was sent.
  socket.replacePresence(std::move(presence));
  // What goes out is the socket's own map, the same one setPresence() edits later, so the message
  // just sent also becomes the state that atGroupLevel() reads.
  const bool sent = co_await socket.sendSignal(socket.presenceMap);
  co_return sent;
}

QCoro::Task<ChatMessageList> defaultMessageUpdate(QString description) {
  ChatMessageList list = co_await VEKO_INTERFACE_INSTANCE().messageUpdate(description);
  co_return list;
}

QCoro::Task<> defaultReloadUser() {
  auto& holder = VEKO_INTERFACE_INSTANCE();
  co_await holder.updateLoginUserInfo(holder.fnCurrentGroupInfo(), holder.userinfo, true);
}

QCoro::Task<QList<GroupMainPtr>> defaultFetchGroups(QString userCode) {
  QList<GroupMainPtr> groups = co_await models::model_user::getGroup(userCode);
  co_return groups;
}

QCoro::Task<> defaultMergeGroups(QList<GroupMainPtr> groups) {
  co_await VEKO_INTERFACE_INSTANCE().set_UserGroups_And_Update_UserPool(groups, true, false);
}

QCoro::Task<> defaultPendingNavigation() {
  const QString code = co_await VekoDatabaseHelper::instance().getNaviCode();
  // Both an empty code and the text "undefined" mean that nothing is pending.
  if (code.isEmpty() || code == QLatin1String("undefined")) co_return;
  const tixo::Json json = tixo::Json::parse(code.toStdString());
  if (json.is_object() && json.value("type", std::string()) == "instant") {
    // The stored code is cleared before the navigation starts, so a navigation that fails or is
    // cut short is not repeated at the next first frame. Codes of another type stay stored.
    co_await VekoDatabaseHelper::instance().setNaviCode(QStringLiteral("undefined"));
    const QString data =
        QString::fromStdString(json.contains("data") ? tixo::jsonText(json["data"]) : std::string("null"));
    // A code without a "data" member hands over the text "null". Exceptions from parsing or
    // navigating leave this coroutine and are caught in runFirstFrame().
    co_await NotificationsProvider::instance().moveToCIF(data, QStringLiteral("groupList.initState"));
  }
}

Hooks& table() {
  // Built on first use and shared by hooks() and resetHooks(), so there is one table for the whole
  // process.
  static Hooks h;
  return h;
}

// Read-only view of the live map; changes go through setPresence(). A send can put another map in
// its place, so fetch the reference anew instead of keeping it across a co_await.
const tixo::Json& presence() { return *VEKO_SOCKETSERVICE_INSTANCE().presenceMap; }

// Sets a member of the presence (nothing is sent). Only a real change
// touches it, so a presence that still waits to go out stays as it was sent.
void setPresence(const char* key, const char* value) {
  const auto it = presence().find(key);
  // A missing key or a member that is not a string counts as a change and is written. Setting
  // "groupcode" to the value it already holds returns here without asking for a map to change.
  if (it != presence().end() && it->is_string() && it->get_ref<const std::string&>() == value) return;
  VEKO_SOCKETSERVICE_INSTANCE().presenceToChange()[key] = value;
}

QString presenceText(const char* key) {
  const tixo::Json& p = presence();
  const auto it = p.find(key);
  // Missing and non-string members both read as an empty string, so callers compare the text
  // without checking the type.
  return it != p.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

UserPtr loggedInUser() {
  auto& holder = VEKO_INTERFACE_INSTANCE();
  // Callers dereference the result without a null check, so an unset user becomes a default User.
  // That object is not stored in the holder: anything written to it is lost.
  return holder.userinfo ? holder.userinfo : std::make_shared<User>();
}

QString userGroupCode() { return loggedInUser()->groupCode; }

// The normalisation the operations start with: at the group level the
// presence names the group list (nothing is sent).
void normalisePresence() {
  // Call this before atGroupLevel(). With user group code "0" and a presence that still names
  // group "12", the presence is switched and atGroupLevel() becomes true; with user group code
  // "12" nothing is touched and the presence alone decides.
  if (userGroupCode() == QLatin1String("0")) setPresence("groupcode", kGroupLevelPresence);
}

bool atGroupLevel() { return presenceText("groupcode") == QLatin1String(kGroupLevelPresence); }

bool userLoggedIn() {
  const QString code = loggedInUser()->userCode;
  // Either sign is enough: the holder's login state, or a user code that is neither empty nor "0".
  return VEKO_INTERFACE_INSTANCE().isLoginState() || (!code.isEmpty() && code != QLatin1String("0"));
}

// On desktop every connected medium counts (wired machines included); on
// phones Wi-Fi and mobile data.
bool fetchesOn(ConnectivityKind kind) {
  if (tixo::platform::isDesktop()) return kind != ConnectivityKind::none;
  return kind == ConnectivityKind::wifi || kind == ConnectivityKind::mobile;
}

}  // namespace

Hooks& hooks() { return table(); }

// Each of these call wrappers looks at the table when it is called, so a hook set later works from
// the next call on; an empty hook falls back to the default. Just one branch of the conditional is
// evaluated, so the argument is moved once.
QCoro::Task<bool> callSendPresence(tixo::Json m) {
  return hooks().sendPresence ? hooks().sendPresence(std::move(m)) : defaultSendPresence(std::move(m));
}
QCoro::Task<ChatMessageList> callMessageUpdate(QString d) {
  return hooks().messageUpdate ? hooks().messageUpdate(std::move(d)) : defaultMessageUpdate(std::move(d));
}
QCoro::Task<> callReloadUser() { return hooks().reloadUser ? hooks().reloadUser() : defaultReloadUser(); }
QCoro::Task<QList<GroupMainPtr>> callFetchGroups(QString u) {
  return hooks().fetchGroups ? hooks().fetchGroups(std::move(u)) : defaultFetchGroups(std::move(u));
}
QCoro::Task<> callMergeGroups(QList<GroupMainPtr> g) {
  return hooks().mergeGroups ? hooks().mergeGroups(std::move(g)) : defaultMergeGroups(std::move(g));
}
QCoro::Task<> callPendingNavigation() {
  return hooks().pendingNavigation ? hooks().pendingNavigation() : defaultPendingNavigation();
}
// Assigns into the existing table, so references obtained earlier from hooks() stay valid and see
// the emptied hooks.
void resetHooks() { table() = Hooks{}; }

}  // namespace tixo::chatlist::group_list

using namespace tixo::chatlist::group_list;

void installGroupListScreens() {
  tixo::shell::registerScreen<tixo::routes::GroupListArgs>(
      [](const tixo::routes::GroupListArgs&) -> QWidget* { return new VekoGroupListView(); });
}

// --- construction ---

VekoGroupListView::VekoGroupListView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("VekoGroupListView"));
  // Must exist before the first recomputeViews(), which appends it to the groups;
  // makeGroupSection() later recognises it by comparing pointers.
  addGroupCard_ = makeAddGroupCard();
  auto& holder = VEKO_INTERFACE_INSTANCE();
  // Paired with the detach in the destructor, so the holder's key does not go on naming a
  // destroyed view.
  holder.groupListKey.attach(this);

  // The first widget added to a stacked layout becomes the current one, so the splash is in front
  // until build() selects the page.
  stack_ = new QStackedLayout(this);
  splash_ = new QWidget(this);
  splash_->setObjectName(QStringLiteral("splash"));
  splash_->setAutoFillBackground(true);
  QPalette pal = splash_->palette();
  pal.setColor(QPalette::Window, Qt::black);
  splash_->setPalette(pal);
  auto* splashLayout = new QVBoxLayout(splash_);
  splashLayout->addStretch();
  auto* logo = new QLabel(getLocalizedLabel(QStringLiteral("veko")), splash_);
  QFont logoFont(QStringLiteral("Noto Sans CJK KR"));
  logoFont.setPixelSize(40);
  logoFont.setWeight(QFont::Bold);
  logo->setFont(logoFont);
  logo->setStyleSheet(QStringLiteral("color: white;"));
  logo->setAlignment(Qt::AlignCenter);
  splashLayout->addWidget(logo);
  splashProgress_ = new QLabel(splash_);
  splashProgress_->setStyleSheet(QStringLiteral("color: white; font-weight: 600; font-size: 14px;"));
  splashProgress_->setAlignment(Qt::AlignCenter);
  splashLayout->addWidget(splashProgress_);
  splashLayout->addStretch();
  // The splash is a plain widget without a click signal; eventFilter() turns its mouse release
  // into tapSplash().
  splash_->installEventFilter(this);
  splash_->setObjectName(QStringLiteral("splash"));
  stack_->addWidget(splash_);

  page_ = new QWidget(this);
  auto* pageLayout = new QVBoxLayout(page_);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  pageLayout->setSpacing(0);
  VekoNavigationBarOptions bar;
  // The bar's callback is an ordinary function and cannot await, so the coroutine is detached and
  // runs on by itself.
  bar.onRefresh = [this] { tixo::detach(refreshList(), QStringLiteral("VekoGroupListView.refreshList")); };
  bar.onSearchEvent = [this] {
    tixo::widgets::lib_veko_ui::selectionHaptic();
    pushCovering(tixo::shell::screen(tixo::routes::GroupSearchArgs{}));
  };
  // Checked once, while the bar is put together: with an empty schedule pool the bar gets no
  // schedule callback.
  if (!SCHEDULE_INTERFACE_PROVIDER::instance().schedulePool().isEmpty()) {
    bar.onScheduleEvent = [] {
      if (hooks().openSchedule) {
        hooks().openSchedule();
      } else {
        tixo::shell::navigator().push(
            tixo::routes::ScheduleOverviewArgs{.appBarType = QStringLiteral("grouplist_home")});
      }
    };
  }
  bar.onSettingEvent = [this] {
    tixo::widgets::lib_veko_ui::selectionHaptic();
    pushCovering(
        tixo::shell::screen(tixo::routes::SettingScreenArgs{.caller = QStringLiteral("group_list")}));
  };
  navBar_ = new VekoNavigationBar(VekoAppBarType::grouplist_home, getLocalizedLabel(QStringLiteral("veko")),
                                  bar, page_);
  pageLayout->addWidget(navBar_);
  scroll_ = new QScrollArea(page_);
  scroll_->setWidgetResizable(true);
  // The cards fit the width; only the list scrolls, down.
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setFrameShape(QFrame::NoFrame);
  pageLayout->addWidget(scroll_, 1);
  stack_->addWidget(page_);

  // The signals are connected after the splash, page and scroll area exist, because build() uses
  // them without null checks and a provider may notify during the rest of this constructor.
  connect(&holder, &VEKO_INTERFACE_PROVIDER::changed, this, &VekoGroupListView::build);
  connect(&tixo::platform::connectivity(), &tixo::platform::Connectivity::changed, this,
          [this](const QList<ConnectivityKind>& kinds) {
            tixo::detach(updateConnectionStatus(kinds),
                         QStringLiteral("VekoGroupListView.updateConnectionStatus"));
          });
  connect(&VEKO_SOCKETSERVICE_INSTANCE(), &VEKO_SOCKETSERVICE_PROVIDER::changed, this,
          [this] { tixo::detach(onDataReceived(), QStringLiteral("VekoGroupListView._onDataReceived")); });
  // A badge change goes through refresh() and not straight to build(), so it has no effect while
  // the presence names something other than the group level.
  connect(&Badgeprovider::instance(), &Badgeprovider::changed, this, &VekoGroupListView::refresh);
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive)
      tixo::detach(onResumed(), QStringLiteral("VekoGroupListView.resumed"));
  });

  holder.setCurrentGroupInfo(makeEmptyGroup());
  // A QCoro task starts running at once, so the part up to its first real suspension happens here,
  // before the build() at the end of the constructor.
  tixo::detach(sendInitialSignalToServer(QStringLiteral("group list init")),
               QStringLiteral("VekoGroupListView.sendInitialSignalToServer"));
  if (tixo::platform::isMobile()) {
    intake_ = new tixo::chatlist::group_list_intake::GroupListIntake(this, this);
    connect(intake_, &tixo::chatlist::group_list_intake::GroupListIntake::sharedFilesChanged, this,
            &VekoGroupListView::build);
    tixo::detach(intake_->start(), QStringLiteral("VekoGroupListView shared media"));
  }
  // The connected signals only report later changes, so the first state has to be drawn
  // explicitly.
  build();
}

VekoGroupListView::~VekoGroupListView() {
  VEKO_INTERFACE_INSTANCE().groupListKey.detach(this);
  if (intake_) intake_->stop();
  // The timer is also a child of this view, but stopping it here keeps a timeout from reaching a
  // view that is being torn down.
  stopTimer();
}

// --- building ---

bool VekoGroupListView::showsSplash() const { return stack_->currentWidget() == splash_; }

void VekoGroupListView::setListMode(bool listMode) {
  // The mode is stored even when recomputeViews() returns early, for example during initial
  // loading; the next recompute that goes through picks it up.
  isListMode_ = listMode;
  recomputeViews();
  build();
}

// Decides whether the cached widgets are still good, then picks splash or page. It is cheap when
// nothing is recomputed, so any signal may call it.
void VekoGroupListView::build() {
  auto& holder = VEKO_INTERFACE_INSTANCE();
  normalisePresence();
  // Without force three things must hold: the presence is at the group level, the user's group
  // code is "0" and initial loading is over. With group code "12", for instance, the old widgets
  // stay and just the splash text and the current page are updated.
  const bool recompute =
      (atGroupLevel() && userGroupCode() == QLatin1String("0") && !holder.isInitLoading) || forceRebuild_;
  if (recompute) {
    recomputeViews();
    setPresence("groupcode", kGroupLevelPresence);
  }
  splashProgress_->setText(holder.isLoginProcess ? holder.processingLabel : QString());
  // The page needs views computed at least once. A login in progress brings the splash back in
  // front, while the computed views remain behind it.
  stack_->setCurrentWidget(hasViews_ && !holder.isLoginProcess ? page_ : splash_);
  // Emitted on each pass, recomputed or not, and after the stack has switched, so a listener sees
  // the final page.
  Q_EMIT built();
}

void VekoGroupListView::tapSplash() {
  setPresence("groupcode", kGroupLevelPresence);
  // Lifts the loading condition that build() and recomputeViews() test, so a tap can open the list
  // while initial loading is still marked as running. During a login process the splash stays in
  // front all the same.
  VEKO_INTERFACE_INSTANCE().isInitLoading = false;  // without notifying
  forceRebuild_ = true;
  build();
}

void VekoGroupListView::recomputeViews() {
  auto& holder = VEKO_INTERFACE_INSTANCE();
  if (holder.isInitLoading && !forceRebuild_) return;  // the cached views stay
  normalisePresence();
  // All three conditions together stop the work: not at the group level, no "chatlist" in the room
  // code, and a login state. This holds for forced rebuilds too, so a logged-in user inside a
  // group keeps the cached list.
  if (!atGroupLevel() && !presenceText("roomcode").contains(QLatin1String("chatlist")) &&
      holder.isLoginState())
    return;
  const QList<VekoChatDataPtr> allRooms = holder.getAllChatData();
  groupList_ = orderGroups(holder.userGroups, allRooms);
  // Stays last in the list, which lets makeGroupSection() subtract one for the group count.
  groupList_ << addGroupCard_;
  // Counts the passes that get this far, not the early returns above.
  ++computeCount_;

  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Adding the card to this layout moves a kept profile card out of the old content. That has to
  // happen before setWidget() below deletes the old content, or the card would be deleted with it.
  layout->addWidget(makeProfileCard());
  layout->addWidget(makeGroupSection());
  layout->addStretch();
  scroll_->setWidget(content);  // deletes the previous content
  content_ = content;
  hasViews_ = true;
}

QWidget* VekoGroupListView::makeProfileCard() {
  const UserPtr user = loggedInUser();
  const QString welcome = getLocalizedLabel(QStringLiteral("veko_copy_welcome"));
  const QString copy = getLocalizedLabel(QStringLiteral("veko_copy"));
  // The user is read at the time of the tap, not captured, because a kept card can outlive the
  // user object it was made from.
  auto onTap = [this] {
    if (hooks().openOwnProfile) {
      hooks().openOwnProfile();
    } else {
      openUserProfile(this, VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo(), nullptr, loggedInUser(),
                      ProfileItemWidgetType::home_userprofile);
    }
    build();
  };
  const bool in = userLoggedIn();
  // These texts are both the card's content and the key for keeping it. The user code is not
  // handed to the card; it is there so that two accounts with the same name, text and image still
  // get separate cards. Without a login the list is the welcome text, the copy text and two empty
  // strings.
  QStringList shows{in && !user->userName.isEmpty() ? user->userName : welcome,
                    in && !user->userDesc.isEmpty() ? user->userDesc : copy, in ? user->userImage : QString(),
                    in ? user->userCode : QString()};
  // A tap on the card waits out the double-tap interval inside the card; a
  // rebuild in that time (any change of the lists brings one) must not take
  // the card, and the tap with it, away. The new content takes it over.
  if (profileCard_ && profileCardShows_ == shows) return profileCard_;
  profileCard_ = new VekoUserProfileCard(shows[0], shows[1], shows[2], onTap);
  profileCardShows_ = std::move(shows);
  return profileCard_;
}

QWidget* VekoGroupListView::makeGroupSection() {
  auto* section = new QWidget;
  auto* layout = new QVBoxLayout(section);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  VekoGroupSeparater::Options opt;
  // Leaves out the add-group card: three groups make a list of four and a count of 3. The list
  // must already hold that card, since an empty list would give -1.
  opt.count = int(groupList_.size()) - 1;
  opt.expanded = isGroupsVisible_;
  opt.grid = !isListMode_;
  opt.onExpand = [this] {
    isGroupsVisible_ = !isGroupsVisible_;
    // Forces build() past the loading and group-level conditions so that the tap shows at once.
    // The flag is taken back afterwards, so later builds follow the normal conditions again.
    forceRebuild_ = true;
    build();
    forceRebuild_ = false;
  };
  opt.onView = [this] {
    isListMode_ = !isListMode_;
    forceRebuild_ = true;
    build();
    forceRebuild_ = false;
  };
  opt.kind = GroupSeparatorType::defalut;
  layout->addWidget(new VekoGroupSeparater(opt));
  // A folded section consists of the separator alone; no group widgets are created, so cards()
  // finds none.
  if (!isGroupsVisible_) return section;
  auto& holder = VEKO_INTERFACE_INSTANCE();
  if (isListMode_) {
    for (const GroupMainPtr& g : groupList_) {
      // The rows show real groups only; the add-group card appears in the grid.
      if (g == addGroupCard_) continue;
      VekoListCardOptions o;
      o.badge = holder.getUnreadCountFromGroupCode(g->groupCode, std::nullopt, false);
      o.onUserListPressed = [this] { build(); };
      // The row prefers the thumbnail and uses the full image when the thumbnail address is empty.
      auto* card = new VekoListCardWidget(
          g->groupDesc,
          [this, g] { tixo::detach(moveToGroup(g), QStringLiteral("VekoGroupListView.moveToGroup")); },
          g->groupImageThumb.isEmpty() ? g->groupImage : g->groupImageThumb, g->groupName,
          VekoListCardType::groupitem, o);
      // Gives each row a name that can be looked up: group code "12" becomes "ROW_12".
      card->setObjectName(QStringLiteral("ROW_") + g->groupCode);
      layout->addWidget(card);
    }
    return section;
  }
  // Before the first layout the widget may have no width yet, so the size comes from the context,
  // as a zero width would leave nothing to divide into cells.
  const qreal w = width() > 0 ? width() : VekoWidgetBuilder::contextSize(this).width();
  const bool landscape = false;
  // The builder splits the width into cells and calls makeGroupCard() with the cell width to use.
  // groupList_ still holds the add-group card here, so it gets a cell like the groups.
  const QList<QWidget*> rows = VekoWidgetBuilder::dynamic_widgetbuilder<GroupMainPtr>(
      w, landscape, nominalCardWidth(w),
      [this](int index, const GroupMainPtr& g, qreal cell) { return makeGroupCard(index, g, cell); },
      groupList_);
  for (QWidget* row : rows) layout->addWidget(row);
  return section;
}

QWidget* VekoGroupListView::makeGroupCard(int, const GroupMainPtr& g, qreal width) {
  VekoGroupCardWidget2::Settings s;
  s.groupCode = g->groupCode;
  s.imageAddress = g->groupImage;
  s.thumbAddress = g->groupImageThumb;
  s.cornerColours = g->groupImageData;
  s.name = g->groupName;
  s.description = g->groupDesc;
  s.width = width;
  s.unreadCount = VEKO_INTERFACE_INSTANCE().getUnreadCountFromGroupCode(g->groupCode, std::nullopt, false);
  // The callback may run after the view is gone, so it holds a guarded pointer instead of this.
  QPointer<VekoGroupListView> self(this);
  s.onTap = [self, g] {
    if (!self) return;
    tixo::widgets::lib_veko_ui::selectionHaptic();
    tixo::detach(runMoveToGroup(self, g, nullptr, true), QStringLiteral("VekoGroupListView.moveToGroup"));
  };
  return new VekoGroupCardWidget2(std::move(s));
}

QList<VekoGroupCardWidget2*> VekoGroupListView::cards() const {
  // Searches the current content recursively. The result is empty before the first recompute, in
  // list mode and while the section is folded.
  return content_ ? content_->findChildren<VekoGroupCardWidget2*>() : QList<VekoGroupCardWidget2*>{};
}

void VekoGroupListView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Grid cells are computed from the width and must be made again, while rows stretch with their
  // layout. Calling recomputeViews() directly leaves the current page alone and emits no built
  // signal.
  if (hasViews_ && !isListMode_) {
    forceRebuild_ = true;
    recomputeViews();
    forceRebuild_ = false;
  }
}

void VekoGroupListView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // There is no close callback from the pushed screen here: being shown again with the flag set is
  // what tells that it has gone.
  if (coveredByPush_) {
    onPushedScreenClosed();
  }
  if (!firstShown_) {
    // Set before the coroutine starts, so the first-frame work runs once per view however often it
    // is shown.
    firstShown_ = true;
    tixo::detach(runFirstFrame(QPointer<VekoGroupListView>(this)),
                 QStringLiteral("VekoGroupListView.firstFrame"));
  }
}

bool VekoGroupListView::isTimerRunning() const { return refreshTimer_ && refreshTimer_->isActive(); }

// --- timer, refresh ---

void VekoGroupListView::refresh() {
  normalisePresence();
  // The timer and the badge come through here, so neither rebuilds the list while the user is
  // inside a group.
  if (atGroupLevel()) build();
}

void VekoGroupListView::startTimer() {
  // A second call leaves the running timer alone, so its current period is not started over.
  if (isTimerRunning()) return;
  if (!refreshTimer_) {
    refreshTimer_ = new tixo::Timer(this);
    connect(refreshTimer_, &tixo::Timer::timeout, this, &VekoGroupListView::refresh);
  }
  refreshTimer_->setSingleShot(false);
  refreshTimer_->start(kRefreshPeriod);
}

void VekoGroupListView::stopTimer() {
  // Also releases the guard of runMoveToGroup(), so a stop in the middle of a move lets a new tap
  // through.
  isMovingToGroup_ = false;
  if (refreshTimer_) {
    refreshTimer_->stop();
    // Deferred deletion allows a stop from inside the timer's own timeout. Clearing the pointer
    // below makes startTimer() create a new timer.
    refreshTimer_->deleteLater();
  }
  refreshTimer_.clear();
}

void VekoGroupListView::pushCovering(const tixo::shell::ScreenRequest& screen) {
  stopTimer();
  // Must be set before the push, so that the next show event is recognised as a return. Screens
  // pushed without this function do not trigger the comeback.
  coveredByPush_ = true;
  tixo::shell::navigator().push(screen);
}

void VekoGroupListView::onPushedScreenClosed() {
  // Cleared first, so that a later plain show event does not run the comeback again.
  coveredByPush_ = false;
  // The coroutine runs at once up to its first suspension, so the presence is back at the group
  // level by the time build() below tests it.
  tixo::detach(comeback_From_CLV(), QStringLiteral("VekoGroupListView.comeback_From_CLV"));
  startTimer();
  build();
}

// --- moving into a group ---

QCoro::Task<> VekoGroupListView::moveToGroup(GroupMainPtr group, VekoChatDataPtr chatDriver) {
  // The member functions here are thin wrappers around static coroutines that take a QPointer. The
  // view can be destroyed while a coroutine is suspended, so self has to be tested again after a
  // co_await before it is used.
  return runMoveToGroup(QPointer<VekoGroupListView>(this), std::move(group), std::move(chatDriver), false);
}

QCoro::Task<> VekoGroupListView::runMoveToGroup(QPointer<VekoGroupListView> self, GroupMainPtr group,
                                                VekoChatDataPtr chatDriver, bool fromCard) {
  // A second tap while a move is under way is dropped, which keeps the group from being opened
  // twice.
  if (!self || !group || self->isMovingToGroup_) co_return;
  self->isMovingToGroup_ = true;
  try {
    auto& holder = VEKO_INTERFACE_INSTANCE();
    // The group is looked up again by code and the holder's own entry is used from here on, since
    // the card may carry an older object. A code that is neither found nor the add-group code does
    // nothing.
    const QList<GroupMainPtr> found = holder.getUserGroup(group->groupCode);
    if (found.isEmpty()) {
      if (group->groupCode == QLatin1String(kAddGroupCode)) {
        tixo::widgets::lib_veko_ui::selectionHaptic();
        self->pushCovering(tixo::shell::screen(tixo::routes::GroupSearchArgs{}));
      }
    } else {
      const GroupMainPtr target = found.first();
      holder.setCurrentGroupInfo(target);
      // The user's info has to be switched to the target first, because the tab choice below reads
      // the user's group code.
      co_await holder.updateLoginUserInfo(target, holder.userinfo);
      if (!self) co_return;
      tixo::widgets::lib_veko_ui::selectionHaptic();
      // Tab 1 needs a chat, a call that is not from a card, a room type other than "1" and at
      // least one public chat of the user's group. With room type "2", user group "12" and a
      // public chat in "12" the result is 1; with room type "1" it stays 0.
      int tab = 0;
      if (chatDriver && !fromCard && chatDriver->roomType != QLatin1String("1")) {
        const QString code = loggedInUser()->groupCode;
        for (const VekoChatDataPtr& c : holder.chatDataPublic)
          if (c && c->groupCode == code) {
            tab = 1;
            break;
          }
      }
      self->pushCovering(tixo::shell::screen(tixo::widgets::group_home::groupHomeArgs(target, tab, true)));
    }
  } catch (const std::exception& e) {
    tixoDebugPrint(
        QStringLiteral("VekoGroupListViewState.moveToGroup() %1").arg(QString::fromUtf8(e.what())));
  }
  // Reached after an exception as well, so a failed move does not block the following taps.
  if (self) self->isMovingToGroup_ = false;
}

// --- back to the group level ---

QCoro::Task<> VekoGroupListView::comeback_From_CLV() {
  return runComeback(QPointer<VekoGroupListView>(this));
}

QCoro::Task<> VekoGroupListView::runComeback(QPointer<VekoGroupListView> self) {
  auto& holder = VEKO_INTERFACE_INSTANCE();
  // Done before the first co_await, so other code that runs while this one is suspended already
  // finds the group level and no open room.
  setPresence("groupcode", kGroupLevelPresence);
  setPresence("roomcode", "");
  if (self) {
    self->isMovingToGroup_ = false;
    NotificationsProvider::setContext(self.data());
  }
  holder.setAuto_navigation_flag(false);
  tixo::detach(Badgeprovider::instance().updateBddgeCount(QStringLiteral("comeback_From_CLV()")),
               QStringLiteral("comeback_From_CLV badge"));
  // Must be read before the empty group replaces the current one. Leaving "Team A" gives the
  // description "out of chatlist from (Team A)".
  const QString leftGroupName = holder.fnCurrentGroupInfo()->groupName;
  holder.setCurrentGroupInfo(makeEmptyGroup());
  co_await holder.updateLoginUserInfo(holder.fnCurrentGroupInfo(), holder.userinfo);
  const UserPtr user = loggedInUser();
  // The default send replaces the whole presence map with this message, so it has to carry every
  // member the presence needs, including "groupcode" and "roomcode".
  tixo::Json msg = tixo::Json::object();
  msg["connectionCode"] = "msc";
  msg["buildnumber"] = holder.buildnumber;
  msg["description"] = (QStringLiteral("out of chatlist from (") + leftGroupName + u')').toStdString();
  msg["usercode"] = user->userCode.toStdString();
  msg["username"] = user->userName.toStdString();
  msg["groupcode"] = kGroupLevelPresence;
  msg["roomcode"] = "";
  msg["msgcode"] = "";
  msg["state"] = "online";
  // The result does not decide anything: a presence that could not be sent does not keep the
  // messages from being fetched.
  const bool sent = co_await callSendPresence(std::move(msg));
  Q_UNUSED(sent);
  if (!self) co_return;
  const ChatMessageList fresh = co_await runMessageUpdate(self);
  Q_UNUSED(fresh);
  const int badge = co_await holder.setAppBadgeCount(QString());
  Q_UNUSED(badge);
  if (self) self->refresh();
}

bool VekoGroupListView::eventFilter(QObject* watched, QEvent* event) {
  // The release is observed, not consumed, so the normal handling of the event goes on.
  if (watched == splash_ && event->type() == QEvent::MouseButtonRelease) tapSplash();
  return QWidget::eventFilter(watched, event);
}

// --- messages ---

QCoro::Task<ChatMessageList> VekoGroupListView::messageUpdate() {
  return runMessageUpdate(QPointer<VekoGroupListView>(this));
}

QCoro::Task<ChatMessageList> VekoGroupListView::runMessageUpdate(QPointer<VekoGroupListView> self) {
  normalisePresence();
  // Away from the group level the answer is an empty list without a call. User code "0" stops the
  // call only when the view is gone; with a living view it is still made.
  if (!atGroupLevel() || (!self && loggedInUser()->userCode == QLatin1String("0")))
    co_return ChatMessageList{};
  ChatMessageList list = co_await callMessageUpdate(QStringLiteral("grouplist.messageUpdate()"));
  co_return list;
}

// --- the first presence ---

QCoro::Task<> VekoGroupListView::sendInitialSignalToServer(QString reason) {
  return runInitialSignal(QPointer<VekoGroupListView>(this), std::move(reason));
}

QCoro::Task<> VekoGroupListView::runInitialSignal(QPointer<VekoGroupListView> self, QString reason) {
  auto& holder = VEKO_INTERFACE_INSTANCE();
  normalisePresence();
  // Nothing is sent when the presence names a group, or when an automatic navigation is flagged
  // and the user code is "0".
  if ((holder.auto_navigation_flag() && loggedInUser()->userCode == QLatin1String("0")) || !atGroupLevel()) {
    tixoDebugPrint(QStringLiteral("PASSED sendInitialSignalToServer"));
    co_return;
  }
  holder.setCurrentGroupInfo(makeEmptyGroup());
  // The presence can name the group level while the user still carries a group's code. The user's
  // info is then switched to the empty group before the message below is filled from it.
  if (userGroupCode() != QLatin1String("0")) {
    co_await holder.updateLoginUserInfo(holder.fnCurrentGroupInfo(), holder.userinfo);
    if (self) self->build();
  }
  const QList<ConnectivityKind> kinds = tixo::platform::connectivity().checkConnectivity();
  // Only the first reported medium is named. With no medium the description starts with "group
  // list init_[none, " and ends with the lifecycle state.
  const QString medium =
      kinds.isEmpty() ? QStringLiteral("none") : tixo::platform::connectivityKindName(kinds.first());
  const UserPtr user = loggedInUser();
  auto& socket = VEKO_SOCKETSERVICE_INSTANCE();
  tixo::Json msg = tixo::Json::object();
  msg["connectionCode"] = "msc";
  msg["buildnumber"] = holder.buildnumber;
  msg["appinfo"] = holder.appinfo.toStdString();
  msg["usercode"] = user->userCode.toStdString();
  msg["username"] = user->userName.toStdString();
  msg["groupcode"] = kGroupLevelPresence;
  msg["roomcode"] = "";
  msg["msgcode"] = "";
  msg["receivers"] = tixo::Json::array();
  msg["description"] = (reason + QStringLiteral("_[") + medium + QStringLiteral(", ") +
                        appLifecycleStateName(socket.appLifecycleState) + u']')
                           .toStdString();
  msg["state"] = "online";
  const bool sent = co_await callSendPresence(std::move(msg));
  Q_UNUSED(sent);
  // The service check needs a living view as its parent, and it runs whether or not the presence
  // was sent.
  if (!self) co_return;
  if (hooks().serviceCheck) {
    hooks().serviceCheck(self.data());
  } else {
    tixoServiceCheck(self.data());
  }
}

// --- first frame ---

QCoro::Task<> VekoGroupListView::runFirstFrame(QPointer<VekoGroupListView> self) {
  if (!self) co_return;
  NotificationsProvider::setContext(self.data());
  // The intake exists on mobile platforms only.
  if (self->intake_) self->intake_->listenerEvent();
  // A stored code that cannot be read, or a navigation that throws, is logged and the loading of
  // the list goes on.
  try {
    co_await callPendingNavigation();
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("백그라운드 수신 네비게이션코드로 알림데이터 파징: %1")
                       .arg(QString::fromUtf8(e.what())));
  }
  if (!self) co_return;
  const ChatMessageList fresh = co_await runMessageUpdate(self);
  Q_UNUSED(fresh);
  if (!self) co_return;
  normalisePresence();
  const bool badge =
      co_await Badgeprovider::instance().updateBddgeCount(QStringLiteral("VekoGroupListView.initState()"));
  Q_UNUSED(badge);
  if (!self) co_return;
  co_await self->chectNetworkState();
}

namespace {

// The alert stays until its "확인"; the check that opened it does not wait.
QCoro::Task<> showNetworkAlert(QPointer<VekoGroupListView> view) {
  tixo::widgets::MessageRequest request;
  request.title = getLocalizedLabel(QStringLiteral("네트워크 연결 오류!"));
  request.text = getLocalizedLabel(QStringLiteral(
      "연결된 네트워크를 찾을 수 없어 데이터를 불러올 수 없습니다. 인터넷 연결 상태를 확인해주세요."));
  request.buttons = {getLocalizedLabel(QStringLiteral("ok"))};
  request.name = QStringLiteral("networkErrorDialog");
  auto asking = tixo::widgets::askMessage(view.data(), std::move(request));
  co_await asking;
  // The view may have been closed while the alert was waiting for its answer.
  if (view) view->networkAlertClosed();
}

}  // namespace

QCoro::Task<> VekoGroupListView::chectNetworkState() {
  // While the flag is set no second alert is opened, however many checks come in.
  if (networkDialogShown_) co_return;
  // A first medium of Wi-Fi with a reachable service ends the check. An empty list, a first entry
  // of none or an unreachable service leads to the alert; the empty test comes first because
  // first() needs an element.
  const QList<ConnectivityKind> kinds = tixo::platform::connectivity().checkConnectivity();
  // A service that does not answer leaves the list on its cache just as a
  // missing network does: the user is told the same way.
  if (!kinds.isEmpty() && kinds.first() != ConnectivityKind::none && !tixo::api::serviceUnreachable())
    co_return;
  // Set before the detached coroutine starts. This member coroutine can use this because it has no
  // suspension point; adding a co_await would call for a QPointer as in the others.
  networkDialogShown_ = true;
  tixo::detach(showNetworkAlert(QPointer<VekoGroupListView>(this)), QStringLiteral("network alert"));
}

// --- refreshing the whole list ---

QCoro::Task<> VekoGroupListView::refreshList() { return runRefreshList(QPointer<VekoGroupListView>(this)); }

QCoro::Task<> VekoGroupListView::runRefreshList(QPointer<VekoGroupListView> self) {
  auto& holder = VEKO_INTERFACE_INSTANCE();
  if (self) co_await self->comeback_From_CLV();
  co_await callReloadUser();
  // The group codes are taken from the holder before and after the fetch, and the difference tells
  // which groups the user has left. An empty answer therefore removes nobody by itself.
  QSet<QString> before;
  for (const GroupMainPtr& g : holder.userGroups)
    if (g) before.insert(g->groupCode);
  const QList<GroupMainPtr> returned = co_await callFetchGroups(loggedInUser()->userCode);
  QSet<QString> now;
  for (const GroupMainPtr& g : holder.userGroups)
    if (g) now.insert(g->groupCode);
  // With groups 1, 2 and 3 before and 1 and 3 now, this holds 2, and the pool members whose group
  // code is 2 are dropped.
  const QSet<QString> left = before - now;
  if (!left.isEmpty()) {
    const QList<UserPtr> members = holder.userPool.list();
    QList<UserPtr> kept;
    for (const UserPtr& u : members)
      if (u && !left.contains(u->groupCode)) kept << u;
    // The pool is assigned only when something was dropped, which avoids a needless replacement.
    // Null entries count as dropped.
    if (kept.size() != members.size()) holder.userPool.assign(kept);
  }
  // An empty answer is not merged, so the groups in the holder stay as they are.
  if (!returned.isEmpty()) co_await callMergeGroups(returned);
  if (tixo::platform::isMobile()) tixo::widgets::lib_veko_ui::heavyHaptic();
  // The data work above runs to its end even if the view has been closed; only the display needs
  // it.
  if (!self) co_return;
  self->refresh();
  // A refresh the service did not answer says so instead of showing the
  // cache without a word.
  auto checking = self->chectNetworkState();
  co_await checking;
}

// --- socket notices ---

QCoro::Task<> VekoGroupListView::onDataReceived() {
  return runDataReceived(QPointer<VekoGroupListView>(this));
}

QCoro::Task<> VekoGroupListView::runDataReceived(QPointer<VekoGroupListView> self) {
  normalisePresence();
  // Away from the group level the notices stay in the socket service, neither read nor cleared
  // here.
  if (!atGroupLevel()) co_return;
  auto& socket = VEKO_SOCKETSERVICE_INSTANCE();
  // Copies are taken because the originals are cleared below, while the later branches still need
  // the text. Clearing keeps the next change signal from handling the same notice twice.
  const QString chat = socket.lastChatSignal;
  const QString task = socket.lastTaskSignal;
  if (!chat.isEmpty()) {
    tixoDebugSOCKET(chat + QStringLiteral(": IN GROUP_LIST"));
    socket.lastChatSignal.clear();
  }
  if (!task.isEmpty()) {
    tixoDebugSOCKET(task + QStringLiteral(": IN GROUP_LIST"));
    socket.lastTaskSignal.clear();
    static const QStringList groupTasks = {QStringLiteral("TASK_UPDATE_GROUPINFO"),
                                           QStringLiteral("TASK_CREATE_GROUPINFO"),
                                           QStringLiteral("TASK_REMOVE_GROUPINFO")};
    if (groupTasks.contains(task) && self) self->refresh();
  }
  static const QStringList newMessages = {QStringLiteral("NEW_CHAT_ROOM"), QStringLiteral("NEW_MESSAGE"),
                                          QStringLiteral("NEW_MY_MESSAGE"),
                                          QStringLiteral("NEW_MESSAGE_ALREDYREAD")};
  if (newMessages.contains(chat)) {
    // Messages are fetched before the refresh, so the cards read their unread counts after the
    // update; the app badge follows last.
    const ChatMessageList fresh = co_await runMessageUpdate(self);
    if (!fresh.isEmpty() && fresh.first())
      tixoDebugSOCKET(QStringLiteral("new message ") + fresh.first()->code);
    if (self) self->refresh();
    const int badge = co_await VEKO_INTERFACE_INSTANCE().setAppBadgeCount(QString());
    Q_UNUSED(badge);
  } else if (chat == QLatin1String("INCOMMING")) {
    co_await runIncoming(self);
  }
}

QCoro::Task<> VekoGroupListView::runIncoming(QPointer<VekoGroupListView> self) {
  try {
    co_await tixo::sleepFor(kIncomingPause);
    auto& holder = VEKO_INTERFACE_INSTANCE();
    // Read after the pause, so it is the latest signal at that moment and may differ from the one
    // that started this coroutine.
    const tixo::Json& last = VEKO_SOCKETSERVICE_INSTANCE().lastReceivedSignal;
    const auto it = last.find("roomcode");
    if (it != last.end() && it->is_string()) {
      // The room code is copied out before the next co_await, because another signal may replace
      // the JSON while this is suspended. A missing or non-text room code ends without an update.
      const QString room = QString::fromStdString(it->get<std::string>());
      const auto marks =
          co_await holder.update_ChatData_LastRead_ByRoomCode(room, false, false, loggedInUser()->userCode);
      Q_UNUSED(marks);
      const int badge = co_await holder.setAppBadgeCount(QString());
      Q_UNUSED(badge);
      if (self) self->build();
    }
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("VekoGroupListViewState._onDataReceived() INCOMMING ERROR %1")
                       .arg(QString::fromUtf8(e.what())));
  }
}

// --- connectivity and resume ---

QCoro::Task<> VekoGroupListView::updateConnectionStatus(QList<ConnectivityKind> results) {
  return runConnection(QPointer<VekoGroupListView>(this), std::move(results));
}

QCoro::Task<> VekoGroupListView::runConnection(QPointer<VekoGroupListView> self,
                                               QList<ConnectivityKind> results) {
  normalisePresence();
  // The first medium alone decides. Losing the connection fetches nothing, so the list keeps
  // showing what it has.
  if (!atGroupLevel() || results.isEmpty() || !fetchesOn(results.first())) co_return;
  const ChatMessageList fresh = co_await runMessageUpdate(self);
  Q_UNUSED(fresh);
  const bool badge = co_await Badgeprovider::instance().updateBddgeCount(
      QStringLiteral("VekoGroupListView.updateConnectionStatus()"), {.force = true});
  Q_UNUSED(badge);
  if (self) self->build();
}

QCoro::Task<> VekoGroupListView::onResumed() { return runResumed(QPointer<VekoGroupListView>(this)); }

QCoro::Task<> VekoGroupListView::runResumed(QPointer<VekoGroupListView> self) {
  normalisePresence();
  if (!atGroupLevel()) co_return;
  // Shows the cached state at once; the build() at the end draws it again after the fetch.
  if (self) self->build();
  const QList<ConnectivityKind> kinds = tixo::platform::connectivity().checkConnectivity();
  // Any medium other than none is enough here, on phones too, where updateConnectionStatus() asks
  // for Wi-Fi or mobile data.
  if (kinds.isEmpty() || kinds.first() == ConnectivityKind::none) co_return;
  const ChatMessageList fresh = co_await runMessageUpdate(self);
  Q_UNUSED(fresh);
  const bool badge = co_await Badgeprovider::instance().updateBddgeCount(
      QStringLiteral("VekoGroupListView.didChangeAppLifecycleState()"));
  Q_UNUSED(badge);
  if (self) self->build();
}
