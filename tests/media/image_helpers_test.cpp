// Pasted-image signatures, local picture sizes and pixel colours of web
// pictures served on loopback.

#include "api_test_support.h"

#include "media/media_helpers_image.h"
#include "support/fake_http_server.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using tixo::api::test::run;
using tixo::test::FakeAnswer;
using tixo::test::FakeHttpServer;

// Encodes a picture in memory, so the tests need no sample files. The buffer writes straight into
// the byte array, which is declared first and therefore outlives it.
QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// At least four bytes are needed, even where the signature is shorter: "ffd8ff" is refused, yet
// with a fourth byte of either e0 or 00 it is a jpg. For bmp only the first two bytes are telling.
// TIFF has one signature for each byte order, 49 49 2a 00 and 4d 4d 00 2a, so the mixture 4d 4d 2a
// 00 is no match.
TEST(PastedImage, SignaturesInOrder) {
  const struct {
    const char* hex;
    std::optional<QString> kind;
  } cases[] = {
      {"89504e470d0a1a0a", "png"}, {"89504e47", "png"},
      {"89504e", std::nullopt},  // fewer than four bytes
      {"ffd8ff", std::nullopt},    {"ffd8ffe0", "jpg"},
      {"ffd8ff00", "jpg"},         {"47494638", "gif"},
      {"424d0000", "bmp"},         {"00000100", "ico"},
      {"00000200", std::nullopt},  // a cursor file is no icon
      {"49492a00", "tiff"},        {"4d4d002a", "tiff"},
      {"4d4d2a00", std::nullopt},  {"25504446", std::nullopt},  // %PDF
      {"", std::nullopt},          {"52494646", std::nullopt},  // RIFF (webp is not among the kinds)
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tixo::media::clipboard::detectImageFormat(QByteArray::fromHex(c.hex)), c.kind) << c.hex;
  }
  // Real encodings of the kinds Qt writes.
  QImage image(3, 2, QImage::Format_ARGB32);
  // A new QImage of a given size holds uninitialised pixels, so it is filled before being encoded.
  image.fill(Qt::blue);
  EXPECT_EQ(tixo::media::clipboard::detectImageFormat(encoded(image, "PNG")), QStringLiteral("png"));
  EXPECT_EQ(tixo::media::clipboard::detectImageFormat(encoded(image, "JPG")), QStringLiteral("jpg"));
  EXPECT_EQ(tixo::media::clipboard::detectImageFormat(encoded(image, "BMP")), QStringLiteral("bmp"));
}

TEST(ImageFileSize, DecodedSizeOrNothing) {
  const QString dir = qEnvironmentVariable("TIXO_DATA_DIR");
  // With an empty directory the paths below would start at the file system root, so the test stops
  // here.
  ASSERT_FALSE(dir.isEmpty());
  // The sides differ, so a result with width and height swapped cannot pass.
  QImage image(37, 21, QImage::Format_RGB32);
  image.fill(Qt::green);
  // The space and the Korean letters in the name check that the path reaches the file unaltered.
  const QString png = dir + QStringLiteral("/사진 1.png");
  ASSERT_TRUE(image.save(png, "PNG"));
  // Named like a JPEG, but a PNG inside: read by content.
  const QString misnamed = dir + QStringLiteral("/misnamed.jpg");
  ASSERT_TRUE(image.save(misnamed, "PNG"));
  const QString broken = dir + QStringLiteral("/broken.png");
  {
    // The inner scope closes the file, and so flushes it, before its size is asked for.
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Thirty bytes cover the PNG signature and the header fields with width and height, but end
    // inside the header's checksum. Reading the size fields alone would still find 37 by 21; the
    // test wants no size, since the picture cannot be decoded.
    f.write(encoded(image, "PNG").left(30));
  }
  const QString text = dir + QStringLiteral("/notes.txt");
  {
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
  }

  for (const QString& path : {png, misnamed}) {
    // Two layers are checked: the outer value says that the call ended without an error, the inner
    // optional whether a size was found.
    auto out = run(tixo::foundation::lib_veko_data_foundation::getImageFileSize(path));
    ASSERT_TRUE(out->value) << out->error.value_or("");
    EXPECT_EQ(*out->value, std::optional<QSizeF>(QSizeF(37, 21))) << path.toStdString();
  }
  // A damaged picture, a text file and a missing file all count as "no size", not as an error, so
  // the outer value must be set and the inner one empty.
  for (const QString& path : {broken, text, dir + QStringLiteral("/missing.png")}) {
    auto out = run(tixo::foundation::lib_veko_data_foundation::getImageFileSize(path));
    ASSERT_TRUE(out->value) << out->error.value_or("");
    EXPECT_FALSE(*out->value) << path.toStdString();
  }
}

// Serves a small picture and two failing answers from a local server. GoogleTest builds a new
// fixture for each test, so answers and recorded requests do not carry over.
class WebPixels : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no request is made when the
    // server did not start.
    ASSERT_TRUE(server.isListening());
    tixo::api::test::pointApiAt(server.port());
    // 10 x 10: a distinct colour in each corner, half-transparent in one.
    QImage image(10, 10, QImage::Format_ARGB32);
    // The fill has to come first, since it would wipe the single pixels set after it.
    image.fill(QColor(1, 2, 3));
    image.setPixelColor(0, 0, QColor(255, 0, 0));
    image.setPixelColor(9, 0, QColor(0, 255, 0));
    image.setPixelColor(0, 9, QColor(0, 0, 255));
    // ARGB32 stores colour and alpha separately, so 10, 20, 30 survive exactly; a premultiplied
    // format could round them at alpha 128.
    image.setPixelColor(9, 9, QColor(10, 20, 30, 128));
    // An inner pixel with x and y unequal: with the two swapped, the lookup at (6, 4) would find
    // the background colour.
    image.setPixelColor(4, 6, QColor(40, 50, 60));
    server.setAnswer("/pic.png", FakeAnswer::text(encoded(image, "PNG"), 200, "image/png"));
    // The body is a good PNG, so only the 404 status can cause the failure. The next answer is the
    // reverse, status 200 with a body that is no picture.
    server.setAnswer("/gone.png", FakeAnswer::text(encoded(image, "PNG"), 404, "image/png"));
    server.setAnswer("/page.html", FakeAnswer::text("<html></html>", 200, "text/html"));
  }
  QString address(const char* path) const { return server.url(QString::fromLatin1(path)).toString(); }

  FakeHttpServer server;
};

// The value -1 selects the last column or row, for each axis on its own: with a width of 10, x =
// -1 reads column 9. Other negative values do not count from the end, so -2 is an error.
TEST_F(WebPixels, PixelsCornersAndTheirFailures) {
  const struct {
    int x, y;
    QColor expected;
  } cases[] = {
      {0, 0, QColor(255, 0, 0)},       {-1, 0, QColor(0, 255, 0)},        {0, -1, QColor(0, 0, 255)},
      {9, 9, QColor(10, 20, 30, 128)}, {-1, -1, QColor(10, 20, 30, 128)}, {4, 6, QColor(40, 50, 60)},
  };
  for (const auto& c : cases) {
    auto out = run(tixo::foundation::lib_veko_data_foundation::getPixel(address("/pic.png"), c.x, c.y));
    ASSERT_TRUE(out->value) << out->error.value_or("");
    // Comparing packed rgba values looks at the 8-bit channels alone, not at how each QColor
    // stores its colour internally.
    EXPECT_EQ(out->value->rgba(), c.expected.rgba()) << c.x << "," << c.y;
  }

  // Valid columns run from 0 to 9, so 10 is the first one outside.
  auto outside = run(tixo::foundation::lib_veko_data_foundation::getPixel(address("/pic.png"), 10, 0));
  ASSERT_TRUE(outside->error);
  EXPECT_EQ(*outside->error, "Coordinates (x: 10, y: 0) are out of bounds (width: 10, height: 10)");
  auto negative = run(tixo::foundation::lib_veko_data_foundation::getPixel(address("/pic.png"), -2, 3));
  ASSERT_TRUE(negative->error);
  // The message repeats the coordinates as the caller gave them, not converted to a position such
  // as 8.
  EXPECT_EQ(*negative->error, "Coordinates (x: -2, y: 3) are out of bounds (width: 10, height: 10)");

  for (const char* path : {"/gone.png", "/page.html"}) {
    auto failed = run(tixo::foundation::lib_veko_data_foundation::getPixel(address(path), 0, 0));
    EXPECT_TRUE(failed->error) << path;
  }
  // Here the port does not come from the fixture's server, so the call must report an error
  // without any answer prepared above.
  const QString refused = QStringLiteral("http://127.0.0.1:%1/x.png").arg(FakeHttpServer::refusingPort());
  EXPECT_TRUE(run(tixo::foundation::lib_veko_data_foundation::getPixel(refused, 0, 0))->error);

  // The getPixel calls above have already reached the server, so the record is emptied before
  // requests are counted.
  server.clearRequests();
  auto corners = run(tixo::foundation::lib_veko_data_foundation::getPixelColorFromImage(address("/pic.png")));
  ASSERT_TRUE(corners->value) << corners->error.value_or("");
  // The reference points into the result held by corners, which must stay alive while the map is
  // read.
  const QMap<QString, QColor>& map = *corners->value;
  // QMap returns its keys in ascending order, hence the alphabetical list. Comparing all keys also
  // rules out extra entries.
  EXPECT_EQ(map.keys(), (QStringList{"bottomleft", "bottomright", "topleft", "topright"}));
  EXPECT_EQ(map.value("topleft").rgba(), QColor(255, 0, 0).rgba());
  EXPECT_EQ(map.value("topright").rgba(), QColor(0, 255, 0).rgba());
  EXPECT_EQ(map.value("bottomleft").rgba(), QColor(0, 0, 255).rgba());
  EXPECT_EQ(map.value("bottomright").rgba(), QColor(10, 20, 30, 128).rgba());
  EXPECT_EQ(server.requestCount(), 1);  // one load for the four corners
}

}  // namespace
