// Uploads against a loopback fake server: the multipart forms the server
// sees (part names, media types, fields, `hashs`), the replies that count as
// success, progress, and the files that cannot be read.

#include "transfer_test_support.h"

#include "api/mime_types.h"
#include "api/upload_files.h"
#include "api/upload_hash.h"
#include "api/upload_paths.h"
#include "foundation/json_write.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace transfer_test;
using tixo::api::test::pointApiAt;
using tixo::api::test::run;
using tixo::test::FakeAnswer;
using tixo::test::FakeHttpServer;

// Plays an alert that is dismissed at once. The co_return is what makes the function a coroutine
// and gives it a task to return.
QCoro::Task<> closedAlert() { co_return; }

// The canned replies differ in shape on purpose: the multiple upload is answered with a list of
// records, the single one with a bare object. Tests that need another reply replace it for their
// path. Server, folder and recorder are new for each test, so counts start at zero.
class UploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pointApiAt(server.port());
    server.setAnswer("/upload_multiple_content", FakeAnswer::json(R"([{"filename":"a"},{"filename":"b"}])"));
    server.setAnswer("/upload_content", FakeAnswer::json(R"({"filename":"abc.png"})"));
  }
  QString file(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    // EXPECT and not ASSERT, because a fatal check cannot be used in a function that returns a
    // value; the path is returned even after a failed write.
    EXPECT_TRUE(writeFile(path, bytes));
    return path;
  }
  QList<FormPart> partsOf(const tixo::test::RecordedRequest& request) {
    return parseMultipart(request.header("Content-Type"), request.readBody());
  }

  FakeHttpServer server;
  QTemporaryDir dir;
  SnackRecorder snack;
};

// One row: the kind passed to the upload, the two file names, and the media types their parts must
// carry.
struct PartCase {
  const char* label;
  const char* contentKind;
  const char* firstName;
  const char* secondName;
  const char* firstType;
  const char* secondType;
};

// Fixes the order of the form as well as its content: the files first, in the order given, then
// type, content_type, content_data and hashs. Two files therefore make 2 + 4 = 6 parts.
TEST_F(UploadTest, MultipleUploadNamesAndTypesItsParts) {
  const PartCase cases[] = {
      {"images keep the extension's case in the name", "IMAGE", "A.PNG", "b.jpg", "image/png", "image/jpg"},
      {"documents are octet streams", "DOCUMENT", "A.PNG", "b.jpg", "application/octet-stream",
       "application/octet-stream"},
      {"no extension: bare stem and octet stream", "IMAGE", "noext", "b.gif", "application/octet-stream",
       "image/gif"},
  };
  const QByteArray first = "first file content";
  const QByteArray second = QByteArray(300000, 'x');  // several reads of the body device
  for (const PartCase& c : cases) {
    SCOPED_TRACE(c.label);
    // The check for exactly one request below needs an empty log for each case.
    server.clearRequests();
    const QString a = file(QString::fromLatin1(c.firstName), first);
    const QString b = file(QString::fromLatin1(c.secondName), second);
    const tixo::Json info = tixo::Json::array({tixo::Json{{"filename", "A"}}, tixo::Json{{"filename", "b"}}});
    auto result = run(tixo::api::dio_helper::uploadFiles({a, b}, QStringLiteral("chat"), info,
                                                         QString::fromLatin1(c.contentKind)));
    ASSERT_TRUE(result->value) << result->error.value_or("");
    // The two records come from the fixture's canned reply; their number does not follow from the
    // two files sent.
    EXPECT_EQ(result->value->size(), 2u);

    ASSERT_EQ(server.requestsTo("/upload_multiple_content").size(), 1);
    const auto request = server.requestsTo("/upload_multiple_content").first();
    EXPECT_EQ(request.method, "POST");
    const QList<FormPart> parts = partsOf(request);
    ASSERT_EQ(parts.size(), 6);
    const QString ha = sha256Hex(first);
    const QString hb = sha256Hex(second);
    EXPECT_EQ(parts[0].name, "file");
    // The name sent is the content's hash plus the extension as written: "A.PNG" ends in ".PNG",
    // while "noext" leaves the bare hash.
    EXPECT_EQ(parts[0].fileName, (ha + tixo::api::dio_helper::fileExtension(a)).toUtf8());
    EXPECT_EQ(parts[0].contentType, QByteArray(c.firstType));
    EXPECT_EQ(parts[0].data, first);
    EXPECT_EQ(parts[1].name, "file");
    EXPECT_EQ(parts[1].fileName, (hb + tixo::api::dio_helper::fileExtension(b)).toUtf8());
    // For "b.jpg" as an image the form says image/jpg, whereas getMimeType answers image/jpeg for
    // a .JPG file. The two must not be merged without changing what the server is sent.
    EXPECT_EQ(parts[1].contentType, QByteArray(c.secondType));
    EXPECT_EQ(parts[1].data, second);
    EXPECT_EQ(parts[2].name, "type");
    EXPECT_EQ(parts[2].data, "chat");
    EXPECT_EQ(parts[3].name, "content_type");
    EXPECT_EQ(parts[3].data, QByteArray(c.contentKind));
    EXPECT_EQ(parts[4].name, "content_data");
    // The field is compared as text, so it must be written just as jsonText writes it.
    EXPECT_EQ(parts[4].data, QByteArray::fromStdString(tixo::jsonText(info)));
    EXPECT_EQ(parts[5].name, "hashs");
    // The hashes are joined by a comma in file order and carry no extensions, unlike the part
    // names.
    EXPECT_EQ(parts[5].data, (ha + "," + hb).toUtf8());
  }
}

// The list of names may be shorter than the list of files. Position 0 has a name and uses it;
// position 1 has none and falls back to the hash of its content.
TEST_F(UploadTest, OverrideNamesTheFirstFileAndTheRestAreHashed) {
  const QString a = file(QStringLiteral("a.pdf"), "aaa");
  const QString b = file(QStringLiteral("b.pdf"), "bbb");
  auto result = run(tixo::api::dio_helper::uploadFiles({a, b}, QStringLiteral("box"), tixo::Json::array(),
                                                       QStringLiteral("DOCUMENT"),
                                                       QStringList{QStringLiteral("boxbg_17")}));
  ASSERT_TRUE(result->value);
  const QList<FormPart> parts = partsOf(server.lastRequest());
  ASSERT_EQ(parts.size(), 6);
  // An override replaces the hash only: the extension still comes from the path, so "boxbg_17" is
  // sent as "boxbg_17.pdf", while the hashs field carries it bare.
  EXPECT_EQ(parts[0].fileName, QByteArray("boxbg_17.pdf"));
  EXPECT_EQ(parts[1].fileName, (sha256Hex("bbb") + ".pdf").toUtf8());
  EXPECT_EQ(parts[5].data, ("boxbg_17," + sha256Hex("bbb")).toUtf8());
}

TEST_F(UploadTest, EmptyPathListPostsNoFilePartAndEmptyHashs) {
  auto result = run(tixo::api::dio_helper::uploadFiles({}, QStringLiteral("chat"), tixo::Json::array(),
                                                       QStringLiteral("IMAGE")));
  ASSERT_TRUE(result->value);
  const QList<FormPart> parts = partsOf(server.lastRequest());
  // With no files the four fields move to the front, so hashs is found at index 3 instead of 5. It
  // is still sent, though empty.
  ASSERT_EQ(parts.size(), 4);
  EXPECT_EQ(parts[0].name, "type");
  EXPECT_EQ(parts[3].name, "hashs");
  EXPECT_TRUE(parts[3].data.isEmpty());
}

// A reply counts when its status is 2xx and its body is a list. Otherwise the caller gets an empty
// list as a value and not an error, even when the connection drops, so emptiness is the sign of
// failure to look for.
TEST_F(UploadTest, RepliesThatAreNotAListOfRecordsGiveAnEmptyResult) {
  struct ReplyCase {
    const char* label;
    FakeAnswer answer;
    bool success;
  };
  const ReplyCase cases[] = {
      {"an object, not a list", FakeAnswer::json(R"({"filename":"x"})"), false},
      {"a refused status", FakeAnswer::json(R"([{"filename":"x"}])", 500), false},
      {"a 201 is a 2xx", FakeAnswer::json(R"([{"filename":"x"}])", 201), true},
      {"not JSON", FakeAnswer::text("oops"), false},
      {"the connection drops", FakeAnswer::closed(), false},
  };
  const QString a = file(QStringLiteral("a.jpg"), "aaa");
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.label);
    server.setAnswer("/upload_multiple_content", c.answer);
    // The recorder lives through the whole loop, so its count is reset to make the 1 below hold
    // for a single upload.
    snack.removes = 0;
    auto result = run(tixo::api::dio_helper::uploadFiles({a}, QStringLiteral("chat"), tixo::Json::array(),
                                                         QStringLiteral("IMAGE")));
    ASSERT_TRUE(result->value) << result->error.value_or("");
    EXPECT_EQ(result->value->empty(), !c.success);
    EXPECT_EQ(snack.removes, 1);  // the snack goes whatever the outcome
  }
}

TEST_F(UploadTest, ProgressRunsToOneAndTheSnackSitsMidScreen) {
  const QString a = file(QStringLiteral("big.mp4"), QByteArray(2 * 1024 * 1024, 'v'));
  auto result = run(tixo::api::dio_helper::uploadFiles({a}, QStringLiteral("chat"), tixo::Json::array(),
                                                       QStringLiteral("VIDEO")));
  ASSERT_TRUE(result->value);
  ASSERT_EQ(snack.shows, 1);
  EXPECT_EQ(snack.requests[0].size, QSize(100, 100));
  const QSize screen = tixo::api::transfer_snack::screenSizeOrFallback();
  // On an 800 x 600 screen this is (350, 300): the 100-wide box is centred across, but it is the
  // top edge that lies at half the height, not the middle of the box.
  EXPECT_EQ(snack.requests[0].topLeft, QPoint(screen.width() / 2 - 50, screen.height() / 2));
  // last() below needs a non-empty list, so this check has to be fatal.
  ASSERT_FALSE(snack.values.isEmpty());
  EXPECT_DOUBLE_EQ(snack.values.last(), 1.0);
  // Equal neighbours are allowed; what may not happen is a step back.
  for (qsizetype i = 1; i < snack.values.size(); ++i) EXPECT_GE(snack.values[i], snack.values[i - 1]);
  EXPECT_TRUE(snack.sawCompletion);
  EXPECT_EQ(snack.removes, 1);
}

// The single upload has a form of its own: five parts, the last called hash and not hashs. Its
// file part is an octet stream even for a .JPG, and content_type and content_data are sent empty.
TEST_F(UploadTest, SingleUploadSendsTheHashFieldsAndReturnsTheStoredName) {
  const QString a = file(QStringLiteral("me.JPG"), "face");
  auto result = run(tixo::api::dio_helper::uploadFile(a, QStringLiteral("user")));
  ASSERT_TRUE(result->value);
  // The caller gets the name the server replied with, not the hash and ".JPG" that were sent.
  EXPECT_EQ(*result->value, QStringLiteral("abc.png"));
  const QList<FormPart> parts = partsOf(server.requestsTo("/upload_content").first());
  ASSERT_EQ(parts.size(), 5);
  EXPECT_EQ(parts[0].fileName, (sha256Hex("face") + ".JPG").toUtf8());
  EXPECT_EQ(parts[0].contentType, "application/octet-stream");
  EXPECT_EQ(parts[1].data, "user");
  EXPECT_EQ(parts[2].name, "content_type");
  EXPECT_TRUE(parts[2].data.isEmpty());
  EXPECT_EQ(parts[3].name, "content_data");
  EXPECT_TRUE(parts[3].data.isEmpty());
  EXPECT_EQ(parts[4].name, "hash");
  EXPECT_EQ(parts[4].data, sha256Hex("face").toUtf8());

  // The same record inside a list is not accepted here, the reverse of the multiple upload. The
  // result is an empty string and not an error.
  server.setAnswer("/upload_content", FakeAnswer::json(R"([{"filename":"abc.png"}])"));
  auto refused = run(tixo::api::dio_helper::uploadFile(a, QStringLiteral("user")));
  ASSERT_TRUE(refused->value);
  EXPECT_TRUE(refused->value->isEmpty());
}

TEST_F(UploadTest, VanishedFileFailsWithItsMessageAfterTheAlertAndSendsNothing) {
  QStringList alerts;
  // The callback refers to the local list, so it has to be taken out again before the test
  // returns; the last line does that.
  tixo::api::dio_helper::setHashFailureAlert([&alerts](QString text) {
    alerts << text;
    return closedAlert();
  });
  const QString gone = dir.filePath(QStringLiteral("gone.png"));
  auto multiple = run(tixo::api::dio_helper::uploadFiles({gone}, QStringLiteral("chat"), tixo::Json::array(),
                                                         QStringLiteral("IMAGE")));
  ASSERT_TRUE(multiple->error);
  EXPECT_EQ(*multiple->error, "파일 해싱 실패");

  // Reset so that the count below covers the single upload alone.
  snack.shows = 0;
  auto single = run(tixo::api::dio_helper::uploadFile(gone, QStringLiteral("user")));
  ASSERT_TRUE(single->error);
  EXPECT_EQ(*single->error, "파일 해싱 실패");
  EXPECT_EQ(snack.shows, 0);  // the single upload hashes before it shows anything

  // One alert for each of the two uploads; the first is then checked to end in a line break, a
  // space and the path.
  ASSERT_EQ(alerts.size(), 2);
  EXPECT_TRUE(alerts[0].endsWith(QStringLiteral("\n ") + gone));
  // Counting requests is meaningful only once background work has ended; before that, a late
  // request could still arrive after a passing check.
  ASSERT_TRUE(tixo::test::waitForBackgroundWorkToEnd());
  EXPECT_EQ(server.requestCount(), 0);
  // An empty alert replaces the one that points at this test's local list.
  tixo::api::dio_helper::setHashFailureAlert({});
}

// Differs from a failed hash: with a name given, the upload gets past naming and fails while
// building the part. That ends in an empty list and not an error, and the snack is still removed
// once.
TEST_F(UploadTest, FileThatVanishesAfterItsNameWasGivenSendsNothing) {
  // An override skips hashing; the part cannot be built from a missing file.
  const QString gone = dir.filePath(QStringLiteral("gone.png"));
  auto result =
      run(tixo::api::dio_helper::uploadFiles({gone}, QStringLiteral("chat"), tixo::Json::array(),
                                             QStringLiteral("IMAGE"), QStringList{QStringLiteral("named")}));
  ASSERT_TRUE(result->value);
  EXPECT_TRUE(result->value->empty());
  ASSERT_TRUE(tixo::test::waitForBackgroundWorkToEnd());
  EXPECT_EQ(server.requestCount(), 0);
  EXPECT_EQ(snack.removes, 1);
}

TEST_F(UploadTest, PercentEscapedPathHashesAndSendsTheSameFile) {
  // "%41" names the file with an "A" in its place; hash and body both come from it.
  file(QStringLiteral("photoA.png"), "decoded file");
  // Hex 41 is the code of "A". The new folder holds photoA.png and no file literally called
  // photo%41.png, so the upload can succeed only by decoding the path.
  const QString escaped = dir.filePath(QStringLiteral("photo%41.png"));
  auto result = run(tixo::api::dio_helper::uploadFiles({escaped}, QStringLiteral("chat"), tixo::Json::array(),
                                                       QStringLiteral("IMAGE")));
  ASSERT_TRUE(result->value);
  const QList<FormPart> parts = partsOf(server.lastRequest());
  ASSERT_FALSE(parts.isEmpty());
  EXPECT_EQ(parts[0].fileName, (sha256Hex("decoded file") + ".png").toUtf8());
  EXPECT_EQ(parts[0].data, "decoded file");
}

TEST(UploadHash, StreamsLargeFilesAndMatchesTheWholeContentDigest) {
  QTemporaryDir dir;
  QByteArray bytes(3 * 1024 * 1024 + 17, '\0');
  // i * 31 % 251 starts 0, 31, 62 and repeats after 251 bytes. As 251 is prime, blocks of a
  // power-of-two size do not line up with the pattern, so a block skipped or read twice changes
  // the digest.
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 31 % 251);
  const QString path = dir.filePath(QStringLiteral("x.bin"));
  ASSERT_TRUE(writeFile(path, bytes));
  auto result = run(tixo::api::dio_helper::calculateFileHash(path));
  ASSERT_TRUE(result->value);
  EXPECT_EQ(*result->value, sha256Hex(bytes));
  // SHA-256 gives 32 bytes, written as two hex digits each.
  EXPECT_EQ(result->value->size(), 64);
}

// The cases go through getMimeType, which takes a whole file name, ignores the extension's case
// and ends at octet stream for a missing or unknown extension. The later checks ask the fallback
// table directly, with an extension that includes its dot.
TEST(MimeTypes, SystemTableFirstThenTheFallbackTable) {
  struct Case {
    const char* name;
    const char* type;
  };
  const Case cases[] = {
      {"report.pdf", "application/pdf"},
      {"photo.JPG", "image/jpeg"},
      {"memo.txt", "text/plain"},
      {"song.mp3", "audio/mpeg"},
      {"plan.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"no_extension", "application/octet-stream"},
      {"weird.zzqq", "application/octet-stream"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tixo::api::dio_helper::getMimeType(QString::fromLatin1(c.name)), QString::fromLatin1(c.type))
        << c.name;

  // The fallback table itself, for what the system table may not know.
  EXPECT_EQ(tixo::api::dio_helper::fallbackMimeType(QStringLiteral(".HWPX")),
            QStringLiteral("application/vnd.hancom.hwp"));
  EXPECT_EQ(tixo::api::dio_helper::fallbackMimeType(QStringLiteral(".xlsb")),
            QStringLiteral("application/vnd.ms-excel.sheet.binary.macroEnabled.12"));
  EXPECT_EQ(tixo::api::dio_helper::fallbackMimeType(QStringLiteral(".rar")),
            QStringLiteral("application/vnd.rar"));
  // The table answers an extension it does not hold with an empty string; the octet stream default
  // belongs to getMimeType.
  EXPECT_TRUE(tixo::api::dio_helper::fallbackMimeType(QStringLiteral(".gz")).isEmpty());
  // Checked only for being non-empty, since the system table is asked first and its answer for
  // this extension can differ between machines.
  EXPECT_FALSE(tixo::api::dio_helper::getMimeType(QStringLiteral("doc.hwp")).isEmpty());
}

// The word is matched as it stands, so a caller has to strip the dot and lower the case first.
// "jpeg" is refused although "jpg" is accepted.
TEST(MimeTypes, ImageExtensionsAreExactLowerCaseWords) {
  for (const char* yes : {"jpg", "png", "tga", "gif"})
    EXPECT_TRUE(tixo::api::dio_helper::isImage(QString::fromLatin1(yes))) << yes;
  for (const char* no : {"jpeg", "JPG", ".png", "webp", ""})
    EXPECT_FALSE(tixo::api::dio_helper::isImage(QString::fromLatin1(no))) << no;
}

// The extension runs from the last dot of the last path component, dot included and case kept.
// Slash and backslash both end a component, so the dot in "/a.b/c" belongs to a folder and gives
// nothing.
TEST(UploadPaths, ExtensionsAndComposedNames) {
  EXPECT_EQ(tixo::api::dio_helper::fileExtension(QStringLiteral("/a/b.tar.gz")), QStringLiteral(".gz"));
  EXPECT_EQ(tixo::api::dio_helper::fileExtension(QStringLiteral("/a.b/c")), QString());
  EXPECT_EQ(tixo::api::dio_helper::fileExtension(QStringLiteral("C:\\x.y\\z")), QString());
  EXPECT_EQ(tixo::api::dio_helper::fileExtension(QStringLiteral("a.PNG")), QStringLiteral(".PNG"));
  const QString decomposed = QString::fromUtf8("\u1112\u1161\u11AB.pdf");  // 한 in jamo
  // The three code points U+1112, U+1161 and U+11AB compose into the single U+D55C; the ASCII
  // extension is unaffected.
  EXPECT_EQ(tixo::api::dio_helper::normalizeNFD2NFC(decomposed), QString::fromUtf8("한.pdf"));
  // With the platform set to android the name must come back as it went in, still decomposed.
  qputenv("TIXO_PLATFORM", "android");
  EXPECT_EQ(tixo::api::dio_helper::normalizeNFD2NFC(decomposed), decomposed);
  // The variable belongs to the whole process, so leaving it set would change the platform for
  // tests that run later.
  qunsetenv("TIXO_PLATFORM");
}

}  // namespace
