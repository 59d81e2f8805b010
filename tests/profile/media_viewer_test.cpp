// The media viewer: the order of chat items, the start item, the strip's
// offset, the thumbnail code with "=null", the items' default content
// record, and saving: only a whole 200 answer is written, under a name with
// the attachment's extension.

#include "profile/media_viewer.h"
#include "api/download_files.h"
#include "profile/media_viewer_rules.h"
#include "profile/profile_fixture.h"
#include "profile/zoom_view.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

using namespace profile_test;
using namespace tixo::profile::media_viewer_rules;

// Message codes are passed as text, which is what makes the sorting test meaningful. Without a
// thumb argument the thumb_w128 key is left out altogether, which is a different input from a key
// holding an empty string.
Json chatItem(const char* msgcode, const QString& file, const char* thumb = nullptr) {
  Json j{{"file", file.toStdString()}, {"msgcode", msgcode}, {"userinfomation", "김하늘"}};
  if (thumb) j["thumb_w128"] = thumb;
  return j;
}

// Text order would give 100, 12, 9, x. Compared as numbers the codes are 0, 9, 12 and 100, so the
// files come out as z, a, c, d.
TEST(MediaViewerRules, ChatItemsAreSortedByMessageCodeAsNumbers) {
  QList<Json> items{chatItem("12", "c"), chatItem("9", "a"), chatItem("x", "z"), chatItem("100", "d")};
  sortByMessageCode(items);
  QStringList files;
  for (const Json& j : items) files << itemText(j, "file");
  EXPECT_EQ(files, (QStringList{"z", "a", "c", "d"}));  // "x" counts as 0
  // Items without message codes keep the caller's order.
  QList<Json> plain{Json{{"file", "b"}}, Json{{"file", "a"}}};
  sortByMessageCode(plain);
  EXPECT_EQ(itemText(plain[0], "file"), QStringLiteral("b"));
}

// "undefined" stands for no message code, so the given index 1 is kept. A code found in the list
// wins over the given index: "3" sits at position 2 although 0 was passed. An unknown code gives
// -1, which currentIndexFor turns into the last index, 3 - 1 = 2.
TEST(MediaViewerRules, StartPosition) {
  const QList<Json> items{chatItem("1", "a"), chatItem("2", "b"), chatItem("3", "c")};
  EXPECT_EQ(startPosition(items, 1, QStringLiteral("undefined")), 1);
  EXPECT_EQ(startPosition(items, 0, QStringLiteral("3")), 2);
  EXPECT_EQ(startPosition(items, 0, QStringLiteral("77")), -1);
  EXPECT_EQ(currentIndexFor(-1, 3), 2);  // -1 means the last
  EXPECT_EQ(currentIndexFor(1, 3), 1);
}

// Each thumbnail takes 40 units, and the offset centres item i: i x 40 - (w / 2 - 20), held
// between 0 and n x 40 - w. When the strip is narrower than the screen that upper limit is
// negative and wins over 0: for 2 of 5 at width 390 it is 200 - 390 = -190, not the centred -95.
TEST(MediaViewerRules, StripOffsetFormula) {
  struct Case {
    int i, n;
    double w, offset;
    bool jumps;
  };
  const Case cases[] = {
      {0, 30, 390, 0, true},     // clamped at the start
      {15, 30, 390, 425, true},  // 15 x 40 - (195 - 20)
      {29, 30, 390, 810, true},  // clamped at n x 40 - W
      {2, 5, 390, -190, false},  // a strip narrower than the screen: negative, no jump
      {10, 20, 1000, -200, false},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(stripOffset(c.i, c.n, c.w), c.offset) << c.i << "/" << c.n;
    // The second argument is where the strip stands now, here 0. The first case shows that a
    // target inside the range counts as a jump even when the strip is already there.
    EXPECT_EQ(stripJumps(stripOffset(c.i, c.n, c.w), 0, c.n, c.w), c.jumps) << c.i << "/" << c.n;
  }
  // Far from where it is, the strip jumps even outside the range.
  EXPECT_TRUE(stripJumps(-190, 300, 5, 390));
}

TEST(MediaViewerRules, ThumbnailAddressAndCode) {
  const QString file = QStringLiteral("https://h:22319/getimage?usercode=7&type=chat&code=abc123");
  Thumbnail t = thumbnailOf(Json{{"file", file.toStdString()}});
  EXPECT_EQ(t.address, file);
  EXPECT_EQ(t.code, QStringLiteral("abc123"));
  // An empty thumbnail text is treated like a missing one: the address falls back to the file
  // itself.
  t = thumbnailOf(Json{{"file", file.toStdString()}, {"thumb_w128", ""}});
  EXPECT_EQ(t.address, file);
  // Only the null code is replaced, with the code taken from the file address; the rest of the
  // thumbnail address, its type included, stays. A thumbnail with a code of its own, as t9 below,
  // is left as it is.
  t = thumbnailOf(Json{{"file", file.toStdString()},
                       {"thumb_w128", "https://h:22319/getimage?type=chat_thumb_w128&code=null"}});
  EXPECT_EQ(t.address, QStringLiteral("https://h:22319/getimage?type=chat_thumb_w128&code=abc123"));
  EXPECT_EQ(t.code, QStringLiteral("abc123"));
  t = thumbnailOf(
      Json{{"file", file.toStdString()}, {"thumb_w128", "https://h/getimage?type=chat_thumb_w128&code=t9"}});
  EXPECT_EQ(t.address, QStringLiteral("https://h/getimage?type=chat_thumb_w128&code=t9"));
  EXPECT_EQ(t.code, QStringLiteral("t9"));
}

TEST(MediaViewerRules, SettlingWritesTheDefaultRecordAndTheVideoThumbnail) {
  Json image{{"file", "https://h/getimage?type=chat&code=p1"}};
  settleItem(image);
  // This must stop the test on failure: operator[] would add a missing key as null, and value()
  // throws on null.
  ASSERT_TRUE(image.contains("infomation"));
  EXPECT_EQ(image["infomation"].value("content_type", ""), "IMAGE");
  EXPECT_TRUE(image["infomation"]["filename"].is_null());
  Json video{{"file", "https://h/getfile?type=attachment&content_type=VIDEO&code=v1.mp4"},
             {"infomation", {{"content_type", "VIDEO"}, {"filename", "trip.mp4"}}}};
  // settleItem changes the item in place and also returns the strip's address. For a video that
  // address is built from the file's code, v1.mp4, under the type video_thumb_w64, and the same
  // text is stored as thumb_w64.
  const QString strip = settleItem(video);
  EXPECT_TRUE(strip.endsWith(QStringLiteral("/getimage?type=video_thumb_w64&code=v1.mp4")));
  EXPECT_EQ(itemText(video, "thumb_w64"), strip);
  EXPECT_TRUE(isVideo(video));
  // The ending of the code decides, in either letter case.
  EXPECT_TRUE(isGif(Json{{"file", "https://h/getimage?type=chat&code=x.GIF"}}));
  EXPECT_FALSE(isGif(Json{{"file", "https://h/getimage?type=chat&code=x.png"}}));
}

TEST(MediaViewerRules, ZoomBounds) {
  EXPECT_DOUBLE_EQ(doubleTapZoom(1), 2);
  // The upper bound cuts in here: 8 gives 10, not 16.
  EXPECT_DOUBLE_EQ(doubleTapZoom(8), 10);
  EXPECT_DOUBLE_EQ(wheelZoom(1, -100), 2);  // scrolling up zooms in
  EXPECT_DOUBLE_EQ(wheelZoom(1, 5000), 0.2);
}

TEST(MediaViewerRules, SavedNamesAndExtensions) {
  // The server's media addresses have their dots in the host: the extension
  // comes from the attachment's record, its name or the answer's type.
  const Json fromRecord{{"file", "https://api.example.kr:22319/getimage?type=chat&code=x"},
                        {"infomation", {{"extension", ".JPG"}}}};
  // The record's ".JPG" loses its dot and is lowered, so differently written records give one
  // form.
  EXPECT_EQ(savedExtension(fromRecord, QString()), QStringLiteral("jpg"));
  const Json bare{{"file", "https://api.example.kr:22319/getimage?type=chat&code=x"}};
  EXPECT_EQ(savedExtension(bare, QStringLiteral("image/png")), QStringLiteral("png"));
  EXPECT_EQ(savedExtension(bare, QString()), QString());
  EXPECT_EQ(savedExtension(Json{{"file", "/tmp/a/photo.webp"}}, QString()), QStringLiteral("webp"));
  // With no sender the name part goes together with its underscore.
  EXPECT_EQ(proposedSaveName(QString(), QStringLiteral("2024년 5월 1일 am 10시 00분"), QStringLiteral("png")),
            QStringLiteral("Veko_[2024년 5월 1일 am 10시 00분].png"));
  // A slash in the sender's name would split the file name into a folder and a file, so it becomes
  // an underscore.
  EXPECT_EQ(proposedSaveName(QStringLiteral("김/하늘"), QStringLiteral("T"), QStringLiteral("jpg")),
            QStringLiteral("Veko_김_하늘_[T].jpg"));
  // Just the last path part of the code is kept, so the name holds no steps to other folders.
  EXPECT_EQ(shareFileName(Json{{"file", "https://h/getimage?type=chat&code=../../evil"}}),
            QStringLiteral("evil"));
}

class MediaViewerScreen : public ProfileTest {};

TEST_F(MediaViewerScreen, OpensOnTheLastItemWhenTheMessageCodeIsUnknown) {
  // The list is shared between the test and the viewer, which is why both the sorting and the
  // written-back records can be checked through items later on.
  auto items = std::make_shared<QList<Json>>(QList<Json>{chatItem("30", "assets/sample_background2.jpg"),
                                                         chatItem("10", "assets/default_profile.jpg"),
                                                         chatItem("20", "assets/sample_background2.jpg")});
  openMediaViewer(nullptr, items, 0, QStringLiteral("999"));
  ASSERT_EQ(nav_.current().name, QStringLiteral("MediaViewer"));
  // The caller's list itself is in message order now.
  EXPECT_EQ(itemText((*items)[0], "msgcode"), QStringLiteral("10"));
  // The screen is built here from the recorded route's arguments, so the test also covers what
  // openMediaViewer hands over.
  const auto args = tixo::shell::readArgs<tixo::routes::MediaViewerArgs>(nav_.current().args);
  ASSERT_TRUE(args);
  std::unique_ptr<QWidget> screen(MediaViewer::fromArgs(*args));
  auto* viewer = qobject_cast<MediaViewer*>(screen.get());
  ASSERT_NE(viewer, nullptr);
  viewer->resize(390, 800);
  viewer->show();
  EXPECT_EQ(viewer->currentIndex(), 2);
  EXPECT_TRUE(viewer->chatMode());
  EXPECT_EQ(viewer->counterText(), QStringLiteral("3/3"));
  EXPECT_TRUE(viewer->showsStrip());
  // The width of 390 set above enters this value: 3 x 40 - 390 = -270.
  EXPECT_DOUBLE_EQ(viewer->stripTarget(), stripOffset(2, 3, 390));
  EXPECT_EQ(viewer->stripPosition(), 0);  // narrower than the screen: no scroll
  // Every item got its content record written back.
  for (const Json& j : *items) EXPECT_TRUE(j.contains("infomation"));
  viewer->goTo(0);
  EXPECT_EQ(viewer->counterText(), QStringLiteral("1/3"));
  viewer->toggleMenu();
  EXPECT_FALSE(viewer->showsStrip());
}

TEST_F(MediaViewerScreen, OneItemHasNoCounterAndNoStrip) {
  auto items = std::make_shared<QList<Json>>(QList<Json>{Json{{"file", "assets/default_profile.jpg"}}});
  MediaViewer viewer(items, 0);
  viewer.resize(700, 800);
  viewer.show();
  EXPECT_EQ(viewer.counterText(), QString());
  EXPECT_FALSE(viewer.chatMode());
  EXPECT_FALSE(viewer.showsStrip());
  ASSERT_NE(viewer.imagePage(), nullptr);
  EXPECT_EQ(viewer.imagePage()->showing(), ZoomImageView::Showing::picture);
  // A second double tap returns to 1 instead of zooming further in.
  viewer.imagePage()->doubleTap();
  EXPECT_DOUBLE_EQ(viewer.imagePage()->scale(), 2);
  viewer.imagePage()->doubleTap();
  EXPECT_DOUBLE_EQ(viewer.imagePage()->scale(), 1);
}

class MediaSave : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    // The save dialog is replaced by a hook that notes the suggested name and answers with
    // target_. It reads target_ when it is called, so setting the path afterwards is fine.
    tixo::api::dio_helper::setDownloadPlatform(tixo::api::dio_helper::DownloadPlatform{
        [this](QString, QString suggested) -> QCoro::Task<std::optional<QString>> {
          proposed_ = suggested;
          co_return std::optional<QString>(target_);
        },
        {},
        {},
        {}});
    target_ = QDir(dir_.path()).filePath(QStringLiteral("saved.png"));
  }
  void TearDown() override {
    // The hook holds a pointer to this fixture, so it has to go before the fixture does.
    tixo::api::dio_helper::setDownloadPlatform({});
    ProfileTest::TearDown();
  }
  static QByteArray png() {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  }
  QTemporaryDir dir_;
  QString target_;
  // Stays empty until the save dialog is asked for, which lets a test tell that it never was.
  QString proposed_;
};

TEST_F(MediaSave, APictureAnswered404IsNotSavedAndTheUserIsTold) {
  server_.setAnswer("/getimage", FakeAnswer::json(R"({"error":"not_found"})", 404));
  const QString file =
      server_.url("/getimage").toString() + QStringLiteral("?usercode=7&type=chat&code=gone");
  MediaViewer viewer(std::make_shared<QList<Json>>(QList<Json>{chatItem("5", file)}), 0);
  EXPECT_FALSE(run(viewer.saveCurrent()));
  EXPECT_FALSE(QFile::exists(target_));
  EXPECT_TRUE(proposed_.isEmpty()) << "no save dialog for a refused answer";
  // Stops here when nothing was recorded, since first() needs a non-empty list.
  ASSERT_EQ(notices_.size(), 1);
  EXPECT_TRUE(notices_.first().contains(QStringLiteral("저장하지 못했어요")));
  EXPECT_FALSE(viewer.isBusy());
}

TEST_F(MediaSave, AWhole200AnswerIsSavedWithTheExtensionOfItsType) {
  FakeAnswer answer = FakeAnswer::text(png(), 200, "image/png");
  server_.setAnswer("/getimage", answer);
  // Neither the address nor the item names an extension, so png can come only from the answer's
  // content type.
  const QString file = server_.url("/getimage").toString() + QStringLiteral("?usercode=7&type=chat&code=p1");
  MediaViewer viewer(std::make_shared<QList<Json>>(QList<Json>{chatItem("5", file)}), 0);
  EXPECT_TRUE(run(viewer.saveCurrent()));
  QFile saved(target_);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  // Encodes the picture a second time and relies on equal images giving equal bytes.
  EXPECT_EQ(saved.readAll(), png());
  // The hook saves to saved.png whatever is suggested, so the extension is checked on the proposed
  // name, not on the file.
  EXPECT_TRUE(proposed_.endsWith(QStringLiteral("].png"))) << proposed_.toStdString();
  // The sender's name comes from the item's userinfomation field, filled in by chatItem.
  EXPECT_TRUE(QFileInfo(proposed_).fileName().startsWith(QStringLiteral("Veko_김하늘_[")))
      << proposed_.toStdString();
  EXPECT_TRUE(notices_.isEmpty());
}

}  // namespace
