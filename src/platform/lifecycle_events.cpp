/*
 * Turns method calls from the hosting engine into the Qt signal received(), and sends calls the
 * other way under the same channel name. Nothing is emitted until attach() has found a hosting
 * engine and set the handler. callHost() builds its own channel object on each call and needs no
 * earlier attach().
 */
#include "platform/lifecycle_events.h"

#include "engine/app_binding.h"
#include "engine/method_channel.h"
#include "foundation/debug_channels.h"

#include <QPointer>

namespace tixo::platform {

namespace {
constexpr char kChannelName[] = "app_lifecycle";
}  // namespace

LifecycleEvents& LifecycleEvents::instance() {
  static LifecycleEvents* events = new LifecycleEvents;  // lives as long as the process
  return *events;
}

bool LifecycleEvents::attach() {
  if (!engine::app::isHosted()) return false;
  QPointer<LifecycleEvents> guard(this);
  engine::MethodChannel(engine::app::messenger(), kChannelName)
      .setMethodCallHandler(
          [guard](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            // The host sends without waiting; the answer only closes the call.
            result->success();
            // The guard is null once this object is gone, so a handler that is still registered
            // then answers the host but emits nothing.
            if (guard) Q_EMIT guard->received(QString::fromStdString(call.method));
          });
  return true;
}

void LifecycleEvents::callHost(const QString& method, std::function<void(bool success)> done) {
  const engine::MethodChannel channel(engine::app::messenger(), kChannelName);
  // Without done nobody waits for the outcome, so a failure on this path is not logged here.
  if (!done) {
    channel.invokeMethod(method.toStdString());
    return;
  }
  channel.invokeMethod(
      method.toStdString(), engine::EncodableValue(),
      engine::resultCallback([done = std::move(done), method](std::optional<engine::MethodReply> reply) {
        // A missing reply and a reply without success count alike as failure, and done is told in
        // both cases.
        const bool ok = reply && reply->success;
        if (!ok) tixoDebugPrint(method, QStringLiteral("LifecycleEvents.callHost() failed:"));
        done(ok);
      }));
}

}  // namespace tixo::platform
