#pragma once
// VekoGroupListView: the first page of a signed-in user, the user's profile
// card and the groups as a grid of cards (or a plain list) with the
// add-group card last. Tapping a group makes it the current group and opens
// its home ("Veko_GroupHome"). While the list shows, the user is at the
// group level: the current group is the empty group and the socket presence
// says "grouplist"; the list keeps itself up to date from socket notices,
// connectivity changes, application resume and a 60 s timer that runs
// while no other full screen covers it.
//
// On phones the list also hosts the shared-items and incoming-call intakes
// (group_list_intake.h): started with the screen and on its first frame,
// stopped with it; on desktops there is none (intake() is null).
//
// The screen attaches itself to VEKO_INTERFACE_PROVIDER::groupListKey, so
// other parts call refreshList and moveToGroup through
// VekoGroupListViewStateApi.
//
// Screen name: "VekoGroupListView" {} (installGroupListScreens).

#include "foundation/clock.h"
#include "foundation/json.h"
#include "models/model_chat_message.h"
#include "models/model_group.h"
#include "platform/connectivity.h"
#include "state/screen_handles.h"
#include "widgets/navigator.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QScrollArea;
class QStackedLayout;
class QLabel;

namespace tixo::chatlist::group_list {

// The refresh period of the shown list.
inline constexpr tixo::Millis kRefreshPeriod{60'000};
// The socket service files the incoming notice's room a moment after the
// "INCOMMING" word; the read marks are asked for after this pause.
inline constexpr tixo::Millis kIncomingPause{150};

// What the list needs of other parts, behind hooks so that tests hold the
// network. An empty function restores the default.
struct Hooks {
  // Stores the map as the socket service's presence map and sends it.
  // Default: VEKO_SOCKETSERVICE_PROVIDER::sendSignal(presenceMap).
  std::function<QCoro::Task<bool>(tixo::Json presence)> sendPresence;
  // Fetches and files new messages. Default: the interface holder's.
  std::function<QCoro::Task<ChatMessageList>(QString description)> messageUpdate;
  // Reloads the logged-in user from the server for the current group.
  // Default: updateLoginUserInfo(current, user, updatefromyora: true).
  std::function<QCoro::Task<>()> reloadUser;
  // Merges the server's groups into the user's group list. Default:
  // model_user::getGroup(user code).
  std::function<QCoro::Task<QList<GroupMainPtr>>(QString userCode)> fetchGroups;
  // Takes the returned groups into the user pool. Default:
  // set_UserGroups_And_Update_UserPool(groups, true, false).
  std::function<QCoro::Task<>(QList<GroupMainPtr> groups)> mergeGroups;
  // The service status check after the first presence. Default:
  // tixoServiceCheck(context).
  std::function<void(QWidget* context)> serviceCheck;
  // Reads the pending navigation row and opens an "instant" entry. Default:
  // VekoDatabaseHelper navigation row + NotificationsProvider::moveToCIF.
  std::function<QCoro::Task<>()> pendingNavigation;
  // Shows the schedule overview over the list (a sheet). Default: pushes
  // "VekoScheduleListAllScreen" {appBarType: "grouplist_home"}.
  std::function<void()> openSchedule;
  // Opens the user's own profile. Default: pushes "UserProfile"
  // {group, user, profileType: "home_userprofile"}.
  std::function<void()> openOwnProfile;
};
Hooks& hooks();
void resetHooks();

}  // namespace tixo::chatlist::group_list

// Registers "VekoGroupListView" with the navigator's screen table.
void installGroupListScreens();

class VekoGroupCardWidget2;
namespace tixo::chatlist::group_list_intake {
class GroupListIntake;
}

class VekoGroupListView : public QWidget, public VekoGroupListViewStateApi {
  Q_OBJECT
 public:
  explicit VekoGroupListView(QWidget* parent = nullptr);
  ~VekoGroupListView() override;

  // --- VekoGroupListViewStateApi ---
  QCoro::Task<> refreshList() override;
  QCoro::Task<> moveToGroup(GroupMainPtr group, VekoChatDataPtr chatDriver = nullptr) override;

  // Rebuilds when the presence names the group level.
  void refresh();
  // New messages at the group level (empty elsewhere).
  QCoro::Task<ChatMessageList> messageUpdate();
  // Back to the group level: presence, empty current group, badges, the
  // "out of chatlist from (...)" presence message, new messages, rebuild.
  QCoro::Task<> comeback_From_CLV();
  void startTimer();
  void stopTimer();
  QCoro::Task<> sendInitialSignalToServer(QString reason);
  // Offline: the network alert, one at a time (not waited for).
  QCoro::Task<> chectNetworkState();
  // The network alert was closed: the next check may show it again.
  void networkAlertClosed() { networkDialogShown_ = false; }
  QCoro::Task<> updateConnectionStatus(QList<tixo::platform::ConnectivityKind> results);
  QCoro::Task<> onDataReceived();
  // The application came back to the front.
  QCoro::Task<> onResumed();
  // A full screen this list pushed has closed: back to the group level and
  // the timer again. Called when the list shows again after a push.
  void onPushedScreenClosed();

  // Recomputes the list when allowed (group level, or a chat-list tab, and
  // not loading) and shows the list page or the splash.
  void build();

  // --- what tests and the shell read ---
  const QList<GroupMainPtr>& groupList() const { return groupList_; }
  bool isListMode() const { return isListMode_; }
  void setListMode(bool listMode);
  bool isGroupsVisible() const { return isGroupsVisible_; }
  bool isMovingToGroup() const { return isMovingToGroup_; }
  bool showsSplash() const;
  bool isTimerRunning() const;
  int computeCount() const { return computeCount_; }
  QList<VekoGroupCardWidget2*> cards() const;
  QWidget* page() const { return page_; }
  // The phone intakes; null on desktop platforms.
  tixo::chatlist::group_list_intake::GroupListIntake* intake() const { return intake_; }
  // Taps the splash: shows the list at once even while loading.
  void tapSplash();

 Q_SIGNALS:
  void built();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  static QCoro::Task<> runRefreshList(QPointer<VekoGroupListView> self);
  static QCoro::Task<> runMoveToGroup(QPointer<VekoGroupListView> self, GroupMainPtr group,
                                      VekoChatDataPtr chatDriver, bool fromCard);
  static QCoro::Task<> runComeback(QPointer<VekoGroupListView> self);
  static QCoro::Task<> runInitialSignal(QPointer<VekoGroupListView> self, QString reason);
  static QCoro::Task<> runFirstFrame(QPointer<VekoGroupListView> self);
  static QCoro::Task<> runDataReceived(QPointer<VekoGroupListView> self);
  static QCoro::Task<> runIncoming(QPointer<VekoGroupListView> self);
  static QCoro::Task<> runConnection(QPointer<VekoGroupListView> self,
                                     QList<tixo::platform::ConnectivityKind> results);
  static QCoro::Task<> runResumed(QPointer<VekoGroupListView> self);
  static QCoro::Task<ChatMessageList> runMessageUpdate(QPointer<VekoGroupListView> self);

  // Pushes a full screen over the list; its closing brings the list back.
  void pushCovering(const tixo::shell::ScreenRequest& screen);
  void recomputeViews();
  QWidget* makeGroupSection();
  QWidget* makeProfileCard();
  QWidget* makeGroupCard(int index, const GroupMainPtr& group, qreal width);

  GroupMainPtr addGroupCard_;
  QList<GroupMainPtr> groupList_;
  bool isGroupsVisible_ = true;
  bool isListMode_ = false;
  bool isMovingToGroup_ = false;
  bool forceRebuild_ = false;
  bool networkDialogShown_ = false;
  bool hasViews_ = false;
  bool coveredByPush_ = false;
  bool firstShown_ = false;
  int computeCount_ = 0;
  QPointer<tixo::Timer> refreshTimer_;
  tixo::chatlist::group_list_intake::GroupListIntake* intake_ = nullptr;

  QStackedLayout* stack_ = nullptr;
  QWidget* splash_ = nullptr;
  QLabel* splashProgress_ = nullptr;
  QWidget* page_ = nullptr;
  QWidget* navBar_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* content_ = nullptr;
  // The user's card, kept through rebuilds while its texts and picture stay.
  QPointer<QWidget> profileCard_;
  QStringList profileCardShows_;
};
