#pragma once
// What the socket protocol and its handlers need of the pools, holders and
// screens, reached through hooks so that the socket service does not depend
// on layers that are built later or above it. Each hook carries the name of
// the operation it stands for; its owner installs the real operation when it
// starts, and tests install doubles:
//
//   socket_hooks::hooks().updateBoxPool = [](QString group) -> QCoro::Task<> { ...; co_return; };
//   ...
//   socket_hooks::resetHooks();   // every hook back to its default
//
// A hook that nobody installed logs "socket hook not set: <name>" on the
// socket channel and answers as a failed call or an empty holder would (an
// empty list, nothing open, false). The few that have a real default say so.
// The logged-in user comes from the user record's hook
// (models/model_user_hooks.h), the group list and the sub-window flag from
// the interface holder.

#include "foundation/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class User;
class GroupMain;
class RoomMain;
class VekoChatData;
using UserPtr = std::shared_ptr<User>;
using GroupMainPtr = std::shared_ptr<GroupMain>;
using RoomMainPtr = std::shared_ptr<RoomMain>;
using VekoChatDataPtr = std::shared_ptr<VekoChatData>;

namespace tixo::state::socket_hooks {

struct Hooks {
  // --- the interface holder and the platform (read from the state holder) ---
  // VEKO_INTERFACE_PROVIDER.buildnumber [402].
  std::function<int()> buildNumber;
  // VEKO_INTERFACE_PROVIDER.appinfo [empty].
  std::function<QString()> appInfo;
  // VEKO_INTERFACE_PROVIDER.deviceId [empty: not read yet].
  std::function<QString()> deviceId;
  // VEKO_INTERFACE_PROVIDER.initPlatformInfomation().
  std::function<QCoro::Task<>()> initPlatformInfomation;
  // Windows, Linux or macOS [true].
  std::function<bool()> isDesktopPlatform;

  // --- school records ---
  // EdrMainProvider's open document code; none when no record is open.
  std::function<std::optional<QString>()> currentEdrCode;
  // SelectedTabCodeProvider's tab code [empty].
  std::function<QString()> selectedTabCode;
  std::function<QCoro::Task<>()> updateEdrMainPool;
  std::function<QCoro::Task<>(QString edrCode, QString description)> updateEdrTabPool;
  std::function<QCoro::Task<>(QStringList tabCodes, QString description)> updateEdrSectionPool;
  std::function<QCoro::Task<>(QStringList sectionCodes, QString description)> updateEdrActivityPool;
  std::function<QCoro::Task<>(QStringList activityCodes, QString description)> updateEdrActivityContentPool;
  std::function<QCoro::Task<>(QString usercode, bool loginFlag, QString description)> updateEdrPermissionPool;
  std::function<QCoro::Task<>(QString edrCode, QString description)> updateEdrUserPool;
  std::function<QCoro::Task<>(QString edrCode, QString description)> updateEdrFinalPool;
  std::function<QStringList()> getTabCodeList;       // EdrTabProvider
  std::function<QStringList()> getSectionCodeList;   // EdrSectionProvider
  std::function<QStringList()> getActivityCodeList;  // EdrActivityProvider

  // --- user pool, groups, rooms, chat data ---
  // VEKO_INTERFACE_PROVIDER.checkAndSetupUserPool(groupcode, usercode).
  std::function<QCoro::Task<QList<UserPtr>>(QString groupcode, QString usercode)> checkAndSetupUserPool;
  // VEKO_INTERFACE_PROVIDER.runTime_TargetUserInformationUpdate(groupcode, usercode).
  std::function<QCoro::Task<QList<UserPtr>>(QString groupcode, QString usercode)>
      runTime_TargetUserInformationUpdate;
  // VEKO_INTERFACE_PROVIDER.getMyInfomationFromUserPool() [real default:
  // the pooled records whose user code is the logged-in user's].
  std::function<QList<UserPtr>()> getMyInfomationFromUserPool;
  // model_user.getGroup(usercode).
  std::function<QCoro::Task<QList<GroupMainPtr>>(QString usercode)> getGroup;
  // VEKO_INTERFACE_PROVIDER.set_UserGroups_And_Update_UserPool(groups, fromDatabase).
  std::function<QCoro::Task<>(QList<GroupMainPtr> groups, bool fromDatabase)>
      set_UserGroups_And_Update_UserPool;
  // model_user.getUserListByGroupCode(groupcode, usercode, force).
  std::function<QCoro::Task<QList<UserPtr>>(QString groupcode, QString usercode, bool force)>
      getUserListByGroupCode;
  // model_room.getRoomStructure(usercode).
  std::function<QCoro::Task<>(QString usercode)> getRoomStructure;
  // model_room.postProcessRoomStructure().
  std::function<QCoro::Task<>()> postProcessRoomStructure;
  // model_room.getPrivateRoom(usercode, groupCode, otherUserCode).
  std::function<QCoro::Task<QList<RoomMainPtr>>(QString usercode, QString groupCode, QString otherUserCode)>
      getPrivateRoom;
  // VEKO_INTERFACE_PROVIDER.update_ChatData_LastRead_ByRoomCode(roomcode,
  // isAllRead, useNotify, userCode).
  std::function<QCoro::Task<>(QString roomcode, bool isAllRead, bool useNotify, QString userCode)>
      update_ChatData_LastRead_ByRoomCode;
  // get_roomtitle_helper.getAndsetRoomTitle(chatData).
  std::function<void(VekoChatDataPtr chatData)> getAndsetRoomTitle;

  // --- badges, sound, preferences ---
  // The badge holder's change notification.
  std::function<void()> badgeNotifyListeners;
  // Badgeprovider.updateBddgeCount(description).
  std::function<QCoro::Task<bool>(QString description)> updateBddgeCount;
  // vekoSoundPlay() with the default notification sound (it plays only
  // while the monitor is on).
  std::function<void()> vekoSoundPlay;
  // The preference "notification_mute" of a room [real default:
  // getVekoPreferBool("notification_mute", groupcode, roomcode)].
  std::function<bool(QString groupcode, QString roomcode)> isNotificationMuted;

  // --- holders of later subsystems ---
  // SCHEDULE_INTERFACE_PROVIDER.getChatSchedules2(usercode): the reloaded
  // schedules as a JSON list (for the log).
  std::function<QCoro::Task<tixo::Json>(QString usercode)> getChatSchedules2;
  // EMOTION_INTERFACE_PROVIDER.getEmotionAsList(roomcode, usercode): the
  // reloaded reactions as a JSON list (for the log).
  std::function<QCoro::Task<tixo::Json>(QString roomcode, QString usercode)> getEmotionAsList;
  // model_box_main.updateBoxPool(groupcode).
  std::function<QCoro::Task<>(QString groupcode)> updateBoxPool;

  // --- screens ---
  // The room code the open chat room shows (chatInterfaceKey has a live
  // state), or none.
  std::function<std::optional<QString>()> openChatRoomCode;
  // VekoChatInterfaceState.refresh() of the open chat room.
  std::function<void()> refreshOpenChatRoom;
  // VekoGroupListViewState.refreshList() when the group list is open.
  std::function<void()> refreshGroupListIfOpen;
  // Pushes VekoChatInterface(chatData, personal, isNew true) on the global
  // navigator without transition animations.
  std::function<void(VekoChatDataPtr chatData)> pushNewChatRoom;
  // NotificationsProvider.moveToCIF(payload JSON text, description).
  std::function<QCoro::Task<>(QString payload, QString description)> moveToCIF;
  // Puts PhoneScreen(mode "accept", callType, callId, onClose, sessionId,
  // caller) into the overlay; false when it could not be shown. onClose may
  // be called more than once; only the first call counts.
  std::function<bool(UserPtr caller, tixo::Json payload, std::function<void()> onClose)> showCallScreen;
  // Removes the call screen's overlay entry if it is still there.
  std::function<void()> removeCallScreen;

  // --- calls on phones ---
  // VekoDatabaseHelper.setNaviCode(text).
  std::function<QCoro::Task<>(QString text)> setNaviCode;
  // Whether the permission ("camera", "microphone") is denied [false].
  std::function<QCoro::Task<bool>(QString permission)> isPermissionDenied;
  // Asks for the permission; the answer is ignored.
  std::function<QCoro::Task<>(QString permission)> requestPermissionOf;
  // Ends the platform's incoming-call entry with that id when one is active;
  // may throw (the error is logged).
  std::function<void(QString callId)> endPlatformCall;
};

// The installed hooks (one set per process).
Hooks& hooks();
// Every hook back to its default.
void resetHooks();
// The names of the hooks nobody installed, in declaration order.
QStringList unsetHooks();

// --- callers' side: run the hook or its default ---
int buildNumber();
QString appInfo();
QString deviceId();
QCoro::Task<> initPlatformInfomation();
bool isDesktopPlatform();

std::optional<QString> currentEdrCode();
QString selectedTabCode();
QCoro::Task<> updateEdrMainPool();
QCoro::Task<> updateEdrTabPool(QString edrCode, QString description);
QCoro::Task<> updateEdrSectionPool(QStringList tabCodes, QString description);
QCoro::Task<> updateEdrActivityPool(QStringList sectionCodes, QString description);
QCoro::Task<> updateEdrActivityContentPool(QStringList activityCodes, QString description);
QCoro::Task<> updateEdrPermissionPool(QString usercode, bool loginFlag, QString description);
QCoro::Task<> updateEdrUserPool(QString edrCode, QString description);
QCoro::Task<> updateEdrFinalPool(QString edrCode, QString description);
QStringList getTabCodeList();
QStringList getSectionCodeList();
QStringList getActivityCodeList();

QCoro::Task<QList<UserPtr>> checkAndSetupUserPool(QString groupcode, QString usercode);
QCoro::Task<QList<UserPtr>> runTime_TargetUserInformationUpdate(QString groupcode, QString usercode);
QList<UserPtr> getMyInfomationFromUserPool();
QCoro::Task<QList<GroupMainPtr>> getGroup(QString usercode);
QCoro::Task<> set_UserGroups_And_Update_UserPool(QList<GroupMainPtr> groups, bool fromDatabase);
QCoro::Task<QList<UserPtr>> getUserListByGroupCode(QString groupcode, QString usercode, bool force);
QCoro::Task<> getRoomStructure(QString usercode);
QCoro::Task<> postProcessRoomStructure();
QCoro::Task<QList<RoomMainPtr>> getPrivateRoom(QString usercode, QString groupCode, QString otherUserCode);
QCoro::Task<> update_ChatData_LastRead_ByRoomCode(QString roomcode, bool isAllRead, bool useNotify,
                                                  QString userCode);
void getAndsetRoomTitle(VekoChatDataPtr chatData);

void badgeNotifyListeners();
QCoro::Task<bool> updateBddgeCount(QString description);
void vekoSoundPlay();
bool isNotificationMuted(QString groupcode, QString roomcode);

QCoro::Task<tixo::Json> getChatSchedules2(QString usercode);
QCoro::Task<tixo::Json> getEmotionAsList(QString roomcode, QString usercode);
QCoro::Task<> updateBoxPool(QString groupcode);

std::optional<QString> openChatRoomCode();
void refreshOpenChatRoom();
void refreshGroupListIfOpen();
void pushNewChatRoom(VekoChatDataPtr chatData);
QCoro::Task<> moveToCIF(QString payload, QString description);
bool showCallScreen(UserPtr caller, tixo::Json payload, std::function<void()> onClose);
void removeCallScreen();

QCoro::Task<> setNaviCode(QString text);
QCoro::Task<bool> isPermissionDenied(QString permission);
QCoro::Task<> requestPermissionOf(QString permission);
void endPlatformCall(QString callId);

}  // namespace tixo::state::socket_hooks
