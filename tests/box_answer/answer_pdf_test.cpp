// The answers drawn onto a background PDF, read back with poppler's
// pdftotext: where the text lands, at what size, and that Korean text
// extracts as typed; plus the geometry, texts and names the export uses.

#include "box_answer_support.h"

#include "box/answer/box_answer_pdf.h"
#include "foundation/json_write.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using box_answer_test::blankPdf;
using tixo::Json;

// Answers are drawn onto blank pages, and the finished PDF is read back through an external tool,
// so the position and size of text are checked in the output itself. Items are measured in units
// of a page 1280 wide; a factor f of 595 / 1280, about 0.465, turns them into points. Most tests
// start from one text item at (100, 200), 300 by 40, and change its alignment, value or page. The
// remaining checks call the export's helpers directly for geometry, drawn text, signature size and
// file names.
MovableBoxData textItem(const QString& align, Json value, int page = 1) {
  MovableBoxData item;
  item.type = QStringLiteral("text");
  item.pageIndex = page;
  item.index = 0;
  item.parentIndex = -1;
  item.px = 100;
  item.py = 200;
  item.width = 300;
  item.height = 40;
  item.fontScale = 1;
  item.align = align;
  item.value = std::move(value);
  return item;
}

// Edges are in points from the page's top left corner with y growing downwards, so yMax is the
// lower edge of the word.
struct Word {
  double xMin, yMin, xMax, yMax;
  QString text;
};

// The words of the PDF's first page as pdftotext -bbox gives them.
QList<Word> wordsOf(const QByteArray& pdf, int page = 1) {
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/a.pdf");
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(pdf);
  // Closed before the tool starts, so that buffered bytes are on disk when another process reads
  // the file.
  file.close();
  QProcess tool;
  // First and last page are the same number, which limits the output to that page; the final "-"
  // sends it to standard output.
  tool.start(QStringLiteral("pdftotext"),
             {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
              QString::number(page), path, QStringLiteral("-")});
  // Also fails when the tool cannot be started, so these tests need pdftotext on the search path.
  EXPECT_TRUE(tool.waitForFinished(30000));
  const QString html = QString::fromUtf8(tool.readAllStandardOutput());
  // Matches one word element per hit. The text is taken as it stands in the markup, so a character
  // such as & would come back as its entity.
  static const QRegularExpression word(QStringLiteral(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
  QList<Word> out;
  for (auto it = word.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    out << Word{m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                m.captured(4).toDouble(), m.captured(5)};
  }
  return out;
}

TEST(AnswerPdf, TheTextLandsInItsBoxAtItsSizeAndExtractsAsKorean) {
  const QByteArray background = blankPdf(QSizeF(595, 842));
  const tixo::box::box_answer_pdf::Result result =
      tixo::box::box_answer_pdf::drawAnswers(background, {textItem(QStringLiteral("CENTER_LEFT"), "홍길동")});
  ASSERT_TRUE(result.ok()) << result.error.toStdString();
  const QList<Word> words = wordsOf(result.pdf);
  // The tool splits at blanks, so a name without one must come back as a single word; more would
  // mean the syllables were torn apart.
  ASSERT_EQ(words.size(), 1);
  EXPECT_EQ(words[0].text, QStringLiteral("홍길동"));
  // The room (101, 201, 298, 38) x f: left-aligned from its left edge,
  // centred on the item's middle 220 x f from the page's top.
  const double f = 595.0 / 1280;
  // 101 x f is about 46.9 points: the item's left edge at 100 plus the 1 unit margin.
  EXPECT_NEAR(words[0].xMin, 101 * f, 0.6);
  EXPECT_NEAR((words[0].yMin + words[0].yMax) / 2, 220 * f, 1.5);
  // The glyph box of a 9.30-point font.
  EXPECT_NEAR(words[0].yMax - words[0].yMin, 9.30, 2.5);
  // Three Korean syllables at 9.30 points are about three ems wide.
  EXPECT_NEAR(words[0].xMax - words[0].xMin, 3 * 9.30, 3.0);
}

TEST(AnswerPdf, RightAlignedTextEndsInsideTheItemsRightEdge) {
  const tixo::box::box_answer_pdf::Result result = tixo::box::box_answer_pdf::drawAnswers(
      blankPdf(QSizeF(595, 842)), {textItem(QStringLiteral("BOTTOM_RIGHT"), "끝")});
  ASSERT_TRUE(result.ok());
  const QList<Word> words = wordsOf(result.pdf);
  ASSERT_EQ(words.size(), 1);
  const double f = 595.0 / 1280;
  // The item ends at 100 + 300 = 400, less the margin 399, which is about 185.5 points.
  EXPECT_NEAR(words[0].xMax, (400 - 1) * f, 0.8);
  // An upper bound and not an exact place, because the glyphs need not reach down to the bottom of
  // their line.
  EXPECT_LE(words[0].yMax, (240 - 1) * f + 0.8);
}

TEST(AnswerPdf, GeometryFollowsTheAlignWord) {
  // The room is the item less 1 unit on every side, whatever the word; the
  // word gives the alignment inside it.
  const double f = 595.0 / 1280;
  struct Case {
    const char* align;
    Qt::Alignment alignment;
  };
  const QList<Case> cases{
      {"CENTER", Qt::AlignHCenter | Qt::AlignVCenter},
      {"CENTER_LEFT", Qt::AlignLeft | Qt::AlignVCenter},
      {"CENTER_RIGHT", Qt::AlignRight | Qt::AlignVCenter},
      {"TOP_CENTER", Qt::AlignHCenter | Qt::AlignTop},
      {"TOP_LEFT", Qt::AlignLeft | Qt::AlignTop},
      {"TOP_RIGHT", Qt::AlignRight | Qt::AlignTop},
      {"BOTTOM_CENTER", Qt::AlignHCenter | Qt::AlignBottom},
      {"BOTTOM_LEFT", Qt::AlignLeft | Qt::AlignBottom},
      {"BOTTOM_RIGHT", Qt::AlignRight | Qt::AlignBottom},
      {"SIDEWAYS", Qt::AlignCenter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.align);
    // The value is empty, which shows that the room, alignment and font size come from the item's
    // frame and settings and not from its text.
    const tixo::box::model::box_answer_layout::AnswerText box =
        tixo::box::box_answer_pdf::textBox(textItem(QString::fromLatin1(c.align), ""), f);
    EXPECT_NEAR(box.room.x(), 101 * f, 0.01);
    EXPECT_NEAR(box.room.y(), 201 * f, 0.01);
    EXPECT_NEAR(box.room.width(), 298 * f, 0.01);
    EXPECT_NEAR(box.room.height(), 38 * f, 0.01);
    EXPECT_EQ(box.alignment, c.alignment);
    // A font scale of 1 means 20 units, and 20 x 595 / 1280 is about 9.30 points.
    EXPECT_NEAR(box.fontSize, 9.30, 0.01);
    EXPECT_FALSE(box.wraps);
  }
}

TEST(AnswerPdf, WhatEachKindDraws) {
  struct Case {
    const char* type;
    Json value;
    std::optional<QString> drawn;
  };
  // No value means that nothing is drawn. The same number 5 is dropped in a text item but drawn in
  // a list, and a date loses its leading zeros, from 03-05 to 3 and 5.
  const QList<Case> cases{
      {"text", "가", QStringLiteral("가")},
      {"text", 5, std::nullopt},  // a number in a text item draws nothing
      {"text", "", std::nullopt},
      {"list", 5, QStringLiteral("5")},
      {"list", "...", std::nullopt},
      {"date", "2024-03-05", QStringLiteral("2024년 3월 5일")},
      {"date", nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    MovableBoxData item = textItem(QStringLiteral("CENTER"), c.value);
    item.type = QString::fromLatin1(c.type);
    EXPECT_EQ(tixo::box::box_answer_pdf::drawnText(item), c.drawn)
        << c.type << " " << tixo::jsonText(c.value);
  }
  EXPECT_EQ(tixo::box::box_answer_pdf::checkMarkText(true), QStringLiteral("V"));
  // An unticked mark gives an empty text, while a null value gives no text at all; the two results
  // must stay apart.
  EXPECT_EQ(tixo::box::box_answer_pdf::checkMarkText(false), QString());
  EXPECT_EQ(tixo::box::box_answer_pdf::checkMarkText(nullptr), std::nullopt);
  // A 150 x 60 signature on a 595-point page is rasterised 320 x 128.
  const double f = 595.0 / 1280;
  // The raster keeps the shape of the box: 150 / 60 and 320 / 128 are both 2.5.
  EXPECT_EQ(tixo::box::box_answer_pdf::signaturePixels(150 * f, 60 * f), QSize(320, 128));
  // A box with next to no height gives no size, so a caller has to handle the missing value.
  EXPECT_EQ(tixo::box::box_answer_pdf::signaturePixels(150, 0.001), std::nullopt);
}

TEST(AnswerPdf, PagesWithoutItemsStayAndBadBackgroundsFail) {
  const QByteArray two = blankPdf(QSizeF(595, 842), 2);
  // The background has two pages, so the item for page 9 has nowhere to go; it is passed over and
  // does not make the export fail.
  const tixo::box::box_answer_pdf::Result result = tixo::box::box_answer_pdf::drawAnswers(
      two,
      {textItem(QStringLiteral("CENTER"), "둘째 쪽", 2), textItem(QStringLiteral("CENTER"), "없는 쪽", 9)});
  ASSERT_TRUE(result.ok());
  EXPECT_TRUE(wordsOf(result.pdf, 1).isEmpty());  // page 1 unchanged
  // The answer contains a blank and so counts as two words. Exactly two also shows that the text
  // meant for page 9 did not end up here.
  ASSERT_EQ(wordsOf(result.pdf, 2).size(), 2);
  EXPECT_EQ(wordsOf(result.pdf, 2).at(0).text, QStringLiteral("둘째"));
  const tixo::box::box_answer_pdf::Result broken = tixo::box::box_answer_pdf::drawAnswers(
      QByteArray("not a pdf"), {textItem(QStringLiteral("CENTER"), "x")});
  EXPECT_FALSE(broken.ok());
  // A failed export hands back no bytes, so there is no half-made document to mistake for a
  // result.
  EXPECT_TRUE(broken.pdf.isEmpty());
}

TEST(AnswerPdf, ExportNamesAreSafe) {
  EXPECT_EQ(tixo::box::box_answer_pdf::exportBaseName(QStringLiteral("김학생"), QStringLiteral("참가 신청서"),
                                                      true),
            QStringLiteral("[김학생]참가 신청서"));
  EXPECT_EQ(
      tixo::box::box_answer_pdf::exportBaseName(QStringLiteral("김학생"), QStringLiteral("안내"), false),
      QStringLiteral("안내"));
  // Slashes stand in both the name and the title, so neither part may carry a path separator into
  // the file name.
  const QString hostile =
      tixo::box::box_answer_pdf::exportBaseName(QStringLiteral("a/../b"), QStringLiteral("../../etc"), true);
  EXPECT_FALSE(hostile.contains(QLatin1Char('/')));
  // Even without a name or title the result has some text, so a file can still be named after it.
  EXPECT_FALSE(tixo::box::box_answer_pdf::exportBaseName(QString(), QString(), false).isEmpty());
}

}  // namespace
