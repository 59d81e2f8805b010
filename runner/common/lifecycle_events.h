#pragma once
// The lifecycle events a host reports to the application on the
// "app_lifecycle" channel, the method name of each, and the Windows window
// messages that carry them. Plain C++: the Windows host, built apart from Qt,
// shares it with the Linux host.

#include <cstdint>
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

// The Windows window messages that carry lifecycle events, and the event
// each produces. second points at the message's second parameter's data
// (the power-setting record for WM_POWERBROADCAST), or is null; it is read
// only for a power-setting change.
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
