#pragma once
// What the group record and the display names need of the interface holder
// and the request layer, reached through hooks so that the record layer does
// not depend on the state or request layers. The owners install the real
// operations when they start; tests install doubles. Until then the defaults
// answer as an empty holder and a failed server call would: an empty pool,
// no group, an empty member answer.

#include "models/model_user.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class GroupMain;
using GroupMainPtr = std::shared_ptr<GroupMain>;

namespace tixo::models::model_hooks {

// The user pool of VEKO_INTERFACE_PROVIDER, in pool order (a cheap shared
// copy of the list; the records are the pooled instances).
using UserPoolFn = std::function<QList<UserPtr>()>;
// The pool entry of that group code and user code whatever its state, or
// null. The pool's owner answers from its index; the default walks
// userPool().
using FindInUserPoolFn = std::function<UserPtr(const QString& groupcode, const QString& usercode)>;
// Appends a record to the user pool.
using AppendToUserPoolFn = std::function<void(UserPtr user)>;
// VEKO_INTERFACE_PROVIDER.recordToUserPool(user): writes the member's row of
// the local user table; completes when written.
using RecordToUserPoolFn = std::function<QCoro::Task<>(UserPtr user)>;
// HttpHelper.getGroupUsers(groupCode, description, since): the members of
// the group changed since the stamp (all of them for an empty stamp),
// without user code "0"; an empty list when the server failed.
using GetGroupUsersFn =
    std::function<QCoro::Task<QList<UserPtr>>(QString groupCode, QString description, QString since)>;
// VEKO_INTERFACE_PROVIDER.fnCurrentGroupInfo(): the current group, never null.
using CurrentGroupInfoFn = std::function<GroupMainPtr()>;

// An empty function restores the default.
void setUserPool(UserPoolFn fn);
void setFindInUserPool(FindInUserPoolFn fn);
void setAppendToUserPool(AppendToUserPoolFn fn);
void setRecordToUserPool(RecordToUserPoolFn fn);
void setGetGroupUsers(GetGroupUsersFn fn);
void setFnCurrentGroupInfo(CurrentGroupInfoFn fn);
// The hooks nobody installed whose default stands in for the operation.
QStringList unsetGroupHooks();

QList<UserPtr> userPool();
UserPtr findInUserPool(const QString& groupcode, const QString& usercode);
void appendToUserPool(UserPtr user);
QCoro::Task<> recordToUserPool(UserPtr user);
QCoro::Task<QList<UserPtr>> getGroupUsers(QString groupCode, QString description, QString since);
// Never null: without a holder, the "no group" record (code "0", UNDEFINED).
GroupMainPtr fnCurrentGroupInfo();

}  // namespace tixo::models::model_hooks
