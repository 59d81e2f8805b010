// The terms and privacy pages against a loopback fake of the web site: the
// element they cut out, the privacy page's whole-page fallback, the error
// text for everything else, and a fetch at every opening.

#include "sidepages_fixture.h"

#include "sidepages/legal_content.h"
#include "sidepages/legal_pages.h"
#include "support/fake_http_server.h"
#include "support/screens.h"
#include "widgets/navigator.h"
#include "widgets/safe_html_view.h"

#include <QTest>
#include <QTextDocument>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using namespace std::chrono_literals;
using tixo::sidepages::LegalPage;
using tixo::sidepages::LegalTextPage;
using tixo::test::FakeAnswer;
using tixo::test::FakeHttpServer;

// Both pages cut out what ctt_con holds inside sub_div. The menu, the h2 heading and the footer
// lie outside that element on purpose: finding one of them in a page's text means too much was cut
// out.
const QByteArray kSitePage = R"(<!DOCTYPE html><html><head><title>약관</title>
<script src="/js/site.js"></script></head><body>
<div id="hd"><ul id="gnb"><li>사이트 메뉴</li></ul></div>
<div id="sub_div"><h2>서비스 이용약관</h2><div id="ctt_con"><h3>제1조 (목적)</h3><p>이 약관은 <b>서비스</b>의 이용 조건을 정합니다.</p></div></div>
<div id="ft">사이트 바닥글</div></body></html>)";

// Holds neither sub_div nor ctt_con, so it drives the privacy page into its whole-page fallback
// and the terms page into its error. The script is there to tell the raw content, which keeps it,
// from the drawn text, which must not show it.
const QByteArray kPageWithoutElement = R"(<html><body><div id="hd">사이트 메뉴</div>
<div id="content"><p>개인정보 처리방침 본문</p></div><script>alert(1)</script></body></html>)";

FakeAnswer html(QByteArray body, int status = 200, QByteArray contentType = "text/html; charset=utf-8") {
  return FakeAnswer::text(std::move(body), status, std::move(contentType));
}

class LegalPages : public ::testing::Test {
 protected:
  // The server is a member, so it already has its port here. The settings must point at it before
  // a test opens a page.
  void SetUp() override {
    pointAt(server_.port());
    tixo::shell::setNavigator(&nav_);
  }
  // The navigator is taken back before nav_ dies with the fixture, so no dangling pointer stays
  // registered. The variables are unset before the reload; the other way round the settings would
  // keep the port of a server that is about to go.
  void TearDown() override {
    tixo::shell::setNavigator(nullptr);
    qunsetenv("TIXO_WEB_BASE_URL");
    qunsetenv("TIXO_CA_FILE");
    tixo::settings().reload();
  }

  // Setting the variables is not enough: the reload afterwards makes the settings take them up.
  // The base address is https, hence the test CA beside it.
  static void pointAt(quint16 port) {
    qputenv("TIXO_WEB_BASE_URL", QByteArray("https://127.0.0.1:") + QByteArray::number(port));
    qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
    tixo::settings().reload();
  }

  // Answers the site's content page by its co_id.
  void serve(std::function<FakeAnswer(const QString& coId)> answer) {
    // A test may call serve() again to change the answers, as the one that closes a page during
    // its fetch does. The lambda holds its own copy of the answer function, which therefore may be
    // a temporary.
    server_.setResponder("/bbs/content.php", [answer](const tixo::test::RecordedRequest& request) {
      const QUrlQuery query(QString::fromUtf8(request.query));
      return answer(query.queryItemValue(QStringLiteral("co_id")));
    });
  }

  // The caller owns the page, and resetting the pointer is how the tests close it.
  static std::unique_ptr<LegalTextPage> open(LegalPage page) {
    std::unique_ptr<LegalTextPage> shown;
    if (page == LegalPage::terms) {
      shown = std::make_unique<tixo::sidepages::TermsOfServicePage>();
    } else {
      shown = std::make_unique<tixo::sidepages::TermsOfServicePage2>();
    }
    shown->resize(390, 760);
    shown->show();
    return shown;
  }

  // Waits for the fetch to end and returns the HTML the page took over. It uses EXPECT because
  // gtest's ASSERT macros cannot stand in a function that returns a value; after a timeout the
  // caller still gets the current content, and its own comparison reports the rest.
  static QString loaded(LegalTextPage& page) {
    EXPECT_TRUE(tixo::test::waitUntil([&] { return !page.loading(); }));
    return page.content();
  }

  // The text as drawn, without tags: "<b>서비스</b>의" in the content reads "서비스의" here.
  static QString shownText(LegalTextPage& page) { return page.view()->document()->toPlainText(); }

  FakeHttpServer server_;
  tixo::shell::RecordingNavigator nav_;
};

TEST_F(LegalPages, FetchTheirPagesOfTheWebSite) {
  serve([](const QString&) { return html(kSitePage); });
  auto terms = open(LegalPage::terms);
  loaded(*terms);
  auto privacy = open(LegalPage::privacy);
  loaded(*privacy);
  // Stops the test here if a request is missing, since both are read by index below. Their order
  // is fixed because the terms page has finished loading before the privacy page opens.
  ASSERT_EQ(server_.requestCount(), 2);
  EXPECT_EQ(server_.request(0).method, "GET");
  EXPECT_EQ(server_.request(0).target, "/bbs/content.php?co_id=provision");
  EXPECT_EQ(server_.request(1).target, "/bbs/content.php?co_id=privacy");
}

TEST_F(LegalPages, ShowOnlyWhatTheContentElementHolds) {
  serve([](const QString&) { return html(kSitePage); });
  for (LegalPage kind : {LegalPage::terms, LegalPage::privacy}) {
    auto page = open(kind);
    // The content is the inside of ctt_con, without the div's own tags, and is the same for both
    // pages when the element is there.
    EXPECT_EQ(loaded(*page),
              QStringLiteral("<h3>제1조 (목적)</h3><p>이 약관은 <b>서비스</b>의 이용 조건을 정합니다.</p>"));
    const QString text = shownText(*page);
    EXPECT_TRUE(text.contains(QStringLiteral("제1조 (목적)")));
    EXPECT_FALSE(text.contains(QStringLiteral("사이트 메뉴")));
    EXPECT_FALSE(text.contains(QStringLiteral("사이트 바닥글")));
    EXPECT_FALSE(text.contains(QStringLiteral("서비스 이용약관")));  // the heading outside the element
  }
}

TEST_F(LegalPages, ThePrivacyPageWithoutTheElementShowsTheWholePageTheTermsPageTheError) {
  serve([](const QString&) { return html(kPageWithoutElement); });
  auto privacy = open(LegalPage::privacy);
  // The fallback hands over the answer unchanged, script and all; the script's text is missing
  // only from the drawn document, which is checked next.
  EXPECT_EQ(loaded(*privacy), QString::fromUtf8(kPageWithoutElement));
  EXPECT_TRUE(shownText(*privacy).contains(QStringLiteral("개인정보 처리방침 본문")));
  EXPECT_FALSE(shownText(*privacy).contains(QStringLiteral("alert")));
  auto terms = open(LegalPage::terms);
  EXPECT_EQ(loaded(*terms), QStringLiteral("Error: Unable to load content"));
  EXPECT_EQ(shownText(*terms), QStringLiteral("Error: Unable to load content"));
}

// The name becomes the end of the test's name through the generator below, so it must be unique
// and made of letters, digits or underscores.
struct FailureCase {
  const char* name;
  FakeAnswer answer;
};

class LegalPageFailures : public LegalPages, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LegalPageFailures, ShowTheErrorText) {
  const FailureCase& c = GetParam();
  // The answer is copied into the lambda because it is served twice, once to each kind of page.
  serve([answer = c.answer](const QString&) { return answer; });
  for (LegalPage kind : {LegalPage::terms, LegalPage::privacy}) {
    auto page = open(kind);
    // The privacy page shows the error here as well: its fallback is for a readable 200 answer
    // that lacks the element, not for a failed one.
    EXPECT_EQ(loaded(*page), QStringLiteral("Error: Unable to load content")) << c.name;
    EXPECT_EQ(shownText(*page), QStringLiteral("Error: Unable to load content"));
  }
}

// The three status cases carry the good page, so nothing but the status can cause the error.
// BeyondTheCap appends kLegalMaxBytes spaces to a page that is complete without them, which puts
// the body over the cap by the length of that page. NotText gives its length of 3 explicitly,
// because the zero byte would otherwise end the string early.
INSTANTIATE_TEST_SUITE_P(
    Answers, LegalPageFailures,
    ::testing::Values(FailureCase{"NotFound", html(kSitePage, 404)},
                      FailureCase{"ServerError", html(kSitePage, 500)},
                      FailureCase{"Redirect", html(kSitePage, 302)},
                      FailureCase{"CutOff", FakeAnswer::cut(html(kSitePage), 40)},
                      FailureCase{"ClosedAtOnce", FakeAnswer::closed()},
                      FailureCase{"BeyondTheCap",
                                  html(kSitePage + QByteArray(tixo::sidepages::kLegalMaxBytes, ' '))},
                      FailureCase{"NotText", html(QByteArray("<div id=sub_div><div id=ctt_con>") +
                                                  QByteArray("\xff\xfe\x00", 3) + "</div></div>")}),
    [](const auto& named) { return std::string(named.param.name); });

TEST_F(LegalPages, ARefusedConnectionShowsTheErrorText) {
  // The inner server lives just long enough to learn a port that was free. Once its block ends
  // nothing listens there, so the connection is refused rather than left waiting.
  quint16 closedPort = 0;
  {
    FakeHttpServer gone;
    closedPort = gone.port();
  }
  pointAt(closedPort);
  auto page = open(LegalPage::privacy);
  EXPECT_EQ(loaded(*page), QStringLiteral("Error: Unable to load content"));
}

TEST_F(LegalPages, ATextInTheCharsetThePageNamesIsRead) {
  // "약관 본문" in CP949, the charset Korean sites send as euc-kr.
  const QByteArray cp949("<div id=sub_div><div id=ctt_con>\xbe\xe0\xb0\xfc \xba\xbb\xb9\xae</div></div>");
  // The header has to name the charset, as html() announces UTF-8 by default. The text is nine
  // bytes, two for each of its four syllables and one for the space.
  serve([cp949](const QString&) { return html(cp949, 200, "text/html; charset=euc-kr"); });
  auto page = open(LegalPage::terms);
  EXPECT_EQ(loaded(*page), QStringLiteral("약관 본문"));
}

TEST_F(LegalPages, OpeningTwiceFetchesTwice) {
  // The counter puts a new number in each answer, so a page that reused the first one would show
  // "판 1" again instead of "판 2".
  int served = 0;
  serve([&served](const QString&) {
    ++served;
    return html(QByteArray("<div id=sub_div><div id=ctt_con>판 ") + QByteArray::number(served) +
                "</div></div>");
  });
  auto first = open(LegalPage::terms);
  EXPECT_EQ(loaded(*first), QStringLiteral("판 1"));
  first.reset();
  auto second = open(LegalPage::terms);
  EXPECT_EQ(loaded(*second), QStringLiteral("판 2"));
  EXPECT_EQ(server_.requestCount(), 2);
}

TEST_F(LegalPages, ClosingThePageWhileItFetchesDropsTheAnswer) {
  serve([](const QString&) { return FakeAnswer::held(html(kSitePage)); });
  auto page = open(LegalPage::terms);
  // The page may be closed only once its request has reached the server and is held there; closed
  // earlier, it would not be in the middle of a fetch.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return server_.heldCount() == 1; }));
  EXPECT_TRUE(page->loading());
  page.reset();
  // The return value 1 shows that the answer was still waiting when the page was destroyed.
  EXPECT_EQ(server_.releaseHeld(), 1);
  // The point: the answer arrives after its page is gone and nothing takes it up.
  tixo::test::runEventLoopFor(200ms);
  // Nothing was left to show it; the next opening fetches again.
  serve([](const QString&) { return html(kSitePage); });
  auto again = open(LegalPage::terms);
  EXPECT_TRUE(loaded(*again).contains(QStringLiteral("제1조")));
}

TEST_F(LegalPages, TheCloseButtonClosesThePage) {
  serve([](const QString&) { return html(kSitePage); });
  // The page under test is not pushed itself. Two entries stand in for the stack, and closing
  // shows as the upper one being popped from the recording navigator.
  nav_.push(tixo::test::screenNamed(QStringLiteral("SettingScreen")));
  nav_.push(tixo::test::screenNamed(QStringLiteral("TermsOfServicePage")));
  auto page = open(LegalPage::terms);
  loaded(*page);
  auto* close = page->findChild<QWidget*>(QStringLiteral("nav_close"));
  ASSERT_NE(close, nullptr);
  QTest::mouseClick(close, Qt::LeftButton);
  EXPECT_EQ(nav_.stackNames(), QStringList{"SettingScreen"});
}

TEST_F(LegalPages, RenderedAtPhoneAndDesktopWidths) {
  // The privacy page gets the answer without the element, so its pictures show the whole-page
  // fallback. Two pages at three widths give six pictures, from terms_390 to privacy_1000.
  serve([](const QString& coId) {
    return html(coId == QLatin1String("privacy") ? kPageWithoutElement : kSitePage);
  });
  for (LegalPage kind : {LegalPage::terms, LegalPage::privacy}) {
    auto page = open(kind);
    loaded(*page);
    for (int width : {390, 700, 1000}) {
      page->resize(width, 760);
      // Lets the new width reach the layout before the picture is taken.
      tixo::test::spinEventLoop();
      sidepages_test::saveScreen(
          *page, QStringLiteral("%1_%2").arg(kind == LegalPage::terms ? "terms" : "privacy").arg(width));
    }
  }
}

// Calls the conversion directly, without server or widget, for answers that are awkward to provoke
// over a connection.
TEST(LegalContent, ReadsTheAnswerAsThePagesDo) {
  const auto content = [](LegalPage page, int status, std::optional<QByteArray> body) {
    return tixo::sidepages::legalContentOf(page, status, body, "text/html");
  };
  EXPECT_EQ(content(LegalPage::terms, 200, kSitePage).left(4), QStringLiteral("<h3>"));
  // A missing body is an error even with status 200.
  EXPECT_EQ(content(LegalPage::terms, 200, std::nullopt), QStringLiteral("Error: Unable to load content"));
  // Success means exactly 200; another 2xx status such as 201 gives the error although the body is
  // good.
  EXPECT_EQ(content(LegalPage::privacy, 201, kSitePage), QStringLiteral("Error: Unable to load content"));
  // An empty body differs from a missing one: the privacy page falls back to the whole page, which
  // is empty, and shows no error.
  EXPECT_EQ(content(LegalPage::privacy, 200, QByteArray()), QString());
  // The base address ends in a slash, which must not be doubled in front of the path.
  EXPECT_EQ(tixo::sidepages::legalPageUrl(LegalPage::terms, QStringLiteral("https://site.invalid/")),
            QUrl(QStringLiteral("https://site.invalid/bbs/content.php?co_id=provision")));
}

}  // namespace
