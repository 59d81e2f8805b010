#pragma once
// The shared part of every client class: one HttpClientWithTimeout and the
// request helpers the endpoint operations use (one per request style), plus
// the success check that writes the failure line.

#include "api/failure_line.h"
#include "api/http_client_with_timeout.h"
#include "api/request_styles.h"
#include "foundation/api_base.h"
#include "foundation/json.h"
#include "foundation/json_view.h"

#include <QString>
#include <QUrlQuery>

#include <qcoro/qcorotask.h>

namespace tixo::api {

class HttpApiClient {
 public:
  explicit HttpApiClient(Millis timeout = kRequestTimeout) : client_(timeout) {}

  // The authority text of the API server (host ":" port).
  QString domain() const { return api::domain(); }
  HttpClientWithTimeout& client() { return client_; }

  // The request styles. Each sends to apiUrl(path) and reads the whole answer;
  // a transport failure before the head comes back as the synthetic answer.
  QCoro::Task<HttpResult> postForm(QString path, FormFields fields);
  QCoro::Task<HttpResult> postJsonText(QString path, QByteArray jsonText);
  QCoro::Task<HttpResult> postJson(QString path, Json value);
  QCoro::Task<HttpResult> postGzip(QString path, Json object);
  QCoro::Task<HttpResult> getPath(QString path, QUrlQuery query = {});

  // Reads a plain answer (form, JSON and GET styles): the body as text in its
  // declared charset (UTF-8 when none), parsed as JSON. Throws
  // HttpAnswerError when it is not JSON.
  static JsonDocument readAnswer(const HttpResult& result);

  // True for status 200. Otherwise writes the operation's failure line on the
  // general channel (redacted) and returns false.
  static bool succeeded(const HttpResult& result, FailureShape shape, const QString& name,
                        const QString& requestBody,
                        const QString& owner = QString::fromLatin1(kDefaultFailureOwner));

 private:
  HttpClientWithTimeout client_;
};

}  // namespace tixo::api
