/*
 * Loads the licence entries and hands out the registry to ask for them. licenseRegistry() returns
 * the installed registry or else a shared ShippedLicenseRegistry, whose entries() reads and parses
 * the file on a worker thread and resumes with the result. Failures reach the caller as
 * LicenseRegistryError when the task is awaited.
 */
#include "platform/license_registry.h"

#include "foundation/json_view.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

#include <optional>

namespace tixo::platform {

namespace {

// Not owned and not locked: it must stay alive while installed and while tasks from it still run.
LicenseRegistry* installed = nullptr;

// A registry file past this is not ours.
constexpr qint64 kMaxRegistryBytes = 64LL * 1024 * 1024;

QStringList texts(const tixo::JsonView& list) {
  QStringList out;
  for (const tixo::JsonView item : list.items()) {
    if (item.isString()) out.append(item.string());
  }
  return out;
}

}  // namespace

// Strict about the frame, lenient within it: bad JSON or a missing list throws, while an item that
// is not a map or names no packages is skipped and a field of the wrong type is left empty.
QList<LicenseEntry> parseLicenseRegistry(const QByteArray& json) {
  const tixo::JsonDocument document = tixo::JsonDocument::parse(json);
  if (!document.ok())
    throw LicenseRegistryError("the licence registry is not JSON: " + document.error().toStdString());
  const tixo::JsonView entries = document.root()["entries"];
  if (!entries.isList()) throw LicenseRegistryError("the licence registry has no entries");
  QList<LicenseEntry> out;
  for (const tixo::JsonView item : entries.items()) {
    if (!item.isMap()) continue;
    LicenseEntry entry;
    entry.packages = texts(item["packages"]);
    entry.paragraphs = texts(item["paragraphs"]);
    entry.license = item["license"].isString() ? item.string("license") : QString();
    entry.pdfPackages = texts(item["pdfPackages"]);
    if (!entry.packages.isEmpty()) out.append(std::move(entry));
  }
  return out;
}

QString ShippedLicenseRegistry::path() {
  const QDir dir(QCoreApplication::applicationDirPath());
  const QString inData = dir.filePath(QStringLiteral("data/licenses.json"));
  if (QFileInfo::exists(inData)) return inData;
  return dir.filePath(QStringLiteral("licenses.json"));
}

QCoro::Task<QList<LicenseEntry>> ShippedLicenseRegistry::entries() {
  const QString file = path();
  // The path is captured by value, as the lambda runs on another thread. Failures come back as
  // nullopt because QtConcurrent would not carry this exception type across unchanged; it is
  // thrown anew after the await.
  auto reading = QtConcurrent::run([file]() -> std::optional<QList<LicenseEntry>> {
    QFile f(file);
    // The size is checked before readAll(), so an oversized file is never loaded.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxRegistryBytes) return std::nullopt;
    try {
      return parseLicenseRegistry(f.readAll());
    } catch (const LicenseRegistryError&) {
      return std::nullopt;
    }
  });
  std::optional<QList<LicenseEntry>> read = co_await reading;
  if (!read) throw LicenseRegistryError("the licence registry cannot be read: " + file.toStdString());
  co_return std::move(*read);
}

QCoro::Task<QList<LicenseEntry>> ListedLicenseRegistry::entries() {
  if (failing) throw LicenseRegistryError("the test's registry fails");
  QList<LicenseEntry> copy = list_;
  co_return copy;
}

LicenseRegistry& licenseRegistry() {
  if (installed) return *installed;
  static ShippedLicenseRegistry shipped;
  return shipped;
}

void setLicenseRegistry(LicenseRegistry* registry) { installed = registry; }

}  // namespace tixo::platform
