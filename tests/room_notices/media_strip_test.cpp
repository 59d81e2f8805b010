// The media strips: what a tile shows, where a tap goes on desktops and
// elsewhere, column-by-column filling, and the wheel moving a strip
// sideways only with Shift or Control held.

#include "chatroom/room_media_strips.h"

#include "models/model_chat_message.h"
#include "platform/file_manager.h"
#include "platform/system_launcher.h"
#include "state/veko_interface_provider.h"
#include "support/fake_clock.h"
#include "support/wait.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

using namespace tixo::chatroom;

// Builds n items with message codes 100, 101 and so on. Item 0 gets an empty thumbnail on purpose,
// so a strip has to cope with a missing one. The kind goes only into content_type; the file
// address says VIDEO whatever the kind.
MediaItems items(int n, const char* kind = "IMAGE") {
  auto list = std::make_shared<QList<tixo::Json>>();
  for (int i = 0; i < n; ++i) {
    list->append(tixo::Json{
        {"msgcode", std::to_string(100 + i)},
        {"file", "https://h/getfile?type=attachment&content_type=VIDEO&code=v" + std::to_string(i) + ".mp4"},
        {"thumb_w128", i == 0 ? "" : "https://h/getimage?type=chat_thumb_w128&code=t" + std::to_string(i)},
        {"infomation", {{"content_type", kind}}}});
  }
  return list;
}

TEST(MediaStrips, PictureTilesPreferTheThumbnail) {
  MediaStripArgs a;
  a.items = items(3);
  MediaStrip strip(a);
  // Tile 0 has no thumbnail, so its address falls back to the file itself.
  EXPECT_EQ(strip.tileAddress(0),
            QStringLiteral("https://h/getfile?type=attachment&content_type=VIDEO&code=v0.mp4"));
  EXPECT_EQ(strip.tileAddress(1), QStringLiteral("https://h/getimage?type=chat_thumb_w128&code=t1"));
}

TEST(MediaStrips, TilesFillColumnByColumn) {
  MediaStripArgs a;
  a.items = items(5);
  a.rowCount = 2;
  MediaStrip strip(a);
  // With two rows, tiles 0 and 1 share the first column, one above the other, and tile 2 opens the
  // second column. Filling row by row would put tile 1 to the right of tile 0 and fail here.
  EXPECT_EQ(strip.tileRect(0).x(), strip.tileRect(1).x());
  EXPECT_LT(strip.tileRect(0).y(), strip.tileRect(1).y());
  EXPECT_GT(strip.tileRect(2).x(), strip.tileRect(1).x());
}

TEST(MediaStrips, VideoTapsGoToTheAttachmentOnDesktopsAndTheViewerElsewhere) {
  for (bool desktop : {true, false}) {
    int attachments = 0;
    QString viewerAt;
    MediaStripArgs a;
    a.kind = StripKind::videos;
    a.items = items(2, "VIDEO");
    a.desktop = desktop;
    a.onOpenAttachment = [&](const tixo::Json&) { ++attachments; };
    a.onOpenMedia = [&](const MediaItems&, const QString& code) { viewerAt = code; };
    MediaStrip strip(a);
    // The item holds type=chat_thumb_w128, so a strip of videos has to rewrite the address to ask
    // for the video thumbnail of the same code, t1.
    EXPECT_TRUE(strip.tileAddress(1).endsWith(QStringLiteral("type=video_thumb_w128&code=t1")));
    strip.tapTile(1);
    EXPECT_EQ(attachments, desktop ? 1 : 0);
    // The viewer is handed the message code of the tapped tile, 101 for tile 1. On a desktop it is
    // not called, so the string stays empty.
    EXPECT_EQ(viewerAt, desktop ? QString() : QStringLiteral("101"));
  }
}

TEST(MediaStrips, TheWheelMovesTheStripSidewaysOnlyWithShiftOrControl) {
  MediaStripArgs a;
  a.items = items(60);
  MediaStrip strip(a);
  strip.resize(200, 80);
  strip.show();
  QApplication::processEvents();
  QScrollBar* bar = strip.horizontalScrollBar();
  // Sixty tiles must overflow the 200 pixel width. Without a scroll range the bar could not move
  // and the checks below would prove nothing.
  ASSERT_GT(bar->maximum(), 0);
  const auto wheel = [&](Qt::KeyboardModifiers held) {
    // One wheel notch, given as an angle of -120 with no pixel delta. It is sent straight to the
    // viewport, so the bar has its new value as soon as sendEvent returns.
    QWheelEvent event(QPointF(10, 10), strip.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, held, Qt::NoScrollPhase, false);
    QApplication::sendEvent(strip.viewport(), &event);
    return event.isAccepted();
  };
  bar->setValue(200);
  // A plain wheel turn must stay unaccepted, since Qt passes an ignored wheel event on to the
  // parent widget, which can then scroll.
  EXPECT_FALSE(wheel(Qt::NoModifier));
  EXPECT_EQ(bar->value(), 200);
  EXPECT_TRUE(wheel(Qt::ControlModifier));
  // The notch is added to the bar's value: 200 - 120 = 80. The next one would give -40, which the
  // bar's minimum holds at 0.
  EXPECT_EQ(bar->value(), 80);
  EXPECT_TRUE(wheel(Qt::ShiftModifier));
  EXPECT_EQ(bar->value(), 0);
}

TEST(MediaStrips, TheDocumentCardsFileLocationShowsTheSavedFileInItsFolder) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("가정통신문.pdf"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
  }
  ChatMessage::Init init;
  init.code = QStringLiteral("100");
  auto saved = std::make_shared<ChatMessage>(init);
  // The message has code 100, the same as the card's item, and that is how the card can find the
  // saved file's path.
  saved->editExtras().cachedFilePath = path;
  VEKO_INTERFACE_INSTANCE().messagePool.append(saved);
  // Both fakes live on the stack and are registered by address, so they are taken out again at the
  // end, before they are destroyed.
  tixo::platform::FakeFileManager files;
  tixo::platform::setFileManager(&files);
  tixo::platform::FakeSystemLauncher launcher;
  tixo::platform::setSystemLauncher(&launcher);

  MediaStripArgs a;
  a.kind = StripKind::documents;
  a.items = items(1, "DOCUMENT");
  a.tileExtent = 130;
  a.desktop = true;
  int opened = 0;
  a.onOpenAttachment = [&](const tixo::Json&) { ++opened; };
  MediaStrip strip(a);
  strip.resize(390, 150);
  strip.show();
  QApplication::processEvents();
  ASSERT_TRUE(strip.showsFileLocation(0));
  // "파일위치" at the foot of the card.
  const QRectF tile = strip.tileRect(0);
  // The click lands 30 pixels above the card's lower edge, in the middle, where the location label
  // is drawn. A change to the card's layout can move the label away from this point.
  QTest::mouseClick(strip.widget(), Qt::LeftButton, Qt::NoModifier,
                    QPointF(tile.center().x(), tile.bottom() - 30).toPoint());
  EXPECT_TRUE(tixo::test::waitUntil([&] { return !files.revealed.isEmpty(); }));
  EXPECT_EQ(files.revealed, QStringList{path});
  // The label lies inside the card, so its click must not also count as a tap that opens the
  // attachment.
  EXPECT_EQ(opened, 0);
  EXPECT_TRUE(launcher.launched.isEmpty()) << "a folder address went to the web launcher";

  tixo::platform::setSystemLauncher(nullptr);
  tixo::platform::setFileManager(nullptr);
  // The message pool is shared by the whole process, so the message is removed to keep it out of
  // later tests.
  VEKO_INTERFACE_INSTANCE().messagePool.removeAll(saved);
}

TEST(MediaStrips, ADocumentCardsTimeIsAKoreanDayOnAMachineInUtc) {
  const QByteArray zone = qgetenv("TZ");
  setenv("TZ", "UTC", 1);
  // The C library takes up a changed TZ when tzset is called, so it follows the setenv both here
  // and at the end.
  tzset();
  // 08:30 on 5 March in Korea, 23:30 on the 4th on this machine.
  tixo::test::FakeClock clock(tixo::DateTime::utc(2024, 3, 4, 23, 30)->microsecondsSinceEpoch());
  MediaStripArgs a;
  a.kind = StripKind::documents;
  a.items = items(3, "DOCUMENT");
  (*a.items)[0]["time"] = "2024-03-04 23:29:00.000Z";  // a minute ago
  (*a.items)[1]["time"] = "2024-03-04 15:00:00.000Z";  // midnight in Korea
  (*a.items)[2]["time"] = "2024-03-03 23:00:00.000Z";  // yesterday's 08:00
  MediaStrip strip(a);
  // Korea is nine hours ahead of UTC: 23:29 becomes 08:29 and 15:00 becomes midnight, both on 5
  // March, today by the Korean calendar, so the time is shown. 23:00 on the 3rd becomes 08:00 on
  // the 4th, an earlier day, so the date is shown. Counting days in UTC would put the first two on
  // the 4th as well, and print 23:29 as an evening time.
  EXPECT_EQ(strip.cardTimeText(0), QStringLiteral("오전 08:29"));
  EXPECT_EQ(strip.cardTimeText(1), QStringLiteral("오전 12:00"));
  EXPECT_EQ(strip.cardTimeText(2), QStringLiteral("03. 04"));
  setenv("TZ", zone.constData(), 1);
  tzset();
}

}  // namespace
