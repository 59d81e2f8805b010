// The list's side of the bubbles' schedule marks: what a bubble does when it
// starts, the marker's tap, the turning spinner while an extraction runs and
// a new layout of the shown rows when the schedule holder changes.

#include "chatroom/chat_room_list_view.h"

#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/debug_channels.h"
#include "schedule/schedule_extraction.h"
#include "state/model_chat_message_pool.h"
#include "state/schedule_interface_provider.h"

namespace tixo::chatroom {

namespace {

constexpr tixo::Millis kSpinnerTick{80};

// The pre-check of an own PDF's saved copy; the list lays the row out again
// once the answer is the message's hint.
QCoro::Task<> preCheck(ChatMessagePtr message, QPointer<ChatMessageListView> list) {
  auto checking =
      schedule::schedule_extraction::runPdfPreCheck(message, schedule::schedule_extraction::sharedParser());
  co_await checking;
  if (list) list->invalidateMessage(message.get());
}

}  // namespace

void ChatMessageListView::startSchedules(const bubble::VekoChatBubble& b) {
  const ChatMessagePtr& m = b.chatMessage;
  if (!m) return;
  if (!spinner_) {
    spinner_ = new tixo::Timer(this);
    spinner_->setInterval(kSpinnerTick);
    connect(spinner_, &tixo::Timer::timeout, this, [this] {
      spinnerAngle_ = (spinnerAngle_ + 30) % 360;
      viewport()->update();
    });
    connect(&SCHEDULE_INTERFACE_INSTANCE(), &SCHEDULE_INTERFACE_PROVIDER::changed, this,
            [this] { schedulesChanged(); });
  }
  auto& started = started_[m.get()];
  if (started.lock() != m) {
    started = m;
    // The bubble's start: the pooled schedules (the hint follows them) and,
    // for an own text, the dates the parser finds in it.
    schedule::schedule_extraction::startState(*m, *schedule::schedule_extraction::sharedParser(),
                                              !b.imageFile.isEmpty());
    preChecked_.erase(m.get());
  }
  // An own PDF's saved copy, found at the start or once the card saved it:
  // read on a worker, each copy once.
  if (const std::optional<QString> pdf = schedule::schedule_extraction::pdfForPreCheck(*m)) {
    QString& checked = preChecked_[m.get()];
    if (checked != *pdf) {
      checked = *pdf;
      tixo::detach(preCheck(m, QPointer<ChatMessageListView>(this)), QStringLiteral("bubble: PDF pre-check"));
    }
  }
}

void ChatMessageListView::runScheduleMarker(const ChatMessagePtr& m) {
  if (!m || m->isProcessing) return;
  schedule::schedule_extraction::BubbleLink link;
  link.bubble = viewport();
  QPointer<ChatMessageListView> self(this);
  const ChatMessage* raw = m.get();
  link.rebuild = [self, raw] {
    if (self) self->invalidateMessage(raw);
  };
  tixo::detach(schedule::schedule_extraction::extractSchedules(
                   m, schedule::schedule_extraction::Trigger::marker, std::move(link)),
               QStringLiteral("bubble: schedule marker"));
  invalidateMessage(raw);
}

void ChatMessageListView::turnSpinner(bool anyProcessing) {
  if (!spinner_) return;
  if (anyProcessing && !spinner_->isActive()) spinner_->start();
  if (!anyProcessing && spinner_->isActive()) spinner_->stop();
}

void ChatMessageListView::schedulesChanged() {
  // Once per turn of the loop however often the holder tells.
  if (schedulesQueued_) return;
  schedulesQueued_ = true;
  QPointer<ChatMessageListView> self(this);
  tixo::Timer::singleShot(tixo::Millis(0), this, [self] {
    if (!self) return;
    self->schedulesQueued_ = false;
    for (const auto& [key, weak] : self->started_) {
      const ChatMessagePtr m = weak.lock();
      if (!m) continue;
      try {
        models::model_chat_message::getSchedulesFromPool(*m);
      } catch (const std::exception& e) {
        tixoDebugSCHEDULE(QStringLiteral("bubble schedules: ") + QString::fromUtf8(e.what()));
      }
    }
    self->invalidateAll();
  });
}

}  // namespace tixo::chatroom
