/*
 * Maps lifecycle events to the method names sent to the application, and Windows messages to those
 * events. The second mapping goes by message number, then by the first parameter for system
 * commands, power and session changes, and for a power-setting change also by the record behind
 * the second parameter. A message that matches no event gives an empty result. Neither function
 * keeps state.
 */
#include "runner/common/lifecycle_events.h"

#include <cstring>

namespace tixo::runner {

namespace {

// System-command codes compare without their low four bits, which the system
// uses for its own purposes.
constexpr std::uint64_t kSysCommandMask = 0xFFF0;
constexpr std::uint64_t kScMinimize = 0xF020;
constexpr std::uint64_t kScRestore = 0xF120;
constexpr std::uint64_t kPbtApmSuspend = 4;
constexpr std::uint64_t kPbtApmResumeAutomatic = 18;
constexpr std::uint64_t kPbtPowerSettingChange = 0x8013;
constexpr std::uint64_t kWtsSessionLock = 7;
constexpr std::uint64_t kWtsSessionUnlock = 8;
// GUID_MONITOR_POWER_ON {02731015-4510-4526-99E6-E5A17EBD1AEA} in its memory layout.
constexpr unsigned char kMonitorPowerOn[16] = {0x15, 0x10, 0x73, 0x02, 0x10, 0x45, 0x26, 0x45,
                                               0x99, 0xE6, 0xE5, 0xA1, 0x7E, 0xBD, 0x1A, 0xEA};
// The power-setting record: the GUID, a 4-byte data length, then the data.
constexpr std::size_t kPowerSettingDataOffset = 20;

}  // namespace

// The results are string literals, so callers may keep the pointer. With no default case, a
// compiler can warn when a new event has no name.
const char* lifecycleMethodName(LifecycleEvent event) {
  switch (event) {
    case LifecycleEvent::Destroy:
      return "WM_DESTROY";
    case LifecycleEvent::Size:
      return "WM_SIZE";
    case LifecycleEvent::Close:
      return "WM_CLOSE";
    case LifecycleEvent::FontChange:
      return "WM_FONTCHANGE";
    case LifecycleEvent::Minimized:
      return "onAppMinimized";
    case LifecycleEvent::Restored:
      return "onAppRestored";
    case LifecycleEvent::SystemSleep:
      return "onSystemSleep";
    case LifecycleEvent::SystemWake:
      return "onSystemWake";
    case LifecycleEvent::MonitorOn:
      return "onMonitorOn";
    case LifecycleEvent::MonitorOff:
      return "onMonitorOff";
    case LifecycleEvent::ScreenLocked:
      return "onScreenLocked";
    case LifecycleEvent::ScreenUnlocked:
      return "onScreenUnlocked";
  }
  // Reached only by a value outside the listed events.
  return "";
}

std::optional<LifecycleEvent> lifecycleEventForWindowsMessage(unsigned message, std::uint64_t first,
                                                              const void* second) {
  using namespace windows_messages;
  switch (message) {
    case kDestroy:
      return LifecycleEvent::Destroy;
    case kSize:
      return LifecycleEvent::Size;
    case kClose:
      return LifecycleEvent::Close;
    case kFontChange:
      return LifecycleEvent::FontChange;
    case kSysCommand:
      // For example, 0xF022 masks to 0xF020 and counts as minimizing.
      if ((first & kSysCommandMask) == kScMinimize) return LifecycleEvent::Minimized;
      if ((first & kSysCommandMask) == kScRestore) return LifecycleEvent::Restored;
      return std::nullopt;
    case kPowerBroadcast:
      if (first == kPbtApmSuspend) return LifecycleEvent::SystemSleep;
      if (first == kPbtApmResumeAutomatic) return LifecycleEvent::SystemWake;
      // A null record gives no event. Otherwise it must span at least 24 bytes: the 16-byte GUID,
      // the 4-byte length and the 4-byte value.
      if (first == kPbtPowerSettingChange && second) {
        const auto* record = static_cast<const unsigned char*>(second);
        // Other power settings arrive under the same code, so the GUID decides before the value is
        // read.
        if (std::memcmp(record, kMonitorPowerOn, sizeof kMonitorPowerOn) != 0) return std::nullopt;
        std::uint32_t value = 0;
        // Copied bytewise, so the record needs no particular alignment. Any nonzero value counts
        // as on.
        std::memcpy(&value, record + kPowerSettingDataOffset, sizeof value);
        return value != 0 ? LifecycleEvent::MonitorOn : LifecycleEvent::MonitorOff;
      }
      return std::nullopt;
    case kSessionChange:
      if (first == kWtsSessionLock) return LifecycleEvent::ScreenLocked;
      if (first == kWtsSessionUnlock) return LifecycleEvent::ScreenUnlocked;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace tixo::runner
