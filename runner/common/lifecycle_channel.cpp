/*
 * Sends lifecycle events as named calls on one method channel, answers each incoming call with
 * success, and keeps the process's single instance behind a pair of free functions.
 */
#include "runner/common/lifecycle_channel.h"

namespace tixo::runner {

namespace {

// Built on first use, so static initialisation order does not matter.
std::unique_ptr<LifecycleChannel>& holder() {
  static std::unique_ptr<LifecycleChannel> channel;
  return channel;
}

}  // namespace

LifecycleChannel::LifecycleChannel(engine::BinaryMessenger messenger)
    : channel_(std::move(messenger), kLifecycleChannelName) {
  // The method and its arguments are not read.
  channel_.setMethodCallHandler(
      [](const engine::MethodCall&, std::unique_ptr<engine::MethodResult> result) { result->success(); });
}

void LifecycleChannel::send(LifecycleEvent event) const { channel_.invokeMethod(lifecycleMethodName(event)); }

LifecycleChannel* lifecycleChannel() { return holder().get(); }

void setLifecycleChannel(std::unique_ptr<LifecycleChannel> channel) { holder() = std::move(channel); }

}  // namespace tixo::runner
