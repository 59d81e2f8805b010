// The upload and file family of localservice as a raw HTTP client meets it:
// multipart forms in, stored files out, and the forms it refuses; all of it
// for signed-in users only.

#include "support/fake_http_server.h"
#include "support/loopback_client.h"
#include "support/service_credentials.h"
#include "support/wait.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

// Each test gets a new fixture, and so its own localservice process, empty data folder, port and
// credential. That is why tests can count every file in the folder. Requests are built in steps:
// form() makes the body, signedIn() adds the credential, and post() adds the content type and
// sends it.
class FilesService : public ::testing::Test {
 protected:
  // Passing port 0 lets the service pick its own port, so the number has to be read back from its
  // ready line before any URL can be built.
  void SetUp() override {
    process_.start(QStringLiteral(TIXO_BINARY_DIR "/localservice"),
                   {QStringLiteral("--data"), data_.path(), QStringLiteral("--certs"),
                    QStringLiteral(TIXO_TEST_CERT_DIR), QStringLiteral("--port"), QStringLiteral("0")});
    static const QRegularExpression ready(QStringLiteral("localservice listening on 127\\.0\\.0\\.1:(\\d+)"));
    QByteArray output;
    // Output is collected across polls because one read may return only part of the ready line;
    // the pattern is matched against everything received so far.
    tixo::test::waitUntil(
        [&] {
          output += process_.readAllStandardOutput();
          const auto match = ready.match(QString::fromUtf8(output));
          if (match.hasMatch()) port_ = quint16(match.captured(1).toUInt());
          // Also stops when the process has ended, so a failed start shows its error output at
          // once instead of after the full 30 seconds.
          return port_ != 0 || process_.state() == QProcess::NotRunning;
        },
        30s);
    ASSERT_NE(port_, 0) << process_.readAllStandardError().toStdString();
    // Minted in the same data folder the process was started with, since that is where this
    // service keeps its state.
    credential_ = tixo::test::mintCredential(data_.path(), QStringLiteral("7"));
    ASSERT_FALSE(credential_.isEmpty());
  }
  // Waits after the kill so the process is gone before the temporary folder is removed. This also
  // runs when an assertion in SetUp() has failed.
  void TearDown() override {
    process_.kill();
    process_.waitForFinished(5000);
  }

  // The argument must begin with a slash, because it is placed directly after the port number.
  QUrl url(const QString& pathAndQuery) const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port_).arg(pathAndQuery));
  }

  struct Part {
    QByteArray name;
    QByteArray fileName;  // empty: a text field
    QByteArray data;
  };
  // Used by both form() and the header set in post(); the two must agree or the service cannot
  // split the body. The near-match data in the first test is also written against this value.
  static constexpr const char* kBoundary = "xYzBoundary42";
  // Builds the body byte by byte: each part opens with "--" and the boundary, an empty line ends
  // its headers, and the line break after the data belongs to the next delimiter, not to the data.
  // Names and data go in unescaped, which lets a test send a name with "../" in it, but the data
  // must not contain the full delimiter.
  static QByteArray form(const QList<Part>& parts) {
    QByteArray body;
    for (const Part& p : parts) {
      body += QByteArray("--") + kBoundary + "\r\n";
      if (p.fileName.isEmpty()) {
        body += "Content-Disposition: form-data; name=\"" + p.name + "\"\r\n\r\n";
      } else {
        body += "Content-Type: application/octet-stream\r\n";
        body += "Content-Disposition: form-data; name=\"" + p.name + "\"; filename=\"" + p.fileName +
                "\"\r\n\r\n";
      }
      body += p.data + "\r\n";
    }
    body += QByteArray("--") + kBoundary + "--\r\n";
    return body;
  }
  // A request that presents the credential (none when it is empty).
  QNetworkRequest signedIn(const QUrl& address, const QString& credential) const {
    QNetworkRequest request(address);
    if (!credential.isEmpty()) request.setRawHeader("Authorization", "Bearer " + credential.toLatin1());
    return request;
  }
  QNetworkRequest signedIn(const QUrl& address) const { return signedIn(address, credential_); }
  tixo::test::FetchResult post(const QString& path, const QByteArray& body) {
    return post(path, body, credential_);
  }
  // Takes the credential explicitly so that a test can post as someone else or, with an empty
  // string, without an Authorization header. The shorter overload uses the fixture's own
  // credential.
  tixo::test::FetchResult post(const QString& path, const QByteArray& body, const QString& credential) {
    QNetworkRequest request = signedIn(url(path), credential);
    request.setRawHeader("Content-Type", QByteArray("multipart/form-data; boundary=") + kBoundary);
    return tixo::test::fetch(request, "POST", body, 30s);
  }
  // Returns 64 lowercase hex digits, the form the tests use both as file name stems and as hash
  // fields.
  static QByteArray sha(const QByteArray& b) {
    return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex();
  }

  // Declared before process_ so that it is destroyed after it; members are destroyed in reverse
  // order.
  QTemporaryDir data_;
  QProcess process_;
  // Zero means that no ready line has been seen; SetUp() polls on this and then asserts on it.
  quint16 port_ = 0;
  QString credential_;
};

TEST_F(FilesService, StoresEachFileAndAnswersOneRecordPerFile) {
  // The second file holds a line that nearly matches the boundary.
  const QByteArray a = "first";
  // The delimiter is 17 bytes with its leading line break. This data matches the first 16 and then
  // has 'q' where '2' would be, so a parser must give those 16 bytes back as content. The whole
  // part is 2097168 bytes.
  const QByteArray b =
      QByteArray("\r\n--xYzBoundary4") + QByteArray(2 * 1024 * 1024, 'q');  // spooled to disk
  // The content_data array and the comma-separated hashs field list their entries in the same
  // order as the file parts.
  const QByteArray body = form({{"file", sha(a) + ".txt", a},
                                {"file", sha(b) + ".bin", b},
                                {"type", {}, "attachment"},
                                {"content_type", {}, "DOCUMENT"},
                                {"content_data", {}, R"([{"filename":"a.txt"},{"filename":"b.bin"}])"},
                                {"hashs", {}, sha(a) + "," + sha(b)}});
  const auto answer = post(QStringLiteral("/upload_multiple_content"), body);
  ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
  const Json records = Json::parse(answer.body.toStdString());
  ASSERT_TRUE(records.is_array());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["filename"], (sha(a) + ".txt").toStdString());
  EXPECT_EQ(records[0]["content_type"], "DOCUMENT");
  // The second record carries the second content_data entry, which shows that entries are paired
  // with files by position.
  EXPECT_EQ(records[1]["content_data"]["filename"], "b.bin");

  const auto first = tixo::test::fetch(signedIn(
      url(QStringLiteral("/getfile?type=attachment&content_type=DOCUMENT&code=") + sha(a) + ".txt")));
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.body, a);
  const auto second = tixo::test::fetch(
      signedIn(url(QStringLiteral("/getfile?type=attachment&content_type=DOCUMENT&code=") + sha(b) + ".bin")),
      "GET", {}, 30s);
  EXPECT_EQ(second.status, 200);
  // Compared inside EXPECT_TRUE so that a mismatch does not print two bodies of 2 MiB.
  EXPECT_TRUE(second.body == b);
}

TEST_F(FilesService, RefusesFormsThatLieOrBreak) {
  const QByteArray a = "content";
  struct Case {
    const char* label;
    const char* path;
    QByteArray body;
    int status;
  };
  // Has the length and alphabet of a real SHA-256 name, so only comparing it with the content can
  // show that it is wrong.
  const QByteArray wrongHash = QByteArray(64, 'a');
  // Each case breaks one thing. In the last one both names carry the correct hash of their bytes,
  // so the number of files is what remains to refuse.
  const Case cases[] = {
      {"a hash name that does not match the content", "/upload_multiple_content",
       form({{"file", wrongHash + ".txt", a}, {"type", {}, "chat"}}), 400},
      {"a single upload whose hash field lies", "/upload_content",
       form({{"file", sha(a) + ".jpg", a}, {"type", {}, "user"}, {"hash", {}, wrongHash}}), 400},
      {"a body cut before the closing boundary", "/upload_multiple_content",
       QByteArray("--") + kBoundary +
           "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"x\"\r\n\r\nabc",
       400},
      {"two files for the single upload", "/upload_content",
       form({{"file", sha(a) + ".jpg", a}, {"file", sha(a) + ".png", a}, {"type", {}, "user"}}), 400},
  };
  for (const Case& c : cases) {
    const auto answer = post(QString::fromLatin1(c.path), c.body);
    EXPECT_EQ(answer.status, c.status) << c.label << " " << answer.body.toStdString();
  }
  // Sent with a valid credential, so the 400 answers the content type and not a missing sign-in.
  QNetworkRequest plain = signedIn(url(QStringLiteral("/upload_content")));
  plain.setRawHeader("Content-Type", "application/json");
  EXPECT_EQ(tixo::test::fetch(plain, "POST", "{}").status, 400);
  // Nothing refused was kept.
  const QDir stored(QDir(data_.path()).filePath(QStringLiteral("files")));
  // Hidden files are listed too, so a leftover under a dot name would also fail. The check comes
  // last to cover all the requests above.
  EXPECT_TRUE(stored.entryList(QDir::Files | QDir::Hidden).isEmpty())
      << stored.entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(',')).toStdString();
}

// A stored file keeps its bytes whatever later uploads are named: one that
// the service refuses for its checksum, and another user's upload of a file
// with the same name.
TEST_F(FilesService, LaterUploadsNeverChangeAStoredFile) {
  const QByteArray mine = "the teacher's timetable";
  const auto first = post(QStringLiteral("/upload_multiple_content"),
                          form({{"file", "timetable.png", mine}, {"type", {}, "chat"}}));
  ASSERT_EQ(first.status, 200) << first.body.toStdString();
  // The stored name is taken from the answer, because "timetable.png" is not a content hash and
  // the service may choose another name.
  const std::string stored = Json::parse(first.body.toStdString())[0]["filename"].get<std::string>();
  const auto fetchStored = [&] {
    return tixo::test::fetch(
        signedIn(url(QStringLiteral("/getfile?type=attachment&code=") + QString::fromStdString(stored))));
  };

  // Refused for its checksum: the same name, other bytes, a hash that is not theirs.
  const auto lying =
      post(QStringLiteral("/upload_content"),
           form({{"file", "timetable.png", "forged bytes"}, {"type", {}, "user"}, {"hash", {}, sha(mine)}}));
  // The hash sent is that of the file already stored, so it has to be checked against the bytes
  // that arrived with it.
  EXPECT_EQ(lying.status, 400) << lying.body.toStdString();
  EXPECT_EQ(fetchStored().body, mine);

  // Accepted, from someone else, under the same name: stored apart.
  const QByteArray theirs = "another class's timetable";
  const auto other = post(QStringLiteral("/upload_multiple_content"),
                          form({{"file", "timetable.png", theirs}, {"type", {}, "chat"}}));
  ASSERT_EQ(other.status, 200) << other.body.toStdString();
  const std::string otherName = Json::parse(other.body.toStdString())[0]["filename"].get<std::string>();
  // Different names alone would not prove both files survived, so the contents of each are fetched
  // as well.
  EXPECT_NE(otherName, stored);
  EXPECT_EQ(fetchStored().body, mine);
  EXPECT_EQ(tixo::test::fetch(signedIn(url(QStringLiteral("/getfile?type=attachment&code=") +
                                           QString::fromStdString(otherName))))
                .body,
            theirs);

  // Nothing half-written is left in the folder.
  const QDir files(QDir(data_.path()).filePath(QStringLiteral("files")));
  // Two accepted uploads give two files; the refused one adds none.
  EXPECT_EQ(files.entryList(QDir::Files | QDir::Hidden).size(), 2)
      << files.entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(',')).toStdString();
}

TEST_F(FilesService, UnsafeNamesAreStoredUnderTheContentHash) {
  const QByteArray a = "sneaky";
  const auto answer = post(QStringLiteral("/upload_multiple_content"),
                           form({{"file", "../../evil name.sh", a}, {"type", {}, "chat"}}));
  ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
  const Json records = Json::parse(answer.body.toStdString());
  ASSERT_EQ(records.size(), 1u);
  // The stem is replaced by the content hash while the extension is kept.
  EXPECT_EQ(records[0]["filename"], (sha(a) + ".sh").toStdString());
  // Taken from the files folder, "../../evil name.sh" would land beside the data folder, which is
  // the path looked at here.
  EXPECT_FALSE(QFile::exists(QDir(data_.path()).filePath(QStringLiteral("../evil name.sh"))));

  // A single upload answers the stored name, found later by its stem.
  const auto single = post(QStringLiteral("/upload_content"),
                           form({{"file", sha(a) + ".png", a}, {"type", {}, "group"}, {"hash", {}, sha(a)}}));
  ASSERT_EQ(single.status, 200);
  EXPECT_EQ(Json::parse(single.body.toStdString())["filename"], (sha(a) + ".png").toStdString());
  // Uploaded as "group" but requested as "groupthumb": the answer is still the original bytes.
  const auto byCode =
      tixo::test::fetch(signedIn(url(QStringLiteral("/getimage?type=groupthumb&code=") + sha(a) + ".png")));
  EXPECT_EQ(byCode.status, 200);
  EXPECT_EQ(byCode.body, a);
  // The credential is valid, so the 404 is about the name, which would lead out of the files
  // folder into the data folder.
  EXPECT_EQ(
      tixo::test::fetch(signedIn(url(QStringLiteral("/getimage?type=group&code=../localservice.db")))).status,
      404);
}

// Files are served to and taken from signed-in users only: without a
// credential, with a made-up or a revoked one, nothing is served and
// nothing stored.
TEST_F(FilesService, StrangersNeitherUploadNorFetch) {
  const QByteArray a = "class photo";
  const auto stored = post(QStringLiteral("/upload_multiple_content"),
                           form({{"file", sha(a) + ".png", a}, {"type", {}, "chat"}}));
  ASSERT_EQ(stored.status, 200) << stored.body.toStdString();
  const QString revoked = tixo::test::mintCredential(data_.path(), QStringLiteral("8"));
  // Asserted because a credential that was still valid would make the third case below
  // meaningless.
  ASSERT_TRUE(tixo::test::revokeMintedCredential(data_.path(), revoked));
  struct Stranger {
    const char* label;
    QString credential;
    const char* reason;
  };
  // An empty credential makes signedIn() leave the header out, hence "missing"; the other two do
  // send one and must be told apart by their reason.
  const Stranger strangers[] = {
      {"no credential", QString(), "missing"},
      {"a made-up credential", QStringLiteral("bm24KNKxlhHzgK5xgqDdGI04yPZy"), "unknown"},
      {"a revoked credential", revoked, "revoked"},
  };
  const QDir files(QDir(data_.path()).filePath(QStringLiteral("files")));
  // Taken after the accepted upload, so it holds that file; any further entry at the end means
  // that a refused upload was kept.
  const QStringList before = files.entryList(QDir::Files | QDir::Hidden);
  for (const Stranger& who : strangers) {
    SCOPED_TRACE(who.label);
    for (const QString& path : {QStringLiteral("/getfile?type=attachment&code=") + sha(a) + ".png",
                                QStringLiteral("/getimage?type=chat&code=") + sha(a) + ".png"}) {
      const auto answer = tixo::test::fetch(signedIn(url(path), who.credential));
      EXPECT_EQ(answer.status, 401) << path.toStdString();
      EXPECT_FALSE(answer.body.contains(a));
      EXPECT_EQ(Json::parse(answer.body.toStdString(), nullptr, false).value("reason", ""), who.reason);
    }
    // Differs from the stored photo so that keeping it would add a new hash name; the same bytes
    // could leave the listing unchanged.
    const QByteArray other = "not from a member";
    for (const char* path : {"/upload_multiple_content", "/upload_content"}) {
      const auto answer =
          post(QString::fromLatin1(path), form({{"file", sha(other) + ".png", other}, {"type", {}, "chat"}}),
               who.credential);
      EXPECT_EQ(answer.status, 401) << path;
    }
  }
  EXPECT_EQ(files.entryList(QDir::Files | QDir::Hidden), before);
}

}  // namespace
