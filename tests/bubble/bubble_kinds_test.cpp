// The bubble's kinds as they are laid out and drawn: long texts behind
// "전체보기", emoji-only texts, pictures that hide the rest, link cards and
// their ground, the time labels, and a room of every kind drawn at the three
// widths (screens/bubble_kinds_<width>.png).

#include "bubble_support.h"

#include "bubble/bubble_attachment.h"
#include "bubble/bubble_paint.h"
#include "bubble/bubble_style.h"
#include "chatroom/chat_room_items.h"
#include "chatroom/chat_room_list_view.h"
#include "support/fake_clock.h"
#include "widgets/profile_thumbnail_defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QTransform>

#include <cstdlib>
#include <functional>

namespace bubble_test {
namespace {

using tixo::bubble::ElementKind;

// Builds short chat lists, turns one message into a bubble with bubbleOf, lays it out with
// layoutBubble and checks the elements that come out; where colour matters it also paints the
// layout and reads pixels back. Lists run from newest to oldest, so index 0 is the latest message
// and a message's neighbours decide its grouping and time label. Where pictures matter, one source
// is handed to both the layout and the painting, since the first needs its sizes and the second
// its pixels. The helpers search a finished layout by kind or by shown text, and a few cases call
// the rule functions directly, without a layout.
int countKind(const tixo::bubble::BubbleLayout& layout, ElementKind kind) {
  return int(std::count_if(layout.elements.begin(), layout.elements.end(),
                           [kind](const tixo::bubble::Element& e) { return e.kind == kind; }));
}

// Compares the whole shown text, not a part of it, and takes the first match. The result points
// into layout.elements, so it is valid while that layout lives unchanged; null means no text
// element shows these words.
const tixo::bubble::Element* textWith(const tixo::bubble::BubbleLayout& layout, const QString& shown) {
  for (const tixo::bubble::Element& e : layout.elements)
    if (e.kind == ElementKind::text && e.text && e.text->shownText() == shown) return &e;
  return nullptr;
}

// Takes the first in element order. Like textWith it returns a pointer into the layout, so the
// layout has to be kept in a variable for as long as the element is used.
const tixo::bubble::Element* firstOf(const tixo::bubble::BubbleLayout& layout, ElementKind kind) {
  for (const tixo::bubble::Element& e : layout.elements)
    if (e.kind == kind) return &e;
  return nullptr;
}

QString lines(int n) {
  // The join puts a break between lines and none after the last, so lines(26) holds 25 breaks and
  // makes exactly 26 lines. A trailing break would shift the folding limit checked below.
  QStringList out;
  for (int i = 1; i <= n; ++i) out << QStringLiteral("%1번째 줄").arg(i);
  return out.join(u'\n');
}

// Draws one layout on a white ground.
QImage draw(const tixo::bubble::BubbleLayout& layout, tixo::bubble::PictureSource* pictures,
            const QString& name) {
  // Fractions of a pixel are cut off. The height is kept at 1 or more because an image without
  // rows is null and cannot be painted on.
  QImage image(int(layout.width), std::max(1, int(layout.height)), QImage::Format_ARGB32_Premultiplied);
  // A new QImage starts with undefined pixels. This opaque pale blue (201, 216, 234) gives
  // see-through parts of a bubble a known colour to blend with.
  image.fill(QColor::fromRgba(0xFFC9D8EA));
  {
    // The inner block ends the painter before the image is saved and returned.
    QPainter p(&image);
    tixo::bubble::PaintContext context;
    // May be null: the layouts made of text alone are drawn without a source.
    context.pictures = pictures;
    tixo::bubble::paintBubble(p, layout, context);
  }
  // The files land beside the test program. No check reads them back; the checks use the returned
  // image.
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
  QDir().mkpath(dir);
  image.save(dir + name + QStringLiteral(".png"));
  return image;
}

class BubbleKinds : public BubbleTest {};

TEST_F(BubbleKinds, ATextOfTwentySixLinesFoldsBehindFullViewAndTwentyFiveDoNot) {
  // The two counts stand on either side of the limit: 25 lines are shown whole, 26 lines show 25
  // and gain the full view text.
  for (const auto& [count, folds] : {std::pair{25, false}, std::pair{26, true}}) {
    const ChatMessageList list{text(QStringLiteral("10"), QStringLiteral("8"), lines(count))};
    const tixo::bubble::VekoChatBubble b = bubbleOf(list, 0, 390);
    const tixo::bubble::BubbleLayout layout = tixo::bubble::layoutBubble(b, {}, 390);
    EXPECT_EQ(layout.isExceedMaxLines, folds) << count;
    EXPECT_EQ(textWith(layout, tixo::bubble::kFullViewText) != nullptr, folds) << count;
    // Stops the case before the index is used: a negative value cast to size_t would become a huge
    // index.
    ASSERT_GE(layout.textElement, 0);
    EXPECT_EQ(layout.elements[std::size_t(layout.textElement)].text->shownLines(), std::min(count, 25));
    draw(layout, nullptr, QStringLiteral("bubble_lines_%1").arg(count));
    if (folds) {
      // Its tap opens the whole text.
      const tixo::bubble::Element* more = textWith(layout, tixo::bubble::kFullViewText);
      EXPECT_EQ(more->action, tixo::bubble::Action::fullView);
    }
  }
}

TEST_F(BubbleKinds, ThreeGrinningFacesAloneHaveNoGroundAndKeepItAsAReply) {
  const QString faces = QString::fromUtf8("😀😀😀");
  ASSERT_TRUE(tixo::bubble::isOnlyEmoji(faces));
  const ChatMessagePtr parent =
      text(QStringLiteral("5"), QStringLiteral("8"), QStringLiteral("점심 뭐 먹을까요?"));
  const ChatMessagePtr alone = text(QStringLiteral("6"), QStringLiteral("9"), faces);
  const ChatMessagePtr reply = text(QStringLiteral("7"), QStringLiteral("9"), faces);
  // A reply names its parent by id, here "5", the id of the message that closes the list below.
  reply->editExtras().parent = QStringLiteral("5");
  // Newest first, so index 0 is the reply and index 1 the faces alone.
  const ChatMessageList list{reply, alone, parent};
  const tixo::bubble::BubbleLayout aloneLayout = tixo::bubble::layoutBubble(bubbleOf(list, 1, 390), {}, 390);
  const tixo::bubble::BubbleLayout replyLayout = tixo::bubble::layoutBubble(bubbleOf(list, 0, 390), {}, 390);
  const tixo::bubble::Element* aloneGround = firstOf(aloneLayout, ElementKind::ground);
  const tixo::bubble::Element* replyGround = firstOf(replyLayout, ElementKind::ground);
  ASSERT_TRUE(aloneGround && replyGround);
  // The ground element is still laid out for faces alone, but fully transparent. Its absence
  // cannot be tested by counting, as it is for a picture message.
  EXPECT_EQ(aloneGround->color.alpha(), 0);
  EXPECT_FALSE(aloneGround->shadow);
  EXPECT_EQ(countKind(aloneLayout, ElementKind::tail), 0);
  EXPECT_EQ(replyGround->color, QColor::fromRgba(tixo::bubble::kOtherBubble));
  EXPECT_EQ(countKind(replyLayout, ElementKind::replyPanel), 1);
  // The faces are drawn at 60 x the scale.
  const tixo::bubble::Element& faceText = aloneLayout.elements[std::size_t(aloneLayout.textElement)];
  EXPECT_EQ(faceText.text->shownText(), faces);
  draw(replyLayout, nullptr, QStringLiteral("bubble_emoji_reply"));
  // In colour: the faces' yellow shows.
  const QRect area = faceText.rect.toAlignedRect();
  const QImage alonePicture = draw(aloneLayout, nullptr, QStringLiteral("bubble_emoji_alone"));
  int yellow = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = alonePicture.pixelColor(x, y);
      // The ground has more blue than red and fails this test, and so does any mix of it with
      // black, grey or white. Glyphs drawn in one dark tone would therefore count nothing.
      if (c.red() > 200 && c.green() > 150 && c.blue() < 100) ++yellow;
    }
  EXPECT_GT(yellow, 100) << "the emoji are not drawn in colour";
}

TEST_F(BubbleKinds, AMessageWithAPictureAndADocumentShowsOnlyThePicture) {
  MemoryPictures pictures;
  pictures.serve(QStringLiteral("https://example.test/photo.png"), solid(640, 480, 0xFF3366CC));
  const ChatMessagePtr m = text(QStringLiteral("11"), QStringLiteral("8"), QStringLiteral("사진"));
  attach(m, QStringLiteral("IMAGE"), QStringLiteral("https://example.test/photo.png"));
  attach(m, QStringLiteral("DOCUMENT"), QStringLiteral("https://example.test/letter.pdf"),
         QStringLiteral("pdf"));
  const ChatMessageList list{m};
  tixo::bubble::BubbleEnv env;
  // The frame's shape checked below comes from the 640 x 480 served above, so the layout needs the
  // source, not just the painter.
  env.pictures = &pictures;
  const tixo::bubble::BubbleLayout layout = tixo::bubble::layoutBubble(bubbleOf(list, 0, 390), env, 390);
  EXPECT_EQ(layout.kind, tixo::bubble::ContentKind::image);
  EXPECT_EQ(countKind(layout, ElementKind::picture), 1);
  EXPECT_EQ(countKind(layout, ElementKind::fileCard), 0);
  EXPECT_EQ(countKind(layout, ElementKind::ground), 0);  // no text bubble
  EXPECT_EQ(textWith(layout, QStringLiteral("사진")), nullptr);
  // The frame takes the picture's shape at the content width.
  const tixo::bubble::Element* picture = firstOf(layout, ElementKind::picture);
  const double W = tixo::bubble::contentWidthFor(390);
  EXPECT_NEAR(picture->rect.width(), W, 0.01);
  // 480 / 640 is 0.75, so a frame 240 wide would be 180 high. Half a pixel of slack is left for
  // rounding.
  EXPECT_NEAR(picture->rect.height(), W * 480 / 640, 0.5);
  EXPECT_EQ(countKind(layout, ElementKind::shareButton), 1);
  draw(layout, &pictures, QStringLiteral("bubble_picture_and_document"));
}

// Pictures that never come: every address fails, as a poster the server
// could not make does.
class NoPictures : public MemoryPictures {
 public:
  Picture picture(const QString& address) override {
    // The address is noted before failing, so that a case can prove the thumbnail was really asked
    // for.
    asked << address;
    return {State::failed, {}};
  }
};

// The centre of an area of an image, where a thumbnail's placeholder lies.
QImage centreOf(const QImage& image, const QRectF& area) {
  const QRect r = area.toAlignedRect();
  // A square of half the shorter side: an area of 100 x 60 gives the middle 30 x 30. Edges,
  // corners and whatever lies near them stay out of the comparison.
  const int side = std::min(r.width(), r.height()) / 2;
  return image.copy(QRect(r.center() - QPoint(side / 2, side / 2), QSize(side, side)));
}

// The mean difference of two pictures of one size, per channel (0 to 255).
double meanDifference(const QImage& a, const QImage& b) {
  const QImage x = a.convertToFormat(QImage::Format_ARGB32);
  const QImage y = b.convertToFormat(QImage::Format_ARGB32);
  // Images that cannot be compared count as wholly different, which fails a check for a small
  // difference. It also keeps the division below away from zero.
  if (x.size() != y.size() || x.isNull()) return 255;
  double sum = 0;
  for (int row = 0; row < x.height(); ++row) {
    for (int col = 0; col < x.width(); ++col) {
      const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  }
  // Three channels per pixel, alpha left out. One pixel of a 10 x 1 image that is off by 30 in red
  // gives 30 / (3 x 10) = 1.
  return sum / (3.0 * x.width() * x.height());
}

// A video whose poster cannot be had shows the video's placeholder (and a
// PDF without its first page the PDF's), never the person's silhouette the
// failed profile pictures show.
TEST_F(BubbleKinds, AFileWithoutItsThumbnailShowsItsKindsPlaceholder) {
  struct Case {
    const char* kind;
    const char* extension;
    bool pdf;
  };
  for (const Case& c : {Case{"VIDEO", "mp4", false}, Case{"DOCUMENT", "pdf", true}}) {
    SCOPED_TRACE(c.kind);
    NoPictures pictures;
    const ChatMessagePtr m = text(QStringLiteral("12"), QStringLiteral("8"), QString());
    attach(m, QString::fromLatin1(c.kind), QStringLiteral("https://example.test/stored.") + c.extension,
           QString::fromLatin1(c.extension));
    const ChatMessageList list{m};
    tixo::bubble::BubbleEnv env;
    env.pictures = &pictures;
    const tixo::bubble::BubbleLayout layout = tixo::bubble::layoutBubble(bubbleOf(list, 0, 390), env, 390);
    const tixo::bubble::Element* thumb = firstOf(layout, ElementKind::fileThumb);
    ASSERT_NE(thumb, nullptr);
    const QImage drawn = draw(layout, &pictures,
                              QStringLiteral("bubble_no_thumbnail_") + QString::fromLatin1(c.kind).toLower());
    // Shows that the placeholder stands in for a picture that was requested and failed, not for
    // one nobody asked for.
    ASSERT_TRUE(pictures.asked.contains(thumb->address));

    // The same area painted with the kind's placeholder, and with the
    // silhouette, where the bubble paints it (a row grows into place, so its
    // cards may be drawn scaled).
    QTransform placed;
    if (thumb->swipes && layout.rowScale != 1) {
      // Qt applies these to a point from last to first: move the origin to zero, scale, move back.
      // The origin itself stays put; with origin x 100 and scale 0.9, x 200 lands on 190.
      placed.translate(layout.scaleOrigin.x(), layout.scaleOrigin.y());
      placed.scale(layout.rowScale, layout.rowScale);
      placed.translate(-layout.scaleOrigin.x(), -layout.scaleOrigin.y());
    }
    const auto paintOver = [&](const std::function<void(QPainter&)>& paint) {
      // Starting from the drawn bubble keeps everything outside the thumbnail equal, so a
      // difference can only come from what is painted over it.
      QImage image = drawn.copy();
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing);  // as the bubble paints
      p.setTransform(placed);
      // Covers the thumbnail already drawn there; otherwise it would show around and through what
      // is painted next.
      p.fillRect(thumb->rect, QColor::fromRgba(0xFFFCFCFE));
      paint(p);
      return image;
    };
    const QImage expected =
        paintOver([&](QPainter& p) { tixo::bubble::paintThumbPlaceholder(p, thumb->rect, c.pdf); });
    const QImage silhouette = paintOver([&](QPainter& p) {
      // At most 64 a side, less in a low card: a height of 60 gives 44.
      const qreal side = std::min<qreal>(64, thumb->rect.height() - 16);
      p.drawImage(QRectF(thumb->rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                  VekoDefault::profile_default());
    });
    // The thumbnail's rectangle is in layout coordinates; the image has to be cut where the scaled
    // card really lies.
    const QRectF area = placed.mapRect(thumb->rect);
    const double toPlaceholder = meanDifference(centreOf(drawn, area), centreOf(expected, area));
    const double toSilhouette = meanDifference(centreOf(drawn, area), centreOf(silhouette, area));
    // The two bounds work together. Below 1 per channel is as good as equal, and above 8 proves
    // that the two pictures differ enough for the first check to mean something.
    EXPECT_LT(toPlaceholder, 1.0);
    EXPECT_GT(toSilhouette, 8.0);
  }
}

TEST_F(BubbleKinds, ALinkCardTakesItsEdgeColourOnlyAboveAlpha250) {
  for (int alpha : {251, 250}) {
    const ChatMessagePtr m =
        text(QStringLiteral("12"), QStringLiteral("8"), QStringLiteral("https://school.example/notice"));
    // A picture with transparent parts: the ground shows through them.
    const QString thumb = QStringLiteral("https://school.example/logo.png");
    m->editExtras().linkdatas.push_back(link(QStringLiteral("가정통신문"),
                                             QStringLiteral("이번 주 안내입니다."),
                                             QStringLiteral("https://www.school.example"), thumb, alpha));
    MemoryPictures pictures;
    // Served with success but fully transparent, so the picture arrives and the ground behind it
    // can still be measured.
    pictures.serve(thumb, solid(320, 180, 0x00000000));
    tixo::bubble::BubbleEnv env;
    env.pictures = &pictures;
    const ChatMessageList list{m};
    const tixo::bubble::BubbleLayout layout = tixo::bubble::layoutBubble(bubbleOf(list, 0, 390), env, 390);
    const tixo::bubble::Element* picture = firstOf(layout, ElementKind::linkPicture);
    ASSERT_NE(picture, nullptr);
    // The limit is strict: 251 keeps the edge colour together with its alpha, 250 already falls
    // back to white.
    const QColor expected = alpha > 250 ? QColor(20, 120, 60, alpha) : QColor(Qt::white);
    EXPECT_EQ(picture->color, expected) << alpha;
    // The footer drops the scheme and "www.".
    EXPECT_NE(textWith(layout, QStringLiteral("school.example")), nullptr);
    // The card carries the status block; the bubble row does not.
    const QImage image = draw(layout, &pictures, QStringLiteral("bubble_link_alpha_%1").arg(alpha));
    // The picture area's corner (outside the placeholder) shows the ground.
    const QRect corner(int(picture->rect.left()) + 20, int(picture->rect.top()) + 6, 6, 4);
    const QColor seen = meanColor(image, corner);
    if (alpha > 250) {
      // At alpha 251 at most 4/255 of what lies beneath shows through, so red stays below 24 and
      // green above 117. The bounds leave room for rounding.
      EXPECT_LT(seen.red(), 60) << "the edge colour is not the ground";
      EXPECT_GT(seen.green(), 90);
    } else {
      // Red is the telling channel: the image's own fill has red 201 and would fail, while its
      // blue of 234 would pass.
      EXPECT_GT(seen.red(), 225);
      EXPECT_GT(seen.blue(), 225);
    }
  }
}

TEST_F(BubbleKinds, TimeLabelsReadTheKoreanClock) {
  // 00:05 and 13:07 in Korea are 15:05 and 04:07 UTC.
  const ChatMessagePtr late = text(QStringLiteral("21"), QStringLiteral("8"), QStringLiteral("밤"),
                                   QStringLiteral("2024-04-29 15:05:00.000Z"));
  const ChatMessagePtr noon =
      text(QStringLiteral("22"), kMe, QStringLiteral("낮"), QStringLiteral("2024-04-30 04:07:00.000Z"));
  const ChatMessageList list{noon, late};
  const tixo::bubble::VekoChatBubble a = bubbleOf(list, 1, 390);
  const tixo::bubble::VekoChatBubble b = bubbleOf(list, 0, 390);
  // Hour 0 reads as 12 and hour 13 as 1. The hour has no leading zero, the minutes keep theirs.
  EXPECT_EQ(a.timeLabel, QStringLiteral("오전 12:05"));
  EXPECT_EQ(b.timeLabel, QStringLiteral("오후 1:07"));
  const tixo::bubble::BubbleLayout la = tixo::bubble::layoutBubble(a, {}, 390);
  const tixo::bubble::BubbleLayout lb = tixo::bubble::layoutBubble(b, {}, 390);
  EXPECT_NE(textWith(la, QStringLiteral("오전 12:05")), nullptr);
  EXPECT_NE(textWith(lb, QStringLiteral("오후 1:07")), nullptr);
  draw(la, nullptr, QStringLiteral("bubble_time_am"));
  draw(lb, nullptr, QStringLiteral("bubble_time_pm"));
  // Two own messages of one minute: only the newer shows the time.
  const ChatMessagePtr first =
      text(QStringLiteral("31"), kMe, QStringLiteral("하나"), QStringLiteral("2024-04-30 04:07:10.000Z"));
  const ChatMessagePtr second =
      text(QStringLiteral("32"), kMe, QStringLiteral("둘"), QStringLiteral("2024-04-30 04:07:40.000Z"));
  // 04:07:10 and 04:07:40 both fall in 13:07 in Korea; seconds do not separate them.
  const ChatMessageList pair{second, first};
  EXPECT_EQ(bubbleOf(pair, 1, 390).timeLabel, tixo::bubble::kNoTimeLabel);
  EXPECT_EQ(bubbleOf(pair, 0, 390).timeLabel, QStringLiteral("오후 1:07"));
}

TEST_F(BubbleKinds, GroupingHidesTheSenderOfFollowingMessages) {
  const ChatMessageList list{
      text(QStringLiteral("43"), QStringLiteral("8"), QStringLiteral("셋"),
           QStringLiteral("2024-04-30 04:09:00.000Z")),
      text(QStringLiteral("42"), QStringLiteral("8"), QStringLiteral("둘"),
           QStringLiteral("2024-04-30 04:09:00.000Z")),
      text(QStringLiteral("41"), QStringLiteral("8"), QStringLiteral("하나"),
           QStringLiteral("2024-04-30 04:08:00.000Z")),
  };
  // Message 42 follows 41 from the same sender, though a minute later, so grouping reaches across
  // the minute. Its time is dropped for another reason: the newer 43 shares its minute, 04:09.
  const tixo::bubble::VekoChatBubble middle = bubbleOf(list, 1, 390);
  EXPECT_TRUE(middle.isSameUserMessage);
  EXPECT_EQ(middle.timeLabel, tixo::bubble::kNoTimeLabel);
  const tixo::bubble::BubbleLayout layout = tixo::bubble::layoutBubble(middle, {}, 390);
  EXPECT_EQ(countKind(layout, ElementKind::avatar), 0);
  EXPECT_EQ(countKind(layout, ElementKind::tail), 0);
  // The newest and the oldest never count as following.
  EXPECT_FALSE(bubbleOf(list, 0, 390).isSameUserMessage);
  EXPECT_FALSE(bubbleOf(list, 2, 390).isSameUserMessage);
  // A temporary layout is fine here because countKind returns a number; a pointer from firstOf
  // would outlive it.
  EXPECT_EQ(countKind(tixo::bubble::layoutBubble(bubbleOf(list, 2, 390), {}, 390), ElementKind::avatar), 1);
}

TEST_F(BubbleKinds, AGifPlaysForTwentySecondsReadingItsTimeAsUtc) {
  // Has to exist before the calls below, which are given a message but no current time.
  tixo::test::FakeClock clock;  // 2024-05-01 00:00:00 UTC
  struct Case {
    const char* time;
    bool plays;
  };
  // Times without a zone are the server's UTC wall clock (read as local
  // time here, nine hours ahead, every GIF would have stopped long ago).
  for (const Case c : {Case{"2024-04-30 23:59:45.000", true}, Case{"2024-04-30 23:59:30.000", false},
                       Case{"2024-04-30 23:59:50.000Z", true}, Case{"", false}, Case{"어제", false}}) {
    const ChatMessagePtr m =
        text(QStringLiteral("80"), QStringLiteral("8"), QStringLiteral("사진"), QString::fromUtf8(c.time));
    // Against the clock's midnight, 23:59:45 is 15 seconds old and plays, while 23:59:30 is 30
    // seconds old and does not. A trailing Z changes nothing, and a word that is no date does not
    // play.
    EXPECT_EQ(tixo::bubble::gifPlayTimeFlagOf(*m), c.plays) << c.time;
  }
}

TEST_F(BubbleKinds, ContentWidthFollowsTheViewWidth) {
  // 300 and 210 both give about 0.619 of the view width. At 1000 that share would be 619, yet the
  // result is 259.96, so the width stops growing at what a view of about 420 gets.
  EXPECT_NEAR(tixo::bubble::contentWidthFor(300), 185.69, 0.01);
  EXPECT_NEAR(tixo::bubble::contentWidthFor(210), 129.98, 0.01);
  EXPECT_NEAR(tixo::bubble::contentWidthFor(1000), 259.96, 0.01);
}

TEST_F(BubbleKinds, LinkCardRulesReadTheRecord) {
  EXPECT_EQ(tixo::bubble::linkFooterText(tixo::Json{{"homepage", "https://www.a.example/x"}}), "a.example/x");
  EXPECT_EQ(tixo::bubble::linkFooterText(tixo::Json{{"homepage", "www.b.example"}}), "b.example");
  // The kind is read from the address's extension in any letter case and returned in capitals.
  EXPECT_EQ(tixo::bubble::linkPictureKind(tixo::Json{{"thumbimage", "https://a.example/logo.Svg"}}), "SVG");
  EXPECT_EQ(tixo::bubble::linkPictureAddress(tixo::Json{{"thumbimage", "file:///etc/passwd"}}), "");
  EXPECT_EQ(tixo::bubble::linkPictureAddress(tixo::Json{{"thumbimage", "javascript:alert(1)"}}), "");
  // One channel given as a string instead of a number voids the whole colour; the other channels
  // are not used on their own.
  EXPECT_FALSE(tixo::bubble::linkEdgeColor(
      tixo::Json{{"image", {{"edge", {{"r", 1}, {"g", 2}, {"b", "3"}, {"a", 255}}}}}}));
  // 257.9 loses its fraction and then keeps its low eight bits: 257 - 256 = 1. It is not clamped
  // to 255.
  EXPECT_EQ(*tixo::bubble::linkEdgeColor(
                tixo::Json{{"image", {{"edge", {{"r", 257.9}, {"g", 2}, {"b", 3}, {"a", 255}}}}}}),
            QColor(1, 2, 3, 255));
}

}  // namespace
}  // namespace bubble_test
