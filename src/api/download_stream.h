#pragma once
// Reading an answer's body piece by piece as it arrives, for the transfers
// that must not hold a whole body in memory (downloads to disk) or must bound
// it (the image probe).

#include "api/http_client_with_timeout.h"
#include "foundation/clock.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>

#include <coroutine>
#include <functional>
#include <optional>
#include <vector>

namespace tixo::api {

// Wakes the coroutines that wait on it, always through the event loop and
// never inside wake() itself: a waiter that finishes and frees what it waited
// on then never returns into the middle of a signal of the freed object
// (which QCoro's signal awaiter would do). A wake() with nobody waiting is
// kept, so the next wait() returns at once.
class Waker : public QObject {
 public:
  struct Awaiter {
    Waker* waker;
    bool await_ready() const noexcept { return waker->pending_; }
    void await_suspend(std::coroutine_handle<> h) { waker->waiters_.push_back(h); }
    void await_resume() const noexcept { waker->pending_ = false; }
  };
  Awaiter wait() { return Awaiter{this}; }
  void wake();

 private:
  std::vector<std::coroutine_handle<>> waiters_;
  bool pending_ = false;
};

struct BodyStreamOutcome {
  enum class Kind {
    Complete,        // the whole body went to the sink
    TransportError,  // the connection failed while the body streamed
    TimedOut,        // the deadline passed first
    Stopped,         // the sink asked to stop
  };
  Kind kind = Kind::Complete;
  QString error;
  qint64 bytes = 0;  // given to the sink
  bool ok() const { return kind == Kind::Complete; }
};

// Hands each piece of the body to `sink` (which returns false to stop and
// drop the rest), reports (received, total) to `progress` when given (total
// 0 when the server does not say), and gives up after `deadline` on the time
// facility when one is given. A synthetic answer's body goes to the sink as
// one piece. Never throws.
QCoro::Task<BodyStreamOutcome> streamBody(HttpStreamedResponse& response,
                                          std::function<bool(const QByteArray&)> sink,
                                          std::function<void(qint64, qint64)> progress = {},
                                          std::optional<Millis> deadline = {});

// A GET whose 3xx answers with a Location are followed (http and https only)
// up to `maxRedirects` times; the answer returned is the first that is not a
// redirect, or the last redirect when the limit is reached.
QCoro::Task<HttpStreamedResponse> getFollowingRedirects(HttpClientWithTimeout& client, QUrl url,
                                                        int maxRedirects);

}  // namespace tixo::api
