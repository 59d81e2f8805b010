// The video player page: the demo's video arrives through the file cache,
// is copied into the documents folder and plays with Qt Multimedia's FFmpeg
// backend; the copy never replaces another file of the same name.

#include "profile/video_player.h"
#include "foundation/folders.h"
#include "profile/profile_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTemporaryDir>

namespace {

using namespace profile_test;

// Checks where a downloaded video is stored, which media backend is chosen, and that the player
// page carries a video from a fake server to moving pictures. The page test reads the built video
// here, serves it, and compares the stored copy by size. An unreadable file comes back as an empty
// array, which stops that test before it serves anything. The backend choice lives in a
// process-wide environment variable, so the order of the calls that set it matters.
QByteArray demoVideo() {
  QFile f(QStringLiteral(TIXO_BINARY_DIR "/demo_media/class_video.mp4"));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(VideoCopy, ASameSizedCopyIsReusedAnyOtherFileKeepsItsName) {
  QTemporaryDir dir;
  // Nothing has this name yet, so the plain name is free.
  EXPECT_EQ(tixo::profile::profile_media::videoCopyPath(dir.path(), QStringLiteral("trip.mp4"), 10),
            dir.filePath("trip.mp4"));
  QFile held(dir.filePath(QStringLiteral("trip.mp4")));
  ASSERT_TRUE(held.open(QIODevice::WriteOnly));
  held.write(QByteArray(10, 'x'));
  // Closing flushes QFile's buffer; without it the 10 bytes might not count in the size on disk
  // that the next calls look at.
  held.close();
  EXPECT_EQ(tixo::profile::profile_media::videoCopyPath(dir.path(), QStringLiteral("trip.mp4"), 10),
            dir.filePath("trip.mp4"));
  // 11 bytes wanted against 10 held means another file, so the number goes in before the
  // extension.
  EXPECT_EQ(tixo::profile::profile_media::videoCopyPath(dir.path(), QStringLiteral("trip.mp4"), 11),
            dir.filePath("trip (1).mp4"));
  // Folder parts of a served name are dropped: what is left is trip.mp4 with 10 bytes, which
  // matches the held file again.
  EXPECT_EQ(tixo::profile::profile_media::videoCopyPath(dir.path(), QStringLiteral("../../etc/trip.mp4"), 10),
            dir.filePath("trip.mp4"));
}

TEST(MediaBackend, FFmpegUnlessTheUserChoseOne) {
  qunsetenv("QT_MEDIA_BACKEND");
  tixo::profile::profile_media::chooseMediaBackend();
  EXPECT_EQ(qgetenv("QT_MEDIA_BACKEND"), QByteArray("ffmpeg"));
  qputenv("QT_MEDIA_BACKEND", "gstreamer");
  tixo::profile::profile_media::chooseMediaBackend();
  EXPECT_EQ(qgetenv("QT_MEDIA_BACKEND"), QByteArray("gstreamer"));
  // A value already set is kept, so leaving "gstreamer" here would carry over to the playing test
  // in the same process.
  qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

class VideoPlayer : public ProfileTest {};

TEST_F(VideoPlayer, TheDemoVideoDownloadsIntoTheDocumentsAndPlays) {
  // Needed before the first QMediaPlayer exists, and repeated here so that this test can run
  // alone.
  tixo::profile::profile_media::chooseMediaBackend();
  const QByteArray video = demoVideo();
  ASSERT_FALSE(video.isEmpty()) << "the build makes the demo video with ffmpeg";
  server_.setAnswer("/getfile", FakeAnswer::text(video, 200, "video/mp4"));
  const QString address =
      server_.url("/getfile").toString() + QStringLiteral("?type=attachment&content_type=VIDEO&code=v1.mp4");
  pooled("20", "이서준", "2");
  Json item{{"file", address.toStdString()},
            {"infomation", {{"content_type", "VIDEO"}, {"filename", "체험학습.mp4"}}},
            {"usercode", "20"},
            {"userinfomation", "someone"},
            {"utctime", "2024-05-01 01:00:00.000Z"}};
  VideoPlayerScreen page(item, true);
  page.resize(700, 600);
  page.show();
  EXPECT_EQ(page.senderName(), QStringLiteral("이서준"));  // the pool's name wins
  // The copy is read without another wait below, so the player may appear only once the file is
  // complete.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return page.player() != nullptr; }));
  const QString copy = QDir(tixo::platform::documentsDir()).filePath(QStringLiteral("체험학습.mp4"));
  EXPECT_EQ(page.localPath(), copy);
  QFile saved(copy);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.size(), video.size());
  // The playing state can come before any picture is decoded, so the frame count is asked for too.
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    return page.player()->playbackState() == QMediaPlayer::PlayingState && page.frameView()->frameCount() > 3;
  })) << "state "
      << int(page.player()->playbackState()) << " error " << page.player()->errorString().toStdString()
      << " frames " << page.frameView()->frameCount() << " position " << page.player()->position()
      << " status " << int(page.player()->mediaStatus()) << " video " << page.player()->hasVideo();
  // Qt gives the duration in milliseconds: more than 5 seconds.
  EXPECT_GT(page.player()->duration(), 5000);
  EXPECT_FALSE(page.frameView()->lastFrame().isNull());
  EXPECT_TRUE(page.hasTopBar());
}

}  // namespace
