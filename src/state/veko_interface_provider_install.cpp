// Pointing the record layer's hooks and the preferences at the holder.

#include "api/http_chat_helper.h"
#include "domain/staff_checks.h"
#include "foundation/debug_channels.h"
#include "foundation/preferences.h"
#include "models/model_group_hooks.h"
#include "models/model_room_hooks.h"
#include "models/model_room_structure.h"
#include "models/model_user_hooks.h"
#include "models/model_veko_chat_data_hooks.h"
#include "state/badge_provider.h"
#include "state/socket_hooks.h"
#include "state/veko_interface_provider.h"
#include "store/veko_database_helper.h"

#include <exception>
#include <utility>

namespace {

// HttpChatHelper.getArticles as the room record asks for it: one JSON list,
// empty when the request or its since text failed.
QCoro::Task<tixo::Json> articlesFromServer(QString roomcode, QString modifydate) {
  tixo::Json list = tixo::Json::array();
  try {
    tixo::api::HttpChatHelper helper;
    auto asking = helper.getArticles(std::move(roomcode), std::move(modifydate));
    const QList<tixo::Json> notices = co_await asking;
    for (const tixo::Json& n : notices) list.push_back(n);
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("getArticles() failed: ") + QString::fromUtf8(e.what()));
    list = tixo::Json::array();
  }
  co_return list;
}

// The socket's read-mark refresh, which waits for nothing of the answer.
QCoro::Task<> lastReadForSocket(QString roomcode, bool isAllRead, bool useNotify, QString userCode) {
  auto updating = VEKO_INTERFACE_INSTANCE().update_ChatData_LastRead_ByRoomCode(
      std::move(roomcode), isAllRead, useNotify, std::move(userCode));
  co_await updating;
}

// What the socket handlers ask of this holder.
void installSocketHooks(VEKO_INTERFACE_PROVIDER* holder) {
  tixo::state::socket_hooks::Hooks& h = tixo::state::socket_hooks::hooks();
  h.checkAndSetupUserPool = [holder](QString groupcode, QString usercode) {
    return holder->checkAndSetupUserPool(std::move(groupcode), std::move(usercode));
  };
  h.runTime_TargetUserInformationUpdate = [holder](QString groupcode, QString usercode) {
    return holder->runTime_TargetUserInformationUpdate(std::move(groupcode), std::move(usercode));
  };
  h.getMyInfomationFromUserPool = [holder] { return holder->getMyInfomationFromUserPool(); };
  h.set_UserGroups_And_Update_UserPool = [holder](QList<GroupMainPtr> groups, bool fromDatabase) {
    return holder->set_UserGroups_And_Update_UserPool(std::move(groups), fromDatabase);
  };
  h.update_ChatData_LastRead_ByRoomCode = &lastReadForSocket;
  // Empty until the device information has been read.
  h.deviceId = [holder] { return holder->deviceId.value_or(QString()); };
}

}  // namespace

void VEKO_INTERFACE_PROVIDER::install() {
  // The holder lives as long as the process, so the hooks may keep `this`.
  tixo::models::model_hooks::setPickUserFromPool(
      [this](const QString& groupcode, const QString& usercode, bool withretired) {
        return PickUserFromPool(groupcode, usercode, withretired);
      });
  tixo::models::model_hooks::setLoggedInUser([this] { return userinfo; });
  tixo::models::model_hooks::setRoomStructure([this]() -> RoomMainStructure& { return roomStructure; });
  tixo::models::model_hooks::setSetChatLastRead([this](QString roomcode, QString msgcode) {
    return setChatLastRead(std::move(roomcode), std::move(msgcode));
  });
  tixo::models::model_hooks::setGetArticles(&articlesFromServer);
  tixo::models::model_hooks::setGetChatDataByRoomCode(
      [this](const QString& roomcode) { return getChatDataByRoomCode(roomcode); });
  tixo::models::model_hooks::setUserPool([this] { return userPool.list(); });
  tixo::models::model_hooks::setFindInUserPool([this](const QString& groupcode, const QString& usercode) {
    return userPool.find(groupcode, usercode);
  });
  tixo::models::model_hooks::setAppendToUserPool([this](UserPtr user) { userPool.append(std::move(user)); });
  tixo::models::model_hooks::setRecordToUserPool(
      [this](UserPtr user) { return recordToUserPool(std::move(user)); });
  tixo::models::model_hooks::setFnCurrentGroupInfo([this] { return fnCurrentGroupInfo(); });

  installSocketHooks(this);
  Badgeprovider::instance().install();
  // Nothing of the previous state may outlive its tables.
  connect(databaseHelper, &VekoDatabaseHelper::cacheWasReset, this,
          &VEKO_INTERFACE_PROVIDER::clearPoolsAfterCacheReset, Qt::UniqueConnection);

  tixo::foundation::lib_veko_data_shared_preference::setPreferenceStoreSource([this] { return prefs; });
  tixo::foundation::lib_veko_data_shared_preference::setStaffCheck([] { return isCORVEX_CREW(); });

  installed_ = true;
  requestPreferences();
}
