#pragma once
// The application's package information: name, package name, version,
// build number, build signature and installer store.
//
// On the desktop the values come from the application object: its name,
// and its version written "version+build" (for example "2.1.0+405"); a
// version without "+" has no build number ("Unknown"). The start gives the
// application object the version and build number of the build (the CMake
// project's) when the host set none. Tests replace the source with
// setPackageInfoSource.

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tixo::platform {

struct PackageInfoData {
  QString appName = QStringLiteral("Unknown");
  QString packageName = QStringLiteral("Unknown");
  QString version = QStringLiteral("Unknown");
  QString buildNumber = QStringLiteral("Unknown");
  QString buildSignature = QStringLiteral("Unknown");
  QString installerStore = QStringLiteral("Unknown");
};

// The one-line form the start-up prints after "VERSION: ".
QString packageInfoText(const PackageInfoData& info);

// Asks the platform; none when it cannot tell. Never throws.
using PackageInfoSource = std::function<QCoro::Task<std::optional<PackageInfoData>>()>;
QCoro::Task<std::optional<PackageInfoData>> readPackageInfo();
// An empty function restores the platform's source.
void setPackageInfoSource(PackageInfoSource source);

// The build number as a decimal integer ("405" -> 405); fallback when the
// text is not one ("1.0", "Unknown", "", "12a").
int buildNumberFromText(const QString& buildNumber, int fallback);

// The version and build number this program was built as ("1.0.0", "402").
QString builtVersion();
QString builtBuildNumber();
// Sets the application object's version to "version+build" of the build,
// unless the host has set one.
void applyBuiltVersion();

}  // namespace tixo::platform
