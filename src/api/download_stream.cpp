#include "api/download_stream.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace tixo::api {
namespace {

bool isTransportFailure(QNetworkReply::NetworkError e) {
  return (e != QNetworkReply::NoError && int(e) < 200) || e == QNetworkReply::ProtocolFailure;
}

}  // namespace

void Waker::wake() {
  if (waiters_.empty()) {
    pending_ = true;
    return;
  }
  QObject* loop = QCoreApplication::instance();
  for (std::coroutine_handle<> h : std::exchange(waiters_, {})) {
    QMetaObject::invokeMethod(
        loop,
        [h, guard = QPointer<Waker>(this)] {
          if (guard) h.resume();
        },
        Qt::QueuedConnection);
  }
}

QCoro::Task<BodyStreamOutcome> streamBody(HttpStreamedResponse& response,
                                          std::function<bool(const QByteArray&)> sink,
                                          std::function<void(qint64, qint64)> progress,
                                          std::optional<Millis> deadline) {
  BodyStreamOutcome outcome;
  QPointer<QNetworkReply> reply = response.reply();
  if (!reply) {
    auto reading = response.readAll();
    QByteArray body = co_await reading;
    outcome.bytes = body.size();
    if (!body.isEmpty() && !sink(body)) outcome.kind = BodyStreamOutcome::Kind::Stopped;
    co_return outcome;
  }

  const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
  Waker pulse;
  bool timedOut = false;
  tixo::Timer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &tixo::Timer::timeout, &pulse, [&] {
    timedOut = true;
    pulse.wake();
  });
  if (deadline) timer.start(*deadline);
  const auto wake = [&pulse] { pulse.wake(); };
  QObject::connect(reply.data(), &QNetworkReply::readyRead, &pulse, wake);
  QObject::connect(reply.data(), &QNetworkReply::finished, &pulse, wake);
  QObject::connect(reply.data(), &QNetworkReply::errorOccurred, &pulse, wake);

  for (;;) {
    if (!reply) {
      outcome.kind = BodyStreamOutcome::Kind::TransportError;
      outcome.error = QStringLiteral("the answer was dropped while its body was read");
      break;
    }
    const QByteArray piece = reply->readAll();
    if (!piece.isEmpty()) {
      outcome.bytes += piece.size();
      if (!sink(piece)) {
        outcome.kind = BodyStreamOutcome::Kind::Stopped;
        break;
      }
      if (progress) progress(outcome.bytes, total > 0 ? total : 0);
    }
    if (reply->isFinished() && reply->bytesAvailable() == 0) {
      if (isTransportFailure(reply->error())) {
        outcome.kind = BodyStreamOutcome::Kind::TransportError;
        outcome.error = reply->errorString();
      }
      break;
    }
    if (timedOut) {
      outcome.kind = BodyStreamOutcome::Kind::TimedOut;
      outcome.error = QStringLiteral("timeout");
      break;
    }
    auto beat = pulse.wait();
    co_await beat;
  }
  timer.stop();
  // Only a reply that reported no error of its own is aborted: a second
  // error report is refused by Qt with a warning.
  if (reply && !reply->isFinished() && reply->error() == QNetworkReply::NoError) reply->abort();
  co_return outcome;
}

QCoro::Task<HttpStreamedResponse> getFollowingRedirects(HttpClientWithTimeout& client, QUrl url,
                                                        int maxRedirects) {
  for (int hop = 0;; ++hop) {
    HttpRequest request;
    request.method = "GET";
    request.url = url;
    auto sending = client.send(std::move(request));
    HttpStreamedResponse response = co_await sending;
    const int status = response.status();
    const bool redirect = !response.synthetic() && status >= 300 && status < 400 && status != 304;
    if (!redirect || hop >= maxRedirects) co_return response;
    const QUrl next = url.resolved(QUrl(QString::fromUtf8(headerValue(response.headers(), "location"))));
    if (!next.isValid() ||
        (next.scheme() != QLatin1String("https") && next.scheme() != QLatin1String("http"))) {
      co_return response;
    }
    url = next;
  }
}

}  // namespace tixo::api
