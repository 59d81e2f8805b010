#include "api/http_permission_helper.h"

#include "api/answer_shapes.h"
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

QCoro::Task<bool> changeRole(HttpApiClient& client, const char* path, const char* name, Json body) {
  auto task = client.postJson(QString::fromLatin1(path), std::move(body));
  const HttpResult result = co_await task;
  if (!result.ok()) {
    tixoDebugPrint(QString::fromLatin1(name) + QStringLiteral("() 실패: ") +
                   redactSecrets(answerTextForLog(result)));
    co_return false;
  }
  const JsonDocument doc = readObject(result);
  co_return doc.root()["success"].toBoolean(false);
}

}  // namespace

QCoro::Task<QList<Json>> HttpPermissionHelper::fetchGroupRoles(QString groupCode) {
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("target_type"), QString::fromLatin1(kTargetType));
  query.addQueryItem(QStringLiteral("target_code"), groupCode);
  auto task = getPath(QString::fromLatin1(Path::list), query);
  const HttpResult result = co_await task;
  if (!result.ok()) {
    tixoDebugPrint(QStringLiteral("fetchGroupRoles() 실패: ") + redactSecrets(answerTextForLog(result)));
    co_return QList<Json>{};
  }
  const JsonDocument doc = readObject(result);
  const JsonView root = doc.root();
  QList<Json> roles;
  if (!root["success"].toBoolean(false) || !root["data"].isList()) co_return roles;
  for (JsonView entry : root["data"].items()) roles.append(entry.toJson());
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
