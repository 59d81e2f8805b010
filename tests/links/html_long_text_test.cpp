// The parser keeps long runs of text out of its tree building and puts them
// back afterwards: every page must give the tree it gives when read as it
// stands. A private-use character in a comment after the html element makes
// the parser read a page as it stands, which gives the tree to compare with.

#include "platform/html_document.h"
#include "platform/html_selector.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using tixo::html::HtmlDocument;
using tixo::html::HtmlElement;

// A run long enough to be kept out of the tree building.
QString longText(int seed) {
  // The pieces carry the numbers seed * 31 to seed * 31 + 11, so seed 1 gives 31 to 42 and seed 2
  // gives 62 to 73. Twelve numbers fit in a step of 31, so two seeds never share one and a run
  // that comes back in the wrong place is seen.
  QString out;
  for (int i = 0; i < 12; ++i) out += QStringLiteral("글%1 학교 안내 ").arg(seed * 31 + i);
  // Each piece ends in a space. Trimming the last one lets a test compare an element's text with
  // the run exactly.
  return out.trimmed();
}

// The name is for messages; the page is the markup handed to the parser, with long runs set where
// they are hardest to put back.
struct PageCase {
  const char* name;
  QString page;
};

// googletest finds this overload through the argument's type and uses it to show the parameter.
// Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

// U+E001 is the private-use character that turns the marker path off. The comment around it keeps
// it out of the page's text wherever the end of the page still reads comments.
const QString kSwitch = QStringLiteral("<!--\uE001-->");

// The switch goes last so that nothing of the page itself moves. A page that ends inside
// plaintext, or in an unfinished tag, swallows it there, which is why treeOf and textOf take it
// out again.
QString asItStands(const QString& page) { return page + kSwitch; }

// The whole tree, texts and comments included, as markup, without the
// comment that turned the marker path off (wherever the page put it).
QString treeOf(const HtmlDocument& document) {
  // Where the page's end read the switch as text, the markup may hold it with its angle brackets
  // escaped, so both spellings are removed. The pages below don't hold it themselves, so the tree
  // from the marker path loses nothing here.
  QString tree = document.documentElement().outerHtml();
  tree.remove(kSwitch);
  return tree.remove(kSwitch.toHtmlEscaped());
}

// Text comes back unescaped, so the one plain spelling is enough here.
QString textOf(const HtmlDocument& document) { return document.documentElement().text().remove(kSwitch); }

class LongTextRuns : public testing::TestWithParam<PageCase> {};

// The same page is parsed twice, once on the marker path and once with the switch appended. Markup
// and text are compared separately because they are read back by different calls, and a run must
// be back in place for both.
TEST_P(LongTextRuns, GiveTheTreeOfThePageReadAsItStands) {
  const QString page = GetParam().page;
  const HtmlDocument fast = HtmlDocument::parse(page);
  const HtmlDocument plain = HtmlDocument::parse(asItStands(page));
  EXPECT_EQ(treeOf(fast), treeOf(plain));
  EXPECT_EQ(textOf(fast), textOf(plain));
}

// Two different runs, so that a page using both shows when they change places; with one run used
// twice the trees would still be equal.
const QString a = longText(1);
const QString b = longText(2);

// The cases put runs where the tokenizer or tree builder treats text specially. In the case on
// comment ends, "<!-->" is already a whole comment, so the tag after it is real and the "-->"
// inside its quoted title ends nothing; "<!--->" and "--!>" end comments too. In the case on lone
// signs, "< " and "<3" stay text because a tag name must begin with a letter. The tests are
// numbered, and the name appears through PrintTo.
INSTANTIATE_TEST_SUITE_P(
    Pages, LongTextRuns,
    testing::Values(
        PageCase{"body_text",
                 QStringLiteral("<p>") + a + QStringLiteral("</p><p>  ") + b + QStringLiteral("  </p>")},
        PageCase{"text_before_any_tag", a + QStringLiteral("<div>") + b + QStringLiteral("</div>")},
        PageCase{"text_in_head_leaves_it", QStringLiteral("<html><head><title>제목</title>  ") + a +
                                               QStringLiteral("<meta charset=utf-8></head>")},
        PageCase{"text_in_a_table_is_fostered", QStringLiteral("<table><tr>") + a + QStringLiteral("<td>") +
                                                    b + QStringLiteral("</td></tr></table>")},
        PageCase{"spaces_in_a_table_stay",
                 QStringLiteral("<table>\n   \n<tr><td>") + a + QStringLiteral("</td></tr></table>")},
        PageCase{"formatting_reopened",
                 QStringLiteral("<b><p>") + a + QStringLiteral("</b>") + b + QStringLiteral("</p>")},
        PageCase{"pre_drops_its_first_newline", QStringLiteral("<pre>\n") + a + QStringLiteral("\n</pre>")},
        PageCase{"script_and_style_kept_as_written",
                 QStringLiteral("<script>var s = \"") + a +
                     QStringLiteral("</p>\";</script><style>p{}</style><p>") + b},
        PageCase{"title_and_textarea", QStringLiteral("<title>") + a +
                                           QStringLiteral("</title><textarea>\n") + b +
                                           QStringLiteral("</textarea>")},
        PageCase{"quoted_gt_in_attributes", QStringLiteral("<a title=\"x > ") + a +
                                                QStringLiteral("\" data-x='>'>") + b +
                                                QStringLiteral("</a>")},
        PageCase{"unquoted_and_odd_attributes",
                 QStringLiteral("<div =x a=b/c \"q>") + a + QStringLiteral("</div><br/>") + b},
        PageCase{"comments_ended_as_the_tokenizer_ends_them",
                 QStringLiteral("<!--><a title=\"") + a + QStringLiteral("-->\">") + b +
                     QStringLiteral("</a><!--->") + a + QStringLiteral("<!-- x --!>") + b +
                     QStringLiteral("<!-- -- -->") + a},
        PageCase{"cdata_outside_svg_is_a_bogus_comment", QStringLiteral("<![CDATA[ ") + a +
                                                             QStringLiteral(" ><a title=\"]]>") + b +
                                                             QStringLiteral("\">x</a>")},
        PageCase{"comments_and_bogus_comments", QStringLiteral("<!-- ") + a + QStringLiteral(" --><!-->") +
                                                    b + QStringLiteral("<? ") + a +
                                                    QStringLiteral(" ?></x ") + b + QStringLiteral(">")},
        PageCase{"doctype_then_text", QStringLiteral("<!DOCTYPE html>") + a},
        PageCase{"lone_lt_in_text", a + QStringLiteral(" < ") + b + QStringLiteral(" <3 ") + a},
        PageCase{"references_and_nul", a + QStringLiteral(" &amp; &lt;b&gt; ") + b + QChar(0) + a},
        PageCase{"carriage_returns", a + QStringLiteral("\r\n") + b + QStringLiteral("\r") + a},
        PageCase{"svg_and_cdata", QStringLiteral("<svg><title>") + a +
                                      QStringLiteral("</title><text><![CDATA[ x > ") + b +
                                      QStringLiteral(" ]]></text></svg><p>") + a},
        PageCase{"select_and_options", QStringLiteral("<select><option>") + a + QStringLiteral("<option>") +
                                           b + QStringLiteral("</select>")},
        PageCase{"frameset_drops_text",
                 QStringLiteral("<frameset>") + a + QStringLiteral(" <frame></frameset>")},
        PageCase{"text_after_body", QStringLiteral("<body><p>x</p></body></html>") + a},
        PageCase{"unclosed_tag_at_the_end", a + QStringLiteral("<a href=\"") + b},
        PageCase{"plaintext_to_the_end", QStringLiteral("<p>") + a + QStringLiteral("<plaintext><b>") + b}));

// The first paragraph mixes such characters with a long run, the second is a plain long run. Both
// must come back unchanged, so the odd characters may neither be lost nor be replaced by another
// run's text.
TEST(LongTextRuns, APageHoldingTheMarkerCharactersReadsThemAsText) {
  // Private-use characters the parser could take for its own markers.
  const QString odd = QStringLiteral("\uE100\uE000\uE000\uE001 ") + longText(3);
  const HtmlDocument document = HtmlDocument::parse(QStringLiteral("<p>") + odd + QStringLiteral("</p><p>") +
                                                    longText(4) + QStringLiteral("</p>"));
  const QList<HtmlElement> ps = tixo::html::querySelectorAll(document, QStringLiteral("p"));
  // The size is asserted first because the next lines index into the list.
  ASSERT_EQ(ps.size(), 2);
  EXPECT_EQ(ps[0].text(), odd);
  EXPECT_EQ(ps[1].text(), longText(4));
}

// Item i is built from seed i, and seeds share no numbers, so a run put back into a neighbouring
// item fails at that item; the index is printed with the failure.
TEST(LongTextRuns, ManyRunsEachComeBackInItsPlace) {
  QString page = QStringLiteral("<ul>");
  for (int i = 0; i < 700; ++i) page += QStringLiteral("<li>") + longText(i) + QStringLiteral("</li>");
  const HtmlDocument document = HtmlDocument::parse(page);
  const QList<HtmlElement> items = tixo::html::querySelectorAll(document, QStringLiteral("li"));
  ASSERT_EQ(items.size(), 700);
  for (int i = 0; i < 700; ++i) EXPECT_EQ(items[i].text(), longText(i)) << i;
}

}  // namespace
