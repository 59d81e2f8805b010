/*
 * Races one HTTP call against a timer and hands the caller whichever outcome comes first. Both
 * public overloads go through runBounded, which detaches runCall and then waits on a CallEnd. The
 * call and the timer share one BoundedCall: each stores its outcome there before it calls
 * finish(), and stores nothing once the end is done, so the first to finish decides what the
 * caller gets.
 */
#include "api/bounded_fetch.h"

#include "foundation/async.h"

#include <QObject>

#include <qcoro/qcorosignal.h>

#include <exception>
#include <memory>

namespace tixo::api {

namespace {

// Fires once, when the call ends or its bound passes, whichever comes first.
class CallEnd : public QObject {
  Q_OBJECT
 public:
  bool isDone() const { return done_; }
  void finish() {
    // The flag is set before the signal goes out, so a waiter resumed by done() already sees
    // isDone(). A second finish() does nothing.
    if (done_) return;
    done_ = true;
    Q_EMIT done();
  }

 Q_SIGNALS:
  void done();

 private:
  bool done_ = false;
};

// Shared by the caller and the call itself, so that a call which outlives
// its bound still has its client (the caller's object may be gone by then).
struct BoundedCall {
  explicit BoundedCall(Millis clientTimeout) : client(clientTimeout) {}
  HttpClientWithTimeout client;
  CallEnd end;
  std::optional<HttpResult> result;
  std::exception_ptr error;
  bool timedOut = false;
  bool tooLarge = false;
};

// The head, then the body while it stays within maxBytes; none beyond.
QCoro::Task<std::optional<HttpResult>> fetchAtMost(HttpClientWithTimeout& client, HttpRequest request,
                                                   qsizetype maxBytes) {
  auto sending = client.send(std::move(request));
  HttpStreamedResponse response = co_await sending;
  HttpResult result = response.head();
  // A synthetic response is answered with its head alone; its body is not read.
  if (response.synthetic()) co_return result;
  auto reading = response.readAtMost(maxBytes);
  std::optional<QByteArray> body = co_await reading;
  // No body means the cap was passed; an empty body is a value and goes on as a normal result.
  if (!body) co_return std::nullopt;
  result.body = std::move(*body);
  co_return result;
}

QCoro::Task<> runCall(std::shared_ptr<BoundedCall> call, HttpRequest request,
                      std::optional<qsizetype> maxBytes) {
  try {
    if (maxBytes) {
      auto task = fetchAtMost(call->client, std::move(request), *maxBytes);
      std::optional<HttpResult> result = co_await task;
      // Tested after the wait: if the bound passed meanwhile, the caller has its answer already
      // and this late one is dropped.
      if (!call->end.isDone()) {
        call->result = std::move(result);
        // fetchAtMost returns nothing only for a body beyond the cap, so an empty result can be
        // read as "too large" here.
        call->tooLarge = !call->result.has_value();
      }
    } else {
      auto task = call->client.fetch(std::move(request));
      HttpResult result = co_await task;
      if (!call->end.isDone()) call->result = std::move(result);
    }
  } catch (...) {
    // Kept for runBounded to rethrow: the call runs detached, so an exception leaving it here
    // would not reach the caller.
    if (!call->end.isDone()) call->error = std::current_exception();
  }
  call->end.finish();
}

QCoro::Task<std::optional<HttpResult>> runBounded(HttpRequest request, Millis clientTimeout, Millis bound,
                                                  std::optional<qsizetype> maxBytes) {
  auto call = std::make_shared<BoundedCall>(clientTimeout);
  detach(runCall(call, std::move(request), maxBytes), QStringLiteral("bounded API call"));
  // The call may already have ended while it was being detached. Its signal would then be past,
  // and waiting for it would never end.
  if (!call->end.isDone()) {
    BoundedCall* raw = call.get();
    // The lambda holds a plain pointer: a shared one would keep the call and its client alive
    // until the bound passes, even after a quick answer.
    Timer::singleShot(bound, &call->end, [raw] {
      if (raw->end.isDone()) return;
      raw->timedOut = true;
      raw->end.finish();
    });
    co_await qCoro(&call->end, &CallEnd::done);
  }
  // A time-out and an oversized body both give an empty optional; only what the call itself threw
  // is rethrown.
  if (call->timedOut || call->tooLarge) co_return std::nullopt;
  if (call->error) std::rethrow_exception(call->error);
  co_return std::move(call->result);
}

}  // namespace

QCoro::Task<std::optional<HttpResult>> fetchWithin(HttpRequest request, Millis clientTimeout, Millis bound) {
  auto running = runBounded(std::move(request), clientTimeout, bound, std::nullopt);
  std::optional<HttpResult> result = co_await running;
  co_return result;
}

QCoro::Task<std::optional<HttpResult>> fetchWithin(HttpRequest request, Millis clientTimeout, Millis bound,
                                                   qsizetype maxBytes) {
  auto running = runBounded(std::move(request), clientTimeout, bound, maxBytes);
  std::optional<HttpResult> result = co_await running;
  co_return result;
}

}  // namespace tixo::api

#include "bounded_fetch.moc"
