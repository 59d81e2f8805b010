/*
 * Sends the QR login calls and hands every answer back unread, so judging the status and error
 * member is left to the caller. Each operation builds its body, query or headers, starts one call
 * on the inherited client and awaits it. Calls that need only the JSON Content-Type go through
 * postObject; those that post with a secret or an authorization build their own header list and
 * post directly.
 */
#include "api/http_sauth_helper.h"

#include "api/request_styles.h"
#include "foundation/api_base.h"

#include <QUrlQuery>

namespace tixo::api {

namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

// The id becomes the query of the two reads: "abc" gives "request_id=abc".
QUrlQuery requestIdQuery(const QString& requestId) {
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("request_id"), requestId);
  return query;
}

}  // namespace

// Parameters are taken by value, here and in the operations below, because the coroutine's frame
// must own them across the suspension; a reference to a caller's temporary could dangle by then.
QCoro::Task<HttpResult> HttpSauthHelper::postObject(QString path, Json body) {
  const HeaderList headers{{QByteArray("Content-Type"), QByteArray(kContentType)}};
  auto task = client().post(apiUrl(path), headers, jsonBytes(body));
  HttpResult result = co_await task;
  co_return result;
}

QCoro::Task<HttpResult> HttpSauthHelper::requestLogin(QString device, QString username) {
  Json body = Json::object();
  // The two names sit one level down: device "PC1" and username "kim" give {"desktop_info":
  // {"device": "PC1", "username": "kim"}}.
  body["desktop_info"] = Json{{"device", utf8(device)}, {"username", utf8(username)}};
  auto task = postObject(QString::fromLatin1(Path::request), std::move(body));
  HttpResult result = co_await task;
  co_return result;
}

QCoro::Task<HttpResult> HttpSauthHelper::fetchResult(QString requestId, QString pollSecret) {
  // The poll secret travels as a header, so the address carries the request id alone.
  const HeaderList headers{{QByteArray(kPollSecretHeader), pollSecret.toUtf8()}};
  auto task = client().get(apiUrl(QString::fromLatin1(Path::result), requestIdQuery(requestId)), headers);
  HttpResult result = co_await task;
  co_return result;
}

QCoro::Task<HttpResult> HttpSauthHelper::cancelRequest(QString requestId, QString pollSecret) {
  // postObject sets no header besides Content-Type, so this call lists both itself.
  const HeaderList headers{{QByteArray("Content-Type"), QByteArray(kContentType)},
                           {QByteArray(kPollSecretHeader), pollSecret.toUtf8()}};
  auto task = client().post(apiUrl(QString::fromLatin1(Path::cancel)), headers,
                            jsonBytes(Json{{"request_id", utf8(requestId)}}));
  HttpResult result = co_await task;
  co_return result;
}

QCoro::Task<HttpResult> HttpSauthHelper::fetchStatus(QString requestId) {
  auto task = getPath(QString::fromLatin1(Path::status), requestIdQuery(requestId));
  HttpResult result = co_await task;
  co_return result;
}

QCoro::Task<HttpResult> HttpSauthHelper::approveLogin(QString requestId, QString usercode, QString provider,
                                                      QString credential) {
  Json body = Json::object();
  body["request_id"] = utf8(requestId);
  body["usercode"] = utf8(usercode);
  body["provider"] = utf8(provider);
  // Here the credential is a member of the body, unlike revokeCredential, which puts it in the
  // Authorization header.
  body["credential"] = utf8(credential);
  auto task = postObject(QString::fromLatin1(Path::approve), std::move(body));
  HttpResult result = co_await task;
  co_return result;
}

QCoro::Task<HttpResult> HttpSauthHelper::issueCredential(QString email, QString password, QString device) {
  Json body = Json::object();
  body["email"] = utf8(email);
  body["pass"] = utf8(password);
  // An empty device, the default, leaves the member out instead of sending an empty label.
  if (!device.isEmpty()) body["device"] = utf8(device);
  auto task = postObject(QString::fromLatin1(Path::credential), std::move(body));
  HttpResult result = co_await task;
  co_return result;
}

QCoro::Task<HttpResult> HttpSauthHelper::revokeCredential(QString credential) {
  const HeaderList headers{{QByteArray("Content-Type"), QByteArray(kContentType)},
                           {QByteArray("Authorization"), "Bearer " + credential.toLatin1()}};
  // The body is an empty object, as the header already names the credential to end.
  auto task = client().post(apiUrl(QString::fromLatin1(Path::revoke)), headers, jsonBytes(Json::object()));
  HttpResult result = co_await task;
  co_return result;
}

}  // namespace tixo::api
