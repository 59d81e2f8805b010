#pragma once
// The one prologue of the endpoint operations: send the fields in the
// operation's style, write its failure line on anything but 200 (and give the
// empty answer), and read a 200 answer with the operation's reader. What an
// operation does before or after (a guard, a filter, a record kept) stays in
// the operation.

#include "api/answer_shapes.h"
#include "api/failure_line.h"
#include "api/http_api_client.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <type_traits>
#include <utility>

namespace tixo::api {

// The operation's name (its failure line and shape errors), the path it
// posts to, and the shape of its failure line.
struct Endpoint {
  Endpoint(QString name, const char* path, FailureShape shape = FailureShape::Full)
      : name(std::move(name)), path(QString::fromLatin1(path)), shape(shape) {}
  Endpoint(QString name, QString path, FailureShape shape = FailureShape::Full)
      : name(std::move(name)), path(std::move(path)), shape(shape) {}

  QString name;
  QString path;
  FailureShape shape;
};

// A reader takes the 200 answer and gives the operation's result; the result
// of a failed call is that type's empty value.
template <typename Reader>
using EndpointResult = std::invoke_result_t<Reader&, const HttpResult&>;

namespace endpoint_detail {

// The text of the request for the failure line. The body-less shape is the
// one of the calls whose fields hold an address or a password: their text is
// never made.
template <typename Fields>
QString requestTextOf(const Endpoint& endpoint, const Fields& fields) {
  if (endpoint.shape == FailureShape::WithoutRequestBody) return QString();
  if constexpr (std::is_same_v<Fields, QByteArray>) {
    return jsonTextBody(fields);
  } else {
    return requestBodyText(fields);
  }
}

// The request style is the body's type.
inline QCoro::Task<HttpResult> send(HttpApiClient& client, const QString& path, FormFields fields) {
  return client.postForm(path, std::move(fields));
}
inline QCoro::Task<HttpResult> send(HttpApiClient& client, const QString& path, Json value) {
  return client.postJson(path, std::move(value));
}
inline QCoro::Task<HttpResult> send(HttpApiClient& client, const QString& path, QByteArray jsonText) {
  return client.postJsonText(path, std::move(jsonText));
}

}  // namespace endpoint_detail

// Form fields go out in the form style, a JSON value or a JSON text the
// caller made in the JSON style.
template <typename Body, typename Reader>
QCoro::Task<EndpointResult<Reader>> callEndpoint(HttpApiClient& client, Endpoint endpoint, Body body,
                                                 Reader read) {
  const QString requestText = endpoint_detail::requestTextOf(endpoint, body);
  auto sending = endpoint_detail::send(client, endpoint.path, std::move(body));
  HttpResult result = co_await sending;
  if (!HttpApiClient::succeeded(result, endpoint.shape, endpoint.name, requestText)) {
    co_return EndpointResult<Reader>{};
  }
  co_return read(result);
}

// Readers of the common answers.
namespace endpoint_readers {

// A list of records, each map read by `read`.
template <typename Record, typename Read>
auto listOf(QString name, Read read, const char* what = "an element of the answer is not a JSON object") {
  return [name = std::move(name), read, what](const HttpResult& result) {
    const JsonDocument doc = HttpApiClient::readAnswer(result);
    return answer_shapes::recordsOf<Record>(answer_shapes::requireList(doc, name), name, read, what);
  };
}

// The answer as JSON, whatever its shape.
inline auto rootJson() {
  return [](const HttpResult& result) {
    const JsonDocument doc = HttpApiClient::readAnswer(result);
    return doc.root().toJson();
  };
}

}  // namespace endpoint_readers

}  // namespace tixo::api
