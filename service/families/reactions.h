#pragma once
// The reactions family: reactions on chat messages ("MSG", with the room as
// origin code) and on school meals ("SCH_MEAL"), stored one row each.
//   POST getemotion  (form usercode, parenttype, parentcode, origincode,
//                     modifydate): the reactions of that kind and room (and
//                     item, when a parent code is given) changed after the mark
//   POST setemotion  (form method insert|modify, usercode, parenttype,
//                     parentcode, origincode, emotioninfo, emotioncode,
//                     del_yn): the stored reaction, in a list
// Every reaction is answered with its "emotioninfo" as a JSON text. A
// message's reactions ("MSG") are read and given only by whoever may read
// its room (403 otherwise); a new one is kept under the message's own room.
// A modification must come from the reaction's own member.

#include "families/service_context.h"

#include <QHash>
#include <QString>

namespace tixo::service {

bool registerReactionsFamily(ServiceContext& context, QString* error);

// The demo's reactions on a few of its class-room messages (members by their
// demo keys), so a newcomer finds pills under some bubbles.
bool loadDemoReactions(StateStore& store, qint64 groupcode, const QHash<QString, qint64>& members,
                       QString* error);

// The live reactions on one item, in the answer shape (for the meal articles).
Json reactionsOn(StateStore& store, const QString& parenttype, const QString& parentcode);

}  // namespace tixo::service
