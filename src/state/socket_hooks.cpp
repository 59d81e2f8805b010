#include "state/socket_hooks.h"

#include "foundation/debug_channels.h"
#include "foundation/hook_table.h"
#include "foundation/preferences.h"
#include "models/model_group_hooks.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"

#include <utility>

namespace tixo::state::socket_hooks {

namespace {

// The build number the client reports until the package's own is read.
constexpr int kDefaultBuildNumber = 402;

void notSet(const char* name) {
  tixoDebugSOCKET(QStringLiteral("socket hook not set: %1").arg(QLatin1String(name)));
}

template <typename T>
QCoro::Task<T> defaultTask(const char* name, T value) {
  notSet(name);
  co_return value;
}

QCoro::Task<> defaultTask(const char* name) {
  notSet(name);
  co_return;
}

}  // namespace

Hooks& hooks() {
  static Hooks installed;
  return installed;
}

void resetHooks() { hooks() = Hooks{}; }

QStringList unsetHooks() {
  const Hooks& h = hooks();
  static_assert(tixo::hook_table::slotCount<Hooks>() == 47, "name every hook below");
  QStringList names;
  const auto note = [&names](const auto& hook, const char* name) {
    tixo::hook_table::noteUnset(names, hook, name);
  };
  note(h.buildNumber, "buildNumber");
  note(h.appInfo, "appInfo");
  note(h.deviceId, "deviceId");
  note(h.initPlatformInfomation, "initPlatformInfomation");
  note(h.isDesktopPlatform, "isDesktopPlatform");
  note(h.currentEdrCode, "currentEdrCode");
  note(h.selectedTabCode, "selectedTabCode");
  note(h.updateEdrMainPool, "updateEdrMainPool");
  note(h.updateEdrTabPool, "updateEdrTabPool");
  note(h.updateEdrSectionPool, "updateEdrSectionPool");
  note(h.updateEdrActivityPool, "updateEdrActivityPool");
  note(h.updateEdrActivityContentPool, "updateEdrActivityContentPool");
  note(h.updateEdrPermissionPool, "updateEdrPermissionPool");
  note(h.updateEdrUserPool, "updateEdrUserPool");
  note(h.updateEdrFinalPool, "updateEdrFinalPool");
  note(h.getTabCodeList, "getTabCodeList");
  note(h.getSectionCodeList, "getSectionCodeList");
  note(h.getActivityCodeList, "getActivityCodeList");
  note(h.checkAndSetupUserPool, "checkAndSetupUserPool");
  note(h.runTime_TargetUserInformationUpdate, "runTime_TargetUserInformationUpdate");
  note(h.getMyInfomationFromUserPool, "getMyInfomationFromUserPool");
  note(h.getGroup, "getGroup");
  note(h.set_UserGroups_And_Update_UserPool, "set_UserGroups_And_Update_UserPool");
  note(h.getUserListByGroupCode, "getUserListByGroupCode");
  note(h.getRoomStructure, "getRoomStructure");
  note(h.postProcessRoomStructure, "postProcessRoomStructure");
  note(h.getPrivateRoom, "getPrivateRoom");
  note(h.update_ChatData_LastRead_ByRoomCode, "update_ChatData_LastRead_ByRoomCode");
  note(h.getAndsetRoomTitle, "getAndsetRoomTitle");
  note(h.badgeNotifyListeners, "badgeNotifyListeners");
  note(h.updateBddgeCount, "updateBddgeCount");
  note(h.vekoSoundPlay, "vekoSoundPlay");
  note(h.isNotificationMuted, "isNotificationMuted");
  note(h.getChatSchedules2, "getChatSchedules2");
  note(h.getEmotionAsList, "getEmotionAsList");
  note(h.updateBoxPool, "updateBoxPool");
  note(h.openChatRoomCode, "openChatRoomCode");
  note(h.refreshOpenChatRoom, "refreshOpenChatRoom");
  note(h.refreshGroupListIfOpen, "refreshGroupListIfOpen");
  note(h.pushNewChatRoom, "pushNewChatRoom");
  note(h.moveToCIF, "moveToCIF");
  note(h.showCallScreen, "showCallScreen");
  note(h.removeCallScreen, "removeCallScreen");
  note(h.setNaviCode, "setNaviCode");
  note(h.isPermissionDenied, "isPermissionDenied");
  note(h.requestPermissionOf, "requestPermissionOf");
  note(h.endPlatformCall, "endPlatformCall");
  return names;
}

int buildNumber() { return hooks().buildNumber ? hooks().buildNumber() : kDefaultBuildNumber; }
QString appInfo() { return hooks().appInfo ? hooks().appInfo() : QString(); }
QString deviceId() { return hooks().deviceId ? hooks().deviceId() : QString(); }
QCoro::Task<> initPlatformInfomation() {
  if (hooks().initPlatformInfomation) return hooks().initPlatformInfomation();
  return defaultTask("initPlatformInfomation");
}
bool isDesktopPlatform() { return hooks().isDesktopPlatform ? hooks().isDesktopPlatform() : true; }

std::optional<QString> currentEdrCode() {
  return hooks().currentEdrCode ? hooks().currentEdrCode() : std::nullopt;
}
QString selectedTabCode() { return hooks().selectedTabCode ? hooks().selectedTabCode() : QString(); }

QCoro::Task<> updateEdrMainPool() {
  if (hooks().updateEdrMainPool) return hooks().updateEdrMainPool();
  return defaultTask("updateEdrMainPool");
}
QCoro::Task<> updateEdrTabPool(QString edrCode, QString description) {
  if (hooks().updateEdrTabPool) return hooks().updateEdrTabPool(std::move(edrCode), std::move(description));
  return defaultTask("updateEdrTabPool");
}
QCoro::Task<> updateEdrSectionPool(QStringList tabCodes, QString description) {
  if (hooks().updateEdrSectionPool)
    return hooks().updateEdrSectionPool(std::move(tabCodes), std::move(description));
  return defaultTask("updateEdrSectionPool");
}
QCoro::Task<> updateEdrActivityPool(QStringList sectionCodes, QString description) {
  if (hooks().updateEdrActivityPool) {
    return hooks().updateEdrActivityPool(std::move(sectionCodes), std::move(description));
  }
  return defaultTask("updateEdrActivityPool");
}
QCoro::Task<> updateEdrActivityContentPool(QStringList activityCodes, QString description) {
  if (hooks().updateEdrActivityContentPool) {
    return hooks().updateEdrActivityContentPool(std::move(activityCodes), std::move(description));
  }
  return defaultTask("updateEdrActivityContentPool");
}
QCoro::Task<> updateEdrPermissionPool(QString usercode, bool loginFlag, QString description) {
  if (hooks().updateEdrPermissionPool) {
    return hooks().updateEdrPermissionPool(std::move(usercode), loginFlag, std::move(description));
  }
  return defaultTask("updateEdrPermissionPool");
}
QCoro::Task<> updateEdrUserPool(QString edrCode, QString description) {
  if (hooks().updateEdrUserPool) return hooks().updateEdrUserPool(std::move(edrCode), std::move(description));
  return defaultTask("updateEdrUserPool");
}
QCoro::Task<> updateEdrFinalPool(QString edrCode, QString description) {
  if (hooks().updateEdrFinalPool)
    return hooks().updateEdrFinalPool(std::move(edrCode), std::move(description));
  return defaultTask("updateEdrFinalPool");
}
QStringList getTabCodeList() { return hooks().getTabCodeList ? hooks().getTabCodeList() : QStringList(); }
QStringList getSectionCodeList() {
  return hooks().getSectionCodeList ? hooks().getSectionCodeList() : QStringList();
}
QStringList getActivityCodeList() {
  return hooks().getActivityCodeList ? hooks().getActivityCodeList() : QStringList();
}

QCoro::Task<QList<UserPtr>> checkAndSetupUserPool(QString groupcode, QString usercode) {
  if (hooks().checkAndSetupUserPool) {
    return hooks().checkAndSetupUserPool(std::move(groupcode), std::move(usercode));
  }
  return defaultTask("checkAndSetupUserPool", QList<UserPtr>());
}
QCoro::Task<QList<UserPtr>> runTime_TargetUserInformationUpdate(QString groupcode, QString usercode) {
  if (hooks().runTime_TargetUserInformationUpdate) {
    return hooks().runTime_TargetUserInformationUpdate(std::move(groupcode), std::move(usercode));
  }
  return defaultTask("runTime_TargetUserInformationUpdate", QList<UserPtr>());
}
QList<UserPtr> getMyInfomationFromUserPool() {
  if (hooks().getMyInfomationFromUserPool) return hooks().getMyInfomationFromUserPool();
  const QString me = models::model_hooks::loggedInUser()->userCode;
  QList<UserPtr> mine;
  for (const UserPtr& u : models::model_hooks::userPool()) {
    if (u && u->userCode == me) mine.append(u);
  }
  return mine;
}
QCoro::Task<QList<GroupMainPtr>> getGroup(QString usercode) {
  if (hooks().getGroup) return hooks().getGroup(std::move(usercode));
  return defaultTask("getGroup", QList<GroupMainPtr>());
}
QCoro::Task<> set_UserGroups_And_Update_UserPool(QList<GroupMainPtr> groups, bool fromDatabase) {
  if (hooks().set_UserGroups_And_Update_UserPool) {
    return hooks().set_UserGroups_And_Update_UserPool(std::move(groups), fromDatabase);
  }
  return defaultTask("set_UserGroups_And_Update_UserPool");
}
QCoro::Task<QList<UserPtr>> getUserListByGroupCode(QString groupcode, QString usercode, bool force) {
  if (hooks().getUserListByGroupCode) {
    return hooks().getUserListByGroupCode(std::move(groupcode), std::move(usercode), force);
  }
  return defaultTask("getUserListByGroupCode", QList<UserPtr>());
}
QCoro::Task<> getRoomStructure(QString usercode) {
  if (hooks().getRoomStructure) return hooks().getRoomStructure(std::move(usercode));
  return defaultTask("getRoomStructure");
}
QCoro::Task<> postProcessRoomStructure() {
  if (hooks().postProcessRoomStructure) return hooks().postProcessRoomStructure();
  return defaultTask("postProcessRoomStructure");
}
QCoro::Task<QList<RoomMainPtr>> getPrivateRoom(QString usercode, QString groupCode, QString otherUserCode) {
  if (hooks().getPrivateRoom) {
    return hooks().getPrivateRoom(std::move(usercode), std::move(groupCode), std::move(otherUserCode));
  }
  return defaultTask("getPrivateRoom", QList<RoomMainPtr>());
}
QCoro::Task<> update_ChatData_LastRead_ByRoomCode(QString roomcode, bool isAllRead, bool useNotify,
                                                  QString userCode) {
  if (hooks().update_ChatData_LastRead_ByRoomCode) {
    return hooks().update_ChatData_LastRead_ByRoomCode(std::move(roomcode), isAllRead, useNotify,
                                                       std::move(userCode));
  }
  return defaultTask("update_ChatData_LastRead_ByRoomCode");
}
void getAndsetRoomTitle(VekoChatDataPtr chatData) {
  if (hooks().getAndsetRoomTitle) {
    hooks().getAndsetRoomTitle(std::move(chatData));
  } else {
    notSet("getAndsetRoomTitle");
  }
}

void badgeNotifyListeners() {
  if (hooks().badgeNotifyListeners) {
    hooks().badgeNotifyListeners();
  } else {
    notSet("badgeNotifyListeners");
  }
}
QCoro::Task<bool> updateBddgeCount(QString description) {
  if (hooks().updateBddgeCount) return hooks().updateBddgeCount(std::move(description));
  return defaultTask("updateBddgeCount", false);
}
void vekoSoundPlay() {
  if (hooks().vekoSoundPlay) {
    hooks().vekoSoundPlay();
  } else {
    notSet("vekoSoundPlay");
  }
}
bool isNotificationMuted(QString groupcode, QString roomcode) {
  if (hooks().isNotificationMuted)
    return hooks().isNotificationMuted(std::move(groupcode), std::move(roomcode));
  return foundation::lib_veko_data_shared_preference::getVekoPreferBool(QStringLiteral("notification_mute"),
                                                                        groupcode, roomcode);
}

QCoro::Task<tixo::Json> getChatSchedules2(QString usercode) {
  if (hooks().getChatSchedules2) return hooks().getChatSchedules2(std::move(usercode));
  return defaultTask("getChatSchedules2", tixo::Json::array());
}
QCoro::Task<tixo::Json> getEmotionAsList(QString roomcode, QString usercode) {
  if (hooks().getEmotionAsList) return hooks().getEmotionAsList(std::move(roomcode), std::move(usercode));
  return defaultTask("getEmotionAsList", tixo::Json::array());
}
QCoro::Task<> updateBoxPool(QString groupcode) {
  if (hooks().updateBoxPool) return hooks().updateBoxPool(std::move(groupcode));
  return defaultTask("updateBoxPool");
}

std::optional<QString> openChatRoomCode() {
  return hooks().openChatRoomCode ? hooks().openChatRoomCode() : std::nullopt;
}
void refreshOpenChatRoom() {
  if (hooks().refreshOpenChatRoom) {
    hooks().refreshOpenChatRoom();
  } else {
    notSet("refreshOpenChatRoom");
  }
}
void refreshGroupListIfOpen() {
  if (hooks().refreshGroupListIfOpen) {
    hooks().refreshGroupListIfOpen();
  } else {
    notSet("refreshGroupListIfOpen");
  }
}
void pushNewChatRoom(VekoChatDataPtr chatData) {
  if (hooks().pushNewChatRoom) {
    hooks().pushNewChatRoom(std::move(chatData));
  } else {
    notSet("pushNewChatRoom");
  }
}
QCoro::Task<> moveToCIF(QString payload, QString description) {
  if (hooks().moveToCIF) return hooks().moveToCIF(std::move(payload), std::move(description));
  return defaultTask("moveToCIF");
}
bool showCallScreen(UserPtr caller, tixo::Json payload, std::function<void()> onClose) {
  if (hooks().showCallScreen)
    return hooks().showCallScreen(std::move(caller), std::move(payload), std::move(onClose));
  notSet("showCallScreen");
  return false;
}
void removeCallScreen() {
  if (hooks().removeCallScreen) {
    hooks().removeCallScreen();
  } else {
    notSet("removeCallScreen");
  }
}

QCoro::Task<> setNaviCode(QString text) {
  if (hooks().setNaviCode) return hooks().setNaviCode(std::move(text));
  return defaultTask("setNaviCode");
}
QCoro::Task<bool> isPermissionDenied(QString permission) {
  if (hooks().isPermissionDenied) return hooks().isPermissionDenied(std::move(permission));
  return defaultTask("isPermissionDenied", false);
}
QCoro::Task<> requestPermissionOf(QString permission) {
  if (hooks().requestPermissionOf) return hooks().requestPermissionOf(std::move(permission));
  return defaultTask("requestPermissionOf");
}
void endPlatformCall(QString callId) {
  if (hooks().endPlatformCall) {
    hooks().endPlatformCall(std::move(callId));
  } else {
    notSet("endPlatformCall");
  }
}

}  // namespace tixo::state::socket_hooks
