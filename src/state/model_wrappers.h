#pragma once
// Thin wrappers of the invite-code, group search, meal and timetable calls:
// each makes its own HttpHelper for the one call, waits for it and answers
// what it answers. A failed call answers an empty list; an answer of the
// wrong shape reaches the caller as the helper's error.

#include "foundation/json.h"
#include "models/model_group.h"
#include "models/model_invitecode.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace tixo::models::model_invitecode {

// Sends jsonText (a JSON list of InviteCode::toJson objects) and answers the
// codes the server created, in a new list.
QCoro::Task<QList<InviteCodePtr>> setInviteCodeList2(QString jsonText);
// The same for codes of linked members (such as guardians).
QCoro::Task<QList<InviteCodePtr>> setInviteCodeForRelationUser(QString jsonText);
// The user's invitations whose "resultcode", as text, is "0", in answer
// order.
QCoro::Task<QList<tixo::Json>> getInvitationsForUser(QString groupCode, QString userCode);

}  // namespace tixo::models::model_invitecode

namespace tixo::models::model_group {

// The answer of the group search screen's last search; made empty on first
// use, alive for the whole process.
QList<GroupMainPtr>& groupListSearchTemp();
// The groups the group search screen shows, taken from that answer.
QList<GroupMainPtr>& groupListSearch();

// Stores the images of a meal (overrideImages as the server takes them).
QCoro::Task<QList<tixo::Json>> setMealArticle(QString groupCode, QString userCode, QString mealCode,
                                              QString articleCode, QString overrideImages);
// The meal articles of a group on a day.
QCoro::Task<QList<tixo::Json>> getMealArticles(QString userCode, QString groupCode, QString dateTime);
// The class timetables from the given date-time.
QCoro::Task<QList<tixo::Json>> getTimetables(QString userCode, QString groupCode, QString schoolYear,
                                             QString dateTime);
// The teacher timetables.
QCoro::Task<QList<tixo::Json>> getTeacherTimetables(QString userCode, QString groupCode, QString schoolYear);

}  // namespace tixo::models::model_group
