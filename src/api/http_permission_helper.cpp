#include "api/http_permission_helper.h"

#include "api/answer_shapes.h"
#include "api/endpoint_call.h"
#include "api/failure_line.h"
#include "foundation/debug_channels.h"

namespace tixo::api {

using answer_shapes::wrongShape;

namespace {

// Roles are always granted on a group here.
constexpr char kTargetType[] = "group";

std::string utf8(const QString& text) { return text.toStdString(); }

// A 200 answer of the role calls: a JSON object, else the call fails.
JsonDocument readObject(const HttpResult& result) {
  JsonDocument doc = HttpApiClient::readAnswer(result);
  if (!doc.root().isMap()) throw wrongShape(QStringLiteral("the role answer is not an object"));
  return doc;
}

// The role calls' failure line: the answer only, never the request.
void logFailure(const QString& name, const HttpResult& result, const QString&) {
  tixoDebugPrint(name + QStringLiteral("() 실패: ") + redactSecrets(answerTextForLog(result)));
}

Endpoint roleEndpoint(const char* name, const char* path) {
  return Endpoint{QString::fromLatin1(name), path, FailureShape::WithoutRequestBody, logFailure};
}

bool readSuccess(const HttpResult& result) {
  const JsonDocument doc = readObject(result);
  return doc.root()["success"].toBoolean(false);
}

QList<Json> readRoles(const HttpResult& result) {
  const JsonDocument doc = readObject(result);
  const JsonView root = doc.root();
  QList<Json> roles;
  if (!root["success"].toBoolean(false) || !root["data"].isList()) return roles;
  for (JsonView entry : root["data"].items()) roles.append(entry.toJson());
  return roles;
}

QCoro::Task<bool> changeRole(HttpApiClient& client, const char* path, const char* name, Json body) {
  auto calling = callEndpoint(client, roleEndpoint(name, path), std::move(body), readSuccess);
  const bool ok = co_await calling;
  co_return ok;
}

}  // namespace

QCoro::Task<QList<Json>> HttpPermissionHelper::fetchGroupRoles(QString groupCode) {
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("target_type"), QString::fromLatin1(kTargetType));
  query.addQueryItem(QStringLiteral("target_code"), groupCode);
  auto calling =
      callEndpoint(*this, roleEndpoint("fetchGroupRoles", Path::list), GetQuery{std::move(query)}, readRoles);
  QList<Json> roles = co_await calling;
  co_return roles;
}

QCoro::Task<bool> HttpPermissionHelper::assignGroupRole(QString grantBy, QString groupCode, QString role,
                                                        QString userCode) {
  Json body = Json::object();
  body["target_type"] = kTargetType;
  body["target_code"] = utf8(groupCode);
  body["user_code"] = utf8(userCode);
  body["role"] = utf8(role);
  body["grant_by"] = utf8(grantBy);
  auto task = changeRole(*this, Path::assign, "assignGroupRole", std::move(body));
  const bool ok = co_await task;
  co_return ok;
}

QCoro::Task<bool> HttpPermissionHelper::revokeGroupRole(QString groupCode, QString revokeBy, QString role,
                                                        QString userCode) {
  Json body = Json::object();
  body["target_type"] = kTargetType;
  body["target_code"] = utf8(groupCode);
  body["user_code"] = utf8(userCode);
  body["role"] = utf8(role);
  body["revoke_by"] = utf8(revokeBy);
  auto task = changeRole(*this, Path::revoke, "revokeGroupRole", std::move(body));
  const bool ok = co_await task;
  co_return ok;
}

}  // namespace tixo::api
