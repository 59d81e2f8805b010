// A long page parsed in runs of rows side by side reads the same rows, in
// the same order and under the same ancestors, as the page parsed whole.

#include "platform/html_document.h"
#include "platform/html_selector.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using tixo::html::HtmlDocument;
using tixo::html::HtmlElement;
using tixo::html::querySelectorAll;
using tixo::html::Selector;

// Row r reads "글 r" and a day of 1 + r % 28, so row 30 has day 3. The extra markup goes into rows
// with r % 7 == 3, which for 40 rows are 3, 10, 17, 24, 31 and 38. It is filled in before the last
// argument, so it must hold no place marker such as %3, which the next arg call would replace.
QString rows(int count, const QString& cellExtra = QString()) {
  QString out;
  for (int r = 0; r < count; ++r)
    out += QStringLiteral("<tr><td class=\"t\">글 %1%2</td><td class=\"d\">2024-03-%3</td></tr>\n")
               .arg(r)
               .arg(r % 7 == 3 ? cellExtra : QString())
               .arg(1 + r % 28);
  return out;
}

// The tag names the row element at which the page may be divided, and the selector picks the rows
// to compare. The selectors name ancestors of the rows, so a part that lost those ancestors would
// select nothing.
struct PageCase {
  const char* name;
  QString page;
  const char* tag;
  const char* selector;
  bool cut;  // whether the page is parsed in more than one part
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

// Documents are read in list order and their matches joined into one list, so parts that are out
// of order, or that repeat or drop a row, give a different list from the whole page.
QStringList selected(const QList<HtmlDocument>& documents, const Selector& selector) {
  QStringList out;
  for (const HtmlDocument& document : documents) {
    for (const HtmlElement& e : querySelectorAll(document, selector)) out << e.text().simplified();
  }
  return out;
}

class HtmlParts : public ::testing::TestWithParam<PageCase> {};

TEST_P(HtmlParts, ReadTheRowsOfTheWholePage) {
  const PageCase& c = GetParam();
  const std::optional<Selector> selector = Selector::parse(QString::fromLatin1(c.selector));
  ASSERT_TRUE(selector);
  const QStringList whole = selected({HtmlDocument::parse(c.page)}, *selector);
  // Two empty lists would compare equal and prove nothing. The smallest case has 4 + 3 = 7 rows,
  // so the floor of 5 holds for all of them.
  ASSERT_GE(whole.size(), 5) << "the case should select rows";
  // Four parts are asked for. The last argument is 0 because a page this short is otherwise kept
  // in one document, as ASmallPageIsOneDocument shows.
  const QList<HtmlDocument> parts = HtmlDocument::parseInParts(c.page, c.tag, 4, 0);
  // Without this check, a page meant to be divided could fall back to one whole parse and still
  // pass the comparison below.
  EXPECT_EQ(parts.size() > 1, c.cut);
  EXPECT_EQ(selected(parts, *selector), whole);
}

// The script holds row markup inside a string. It is script text, so a search for places to cut
// must not take it for a row.
const QString kHead = QStringLiteral(
    "<!DOCTYPE html><html lang=\"ko\"><head><title>공지</title>"
    "<script>var row = '<tr><td>not a row</td></tr>';</script></head>");

// In the first case, rows also stand in a side table, in a comment and inside six cells. The
// selector matches the 40 board rows and the 6 inner ones, 46 in all, but neither the header row
// nor the side table. The font element left open before the board and the board of 7 rows are the
// cases that must stay whole. Test names come from the index, since these names hold spaces, which
// googletest does not accept.
INSTANTIATE_TEST_SUITE_P(
    Pages, HtmlParts,
    ::testing::Values(
        PageCase{"a board with a header row, a side table and markup-like text",
                 kHead +
                     QStringLiteral(
                         "<body class=\"sub\"><div id=\"gnb\"><table class=\"side\"><tr><td>메뉴</td></tr>"
                         "</table></div><!-- <tr><td>old</td></tr> --><div id=\"content\">"
                         "<table class=\"board\"><thead><tr><th>제목</th></tr></thead><tbody>") +
                     rows(40, QStringLiteral("<table><tr><td>안쪽</td></tr></table>")) +
                     QStringLiteral("</tbody></table></div><p>끝</p></body></html>"),
                 "tr", "body.sub #content table.board tbody tr", true},
        PageCase{"rows without a tbody and without end tags",
                 kHead + QStringLiteral("<body><table class=\"board\">") +
                     rows(30)
                         .replace(QStringLiteral("</td>"), QString())
                         .replace(QStringLiteral("</tr>"), QString()) +
                     QStringLiteral("</table></body></html>"),
                 "tr", "table.board tr", true},
        PageCase{
            "list items with lists inside some items",
            kHead + QStringLiteral("<body><ul class=\"items\">") +
                [] {
                  QString items;
                  // Items 0, 5, 10, 15, 20 and 25 hold a list of their own, whose li is no place
                  // to cut. The child combinator in the selector leaves the inner items out, so 30
                  // are expected.
                  for (int i = 0; i < 30; ++i)
                    items +=
                        QStringLiteral("<li>항목 %1%2").arg(i).arg(i % 5 == 0 ? "<ul><li>속</li></ul>" : "");
                  return items;
                }() +
                QStringLiteral("</ul></body></html>"),
            "li", "ul.items > li", true},
        PageCase{"a formatting element left open before the board",
                 kHead + QStringLiteral("<body><font color=\"red\"><table class=\"board\"><tbody>") +
                     rows(30) + QStringLiteral("</tbody></table></body></html>"),
                 "tr", "table.board tr", false},
        PageCase{"too few rows to share out",
                 kHead + QStringLiteral("<body><table class=\"board\">") + rows(4) + rows(3) +
                     QStringLiteral("</table></body></html>"),
                 "tr", "table.board tr", false}),
    [](const ::testing::TestParamInfo<PageCase>& p) { return std::to_string(p.index); });

// The same 40 rows are parsed three ways: under the default size bound they stay whole, with one
// part asked for they stay whole even without the bound, and with both conditions met they give
// four documents.
TEST(HtmlParts, ASmallPageIsOneDocument) {
  const QString page = QStringLiteral("<table class=\"board\">") + rows(40) + QStringLiteral("</table>");
  EXPECT_EQ(HtmlDocument::parseInParts(page, "tr", 4).size(), 1);
  EXPECT_EQ(HtmlDocument::parseInParts(page, "tr", 1, 0).size(), 1);
  EXPECT_EQ(HtmlDocument::parseInParts(page, "tr", 4, 0).size(), 4);
}

// The first class attribute separates its words with space, tab, line feed, form feed and carriage
// return, and has spaces at both ends.
TEST(HtmlSelector, ClassWordsAreSplitAtHtmlWhiteSpaceOnly) {
  const HtmlDocument doc =
      HtmlDocument::parse(QStringLiteral("<p id=\"a\" class=\" one\ttwo\n three\f four\rfive  \">x</p>"
                                         "<p id=\"b\" class=\"글 six\u00a0seven\">y</p>"));
  const QList<HtmlElement> all = querySelectorAll(doc, *Selector::parse(u"p"));
  ASSERT_EQ(all.size(), 2);
  EXPECT_EQ(all[0].classes(), (QStringList{"one", "two", "three", "four", "five"}));
  for (const char* word : {"one", "two", "three", "four", "five"})
    EXPECT_TRUE(all[0].hasClass(QString::fromLatin1(word)));
  // The empty word never matches, although the attribute begins with a space and a plain split
  // there would give an empty piece. The next check shows that "on" does not match as the start of
  // "one".
  EXPECT_FALSE(all[0].hasClass(u""));
  EXPECT_FALSE(all[0].hasClass(u"on"));
  // A no-break space is part of a word; words outside ASCII compare as written.
  EXPECT_TRUE(all[1].hasClass(u"글"));
  EXPECT_TRUE(all[1].hasClass(QStringLiteral("six\u00a0seven")));
  EXPECT_FALSE(all[1].hasClass(u"six"));
  // The selector matcher must split words by the same rules as classes(): "three" stands between a
  // line feed and a form feed here.
  EXPECT_EQ(querySelectorAll(doc, *Selector::parse(u"[class~=three]")).size(), 1);
  EXPECT_EQ(querySelectorAll(doc, *Selector::parse(u"p.four.five")).size(), 1);
  // The subject is the last element of a selector. Its tag is given when all alternatives agree on
  // it, as with tr here; the next two selectors give an empty tag, because tr and li differ and
  // because ".row" names no tag.
  EXPECT_EQ(Selector::parse(u"table.x tr, tr.y")->subjectTag(), "tr");
  EXPECT_EQ(Selector::parse(u"table tr, li")->subjectTag(), "");
  EXPECT_EQ(Selector::parse(u"table .row")->subjectTag(), "");
}

}  // namespace
