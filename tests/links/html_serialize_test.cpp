// The markup of an element written back from the parsed tree (innerHTML and
// outerHTML) and the node walk under it.

#include "platform/html_document.h"
#include "platform/html_selector.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

using tixo::html::HtmlDocument;
using tixo::html::HtmlElement;
using tixo::html::querySelector;

// The selector picks one element of the page, and inner is the exact markup expected from it, down
// to quotes and character references.
struct MarkupCase {
  const char* name;
  QString page;
  QString selector;
  QString inner;
};

// The case as its test name shows it.
void PrintTo(const MarkupCase& c, std::ostream* os) { *os << c.name; }

class InnerHtml : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(InnerHtml, WritesWhatTheElementHolds) {
  const MarkupCase& c = GetParam();
  const HtmlDocument doc = HtmlDocument::parse(c.page);
  const HtmlElement element = querySelector(doc, c.selector);
  // A selector that matches nothing gives a null element. Stopping here keeps that apart from a
  // wrong serialisation.
  ASSERT_TRUE(element);
  EXPECT_EQ(element.innerHtml(), c.inner);
}

// Expected markup differs from the source where the parser or writer settles the form: attribute
// values get double quotes, a quote inside one becomes &quot; while quotes in text stay, and the
// table gains its tbody. In the last case two elements share an id, and the ancestor in the
// selector picks the first. The names become test names, so they must hold letters, digits or
// underscores only.
INSTANTIATE_TEST_SUITE_P(
    Cases, InnerHtml,
    ::testing::Values(
        MarkupCase{"TextAndInlineElements", "<div id=a>본문 <b>굵게</b> &amp; <i>기울임</i></div>", "#a",
                   "본문 <b>굵게</b> &amp; <i>기울임</i>"},
        MarkupCase{"EscapesTextButNotQuotes", "<p id=a>1 &lt; 2 &gt; 0 \"q\" &nbsp;x</p>", "#a",
                   "1 &lt; 2 &gt; 0 \"q\" &nbsp;x"},
        MarkupCase{"AttributesInOrderWithQuotesEscaped",
                   R"(<div id=a><a href="/x?a=1&amp;b=2" title='say "hi"'>l</a></div>)", "#a",
                   R"(<a href="/x?a=1&amp;b=2" title="say &quot;hi&quot;">l</a>)"},
        MarkupCase{"VoidElementsWithoutEndTags", "<div id=a>x<br>y<hr><img src=p.png alt=''></div>", "#a",
                   R"(x<br>y<hr><img src="p.png" alt="">)"},
        MarkupCase{"ScriptTextAsItStands", "<div id=a><script>if (a < b && c) {}</script></div>", "#a",
                   "<script>if (a < b && c) {}</script>"},
        MarkupCase{"CommentsKept", "<div id=a><!-- note -->t</div>", "#a", "<!-- note -->t"},
        MarkupCase{"ParserCompletedTable", "<div id=a><table><tr><td>1</table></div>", "#a",
                   "<table><tbody><tr><td>1</td></tr></tbody></table>"},
        MarkupCase{"NestedSelector",
                   "<div id=sub_div><div id=ctt_con><p>약관</p></div></div><div id=ctt_con>x</div>",
                   "#sub_div #ctt_con", "<p>약관</p>"}),
    [](const auto& named) { return std::string(named.param.name); });

// The unquoted id comes back quoted, a void element gets no end tag, and a null element gives an
// empty string.
TEST(OuterHtml, WrapsTheInnerMarkupInTheElementsTags) {
  const HtmlDocument doc = HtmlDocument::parse(QStringLiteral("<p class=\"c d\" id=p>a<br>b</p>"));
  const HtmlElement p = querySelector(doc, u"#p");
  EXPECT_EQ(p.outerHtml(), QStringLiteral("<p class=\"c d\" id=\"p\">a<br>b</p>"));
  EXPECT_EQ(querySelector(doc, u"br").outerHtml(), QStringLiteral("<br>"));
  EXPECT_EQ(HtmlElement().innerHtml(), QString());
}

TEST(HtmlWalk, ReportsElementsTextAndCommentsInOrderWithoutRecursion) {
  // The recorder writes one entry for each callback, so the list shows their order: "<" for
  // entering, "/" for leaving, "!" for a comment and bare text for text.
  struct Recorder final : tixo::html::HtmlVisitor {
    bool enterElement(const HtmlElement& e) override {
      out << "<" + e.tagName();
      // Returning false keeps the walk out of the element's children, but it is still left: "z"
      // and the i element are missing from the expected list while "/skip" is there.
      return e.tagName() != QLatin1String("skip");
    }
    void leaveElement(const HtmlElement& e) override { out << "/" + e.tagName(); }
    void text(const QString& t) override { out << t; }
    void comment(const QString& t) override { out << "!" + t; }
    QStringList out;
  };
  const HtmlDocument doc =
      HtmlDocument::parse(QStringLiteral("<div id=a>x<b>y</b><!--c--><skip>z<i>w</i></skip></div>"));
  Recorder recorder;
  // The walk reports what the element holds and not the element itself, so the list starts with
  // "x" and has no entry for the div.
  querySelector(doc, u"#a").walk(recorder);
  EXPECT_EQ(recorder.out, (QStringList{"x", "<b", "y", "/b", "!c", "<skip", "/skip"}));

  // Nesting as deep as the parser keeps does not exhaust the stack.
  QString deep;
  for (int i = 0; i < 400; ++i) deep += QStringLiteral("<div>");
  deep += QStringLiteral("bottom");
  const HtmlDocument nested =
      HtmlDocument::parse(QStringLiteral("<section id=s>") + deep + QStringLiteral("</section>"));
  // Finding the text directly before an end tag shows that the innermost of the 400 levels was
  // reached and written out.
  EXPECT_TRUE(querySelector(nested, u"#s").innerHtml().contains(QStringLiteral("bottom</div>")));
}

}  // namespace
