// Direct downloads into the documents folder and the names of saved copies.

#include "transfer_test_support.h"

#include "api/download_files.h"
#include "api/download_names.h"
#include "foundation/folders.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace transfer_test;
using tixo::api::test::run;
using tixo::test::FakeAnswer;
using tixo::test::FakeHttpServer;

// Hidden files are listed too, so a leftover such as ".part" would show up in the checks below.
// QDir sorts by name by default, which makes whole-list comparisons stable.
QStringList documents() {
  return QDir(tixo::platform::documentsDir()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(DirectDownload, SavesAWhole2xxBodyUnderTheSafeName) {
  FakeHttpServer server;
  SnackRecorder snack;
  const QByteArray body(700000, 'p');
  server.setAnswer("/getimage", FakeAnswer::text(body, 200, "image/png"));
  const QString address =
      server.url(QStringLiteral("/getimage"), false).toString() + QStringLiteral("?type=chat&code=1");

  // The address ends in a query and holds no usable file name, so the name on disk can only come
  // from the second argument.
  auto first = run(tixo::api::dio_helper::downloadAndSaveFile(address, QStringLiteral("photo.png")));
  // The value is an optional inside an optional: the outer one is empty when the task ended in an
  // error, the inner one when the download gave no file. Both must be checked before the double
  // dereference.
  ASSERT_TRUE(first->value && *first->value) << first->error.value_or("");
  EXPECT_EQ(**first->value, tixo::platform::documentsDir() + QStringLiteral("/photo.png"));
  EXPECT_EQ(readFile(**first->value), body);
  // This is read before the second save, so it counts the snack removals of one download only.
  EXPECT_EQ(snack.removes, 1);
  EXPECT_TRUE(snack.sawCompletion);

  // A second save never overwrites the first.
  auto second = run(tixo::api::dio_helper::downloadAndSaveFile(address, QStringLiteral("photo.png")));
  ASSERT_TRUE(second->value && *second->value);
  EXPECT_EQ(**second->value, tixo::platform::documentsDir() + QStringLiteral("/photo (1).png"));
  // A space sorts before a dot, so "photo (1).png" comes first. The exact list also shows that no
  // temporary file was left in the folder.
  EXPECT_EQ(documents(), (QStringList{QStringLiteral("photo (1).png"), QStringLiteral("photo.png")}));
}

TEST(DirectDownload, FailuresLeaveNoFileBehind) {
  FakeHttpServer server;
  SnackRecorder snack;
  struct Case {
    const char* label;
    FakeAnswer answer;
  };
  // Each case ends without a complete 2xx body. The cut one promises 200000 bytes and breaks off
  // after 50000, so a success status alone is not enough for a save.
  const Case cases[] = {
      {"404 is not a download", FakeAnswer::text("not here", 404)},
      {"500", FakeAnswer::text("boom", 500)},
      {"a redirect is not followed and not saved",
       [] {
         FakeAnswer a = FakeAnswer::text("", 302);
         a.headers = {{"Location", "/elsewhere"}};
         return a;
       }()},
      {"a body cut midway", FakeAnswer::cut(FakeAnswer::text(QByteArray(200000, 'c')), 50000)},
      {"the connection drops at once", FakeAnswer::closed()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Every round uses the same path and file name and changes only the answer, so a file left by
    // one case is caught under that case's label.
    server.setAnswer("/file", c.answer);
    auto result = run(tixo::api::dio_helper::downloadAndSaveFile(
        server.url(QStringLiteral("/file"), false).toString(), QStringLiteral("report.pdf")));
    // A failed transfer is reported as an empty inner optional, not as an error of the task, so
    // the outer value must still be present.
    ASSERT_TRUE(result->value) << result->error.value_or("");
    EXPECT_FALSE(*result->value);
    EXPECT_TRUE(documents().isEmpty()) << documents().join(QLatin1Char(',')).toStdString();
  }
  // There is one removal for each of the five failed downloads, so no failure leaves its snack
  // standing.
  EXPECT_EQ(snack.removes, int(std::size(cases)));
}

TEST(SavedNames, UnsafeNamesStayInsideTheirFolder) {
  struct Case {
    const char* given;
    const char* safe;
  };
  // Only the last path part is kept, with either kind of slash. Reserved device names get a
  // leading underscore, with or without an extension, but COM10 is not reserved and passes
  // unchanged. Characters that are not allowed become one underscore each: the six in
  // "what?<>|*\".txt" give six. When nothing is left, the name is "download".
  const Case cases[] = {
      {"../../etc/passwd", "passwd"},
      {"..\\..\\Windows\\win.ini", "win.ini"},
      {"C:evil.txt", "C_evil.txt"},
      {"CON", "_CON"},
      {"con.txt", "_con.txt"},
      {"LPT9.log", "_LPT9.log"},
      {"COM10", "COM10"},
      {"", "download"},
      {"..", "download"},
      {"   ", "download"},
      {"name. . .", "name"},
      {"a\tb\nc.txt", "a_b_c.txt"},
      {"what?<>|*\".txt", "what______.txt"},
      {"보고서.hwp", "보고서.hwp"},
      // Leading dots and spaces would give hidden files.
      {".hidden", "hidden"},
      {".hidden.pdf", "hidden.pdf"},
      {" . .profile", "profile"},
      {"...", "download"},
      {"../../.ssh", "ssh"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tixo::api::dio_helper::safeBaseName(QString::fromUtf8(c.given)), QString::fromUtf8(c.safe))
        << c.given;
  }
  // The name has 404 characters, and the cut has to come out of the stem: the result is exactly
  // the maximum length and still ends in ".pdf".
  const QString longName = QString(400, QLatin1Char('x')) + QStringLiteral(".pdf");
  const QString cut = tixo::api::dio_helper::safeBaseName(longName);
  EXPECT_EQ(cut.size(), tixo::api::dio_helper::kMaxSavedNameLength);
  EXPECT_TRUE(cut.endsWith(QStringLiteral(".pdf")));
}

TEST(SavedNames, ClashesAreNumberedBeforeTheExtension) {
  // Number 0 stands for the plain name, so a search for a free name can start there without a
  // special case.
  EXPECT_EQ(tixo::api::dio_helper::numberedName(QStringLiteral("a.pdf"), 0), QStringLiteral("a.pdf"));
  EXPECT_EQ(tixo::api::dio_helper::numberedName(QStringLiteral("a.pdf"), 2), QStringLiteral("a (2).pdf"));
  // Only the part after the last dot counts as the extension. A dot at the very start, as in
  // ".bashrc" below, does not begin one.
  EXPECT_EQ(tixo::api::dio_helper::numberedName(QStringLiteral("archive.tar.gz"), 1),
            QStringLiteral("archive.tar (1).gz"));
  EXPECT_EQ(tixo::api::dio_helper::numberedName(QStringLiteral(".bashrc"), 1), QStringLiteral(".bashrc (1)"));
  EXPECT_EQ(tixo::api::dio_helper::numberedName(QStringLiteral("noext"), 3), QStringLiteral("noext (3)"));

  const QString folder = tixo::platform::documentsDir();
  ASSERT_TRUE(writeFile(folder + QStringLiteral("/a.pdf"), "1"));
  ASSERT_TRUE(writeFile(folder + QStringLiteral("/a (1).pdf"), "2"));
  // The given name is reduced to "a.pdf" first; with numbers 0 and 1 taken, 2 is the first free
  // one.
  EXPECT_EQ(tixo::api::dio_helper::uniqueSavedPath(folder, QStringLiteral("../a.pdf")),
            folder + QStringLiteral("/a (2).pdf"));

  // Committing never replaces: the existing copies keep their bytes.
  const QString temp = folder + QStringLiteral("/.part");
  ASSERT_TRUE(writeFile(temp, "3"));
  QString error;
  const QString committed =
      tixo::api::dio_helper::commitDownloadedFile(temp, folder, QStringLiteral("a.pdf"), &error);
  // Asking for a unique path above reserved nothing, so number 2 is still free and the commit
  // takes it.
  EXPECT_EQ(committed, folder + QStringLiteral("/a (2).pdf")) << error.toStdString();
  EXPECT_EQ(readFile(folder + QStringLiteral("/a.pdf")), "1");
  EXPECT_EQ(readFile(committed), "3");
}

TEST(SavedNames, DecomposedHangulIsSavedComposed) {
  const QString folder = tixo::platform::documentsDir();
  // These three conjoining letters are the decomposed spelling of one syllable. Unless they are
  // composed, the same visible name could exist twice as different strings.
  const QString decomposed = QString::fromUtf8("\u1112\u1161\u11AB.pdf");
  EXPECT_EQ(tixo::api::dio_helper::uniqueSavedPath(folder, decomposed),
            folder + QString::fromUtf8("/한.pdf"));
}

TEST(LaunchPolicy, ExecutablesAreNeverOpened) {
  // "x.MSI" shows that the case of the extension does not matter.
  for (const char* name : {"setup.exe", "x.MSI", "run.bat", "a.ps1", "b.js", "c.lnk", "d.jar", "e.sh"}) {
    EXPECT_TRUE(tixo::api::dio_helper::isLaunchRefused(QString::fromLatin1(name))) << name;
  }
  for (const char* name : {"report.pdf", "photo.jpg", "notes.txt", "noext"}) {
    EXPECT_FALSE(tixo::api::dio_helper::isLaunchRefused(QString::fromLatin1(name))) << name;
  }
  // The second argument is enough for a refusal, even though "report.pdf" passed on its name alone
  // just above.
  EXPECT_TRUE(
      tixo::api::dio_helper::isLaunchRefused(QStringLiteral("report.pdf"), QStringLiteral("EXECUTEABLE")));

  QStringList opened;
  QStringList revealed;
  // The slots go by position: the second opens a file, the third reveals it in its folder. The
  // callbacks refer to local lists, so they must be replaced before this test returns.
  tixo::api::dio_helper::setDownloadPlatform({{},
                                              [&opened](QString p) {
                                                opened << p;
                                                return true;
                                              },
                                              [&revealed](QString p) {
                                                revealed << p;
                                                return true;
                                              },
                                              {}});
  const QString folder = tixo::platform::documentsDir();
  ASSERT_TRUE(writeFile(folder + QStringLiteral("/setup.exe"), "MZ"));
  ASSERT_TRUE(writeFile(folder + QStringLiteral("/doc.pdf"), "%PDF-"));
  // The result is true although the program is not started: showing it in its folder counts as
  // success. The two lists below tell which way each file went.
  EXPECT_TRUE(tixo::api::dio_helper::openSavedFile(folder + QStringLiteral("/setup.exe")));
  EXPECT_TRUE(tixo::api::dio_helper::openSavedFile(folder + QStringLiteral("/doc.pdf")));
  // A missing file is turned down before either callback is called, so it appears in neither list.
  EXPECT_FALSE(tixo::api::dio_helper::openSavedFile(folder + QStringLiteral("/missing.pdf")));
  EXPECT_EQ(revealed, QStringList{folder + QStringLiteral("/setup.exe")});
  EXPECT_EQ(opened, QStringList{folder + QStringLiteral("/doc.pdf")});

  // Nothing takes the file (no application for its kind, no file manager):
  // that is no success.
  tixo::api::dio_helper::setDownloadPlatform(
      {{}, [](QString) { return false; }, [](QString) { return false; }, {}});
  EXPECT_FALSE(tixo::api::dio_helper::openSavedFile(folder + QStringLiteral("/doc.pdf")));
  EXPECT_FALSE(tixo::api::dio_helper::openSavedFile(folder + QStringLiteral("/setup.exe")));
  // The platform setting outlives the test, so it is put back for the tests that follow.
  tixo::api::dio_helper::setDownloadPlatform({});
}

}  // namespace
