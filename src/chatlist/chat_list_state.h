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

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

enum class AppLifecycleState;

namespace chat_list_hooks {
// Sends the presence map through the socket service; tests record it. An
// empty function restores the socket service's sendSignal.
using SendPresenceFn = std::function<QCoro::Task<bool>(tixo::Json map)>;
void setSendPresence(SendPresenceFn fn);
QCoro::Task<bool> sendPresence(tixo::Json map);
// The network alert at start; tests count it. Empty restores the dialog.
using NetworkAlertFn = std::function<void(QWidget* context, std::function<void()> closed)>;
void setNetworkAlert(NetworkAlertFn fn);
}  // namespace chat_list_hooks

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

 private:
  bool shown() const { return !isShown || isShown(); }
  void rebuild();
  void push(const QString& name, QVariantMap args);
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
};
