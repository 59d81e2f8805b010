// Server-supplied HTML reduced to safe text markup, and the view that shows
// it: no script, no picture or style sheet loaded from anywhere, links
// opened only for web and mail addresses; a web site's page may show that
// site's own pictures, and only those.

#include "misc_fixture.h"

#include "foundation/settings.h"
#include "support/fake_http_server.h"

#include "platform/system_launcher.h"
#include "widgets/safe_html.h"
#include "widgets/safe_html_view.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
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
using tixo::widgets::SitePictures;

struct SafeCase {
  // Also becomes the last part of the test's name, so it must be unique within the list and hold
  // only letters, digits and underscores.
  const char* name;
  QString html;
  QString safe;
};

// GoogleTest finds this by the argument's type and prints the case's name in place of the raw
// bytes of the struct.
void PrintTo(const SafeCase& c, std::ostream* os) { *os << c.name; }

class SafeHtml : public ::testing::TestWithParam<SafeCase> {};

TEST_P(SafeHtml, KeepsTextElementsAndDropsTheRest) {
  const SafeCase& c = GetParam();
  // The whole string is compared, so quoting, escaping and the order of attributes are part of
  // what is expected.
  EXPECT_EQ(safeHtmlOf(c.html), c.safe);
}

// The expected texts are the parsed page written out again, not the input with pieces cut away:
// attribute values gain quotes and a table gains its tbody. Elements go in one of two ways.
// Scripts, styles, frames and form controls vanish with their text, so the form leaves an empty
// div, while unknown elements such as custom-tag and font lose only their tags. A link to a
// refused address keeps its text and its bare a element.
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

struct PictureCase {
  const char* name;
  QString html;
  QString safe;
};

// A separate overload, needed because PictureCase is a type of its own.
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class SitePictureMarkup : public ::testing::TestWithParam<PictureCase> {};

TEST_P(SitePictureMarkup, KeepsOnlyTheSitesOwnPictures) {
  SitePictures pictures;
  // Relative addresses are resolved against this page. "../images/a.png" gives /site/images/a.png,
  // "/img/b.jpg" starts at the host, and plain "a.png" stays in /site/board/.
  pictures.pageUrl = QUrl(QStringLiteral("https://school.example/site/board/view.do?id=3"));
  // A low bound, so that a third picture already exceeds it and must leave its alt text behind.
  pictures.maxPictures = 2;
  EXPECT_EQ(safeHtmlOf(GetParam().html, pictures), GetParam().safe);
}

// The same site means the same scheme, host and port; a difference in one of them turns the
// picture into its alt text. A picture that is kept carries nothing but its resolved src, so
// width, handlers and alt are dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, SitePictureMarkup,
    ::testing::Values(
        PictureCase{"RelativeToThePage", "<p><img src=\"../images/a.png\" width=900 onload=x() alt=a></p>",
                    "<p><img src=\"https://school.example/site/images/a.png\"></p>"},
        PictureCase{"FromTheSitesRoot", "<img src=\"/img/b.jpg\">",
                    "<img src=\"https://school.example/img/b.jpg\">"},
        PictureCase{"AnotherSiteLeavesItsAltText", "<img src=\"https://tracker.example/p.gif\" alt=\"방문\">",
                    "방문"},
        PictureCase{"AnotherPortIsAnotherSite", "<img src=\"https://school.example:8443/a.png\" alt=p>", "p"},
        PictureCase{"AnotherSchemeIsAnotherSite", "<img src=\"http://school.example/a.png\" alt=p>", "p"},
        PictureCase{"LocalFilesAndDataStayOut",
                    "<img src=\"file:///etc/x.png\" alt=f><img src=\"data:image/png;base64,AAAA\" alt=d>",
                    "fd"},
        PictureCase{"NoAddressNoPicture", "<img alt=\"빈 그림\">", "빈 그림"},
        PictureCase{"AtMostTheirNumber", "<img src=a.png><img src=b.png><img src=c.png alt=c>",
                    "<img src=\"https://school.example/site/board/a.png\"><img "
                    "src=\"https://school.example/site/board/b.png\">c"},
        // (after text, so that the fallback block is read in the body, not the head)
        PictureCase{"PicturesInsideDroppedElementsStayOut",
                    "x<noscript><img src=a.png></noscript><svg><image "
                    "href=a.png/></svg>",
                    "x"}),
    [](const auto& named) { return std::string(named.param.name); });

// A plain test beside the parameterised ones, which run under the name Cases/SitePictureMarkup.
TEST(SitePictureMarkup, WithoutTheSwitchNoPictureIsKept) {
  // Without the second argument even an address that would fit any page is refused, and the alt
  // text takes its place.
  EXPECT_EQ(safeHtmlOf(QStringLiteral("<img src=\"/a.png\" alt=a>")), QStringLiteral("a"));
  // Hosts are compared without regard to case, and a port written out as 443 equals the default of
  // https.
  EXPECT_TRUE(tixo::widgets::isSitePicture(QUrl(QStringLiteral("https://s.example/a.png")),
                                           QUrl(QStringLiteral("https://S.example:443/x"))));
  // A user name in the address rules the picture out although host, scheme and port all match.
  EXPECT_FALSE(tixo::widgets::isSitePicture(QUrl(QStringLiteral("https://user@s.example/a.png")),
                                            QUrl(QStringLiteral("https://s.example/x"))));
}

TEST(SafeHtmlDepth, FlattensNestingBeyondTheBound) {
  QString deep;
  // None of the 200 elements is closed in the input. The parser closes them, which is why the end
  // tags can be counted below.
  for (int i = 0; i < 200; ++i) deep += QStringLiteral("<div>");
  deep += QStringLiteral("bottom");
  const QString safe = safeHtmlOf(deep);
  // Elements beyond the bound are unwrapped, not cut off: exactly the allowed number of pairs
  // remains, and the text from the innermost level survives.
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
  // A web scheme alone is not enough; there must be a host as well.
  EXPECT_FALSE(isOpenableHtmlLink(QUrl(QStringLiteral("https://"))));
}

// A fake launcher stands in for the system's, so a tapped link is recorded and no browser starts.
class SafeHtmlViewTest : public ::testing::Test {
 protected:
  void SetUp() override { tixo::platform::setSystemLauncher(&launcher_); }
  // The global pointer refers to a member of this fixture and must be cleared before the fixture
  // is destroyed.
  void TearDown() override { tixo::platform::setSystemLauncher(nullptr); }
  tixo::platform::FakeSystemLauncher launcher_;
};

TEST_F(SafeHtmlViewTest, LoadsNoPictureEvenWhenTheMarkupReachesTheDocument) {
  // A picture file that exists on this machine.
  QTemporaryDir dir;
  const QString picture = dir.filePath(QStringLiteral("p.png"));
  // The file must be a real, readable picture. Otherwise an empty answer from the view could
  // simply mean that it could not be read.
  QImage image(8, 8, QImage::Format_ARGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(picture));
  SafeHtmlView view;
  // Asked directly, without markup, so the refusal is shown to come from the view and not from the
  // sanitiser.
  EXPECT_FALSE(view.loadResource(QTextDocument::ImageResource, QUrl::fromLocalFile(picture)).isValid());
  EXPECT_FALSE(
      view.loadResource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("https://x.invalid/s.css")))
          .isValid());
  // Even markup set around the sanitiser finds nothing to draw.
  view.setHtml(
      QStringLiteral("<img src=\"%1\" width=8 height=8>").arg(QUrl::fromLocalFile(picture).toString()));
  // Showing the view and running the event loop makes it lay out and paint, which is when a
  // document asks for its pictures.
  view.resize(200, 100);
  view.show();
  tixo::test::spinEventLoop();
  // The document's own store is checked too, since a picture found there would be drawn without
  // asking the view again.
  EXPECT_FALSE(
      view.document()->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(picture)).isValid());

  view.setSafeHtml(
      QStringLiteral("<p>글</p><img src=\"%1\" alt=\"그림\">").arg(QUrl::fromLocalFile(picture).toString()));
  EXPECT_EQ(view.shownHtml(), QStringLiteral("<p>글</p>그림"));
  // The alt text stood outside the paragraph, so it forms a block of its own after the line break.
  EXPECT_EQ(view.document()->toPlainText(), QStringLiteral("글\n그림"));
}

TEST_F(SafeHtmlViewTest, ATappedLinkOpensOnlyWhenItIsAWebAddress) {
  SafeHtmlView view;
  view.setSafeHtml(QStringLiteral("<p><a href=\"https://demo.tixo.invalid/terms\">약관</a></p>"));
  view.resize(300, 120);
  view.show();
  tixo::test::spinEventLoop();
  QList<QUrl> opened;
  // The view reports an opened link by this signal as well as passing it to the launcher; both
  // must happen once.
  QObject::connect(&view, &SafeHtmlView::linkOpened, [&](const QUrl& url) { opened << url; });
  // The link's place in the laid-out text.
  const QTextBlock block = view.document()->firstBlock();
  // The click has to hit the link's letters, so its place is taken from the laid-out text: 8
  // pixels in from the left edge and halfway down the first block.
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
  // The text and the place are the same as before, so only the address can be the reason that
  // nothing opens.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
  // Still the one launch from the web link above.
  EXPECT_EQ(launcher_.launched.size(), 1);
}

TEST_F(SafeHtmlViewTest, GrowsWithItsTextWhenAskedTo) {
  SafeHtmlView view;
  view.setGrowsWithContent(true);
  // Starts lower than five paragraphs need, so the view must grow by itself.
  view.resize(300, 40);
  view.setSafeHtml(QStringLiteral("<p>하나</p><p>둘</p><p>셋</p><p>넷</p><p>다섯</p>"));
  view.show();
  tixo::test::spinEventLoop();
  const int fiveLines = view.height();
  // At least as high as the document, so no line is left to scroll to.
  EXPECT_GE(fiveLines, int(view.document()->size().height()));
  view.setSafeHtml(QStringLiteral("<p>하나</p>"));
  tixo::test::spinEventLoop();
  // The height follows the text downwards as well; it is not merely raised to the largest size
  // seen.
  EXPECT_LT(view.height(), fiveLines);
}

TEST_F(SafeHtmlViewTest, AWebSitesPageFetchesItsOwnPicturesAndNothingElse) {
  // The variable names the test certificates and takes effect through reload(), so both calls come
  // before the first request. The end of the test undoes them in the same order.
  qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
  tixo::settings().reload();
  // Declared before the view, so it outlives the view and the requests it may still have open.
  tixo::test::FakeHttpServer site;
  // Far wider than the 390 pixel view below, so the picture has to be scaled down to fit.
  QImage image(1200, 300, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  site.setAnswer("/images/a.png", tixo::test::FakeAnswer::text(bytes, 200, "image/png"));
  // The style sheet really is on the server. When the view gives no answer for it, that is the
  // view's refusal and not a missing file.
  site.setAnswer("/style.css", tixo::test::FakeAnswer::text("p{}", 200, "text/css"));

  SafeHtmlView view;
  // Set before the markup, because the page's address decides which pictures stay and where their
  // relative names lead.
  view.setSitePictures(site.url(QStringLiteral("/board/view.do")));
  view.resize(390, 300);
  view.show();
  view.setSafeHtml(
      QStringLiteral("<p>본문</p><img src=\"../images/a.png\"><img src=\"../images/a.png\">"
                     "<img src=\"https://other.invalid/t.gif\" alt=t>"));
  // The address that "../images/a.png" must resolve to from /board/view.do; it is also the key
  // under which the view keeps the loaded picture.
  const QUrl picture = site.url(QStringLiteral("/images/a.png"));
  // Pictures arrive in the event loop after setSafeHtml() has returned.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return view.loadedPictures() == 1; }));
  EXPECT_EQ(view.requestedPictures(), QStringList{picture.toString()});  // once, though named twice
  // The server's own count, independent of what the view says it requested.
  EXPECT_EQ(site.requestsTo("/images/a.png").size(), 1);
  // Wide pictures are fitted to the view.
  const QImage shown = view.loadResource(QTextDocument::ImageResource, picture).value<QImage>();
  ASSERT_FALSE(shown.isNull());
  EXPECT_LE(shown.width(), view.viewport()->width());
  // Nothing but the site's pictures is answered.
  EXPECT_FALSE(
      view.loadResource(QTextDocument::StyleSheetResource, site.url(QStringLiteral("/style.css"))).isValid());
  EXPECT_FALSE(
      view.loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("https://other.invalid/t.gif")))
          .isValid());
  // The point: nothing is fetched in this time.
  tixo::test::runEventLoopFor(std::chrono::milliseconds(50));
  // The list of requests is read only after the event loop has run, so a late fetch would still be
  // seen.
  EXPECT_TRUE(site.requestsTo("/style.css").isEmpty());
  qunsetenv("TIXO_CA_FILE");
  tixo::settings().reload();
}

}  // namespace
