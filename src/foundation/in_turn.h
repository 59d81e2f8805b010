#pragma once
// Work that must run one piece at a time, in the order it came: take()
// waits until every turn taken before it has ended. A turn ends when the
// Turn it answered goes away, at the end of the caller's work however that
// ends. Turns are taken on the thread the queue lives on.

#include <QFuture>

#include <qcoro/qcorotask.h>

#include <memory>

template <typename T>
class QPromise;

namespace tixo {

class InTurn {
 public:
  class Turn {
   public:
    Turn(Turn&& other) noexcept = default;
    Turn& operator=(Turn&&) = delete;
    ~Turn();

   private:
    friend class InTurn;
    explicit Turn(std::shared_ptr<QPromise<void>> done);
    std::shared_ptr<QPromise<void>> done_;
  };

  QCoro::Task<Turn> take();
  // Every turn taken so far has ended.
  bool idle() const { return last_.isFinished(); }

 private:
  QFuture<void> last_;
};

}  // namespace tixo
