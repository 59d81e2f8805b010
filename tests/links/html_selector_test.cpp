// The HTML document over gumbo and the CSS selector matcher.

#include "platform/html_selector.h"
#include "platform/html_document.h"

#include <gtest/gtest.h>

namespace {

using tixo::html::HtmlDocument;
using tixo::html::HtmlElement;
using tixo::html::querySelector;
using tixo::html::querySelectorAll;
using tixo::html::Selector;

// A school notice board as the announcement pages see it.
const QString kBoard = QStringLiteral(R"(<!doctype html>
<html><head><title> 공지사항 </title></head>
<body>
<div id="sub_div">
  <div id="ctt_con" class="content main">본문 <b>굵게</b></div>
  <table class="board list">
    <tbody>
      <tr class="notice"><td class="num">1</td><td class="title"><a href="/view?no=1" data-id="n1">개학 안내</a></td></tr>
      <tr><td class="num">2</td><td class="title"><a href="https://other.example/x" data-id="n2">급식</a></td></tr>
      <tr><td class="num">3</td><td class="title"><a href="/view?no=3" target=_blank>방학</a></td></tr>
    </tbody>
  </table>
</div>
<div class="content"><p>아래<span class="title">제목 아님</span></p></div>
</body></html>)");

QStringList texts(const QList<HtmlElement>& elements) {
  QStringList out;
  for (const HtmlElement& e : elements) out.append(e.text().trimmed());
  return out;
}

TEST(HtmlDocument, ReadsTagsAttributesAndText) {
  const HtmlDocument doc = HtmlDocument::parse(kBoard);
  EXPECT_EQ(doc.documentElement().tagName(), "html");
  const QList<HtmlElement> titles = doc.elementsByTagName(u"TITLE");
  ASSERT_EQ(titles.size(), 1);
  EXPECT_EQ(titles.first().text(), " 공지사항 ");
  const HtmlElement content = querySelector(doc, u"#ctt_con");
  ASSERT_TRUE(content);
  EXPECT_EQ(content.text(), "본문 굵게");
  EXPECT_EQ(content.classes(), (QStringList{"content", "main"}));
  EXPECT_EQ(content.parent().id(), "sub_div");
  const HtmlElement link = querySelector(doc, u"a[target]");
  ASSERT_TRUE(link);
  EXPECT_EQ(link.attribute(u"TARGET"), QStringLiteral("_blank"));
  EXPECT_FALSE(link.attribute(u"data-id").has_value());
  // The parser completes what the page leaves out (tbody, html, head, body).
  const HtmlDocument bare = HtmlDocument::parse(QStringLiteral("<table><tr><td>x"));
  EXPECT_TRUE(querySelector(bare, u"html > body > table > tbody > tr > td"));
}

TEST(HtmlSelector, MatchesWhatItUnderstands) {
  const HtmlDocument doc = HtmlDocument::parse(kBoard);
  const struct {
    const char* selector;
    QStringList expected;  // trimmed texts of the matches, in document order
  } cases[] = {
      {"#sub_div #ctt_con", {"본문 굵게"}},
      {"td.title a", {"개학 안내", "급식", "방학"}},
      {"table.board.list tr.notice td.num", {"1"}},
      {".title", {"개학 안내", "급식", "방학", "제목 아님"}},
      {"div > .title", {}},
      {"tr > td.title > a", {"개학 안내", "급식", "방학"}},
      {"tbody>tr>td.num", {"1", "2", "3"}},
      {"a[data-id]", {"개학 안내", "급식"}},
      {"a[data-id=n2]", {"급식"}},
      {"a[data-id='n1']", {"개학 안내"}},
      {"a[href^=\"https://\"]", {"급식"}},
      {"a[href$='no=3']", {"방학"}},
      {"a[href*=view]", {"개학 안내", "방학"}},
      {"div[class~=content]", {"본문 굵게", "아래제목 아님"}},
      {"div[class=content]", {"아래제목 아님"}},
      {"DIV#CTT_CON", {}},  // ids compare exactly
      {"P SPAN", {"제목 아님"}},
      {"td.num, #ctt_con b", {"굵게", "1", "2", "3"}},
      {"* > b", {"굵게"}},
      {"body div div", {"본문 굵게"}},
  };
  for (const auto& c : cases) {
    const std::optional<Selector> selector = Selector::parse(QString::fromUtf8(c.selector));
    ASSERT_TRUE(selector) << c.selector;
    EXPECT_EQ(texts(querySelectorAll(doc, *selector)), c.expected) << c.selector;
  }
}

TEST(HtmlSelector, RefusesWhatItDoesNotUnderstand) {
  for (const char* text : {"", "  ", "a:hover", "li:nth-child(2)", "a + b", "a ~ b", "[", "[href", "a[href=]",
                           "a[href='x]", "div >", ", a", "a,", "#", ".", "a[href|=en]"}) {
    EXPECT_FALSE(Selector::parse(QString::fromUtf8(text))) << text;
  }
  const HtmlDocument doc = HtmlDocument::parse(kBoard);
  EXPECT_TRUE(querySelectorAll(doc, u"a:first-child").isEmpty());
  EXPECT_TRUE(querySelector(doc, u"a:first-child").isNull());
}

TEST(HtmlSelector, ScopedQueriesLookOnlyBelowTheScope) {
  const HtmlDocument doc = HtmlDocument::parse(kBoard);
  const HtmlElement table = querySelector(doc, u"table");
  ASSERT_TRUE(table);
  EXPECT_EQ(texts(querySelectorAll(table, u".title")), (QStringList{"개학 안내", "급식", "방학"}));
  // A descendant selector may still match ancestors above the scope.
  EXPECT_EQ(querySelectorAll(table, u"#sub_div a").size(), 3);
  EXPECT_TRUE(querySelectorAll(table, u"table").isEmpty());
}

TEST(HtmlDocument, DeepNestingIsCutAtTheDepthBound) {
  // 200,000 nested elements would keep the parser busy for minutes.
  QString page = QStringLiteral(
      "<html><head><title>깊은 페이지</title>"
      "<meta property=\"og:title\" content=\"deep\"></head><body>");
  page.reserve(page.size() + 200000 * 5);
  for (int i = 0; i < 200000; ++i) page += QStringLiteral("<div>");
  const HtmlDocument doc = HtmlDocument::parse(page);
  EXPECT_TRUE(doc.truncated());
  EXPECT_EQ(doc.elementsByTagName(u"title").value(0).text(), "깊은 페이지");
  int deepest = 0;
  for (const HtmlElement& e : doc.elements()) {
    int depth = 0;
    for (HtmlElement up = e; up; up = up.parent()) ++depth;
    deepest = std::max(deepest, depth);
  }
  EXPECT_LE(deepest, tixo::html::kMaxNestingDepth + 2);
  // Selectors over the deepest chain stay cheap.
  EXPECT_EQ(querySelectorAll(doc, u"html div div div span").size(), 0);
  EXPECT_GT(querySelectorAll(doc, u"body div div").size(), 400);
}

TEST(HtmlDocument, DepthScanFollowsImpliedEndTags) {
  // Long but shallow pages are read whole: paragraphs, list items, cells and
  // options close their predecessors; comments and scripts hold no tags.
  const struct {
    const char* name;
    QString container;
    QString unit;
  } shallow[] = {
      {"paragraphs", "", "<p>글"},
      {"list items", "<ul>", "<li>항목"},
      {"definition items", "<dl>", "<dt>a<dd>b"},
      {"rows and cells", "<table>", "<tr><td>1<td>2"},
      {"options", "<select>", "<option>x"},
      {"comments", "", "<!-- <div><div> -->"},
      {"scripts", "", "<script>if (a<b) { s='<div><div>'; }</script>"},
      {"closed divs", "", "<div><span>x</span></div>"},
  };
  for (const auto& c : shallow) {
    QString page = c.container;
    for (int i = 0; i < 3000; ++i) page += c.unit;
    page += QStringLiteral("<i id=end>끝</i>");
    const QByteArray utf8 = page.toUtf8();
    EXPECT_EQ(tixo::html::parseableLength(utf8), utf8.size()) << c.name;
  }
  // Sloppy pages that repeat one formatting element stay shallow too: the
  // builder keeps at most three equal ones to reopen.
  for (const QString& unit : {QStringLiteral("<p><font color=red>글"), QStringLiteral("<tr><td><b>x</td>")}) {
    QString page = QStringLiteral("<table>");
    for (int i = 0; i < 3000; ++i) page += unit;
    const QByteArray utf8 = page.toUtf8();
    EXPECT_EQ(tixo::html::parseableLength(utf8), utf8.size()) << unit.toStdString();
  }
  // Nesting that the tree builder really builds is counted: list items
  // inside their own lists, spans that an ignored end tag cannot close,
  // formatting elements that stay open until their own end tag, elements
  // inside svg, framesets, and what a form's end tag leaves open.
  for (const QString& unit :
       {QStringLiteral("<ul><li>"), QStringLiteral("<span><div></span>"), QStringLiteral("<td><font>"),
        QStringLiteral("<h1><a>x"), QStringLiteral("<em><button>"), QStringLiteral("<center><svg><form>"),
        QStringLiteral("<p><b>x<h1>y"), QStringLiteral("<svg><image>"), QStringLiteral("<frameset><h2></h2>"),
        QStringLiteral("<form><dl></form>"), QStringLiteral("<math><title><option>")}) {
    QString page;
    for (int i = 0; i < 3000; ++i) page += unit;
    const QByteArray utf8 = page.toUtf8();
    EXPECT_LT(tixo::html::parseableLength(utf8), utf8.size()) << unit.toStdString();
  }
}

}  // namespace
