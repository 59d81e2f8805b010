/*
 * Gathers the package details from QCoreApplication or from an installed source, and handles the
 * version text they are cut from. applyBuiltVersion() needs an existing application object and
 * should come before readPackageInfo(), which reads the version at the moment it runs. A
 * std::exception during the read ends as a log line and an empty optional.
 */
#include "platform/package_info.h"

#include "foundation/debug_channels.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <exception>

namespace tixo::platform {

namespace {

PackageInfoSource& sourceOverride() {
  static PackageInfoSource s;
  return s;
}

QCoro::Task<std::optional<PackageInfoData>> readFromApplication() {
  PackageInfoData info;
  const QCoreApplication* app = QCoreApplication::instance();
  if (!app) co_return std::nullopt;
  // An empty property leaves the field at its "Unknown" default; the build signature and the
  // installer store are not filled here at all.
  if (!QCoreApplication::applicationName().isEmpty()) info.appName = QCoreApplication::applicationName();
  if (!QCoreApplication::organizationDomain().isEmpty()) {
    info.packageName = QCoreApplication::organizationDomain();
  }
  const QString version = QCoreApplication::applicationVersion();
  if (!version.isEmpty()) {
    // The first plus sign splits the text: "2.1.0+4+5" gives version "2.1.0" and build number
    // "4+5". With "2.1.0+" the build number becomes empty, not "Unknown".
    const qsizetype plus = version.indexOf(QLatin1Char('+'));
    info.version = plus < 0 ? version : version.left(plus);
    if (plus >= 0) info.buildNumber = version.mid(plus + 1);
  }
  co_return info;
}

}  // namespace

QString packageInfoText(const PackageInfoData& info) {
  // This form of arg() fills all places in one pass, so a "%1" inside a value is printed as it
  // stands.
  return QStringLiteral(
             "PackageInfo(appName: %1, buildNumber: %2, packageName: %3, version: %4, "
             "buildSignature: %5, installerStore: %6)")
      .arg(info.appName, info.buildNumber, info.packageName, info.version, info.buildSignature,
           info.installerStore);
}

QCoro::Task<std::optional<PackageInfoData>> readPackageInfo() {
  // The local copy keeps the function and its captures alive across the co_await, even if
  // setPackageInfoSource() replaces the source meanwhile.
  PackageInfoSource source = sourceOverride();
  try {
    if (source) {
      auto asking = source();
      std::optional<PackageInfoData> answer = co_await asking;
      co_return answer;
    }
    auto asking = readFromApplication();
    std::optional<PackageInfoData> answer = co_await asking;
    co_return answer;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("readPackageInfo() ERROR ") + QString::fromUtf8(e.what()));
  }
  co_return std::nullopt;
}

void setPackageInfoSource(PackageInfoSource source) { sourceOverride() = std::move(source); }

QString builtVersion() { return QStringLiteral(TIXO_VERSION_TEXT); }
QString builtBuildNumber() { return QStringLiteral(TIXO_BUILD_NUMBER_TEXT); }

void applyBuiltVersion() {
  if (!QCoreApplication::instance() || !QCoreApplication::applicationVersion().isEmpty()) return;
  QCoreApplication::setApplicationVersion(builtVersion() + QLatin1Char('+') + builtBuildNumber());
}

int buildNumberFromText(const QString& buildNumber, int fallback) {
  // Digits with an optional sign, nothing else: "1.0" is a version, not a build.
  static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
  const QString text = buildNumber.trimmed();
  if (!decimal.match(text).hasMatch()) return fallback;
  bool ok = false;
  // The pattern does not limit the length: "2147483648" matches but does not fit a 32-bit int, so
  // toInt() reports failure and the fallback is returned.
  const int value = text.toInt(&ok, 10);
  return ok ? value : fallback;
}

}  // namespace tixo::platform
