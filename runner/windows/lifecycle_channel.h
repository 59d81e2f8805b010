#pragma once
// The Windows host's end of the "app_lifecycle" channel, over the engine's C
// interface: window, power and session events go to the application as
// method calls with null arguments and no reply handler (the host never waits
// for an answer); every call the application makes on it is answered with
// success and no value. The events and their names are shared with the Linux
// host (runner/common/lifecycle_events.h).

#include "engine/host_api.h"
#include "runner/common/lifecycle_events.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tixo::runner {

class LifecycleChannel {
 public:
  explicit LifecycleChannel(TixoEngineMessengerRef messenger);
  ~LifecycleChannel();
  LifecycleChannel(const LifecycleChannel&) = delete;
  LifecycleChannel& operator=(const LifecycleChannel&) = delete;

  void send(LifecycleEvent event) const;

 private:
  TixoEngineMethodChannelRef channel_;
};

// The process's one lifecycle channel: empty until the main window's engine
// starts; replacing it frees the previous one; freed at process exit. Sending
// through it after its engine has gone does nothing.
LifecycleChannel* lifecycleChannel();
void setLifecycleChannel(std::unique_ptr<LifecycleChannel> channel);

// The channel's method-call handler: success with no value, whatever the call.
void answerLifecycleCall(TixoEngineMethodResultRef result, const char* method, const std::uint8_t* arguments,
                         std::size_t argumentsSize, void* userData);

}  // namespace tixo::runner
