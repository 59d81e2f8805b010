// Uploads and downloads against the real localservice: what goes up comes
// back byte for byte from /getimage and /getfile.

#include "transfer_test_support.h"

#include "api/download_cached.h"
#include "api/http_client_with_timeout.h"
#include "api/upload_files.h"
#include "support/service_credentials.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace transfer_test;
using tixo::api::test::pointApiAt;
using tixo::api::test::run;

// The second argument must begin with its slash, since nothing is put between it and the port. It
// is inserted last, so a percent sign inside it is not mistaken for a placeholder.
QUrl serviceUrl(quint16 port, const QString& pathAndQuery) {
  return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(pathAndQuery));
}

// The address is taken by value and the client is a local of the coroutine, so both live in its
// frame until the awaited fetch has finished.
QCoro::Task<tixo::api::HttpResult> get(QUrl url) {
  tixo::api::HttpClientWithTimeout client;
  auto fetching = client.get(url);
  tixo::api::HttpResult result = co_await fetching;
  co_return result;
}

// Each test gets a new fixture, hence its own service and folders. Members are built in the order
// declared, so the data folder exists before the service is started on it; they are destroyed in
// reverse, so the process is gone before its folder is removed.
class RoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    // The port stays 0 when the program exits or stays silent through the start-up wait. The fatal
    // check then skips the test body and prints what the program wrote to standard error.
    ASSERT_NE(service.port(), 0) << service.errors().toStdString();
    pointApiAt(service.port());
    // A signed-in member's transfers: each presents her credential.
    ASSERT_FALSE(tixo::test::actAs(data.path(), QStringLiteral("5")).isEmpty());
  }
  QTemporaryDir data;
  QTemporaryDir files;
  RunningLocalService service{data.path()};
};

TEST_F(RoundTrip, ImageUploadedThenFetchedByGetimageIsTheSameBytes) {
  QImage image(37, 23, QImage::Format_ARGB32);
  image.fill(QColor(12, 200, 99, 255));
  const QByteArray png = pngBytes(image);
  // Hangul, a space and an upper-case extension in one name: the stored name checked below takes
  // over nothing of it but the extension, case included.
  const QString path = files.filePath(QStringLiteral("사진 A.PNG"));
  ASSERT_TRUE(writeFile(path, png));

  const tixo::Json info = tixo::Json::array({tixo::Json{{"content_type", "IMAGE"},
                                                        {"filename", "사진 A.PNG"},
                                                        {"extension", "PNG"},
                                                        {"identifier", "x"},
                                                        {"filesize", png.size()}}});
  auto uploaded =
      run(tixo::api::dio_helper::uploadFiles({path}, QStringLiteral("chat"), info, QStringLiteral("IMAGE")));
  ASSERT_TRUE(uploaded->value) << uploaded->error.value_or("");
  ASSERT_EQ(uploaded->value->size(), 1u);
  const tixo::Json& record = uploaded->value->front();
  const QString stored = QString::fromStdString(record.value("filename", ""));
  EXPECT_EQ(stored, sha256Hex(png) + QStringLiteral(".PNG"));
  EXPECT_EQ(record.value("content_type", ""), "IMAGE");
  // The description sent for the file has to come back unchanged inside its record, compared as
  // JSON and not as text.
  EXPECT_EQ(record["content_data"], info[0]);

  // The stored name is hex digits and ".PNG", so it can join the query without escaping.
  auto fetched =
      run(get(serviceUrl(service.port(), QStringLiteral("/getimage?usercode=5&type=chat&code=") + stored)));
  ASSERT_TRUE(fetched->value);
  EXPECT_EQ(fetched->value->status, 200);
  EXPECT_EQ(fetched->value->header("content-type"), "image/png");
  EXPECT_EQ(fetched->value->body, png);

  // An HTTP refusal is still an answer: the task yields a value with status 404, and its error is
  // kept for other failures.
  auto unknown = run(get(serviceUrl(service.port(), QStringLiteral("/getimage?type=chat&code=nothing"))));
  ASSERT_TRUE(unknown->value);
  EXPECT_EQ(unknown->value->status, 404);
}

TEST_F(RoundTrip, ProfilePictureIsFoundByItsCode) {
  // The first three bytes are the JPEG signature and the rest is plain text, so the test is about
  // bytes and not about a decodable picture. The space after the last escape matters: a hex digit
  // there would be read as part of it.
  const QByteArray jpg = "\xFF\xD8\xFF not really a jpeg";
  const QString path = files.filePath(QStringLiteral("me.jpg"));
  ASSERT_TRUE(writeFile(path, jpg));
  auto uploaded = run(tixo::api::dio_helper::uploadFile(path, QStringLiteral("user")));
  ASSERT_TRUE(uploaded->value) << uploaded->error.value_or("");
  EXPECT_EQ(*uploaded->value, sha256Hex(jpg) + QStringLiteral(".jpg"));
  // Callers use the part before the first "." as the picture's code.
  const QString code = uploaded->value->section(QLatin1Char('.'), 0, 0);
  // The code holds no extension, so the service has to find the stored file from the 64 hash
  // digits alone.
  auto fetched =
      run(get(serviceUrl(service.port(), QStringLiteral("/getimage?type=userthumb&code=") + code)));
  ASSERT_TRUE(fetched->value);
  EXPECT_EQ(fetched->value->status, 200);
  EXPECT_EQ(fetched->value->body, jpg);
}

TEST_F(RoundTrip, LargeAttachmentUploadsAndDownloadsThroughTheCache) {
  QByteArray big(6 * 1024 * 1024 + 3, '\0');
  // Byte i is the low eight bits of i * 7919 / 32, so the content starts 0, 247, 238 (494 - 256).
  // The 3 bytes over 6 MiB keep the size from being a multiple of a round buffer size.
  for (qsizetype i = 0; i < big.size(); ++i) big[i] = char((i * 7919) >> 5);
  const QString path = files.filePath(QStringLiteral("lecture.mp4"));
  ASSERT_TRUE(writeFile(path, big));
  auto uploaded = run(tixo::api::dio_helper::uploadFiles({path}, QStringLiteral("attachment"),
                                                         tixo::Json::array(), QStringLiteral("VIDEO")),
                      60s);
  ASSERT_TRUE(uploaded->value) << uploaded->error.value_or("");
  ASSERT_EQ(uploaded->value->size(), 1u);
  const QString stored = QString::fromStdString(uploaded->value->front().value("filename", ""));

  const QString address =
      serviceUrl(service.port(), QStringLiteral("/getfile?type=attachment&content_type=VIDEO&code=") + stored)
          .toString();
  auto data = run(
      tixo::api::dio_helper::downloadAndSaveFile_with_Caching2(address, QStringLiteral("lecture.mp4")), 60s);
  // Two layers are tested before the dereference: the task must have produced a value, and that
  // value must itself hold a download.
  ASSERT_TRUE(data->value && *data->value) << data->error.value_or("");
  ASSERT_TRUE((*data->value)->response);
  EXPECT_EQ((*data->value)->response->data.size(), big.size());
  // The comparison sits inside EXPECT_TRUE so that a mismatch reports just false; EXPECT_EQ would
  // try to print both six-megabyte arrays.
  EXPECT_TRUE((*data->value)->response->data == big);
}

}  // namespace
