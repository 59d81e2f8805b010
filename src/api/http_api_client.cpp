/*
 * Each request style takes the same path: the relative path becomes a full URL, a request builder
 * from request_styles adds the body, and client_ sends it while the coroutine waits for the
 * result. The status is not looked at on the way, nor by readAnswer(), so succeeded() is the
 * separate check for it.
 */
#include "api/http_api_client.h"

#include "api/answer_shapes.h"

namespace tixo::api {

// Each helper builds its request and awaits a named task (never a temporary
// inside the co_await expression).

QCoro::Task<HttpResult> HttpApiClient::postForm(QString path, FormFields fields) {
  HttpRequest request = formRequest(apiUrl(path), fields);
  auto task = client_.fetch(std::move(request));
  HttpResult result = co_await task;
  co_return result;
}

QCoro::Task<HttpResult> HttpApiClient::postJsonText(QString path, QByteArray jsonText) {
  HttpRequest request = jsonRequest(apiUrl(path), jsonText);
  auto task = client_.fetch(std::move(request));
  HttpResult result = co_await task;
  co_return result;
}

QCoro::Task<HttpResult> HttpApiClient::postJson(QString path, Json value) {
  HttpRequest request = jsonRequest(apiUrl(path), value);
  auto task = client_.fetch(std::move(request));
  HttpResult result = co_await task;
  co_return result;
}

QCoro::Task<HttpResult> HttpApiClient::postGzip(QString path, Json object) {
  HttpRequest request = gzipRequest(apiUrl(path), object);
  auto task = client_.fetch(std::move(request));
  HttpResult result = co_await task;
  co_return result;
}

QCoro::Task<HttpResult> HttpApiClient::getPath(QString path, QUrlQuery query) {
  HttpRequest request = getRequest(apiUrl(path, query));
  auto task = client_.fetch(std::move(request));
  HttpResult result = co_await task;
  co_return result;
}

JsonDocument HttpApiClient::readAnswer(const HttpResult& result) {
  // The text is encoded again because the parser takes UTF-8 bytes, whatever charset the body
  // arrived in.
  JsonDocument doc = JsonDocument::parse(result.text().toUtf8());
  if (!doc.ok()) throw answer_shapes::notJson(doc.error());
  return doc;
}

bool HttpApiClient::succeeded(const HttpResult& result, FailureShape shape, const QString& name,
                              const QString& requestBody, const QString& owner) {
  // A good answer returns before anything is logged; name, requestBody and owner serve only the
  // failure line.
  if (result.ok()) return true;
  logFailure(shape, name, result, requestBody, owner);
  return false;
}

}  // namespace tixo::api
