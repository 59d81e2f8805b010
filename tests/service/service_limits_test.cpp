// What one request may cost localservice, with its limits set small for
// the test where they matter: a gzip body's unpacked JSON and a body whose
// built JSON would far outgrow its text are counted against the body cap
// before anything is built; a whole-body route refuses an oversized body at
// its head; connections from other addresses leave room for a client; a
// body that drips is cut at its whole time; an honest upload completes
// beside hundreds of slow bodies that fill every place; a PDF page and a
// video's poster of any size are made within the thumbnails' bound, the
// thumbnails' queue is bounded, and member pictures wait in it too.

#include "http/gzip.h"
#include "raw_connection.h"
#include "support/fake_http_server.h"
#include "support/local_service_process.h"
#include "support/loopback_client.h"
#include "support/service_credentials.h"
#include "support/wait.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using tixo::test::FetchResult;

class ServiceLimits : public ::testing::Test {
 protected:
  // The requests go out as a signed-in user: what they cost is measured past
  // the credential's check.
  void start(const QStringList& limits = {}) {
    service_ = std::make_unique<tixo::test::LocalServiceProcess>(data_.path(), false, limits);
    ASSERT_NE(service_->port(), 0) << service_->errors().toStdString();
    credential_ = tixo::test::mintCredential(data_.path(), QStringLiteral("7")).toLatin1();
    ASSERT_FALSE(credential_.isEmpty());
  }
  QNetworkRequest signedIn(const QUrl& address) const {
    QNetworkRequest request(address);
    request.setRawHeader("Authorization", "Bearer " + credential_);
    request.setSslConfiguration(tixo::test::FakeHttpServer::trustingTestCa());
    return request;
  }
  QUrl url(const QString& pathAndQuery) const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(service_->port()).arg(pathAndQuery));
  }
  FetchResult post(const QString& path, const QByteArray& body, const QByteArray& type = "application/json") {
    QNetworkRequest request = signedIn(url(path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, type);
    return tixo::test::fetch(request, "POST", body);
  }
  bool answersStatus() {
    QNetworkRequest request(url(QStringLiteral("/status")));
    request.setSslConfiguration(tixo::test::FakeHttpServer::trustingTestCa());
    return tixo::test::fetch(request).status == 200;
  }

  // Uploads one file as the chat does; the stored name.
  QString upload(const QByteArray& data, const QByteArray& extension, const QByteArray& contentType) {
    const FetchResult answer =
        post(QStringLiteral("/upload_multiple_content"), uploadBody(data, extension, contentType),
             "multipart/form-data; boundary=limitsBoundary3");
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() + "." +
                               extension);
  }
  static QByteArray uploadBody(const QByteArray& data, const QByteArray& extension,
                               const QByteArray& contentType) {
    const QByteArray boundary = "limitsBoundary3";
    const QByteArray name =
        QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() + "." + extension;
    QByteArray body = "--" + boundary + "\r\nContent-Type: application/octet-stream\r\n" +
                      "Content-Disposition: form-data; name=\"file\"; filename=\"" + name + "\"\r\n\r\n" +
                      data + "\r\n";
    for (const auto& [key, value] :
         {std::pair<QByteArray, QByteArray>{"type", "chat"}, {"content_type", contentType}})
      body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + key + "\"\r\n\r\n" + value +
              "\r\n";
    body += "--" + boundary + "--\r\n";
    return body;
  }
  FetchResult image(const QString& type, const QString& code) {
    return tixo::test::fetch(
        signedIn(url(QStringLiteral("/getimage?usercode=7&type=%1&code=%2").arg(type, code))));
  }

  QTemporaryDir data_;
  std::unique_ptr<tixo::test::LocalServiceProcess> service_;
  QByteArray credential_;
};

// A one-page PDF around a content stream written by hand.
QByteArray onePagePdf(const QByteArray& mediaBox, const QByteArray& content) {
  const QList<QByteArray> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [" + mediaBox + "] /Contents 4 0 R /Resources << >> >>",
      "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
  };
  QByteArray pdf = "%PDF-1.4\n";
  QList<qsizetype> offsets;
  for (qsizetype i = 0; i < objects.size(); ++i) {
    offsets << pdf.size();
    pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const qsizetype xref = pdf.size();
  pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const qsizetype at : offsets) pdf += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

// A page that takes a while to draw: many filled curves, one after another.
QByteArray slowPdf(int salt) {
  QByteArray content = "0.2 0.4 0.8 rg\n";
  for (int i = 0; i < 60000; ++i) {
    content += QByteArray::number(i % 500) + ' ' + QByteArray::number((i * 7 + salt) % 800) +
               " m 300 20 10 400 590 830 c 40 700 l h f\n";
  }
  return onePagePdf("0 0 595 842", content);
}

TEST_F(ServiceLimits, GzipAndCostlyJsonBodiesAreRefusedBeforeAnythingIsBuilt) {
  start();
  // 60 MiB of JSON in a gzip body of some tens of KiB.
  QByteArray text = R"({"usercode":"7","groupcode":"all","modifydate":"","pad":[)";
  text.reserve(qsizetype(61) << 20);
  while (text.size() < (qsizetype(60) << 20)) text += "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,";
  text += "0]}";
  const QByteArray bomb = tixo::server::gzipCompress(text, 9);
  ASSERT_LT(bomb.size(), 1 << 20);
  text.clear();
  // Text far below the cap whose built value would far outgrow it.
  const QByteArray nested = QByteArray(4 << 20, '[') + QByteArray(4 << 20, ']');
  // An honest request, gzip-compressed as the client sends it.
  const QByteArray honest =
      tixo::server::gzipCompress(R"({"usercode":"7","groupcode":"all","modifydate":""})");
  struct Case {
    const char* what;
    QByteArray body;
    int status;
  };
  const Case cases[] = {
      {"a gzip body that unpacks past the cap", bomb, 400},
      {"brackets that would cost far more than the cap once built", nested, 400},
      {"the client's own gzip request", honest, 200},
  };
  for (const Case& c : cases) {
    QElapsedTimer clock;
    clock.start();
    const FetchResult answer = post(QStringLiteral("/getroom3Gzip"), c.body);
    EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body.left(200).toStdString();
    EXPECT_LT(clock.elapsed(), 30000) << c.what;
    EXPECT_TRUE(answersStatus()) << c.what;
  }
}

TEST_F(ServiceLimits, AWholeBodyRouteRefusesAnOversizedBodyAtItsHead) {
  start();
  service_test::RawConnection client(service_->port());
  ASSERT_TRUE(client.connected);
  // Plain HTTP on the same port; of the 100 MB body nothing is sent.
  client.socket.write(
      "POST /getroom3Gzip HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
      "Content-Length: 100000000\r\n\r\n");
  EXPECT_TRUE(client.waitClosed());
  EXPECT_TRUE(client.received.startsWith("HTTP/1.1 413 ")) << client.received.toStdString();
}

// Waiting connections from other addresses fill the cap in all; a client
// still gets in at once, not when the head time-out (long here) frees a
// place.
TEST_F(ServiceLimits, ConnectionsFromOtherAddressesLeaveRoomForAClient) {
  start({QStringLiteral("--max-connections"), QStringLiteral("6"), QStringLiteral("--head-timeout-ms"),
         QStringLiteral("600000")});
  std::vector<std::unique_ptr<service_test::RawConnection>> crowd;
  for (int i = 0; i < 12; ++i) {
    crowd.push_back(std::make_unique<service_test::RawConnection>(
        service_->port(), QHostAddress(QStringLiteral("127.0.0.%1").arg(2 + i % 3))));
    ASSERT_TRUE(crowd.back()->connected) << i;
  }
  EXPECT_TRUE(answersStatus());
  int open = 0;
  for (const auto& c : crowd) open += c->socket.state() == QAbstractSocket::ConnectedState ? 1 : 0;
  EXPECT_LE(open, 6);
}

TEST_F(ServiceLimits, ABodyThatDripsIsCutAtItsWholeTime) {
  start({QStringLiteral("--body-timeout-ms"), QStringLiteral("1500")});
  service_test::RawConnection client(service_->port());
  ASSERT_TRUE(client.connected);
  client.socket.write("POST /getroom3Gzip HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n");
  QElapsedTimer clock;
  clock.start();
  while (!client.closed && clock.elapsed() < 60000) {
    client.socket.write(" ");
    // A slow client: a byte at this pace.
    tixo::test::runEventLoopFor(200ms);
  }
  EXPECT_TRUE(client.closed);
  EXPECT_TRUE(client.received.startsWith("HTTP/1.1 408 ")) << client.received.toStdString();
}

TEST_F(ServiceLimits, APdfPageOfAnyShapeRendersWithinTheThumbnailBound) {
  start();
  struct Case {
    const char* what;
    QByteArray mediaBox;
  };
  const Case cases[] = {
      {"a page one point wide and 2000 high", "0 0 1 2000"},
      {"a page 2000 points wide and one high", "0 0 2000 1"},
      {"a page 14400 points square", "0 0 14400 14400"},
  };
  for (const Case& c : cases) {
    const QString code = upload(onePagePdf(c.mediaBox, "0 0 0 rg 0 0 1 1 re f\n"), "pdf", "DOCUMENT");
    const FetchResult answer = image(QStringLiteral("pdf_thumb"), code);
    ASSERT_EQ(answer.status, 200) << c.what << ": " << answer.body.left(200).toStdString();
    const QImage page = QImage::fromData(answer.body);
    ASSERT_FALSE(page.isNull()) << c.what;
    EXPECT_LE(page.width(), 1024) << c.what;
    EXPECT_LE(page.height(), 1024) << c.what;
    EXPECT_GE(std::min(page.width(), page.height()), 1) << c.what;
  }
}

// With one worker and no queue, a second thumbnail asked while the first is
// being made is answered 503 with Retry-After, and made when asked again.
TEST_F(ServiceLimits, ThumbnailsBeyondTheQueueAreAskedToComeBack) {
  start({QStringLiteral("--thumbnail-workers"), QStringLiteral("1"), QStringLiteral("--thumbnail-queue"),
         QStringLiteral("0")});
  const QString first = upload(slowPdf(1), "pdf", "DOCUMENT");
  const QString second = upload(slowPdf(2), "pdf", "DOCUMENT");
  // Both at once, each on a connection of its own.
  std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
  std::vector<QNetworkReply*> replies;
  for (const QString& code : {first, second}) {
    managers.push_back(std::make_unique<QNetworkAccessManager>());
    replies.push_back(managers.back()->get(
        signedIn(url(QStringLiteral("/getimage?usercode=7&type=pdf_thumb&code=%1").arg(code)))));
  }
  ASSERT_TRUE(tixo::test::waitUntil([&] { return replies[0]->isFinished() && replies[1]->isFinished(); }));
  QList<int> statuses;
  QString refused;
  for (size_t i = 0; i < replies.size(); ++i) {
    const int status = replies[i]->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    statuses << status;
    if (status == 503) {
      refused = i == 0 ? first : second;
      EXPECT_TRUE(replies[i]->hasRawHeader("Retry-After"));
    }
  }
  std::sort(statuses.begin(), statuses.end());
  EXPECT_EQ(statuses, (QList<int>{200, 503}));
  ASSERT_FALSE(refused.isEmpty());
  EXPECT_EQ(image(QStringLiteral("pdf_thumb"), refused).status, 200);
}

// 512 connections, the 128 of each of four other addresses, each holding a
// request whose body has stopped after its first byte, fill every place of
// the API (with a grace long enough that the pace never cuts them here):
// honest requests still get in, each in the place of the slowest body,
// and an honest 50 MB upload, which keeps its pace, completes beside them.
TEST_F(ServiceLimits, AnHonestUploadCompletesBesideFiveHundredSlowBodies) {
  start({QStringLiteral("--max-connections"), QStringLiteral("512"),
         QStringLiteral("--max-connections-per-address"), QStringLiteral("128"),
         QStringLiteral("--body-grace-ms"), QStringLiteral("600000"), QStringLiteral("--idle-timeout-ms"),
         QStringLiteral("600000"), QStringLiteral("--body-timeout-ms"), QStringLiteral("600000")});
  std::vector<std::unique_ptr<service_test::RawConnection>> slow;
  for (int i = 0; i < 512; ++i) {
    slow.push_back(std::make_unique<service_test::RawConnection>(
        service_->port(), QHostAddress(QStringLiteral("127.0.0.%1").arg(2 + i / 128))));
    ASSERT_TRUE(slow.back()->connected) << i;
    slow.back()->socket.write(
        "POST /getroom3Gzip HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
        "Content-Length: 1000\r\n\r\n{");
  }
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    return std::all_of(slow.cbegin(), slow.cend(),
                       [](const auto& c) { return c->socket.bytesToWrite() == 0; });
  }));

  QByteArray file(50 << 20, Qt::Uninitialized);
  for (qsizetype i = 0; i < file.size(); ++i) file[i] = char((i * 131) >> 7);
  QNetworkRequest request = signedIn(url(QStringLiteral("/upload_multiple_content")));
  request.setHeader(QNetworkRequest::ContentTypeHeader, "multipart/form-data; boundary=limitsBoundary3");
  QNetworkAccessManager manager;
  std::unique_ptr<QNetworkReply> uploading(manager.post(request, uploadBody(file, "bin", "FILE")));

  int answered = 0;
  for (int i = 0; i < 38; ++i) answered += answersStatus() ? 1 : 0;
  EXPECT_EQ(answered, 38);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return uploading->isFinished(); }));
  EXPECT_EQ(uploading->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200)
      << uploading->readAll().toStdString();
  const FetchResult stored =
      image(QStringLiteral("file"),
            QString::fromLatin1(QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex() + ".bin"));
  EXPECT_EQ(stored.status, 200);
  EXPECT_EQ(stored.body.size(), file.size());
  // Most of the slow bodies are still there: only those that made room went.
  int open = 0;
  for (const auto& c : slow) open += c->closed ? 0 : 1;
  EXPECT_GE(open, 512 - 50);
}

// Makes a video with ffmpeg's own test picture (its codec chosen by the
// file's extension: H.264 in MP4, motion JPEG in AVI); false without ffmpeg.
bool makeVideo(const QString& path, int width, int height, int frames) {
  const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
  if (ffmpeg.isEmpty()) return false;
  const bool jpegs = path.endsWith(QLatin1String(".avi"));
  QProcess make;
  make.start(ffmpeg,
             {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
              QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
              QStringLiteral("-i"), QStringLiteral("testsrc2=size=%1x%2:rate=25").arg(width).arg(height),
              QStringLiteral("-frames:v"), QString::number(frames), QStringLiteral("-c:v"),
              jpegs ? QStringLiteral("mjpeg") : QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
              jpegs ? QStringLiteral("yuvj422p") : QStringLiteral("yuv420p"), path});
  return make.waitForFinished(120000) && make.exitCode() == 0;
}

// A one-frame 8192x8192 video's poster is made at the thumbnail's size, in
// the pipeline (so what leaves it is never the video's own size), within
// the 1024-pixel bound, as honest videos' are at their own (H.264 and motion
// JPEG, whose frames the scaler takes in different formats).
TEST_F(ServiceLimits, AVideoPosterIsMadeAtTheThumbnailsSizeWhateverTheVideo) {
  start();
  QTemporaryDir videos;
  const QString huge = videos.filePath(QStringLiteral("huge.mp4"));
  const QString plain = videos.filePath(QStringLiteral("plain.mp4"));
  const QString jpegs = videos.filePath(QStringLiteral("jpegs.avi"));
  if (!makeVideo(huge, 8192, 8192, 1) || !makeVideo(plain, 640, 360, 25) || !makeVideo(jpegs, 320, 240, 10))
    GTEST_SKIP() << "no ffmpeg to make videos";
  const auto bytesOf = [](const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const QString hugeCode = upload(bytesOf(huge), "mp4", "VIDEO");
  const QString plainCode = upload(bytesOf(plain), "mp4", "VIDEO");
  const QString jpegsCode = upload(bytesOf(jpegs), "avi", "VIDEO");
  struct Case {
    const char* what;
    QString code;
    QString type;
    QSize size;
  };
  const Case cases[] = {
      {"the 8192x8192 frame's poster", hugeCode, QStringLiteral("video_thumb"), QSize(1024, 1024)},
      {"the 8192x8192 frame at 256 wide", hugeCode, QStringLiteral("video_thumb_w256"), QSize(256, 256)},
      {"the honest video's poster", plainCode, QStringLiteral("video_thumb"), QSize(640, 360)},
      {"the honest video at 256 wide", plainCode, QStringLiteral("video_thumb_w256"), QSize(256, 144)},
      {"a motion JPEG video's poster", jpegsCode, QStringLiteral("video_thumb"), QSize(320, 240)},
      {"a motion JPEG video at 128 wide", jpegsCode, QStringLiteral("video_thumb_w128"), QSize(128, 96)},
  };
  for (const Case& c : cases) {
    const FetchResult answer = image(c.type, c.code);
    ASSERT_EQ(answer.status, 200) << c.what << ": " << answer.body.left(200).toStdString();
    const QImage poster = QImage::fromData(answer.body);
    EXPECT_EQ(poster.size(), c.size) << c.what;
    // The test picture's bars and gradients: not one flat colour.
    EXPECT_NE(poster.pixel(poster.width() / 8, poster.height() / 4),
              poster.pixel(poster.width() * 7 / 8, poster.height() / 4))
        << c.what;
  }
}

// With one worker and no queue, a member picture's copy waits for the
// thumbnails' pool as every thumbnail does (503 with Retry-After while a
// slow one is being made): it is never made on the service's own thread.
// Made, it is at most 256 pixels a side; a small picture is served as it is.
TEST_F(ServiceLimits, MemberPicturesAreScaledOnTheThumbnailPool) {
  start({QStringLiteral("--thumbnail-workers"), QStringLiteral("1"), QStringLiteral("--thumbnail-queue"),
         QStringLiteral("0")});
  const auto png = [](int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(63, 124, 133));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
  };
  const QString pdf = upload(slowPdf(3), "pdf", "DOCUMENT");
  const QString large = upload(png(3000, 2000), "png", "IMAGE");
  const QByteArray smallBytes = png(200, 100);
  const QString small = upload(smallBytes, "png", "IMAGE");
  std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
  std::vector<QNetworkReply*> replies;
  for (const QString& query :
       {QStringLiteral("type=pdf_thumb&code=") + pdf, QStringLiteral("type=userthumb&code=") + large}) {
    managers.push_back(std::make_unique<QNetworkAccessManager>());
    replies.push_back(managers.back()->get(signedIn(url(QStringLiteral("/getimage?usercode=7&") + query))));
  }
  ASSERT_TRUE(tixo::test::waitUntil([&] { return replies[0]->isFinished() && replies[1]->isFinished(); }));
  QList<int> statuses;
  for (QNetworkReply* reply : replies)
    statuses << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  std::sort(statuses.begin(), statuses.end());
  EXPECT_EQ(statuses, (QList<int>{200, 503}));

  const FetchResult copy = image(QStringLiteral("userthumb"), large);
  ASSERT_EQ(copy.status, 200);
  const QImage made = QImage::fromData(copy.body);
  EXPECT_EQ(made.width(), 256);
  EXPECT_NEAR(made.height(), 171, 1);
  const FetchResult asItIs = image(QStringLiteral("userthumb"), small);
  ASSERT_EQ(asItIs.status, 200);
  EXPECT_EQ(asItIs.body, smallBytes);
}

}  // namespace
