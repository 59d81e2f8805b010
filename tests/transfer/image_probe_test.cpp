// The image probe: border averages, the fallback for refused or non-picture
// answers, failures for transport errors, and the bounds on time and size.

#include "transfer_test_support.h"

#include "api/image_probe.h"
#include "foundation/json_write.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

namespace {

using namespace transfer_test;
using tixo::api::dio_helper::ImageProbeResult;
using tixo::api::test::run;
using tixo::api::test::start;
using tixo::test::FakeAnswer;
using tixo::test::FakeHttpServer;

// QImage leaves its pixels uninitialised on construction, so the fill, alpha included, is what
// gives a test known values to average.
QImage filled(int w, int h, QColor color) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(color);
  return image;
}

TEST(ImageProbe, BorderAverageCountsCornersTwice) {
  // 1 x 1: four samples of the one pixel.
  EXPECT_EQ(tixo::api::dio_helper::edgeColorOf(filled(1, 1, QColor(10, 20, 30, 40))),
            (ImageProbeResult{1, 1, 10, 20, 30, 40}));
  // 2 x 2 with one white pixel: 8 samples, each pixel twice -> 255 * 2 / 8.
  QImage two = filled(2, 2, QColor(0, 0, 0, 255));
  two.setPixelColor(1, 1, QColor(255, 255, 255, 255));
  // White gives 255 * 2 = 510 over 8 samples, which is 63.75; the expected 63 means the average is
  // cut off, not rounded. Alpha stays 255 because both colours are opaque.
  EXPECT_EQ(tixo::api::dio_helper::edgeColorOf(two), (ImageProbeResult{2, 2, 63, 63, 63, 255}));
  // 3 x 3: the centre is never sampled.
  QImage three = filled(3, 3, QColor(100, 100, 100, 255));
  // A sampled red centre would show at once: with 13 samples red would become (1200 + 255) / 13 =
  // 111 and green 1200 / 13 = 92.
  three.setPixelColor(1, 1, QColor(255, 0, 0, 255));
  EXPECT_EQ(tixo::api::dio_helper::edgeColorOf(three), (ImageProbeResult{3, 3, 100, 100, 100, 255}));
  // A null image has no border to average, so the function must throw instead of handing back a
  // zero-sized result.
  EXPECT_THROW(tixo::api::dio_helper::edgeColorOf(QImage()), tixo::api::dio_helper::ImageProbeError);
}

TEST(ImageProbe, AnswersFromTheServer) {
  FakeHttpServer server;
  // One flat colour makes the border average equal the fill exactly, and unequal sides reveal a
  // swapped width and height.
  QImage picture = filled(4, 2, QColor(200, 100, 50, 255));
  server.setAnswer("/pic.png", FakeAnswer::text(pngBytes(picture), 200, "image/png"));
  // The body is the same valid picture as above, so the 404 alone has to cause the fallback.
  server.setAnswer("/missing.png", FakeAnswer::text(pngBytes(picture), 404, "image/png"));
  server.setAnswer("/page.html", FakeAnswer::text("<html>no picture</html>", 200, "text/html"));
  server.setAnswer("/huge.bin",
                   FakeAnswer::text(QByteArray(tixo::api::dio_helper::kImageProbeMaxBytes + 1, 'x'), 200,
                                    "application/octet-stream"));

  auto ok = run(tixo::api::dio_helper::getImageSizeAndEdgeColor(
      server.url(QStringLiteral("/pic.png"), false).toString()));
  ASSERT_TRUE(ok->value) << ok->error.value_or("");
  EXPECT_EQ(*ok->value, (ImageProbeResult{4, 2, 200, 100, 50, 255}));
  // The JSON is compared as text, so the order of the keys and the absence of spaces are part of
  // what is fixed here.
  EXPECT_EQ(tixo::jsonText(ok->value->toJson()),
            R"({"width":4,"height":2,"edge":{"r":200,"g":100,"b":50,"a":255}})");

  // These answers did arrive, so the task must end with a value, the fixed fallback, and not with
  // an error.
  for (const char* path : {"/missing.png", "/page.html", "/huge.bin"}) {
    auto fallback = run(tixo::api::dio_helper::getImageSizeAndEdgeColor(
        server.url(QString::fromLatin1(path), false).toString()));
    ASSERT_TRUE(fallback->value) << path << " " << fallback->error.value_or("");
    EXPECT_EQ(*fallback->value, tixo::api::dio_helper::kImageProbeFallback) << path;
  }
  EXPECT_EQ(tixo::jsonText(tixo::api::dio_helper::kImageProbeFallback.toJson()),
            R"({"width":100,"height":100,"edge":{"r":0,"g":0,"b":0,"a":0}})");

  // Nothing accepts connections on this port, so no answer arrives at all; that is reported as an
  // error and must not be covered up by the fallback.
  const QString refused = QStringLiteral("http://127.0.0.1:%1/x.png").arg(FakeHttpServer::refusingPort());
  auto failed = run(tixo::api::dio_helper::getImageSizeAndEdgeColor(refused));
  EXPECT_TRUE(failed->error);
}

TEST(ImageProbe, SilentServerIsGivenUpAfterFiveSeconds) {
  FakeHttpServer server;
  server.setAnswer("/slow.png", FakeAnswer::withheld());
  tixo::test::FakeClock clock;
  auto pending = start(tixo::api::dio_helper::getImageSizeAndEdgeColor(
      server.url(QStringLiteral("/slow.png"), false).toString()));
  // The request has to be in flight before the clock moves, otherwise the simulated time could
  // pass before the probe is waiting on the server.
  ASSERT_TRUE(server.waitForRequests(1));
  clock.advance(std::chrono::milliseconds(4900));
  // The event loop gets a turn here so that a timeout firing too early would have finished the
  // task by the next check.
  tixo::test::spinEventLoop();
  EXPECT_FALSE(pending->done());
  // 4900 + 200 = 5100 ms, so the two checks enclose the five second limit from both sides.
  clock.advance(std::chrono::milliseconds(200));
  tixo::test::waitUntil([&] { return pending->done(); });
  EXPECT_TRUE(pending->error);
}

TEST(ImageProbe, CanvasClaimsBeyondThePixelBoundAreNotDecoded) {
  // A tiny file that announces a 20000 x 20000 canvas.
  QImage small = filled(2, 2, QColor(1, 2, 3));
  QByteArray png = pngBytes(small);
  // Patch the IHDR width and height (bytes 16..23) to 20000.
  const QByteArray big = QByteArray::fromHex("00004e2000004e20");
  // PNG stores each side as a big-endian 32-bit number, and 0x4e20 is 20000. Eight bytes replace
  // eight, so later chunks keep their offsets. At four bytes a pixel, such a canvas would take 1.6
  // GB.
  png.replace(16, 8, big);
  EXPECT_TRUE(tixo::api::dio_helper::decodeProbeImage(png).isNull());
  // The unpatched bytes must still decode, which ties the null image above to the changed header
  // and not to the picture.
  EXPECT_FALSE(tixo::api::dio_helper::decodeProbeImage(pngBytes(small)).isNull());
}

}  // namespace
