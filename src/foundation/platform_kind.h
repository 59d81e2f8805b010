#pragma once
// Which platform this process lays itself out for.
//
// The program ships on the Windows desktop; the phone layout and its
// platform services (push, incoming calls, social sign-in) are kept so that
// the shared logic stays whole. TIXO_PLATFORM=android|ios|windows|linux|macos
// overrides the answer so tests can run the phone paths on this machine.

#include <QString>

namespace tixo::platform {

enum class PlatformKind { windows, linux, macos, android, ios };

// The platform the process runs as (the override first, else the build's).
PlatformKind platformKind();
// True on Windows, Linux and macOS.
bool isDesktop();
// True on Android and iOS.
bool isMobile();
// "windows", "linux", "macos", "android" or "ios".
QString platformName();

}  // namespace tixo::platform
