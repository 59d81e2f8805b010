// "/getimage" of localservice serves its thumbnail kinds as smaller
// pictures made from the stored file: chat pictures 128 and 256 wide, the
// first page of a PDF, a video's poster frame at its sizes, a member's
// picture; the other kinds give the stored file itself.

#include "support/local_service_process.h"
#include "support/loopback_client.h"
#include "support/service_credentials.h"
#include "support/wait.h"

#include <gst/gst.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

// Must not occur in an uploaded file's bytes, which go into the body unescaped: a match there
// would end the part early.
constexpr const char* kBoundary = "thumbBoundary7";

// Gives 64 lowercase hex digits; upload() builds the stored name from them, so equal bytes with an
// equal extension get an equal name.
QByteArray sha(const QByteArray& b) {
  return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex();
}

QByteArray pngOf(int w, int h, QColor color) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// A one-page PDF with a large dark square on white.
QByteArray pdfOf(const QString& path) {
  {
    // The inner block destroys the painter before the writer, in reverse order of declaration. The
    // PDF is finished only then, so the read below has to come after the block.
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&writer);
    const QRect page = p.viewport();
    // The square runs from one quarter to three quarters of the page both ways, so the centre is
    // dark and the corners stay white, which the PDF case probes.
    p.fillRect(QRect(page.width() / 4, page.height() / 4, page.width() / 2, page.height() / 2), Qt::darkBlue);
  }
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A short motion-JPEG video, 320 x 240.
QByteArray videoOf(const QString& path) {
  // Repeated calls are harmless, so this needs no shared set-up.
  gst_init(nullptr, nullptr);
  GError* error = nullptr;
  // Ten buffers end the stream by themselves. The path goes unquoted into the pipeline text, so it
  // must hold no spaces.
  const QByteArray launch =
      "videotestsrc num-buffers=10 pattern=smpte ! video/x-raw,width=320,height=240 ! jpegenc ! avimux ! "
      "filesink location=" +
      path.toUtf8();
  GstElement* pipeline = gst_parse_launch(launch.constData(), &error);
  if (!pipeline) return {};
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  // The muxer completes the AVI at end of stream, so the file is read only after that message. An
  // error, or 20 seconds with neither message, ends the wait too.
  GstMessage* done =
      gst_bus_timed_pop_filtered(bus, 20 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  if (done) gst_message_unref(done);
  gst_object_unref(bus);
  // GStreamer requires an element to be in the NULL state before its last reference goes; this
  // also closes the output file.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a service process on a temporary data folder for each case. A case makes a file, stores it
// with upload() and passes the returned name to image() to fetch it as one of the picture kinds.
class Thumbnails : public ::testing::Test {
 protected:
  void SetUp() override {
    service_ = std::make_unique<tixo::test::LocalServiceProcess>(data_.path());
    ASSERT_NE(service_->port(), 0) << service_->errors().toStdString();
    // A signed-in member's client: her credential on every call.
    credential_ = tixo::test::mintCredential(data_.path(), QStringLiteral("7"));
    ASSERT_FALSE(credential_.isEmpty());
  }
  QNetworkRequest signedIn(const QUrl& address) const {
    QNetworkRequest request(address);
    request.setRawHeader("Authorization", "Bearer " + credential_.toLatin1());
    return request;
  }

  QUrl url(const QString& pathAndQuery) const {
    // The path is put in last, so percent escapes in it are not taken for place markers.
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(service_->port()).arg(pathAndQuery));
  }
  // Uploads one file as the chat does; the stored name.
  QString upload(const QByteArray& data, const QByteArray& extension, const QByteArray& contentType) {
    // The name comes from the content, not from the service's answer, so callers can use it
    // directly as the code.
    const QByteArray name = sha(data) + "." + extension;
    QByteArray body;
    const auto field = [&](const QByteArray& key, const QByteArray& value) {
      body += QByteArray("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + key +
              "\"\r\n\r\n" + value + "\r\n";
    };
    // The file part goes first and the two text fields follow; the boundary with two trailing
    // hyphens then closes the body.
    body += QByteArray("--") + kBoundary + "\r\nContent-Type: application/octet-stream\r\n" +
            "Content-Disposition: form-data; name=\"file\"; filename=\"" + name + "\"\r\n\r\n" + data +
            "\r\n";
    field("type", "chat");
    field("content_type", contentType);
    body += QByteArray("--") + kBoundary + "--\r\n";
    QNetworkRequest request = signedIn(url(QStringLiteral("/upload_multiple_content")));
    request.setRawHeader("Content-Type", QByteArray("multipart/form-data; boundary=") + kBoundary);
    const auto answer = tixo::test::fetch(request, "POST", body, 30s);
    // EXPECT, because ASSERT cannot be used in a function that returns a value; after a refused
    // upload the name is still returned and the case goes on.
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
    return QString::fromLatin1(name);
  }
  tixo::test::FetchResult image(const QString& type, const QString& code) {
    // The usercode is the member the credential was minted for in SetUp.
    return tixo::test::fetch(
        signedIn(url(QStringLiteral("/getimage?usercode=7&type=%1&code=%2").arg(type, code))), "GET", {},
        30s);
  }

  // Declared before service_, so destroyed after it: the service object goes before the folder it
  // works in is removed.
  QTemporaryDir data_;
  QTemporaryDir work_;
  std::unique_ptr<tixo::test::LocalServiceProcess> service_;
  QString credential_;
};

// Covers both widths, the untouched original, a picture narrower than the thumbnail, the kept file
// and an unknown code.
TEST_F(Thumbnails, ChatPicturesComeAt128And256WideAndWholeAsThemselves) {
  const QByteArray original = pngOf(800, 600, QColor(40, 120, 200));
  const QString code = upload(original, "png", "IMAGE");
  struct Case {
    const char* type;
    int width;
  };
  for (const Case c : {Case{"chat_thumb_w128", 128}, Case{"chat_thumb_w256", 256}}) {
    const auto answer = image(QString::fromLatin1(c.type), code);
    ASSERT_EQ(answer.status, 200) << c.type;
    const QImage thumb = QImage::fromData(answer.body);
    ASSERT_FALSE(thumb.isNull()) << c.type;
    EXPECT_EQ(thumb.width(), c.width) << c.type;
    // Multiplying first keeps the integer division exact: 128 * 600 / 800 is 96, and 256 gives
    // 192.
    EXPECT_EQ(thumb.height(), c.width * 600 / 800) << c.type;
    // The added 1 allows a thumbnail as large as the original file, but no larger.
    EXPECT_LT(answer.body.size(), original.size() + 1) << c.type;
  }
  // The whole picture, byte for byte.
  const auto whole = image(QStringLiteral("chat"), code);
  ASSERT_EQ(whole.status, 200);
  EXPECT_EQ(whole.body, original);
  // A small picture is not enlarged.
  const QString small = upload(pngOf(64, 48, Qt::red), "png", "IMAGE");
  EXPECT_EQ(QImage::fromData(image(QStringLiteral("chat_thumb_w256"), small).body).width(), 64);
  // Made once: kept beside the stored files.
  EXPECT_TRUE(QFile::exists(
      QDir(data_.path())
          .filePath(QStringLiteral("files/thumbs/") + code + QStringLiteral(".chat_thumb_w128.png"))));
  EXPECT_EQ(image(QStringLiteral("chat_thumb_w128"), QStringLiteral("nothing-stored")).status, 404);
}

TEST_F(Thumbnails, APdfShowsItsFirstPage) {
  // The source is made in work_, apart from the service's data folder, so the service gets it only
  // through the upload.
  const QByteArray pdf = pdfOf(work_.filePath(QStringLiteral("letter.pdf")));
  ASSERT_FALSE(pdf.isEmpty());
  const QString code = upload(pdf, "pdf", "DOCUMENT");
  const auto answer = image(QStringLiteral("pdf_thumb"), code);
  ASSERT_EQ(answer.status, 200) << answer.body.left(200).toStdString();
  const QImage page = QImage::fromData(answer.body);
  ASSERT_FALSE(page.isNull());
  EXPECT_EQ(page.width(), 256);
  EXPECT_GT(page.height(), page.width());  // A4 stands upright
  // White paper with the dark square in the middle.
  EXPECT_GT(qGray(page.pixel(4, 4)), 240);
  // Dark blue is red 0, green 0, blue 128; the bounds below leave room for changes from rendering
  // and scaling.
  const QColor middle = page.pixelColor(page.width() / 2, page.height() / 2);
  EXPECT_LT(middle.red(), 60);
  EXPECT_GT(middle.blue(), 80);
  // A file that is no PDF has no page to show.
  const QString text = upload("그냥 글입니다", "txt", "DOCUMENT");
  // The upload itself succeeds; only the request for a page is answered 404.
  EXPECT_EQ(image(QStringLiteral("pdf_thumb"), text).status, 404);
}

TEST_F(Thumbnails, AVideoShowsItsPosterFrameAtItsSizes) {
  const QByteArray video = videoOf(work_.filePath(QStringLiteral("clip.avi")));
  ASSERT_FALSE(video.isEmpty()) << "no test video";
  const QString code = upload(video, "avi", "VIDEO");
  const auto poster = image(QStringLiteral("video_thumb"), code);
  ASSERT_EQ(poster.status, 200) << poster.body.left(200).toStdString();
  const QImage frame = QImage::fromData(poster.body);
  ASSERT_FALSE(frame.isNull());
  // The plain kind keeps the video's own size.
  EXPECT_EQ(frame.size(), QSize(320, 240));
  // The test pattern's bars: not one flat colour.
  EXPECT_NE(frame.pixel(10, 10), frame.pixel(300, 10));
  const auto small = image(QStringLiteral("video_thumb_w128"), code);
  ASSERT_EQ(small.status, 200);
  // The 4:3 shape is kept: 128 * 240 / 320 is 96.
  EXPECT_EQ(QImage::fromData(small.body).size(), QSize(128, 96));
  // Text is no video.
  EXPECT_EQ(image(QStringLiteral("video_thumb"), upload("글", "txt", "DOCUMENT")).status, 404);
}

}  // namespace
