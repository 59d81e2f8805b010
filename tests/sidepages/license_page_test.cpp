// The open-source licence page: its two filters, the order of the listed
// libraries, the closing entry that names what the filters left out, and
// the registry the build collects from the libraries the program links.

#include "sidepages_fixture.h"

#include "foundation/labels_locale.h"
#include "platform/license_registry.h"
#include "sidepages/license_page.h"
#include "sidepages/license_rules.h"

#include <QAbstractButton>
#include <QFile>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace {

using tixo::platform::LicenseEntry;
using tixo::platform::ListedLicenseRegistry;
using tixo::sidepages::OpenSourceUsagePage;
using namespace tixo::sidepages::licenses;

// The arguments are the libraries' names, the paragraphs that make up the licence text, the short
// licence name quoted in the closing entry, and those of the libraries that handle PDF.
LicenseEntry entry(QStringList packages, QStringList paragraphs, QString license = {}, QStringList pdf = {}) {
  return LicenseEntry{std::move(packages), std::move(paragraphs), std::move(license), std::move(pdf)};
}

// Holds one of the accepted licence names, so an entry with this paragraph passes the licence
// filter and a test can look at the platform filter alone.
const QString kMit = QStringLiteral("License: MIT License");

// Here listed is the expected verdict: true when the name passes the platform filter.
struct NameCase {
  const char* name;
  QString package;
  bool listed;
};

// The case as its test name shows it.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class PlatformFilter : public ::testing::TestWithParam<NameCase> {};

TEST_P(PlatformFilter, LeavesOutNamesHoldingAPlatformWordInAnyCase) {
  const NameCase& c = GetParam();
  // The function is given a name already in lower case, while buildLicenseList below receives it
  // as written and has to lower it itself.
  EXPECT_EQ(OpenSourceUsagePage::_isRelevantToPlatform(c.package.toLower()), c.listed);
  // Both names share one entry, which shows that the platform filter works on single libraries:
  // libkept stays listed even when its neighbour is dropped.
  const LicenseList list = buildLicenseList({entry({c.package, QStringLiteral("libkept")}, {kMit}, "Expat")});
  EXPECT_EQ(list.listed.size(), c.listed ? 2 : 1);
  // A dropped library is not lost. It moves to leftOut under its original spelling, with the
  // entry's short licence name.
  EXPECT_EQ(list.leftOut.contains(NamedLibrary{c.package, QStringLiteral("Expat")}), !c.listed);
}

// The words are searched anywhere inside the name, so libIOSurface is dropped because its
// lower-case form contains "ios", although it is not a word of its own there.
INSTANTIATE_TEST_SUITE_P(
    Names, PlatformFilter,
    ::testing::Values(NameCase{"Ios", "libIOSurface", false}, NameCase{"Android", "AndroidKit", false},
                      NameCase{"Macos", "libMacOSBridge", false}, NameCase{"Linux", "ld-linux-x86-64", false},
                      NameCase{"Web", "libQt6WebEngineCore", false}, NameCase{"Ohos", "libOHOS", false},
                      NameCase{"Logger", "libLogger", false}, NameCase{"Plain", "libQt6Core", true},
                      NameCase{"Zlib", "libz", true}),
    [](const auto& named) { return std::string(named.param.name); });

TEST(LicenseFilter, NeedsOneOfTheEightNamesExactly) {
  EXPECT_EQ(licenseNames().size(), 8);
  // The licence name may stand anywhere in the text, with other lines around it, but must itself
  // match character for character, quotation marks included.
  EXPECT_TRUE(OpenSourceUsagePage::_shouldDisplayLicense(QStringLiteral("x\nApache License 2.0\ny")));
  EXPECT_TRUE(OpenSourceUsagePage::_shouldDisplayLicense(
      QStringLiteral("BSD 3-Clause \"New\" or \"Revised\" License")));
  // The name split over two lines, in another case or abbreviated is not it.
  EXPECT_FALSE(OpenSourceUsagePage::_shouldDisplayLicense(QStringLiteral("Apache License\nVersion 2.0")));
  EXPECT_FALSE(OpenSourceUsagePage::_shouldDisplayLicense(QStringLiteral("mit license")));
  EXPECT_FALSE(OpenSourceUsagePage::_shouldDisplayLicense(QStringLiteral("License: Expat")));

  // The split name fails here too: joined, the paragraphs read "Apache License", a blank line,
  // "Version 2.0". The short name Apache-2.0 does not help, since the filter looks at the
  // paragraphs' text and not at that field.
  const LicenseList list = buildLicenseList(
      {entry({QStringLiteral("libapache")}, {QStringLiteral("Apache License"), QStringLiteral("Version 2.0")},
             QStringLiteral("Apache-2.0")),
       entry({QStringLiteral("libmit")}, {kMit, QStringLiteral("Copyright 2024")}, "Expat")});
  ASSERT_EQ(list.listed.size(), 1);
  EXPECT_EQ(list.listed[0].name, QStringLiteral("libmit"));
  // The paragraphs are joined with one blank line.
  EXPECT_EQ(list.listed[0].text, kMit + QStringLiteral("\n\nCopyright 2024"));
  EXPECT_EQ(list.leftOut, (QList<NamedLibrary>{{QStringLiteral("libapache"), QStringLiteral("Apache-2.0")}}));
}

TEST(LicenseList, ListsEveryLibraryOfAnEntryKeepingTheFirstPlace) {
  // An entry's text goes to all of its listed libraries, one row each. Four names come in and
  // three rows come out, because libQt6Core is met twice.
  const LicenseList list = buildLicenseList({
      entry({QStringLiteral("libQt6Core"), QStringLiteral("libQt6Gui")},
            {QStringLiteral("License: GNU Lesser General Public License (LGPL)")}, "LGPL-3"),
      entry({QStringLiteral("libgumbo")}, {QStringLiteral("License: Apache License 2.0")}, "Apache-2.0"),
      // Met again: the newer text, the first place.
      entry({QStringLiteral("libQt6Core")},
            {QStringLiteral("License: Mozilla Public License 2.0"), QStringLiteral("newer")}, "MPL-2.0"),
  });
  ASSERT_EQ(list.listed.size(), 3);
  EXPECT_EQ(list.listed[0].name, QStringLiteral("libQt6Core"));
  EXPECT_EQ(list.listed[1].name, QStringLiteral("libQt6Gui"));
  EXPECT_EQ(list.listed[2].name, QStringLiteral("libgumbo"));
  EXPECT_TRUE(list.listed[0].text.endsWith(QStringLiteral("newer")));
  // Only the name met again takes the newer text. libQt6Gui shared the first entry with libQt6Core
  // and keeps the text from there.
  EXPECT_EQ(list.listed[1].text, QStringLiteral("License: GNU Lesser General Public License (LGPL)"));
}

TEST(LicenseList, TheClosingEntryNamesThePdfLibrariesAndEveryLibraryLeftOut) {
  // The entries cover the ways into the closing entry: a PDF library that is listed, a platform
  // word (libQt6WebEngineCore, ld-linux-x86-64), a text without an accepted licence name (libz),
  // and no text at all (libmystery).
  const LicenseList list = buildLicenseList({
      entry({QStringLiteral("libQt6Pdf"), QStringLiteral("libQt6WebEngineCore")},
            {QStringLiteral("License: GNU Lesser General Public License (LGPL)")},
            QStringLiteral("LGPL-3 or GPL-2"), {QStringLiteral("libQt6Pdf")}),
      entry({QStringLiteral("libpodofo")}, {QStringLiteral("License: GNU General Public License (GPL)")},
            QStringLiteral("GPL-2+"), {QStringLiteral("libpodofo")}),
      entry({QStringLiteral("libz")}, {QStringLiteral("zlib licence text")}, QStringLiteral("Zlib")),
      entry({QStringLiteral("libm"), QStringLiteral("ld-linux-x86-64")},
            {QStringLiteral("License: GNU Lesser General Public License (LGPL)")}, QStringLiteral("LGPL")),
      entry({QStringLiteral("libmystery")}, {}, QString()),
  });
  QStringList names;
  for (const ListedLibrary& library : list.listed) names << library.name;
  EXPECT_EQ(names, (QStringList{"libQt6Pdf", "libpodofo", "libm"}));
  // PDF libraries are collected even though they are listed as well, each with the short licence
  // name of its entry.
  EXPECT_EQ(list.pdfLibraries,
            (QList<NamedLibrary>{{"libQt6Pdf", "LGPL-3 or GPL-2"}, {"libpodofo", "GPL-2+"}}));
  // The order is the one in which the libraries were met, whichever filter dropped them.
  EXPECT_EQ(list.leftOut, (QList<NamedLibrary>{{"libQt6WebEngineCore", "LGPL-3 or GPL-2"},
                                               {"libz", "Zlib"},
                                               {"ld-linux-x86-64", "LGPL"},
                                               {"libmystery", ""}}));
  EXPECT_EQ(list.closingTitle, QStringLiteral("PDF 라이브러리 및 기타 링크된 라이브러리"));
  for (const char* name :
       {"libQt6Pdf", "libpodofo", "libQt6WebEngineCore", "libz", "ld-linux-x86-64", "libmystery"}) {
    // Counting instead of just searching catches a library named twice, for instance both as a PDF
    // library and as one left out.
    EXPECT_EQ(list.closingText.count(QLatin1String(name)), 1) << name;
  }
  EXPECT_TRUE(list.closingText.contains(QStringLiteral("libz (Zlib)")));
  // An empty short licence name is shown as a question mark rather than as empty brackets.
  EXPECT_TRUE(list.closingText.contains(QStringLiteral("libmystery (?)")));
  EXPECT_TRUE(list.closingText.contains(QStringLiteral("라이브러리")));
  EXPECT_FALSE(list.closingText.contains(QStringLiteral("This program")));

  // In English the same entry reads English only.
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("en"), QStringLiteral("US")});
  // The closing title and text are composed while the list is built, so the locale has to be set
  // before this call; the Korean list built above keeps its texts.
  const LicenseList english = buildLicenseList({
      entry({QStringLiteral("libQt6Pdf")},
            {QStringLiteral("License: GNU Lesser General Public License (LGPL)")},
            QStringLiteral("LGPL-3 or GPL-2"), {QStringLiteral("libQt6Pdf")}),
  });
  EXPECT_EQ(english.closingTitle, QStringLiteral("PDF libraries and other linked libraries"));
  EXPECT_TRUE(english.closingText.contains(QStringLiteral("libQt6Pdf (LGPL-3 or GPL-2)")));
  EXPECT_FALSE(english.closingText.contains(QStringLiteral("라이브러리")));
}

TEST(LicenseList, WithNothingListedThereIsNoClosingEntry) {
  // libz is dropped by the licence filter and nothing else remains. The closing entry depends on
  // there being a listed library, so it is absent even though something was left out.
  const LicenseList list =
      buildLicenseList({entry({QStringLiteral("libz")}, {QStringLiteral("zlib")}, "Zlib")});
  EXPECT_TRUE(list.listed.isEmpty());
  EXPECT_TRUE(list.closingTitle.isEmpty());
  EXPECT_TRUE(buildLicenseList({}).closingText.isEmpty());
}

// The registered registry is a local of the test body, so the pointer must be reset after each
// test. Null does not mean "no registry": it selects the one that ships with the build.
class LicensePage : public ::testing::Test {
 protected:
  void TearDown() override { tixo::platform::setLicenseRegistry(nullptr); }
};

TEST_F(LicensePage, ListsTheEntriesAndOpensOneToItsText) {
  ListedLicenseRegistry registry({
      entry({QStringLiteral("libQt6Core"), QStringLiteral("libQt6Gui")},
            {QStringLiteral("License: GNU Lesser General Public License (LGPL)"), QStringLiteral("Qt text")},
            "LGPL-3"),
      entry({QStringLiteral("libQt6WebEngineCore")},
            {QStringLiteral("License: GNU Lesser General Public License (LGPL)")}, "LGPL-3"),
      entry({QStringLiteral("libpodofo")}, {QStringLiteral("License: GNU General Public License (GPL)")},
            "GPL-2+", {QStringLiteral("libpodofo")}),
  });
  // The registry is registered before the page is constructed and is declared before it, so it
  // also outlives the page.
  tixo::platform::setLicenseRegistry(&registry);
  OpenSourceUsagePage page;
  page.resize(390, 760);
  page.show();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !page.loading(); }));
  // Four rows from four libraries: libQt6WebEngineCore has none of its own because of its platform
  // word, and the closing entry takes the last place.
  EXPECT_EQ(page.entryTitles(), (QStringList{"libQt6Core", "libQt6Gui", "libpodofo",
                                             "PDF 라이브러리 및 기타 링크된 라이브러리"}));
  auto* first = page.entry(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->body(), nullptr);  // laid out only when opened
  QTest::mouseClick(first->header(), Qt::LeftButton);
  ASSERT_NE(first->body(), nullptr);
  EXPECT_TRUE(first->isExpanded());
  EXPECT_TRUE(first->body()->isVisible());
  // Index 3 is the closing entry, after the three listed libraries.
  QTest::mouseClick(page.entry(3)->header(), Qt::LeftButton);
  EXPECT_TRUE(page.entry(3)->text().contains(QStringLiteral("libQt6WebEngineCore (LGPL-3)")));
  sidepages_test::saveScreen(page, QStringLiteral("licenses_open_390"));
  QTest::mouseClick(first->header(), Qt::LeftButton);
  // The second click hides the body but keeps the widget, so body() can still be used here.
  EXPECT_FALSE(first->body()->isVisible());
}

// The page over the registry this build collected: libpodofo's entry names
// its library's own licence (LGPL) first, and the closing entry lists it so.
TEST_F(LicensePage, NamesEachLibrarysOwnLicenceFromTheShippedRegistry) {
  tixo::platform::setLicenseRegistry(nullptr);
  OpenSourceUsagePage page;
  page.resize(390, 760);
  page.show();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !page.loading(); }));
  const QStringList titles = page.entryTitles();
  // Titles and entries share their indexes, so the position found here also picks the entry.
  // indexOf gives -1 for a missing title, which the assertion catches before it is used.
  const qsizetype podofo = titles.indexOf(QStringLiteral("libpodofo"));
  ASSERT_GE(podofo, 0) << titles.join(',').toStdString();
  auto* entry = page.entry(int(podofo));
  ASSERT_NE(entry, nullptr);
  QTest::mouseClick(entry->header(), Qt::LeftButton);
  EXPECT_TRUE(entry->text().startsWith(QStringLiteral("License: GNU Lesser General Public License (LGPL)")))
      << entry->text().left(200).toStdString();
  auto* closing = page.entry(int(titles.size() - 1));
  ASSERT_NE(closing, nullptr);
  // The opening bracket pins the match to the start of the licence name. Without it the check
  // below for "GPL" would also be met by "LGPL".
  EXPECT_TRUE(closing->text().contains(QStringLiteral("libpodofo (LGPL")))
      << closing->text().left(400).toStdString();
  EXPECT_FALSE(closing->text().contains(QStringLiteral("libpodofo (GPL")));
  // Brings the opened entry into the picture; the checks above do not depend on it.
  if (auto* scroll = page.findChild<QScrollArea*>()) {
    scroll->ensureWidgetVisible(entry, 0, 0);
    tixo::test::spinEventLoop();
  }
  sidepages_test::saveScreen(page, QStringLiteral("licenses_podofo_390"));
}

TEST_F(LicensePage, KeepsItsIndicatorWhenTheRegistryCannotBeRead) {
  ListedLicenseRegistry registry({});
  // Makes the registry fail when it is read, as opposed to being empty. It has to be set before
  // the page is constructed.
  registry.failing = true;
  tixo::platform::setLicenseRegistry(&registry);
  OpenSourceUsagePage page;
  // The point: with a failing registry the page stays loading.
  tixo::test::runEventLoopFor(std::chrono::milliseconds(100));
  // Nothing signals that loading will not end, so the test waits a fixed time and then looks,
  // instead of waiting for a condition.
  EXPECT_TRUE(page.loading());
  EXPECT_TRUE(page.entryTitles().isEmpty());
}

TEST(LicenseRegistryFile, RefusesWhatIsNotARegistry) {
  EXPECT_THROW(tixo::platform::parseLicenseRegistry("not json"), tixo::platform::LicenseRegistryError);
  // Well-formed JSON is refused too when it has no entries.
  EXPECT_THROW(tixo::platform::parseLicenseRegistry(R"({"other": []})"),
               tixo::platform::LicenseRegistryError);
  // Once the outer form is right, unusable parts are skipped instead of refused: the number 3
  // falls out of the packages, and both the entry without packages and the bare 7 are dropped. One
  // of the three items is left.
  const QList<LicenseEntry> read = tixo::platform::parseLicenseRegistry(
      R"({"entries": [{"packages": ["a", 3, "b"], "paragraphs": ["p"], "license": "MIT", "pdfPackages": ["b"]}, {"packages": []}, 7]})");
  ASSERT_EQ(read.size(), 1);
  EXPECT_EQ(read[0].packages, (QStringList{"a", "b"}));
  EXPECT_EQ(read[0].pdfPackages, QStringList{"b"});
}

// The registry this build collected: the libraries the program links, each
// with its Debian copyright text.
TEST(ShippedLicenseRegistry, NamesTheLibrariesTheProgramLinks) {
  const QString path = tixo::platform::ShippedLicenseRegistry::path();
  ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
  // The registry delivers its entries asynchronously; run() turns that into a plain value for the
  // test.
  const QList<LicenseEntry> entries = sidepages_test::run(tixo::platform::ShippedLicenseRegistry().entries());
  QStringList names;
  // Appends the names one by one, so names ends up as a flat list over all entries.
  for (const LicenseEntry& e : entries) names << e.packages;
  for (const char* linked : {"libQt6Core", "libQt6Widgets", "libsqlite3", "libz", "libgumbo", "libpodofo",
                             "libQt6Pdf", "libQt6WebEngineCore", "libstdc++", "libc", "nlohmann_json"}) {
    EXPECT_TRUE(names.contains(QString::fromLatin1(linked))) << linked;
  }
  // The program's own libraries are not in it.
  EXPECT_FALSE(names.contains(QStringLiteral("libengine")));
  const LicenseList list = buildLicenseList(entries);
  EXPECT_FALSE(list.listed.isEmpty());
  QStringList pdf;
  for (const NamedLibrary& library : list.pdfLibraries) pdf << library.name;
  EXPECT_EQ(pdf, (QStringList{"libQt6Pdf", "libpodofo"}));
  // Nothing linked goes unnamed: listed, or named in the closing entry.
  for (const QString& name : names) {
    // A library must turn up in one of two places: as a row with exactly its name, or somewhere in
    // the closing text. A filter that dropped a name without recording it would fail here.
    const bool listed = std::any_of(list.listed.cbegin(), list.listed.cend(),
                                    [&](const ListedLibrary& l) { return l.name == name; });
    EXPECT_TRUE(listed || list.closingText.contains(name)) << name.toStdString();
  }
  EXPECT_TRUE(list.closingText.contains(QStringLiteral("ld-linux-x86-64")));
  EXPECT_TRUE(list.closingText.contains(QStringLiteral("libQt6WebEngineCore")));

  // Each library is named with its own licence: libpodofo's library is LGPL
  // (its sources' own terms), though its package's programs are GPL.
  const auto found = std::find_if(entries.cbegin(), entries.cend(), [](const LicenseEntry& e) {
    return e.packages.contains(QStringLiteral("libpodofo"));
  });
  // The iterator is dereferenced below, so a missing entry has to end the test here.
  ASSERT_NE(found, entries.cend());
  EXPECT_TRUE(found->license.startsWith(QStringLiteral("LGPL"))) << found->license.toStdString();
  ASSERT_FALSE(found->paragraphs.isEmpty());
  // The library's own licence must come first because the page shows the paragraphs in order, and
  // this is what the reader sees at the top.
  EXPECT_EQ(found->paragraphs[0], QStringLiteral("License: GNU Lesser General Public License (LGPL)"));
  // The GPL terms of the package's remaining files must still appear in a later paragraph; putting
  // the library's licence first does not replace them.
  EXPECT_TRUE(std::any_of(found->paragraphs.cbegin(), found->paragraphs.cend(), [](const QString& p) {
    return p.contains(QStringLiteral("other files")) &&
           p.contains(QStringLiteral("GNU General Public License (GPL)"));
  }));
  // The same licence has to survive the way from the registry entry into the PDF list, from which
  // the closing entry is made.
  const auto podofo =
      std::find_if(list.pdfLibraries.cbegin(), list.pdfLibraries.cend(),
                   [](const NamedLibrary& l) { return l.name == QLatin1String("libpodofo"); });
  ASSERT_NE(podofo, list.pdfLibraries.cend());
  EXPECT_TRUE(podofo->license.startsWith(QStringLiteral("LGPL"))) << podofo->license.toStdString();
}

}  // namespace
