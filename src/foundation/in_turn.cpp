#include "foundation/in_turn.h"

#include <QCoroFuture>
#include <QPromise>

#include <utility>

namespace tixo {

InTurn::Turn::Turn(std::shared_ptr<QPromise<void>> done) : done_(std::move(done)) {}

InTurn::Turn::~Turn() {
  if (done_) done_->finish();
}

QCoro::Task<InTurn::Turn> InTurn::take() {
  // Everything up to the wait runs at the call, so turns queue in call order.
  auto done = std::make_shared<QPromise<void>>();
  done->start();
  const QFuture<void> earlier = std::exchange(last_, done->future());
  Turn turn(std::move(done));
  if (!earlier.isFinished()) {
    auto waiting = qCoro(earlier).waitForFinished();
    co_await waiting;
  }
  co_return turn;
}

}  // namespace tixo
