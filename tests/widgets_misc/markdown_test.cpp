// Markdown detection (patterns, order, cache), the two themes and their
// style sheet, the rendering with those styles, and which links open.

#include "misc_fixture.h"
#include "widgets/markdown_detect.h"
#include "widgets/markdown_view.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One text with the expected verdict and the name of the pattern that decides it. The name is
// checked as well because a text can match several patterns, and the verdict alone would not show
// a changed search order.
struct DetectCase {
  const char* text;
  bool markdown;
  const char* pattern;  // the first pattern found ("" for none)
};

// Shown in failure messages instead of the struct's bytes.
void PrintTo(const DetectCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class MarkdownDetection : public ::testing::TestWithParam<DetectCase> {};

// Each case makes its own registry, so no answer comes from an earlier case's cache.
// firstMatchingPattern is static and is asked separately, which ties the verdict to the pattern
// search.
TEST_P(MarkdownDetection, DecidesByTheFirstMatchingPattern) {
  const DetectCase& c = GetParam();
  const QString text = QString::fromUtf8(c.text);
  MarkdownPatternRegistry registry;
  EXPECT_EQ(registry.isMarkdown(text), c.markdown) << c.text;
  EXPECT_EQ(MarkdownPatternRegistry::firstMatchingPattern(text), QString::fromUtf8(c.pattern)) << c.text;
}

// Rows mostly come in pairs around a boundary: "# Title" is a heading but "#Title" is not, and
// seven hashes are one more than the six heading levels. Some matches are surprising but intended,
// such as snake_case_name, whose two underscores form an italic pair. Cases are named by position
// (text0, text1 and so on), so a row inserted in the middle renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Texts, MarkdownDetection,
    ::testing::Values(
        // asterisks only, after trimming
        DetectCase{"***", false, ""}, DetectCase{"  *****  \n", false, ""}, DetectCase{"*", false, ""},
        // emphasis
        DetectCase{"a **word** here", true, "bold"}, DetectCase{"a*b*c", true, "italic"},
        DetectCase{"my__file__name.txt", true, "bold"}, DetectCase{"snake_case_name", true, "italic"},
        // a bold pair split over two lines is not bold, but its "**" is an
        // empty italic pair; a single-asterisk pair split over lines is nothing
        DetectCase{"start **bold\nend** here", true, "italic"}, DetectCase{"a *b\nc* d", false, ""},
        DetectCase{"a *b\n# Heading", true, "heading"},
        // headings
        DetectCase{"# Title", true, "heading"}, DetectCase{"#Title", false, ""},
        DetectCase{"intro\n### Third", true, "heading"}, DetectCase{"####### seven", false, ""},
        DetectCase{"#\u3000ideographic blank", true, "heading"},
        // numbered items anywhere in a multi-line text
        DetectCase{"shopping\n1. milk\n2. eggs", true, "numbered"}, DetectCase{"1.5 kg of rice", false, ""},
        DetectCase{"\u0661. arabic digit", false, ""},
        // links and images: the image pattern is tried first
        DetectCase{"see [docs](http://x)", true, "link"}, DetectCase{"![alt](pic.png)", true, "image"},
        DetectCase{"[not a link] (space)", false, ""},
        // quotes, bullets, fences, tables
        DetectCase{"> quoted", true, "quote"}, DetectCase{">no blank", false, ""},
        DetectCase{"- item", true, "bullet"}, DetectCase{"+ item", true, "bullet"},
        DetectCase{"-item", false, ""}, DetectCase{"text\n```\ncode\n```", true, "codeFence"},
        DetectCase{"| a | b |", true, "tableRow"}, DetectCase{"a | b", false, ""},
        // plain texts
        DetectCase{"안녕하세요 내일 봐요", false, ""}, DetectCase{"2024-05-01 10:00", false, ""},
        DetectCase{"   \n\t ", false, ""}, DetectCase{"", false, ""}),
    [](const ::testing::TestParamInfo<DetectCase>& p) { return "text" + std::to_string(p.index); });

TEST(MarkdownCache, BlankTextIsFalseAndNotCached) {
  MarkdownPatternRegistry registry;
  // The ideographic space U+3000 counts as blank too, so nothing is left after trimming and no
  // entry is made.
  EXPECT_FALSE(registry.isMarkdown(QStringLiteral(" \n\t\u3000")));
  EXPECT_EQ(registry.cachedTexts(), 0);
}

TEST(MarkdownCache, SecondAskIsAnsweredFromTheCacheByTrimmedText) {
  MarkdownPatternRegistry registry;
  EXPECT_TRUE(registry.isMarkdown(QStringLiteral("**hi**")));
  EXPECT_EQ(registry.cacheHits(), 0);
  EXPECT_TRUE(registry.isCached(QStringLiteral("**hi**")));
  // The blanks around the text are trimmed before the lookup, so this finds the entry made for
  // "**hi**" and counts as the first hit.
  EXPECT_TRUE(registry.isMarkdown(QStringLiteral("  **hi**\n")));
  EXPECT_EQ(registry.cacheHits(), 1);
  EXPECT_FALSE(registry.isMarkdown(QStringLiteral("plain")));
  // A negative answer is cached as well: the first "plain" adds an entry, the second is hit number
  // two. That leaves two entries for four questions.
  EXPECT_FALSE(registry.isMarkdown(QStringLiteral("plain")));
  EXPECT_EQ(registry.cacheHits(), 2);
  EXPECT_EQ(registry.cachedTexts(), 2);
}

TEST(MarkdownCache, DistinctTextsNeverShareAnAnswer) {
  // Keyed by the text, not by a hash: each text gets its own entry.
  MarkdownPatternRegistry registry;
  // Each round adds two texts, so 500 rounds give 1000 entries. They are a few characters long,
  // which keeps the total far below the budget, and no entry is dropped on the way.
  for (int i = 0; i < 500; ++i) {
    const QString md = QStringLiteral("# t%1").arg(i);
    const QString plain = QStringLiteral("t%1").arg(i);
    ASSERT_TRUE(registry.isMarkdown(md));
    ASSERT_FALSE(registry.isMarkdown(plain));
  }
  EXPECT_EQ(registry.cachedTexts(), 1000);
}

TEST(MarkdownCache, StaysWithinItsCharacterBudget) {
  MarkdownPatternRegistry registry;
  const QString filler(64 * 1024, QLatin1Char('x'));
  // The number at the end makes the texts distinct. Together they hold about 2.6 million
  // characters, of which roughly fifteen texts fit in the budget, so the first must be gone and
  // the last still present.
  for (int i = 0; i < 40; ++i) registry.isMarkdown(filler + QString::number(i));
  // 40 texts of 64 K characters exceed the 1 M budget: the oldest went.
  EXPECT_LT(registry.cachedTexts(), 40);
  EXPECT_FALSE(registry.isCached(filler + QStringLiteral("0")));
  EXPECT_TRUE(registry.isCached(filler + QStringLiteral("39")));
  // A text larger than the whole budget is answered and simply not kept.
  const QString huge =
      QStringLiteral("# ") + QString(MarkdownPatternRegistry::kCacheMaxChars + 10, QLatin1Char('y'));
  // The text starts with a heading mark, so the true answer shows that it was really examined, not
  // just turned away for its size.
  EXPECT_TRUE(registry.isMarkdown(huge));
  EXPECT_FALSE(registry.isCached(huge));
}

TEST(MarkdownCache, GlobalRegistryIsOneInstance) {
  // Comparing addresses shows that both calls return the same object, so its cache is shared by
  // all callers of the function.
  EXPECT_EQ(&globalMarkdownPatternRegistry(), &globalMarkdownPatternRegistry());
  EXPECT_TRUE(globalMarkdownPatternRegistry().isMarkdown(QStringLiteral("- a")));
}

TEST(MarkdownTheme, SidesCarryTheirColours) {
  struct Row {
    const VekoMarkdownTheme& theme;
    QRgb text, link, code, h1, h2;
  };
  const Row rows[] = {
      {VekoMarkdownTheme::userSide(), 0xFFFCFCFE, 0xFFFCFCFE, 0xFFE0E0E0, 0xFFFFEB3B, 0xFFFFFF00},
      {VekoMarkdownTheme::otherSide(), 0xFF000000, 0xFF1E88E5, 0xFFEEEEEE, 0xFFF44336, 0xFF4CAF50},
  };
  // The two sides differ in every column. The user side uses one near-white for text and links, so
  // there a link stands out by its underline and not by its colour.
  for (const Row& r : rows) {
    EXPECT_EQ(r.theme.textColor.rgba(), r.text);
    EXPECT_EQ(r.theme.linkColor.rgba(), r.link);
    EXPECT_EQ(r.theme.codeBackground.rgba(), r.code);
    EXPECT_EQ(r.theme.heading1Color.rgba(), r.h1);
    EXPECT_EQ(r.theme.heading2Color.rgba(), r.h2);
  }
}

TEST(MarkdownTheme, StyleSheetElements) {
  const VekoMarkdownStyleSheet s = VekoMarkdownTheme::otherSide().styleSheet();
  // Pixel sizes from level 1 to 6, so level n is found at index n - 1.
  const int sizes[] = {24, 20, 18, 16, 14, 12};
  for (int level = 1; level <= 6; ++level) {
    EXPECT_EQ(s.heading(level).pixelSize, sizes[level - 1]) << level;
    EXPECT_TRUE(s.heading(level).bold) << level;
  }
  EXPECT_EQ(s.h1.color->rgba(), 0xFFF44336u);
  EXPECT_EQ(s.h2.color->rgba(), 0xFF4CAF50u);
  // Only the first two levels have a colour of their own in the theme; the third shows the side's
  // text colour.
  EXPECT_EQ(s.h3.color->rgba(), 0xFF000000u);
  EXPECT_EQ(s.p.pixelSize, 14);
  // The colours are read through a dereference, so an element checked this way must have its
  // colour set.
  EXPECT_EQ(s.code.color->rgba(), 0xFF9C27B0u);
  EXPECT_EQ(s.code.background->rgba(), 0xFFEEEEEEu);
  EXPECT_EQ(s.code.pixelSize, 12);
  EXPECT_EQ(s.code.fontFamily, QStringLiteral("monospace"));
  EXPECT_TRUE(s.a.underline);
  EXPECT_EQ(s.a.color->rgba(), 0xFF1E88E5u);
  EXPECT_TRUE(s.blockquote.italic);
  EXPECT_EQ(s.blockquote.color->rgba(), 0xFFBABABAu);
  EXPECT_TRUE(s.del.lineThrough);
  EXPECT_EQ(s.tableHead.pixelSize, 12);
  EXPECT_TRUE(s.tableHead.bold);
  EXPECT_FALSE(s.tableBody.bold);
  EXPECT_EQ(s.img.color->rgba(), 0xFF1E88E5u);
}

// The format of the first character of the text in the document.
QTextCharFormat formatOf(QTextDocument& doc, const QString& needle) {
  // Looks for the first occurrence only, so a needle must not appear earlier in the rendered text.
  // Marks such as ** are gone by then; the search runs on what the reader sees.
  const int at = doc.toPlainText().indexOf(needle);
  EXPECT_GE(at, 0) << needle.toStdString();
  QTextCursor c(&doc);
  // A cursor reports the format of the character before it, so it is placed one past the match:
  // for a match at 0 it stands at 1 and reads character 0.
  c.setPosition(at + 1);
  return c.charFormat();
}

TEST(MarkdownRender, AppliesTheSheetToEachElement) {
  QTextDocument doc;
  // One text holds an example of each checked element, with words chosen so that each can be found
  // by itself. The expected numbers are those of the other side's style sheet.
  tixo::widgets::veko_markdown::renderMarkdown(
      doc,
      QStringLiteral("# Big\n\n## Mid\n\nplain **strong** *em* `code` ~~gone~~ "
                     "[site](https://example.org)\n\n> quoted\n"),
      VekoMarkdownTheme::otherSide().styleSheet());
  const QTextCharFormat h1 = formatOf(doc, QStringLiteral("Big"));
  EXPECT_EQ(h1.foreground().color().rgba(), 0xFFF44336u);
  // Read as a property because the sheet gives sizes in pixels, which a point size would not show.
  EXPECT_EQ(h1.intProperty(QTextFormat::FontPixelSize), 24);
  EXPECT_EQ(formatOf(doc, QStringLiteral("Mid")).foreground().color().rgba(), 0xFF4CAF50u);
  EXPECT_EQ(formatOf(doc, QStringLiteral("plain")).intProperty(QTextFormat::FontPixelSize), 14);
  // Compared with "at least" because a heavier weight than bold is also acceptable.
  EXPECT_GE(formatOf(doc, QStringLiteral("strong")).fontWeight(), int(QFont::Bold));
  EXPECT_TRUE(formatOf(doc, QStringLiteral("em")).fontItalic());
  const QTextCharFormat code = formatOf(doc, QStringLiteral("code"));
  EXPECT_EQ(code.foreground().color().rgba(), 0xFF9C27B0u);
  EXPECT_EQ(code.background().color().rgba(), 0xFFEEEEEEu);
  EXPECT_EQ(code.intProperty(QTextFormat::FontPixelSize), 12);
  const QTextCharFormat gone = formatOf(doc, QStringLiteral("gone"));
  EXPECT_TRUE(gone.fontStrikeOut());
  // Struck-out text is greyed as well, in the same colour as quotes.
  EXPECT_EQ(gone.foreground().color().rgba(), 0xFFBABABAu);
  const QTextCharFormat link = formatOf(doc, QStringLiteral("site"));
  EXPECT_TRUE(link.isAnchor());
  EXPECT_TRUE(link.fontUnderline());
  EXPECT_EQ(link.foreground().color().rgba(), 0xFF1E88E5u);
  const QTextCharFormat quote = formatOf(doc, QStringLiteral("quoted"));
  EXPECT_TRUE(quote.fontItalic());
  EXPECT_EQ(quote.foreground().color().rgba(), 0xFFBABABAu);
}

TEST(MarkdownRender, PicturesShowTheirAlternativeTextAndLoadNothing) {
  QTextDocument doc;
  // The address points to a local file on purpose: a message must not be able to make the program
  // read one.
  tixo::widgets::veko_markdown::renderMarkdown(doc,
                                               QStringLiteral("before ![a cat](file:///etc/passwd) after"),
                                               VekoMarkdownTheme::userSide().styleSheet());
  EXPECT_TRUE(doc.toPlainText().contains(QStringLiteral("a cat"))) << doc.toPlainText().toStdString();
  // Walks through each fragment of each block, since a picture kept in the document would show up
  // as a fragment with an image format. Finding the alternative text alone would not rule that
  // out.
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) EXPECT_FALSE(it.fragment().charFormat().isImageFormat());
  }
  EXPECT_EQ(formatOf(doc, QStringLiteral("a cat")).foreground().color().rgba(), 0xFFFCFCFEu);
}

TEST(MarkdownLinks, OnlyWebAddressesOpen) {
  QList<QUrl> opened;
  // The opener is replaced by a recorder, so the test sees what would be opened without starting
  // anything. It refers to a local list, which is why it is reset at the end.
  tixo::widgets::veko_markdown::setUrlOpener([&](const QUrl& u) {
    opened << u;
    return true;
  });
  struct Row {
    const char* url;
    bool opens;
  };
  const Row rows[] = {
      {"https://example.org/a", true}, {"http://example.org", true},          {"HTTPS://EXAMPLE.ORG", true},
      {"file:///etc/passwd", false},   {"javascript:alert(1)", false},        {"ms-settings:privacy", false},
      {"relative/path.html", false},   {"mailto:someone@example.org", false}, {"http://", false},
  };
  for (const Row& r : rows) {
    // Cleared for each row, so the count below is 1 or 0 for that address alone.
    opened.clear();
    const QUrl url(QString::fromUtf8(r.url));
    EXPECT_EQ(tixo::widgets::veko_markdown::isOpenableLink(url), r.opens) << r.url;
    // The check and the opening function must agree: a refused address returns false and does not
    // reach the opener.
    EXPECT_EQ(tixo::widgets::veko_markdown::openMarkdownLink(url), r.opens) << r.url;
    EXPECT_EQ(opened.size(), r.opens ? 1 : 0) << r.url;
  }
  tixo::widgets::veko_markdown::setUrlOpener({});
}

TEST(MarkdownLinks, ClickInTheViewGoesThroughTheCheck) {
  QList<QUrl> opened;
  tixo::widgets::veko_markdown::setUrlOpener([&](const QUrl& u) {
    opened << u;
    return true;
  });
  VekoMarkdownView view;
  view.setMarkdownText(QStringLiteral("[ok](https://example.org) [bad](file:///tmp/x)"),
                       VekoMarkdownTheme::otherSide());
  // The signal is sent directly, which saves finding the link's place on the screen. The file
  // address goes first, so if it got through, the count below would be 2.
  Q_EMIT view.anchorClicked(QUrl(QStringLiteral("file:///tmp/x")));
  Q_EMIT view.anchorClicked(QUrl(QStringLiteral("https://example.org")));
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened.first().toString(), QStringLiteral("https://example.org"));
  tixo::widgets::veko_markdown::setUrlOpener({});
}

TEST(MarkdownCollapse, CutsAt300UnitsWithoutSplittingAPair) {
  const QString ascii(400, QLatin1Char('a'));
  // The length counts UTF-16 units, and nothing such as an ellipsis is added to the 300.
  EXPECT_EQ(tixo::widgets::veko_markdown::collapsedText(ascii).size(), 300);
  EXPECT_EQ(tixo::widgets::veko_markdown::collapsedText(QStringLiteral("short")), QStringLiteral("short"));
  // A smiley (two units) across the cut is dropped whole.
  const QString pair = QString(299, QLatin1Char('a')) + QString::fromUtf8("😀") + QStringLiteral("b");
  const QString cut = tixo::widgets::veko_markdown::collapsedText(pair);
  // The pair takes units 299 and 300, counted from 0. A cut after 300 units would keep its first
  // half alone, so the text ends one unit earlier.
  EXPECT_EQ(cut.size(), 299);
  EXPECT_FALSE(cut.back().isHighSurrogate());
}

TEST(MarkdownView, RendersBothSidesForReview) {
  const QString text = QStringLiteral(
      "# 공지\n## 준비물\n- 필통\n- 실내화\n1. 첫째\n2. 둘째\n\n**굵게** *기울임* `코드` ~~취소~~ "
      "[링크](https://example.org)\n\n> 인용문\n\n| 과목 | 시간 |\n|---|---|\n| 국어 | 1 |\n\n- [x] 완료\n- "
      "[ ] 할 일\n");
  // Draws the same text with both themes, so the two pictures can be compared element by element.
  for (const bool own : {true, false}) {
    QWidget frame;
    frame.setAutoFillBackground(true);
    QPalette pal = frame.palette();
    // The user side writes in near-white, which would vanish on white, so it gets a blue
    // background.
    pal.setColor(QPalette::Window, own ? QColor::fromRgba(0xFF6EA9E6u) : QColor(Qt::white));
    frame.setPalette(pal);
    auto* view = new VekoMarkdownView(&frame);
    view->setMarkdownText(text, own ? VekoMarkdownTheme::userSide() : VekoMarkdownTheme::otherSide());
    const int width = 320;
    // The height depends on the text and the width, so it is asked for after the text is set. The
    // frame is 20 larger both ways, which leaves a border of 10 around the view.
    const int height = view->heightForWidth(width);
    // A low bound that depends little on the fonts installed; it shows that the text was laid out
    // over several lines.
    EXPECT_GT(height, 100);
    frame.resize(width + 20, height + 20);
    view->setGeometry(10, 10, width, height);
    frame.show();
    misc_test::saveScreen(frame,
                          own ? QStringLiteral("markdown_user_side") : QStringLiteral("markdown_other_side"));
  }
}

}  // namespace
