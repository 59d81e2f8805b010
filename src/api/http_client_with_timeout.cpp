#include "api/http_client_with_timeout.h"

#include "api/failure_line.h"
#include "api/network_access.h"
#include "api/service_credential.h"
#include "api/service_reachability.h"
#include "foundation/debug_channels.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QNetworkRequest>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <coroutine>
#include <cstring>
#include <memory>
#include <utility>

namespace tixo::api {

namespace {

// Where waiting for a head stands. Settled once; the waiting coroutine is
// resumed through the event loop, never inside the reply's own signal, on
// the application object (not the network manager: its end settles the
// waits of the replies it takes with it).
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
      QObject* context = QCoreApplication::instance();
      if (!context) {
        h.resume();
        return;
      }
      QMetaObject::invokeMethod(
          context, [h] { h.resume(); }, Qt::QueuedConnection);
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

// A request body that goes out once. When a connection breaks after the
// request was written and before an answer began, Qt's network layer rewinds
// the body and posts the request again on a new connection (up to three
// times), and takes the answer to the copy as the answer: a second
// `setchatonly` or `savebox` stores the message or the box twice. This body
// refuses to be rewound once read, so the retry fails instead and the call
// ends with the synthetic 503. Random access (with a size) keeps Qt from
// buffering a copy of it first; the bytes are read as the socket takes them
// (unbuffered: pos() is where readData() reads).
class SendOnceBody : public QIODevice {
 public:
  explicit SendOnceBody(QByteArray bytes) : bytes_(std::move(bytes)) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  explicit SendOnceBody(std::shared_ptr<QIODevice> source) : source_(std::move(source)) {
    origin_ = source_->pos();
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }

  bool isSequential() const override { return false; }
  qint64 size() const override { return source_ ? source_->size() - origin_ : bytes_.size(); }
  bool seek(qint64 pos) override {
    // Staying where it is is no rewind; anything else after the first read is.
    if (read_ && pos != this->pos()) return false;
    if (source_ && !source_->seek(origin_ + pos)) return false;
    return QIODevice::seek(pos);
  }
  bool reset() override { return seek(0); }
  bool atEnd() const override { return pos() >= size(); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    if (maxSize <= 0) return 0;
    read_ = true;
    if (source_) return source_->read(data, maxSize);
    const qint64 n = std::min(maxSize, qint64(bytes_.size()) - pos());
    if (n <= 0) return 0;
    std::memcpy(data, bytes_.constData() + pos(), size_t(n));
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray bytes_;
  std::shared_ptr<QIODevice> source_;
  qint64 origin_ = 0;
  bool read_ = false;
};

// Whether the client presents the held credential with the request: to the
// service's address only, for the signed-in user's own calls, and never over
// an authorization the caller set itself (an outside service's key).
bool presentsCredential(const HttpRequest& request) {
  return !request.withoutCredential && isServiceUrl(request.url) &&
         headerValue(request.headers, "Authorization").isNull();
}

QNetworkReply* start(QNetworkAccessManager& nam, const HttpRequest& request) {
  QNetworkRequest nr(request.url);
  for (const auto& [name, value] : request.headers) nr.setRawHeader(name, value);
  // Set on the outgoing request only, never on `request`, whose headers the
  // failure lines print.
  if (presentsCredential(request) && hasServiceCredential())
    nr.setRawHeader("Authorization", "Bearer " + serviceCredential().toLatin1());
  // A fresh connection per call, as if each call had a client of its own:
  // nothing waits in a pool for the server to close it under the next
  // request. The connections to one server share the manager's TLS context,
  // so a new one resumes the session where Qt can (TLS 1.2; Qt 6.4 starts a
  // TLS 1.3 session afresh on a new connection). A caller that names its own
  // connection header (the link previews' browser header sets) keeps it.
  if (headerValue(request.headers, "Connection").isNull()) nr.setRawHeader("Connection", "close");
  // HTTP/1.1 only, so that the headers on the wire are the ones set here.
  nr.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  // A redirect is an answer like any other status (not 200, so a failure).
  nr.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  if (request.url.scheme() == QLatin1String("https")) nr.setSslConfiguration(apiSslConfiguration());

  if (request.method == "GET" && !request.bodyDevice && request.body.isEmpty()) return nam.get(nr);
  auto* body = request.bodyDevice ? new SendOnceBody(request.bodyDevice) : new SendOnceBody(request.body);
  QNetworkReply* reply =
      request.method == "POST" ? nam.post(nr, body) : nam.sendCustomRequest(nr, request.method, body);
  body->setParent(reply);  // read by the reply as long as it lives
  return reply;
}

}  // namespace

// --- HttpStreamedResponse ---

HttpStreamedResponse::~HttpStreamedResponse() { release(); }

HttpStreamedResponse::HttpStreamedResponse(HttpStreamedResponse&& other) noexcept
    : head_(std::move(other.head_)),
      presented_(std::exchange(other.presented_, std::nullopt)),
      reply_(std::exchange(other.reply_, nullptr)),
      bodyDevice_(std::move(other.bodyDevice_)) {}

HttpStreamedResponse& HttpStreamedResponse::operator=(HttpStreamedResponse&& other) noexcept {
  if (this != &other) {
    release();
    head_ = std::move(other.head_);
    presented_ = std::exchange(other.presented_, std::nullopt);
    reply_ = std::exchange(other.reply_, nullptr);
    bodyDevice_ = std::move(other.bodyDevice_);
  }
  return *this;
}

void HttpStreamedResponse::noteRefusal(const QByteArray& body) const {
  // An answer to a credential that has been replaced or dropped since (a
  // late answer after a new sign-in or a logout) speaks of nobody now.
  if (!presented_ || *presented_ != serviceCredentialGeneration()) return;
  if (const std::optional<QString> reason = credentialRefusalOf(head_, body))
    reportCredentialRefused(*reason);
}

void HttpStreamedResponse::release() {
  if (QNetworkReply* reply = reply_.data()) {
    reply_ = nullptr;
    reply->disconnect();
    // Deleting the reply ends its transfer. It is not aborted: an abort
    // reports an error of its own, and an error the network thread has
    // already sent (a broken connection, an answer of 4xx or 5xx) would
    // then come second, which Qt refuses with a warning in the log.
    reply->deleteLater();
  }
}

QCoro::Task<QByteArray> HttpStreamedResponse::readAll() {
  if (!reply_) co_return std::exchange(head_.body, {});
  QPointer<QNetworkReply> reply = reply_;
  if (!reply->isFinished()) {
    // Ends with the reply's end, or with the reply itself when its manager
    // closes first.
    HeadWait end;
    {
      QObject context;  // the connections end with this wait
      QObject::connect(reply.data(), &QNetworkReply::finished, &context,
                       [&end] { end.settle(HeadWait::Outcome::Head); });
      QObject::connect(reply.data(), &QObject::destroyed, &context,
                       [&end] { end.settle(HeadWait::Outcome::Failed); });
      HeadAwaiter ending{&end};
      co_await ending;
    }
  }
  if (!reply) throw HttpTransferError(QStringLiteral("the answer was dropped while its body was read"));
  if (isTransportError(reply->error())) {
    const QString text = reply->errorString();
    tixoDebugPrint(QStringLiteral("응답 본문 수신 실패: ") + head_.url.toString() +
                   QStringLiteral(" | 내용: ") + text);
    throw HttpTransferError(text);
  }
  QByteArray body = reply->readAll();
  noteRefusal(body);
  co_return body;
}

QCoro::Task<std::optional<QByteArray>> HttpStreamedResponse::readAtMost(qsizetype maxBytes) {
  if (!reply_) {
    if (head_.body.size() > maxBytes) co_return std::nullopt;
    co_return std::exchange(head_.body, {});
  }
  QPointer<QNetworkReply> reply = reply_;
  bool announcedLength = false;
  const qlonglong announced =
      reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announcedLength);
  if (announcedLength && announced > maxBytes) {
    release();
    co_return std::nullopt;
  }
  // Watched as the bytes arrive, so an answer without a length cannot
  // fill memory either.
  auto over = std::make_shared<bool>(false);
  const auto check = [reply, over, maxBytes] {
    if (reply && !*over && reply->bytesAvailable() > maxBytes) {
      *over = true;
      // An answer with an error status is not aborted (see release): it is
      // dropped below once it ends.
      if (reply->error() == QNetworkReply::NoError) reply->abort();
    }
  };
  check();
  const QMetaObject::Connection watching = QObject::connect(reply.data(), &QNetworkReply::readyRead, check);
  if (reply && !reply->isFinished()) {
    auto finished = qCoro(reply.data(), &QNetworkReply::finished);
    co_await finished;
  }
  QObject::disconnect(watching);
  if (*over) {
    release();
    co_return std::nullopt;
  }
  if (!reply) throw HttpTransferError(QStringLiteral("the answer was dropped while its body was read"));
  if (isTransportError(reply->error())) {
    const QString text = reply->errorString();
    tixoDebugPrint(QStringLiteral("응답 본문 수신 실패: ") + head_.url.toString() +
                   QStringLiteral(" | 내용: ") + text);
    throw HttpTransferError(text);
  }
  QByteArray body = reply->readAll();
  if (body.size() > maxBytes) co_return std::nullopt;
  noteRefusal(body);
  co_return body;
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
  // Only a call that carried the credential can learn it is dead. One that
  // went out with none held (the moments of a logout, after the credential
  // was dropped) is refused as "missing" about nobody signed in.
  if (presentsCredential(request) && hasServiceCredential())
    response.presented_ = serviceCredentialGeneration();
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
    // A reply deleted before it ended (its manager closing) ends the wait as
    // a failure: the waiting call goes on instead of waiting for ever.
    QObject::connect(reply, &QObject::destroyed, &timer, [&wait] {
      wait.error = QNetworkReply::OperationCanceledError;
      wait.errorText = QStringLiteral("the request ended with its network manager");
      wait.settle(HeadWait::Outcome::Failed);
    });
    timer.start();

    HeadAwaiter headArrival{&wait};
    co_await headArrival;
    timer.stop();
  }  // the timer and with it every connection above go away here
  // The head can arrive and the reply go with its manager before this call
  // resumes: then the call ends as a failure like a reply deleted earlier.
  if (wait.outcome == HeadWait::Outcome::Head && !response.reply_) {
    wait.outcome = HeadWait::Outcome::Failed;
    wait.error = QNetworkReply::OperationCanceledError;
    wait.errorText = QStringLiteral("the request ended with its network manager");
  }

  switch (wait.outcome) {
    case HeadWait::Outcome::Head: {
      response.head_.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      response.head_.headers = lowerCaseHeaders(reply);
      response.head_.method = request.method;
      response.head_.url = request.url;
      noteServiceAnswer(request.url, true);
      co_return response;
    }
    case HeadWait::Outcome::TimedOut: {
      noteServiceAnswer(request.url, false);
      tixoDebugPrint(QStringLiteral("서버 응답 없음 (Timeout): ") + request.url.toString() +
                     QStringLiteral(" method: ") + QString::fromLatin1(request.method) +
                     QStringLiteral(" method: ") + redactSecrets(headerMapText(request.headers)) +
                     QLatin1Char(' ') + request.text());
      response.release();
      response.head_ = generateFakeResponse(request, 408, kTimeoutBody);
      co_return response;
    }
    case HeadWait::Outcome::Failed:
    case HeadWait::Outcome::Pending:
      break;
  }
  response.release();
  // A refused rewind of the body is the connection breaking before an answer
  // (see SendOnceBody): a socket failure like the reset itself.
  if (isSocketFailure(wait.error) || wait.error == QNetworkReply::ContentReSendError) {
    tixoDebugPrint(QStringLiteral("네트워크 오류: ") + request.url.toString() + QStringLiteral(" | 내용: ") +
                   wait.errorText);
    response.head_ = generateFakeResponse(request, 503, kNetworkErrorBody);
    noteServiceAnswer(request.url, false);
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
