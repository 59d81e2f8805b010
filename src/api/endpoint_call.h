#pragma once
// The one prologue of the endpoint operations: send the fields in the
// operation's style, write its failure line on anything but 200 (and give the
// empty answer), and read a 200 answer with the operation's reader. What an
// operation does before or after (a guard, a filter, a record kept) stays in
// the operation.

#include "api/answer_shapes.h"
#include "api/failure_line.h"
#include "api/http_api_client.h"
#include "api/http_helper_utils.h"

#include <QByteArray>
#include <QString>
#include <QUrlQuery>

#include <optional>

#include <qcoro/qcorotask.h>

#include <type_traits>
#include <utility>

namespace tixo::api {

// Writes a failed call's line where its family logs (another channel, the
// console, or nowhere); `requestText` is empty for the body-less shape.
using FailureLog = void (*)(const QString& name, const HttpResult& result, const QString& requestText);

// The operation's name (its failure line and shape errors), the path it
// posts to, the shape of its failure line, and where that line goes: the
// general channel when no log is given.
struct Endpoint {
  Endpoint(QString name, const char* path, FailureShape shape = FailureShape::Full, FailureLog log = nullptr)
      : name(std::move(name)), path(QString::fromLatin1(path)), shape(shape), log(log) {}
  Endpoint(QString name, QString path, FailureShape shape = FailureShape::Full, FailureLog log = nullptr)
      : name(std::move(name)), path(std::move(path)), shape(shape), log(log) {}

  QString name;
  QString path;
  FailureShape shape;
  FailureLog log;
};

// Where the unpacking of a gzip answer writes its own failure: the console
// only, or the general channel (so the debug report sees it).
enum class GzipDecodeLine { Console, General };

// The gzip style: a JSON object out, a gzip answer back. Its reader takes the
// unpacked document, absent when the answer did not unpack.
struct GzipBody {
  Json value;
  GzipDecodeLine decodeLine = GzipDecodeLine::General;
};

// The GET style: the fields go in the address's query.
struct GetQuery {
  QUrlQuery query;
};

namespace endpoint_detail {

template <typename Body>
struct ReaderInput {
  using type = HttpResult;
};
template <>
struct ReaderInput<GzipBody> {
  using type = std::optional<JsonDocument>;
};

}  // namespace endpoint_detail

// A reader takes the 200 answer (the unpacked document in the gzip style) and
// gives the operation's result; the result of a failed call is that type's
// empty value.
template <typename Body, typename Reader>
using EndpointResult =
    std::invoke_result_t<Reader&, const typename endpoint_detail::ReaderInput<Body>::type&>;

namespace endpoint_detail {

// The text of the request for the failure line. The body-less shape is the
// one of the calls whose fields hold an address or a password: their text is
// never made.
template <typename Fields>
QString requestTextOf(const Endpoint& endpoint, const Fields& fields) {
  if (endpoint.shape == FailureShape::WithoutRequestBody) return QString();
  if constexpr (std::is_same_v<Fields, QByteArray>) {
    return jsonTextBody(fields);
  } else if constexpr (std::is_same_v<Fields, GzipBody>) {
    return requestBodyText(fields.value);
  } else if constexpr (std::is_same_v<Fields, GetQuery>) {
    return QString();  // a query is not a body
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
inline QCoro::Task<HttpResult> send(HttpApiClient& client, const QString& path, GzipBody body) {
  return client.postGzip(path, std::move(body.value));
}
inline QCoro::Task<HttpResult> send(HttpApiClient& client, const QString& path, GetQuery get) {
  return client.getPath(path, std::move(get.query));
}

inline QCoro::Task<std::optional<JsonDocument>> unpack(HttpResult result, GzipDecodeLine line) {
  return line == GzipDecodeLine::Console ? http_helper_utils::decodeGzipResponse(std::move(result))
                                         : http_helper_utils::decodeGzipResponseLogged(std::move(result));
}

// True for 200; otherwise the failure line goes where the operation logs.
inline bool succeeded(const Endpoint& endpoint, const HttpResult& result, const QString& requestText) {
  if (!endpoint.log) return HttpApiClient::succeeded(result, endpoint.shape, endpoint.name, requestText);
  if (result.ok()) return true;
  endpoint.log(endpoint.name, result, requestText);
  return false;
}

}  // namespace endpoint_detail

// Form fields go out in the form style, a JSON value or a JSON text the
// caller made in the JSON style, a GzipBody in the gzip style and a GetQuery
// as a GET.
template <typename Body, typename Reader>
QCoro::Task<EndpointResult<Body, Reader>> callEndpoint(HttpApiClient& client, Endpoint endpoint, Body body,
                                                       Reader read) {
  const QString requestText = endpoint_detail::requestTextOf(endpoint, body);
  [[maybe_unused]] GzipDecodeLine decodeLine = GzipDecodeLine::General;
  if constexpr (std::is_same_v<Body, GzipBody>) decodeLine = body.decodeLine;
  auto sending = endpoint_detail::send(client, endpoint.path, std::move(body));
  HttpResult result = co_await sending;
  if (!endpoint_detail::succeeded(endpoint, result, requestText)) co_return EndpointResult<Body, Reader>{};
  if constexpr (std::is_same_v<Body, GzipBody>) {
    auto unpacking = endpoint_detail::unpack(std::move(result), decodeLine);
    const std::optional<JsonDocument> doc = co_await unpacking;
    co_return read(doc);
  } else {
    co_return read(result);
  }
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

// The unpacked document of a gzip answer; one that did not unpack is of the
// wrong shape.
inline const JsonDocument& unpacked(const std::optional<JsonDocument>& doc, const QString& name) {
  if (!doc) throw answer_shapes::wrongShape(name, "the answer could not be decoded");
  return *doc;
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
