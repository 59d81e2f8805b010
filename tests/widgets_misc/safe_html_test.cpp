// Server-supplied HTML reduced to safe text markup, and the view that shows
// it: no script, no picture or style sheet loaded from anywhere, links
// opened only for web and mail addresses.

#include "misc_fixture.h"

#include "platform/system_launcher.h"
#include "widgets/safe_html.h"
#include "widgets/safe_html_view.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

using tixo::widgets::isOpenableHtmlLink;
using tixo::widgets::safeHtmlOf;
using tixo::widgets::SafeHtmlView;

struct SafeCase {
  const char* name;
  QString html;
  QString safe;
};

class SafeHtml : public ::testing::TestWithParam<SafeCase> {};

TEST_P(SafeHtml, KeepsTextElementsAndDropsTheRest) {
  const SafeCase& c = GetParam();
  EXPECT_EQ(safeHtmlOf(c.html), c.safe);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SafeHtml,
    ::testing::Values(
        SafeCase{"TextElementsStay",
                 "<h3>제1조</h3><p>본문 <b>굵게</b> <i>기울임</i></p><ul><li>하나</li></ul>",
                 "<h3>제1조</h3><p>본문 <b>굵게</b> <i>기울임</i></p><ul><li>하나</li></ul>"},
        SafeCase{"ScriptsAndStylesGoWithTheirText",
                 "<p>a</p><script>alert(1)</script><style>p{color:red}</style><noscript>n</noscript><p>b</p>",
                 "<p>a</p><p>b</p>"},
        SafeCase{"FramesObjectsAndFormsGo",
                 "<iframe src=\"https://x.invalid\">f</iframe><object data=o></object><form><input value=v>"
                 "<button>press</button><textarea>t</textarea></form>end",
                 "<div></div>end"},
        SafeCase{"APictureLeavesItsAltText", "<p><img src=\"https://x.invalid/p.png\" alt=\"로고\">회사</p>",
                 "<p>로고회사</p>"},
        SafeCase{"AttributesAndHandlersAreDropped",
                 "<p style=\"background:url(http://x.invalid/t)\" onclick=\"evil()\" class=c id=i "
                 "align=center>x</p>",
                 "<p align=\"center\">x</p>"},
        SafeCase{"WebAndMailLinksStay",
                 "<a href=\"https://demo.tixo.invalid/a?b=1&amp;c=2\">w</a><a "
                 "href=\"mailto:p@demo.invalid\">m</a>",
                 "<a href=\"https://demo.tixo.invalid/a?b=1&amp;c=2\">w</a><a "
                 "href=\"mailto:p@demo.invalid\">m</a>"},
        SafeCase{"OtherLinksLoseTheirAddress",
                 "<a href=\"javascript:alert(1)\">j</a><a href=\"file:///etc/passwd\">f</a><a "
                 "href=\"/relative\">r</a>",
                 "<a>j</a><a>f</a><a>r</a>"},
        SafeCase{"TableGridCellSpansAndListStartStay",
                 "<table border=1 cellpadding=40 bgcolor=red><tr><th colspan=2 width=9>h</th></tr>"
                 "<tr><td rowspan=\"3\">d</td></tr></table><ol start=4><li>x</li></ol>",
                 "<table border=\"1\"><tbody><tr><th colspan=\"2\">h</th></tr><tr><td "
                 "rowspan=\"3\">d</td></tr></tbody></table>"
                 "<ol start=\"4\"><li>x</li></ol>"},
        SafeCase{"SectionsBecomeBlocksAndUnknownElementsUnwrap",
                 "<section><header>h</header><custom-tag>c</custom-tag><font color=red>f</font></section>",
                 "<div><div>h</div>cf</div>"},
        SafeCase{"TextIsEscaped", "<p>1 &lt; 2 &amp; \"q\"</p>", "<p>1 &lt; 2 &amp; &quot;q&quot;</p>"},
        SafeCase{"AWholePageKeepsItsBody",
                 "<html><head><title>T</title><link rel=stylesheet href=s.css><meta charset=utf-8></head>"
                 "<body><div id=hd>메뉴</div><p>본문</p></body></html>",
                 "<div>메뉴</div><p>본문</p>"},
        SafeCase{"PlainTextStaysText", "Error: Unable to load content", "Error: Unable to load content"}),
    [](const auto& named) { return std::string(named.param.name); });

TEST(SafeHtmlDepth, FlattensNestingBeyondTheBound) {
  QString deep;
  for (int i = 0; i < 200; ++i) deep += QStringLiteral("<div>");
  deep += QStringLiteral("bottom");
  const QString safe = safeHtmlOf(deep);
  EXPECT_EQ(safe.count(QStringLiteral("<div>")), tixo::widgets::kSafeHtmlMaxDepth);
  EXPECT_EQ(safe.count(QStringLiteral("</div>")), tixo::widgets::kSafeHtmlMaxDepth);
  EXPECT_TRUE(safe.contains(QStringLiteral("bottom")));
}

TEST(SafeHtmlLinks, OnlyWebAndMailAddressesOpen) {
  EXPECT_TRUE(isOpenableHtmlLink(QUrl(QStringLiteral("https://demo.tixo.invalid/x"))));
  EXPECT_TRUE(isOpenableHtmlLink(QUrl(QStringLiteral("http://demo.tixo.invalid"))));
  EXPECT_TRUE(isOpenableHtmlLink(QUrl(QStringLiteral("mailto:a@b.invalid"))));
  EXPECT_FALSE(isOpenableHtmlLink(QUrl(QStringLiteral("javascript:alert(1)"))));
  EXPECT_FALSE(isOpenableHtmlLink(QUrl(QStringLiteral("file:///etc/passwd"))));
  EXPECT_FALSE(isOpenableHtmlLink(QUrl(QStringLiteral("/relative"))));
  EXPECT_FALSE(isOpenableHtmlLink(QUrl(QStringLiteral("https://"))));
}

class SafeHtmlViewTest : public ::testing::Test {
 protected:
  void SetUp() override { tixo::platform::setSystemLauncher(&launcher_); }
  void TearDown() override { tixo::platform::setSystemLauncher(nullptr); }
  tixo::platform::FakeSystemLauncher launcher_;
};

TEST_F(SafeHtmlViewTest, LoadsNoPictureEvenWhenTheMarkupReachesTheDocument) {
  // A picture file that exists on this machine.
  QTemporaryDir dir;
  const QString picture = dir.filePath(QStringLiteral("p.png"));
  QImage image(8, 8, QImage::Format_ARGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(picture));
  SafeHtmlView view;
  EXPECT_FALSE(view.loadResource(QTextDocument::ImageResource, QUrl::fromLocalFile(picture)).isValid());
  EXPECT_FALSE(
      view.loadResource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("https://x.invalid/s.css")))
          .isValid());
  // Even markup set around the sanitiser finds nothing to draw.
  view.setHtml(
      QStringLiteral("<img src=\"%1\" width=8 height=8>").arg(QUrl::fromLocalFile(picture).toString()));
  view.resize(200, 100);
  view.show();
  tixo::test::spinEventLoop();
  EXPECT_FALSE(
      view.document()->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(picture)).isValid());

  view.setSafeHtml(
      QStringLiteral("<p>글</p><img src=\"%1\" alt=\"그림\">").arg(QUrl::fromLocalFile(picture).toString()));
  EXPECT_EQ(view.shownHtml(), QStringLiteral("<p>글</p>그림"));
  EXPECT_EQ(view.document()->toPlainText(), QStringLiteral("글\n그림"));
}

TEST_F(SafeHtmlViewTest, ATappedLinkOpensOnlyWhenItIsAWebAddress) {
  SafeHtmlView view;
  view.setSafeHtml(QStringLiteral("<p><a href=\"https://demo.tixo.invalid/terms\">약관</a></p>"));
  view.resize(300, 120);
  view.show();
  tixo::test::spinEventLoop();
  QList<QUrl> opened;
  QObject::connect(&view, &SafeHtmlView::linkOpened, [&](const QUrl& url) { opened << url; });
  // The link's place in the laid-out text.
  const QTextBlock block = view.document()->firstBlock();
  const QRectF box = view.document()->documentLayout()->blockBoundingRect(block);
  const QPoint at(int(box.left()) + 8, int(box.center().y()));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
  ASSERT_EQ(launcher_.launched.size(), 1);
  EXPECT_EQ(launcher_.launched.first(), QUrl(QStringLiteral("https://demo.tixo.invalid/terms")));
  EXPECT_EQ(opened.size(), 1);

  // A link to anything else opens nothing, even in markup set around the
  // sanitiser.
  view.setHtml(QStringLiteral("<p><a href=\"javascript:alert(1)\">약관</a></p>"));
  tixo::test::spinEventLoop();
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(launcher_.launched.size(), 1);
}

TEST_F(SafeHtmlViewTest, GrowsWithItsTextWhenAskedTo) {
  SafeHtmlView view;
  view.setGrowsWithContent(true);
  view.resize(300, 40);
  view.setSafeHtml(QStringLiteral("<p>하나</p><p>둘</p><p>셋</p><p>넷</p><p>다섯</p>"));
  view.show();
  tixo::test::spinEventLoop();
  const int fiveLines = view.height();
  EXPECT_GE(fiveLines, int(view.document()->size().height()));
  view.setSafeHtml(QStringLiteral("<p>하나</p>"));
  tixo::test::spinEventLoop();
  EXPECT_LT(view.height(), fiveLines);
}

}  // namespace
