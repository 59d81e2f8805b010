#include "api/http_client_with_timeout.h"

#include "api/network_access.h"
#include "foundation/debug_channels.h"

#include <QMetaObject>
#include <QNetworkRequest>

#include <qcoro/qcorosignal.h>

#include <coroutine>
#include <utility>

namespace tixo::api {

namespace {

// Where waiting for a head stands. Settled once; the waiting coroutine is
// resumed through the event loop, never inside the reply's own signal.
struct HeadWait {
  enum class Outcome { Pending, Head, TimedOut, Failed };
  Outcome outcome = Outcome::Pending;
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
  QString errorText;
  std::coroutine_handle<> waiter;

  void settle(Outcome o) {
    if (outcome != Outcome::Pending) return;
    outcome = o;
    if (auto h = std::exchange(waiter, {})) {
      QMetaObject::invokeMethod(
          &threadNetworkManager(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
  }
};

struct HeadAwaiter {
  HeadWait* wait;
  bool await_ready() const noexcept { return wait->outcome != HeadWait::Outcome::Pending; }
  void await_suspend(std::coroutine_handle<> h) noexcept { wait->waiter = h; }
  void await_resume() const noexcept {}
};

bool headArrived(QNetworkReply* reply) {
  return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

// Errors of the transport itself (below the HTTP status layer); the others
// (ContentNotFoundError, InternalServerError, ...) only mirror the status.
bool isTransportError(QNetworkReply::NetworkError e) {
  return (e != QNetworkReply::NoError && int(e) < 200) || e == QNetworkReply::ProtocolFailure;
}

HeaderList lowerCaseHeaders(const QNetworkReply* reply) {
  HeaderList out;
  for (const auto& [name, value] : reply->rawHeaderPairs()) out.append({name.toLower(), value});
  return out;
}

QNetworkReply* start(QNetworkAccessManager& nam, const HttpRequest& request) {
  QNetworkRequest nr(request.url);
  for (const auto& [name, value] : request.headers) nr.setRawHeader(name, value);
  // HTTP/1.1 only, so that the headers on the wire are the ones set here.
  nr.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  // A redirect is an answer like any other status (not 200, so a failure).
  nr.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  if (request.url.scheme() == QLatin1String("https")) nr.setSslConfiguration(apiSslConfiguration());

  if (request.bodyDevice) {
    if (request.method == "POST") return nam.post(nr, request.bodyDevice.get());
    return nam.sendCustomRequest(nr, request.method, request.bodyDevice.get());
  }
  if (request.method == "GET") return nam.get(nr);
  if (request.method == "POST") return nam.post(nr, request.body);
  return nam.sendCustomRequest(nr, request.method, request.body);
}

}  // namespace

// --- HttpStreamedResponse ---

HttpStreamedResponse::~HttpStreamedResponse() { release(); }

HttpStreamedResponse::HttpStreamedResponse(HttpStreamedResponse&& other) noexcept
    : head_(std::move(other.head_)),
      reply_(std::exchange(other.reply_, nullptr)),
      bodyDevice_(std::move(other.bodyDevice_)) {}

HttpStreamedResponse& HttpStreamedResponse::operator=(HttpStreamedResponse&& other) noexcept {
  if (this != &other) {
    release();
    head_ = std::move(other.head_);
    reply_ = std::exchange(other.reply_, nullptr);
    bodyDevice_ = std::move(other.bodyDevice_);
  }
  return *this;
}

void HttpStreamedResponse::release() {
  if (QNetworkReply* reply = reply_.data()) {
    reply_ = nullptr;
    reply->disconnect();
    if (!reply->isFinished()) reply->abort();
    reply->deleteLater();
  }
}

QCoro::Task<QByteArray> HttpStreamedResponse::readAll() {
  if (!reply_) co_return std::exchange(head_.body, {});
  QPointer<QNetworkReply> reply = reply_;
  if (!reply->isFinished()) {
    auto finished = qCoro(reply.data(), &QNetworkReply::finished);
    co_await finished;
  }
  if (!reply) throw HttpTransferError(QStringLiteral("the answer was dropped while its body was read"));
  if (isTransportError(reply->error())) {
    const QString text = reply->errorString();
    tixoDebugPrint(QStringLiteral("응답 본문 수신 실패: ") + head_.url.toString() +
                   QStringLiteral(" | 내용: ") + text);
    throw HttpTransferError(text);
  }
  co_return reply->readAll();
}

// --- HttpClientWithTimeout ---

bool HttpClientWithTimeout::isSocketFailure(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
      return true;
    default:
      return false;
  }
}

HttpResult HttpClientWithTimeout::generateFakeResponse(const HttpRequest& request, int status,
                                                       const QByteArray& jsonText) {
  HttpResult r;
  r.status = status;
  r.headers = {{"content-type", "application/json"}};
  r.body = jsonText;
  r.synthetic = true;
  r.method = request.method;
  r.url = request.url;
  return r;
}

QCoro::Task<HttpStreamedResponse> HttpClientWithTimeout::send(HttpRequest request) {
  QNetworkAccessManager& nam = threadNetworkManager();
  HttpStreamedResponse response;
  response.bodyDevice_ = request.bodyDevice;
  QNetworkReply* reply = start(nam, request);
  response.reply_ = reply;

  if (request.uploadProgress) {
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, request.uploadProgress);
  }

  HeadWait wait;
  {
    // The bound covers sending the request and receiving status and headers.
    tixo::Timer timer;
    timer.setSingleShot(true);
    timer.setInterval(timeout_);
    QObject::connect(&timer, &tixo::Timer::timeout, &timer,
                     [&wait] { wait.settle(HeadWait::Outcome::TimedOut); });
    auto onHeadOrFailure = [&wait, reply] {
      if (headArrived(reply)) {
        wait.settle(HeadWait::Outcome::Head);
      } else if (reply->isFinished() || reply->error() != QNetworkReply::NoError) {
        wait.error = reply->error();
        wait.errorText = reply->errorString();
        wait.settle(HeadWait::Outcome::Failed);
      }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &timer, onHeadOrFailure);
    QObject::connect(reply, &QNetworkReply::readyRead, &timer, onHeadOrFailure);
    QObject::connect(reply, &QNetworkReply::errorOccurred, &timer, onHeadOrFailure);
    QObject::connect(reply, &QNetworkReply::finished, &timer, onHeadOrFailure);
    timer.start();

    HeadAwaiter headArrival{&wait};
    co_await headArrival;
    timer.stop();
  }  // the timer and with it every connection above go away here

  switch (wait.outcome) {
    case HeadWait::Outcome::Head: {
      response.head_.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      response.head_.headers = lowerCaseHeaders(reply);
      response.head_.method = request.method;
      response.head_.url = request.url;
      co_return response;
    }
    case HeadWait::Outcome::TimedOut: {
      tixoDebugPrint(QStringLiteral("서버 응답 없음 (Timeout): ") + request.url.toString() +
                     QStringLiteral(" method: ") + QString::fromLatin1(request.method) +
                     QStringLiteral(" method: ") + headerMapText(request.headers) + QLatin1Char(' ') +
                     request.text());
      response.release();
      response.head_ = generateFakeResponse(request, 408, kTimeoutBody);
      co_return response;
    }
    case HeadWait::Outcome::Failed:
    case HeadWait::Outcome::Pending:
      break;
  }
  response.release();
  if (isSocketFailure(wait.error)) {
    tixoDebugPrint(QStringLiteral("네트워크 오류: ") + request.url.toString() + QStringLiteral(" | 내용: ") +
                   wait.errorText);
    response.head_ = generateFakeResponse(request, 503, kNetworkErrorBody);
  } else {
    tixoDebugPrint(QStringLiteral("기타 오류: ") + request.url.toString() + QStringLiteral(" | 내용: ") +
                   wait.errorText);
    response.head_ = generateFakeResponse(request, 500, kUnknownErrorBody);
  }
  co_return response;
}

QCoro::Task<HttpResult> HttpClientWithTimeout::fetch(HttpRequest request) {
  auto sending = send(std::move(request));
  HttpStreamedResponse response = co_await sending;
  HttpResult result = response.head();
  auto reading = response.readAll();
  QByteArray body = co_await reading;
  result.body = std::move(body);
  co_return result;
}

QCoro::Task<HttpResult> HttpClientWithTimeout::get(QUrl url, HeaderList headers) {
  HttpRequest request;
  request.method = "GET";
  request.url = std::move(url);
  request.headers = std::move(headers);
  auto task = fetch(std::move(request));
  HttpResult result = co_await task;
  co_return result;
}

QCoro::Task<HttpResult> HttpClientWithTimeout::post(QUrl url, HeaderList headers, QByteArray body) {
  HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.headers = std::move(headers);
  request.body = std::move(body);
  auto task = fetch(std::move(request));
  HttpResult result = co_await task;
  co_return result;
}

}  // namespace tixo::api
