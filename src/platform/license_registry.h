#pragma once
// The licence registry: the licence of every library the program links,
// collected when the program is built (scripts/make-license-registry reads
// the libraries the built program parts link, finds the Debian package of
// each and takes its copyright file) and shipped beside the application
// library as data/licenses.json.
//
// An entry names one or more libraries (those whose packages share one
// copyright file), as the libraries are called (libQt6Core, libz, ...), and
// holds the text as paragraphs: when the package's licence is one of the
// eight the licence page names, the first paragraph names it ("License: MIT
// License"); the copyright file follows. `license` is the licence as the
// package states it ("LGPL-3 or GPL-2", "Zlib"), `pdfPackages` names those
// of its libraries that read and write PDF documents.
//
// Tests install a registry of their own.

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace tixo::platform {

struct LicenseEntry {
  QStringList packages;
  QStringList paragraphs;
  QString license;
  QStringList pdfPackages;
};

// The registry could not be read (missing, damaged).
class LicenseRegistryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class LicenseRegistry {
 public:
  virtual ~LicenseRegistry() = default;
  // Every entry in the registry's order. Throws LicenseRegistryError.
  virtual QCoro::Task<QList<LicenseEntry>> entries() = 0;
};

// The shipped registry file, read on a worker thread.
class ShippedLicenseRegistry final : public LicenseRegistry {
 public:
  QCoro::Task<QList<LicenseEntry>> entries() override;
  // data/licenses.json beside the program (or licenses.json there).
  static QString path();
};

// Entries given by the test.
class ListedLicenseRegistry final : public LicenseRegistry {
 public:
  explicit ListedLicenseRegistry(QList<LicenseEntry> list) : list_(std::move(list)) {}
  QCoro::Task<QList<LicenseEntry>> entries() override;
  bool failing = false;  // throws instead

 private:
  QList<LicenseEntry> list_;
};

// Reads a registry text (the file's format). Throws LicenseRegistryError.
QList<LicenseEntry> parseLicenseRegistry(const QByteArray& json);

// The installed registry, else the shipped one.
LicenseRegistry& licenseRegistry();
// Installs a registry (tests); nullptr restores the shipped one. The caller
// keeps ownership.
void setLicenseRegistry(LicenseRegistry* registry);

}  // namespace tixo::platform
