#pragma once
// HttpClientWithTimeout: the one HTTP client of the API calls.
//
// send() hands a request to the thread's network manager and waits for the
// answer's head (status and headers) at most `timeout()`, measured on the time
// facility. It never fails toward its caller: a time-out, a socket failure or
// any other transport failure before the head becomes a synthetic answer
// (408, 503, 500) with a small JSON body. The body is read afterwards without a
// bound; a connection that drops while it streams is an HttpTransferError.

#include "api/http_types.h"
#include "foundation/clock.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tixo::api {

// Every call's answer head is awaited this long; a server that has not begun
// to answer by then is taken as gone.
inline constexpr Millis kRequestTimeout = 30s;
// Uploads send large attachments over slow school networks first.
inline constexpr Millis kUploadTimeout = 600s;

// The synthetic answers' bodies, exactly as the callers and the logs show them.
inline constexpr char kTimeoutBody[] = R"({"error": "timeout"})";
inline constexpr char kNetworkErrorBody[] = R"({"error": "network_error"})";
inline constexpr char kUnknownErrorBody[] = R"({"error": "unknown_error"})";

// An answer whose head has arrived; its body is still to be read.
class HttpStreamedResponse {
 public:
  HttpStreamedResponse() = default;
  ~HttpStreamedResponse();
  HttpStreamedResponse(HttpStreamedResponse&& other) noexcept;
  HttpStreamedResponse& operator=(HttpStreamedResponse&& other) noexcept;
  HttpStreamedResponse(const HttpStreamedResponse&) = delete;
  HttpStreamedResponse& operator=(const HttpStreamedResponse&) = delete;

  int status() const { return head_.status; }
  bool synthetic() const { return head_.synthetic; }
  const HeaderList& headers() const { return head_.headers; }
  // The head as a result without body.
  const HttpResult& head() const { return head_; }

  // Reads the whole body (no bound). Throws HttpTransferError when the
  // connection fails while the body streams.
  QCoro::Task<QByteArray> readAll();
  // Reads the body while it stays within maxBytes; nothing, and the
  // transfer stopped, once it grows beyond (a Content-Length beyond it ends
  // the call before anything is read). Throws as readAll() does.
  QCoro::Task<std::optional<QByteArray>> readAtMost(qsizetype maxBytes);

  // The live reply for streaming readers (downloads); null for a synthetic answer.
  QNetworkReply* reply() const { return reply_.data(); }

 private:
  friend class HttpClientWithTimeout;
  void release();

  // Reports a refusal of the credential the request carried (see
  // service_credential.h) once the body is read.
  void noteRefusal(const QByteArray& body) const;

  HttpResult head_;  // body holds a synthetic answer's bytes
  // The count of the held credential when the client added it to the
  // request; nothing when the request carried none of the client's (none
  // held, the caller's own authorization, a call not the user's).
  std::optional<quint64> presented_;
  QPointer<QNetworkReply> reply_;
  std::shared_ptr<QIODevice> bodyDevice_;  // kept while the reply may still read it
};

class HttpClientWithTimeout {
 public:
  explicit HttpClientWithTimeout(Millis timeout = kRequestTimeout) : timeout_(timeout) {}

  Millis timeout() const { return timeout_; }

  // Sends and waits for the head; never throws.
  QCoro::Task<HttpStreamedResponse> send(HttpRequest request);
  // send() and then the whole body; throws HttpTransferError only when the
  // body breaks off after a real head.
  QCoro::Task<HttpResult> fetch(HttpRequest request);

  QCoro::Task<HttpResult> get(QUrl url, HeaderList headers = {});
  QCoro::Task<HttpResult> post(QUrl url, HeaderList headers, QByteArray body);

  // A synthetic answer to the request: the status, the JSON text as body, the
  // single header Content-Type: application/json, no reason phrase.
  static HttpResult generateFakeResponse(const HttpRequest& request, int status, const QByteArray& jsonText);

  // True for the failures that count as socket failures (refused, reset,
  // host not found, connect time-out and the like): the 503 answer.
  static bool isSocketFailure(QNetworkReply::NetworkError error);

 private:
  Millis timeout_;
};

}  // namespace tixo::api
