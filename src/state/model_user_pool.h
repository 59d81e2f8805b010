#pragma once
// The member and group fetches of the user model: the groups of a member
// merged into the holder's group list, single members looked up once per
// key, the member lists of the admin window, the members of public rooms,
// the administrator test of the current group, and the member changes that
// are announced to the other clients with the task "UPDATE_USERINFO".
//
// Every server call makes its own HttpHelper for the one request. Records
// are shared instances: a fetched group that the holder already lists is
// copied into the held entry, which stays the one instance everybody holds.
//
// The shared lists below are created empty on first use and live as long as
// the process; only the operations named beside them and the admin screens
// change them. Everything runs on the UI event loop.

#include "models/model_group.h"
#include "models/model_user.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tixo::models::model_user {

// --- shared lists ---
// The answer of the log-in call, then the logged-in member (log-in screens,
// start-up load).
QList<UserPtr>& userList();
// The answer of the last member look-up that went to the server.
QList<UserPtr>& userListSelect();
// The members of the group last fetched for the admin window.
QList<UserPtr>& userListDownload();
// The temporary members (invited, not yet joined) of the group last fetched.
QList<UserPtr>& userListGroupTemp();
// The admin window: members it is about to register.
QList<UserPtr>& userListUpload();
// The admin window: rows of a bulk registration that match no member.
QList<UserPtr>& userListWarning();
// The admin window: public-room names of a bulk registration.
QStringList& userListUploadDept();
// Keys (group code "." user code) of the look-ups that found a member.
// Never emptied, not even at log-out: a member once found is asked again
// only when forced.
QStringList& codeBuffer();

// The marker getGroupUserListTemp2 writes into resultMessage of every
// temporary member; the admin window tells them from joined members by it.
inline constexpr char kTemporaryUserMarker[] = "temporary_user_information";

// --- fetches ---
// The groups of the member, in answer order. Each one the group list already
// holds is copied into that entry (setGroupData keeps its admin flags) and
// the entry is answered; the others are appended. Then the group list keeps
// only the answered codes, in their present order; nobody is notified. A
// failing group read (unlisted type code) reaches the caller with the group
// list unchanged.
QCoro::Task<QList<GroupMainPtr>> getGroup(QString userCode);
// The listed group with the latest modifyDate; none when no group has one.
GroupMainPtr getMostRecentlyUpdatedGroup();
// One member, asked at most once per key "groupCode.userCode" unless force
// (a repeated key answers a new empty list without a request). The answered
// records are written to the local pool table one after the other; the
// in-memory pool is not changed.
QCoro::Task<QList<UserPtr>> getUserListByGroupCode(QString groupCode, QString userCode, bool force = false,
                                                   bool withretired = false);
// All members of the group into userListDownload; true / the answer.
QCoro::Task<bool> getGroupUserList(QString groupCode);
QCoro::Task<QList<UserPtr>> getGroupUserList2(QString groupCode);
// The temporary members into userListGroupTemp; true / the shared list
// itself, every record marked with kTemporaryUserMarker.
QCoro::Task<bool> getGroupUserListTemp(QString groupCode);
QCoro::Task<QList<UserPtr>> getGroupUserListTemp2(QString groupCode);
// The members of the group's public rooms, one record per room and member;
// each record's resultCode holds the room code.
QCoro::Task<QList<UserPtr>> getUserListRoomAllGroupByRoomType(QString groupCode);
// The user codes of the room's members.
QCoro::Task<QStringList> getCodesOfRoomMembers(QString roomCode);

// --- grouping ---
// The records grouped by resultCode (the room code for the answer of
// getUserListRoomAllGroupByRoomType): keys in the order of their first
// record, records in their order within a key.
using UsersByCode = std::vector<std::pair<QString, QList<UserPtr>>>;
UsersByCode UserGroupByRoomCode(const QList<UserPtr>& users);

// --- administrator test ---
// False while nobody is logged in or no group is chosen; otherwise the
// isGroupAdmin flag of the listed group of the logged-in member's group
// code, false when it is not listed.
bool isGroupAdmin();

// --- changes on the server ---
// Each of the first three announces "UPDATE_USERINFO" whatever the server
// answered (the other clients re-read the member either way).
using FormFields = QList<QPair<QString, QString>>;
QCoro::Task<std::optional<tixo::Json>> updateUserInformation(FormFields map);
QCoro::Task<std::optional<tixo::Json>> admin_updateUserInfomations(QByteArray jsonText);
QCoro::Task<QList<tixo::Json>> updateRelationUsers(QString groupCode, QString userCode, QString otherCode);
// method "insert" blocks, "remove" unblocks; nothing is announced.
QCoro::Task<QList<tixo::Json>> setUserBlock(QString method, QString groupCode, QString userCode,
                                            QString otherCode);
// The endpoints' result codes; a refusal of the server throws.
QCoro::Task<qint64> record_Temporary_Users(QByteArray jsonText);
QCoro::Task<qint64> resetUserList(QByteArray jsonText);

}  // namespace tixo::models::model_user

namespace tixo::state::model_user_pool_hooks {

// VEKO_SOCKETSERVICE_PROVIDER.sendTaskSignal_UPDATE_USERINFO(), queued
// without waiting. The default starts the socket service's send; tests
// install a double. An empty function restores the default.
using SendUpdateUserInfoFn = std::function<void()>;
void setSendTaskSignal_UPDATE_USERINFO(SendUpdateUserInfoFn fn);
// The socket service's own sender, installed when the service is made; a
// sender set above takes its place while set.
void setSocketSendTaskSignal_UPDATE_USERINFO(SendUpdateUserInfoFn fn);
void sendTaskSignal_UPDATE_USERINFO();

}  // namespace tixo::state::model_user_pool_hooks
