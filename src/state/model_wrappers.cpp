/*
 * Passes invite-code, meal and timetable requests to a request helper that lives in the coroutine
 * until its call has finished. Parameters are taken by value, so they stay valid while the
 * coroutine is suspended. The answers go back unchanged except for the invitations, which are
 * filtered here, and the two group search lists are kept as process-wide state.
 */
#include "state/model_wrappers.h"

#include "api/http_helper.h"
#include "foundation/json_write.h"

namespace tixo::models::model_invitecode {

// The text is sent as UTF-8 bytes without being parsed here. The returned list is a copy, but its
// pointers refer to the same invite-code records.
QCoro::Task<QList<InviteCodePtr>> setInviteCodeList2(QString jsonText) {
  tixo::api::HttpHelper helper;
  QList<InviteCodePtr> created = co_await helper.setInviteCode(jsonText.toUtf8());
  co_return QList<InviteCodePtr>(created);
}

QCoro::Task<QList<InviteCodePtr>> setInviteCodeForRelationUser(QString jsonText) {
  tixo::api::HttpHelper helper;
  QList<InviteCodePtr> created = co_await helper.setInviteCodeForRelationUser(jsonText.toUtf8());
  co_return QList<InviteCodePtr>(created);
}

// Of the entries {"resultcode": 0}, {"resultcode": "0"}, {"resultcode": 1} and {}, the first two
// are kept. Entries that are no object or lack the key are passed over without an error.
QCoro::Task<QList<tixo::Json>> getInvitationsForUser(QString groupCode, QString userCode) {
  tixo::api::HttpHelper helper;
  const QList<tixo::Json> answered = co_await helper.getInvitationsForUser(groupCode, userCode);
  QList<tixo::Json> accepted;
  for (const tixo::Json& entry : answered) {
    if (!entry.is_object()) continue;
    const auto it = entry.find("resultcode");
    if (it == entry.end()) continue;
    // The server sends the code as a number or as text.
    if (tixo::valueText(*it) == QLatin1StringView("0")) accepted.push_back(entry);
  }
  co_return accepted;
}

}  // namespace tixo::models::model_invitecode

namespace tixo::models::model_group {

// Callers receive a reference to the one list, so a change made through it is seen by all other
// holders.
QList<GroupMainPtr>& groupListSearchTemp() {
  static QList<GroupMainPtr> list;
  return list;
}

QList<GroupMainPtr>& groupListSearch() {
  static QList<GroupMainPtr> list;
  return list;
}

// Group code comes before user code here, while the three reads below take the user code first.
// All are QString, so the compiler does not notice a swap.
QCoro::Task<QList<tixo::Json>> setMealArticle(QString groupCode, QString userCode, QString mealCode,
                                              QString articleCode, QString overrideImages) {
  tixo::api::HttpHelper helper;
  QList<tixo::Json> answer =
      co_await helper.setMealArticle(groupCode, userCode, mealCode, articleCode, overrideImages);
  co_return answer;
}

QCoro::Task<QList<tixo::Json>> getMealArticles(QString userCode, QString groupCode, QString dateTime) {
  tixo::api::HttpHelper helper;
  QList<tixo::Json> answer = co_await helper.getMealArticles(userCode, groupCode, dateTime);
  co_return answer;
}

QCoro::Task<QList<tixo::Json>> getTimetables(QString userCode, QString groupCode, QString schoolYear,
                                             QString dateTime) {
  tixo::api::HttpHelper helper;
  QList<tixo::Json> answer = co_await helper.getTimetables(userCode, groupCode, schoolYear, dateTime);
  co_return answer;
}

QCoro::Task<QList<tixo::Json>> getTeacherTimetables(QString userCode, QString groupCode, QString schoolYear) {
  tixo::api::HttpHelper helper;
  QList<tixo::Json> answer = co_await helper.getTeacherTimetables(userCode, groupCode, schoolYear);
  co_return answer;
}

}  // namespace tixo::models::model_group
