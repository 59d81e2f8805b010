#pragma once
// What the licence page lists, from the licence registry
// (platform/license_registry.h), without widgets.
//
// A library is listed when its name, in lower case, holds none of "ios",
// "android", "macos", "linux", "web", "ohos", "logger" and its text (the
// entry's paragraphs joined with one blank line) holds one of the eight
// licence names exactly; the libraries are kept in the order first met,
// and a library met again takes the newer text in its first place.
//
// After the listed libraries comes one more entry, which names the PDF
// libraries the program links, with their licences, and every library the
// two filters left out, with its licence, in English and then in Korean,
// so that no linked library goes unnamed. It shows only when some library
// is listed.

#include "platform/license_registry.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tixo::sidepages::licenses {

// The eight licence names, in the page's order.
const QStringList& licenseNames();

// False when the lower-cased name holds a platform word.
bool isRelevantToPlatform(const QString& lowerCasedName);
// True when the text holds one of the eight names (case-sensitive).
bool shouldDisplayLicense(const QString& text);

struct ListedLibrary {
  QString name;
  QString text;
};

// A library left out by the filters, or a PDF library, with its licence.
struct NamedLibrary {
  QString name;
  QString license;
  bool operator==(const NamedLibrary&) const = default;
};

struct LicenseList {
  QList<ListedLibrary> listed;
  QList<NamedLibrary> pdfLibraries;
  QList<NamedLibrary> leftOut;
  // The closing entry (empty when nothing is listed).
  QString closingTitle;
  QString closingText;
};

// The label key of the closing entry's title.
inline constexpr char kClosingTitle[] = "linked_libraries_title";

LicenseList buildLicenseList(const QList<tixo::platform::LicenseEntry>& entries);

// The closing entry's text for its two lists, in Korean for a Korean user
// and in English for every other.
QString closingText(const QList<NamedLibrary>& pdfLibraries, const QList<NamedLibrary>& leftOut);

}  // namespace tixo::sidepages::licenses
