#pragma once
// What the room record needs of later layers, reached through hooks so that
// the record layer does not depend on the state or request layers. The
// owners install the real operations when they start; tests install
// doubles. Until then the defaults answer as a failed server call would: an
// empty list. The user pool and the logged-in user come through the user
// record's hooks (models/model_user_hooks.h).

#include "foundation/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tixo::models::model_hooks {

// VEKO_INTERFACE_PROVIDER.setChatLastRead(roomcode, msgcode): stores the
// read position on the server and answers the members' read state (a list
// of maps; empty when the server failed).
using SetChatLastReadFn = std::function<QCoro::Task<QList<tixo::Json>>(QString roomcode, QString msgcode)>;
// HttpChatHelper.getArticles(roomcode, modifydate): the room's notices as
// the server answers them (a JSON list of notice maps; an empty list when
// the server failed). An empty modifydate asks for all notices.
using GetArticlesFn = std::function<QCoro::Task<tixo::Json>(QString roomcode, QString modifydate)>;

// An empty function restores the default.
void setSetChatLastRead(SetChatLastReadFn fn);
void setGetArticles(GetArticlesFn fn);
// The hooks nobody installed whose default stands in for the operation.
QStringList unsetRoomHooks();

QCoro::Task<QList<tixo::Json>> setChatLastRead(QString roomcode, QString msgcode);
QCoro::Task<tixo::Json> getArticles(QString roomcode, QString modifydate);

}  // namespace tixo::models::model_hooks
