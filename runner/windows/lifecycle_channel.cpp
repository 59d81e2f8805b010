#include "runner/windows/lifecycle_channel.h"

namespace tixo::runner {

namespace {

// Made before the entry point runs, so that its release at process exit is
// registered from the start.
std::unique_ptr<LifecycleChannel> holder;

}  // namespace

LifecycleChannel::LifecycleChannel(TixoEngineMessengerRef messenger)
    : channel_(TixoEngineMethodChannelCreate(messenger, kLifecycleChannelName)) {
  TixoEngineMethodChannelSetMethodCallHandler(channel_, answerLifecycleCall, nullptr);
}

LifecycleChannel::~LifecycleChannel() { TixoEngineMethodChannelDestroy(channel_); }

void LifecycleChannel::send(LifecycleEvent event) const {
  TixoEngineMethodChannelInvokeMethod(channel_, lifecycleMethodName(event), nullptr, 0, nullptr, nullptr);
}

LifecycleChannel* lifecycleChannel() { return holder.get(); }

void setLifecycleChannel(std::unique_ptr<LifecycleChannel> channel) { holder = std::move(channel); }

void answerLifecycleCall(TixoEngineMethodResultRef result, const char*, const std::uint8_t*, std::size_t,
                         void*) {
  TixoEngineMethodResultSuccess(result, nullptr, 0);
}

}  // namespace tixo::runner
