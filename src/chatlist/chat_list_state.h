#pragma once
// ChatListState: the live state of one chat list (public or personal rooms
// of a group) without its widgets: the rooms shown, the search text, the
// refresh rules (socket mailboxes, the minute timer, pull-to-refresh,
// connectivity and lifecycle), the presence signal and the row actions. The
// screen (chat_list_view.h) draws what it holds and calls its operations;
// other parts reach it through the interface holder's chatListKey.
//
// Socket notices are acted on only while the socket service's presence map
// names a chat list; otherwise the mailbox words stay for the screen that
// shows. Screens pushed from a row (room, member list) stop the timer; when
// they close the timer restarts and the list resumes (comeback_From_CIF).

#include "foundation/clock.h"
#include "foundation/json.h"
#include "models/model_chat_message.h"
#include "models/model_group.h"
#include "models/model_room_main.h"
#include "models/model_veko_chat_data.h"
#include "platform/connectivity.h"
#include "state/chat_data_list.h"
#include "state/screen_handles.h"
#include "widgets/navigator.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

enum class AppLifecycleState;

namespace tixo::chatlist::chat_list_hooks {
// Sends the presence map through the socket service; tests record it. An
// empty function restores the socket service's sendSignal.
using SendPresenceFn = std::function<QCoro::Task<bool>(tixo::Json map)>;
void setSendPresence(SendPresenceFn fn);
QCoro::Task<bool> sendPresence(tixo::Json map);
// The network alert at start; tests count it. Empty restores the dialog.
using NetworkAlertFn = std::function<void(QWidget* context, std::function<void()> closed)>;
void setNetworkAlert(NetworkAlertFn fn);
}  // namespace tixo::chatlist::chat_list_hooks

class ChatListState : public QObject, public VekoChatListViewStateApi {
  Q_OBJECT
 public:
  // The list re-reads its pools once a minute while it shows.
  static constexpr tixo::Millis kRefreshPeriod{60'000};
  // A closed room screen has sent its own presence just before; the list
  // waits this long so its presence arrives last.
  static constexpr tixo::Millis kComebackDelay{500};
  // An "INCOMMING" notice arrives before its read marks are stored; the
  // pause lets them land first.
  static constexpr tixo::Millis kIncomingPause{150};

  ChatListState(GroupMainPtr group, VEKOROOMTYPE roomType, bool announceOnStart, QObject* parent = nullptr);
  ~ChatListState() override;

  // --- what the screen gives ---
  // Rebuild the rows from orderedRooms(); empty: nothing to rebuild.
  std::function<void()> onRebuild;
  // Whether the screen is shown (default: always).
  std::function<bool()> isShown;
  // The screen the alerts go over.
  QPointer<QWidget> context;

  // Start: subscribes to the socket, badge, connectivity and lifecycle
  // sources, makes the list's group current and, after the first frame,
  // aligns, fetches, starts the timer and runs the checks.
  void start();
  // The start's first-frame work (start() schedules it).
  QCoro::Task<> afterFirstFrame();

  // --- rooms and search ---
  GroupMainPtr group() const { return group_; }
  VEKOROOMTYPE roomType() const { return roomType_; }
  const QList<VekoChatDataPtr>& shownRooms() const { return shownRooms_; }
  // shownRooms ordered for the rows (pinned first, newest first).
  const QList<VekoChatDataPtr>& orderedRooms() const { return orderedRooms_; }
  QString searchText() const { return searchText_; }
  void setSearchText(const QString& text);
  // Selects, searches and orders anew (only on a chat list or while the
  // holder navigates by itself), then rebuilds.
  void updateSearched_chatDrivers(const QString& caller);

  // --- refresh and presence ---
  void refresh() override;
  void comeback_From_CIF() override;
  QCoro::Task<> update_roominfomation_from_yora();
  QCoro::Task<> _refreshList();
  QCoro::Task<> _sendInitialSignalToServer(QString description = QStringLiteral("self"));
  void updateBadgeCountFunctionHandler();
  QCoro::Task<ChatMessageList> messageUpdate();
  QCoro::Task<> _onDataReceived();
  QCoro::Task<> updateConnectionStatus(QList<tixo::platform::ConnectivityKind> kinds);
  QCoro::Task<> chectNetworkState();
  QCoro::Task<> didChangeAppLifecycleState(AppLifecycleState state);
  void startTimer();
  void stopTimer();
  bool isTimerActive() const;
  bool networkDialogShown() const { return networkDialogShown_; }

  // --- rows ---
  bool navigating() const { return navigating_; }
  // Opens the room ("VekoChatInterface") or its member list
  // ("VekoChatMemberList"); ignored while another opening is under way.
  void openRoom(const VekoChatDataPtr& chat);
  void openMemberList(const VekoChatDataPtr& chat);
  // The pushed screen closed: timer back on, list resumed.
  void pushedScreenClosed();
  // Whether the list, shown again, resumes: a pushed screen has gone (an
  // opening that ends by itself resumes the list on its own).
  bool resumesOnShow() const { return navigating_ && !ownOpening_; }
  int openSlideIndex() const { return openSlideIndex_; }
  void handleSlideActionChanged(int index) { openSlideIndex_ = index; }
  void pinRoom(const VekoChatDataPtr& chat);
  void muteRoom(const VekoChatDataPtr& chat);
  QCoro::Task<> leaveRoom(VekoChatDataPtr chat);

  // --- the top bar ---
  // The door: the user leaves the group level of this group (no current
  // group, the user record follows without waiting) and the group home
  // closes. Ignored while a close is under way.
  void closeGroup();
  bool leavingGroup() const { return leavingGroup_; }
  // The settings: "SettingScreen" with the caller name "chat_list"; the
  // list resumes when it closes. Ignored while another opening is under way.
  void openSettings();
  // The schedules of the group's rooms ("VekoScheduleListAllScreen" for the
  // chat list); the timer keeps running and nothing waits for it.
  void onScheduleEvent();
  // The box workspace: on the desktop a window of its own (box_sub_window.h),
  // opened 500 ms after the tap; on phones the box list screen. Ignored
  // while another opening is under way, so two quick taps open one window.
  QCoro::Task<> onBoxEvent();
  const QList<qint64>& subWindowIds() const { return subWindowIds_; }
  // The new personal chat: the new-chat picker, then the room it prepared
  // as a new room (its first message creates it). Nothing opens when the
  // picker closes without one.
  QCoro::Task<> onMakeChatEvent();
  // The picker's report: only kept for after the picker has closed.
  QCoro::Task<> onNewChatDriver(VekoChatDataPtr chatData);
  // An opening that ends by itself is under way (the picker, the box window).
  bool ownOpening() const { return ownOpening_; }

  // --- the header controls ---
  // The group invitation: for the group's administrators and for teachers.
  bool showsInviteControl() const;
  // "RoomInvitationPage" for the whole group (room "-1"); the timer keeps
  // running and nothing runs when it closes.
  void openGroupInvitation();
  // The attendance button over the profile card: phones only, research
  // staff only, schools, academies and companies only.
  static bool showsAttendance(const GroupMain& group, bool researchStaff, bool desktop);
  // "출석부" for schools and academies, "출근부" for companies (looked up).
  static QString attendanceLabel(const GroupMain& group);
  static QString attendanceTooltip(const GroupMain& group);
  // "BleScreen"; the list resumes when it closes.
  void openAttendance();
  // The own profile card: the user's own profile in the current group.
  void openOwnProfile();

 private:
  bool shown() const { return !isShown || isShown(); }
  void rebuild();
  void push(const tixo::shell::ScreenRequest& screen);
  // Pushes a screen outside the navigating guard; onClosed runs when it goes.
  void pushWatched(const tixo::shell::ScreenRequest& screen, std::function<void()> onClosed);
  ChatDataList& pool() const;
  static QCoro::Task<> comebackLater(QPointer<ChatListState> self);
  static QCoro::Task<> afterIncoming(QPointer<ChatListState> self);

  GroupMainPtr group_;
  VEKOROOMTYPE roomType_;
  bool announceOnStart_;
  QList<VekoChatDataPtr> shownRooms_;
  QList<VekoChatDataPtr> orderedRooms_;
  QString searchText_;
  tixo::Timer* refreshTimer_ = nullptr;
  bool navigating_ = false;
  bool leavingGroup_ = false;
  bool networkDialogShown_ = false;
  int openSlideIndex_ = -1;
  int setupCount_ = 0;
  QList<tixo::platform::ConnectivityKind> lastKinds_;
  QList<QMetaObject::Connection> subscriptions_;
  QPointer<QWidget> pushedScreen_;
  QList<qint64> subWindowIds_;
  VekoChatDataPtr newChat_;
  bool ownOpening_ = false;
};
