#include "state/after_first_screen.h"

#include "foundation/async.h"
#include "foundation/debug_channels.h"

#include <qcoro/qcorosignal.h>

#include <utility>

namespace tixo::startup {

AfterFirstScreen& AfterFirstScreen::instance() {
  static AfterFirstScreen* const self = new AfterFirstScreen;  // lives as long as the process
  return *self;
}

void AfterFirstScreen::hold() { held_ = true; }

void AfterFirstScreen::release() {
  if (!held_) return;
  held_ = false;
  std::vector<Kept> kept = std::exchange(kept_, {});
  tixoDebugPrint(QStringLiteral("after the first screen: ") + QString::number(kept.size()) +
                 QStringLiteral(" kept jobs start"));
  for (Kept& k : kept) run(std::move(k));
  Q_EMIT released();
  noteIfSettled();
}

void AfterFirstScreen::start(std::function<QCoro::Task<>()> work, QString description) {
  if (!work) return;
  Kept k{std::move(work), std::move(description)};
  if (held_) {
    kept_.push_back(std::move(k));
    return;
  }
  run(std::move(k));
}

void AfterFirstScreen::run(Kept kept) {
  ++running_;
  QCoro::Task<> task;
  try {
    task = kept.work();
  } catch (const std::exception& e) {
    // A factory that throws before its work begins: the work did not start.
    tixoDebugPrint(kept.description + QStringLiteral(" did not start: ") + QString::fromUtf8(e.what()));
    --running_;
    noteIfSettled();
    return;
  }
  tixo::detach(tracked(this, std::move(task)), std::move(kept.description));
}

QCoro::Task<> AfterFirstScreen::tracked(AfterFirstScreen* self, QCoro::Task<> task) {
  // The count goes down however the work ends; an error still reaches
  // detach(), which logs it.
  struct Done {
    AfterFirstScreen* self;
    ~Done() {
      --self->running_;
      self->noteIfSettled();
    }
  } done{self};
  co_await task;
}

void AfterFirstScreen::noteIfSettled() {
  if (running_ > 0 || held_) return;
  // From the event loop: whoever waits resumes outside the work that just
  // ended, and checks again there.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (running_ == 0 && !held_) Q_EMIT allSettled();
      },
      Qt::QueuedConnection);
}

QCoro::Task<> AfterFirstScreen::whenShown() {
  if (!held_) co_return;
  auto releasing = qCoro(this, &AfterFirstScreen::released);
  co_await releasing;
}

QCoro::Task<> AfterFirstScreen::settled() {
  while (held_ || running_ > 0) {
    auto settling = qCoro(this, &AfterFirstScreen::allSettled);
    co_await settling;
  }
}

}  // namespace tixo::startup
