#pragma once
// Push and incoming-call doubles that record each request, for tests.

#include "platform/push.h"

#include <QList>
#include <QStringList>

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
  QCoro::Task<> endAllCalls() override {
    ++endAllCount;
    co_return;
  }
  QList<tixo::Json> incoming;
  QList<tixo::Json> missed;
  int endAllCount = 0;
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
