/*
 * Decides which libraries the licence page lists with their text and which are only named in its
 * closing entry. buildLicenseList() walks the registry's entries package by package, testing the
 * name with isRelevantToPlatform() and the joined text with shouldDisplayLicense(); a package that
 * fails either test is set aside. Packages marked as PDF libraries are collected separately,
 * whatever those tests say. closingText() then words the two name lists in the user's language,
 * keeping the same order of paragraphs in both.
 */
#include "sidepages/license_rules.h"

#include "foundation/labels.h"

#include <QHash>
#include <QSet>

namespace tixo::sidepages::licenses {

namespace {

QString namedList(const QList<NamedLibrary>& libraries) {
  QStringList lines;
  for (const NamedLibrary& library : libraries) {
    // A blank licence name is shown as "?", giving a line such as "  • name (?)".
    const QString license =
        library.license.trimmed().isEmpty() ? QStringLiteral("?") : library.license.trimmed();
    // The two-argument arg() replaces both places in one pass, so a "%2" inside a library name is
    // left as it is.
    lines << QStringLiteral("  • %1 (%2)").arg(library.name, license);
  }
  return lines.join(u'\n');
}

}  // namespace

const QStringList& licenseNames() {
  static const QStringList names = {
      QStringLiteral("MIT License"),
      QStringLiteral("Apache License 2.0"),
      QStringLiteral("BSD 2-Clause \"Simplified\" License"),
      QStringLiteral("BSD 3-Clause \"New\" or \"Revised\" License"),
      QStringLiteral("GNU General Public License (GPL)"),
      QStringLiteral("GNU Lesser General Public License (LGPL)"),
      QStringLiteral("Mozilla Public License 2.0"),
      QStringLiteral("Creative Commons Attribution 4.0 International (CC BY 4.0)"),
  };
  return names;
}

// Matches anywhere in the name, not whole words: "libwebp" contains "web" and is turned away. The
// comparison is case-sensitive, so the caller has to lower-case the name first.
bool isRelevantToPlatform(const QString& lowerCasedName) {
  static const char* const words[] = {"ios", "android", "macos", "linux", "web", "ohos", "logger"};
  for (const char* word : words) {
    if (lowerCasedName.contains(QLatin1String(word))) return false;
  }
  return true;
}

// Needs one of the names above letter for letter, case and punctuation included: "Apache License,
// Version 2.0" does not match "Apache License 2.0".
bool shouldDisplayLicense(const QString& text) {
  for (const QString& name : licenseNames()) {
    if (text.contains(name)) return true;
  }
  return false;
}

namespace {

void closingTextKorean(QStringList& parts, const QList<NamedLibrary>& pdfLibraries,
                       const QList<NamedLibrary>& leftOut) {
  // This paragraph appears in either case, while the one for left-out libraries is skipped when
  // there are none.
  if (pdfLibraries.isEmpty()) {
    parts << QStringLiteral("이 프로그램은 PDF 라이브러리를 사용하지 않습니다.");
  } else {
    parts << QStringLiteral(
                 "이 프로그램은 다음 라이브러리로 PDF 문서를 읽고 그리고 씁니다. 각 라이브러리는 "
                 "그 라이선스에 따라 사용합니다:\n") +
                 namedList(pdfLibraries);
  }
  if (!leftOut.isEmpty()) {
    parts << QStringLiteral("또한 위 목록에 라이선스 전문이 실리지 않은 다음 라이브러리를 사용합니다:\n") +
                 namedList(leftOut);
  }
  parts << QStringLiteral(
      "각 라이선스는 그 라이브러리의 데비안 패키지가 밝힌 것이며, 전문은 패키지와 함께 "
      "제공됩니다(/usr/share/doc/<패키지>/copyright).");
}

}  // namespace

QString closingText(const QList<NamedLibrary>& pdfLibraries, const QList<NamedLibrary>& leftOut) {
  QStringList parts;
  // Korean for a Korean user, English for every other: one language, as the
  // rest of the page.
  if (currentLangCode() == QLatin1String("ko")) {
    closingTextKorean(parts, pdfLibraries, leftOut);
    return parts.join(QStringLiteral("\n\n"));
  }
  if (pdfLibraries.isEmpty()) {
    parts << QStringLiteral("This program links no PDF library.");
  } else {
    parts << QStringLiteral(
                 "This program reads, draws and writes PDF documents with these libraries, "
                 "used under their licences:\n") +
                 namedList(pdfLibraries);
  }
  if (!leftOut.isEmpty()) {
    parts << QStringLiteral("It also links these libraries, whose licence texts are not listed above:\n") +
                 namedList(leftOut);
  }
  parts << QStringLiteral(
      "Each licence is the one the library's Debian package states; the full texts "
      "come with the packages (/usr/share/doc/<package>/copyright).");
  return parts.join(QStringLiteral("\n\n"));
}

LicenseList buildLicenseList(const QList<tixo::platform::LicenseEntry>& entries) {
  LicenseList out;
  QHash<QString, int> listedAt;  // name -> index in out.listed
  QList<NamedLibrary> dropped;
  QSet<QString> droppedNames;
  QSet<QString> pdfNames;
  for (const tixo::platform::LicenseEntry& entry : entries) {
    const QString text = entry.paragraphs.join(QStringLiteral("\n\n"));
    const bool shown = shouldDisplayLicense(text);
    for (const QString& name : entry.packages) {
      // Tested before the filter below, so a PDF library is named in the closing text whether it
      // ends up listed or left out. The set keeps a package found in several entries from being
      // named twice.
      if (entry.pdfPackages.contains(name) && !pdfNames.contains(name)) {
        pdfNames.insert(name);
        out.pdfLibraries.append({name, entry.license});
      }
      // The text test is the same for the whole entry, but the name test is per package, so one
      // entry can have some packages listed and others dropped.
      if (!isRelevantToPlatform(name.toLower()) || !shown) {
        if (!droppedNames.contains(name)) {
          droppedNames.insert(name);
          dropped.append({name, entry.license});
        }
        continue;
      }
      const auto it = listedAt.constFind(name);
      if (it != listedAt.cend()) {
        // A later entry for the same package replaces the text but keeps the place. Packages A, B,
        // A give A first, with the third entry's text, then B.
        out.listed[*it].text = text;
      } else {
        // The index is the size before the append, which is where the new item lands.
        listedAt.insert(name, int(out.listed.size()));
        out.listed.append({name, text});
      }
    }
  }
  // A library dropped under one entry but listed under another is named.
  for (const NamedLibrary& library : dropped) {
    // Decided only after the whole walk, because a package dropped early may be listed by a later
    // entry. Those that were listed are filtered out here.
    if (!listedAt.contains(library.name)) out.leftOut.append(library);
  }
  // With nothing listed, the closing title and text are not set, though the PDF and left-out lists
  // are still filled.
  if (!out.listed.isEmpty()) {
    out.closingTitle = getLocalizedLabel(QString::fromLatin1(kClosingTitle));
    out.closingText = closingText(out.pdfLibraries, out.leftOut);
  }
  return out;
}

}  // namespace tixo::sidepages::licenses
