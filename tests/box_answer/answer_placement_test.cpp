// One rule for an answer's text on the screen and on paper: a table of items
// (kinds, sizes, alignments, font scales, page scales, editable or in
// review) drawn by their fill-in control over a page shown at a scale, and
// exported onto a PDF page that QtPdf renders at the same pixel width. The
// ink of the text stands at the same place in both, and the text of a
// centred item is centred on it. Beside it, an answered application page on
// screen and in its export, saved as pictures to look at.

#include "box_answer_support.h"

#include "box/answer/box_answer_pdf.h"
#include "box/editor/box_templates.h"
#include "box/model/box_answer_layout.h"

#include <QBuffer>
#include <QPageSize>
#include <QPdfDocument>
#include <QPdfWriter>

#include <climits>
#include <cmath>

using namespace box_answer_test;

namespace {

constexpr QSizeF kA4(595, 842);

// The first page of the PDF rendered that many pixels wide, on white.
QImage renderedPage(const QByteArray& pdf, int width) {
  QByteArray bytes = pdf;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QPdfDocument doc;
  doc.load(&buffer);
  EXPECT_EQ(doc.status(), QPdfDocument::Status::Ready);
  const QSizeF points = doc.pagePointSize(0);
  const int height = int(std::lround(width * points.height() / points.width()));
  const QImage drawn = doc.render(0, QSize(width, height));
  QImage white(drawn.size(), QImage::Format_RGB32);
  white.fill(Qt::white);
  QPainter p(&white);
  p.drawImage(0, 0, drawn);
  return white;
}

// The bounding box of the dark pixels (black text, never the frames' blue
// or grey) inside the area, in pixels; empty when there are none.
QRectF inkOf(const QImage& image, const QRect& area) {
  const QRect r = area.intersected(image.rect());
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qGray(image.pixel(x, y)) < 110) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return QRectF();
  return QRectF(QPointF(left, top), QPointF(right + 1, bottom + 1));
}

QRectF scaled(const QRectF& r, double k) { return QRectF(r.topLeft() * k, r.size() * k); }

struct Case {
  const char* type;
  const char* align;
  QRectF at;  // page units
  double fontScale;
  const char* value;
  double scale;  // shown page width / 1280
  bool editable;
};

std::string describe(const Case& c) {
  return std::string(c.type) + " " + c.align + " fontscale " + std::to_string(c.fontScale) + " at scale " +
         std::to_string(c.scale) + (c.editable ? " editable" : " in review");
}

MovableBoxDataPtr itemOf(const Case& c) {
  MovableBoxDataPtr it = item(QString::fromLatin1(c.type), QStringLiteral("항목"), c.at);
  it->align = QString::fromLatin1(c.align);
  it->fontScale = c.fontScale;
  it->bNecessity = false;
  it->value = std::string(c.value);
  if (it->type == QLatin1String("list")) it->listItems = {tixo::Json{{"name", c.value}, {"value", true}}};
  if (it->type == QLatin1String("format")) it->formatCode = QStringLiteral("${value1}");
  return it;
}

// The ink of the item's text on screen and in the export, in page units.
struct Inks {
  QRectF screen;
  QRectF paper;
};

Inks inksOf(const Case& c, const QString& picture) {
  holder().setDocument(nullptr, false, false);
  const MovableBoxDataPtr it = itemOf(c);
  Page page(int(std::lround(1280 * c.scale)));
  BoxInputItem_static* control = page.add(it, c.editable, !c.editable);
  page.show();
  QApplication::processEvents();
  // No text cursor in the picture: the field is filled in, not being typed in.
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  QApplication::processEvents();
  const QImage screen = page.grab().toImage();
  const double px = page.width() / 1280.0;
  Inks out;
  out.screen = scaled(inkOf(screen, control->geometry()), 1 / px);

  const tixo::box::box_answer_pdf::Result pdf = tixo::box::box_answer_pdf::drawAnswers(blankPdf(kA4), {*it});
  EXPECT_TRUE(pdf.ok()) << pdf.error.toStdString();
  const QImage paper = renderedPage(pdf.pdf, page.width());
  const QRect itemPixels = scaled(c.at, px).toAlignedRect().adjusted(-2, -2, 2, 2);
  out.paper = scaled(inkOf(paper, itemPixels), 1 / px);
  if (!picture.isEmpty()) {
    screen.copy(itemPixels.adjusted(-10, -10, 10, 10))
        .save(screenDir() + QLatin1Char('/') + picture + QStringLiteral("_screen.png"));
    paper.copy(itemPixels.adjusted(-10, -10, 10, 10))
        .save(screenDir() + QLatin1Char('/') + picture + QStringLiteral("_pdf.png"));
  }
  return out;
}

TEST(AnswerPlacement, TheScreenAndTheExportPutTheTextAtOnePlaceAndSize) {
  signInMember();
  const QList<Case> cases{
      {"text", "CENTER", {100, 200, 300, 40}, 1.0, "홍길동", 0.5, false},
      {"text", "CENTER", {100, 200, 300, 40}, 1.0, "홍길동", 0.8, true},
      {"text", "CENTER_LEFT", {60, 120, 320, 48}, 1.0, "Kim 길동", 0.8, true},
      {"text", "TOP_RIGHT", {400, 300, 260, 60}, 1.5, "끝", 0.6, false},
      {"number", "BOTTOM_LEFT", {200, 500, 200, 50}, 0.8, "12345", 1.0, true},
      {"phone", "BOTTOM_RIGHT", {300, 400, 320, 44}, 1.0, "010-1234-5678", 0.45, false},
      {"text", "TOP_CENTER", {80, 600, 360, 44}, 1.2, "가운데 위", 0.7, true},
      {"text", "BOTTOM_CENTER", {80, 600, 360, 50}, 1.0, "가운데 아래", 0.7, false},
      // A text item 64 units high or more takes lines.
      {"text", "CENTER", {100, 200, 400, 120}, 1.2, "가나다 라마", 0.7, true},
      {"text", "TOP_LEFT", {100, 200, 400, 100}, 1.0, "첫째", 0.8, false},
      {"text", "BOTTOM_RIGHT", {100, 200, 400, 100}, 1.0, "마지막", 0.5, true},
      // The kinds the control draws itself.
      {"format", "CENTER", {100, 300, 300, 40}, 1.0, "2024학년도", 0.5, false},
      {"list", "CENTER_LEFT", {100, 300, 300, 40}, 1.0, "사과", 0.6, false},
      {"date", "CENTER_RIGHT", {100, 300, 300, 40}, 1.0, "2024-03-05 00:00:00.000", 0.6, true},
  };
  for (qsizetype k = 0; k < cases.size(); ++k) {
    const Case& c = cases.at(k);
    SCOPED_TRACE(describe(c));
    const Inks ink = inksOf(c, k < 3 ? QStringLiteral("answer_placement_%1").arg(k) : QString());
    ASSERT_FALSE(ink.screen.isEmpty()) << "no text on screen";
    ASSERT_FALSE(ink.paper.isEmpty()) << "no text in the export";
    // A pixel and a half on either side, and a unit for the rounding.
    const double tolerance = 1.5 / c.scale + 1;
    EXPECT_NEAR(ink.screen.left(), ink.paper.left(), tolerance);
    EXPECT_NEAR(ink.screen.right(), ink.paper.right(), tolerance);
    EXPECT_NEAR(ink.screen.top(), ink.paper.top(), tolerance);
    EXPECT_NEAR(ink.screen.bottom(), ink.paper.bottom(), tolerance);
    // Both inside the item.
    EXPECT_TRUE(c.at.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(ink.screen));
    EXPECT_TRUE(c.at.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(ink.paper));
    // The glyphs are about as high as the font is large (Hangul and digits
    // fill most of the em).
    const double size = tixo::box::model::box_answer_layout::fontSize(c.fontScale, 1);
    EXPECT_GT(ink.screen.height(), 0.55 * size);
    EXPECT_LT(ink.screen.height(), 1.1 * size);
    const Qt::Alignment a = tixo::box::model::box_answer_layout::alignmentOf(QString::fromLatin1(c.align));
    for (const QRectF& r : {ink.screen, ink.paper}) {
      if (a & Qt::AlignHCenter) {
        EXPECT_NEAR(r.center().x(), c.at.center().x(), tolerance);
      }
      if (a & Qt::AlignLeft) {
        EXPECT_NEAR(r.left(), c.at.left() + 1, tolerance + 0.1 * size);
      }
      if (a & Qt::AlignRight) {
        EXPECT_NEAR(r.right(), c.at.right() - 1, tolerance + 0.1 * size);
      }
      // Centred on the item's middle, within the glyphs' own offset from the
      // line's middle.
      if (a & Qt::AlignVCenter) {
        EXPECT_NEAR(r.center().y(), c.at.center().y(), tolerance + 0.2 * size);
      }
      if (a & Qt::AlignTop) {
        EXPECT_LT(r.top() - c.at.top(), tolerance + 0.45 * size);
      }
      if (a & Qt::AlignBottom) {
        EXPECT_LT(c.at.bottom() - r.bottom(), tolerance + 0.45 * size);
      }
    }
  }
}

TEST(AnswerPlacement, TheRoomIsTheItemLessOneUnitAtAnyScale) {
  MovableBoxData it;
  it.type = QStringLiteral("text");
  it.px = 100;
  it.py = 200;
  it.width = 300;
  it.height = 40;
  it.fontScale = 1.5;
  for (double s : {0.25, 0.5, 1.0, 2.0}) {
    const tixo::box::model::box_answer_layout::AnswerText t =
        tixo::box::model::box_answer_layout::answerText(it, s);
    EXPECT_DOUBLE_EQ(t.fontSize, 30 * s);
    EXPECT_DOUBLE_EQ(t.room.left(), 101 * s);
    EXPECT_DOUBLE_EQ(t.room.top(), 201 * s);
    EXPECT_DOUBLE_EQ(t.room.width(), 298 * s);
    EXPECT_DOUBLE_EQ(t.room.height(), 38 * s);
    // The PDF export asks the same rule.
    const tixo::box::model::box_answer_layout::AnswerText pdf = tixo::box::box_answer_pdf::textBox(it, s);
    EXPECT_EQ(pdf.room, t.room);
    EXPECT_EQ(pdf.fontSize, t.fontSize);
  }
  // A block taller than the room starts at its top, a line wider than it at
  // its left; a shorter one stands by the alignment.
  tixo::box::model::box_answer_layout::AnswerText t;
  t.room = QRectF(10, 20, 100, 40);
  t.alignment = Qt::AlignRight | Qt::AlignBottom;
  EXPECT_DOUBLE_EQ(tixo::box::model::box_answer_layout::blockTop(t, 10), 50);
  EXPECT_DOUBLE_EQ(tixo::box::model::box_answer_layout::blockTop(t, 60), 20);
  EXPECT_DOUBLE_EQ(tixo::box::model::box_answer_layout::lineLeft(t, 30), 80);
  EXPECT_DOUBLE_EQ(tixo::box::model::box_answer_layout::lineLeft(t, 130), 10);
  t.alignment = Qt::AlignCenter;
  EXPECT_DOUBLE_EQ(tixo::box::model::box_answer_layout::blockTop(t, 10), 35);
  EXPECT_DOUBLE_EQ(tixo::box::model::box_answer_layout::lineLeft(t, 30), 45);
  EXPECT_FALSE(tixo::box::model::box_answer_layout::wraps(it));
  it.height = 64;
  EXPECT_TRUE(tixo::box::model::box_answer_layout::wraps(it));
}

// The application form's first page, answered, on screen and in its export:
// every answered text item's ink stands at one place in both.
TEST(AnswerPlacement, AnAnsweredPageReadsTheSameOnScreenAndInItsExport) {
  signInMember();
  holder().setDocument(nullptr, false, false);
  ASSERT_TRUE(holder().loadBoxData(1, tixo::box::saved_data::stored_data5()));
  const QStringList answers{QStringLiteral("김하늘"), QStringLiteral("3학년 2반"),
                            QStringLiteral("010-1234-5678")};
  QList<MovableBoxDataPtr> answered;
  for (const MovableBoxDataPtr& it : std::as_const(holder().boxes)) {
    if (it->pageIndex != 1 || !it->isTopLevel() || answered.size() >= answers.size()) continue;
    if (it->type != QLatin1String("text") && it->type != QLatin1String("phone")) continue;
    it->value = answers.at(answered.size()).toStdString();
    answered << it;
  }
  ASSERT_FALSE(answered.isEmpty());
  Page page(760);
  QList<BoxInputItem_static*> controls;
  for (const MovableBoxDataPtr& it : std::as_const(holder().boxes))
    if (it->pageIndex == 1 && it->isTopLevel()) controls << page.add(it, false, true);
  page.show();
  QApplication::processEvents();
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  QApplication::processEvents();
  const QImage screen = page.grab().toImage();
  screen.save(screenDir() + QStringLiteral("/answer_page_screen.png"));
  QList<MovableBoxData> items;
  for (const MovableBoxDataPtr& it : std::as_const(holder().boxes)) items << *it;
  const tixo::box::box_answer_pdf::Result pdf = tixo::box::box_answer_pdf::drawAnswers(blankPdf(kA4), items);
  ASSERT_TRUE(pdf.ok()) << pdf.error.toStdString();
  const QImage paper = renderedPage(pdf.pdf, page.width());
  paper.save(screenDir() + QStringLiteral("/answer_page_pdf.png"));
  const double px = page.width() / 1280.0;
  for (const MovableBoxDataPtr& it : std::as_const(answered)) {
    SCOPED_TRACE(it->index);
    const QRect area = scaled(QRectF(it->px, it->py, it->width, it->height), px).toAlignedRect();
    const QRectF onScreen = inkOf(screen, area);
    const QRectF onPaper = inkOf(paper, area.adjusted(-2, -2, 2, 2));
    ASSERT_FALSE(onScreen.isEmpty());
    ASSERT_FALSE(onPaper.isEmpty());
    EXPECT_NEAR(onScreen.left(), onPaper.left(), 2);
    EXPECT_NEAR(onScreen.right(), onPaper.right(), 2);
    EXPECT_NEAR(onScreen.top(), onPaper.top(), 2);
    EXPECT_NEAR(onScreen.bottom(), onPaper.bottom(), 2);
  }
}

}  // namespace
