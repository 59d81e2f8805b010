#pragma once
// Push and incoming-call doubles that record each request, for tests. The
// incoming-call double also plays the user's answer to a call it shows:
// accept(id), decline(id) and timeOut(id) tell the subscribers as the phone's
// call screen would.

#include "platform/push.h"

#include "foundation/json_write.h"

#include <QList>
#include <QStringList>

#include <map>

namespace tixo::platform {

class RecordingIncomingCalls final : public IncomingCallFacility {
 public:
  bool isAvailable() const override { return true; }
  QCoro::Task<> showCallkitIncoming(tixo::Json request) override {
    incoming.append(std::move(request));
    co_return;
  }
  QCoro::Task<> showMissedCallNotification(tixo::Json request) override {
    missed.append(std::move(request));
    co_return;
  }
  QCoro::Task<> endCall(QString id) override {
    ended.append(id);
    co_return;
  }
  QCoro::Task<> endAllCalls() override {
    ++endAllCount;
    co_return;
  }
  std::function<void()> subscribe(IncomingCallListener listener) override {
    const int key = nextKey_++;
    listeners_[key] = std::move(listener);
    return [this, key] { listeners_.erase(key); };
  }

  // The user's answers to the shown call of that id (false when none is
  // shown: nobody is told).
  bool accept(const QString& id) { return answer(IncomingCallEventKind::accept, id); }
  bool decline(const QString& id) { return answer(IncomingCallEventKind::decline, id); }
  bool timeOut(const QString& id) { return answer(IncomingCallEventKind::timeout, id); }
  int subscribers() const { return int(listeners_.size()); }

  QList<tixo::Json> incoming;
  QList<tixo::Json> missed;
  QStringList ended;  // the ids endCall was given, in order
  int endAllCount = 0;

 private:
  bool answer(IncomingCallEventKind kind, const QString& id) {
    for (const tixo::Json& request : incoming) {
      if (tixo::valueText(request, "id") != id) continue;
      // A copy: a listener may subscribe or cancel while it is told.
      const auto listeners = listeners_;
      for (const auto& [key, listener] : listeners) listener(IncomingCallEvent{kind, request});
      return true;
    }
    return false;
  }

  std::map<int, IncomingCallListener> listeners_;
  int nextKey_ = 0;
};

class RecordingPushMessaging final : public PushMessaging {
 public:
  bool isAvailable() const override { return true; }
  QCoro::Task<> initializeInBackground() override {
    ++initializeCount;
    co_return;
  }
  int initializeCount = 0;
};

}  // namespace tixo::platform
