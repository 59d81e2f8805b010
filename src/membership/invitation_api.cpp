/*
 * Builds the JSON and form bodies of the invitation and group requests, sends them and reads the
 * answers. Most client methods return the raw HttpResult whatever its status, so the caller checks
 * the status and then picks a reader such as answerWord() or readInvitation(). checkInviteCode()
 * is the exception: it tests for success itself and returns a parsed value. The body builders and
 * readers are free functions that keep no state.
 */
#include "membership/invitation_api.h"

#include "foundation/json_view.h"

#include <QUrl>
#include <QUrlQuery>

namespace tixo::membership {

using tixo::Json;
using tixo::api::HttpResult;

namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

}  // namespace

// The user code is sent as an empty string, so the key is present but names nobody.
Json getInvitationsBody(const QString& groupcode, const QString& roomcode) {
  Json body = Json::object();
  body["usercode"] = "";
  body["groupcode"] = utf8(groupcode);
  body["roomcode"] = utf8(roomcode);
  return body;
}

Json setStatusBody(const QString& requestId, const QString& status) {
  Json body = Json::object();
  body["request_id"] = utf8(requestId);
  body["status"] = utf8(status);
  return body;
}

// Only the description becomes null when empty; the other members are sent as empty strings.
Json requestBody(const QString& invitercode, const QString& groupcode, const QString& roomcode,
                 const QString& usertype, const QString& description) {
  Json body = Json::object();
  body["invitercode"] = utf8(invitercode);
  body["groupcode"] = utf8(groupcode);
  body["roomcode"] = utf8(roomcode);
  body["usertype"] = utf8(usertype);
  body["description"] = description.isEmpty() ? Json(nullptr) : Json(utf8(description));
  return body;
}

// Absent information is sent as an explicit null, so the key is there for an invitee who filled in
// no form.
Json acceptBody(const QString& requestId, const QString& usercode, const std::optional<Json>& information) {
  Json body = Json::object();
  body["request_id"] = utf8(requestId);
  body["usercode"] = utf8(usercode);
  body["information"] = information ? *information : Json(nullptr);
  return body;
}

// For member "status", {"status":"PENDING"} gives PENDING, {"status":null} gives no value, {}
// gives UNKNOWN_JSON_ERROR and {"status":5} gives INVALID_RESPONSE. The fallback words arrive like
// server words, so callers comparing with known words treat them as unknown.
std::optional<QString> answerWord(const QByteArray& body, const char* member) {
  const tixo::JsonDocument doc = tixo::JsonDocument::parse(body);
  if (!doc.ok()) return QStringLiteral("INVALID_RESPONSE");
  const tixo::JsonView root = doc.root();
  if (root.isMap()) {
    const tixo::JsonView value = root[member];
    if (value.isAbsent()) return QStringLiteral("UNKNOWN_JSON_ERROR");
    if (value.isNull()) return std::nullopt;
    if (value.isString()) return value.string();
    return QStringLiteral("INVALID_RESPONSE");
  }
  // Valid JSON that is not an object is returned as the raw body text, so a bare JSON string keeps
  // its quotes.
  return QString::fromUtf8(body);
}

// No value means the answer was not a list, while [] gives an empty list; callers can tell the two
// apart.
std::optional<QList<RoomInvitationPtr>> readInvitationList(const HttpResult& answer) {
  const tixo::JsonDocument doc = tixo::api::HttpApiClient::readAnswer(answer);
  const tixo::JsonView root = doc.root();
  if (!root.isList()) return std::nullopt;
  QList<RoomInvitationPtr> out;
  for (tixo::JsonView element : root.items()) out.append(RoomInvitation::fromJson(element));
  return out;
}

RoomInvitationPtr readInvitation(const HttpResult& answer) {
  const tixo::JsonDocument doc = tixo::api::HttpApiClient::readAnswer(answer);
  return RoomInvitation::fromJson(doc.root());
}

// One malformed entry rejects the whole answer by throwing, so no partial result gets out. An
// empty list is valid and gives no entries and no credential.
InviteCodeCheck readInviteCodeCheck(const HttpResult& answer) {
  const tixo::JsonDocument doc = tixo::api::HttpApiClient::readAnswer(answer);
  const tixo::JsonView root = doc.root();
  if (!root.isList())
    throw tixo::api::HttpAnswerError(QStringLiteral("ckInviteCode: the answer is not a list"));
  InviteCodeCheck out;
  for (tixo::JsonView element : root.items()) {
    if (!element.isMap())
      throw tixo::api::HttpAnswerError(QStringLiteral("ckInviteCode: an entry is not an object"));
    out.entries.append(InviteCode::fromJson(element));
    // The first non-empty credential wins: entries carrying "", "a" and "b" give "a". Entries
    // without a string credential are still kept in the list.
    if (out.credential.isEmpty() && element["credential"].isString())
      out.credential = element["credential"].string();
  }
  return out;
}

// An unsuccessful request yields an empty check, which looks the same as a successful answer with
// an empty list. A successful answer of the wrong shape throws out of the task instead.
QCoro::Task<InviteCodeCheck> InvitationClient::checkInviteCode(QString usercode, QString invitecode) {
  const QString name = QStringLiteral("ckInviteCode");
  tixo::api::FormFields fields{{QStringLiteral("usercode"), usercode},
                               {QStringLiteral("invitecode"), invitecode}};
  // The text has to be made before the fields are moved into postForm(); it is needed again after
  // the wait, for the failure report.
  const QString requestText = tixo::api::requestBodyText(fields);
  auto sending = postForm(QStringLiteral("ckinvitecode"), std::move(fields));
  const HttpResult answer = co_await sending;
  if (!succeeded(answer, tixo::api::FailureShape::Full, name, requestText)) co_return InviteCodeCheck{};
  co_return readInviteCodeCheck(answer);
}

// Each call builds its body, awaits a named task and hands the answer back.

QCoro::Task<HttpResult> InvitationClient::getInvitations(QString groupcode, QString roomcode) {
  auto task =
      postJson(QString::fromLatin1(InvitationPaths::getInvitations), getInvitationsBody(groupcode, roomcode));
  HttpResult result = co_await task;
  co_return result;
}

QCoro::Task<HttpResult> InvitationClient::setStatus(QString requestId, QString status) {
  auto task = postJson(QString::fromLatin1(InvitationPaths::setStatus), setStatusBody(requestId, status));
  HttpResult result = co_await task;
  co_return result;
}

QCoro::Task<HttpResult> InvitationClient::requestInvitation(QString invitercode, QString groupcode,
                                                            QString roomcode, QString usertype,
                                                            QString description) {
  auto task = postJson(QString::fromLatin1(InvitationPaths::request),
                       requestBody(invitercode, groupcode, roomcode, usertype, description));
  HttpResult result = co_await task;
  co_return result;
}

// An id of "a&b" is sent as request_id=a%26b; unescaped, the "&" would end the value and start a
// second parameter.
QCoro::Task<HttpResult> InvitationClient::getInvitation(QString requestId) {
  // The id comes from a scanned picture: it travels as one escaped query value.
  // Every byte outside the unreserved set is escaped, "+" and "&" included.
  const QUrlQuery query(QStringLiteral("request_id=") +
                        QString::fromLatin1(QUrl::toPercentEncoding(requestId)));
  auto task = getPath(QString::fromLatin1(InvitationPaths::getInvitation), query);
  HttpResult result = co_await task;
  co_return result;
}

// The parameters are taken by value, as in the other calls here, so the coroutine owns them and a
// caller's temporaries may go away while it waits.
QCoro::Task<HttpResult> InvitationClient::accept(QString requestId, QString usercode,
                                                 std::optional<Json> information) {
  auto task =
      postJson(QString::fromLatin1(InvitationPaths::accept), acceptBody(requestId, usercode, information));
  HttpResult result = co_await task;
  co_return result;
}

// The body is the caller's and is sent as it is, without any check of its members.
QCoro::Task<HttpResult> InvitationClient::createGroup(Json body) {
  auto task = postJson(QString::fromLatin1(InvitationPaths::groupCreate), std::move(body));
  HttpResult result = co_await task;
  co_return result;
}

// The group code is the last part of the path, so it is escaped: a "/" in it becomes %2F and
// cannot add a path segment.
QCoro::Task<HttpResult> InvitationClient::updateGroup(QString groupcode, Json body) {
  const QString path = QString::fromLatin1(InvitationPaths::groupUpdate) +
                       QString::fromLatin1(QUrl::toPercentEncoding(groupcode));
  auto task = postJson(path, std::move(body));
  HttpResult result = co_await task;
  co_return result;
}

}  // namespace tixo::membership
