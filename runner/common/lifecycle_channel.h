#pragma once
// The "app_lifecycle" channel between the host and the application: the host
// sends window, power and session events as method calls with null
// arguments and no reply handler (it never waits for an answer), and answers
// every call the application makes on it with success and no value.
//
// The Linux host's channel, over the engine's C++ method channels; the
// events, their names and the Windows message table are in lifecycle_events.h,
// which the Windows host shares.

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "runner/common/lifecycle_events.h"

#include <memory>

namespace tixo::runner {

class LifecycleChannel {
 public:
  explicit LifecycleChannel(engine::BinaryMessenger messenger);
  void send(LifecycleEvent event) const;

 private:
  engine::MethodChannel channel_;
};

// The process's one lifecycle channel: empty until the main window's engine
// starts; replacing it frees the previous one; freed at exit. Sending through
// it after its engine has gone does nothing.
LifecycleChannel* lifecycleChannel();
void setLifecycleChannel(std::unique_ptr<LifecycleChannel> channel);

}  // namespace tixo::runner
