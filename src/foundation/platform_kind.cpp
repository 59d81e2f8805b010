/*
 * Answers which platform the process behaves as: a known name in the TIXO_PLATFORM environment
 * variable wins, otherwise the build target decides. The desktop, mobile and name queries all go
 * through that one answer, so an override changes them together.
 */
#include "foundation/platform_kind.h"

#include <QByteArray>

namespace tixo::platform {

namespace {

PlatformKind builtKind() {
#if defined(Q_OS_WIN)
  return PlatformKind::windows;
#elif defined(Q_OS_MACOS)
  return PlatformKind::macos;
#elif defined(Q_OS_ANDROID)
  return PlatformKind::android;
#elif defined(Q_OS_IOS)
  return PlatformKind::ios;
#else
  // A target that none of the tests above names counts as linux, and so as a desktop.
  return PlatformKind::linux;
#endif
}

}  // namespace

PlatformKind platformKind() {
  // Read on every call: tests switch it between cases of one process.
  const QByteArray forced = qgetenv("TIXO_PLATFORM").toLower();
  if (forced == "android") return PlatformKind::android;
  if (forced == "ios") return PlatformKind::ios;
  if (forced == "windows") return PlatformKind::windows;
  if (forced == "macos") return PlatformKind::macos;
  if (forced == "linux") return PlatformKind::linux;
  // Reached when the variable is unset, empty or holds an unknown name; "Android" still matches
  // above because of toLower().
  return builtKind();
}

bool isDesktop() { return !isMobile(); }

bool isMobile() {
  const PlatformKind kind = platformKind();
  return kind == PlatformKind::android || kind == PlatformKind::ios;
}

QString platformName() {
  switch (platformKind()) {
    case PlatformKind::windows:
      return QStringLiteral("windows");
    case PlatformKind::linux:
      return QStringLiteral("linux");
    case PlatformKind::macos:
      return QStringLiteral("macos");
    case PlatformKind::android:
      return QStringLiteral("android");
    case PlatformKind::ios:
      return QStringLiteral("ios");
  }
  return QStringLiteral("linux");
}

}  // namespace tixo::platform
