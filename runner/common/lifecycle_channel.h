#pragma once
// The "app_lifecycle" channel between the host and the application: the host
// sends window, power and session events as method calls with null
// arguments and no reply handler (it never waits for an answer), and answers
// every call the application makes on it with success and no value.
//
// Shared by every host: the Linux one here and the Windows one.

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tixo::runner {

inline constexpr char kLifecycleChannelName[] = "app_lifecycle";

enum class LifecycleEvent {
  Destroy,
  Size,
  Close,
  FontChange,
  Minimized,
  Restored,
  SystemSleep,
  SystemWake,
  MonitorOn,
  MonitorOff,
  ScreenLocked,
  ScreenUnlocked,
};

// The method name the application receives for an event.
const char* lifecycleMethodName(LifecycleEvent event);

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

// The Windows window messages that carry lifecycle events, and the event
// each produces. second points at the message's second parameter's data
// (the power-setting record for WM_POWERBROADCAST), or is null.
namespace windows_messages {
inline constexpr unsigned kDestroy = 0x0002;
inline constexpr unsigned kSize = 0x0005;
inline constexpr unsigned kClose = 0x0010;
inline constexpr unsigned kFontChange = 0x001D;
inline constexpr unsigned kSysCommand = 0x0112;
inline constexpr unsigned kPowerBroadcast = 0x0218;
inline constexpr unsigned kSessionChange = 0x02B1;
}  // namespace windows_messages

std::optional<LifecycleEvent> lifecycleEventForWindowsMessage(unsigned message, std::uint64_t first,
                                                              const void* second);

}  // namespace tixo::runner
