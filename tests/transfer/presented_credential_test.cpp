// Every transfer of a service address is a call of the signed-in user: the
// uploads, the picture caches (thumbnails, the video poster), the room
// files' downloads and the picture probe all present her login credential,
// and the same transfers from another origin present nothing.

#include "transfer_test_support.h"

#include "api/download_files.h"
#include "api/file_cache.h"
#include "api/forever_cache_manager.h"
#include "api/image_probe.h"
#include "api/service_credential.h"
#include "api/upload_files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace transfer_test;
using tixo::api::test::pointApiAt;
using tixo::api::test::run;
using tixo::test::FakeAnswer;
using tixo::test::FakeHttpServer;

constexpr char kCredential[] = "cred-of-the-transfers";

// Runs a transfer to its end; only what reached the server counts here.
template <typename T>
void finish(QCoro::Task<T> task) {
  // A task that ended in an error counts as done too, so a transfer that dislikes the canned reply
  // does not fail the test here.
  auto done = run(std::move(task));
  EXPECT_TRUE(done->done());
}

// Two servers give identical answers and differ just in origin, and pointApiAt names one of them
// as the service. A difference in the Authorization header can therefore come only from the
// address a transfer was given.
class PresentedCredential : public ::testing::Test {
 public:
  void SetUp() override {
    pointApiAt(service.port());
    const QByteArray png = pngBytes(QImage(4, 3, QImage::Format_ARGB32));
    for (FakeHttpServer* s : {&service, &outside}) {
      s->setAnswer("/upload_multiple_content", FakeAnswer::json(R"([{"filename":"a"}])"));
      s->setAnswer("/upload_content", FakeAnswer::json(R"([{"filename":"a"}])"));
      s->setAnswer("/getimage", FakeAnswer::text(png, 200, "image/png"));
      s->setAnswer("/getfile", FakeAnswer::text("%PDF-1.4", 200, "application/pdf"));
    }
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("photo.png")), png));
    // The credential is set outside the fixture object and would outlive it, so TearDown clears it
    // again before another test runs.
    tixo::api::setServiceCredential(QString::fromLatin1(kCredential));
  }
  void TearDown() override { tixo::api::clearServiceCredential(); }

  QString photo() const { return dir.filePath(QStringLiteral("photo.png")); }

  FakeHttpServer service;
  FakeHttpServer outside;  // another origin
  QTemporaryDir dir;
  // A folder of its own means the picture cache starts empty. A cached hit would send no request,
  // and the check for at least one request would fail.
  QTemporaryDir caches;
  // While this member lives it is the installed presenter, so the snack requests of the uploads
  // end here.
  SnackRecorder snack;
};

// Each case is run against the service and, for fetches, once more against the other origin. The
// same transfer must present the credential in the first run and leave it out in the second.
TEST_F(PresentedCredential, EveryTransferOfAServiceAddressPresentsIt) {
  struct Case {
    const char* what;
    // Used twice: to look up the recorded requests, and, through its "/upload" prefix, to tell
    // uploads from fetches. It holds no query, although the fetches add one.
    QByteArray path;
    // Starts the transfer against the given server's address.
    std::function<void(PresentedCredential& t, const FakeHttpServer& at)> transfer;
  };
  const Case cases[] = {
      {"the upload of a message's files", "/upload_multiple_content",
       [](PresentedCredential& t, const FakeHttpServer&) {
         const tixo::Json info = tixo::Json::array({tixo::Json{{"content_type", "IMAGE"},
                                                               {"filename", "photo.png"},
                                                               {"extension", "png"},
                                                               {"identifier", "x"},
                                                               {"filesize", 1}}});
         finish(tixo::api::dio_helper::uploadFiles({t.photo()}, QStringLiteral("chat"), info,
                                                   QStringLiteral("IMAGE")));
       }},
      {"the upload of a profile picture", "/upload_content",
       [](PresentedCredential& t, const FakeHttpServer&) {
         finish(tixo::api::dio_helper::uploadFile(t.photo(), QStringLiteral("user")));
       }},
      {"a member's thumbnail through the picture cache", "/getimage",
       [](PresentedCredential& t, const FakeHttpServer& at) {
         // The cache is a local of the lambda, which works because finish returns only after the
         // task has been run; the task must not outlive the cache.
         ForeverCacheManager cache(t.caches.path());
         finish(cache.getSingleFile(at.url(QStringLiteral("/getimage")).toString() +
                                    QStringLiteral("?type=userthumb&code=7")));
       }},
      {"a video's poster through the general cache", "/getimage",
       [](PresentedCredential&, const FakeHttpServer& at) {
         // This is the shared general cache, not one in the test's folder. The two servers listen
         // on different ports, so the two runs ask for different addresses.
         finish(tixo::api::FileCache::general().getSingleFile(at.url(QStringLiteral("/getimage")).toString() +
                                                              QStringLiteral("?type=video_thumb&code=9")));
       }},
      {"a room file saved to the documents", "/getfile",
       [](PresentedCredential&, const FakeHttpServer& at) {
         finish(tixo::api::dio_helper::downloadAndSaveFile(
             at.url(QStringLiteral("/getfile")).toString() + QStringLiteral("?type=attachment&code=3"),
             QStringLiteral("letter.pdf")));
       }},
      {"the picture probe", "/getimage",
       [](PresentedCredential&, const FakeHttpServer& at) {
         finish(tixo::api::dio_helper::getImageSizeAndEdgeColor(
             at.url(QStringLiteral("/getimage")).toString() + QStringLiteral("?type=chat&code=5")));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The uploads go to the service's own address whatever the case; the
    // fetches follow the address they are given.
    for (FakeHttpServer* at : {&service, &outside}) {
      // Both logs are emptied, so the requests examined below belong to this run alone.
      service.clearRequests();
      outside.clearRequests();
      c.transfer(*this, *at);
      const bool uploads = c.path.startsWith("/upload");
      // "/upload_content" is looked for at the service whatever server the loop has reached, while
      // "/getfile" with the outside server is looked for there.
      const FakeHttpServer& landed = uploads ? service : *at;
      const QList<tixo::test::RecordedRequest> requests = landed.requestsTo(c.path);
      // Without this check a transfer that sent nothing would pass, since the loop below would
      // have no request to examine.
      ASSERT_FALSE(requests.isEmpty());
      for (const auto& r : requests) {
        // Identity is decided by the object's address, as both servers have the same type and the
        // same answers.
        if (&landed == &service) {
          EXPECT_EQ(r.header("Authorization"), QByteArray("Bearer ") + kCredential);
        } else {
          // A null value is asked for, which is stricter than an empty one: the header should be
          // absent, not merely blank.
          EXPECT_TRUE(r.header("Authorization").isNull()) << "presented to another origin";
        }
      }
      // An upload takes no server from the loop, so a second run would only repeat the first.
      if (uploads) break;  // no other origin to try
    }
  }
}

}  // namespace
