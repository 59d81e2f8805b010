// Link previews against pages served on loopback: Open Graph and meta
// precedence, the header sets, the HTTPS-then-HTTP order, file links, and
// pages that misbehave.

#include "api/service_credential.h"
#include "link_preview_support.h"

#include "foundation/json_write.h"
#include "media/link_preview.h"
#include "media/link_preview_fetch.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

namespace {

using namespace links_test;
using tixo::api::test::run;
using tixo::foundation::lib_veko_data_web::PreviewHeaderSet;

// The record carries this text when a page gives no description, and for links to files.
const QString kDefaultDescription = QStringLiteral("여기를 눌러 링크를 확인하세요!");

// The page offers several candidates for each field, so the record shows which one wins: the Open
// Graph description over the plain one, the first og:title over the second and over the title
// element, and og:image over the picture in the body.
TEST_F(LinkPreviewTest, OpenGraphPageGivesTheWholeRecord) {
  server.setAnswer("/page", htmlPage(R"(<html><head><title>  Plain title  </title>
<meta name="description" content="plain description">
<meta property="og:description" content="og description">
<meta property="og:title" content="OG 제목">
<meta property="og:title" content="second og title">
<meta property="og:image" content="/img/card.png">
</head><body><img src="https://127.0.0.1:1/x.png"></body></html>)"));
  // The picture is 4 by 2 and of one colour, so the edge colour in the record must be exactly 200,
  // 100, 50 with full alpha.
  server.setAnswer("/img/card.png", FakeAnswer::text(pngBytes(4, 2, QColor(200, 100, 50)), 200, "image/png"));

  auto out = run(tixo::foundation::lib_veko_data_web::scrapeOGTags(typed("/page")));
  ASSERT_TRUE(out->value) << out->error.value_or("");
  const tixo::Json& r = *out->value;
  const QString home = QStringLiteral("https://%1").arg(server.authority());
  // The record is compared as text, which fixes the order of its keys as well as their values. The
  // content type is split at its slash, so the charset stays with the second half.
  EXPECT_EQ(tixo::jsonText(r),
            QStringLiteral(R"({"title":"OG 제목","description":"og description",)"
                           R"("mimetype":["text","html; charset=utf-8"],"url":"%1/page",)"
                           R"("homepage":"%1","thumbimage":"%1/img/card.png",)"
                           R"("image":{"width":4,"height":2,"edge":{"r":200,"g":100,"b":50,"a":255}}})")
                .arg(home)
                .toStdString());
  // Title and picture came with the first answer: no extra page request.
  ASSERT_EQ(server.requestCount(), 2);
  EXPECT_TRUE(server.request(0).secure);
  // The page must come first, because the picture's address is read from it; the second request is
  // the probe that measures the picture.
  EXPECT_EQ(server.request(0).path, "/page");
  EXPECT_EQ(server.request(1).path, "/img/card.png");
  EXPECT_TRUE(reportHas(QStringLiteral("scrapeOGTags(): input: ") + typed("/page") +
                        QStringLiteral(" formattedURL: ") + httpsUrl("/page")))
      << report().toStdString();
  EXPECT_TRUE(reportHas(QStringLiteral("HTTPS response: 200")));
}

// A pasted address is anybody's page, even where it names the service:
// neither the page, its redirects, its extra requests nor its picture
// carries the signed-in user's login credential.
TEST_F(LinkPreviewTest, NoRequestOfAPreviewCarriesTheLoginCredential) {
  // The credential must be set before the preview starts, or there would be nothing that a request
  // could wrongly carry.
  tixo::api::setServiceCredential(QStringLiteral("cred-not-for-pages"));
  // The preview starts at an address that redirects, so the request made after following a
  // redirect is checked too.
  FakeAnswer moved;
  moved.status = 302;
  moved.headers = {{"Location", "/page"}};
  server.setAnswer("/moved", moved);
  // No title: the extra requests with their header sets go out as well.
  server.setAnswer("/page", htmlPage(R"(<meta property="og:image" content="/img/card.png">)"));
  server.setAnswer("/img/card.png", FakeAnswer::text(pngBytes(4, 2, QColor(200, 100, 50)), 200, "image/png"));
  auto out = run(tixo::foundation::lib_veko_data_web::scrapeOGTags(typed("/moved")));
  ASSERT_TRUE(out->value) << out->error.value_or("");
  // These two checks make sure that the picture probe and the extra page requests really went out.
  // Without them the loop below could pass on fewer kinds of request than the test means to cover.
  EXPECT_FALSE(server.requestsTo("/img/card.png").isEmpty());
  EXPECT_GT(server.requestsTo("/page").size(), 1);
  for (const auto& r : server.requests())
    EXPECT_TRUE(r.header("Authorization").isNull()) << r.target.toStdString();
  // The credential is not part of the fixture, so it is cleared here for the tests that follow.
  tixo::api::clearServiceCredential();
}

// Each case is a small head with the title, description and picture address expected from it.
// Among img elements the last SVG wins, then the first complete address, then the last picture
// resolved against the home page; an og:image or itemprop picture is used ahead of these.
TEST_F(LinkPreviewTest, MetaPrecedenceOnSmallPages) {
  const QString port = QString::number(server.port());
  const QString home = QStringLiteral("https://127.0.0.1:") + port;
  // An empty string means that the record holds an empty field, which differs from the default
  // description. An og:description without content leaves the field empty and also keeps the plain
  // description after it from being used.
  const struct {
    const char* name;
    QString html;
    QString title;
    QString description;
    QString thumbimage;
  } cases[] = {
      {"plain description, then Open Graph",
       R"(<meta name="description" content="plain"><meta property="og:description" content="og">)", "", "og",
       ""},
      {"Open Graph description without content",
       R"(<meta property="og:description"><meta name="description" content="plain">)", "", "", ""},
      {"plain description only", R"(<meta name="description" content="plain">)", "", "plain", ""},
      {"a later Open Graph description wins",
       R"(<meta property="og:description" content="one"><meta property="og:description" content="two">)", "",
       "two", ""},
      {"no description", R"(<meta charset="utf-8">)", "", kDefaultDescription, ""},
      {"title element", R"(<title> 학교 소식 </title><title>second</title>)", QStringLiteral("학교 소식"),
       kDefaultDescription, ""},
      {"first og:title wins over the title element",
       R"(<title>t</title><meta property="og:title" content="a"><meta property="og:title" content="b">)", "a",
       kDefaultDescription, ""},
      {"the last SVG picture",
       R"(<meta charset=utf-8><img src="/a.png"><img src="https://127.0.0.1:1/x.png"><img src="/icons/logo.svg"><img src="/i/two.SVG?x"><img src="/b.png">)",
       "", kDefaultDescription, home + "/i/two.SVG?x"},
      {"the first complete picture address",
       R"(<meta charset=utf-8><img src="/a.png"><img src="https://127.0.0.1:1/abs.png"><img src="/b.png">)",
       "", kDefaultDescription, "https://127.0.0.1:1/abs.png"},
      {"the last picture, resolved", R"(<meta charset=utf-8><img src="/a.png"><img src="b.png">)", "",
       kDefaultDescription, home + "/b.png"},
      {"relative pictures need a meta element for the home page", R"(<img src="/a.png">)", "",
       kDefaultDescription, ""},
      {"itemprop image", R"(<meta itemprop="primaryImageOfPage image" content="/item.png">)", "",
       kDefaultDescription, home + "/item.png"},
      {"og:image before itemprop",
       R"(<meta property="og:image" content="//127.0.0.1:1/og.png"><meta itemprop="image" content="/item.png">)",
       "", kDefaultDescription, "https://127.0.0.1:1/og.png"},
      {"a picture with a fragment is no valid thumbnail",
       R"(<meta property="og:image" content="/p.png#frag">)", "", kDefaultDescription, ""},
      {"og:url moves the home page",
       R"(<meta property="og:url" content="http://127.0.0.1:9////canonical"><meta property="og:image" content="/c.png">)",
       "", kDefaultDescription, "http://127.0.0.1:9/c.png"},
  };
  int index = 0;
  for (const auto& c : cases) {
    // Each case is served under its own path, /case0, /case1 and so on, so a case cannot be given
    // the answer of another.
    const QByteArray path = "/case" + QByteArray::number(index++);
    server.setAnswer(path, htmlPage("<html><head>" + c.html.toUtf8() + "</head><body></body></html>"));
    auto out = run(tixo::foundation::lib_veko_data_web::scrapeOGTags(typed(QString::fromLatin1(path))));
    ASSERT_TRUE(out->value) << c.name << ": " << out->error.value_or("");
    EXPECT_EQ(str(*out->value, "title"), c.title) << c.name;
    EXPECT_EQ(str(*out->value, "description"), c.description) << c.name;
    EXPECT_EQ(str(*out->value, "thumbimage"), c.thumbimage) << c.name;
    EXPECT_EQ(str(*out->value, "url"), httpsUrl(QString::fromLatin1(path))) << c.name;
  }
}

TEST_F(LinkPreviewTest, OgUrlSetsTheHomePageButNotTheFetchedAddress) {
  // A port that refuses connections makes the picture probe fail at once, without any wait for a
  // time limit.
  const QByteArray elsewhere = "127.0.0.1:" + QByteArray::number(FakeHttpServer::refusingPort());
  server.setAnswer("/moved",
                   htmlPage(R"(<meta property="og:title" content="t">)"
                            R"(<meta property="og:url" content="http://)" +
                            elsewhere + R"(////canonical"><meta property="og:image" content="/c.png">)"));
  auto out = run(tixo::foundation::lib_veko_data_web::scrapeOGTags(typed("/moved")));
  ASSERT_TRUE(out->value) << out->error.value_or("");
  // The path of og:url, with its extra slashes, is dropped; scheme, host and port make the home
  // page.
  EXPECT_EQ(str(*out->value, "homepage"), "http://" + QString::fromLatin1(elsewhere));
  EXPECT_EQ(str(*out->value, "url"), httpsUrl("/moved"));
  // Nothing listens there: the probe fails and leaves no image.
  EXPECT_TRUE((*out->value)["image"].is_null());
}

// The page has a title but no picture, so the preview keeps asking with other header sets until it
// has none left.
TEST_F(LinkPreviewTest, ExtraRequestsUseTheirHeaderSetsInOrder) {
  server.setAnswer("/bare", htmlPage("<html><head><title>제목만</title></head></html>"));
  auto out = run(tixo::foundation::lib_veko_data_web::scrapeOGTags(typed("/bare")));
  ASSERT_TRUE(out->value) << out->error.value_or("");
  EXPECT_EQ(str(*out->value, "title"), QStringLiteral("제목만"));
  EXPECT_EQ(str(*out->value, "thumbimage"), "");
  // No picture anywhere: HTTPS, then #1, #3, #4, #5, all to the same address.
  ASSERT_EQ(server.requestCount(), 5);
  for (const char* label : {"#1", "#3", "#4", "#5"})
    EXPECT_TRUE(reportHas(QString::fromLatin1(label))) << label;

  // The sets are listed in the order of the requests: request 0 is the HTTPS one, and requests 1
  // to 4 are the extra ones labelled #1, #3, #4 and #5. Set B is used twice in a row.
  const PreviewHeaderSet sets[] = {PreviewHeaderSet::A, PreviewHeaderSet::B, PreviewHeaderSet::B,
                                   PreviewHeaderSet::C, PreviewHeaderSet::D};
  for (int i = 0; i < 5; ++i) {
    const RecordedRequest request = server.request(i);
    EXPECT_EQ(request.path, "/bare");
    QList<QByteArray> sent;
    // Header names are not case-sensitive, so both sides are lowered before positions are
    // compared.
    for (const QByteArray& name : request.headerNames()) sent.append(name.toLower());
    // This is the position of the last header found. The search for the next one starts there, so
    // a header sent earlier than its place in the set is not found and fails. Other headers may
    // stand in between, because only the relative order counts.
    qsizetype from = 0;
    for (const auto& [name, value] : tixo::foundation::lib_veko_data_web::previewHeaders(sets[i])) {
      EXPECT_EQ(request.header(name), value) << "request " << i << " " << name.toStdString();
      // The set's own headers go out in the set's order.
      const qsizetype at = sent.indexOf(name.toLower(), from);
      EXPECT_GE(at, from) << "request " << i << " " << name.toStdString();
      // After a missing header the position stays where it was, so the remaining headers are still
      // checked from a valid start.
      from = at < 0 ? from : at;
    }
  }
  EXPECT_EQ(server.request(0).header("Sec-Ch-Ua"),
            R"("Chromium";v="124", "Google Chrome";v="124", "Not-A.Brand";v="99")");
  EXPECT_EQ(server.request(1).header("Referer"), tixo::foundation::lib_veko_data_web::kDefaultReferer);
  EXPECT_EQ(server.request(3).header("User-Agent"),
            tixo::foundation::lib_veko_data_web::kDefaultCrawlerAgent);
  // The last set sends a bare agent string and no Referer, unlike the first extra request checked
  // above.
  EXPECT_EQ(server.request(4).header("User-Agent"), "Mozilla/5.0");
  EXPECT_TRUE(server.request(4).header("Referer").isNull());
}

TEST_F(LinkPreviewTest, HttpsFailureFallsBackToHttp) {
  const QByteArray page =
      R"(<meta property="og:title" content="평문"><meta property="og:image" content="/p.png">)";
  // One path answers both schemes: 404 over HTTPS and the page over HTTP. The scheme of the
  // request is therefore the one thing that decides whether the preview succeeds.
  server.setResponder("/page", [page](const RecordedRequest& request) {
    return request.secure ? htmlPage("missing", "text/html", 404) : htmlPage(page);
  });
  auto out = run(tixo::foundation::lib_veko_data_web::scrapeOGTags(typed("/page")));
  ASSERT_TRUE(out->value) << out->error.value_or("");
  EXPECT_EQ(str(*out->value, "url"), httpUrl("/page"));
  EXPECT_EQ(str(*out->value, "title"), QStringLiteral("평문"));
  // The picture path is resolved against the address that answered, so it takes http as well.
  EXPECT_EQ(str(*out->value, "thumbimage"), QStringLiteral("http://%1/p.png").arg(server.authority()));
  // Counting requests to the page alone leaves out the probe for the picture, which goes to the
  // same server.
  const QList<RecordedRequest> pages = server.requestsTo("/page");
  ASSERT_EQ(pages.size(), 2);
  EXPECT_TRUE(pages[0].secure);
  EXPECT_FALSE(pages[1].secure);
  EXPECT_TRUE(reportHas(QStringLiteral("HTTPS response: 404")));
  EXPECT_TRUE(reportHas(QStringLiteral("HTTP response: 200")));

  // A secure connection that is dropped leaves no answer; HTTP still serves.
  server.clearRequests();
  // Here the secure request gets no status at all, because the connection is closed. This takes
  // another way to the HTTP request than the 404 above.
  server.setResponder("/dropped", [page](const RecordedRequest& request) {
    return request.secure ? FakeAnswer::closed() : htmlPage(page);
  });
  auto dropped = run(tixo::foundation::lib_veko_data_web::scrapeOGTags(typed("/dropped")));
  ASSERT_TRUE(dropped->value) << dropped->error.value_or("");
  EXPECT_EQ(str(*dropped->value, "url"), httpUrl("/dropped"));
  EXPECT_TRUE(reportHas(QStringLiteral("main_response: null"))) << report().toStdString();
}

TEST_F(LinkPreviewTest, Cp949PagesDecode) {
  // "학교 소식 똠방각하 갂" in CP949; 똠 and 갂 exist only in the Windows
  // extension of EUC-KR.
  const QByteArray title = QByteArray::fromHex("c7d0b1b320bcd2bdc4208c63b9e6b0a2c7cf208141");
  // Title and picture are both present, so no extra requests follow and the title comes from the
  // first answer.
  const QByteArray html =
      "<html><head><title>" + title + "</title><meta property=\"og:image\" content=\"/p.png\">";
  // The answer declares EUC-KR, but the title needs the wider Windows table; a strict EUC-KR
  // decoder would lose two of its characters.
  server.setAnswer("/declared", htmlPage(html, "text/html; charset=EUC-KR"));
  auto declared = run(tixo::foundation::lib_veko_data_web::scrapeOGTags(typed("/declared")));
  ASSERT_TRUE(declared->value) << declared->error.value_or("");
  EXPECT_EQ(str(*declared->value, "title"), QStringLiteral("학교 소식 똠방각하 갂"));

  // No charset in the answer: the Korean application locale picks EUC-KR.
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
  server.setAnswer("/undeclared", htmlPage(html, "text/html"));
  auto undeclared = run(tixo::foundation::lib_veko_data_web::scrapeOGTags(typed("/undeclared")));
  ASSERT_TRUE(undeclared->value) << undeclared->error.value_or("");
  EXPECT_EQ(str(*undeclared->value, "title"), QStringLiteral("학교 소식 똠방각하 갂"));
}

// Broken encodings, great size, deep nesting and compression must each still give a title and a
// picture from the first answer.
TEST_F(LinkPreviewTest, MisbehavingPagesStillGiveTheirRecord) {
  // Every page gets this picture tag. With a title as well, nothing is left to look for, so the
  // check for a single page request holds in each case.
  const QByteArray tags = R"(<meta property="og:image" content="/p.png">)";
  QByteArray huge = "<html><head><meta property=\"og:title\" content=\"큰 페이지\">" + tags + "</head><body>";
  // The body is far larger than the part of a page that is read, but the tags stand in the head,
  // before the filler, and so are still found.
  huge += QByteArray(8 * 1024 * 1024, 'x');
  QByteArray deep =
      "<html><head><meta property=\"og:title\" content=\"깊은 페이지\">" + tags + "</head><body>";
  // The parser cuts nesting at a depth bound. The title lies before the nested elements, so it
  // outlives the cut.
  for (int i = 0; i < 200000; ++i) deep += "<div>";
  FakeAnswer gzipped = htmlPage("<meta property=\"og:title\" content=\"압축\">" + tags);
  gzipped.gzip = true;

  // The expected titles show how the charset is settled. Valid UTF-8 is read as UTF-8 even when
  // EUC-KR or an unknown charset is declared. CP949 bytes declared as UTF-8 are decoded as
  // declared: of C7 D0 B1 B3, the first and last byte each become U+FFFD, and D0 B1 together give
  // U+0431.
  const struct {
    const char* name;
    FakeAnswer answer;
    QString title;
  } cases[] = {
      {"invalid UTF-8", htmlPage("<title>a\xff\xfe b</title>" + tags), QStringLiteral("a\uFFFD\uFFFD b")},
      {"UTF-8 declared as EUC-KR", htmlPage("<title>안녕</title>" + tags, "text/html; charset=euc-kr"),
       QStringLiteral("안녕")},
      {"CP949 declared as UTF-8",
       htmlPage("<title>" + QByteArray::fromHex("c7d0b1b3") + "</title>" + tags, "text/html; charset=utf-8"),
       QStringLiteral("\uFFFD\u0431\uFFFD")},  // D0 B1 happens to be valid UTF-8
      {"an unknown charset", htmlPage("<title>안녕</title>" + tags, "text/html; charset=x-made-up"),
       QStringLiteral("안녕")},
      {"megabytes long", htmlPage(huge), QStringLiteral("큰 페이지")},
      {"nested 200,000 levels deep", htmlPage(deep), QStringLiteral("깊은 페이지")},
      {"gzip-encoded", gzipped, QStringLiteral("압축")},
  };
  int index = 0;
  for (const auto& c : cases) {
    // A path for each case keeps the request count at the end of the loop to that case alone.
    const QByteArray path = "/bad" + QByteArray::number(index++);
    server.setAnswer(path, c.answer);
    auto out = run(tixo::foundation::lib_veko_data_web::scrapeOGTags(typed(QString::fromLatin1(path))));
    ASSERT_TRUE(out->value) << c.name << ": " << out->error.value_or("");
    EXPECT_EQ(str(*out->value, "title"), c.title) << c.name;
    EXPECT_EQ(str(*out->value, "thumbimage"), QStringLiteral("https://%1/p.png").arg(server.authority()))
        << c.name;
    // Title and picture were there: one page request and the probe.
    EXPECT_EQ(server.requestsTo(path).size(), 1) << c.name;
  }
}

TEST_F(LinkPreviewTest, PageBodiesAreReadUpToTheBound) {
  // The tags after the first 2 MiB are never seen.
  QByteArray page = "<html><head><title>앞</title></head><body>";
  // The filler alone is as long as the bound, so the picture after it lies past the limit however
  // long the head is.
  page += QByteArray(tixo::foundation::lib_veko_data_web::kPreviewMaxPageBytes, ' ');
  page += "<img src=\"https://127.0.0.1:1/late.png\">";
  server.setAnswer("/long", htmlPage(page));
  auto out = run(tixo::foundation::lib_veko_data_web::scrapeOGTags(typed("/long")));
  ASSERT_TRUE(out->value) << out->error.value_or("");
  EXPECT_EQ(str(*out->value, "title"), QStringLiteral("앞"));
  // The late picture has a complete address and would be taken if it were seen, so an empty field
  // shows that reading stopped before it.
  EXPECT_EQ(str(*out->value, "thumbimage"), "");
}

// A server that accepts the request and never answers must not hold the preview for ever. The fake
// clock lets the test pass the time limits without waiting for them.
TEST_F(LinkPreviewTest, SilentPageEndsAfterThreeRequestBounds) {
  server.setAnswer("/silent", FakeAnswer::withheld());
  // The clock is put in place before the preview starts, so that the timers of the first request
  // already run on it.
  tixo::test::FakeClock clock;
  // The preview is started without waiting for its end, because the test has to move the clock
  // while it runs.
  auto pending = tixo::api::test::start(tixo::foundation::lib_veko_data_web::scrapeOGTags(typed("/silent")));
  // HTTPS, then HTTP, then the first extra request, each given up after 5 s.
  // (Each request starts when the one before timed out, within the last
  // step of the clock, so the steps leave a little room.)
  for (int request = 1; request <= 3; ++request) {
    // The request must have reached the server before the clock moves, or time would pass before
    // its timer is running.
    ASSERT_TRUE(server.waitForRequests(request)) << request;
    clock.advance(std::chrono::milliseconds(4800));
    tixo::test::spinEventLoop();
    // At 4.8 s the limit has not passed, so the preview is still running and no further request
    // has gone out. The 250 ms added below bring the total to 5.05 s, just past the limit.
    EXPECT_FALSE(pending->done()) << request;
    EXPECT_EQ(server.requestCount(), request);
    clock.advance(std::chrono::milliseconds(250));
    tixo::test::spinEventLoop();
  }
  ASSERT_TRUE(tixo::test::waitUntil([&] { return pending->done(); }));
  ASSERT_TRUE(pending->error);
  // A timeout of the first extra request ends the preview with an error, whereas those of the
  // HTTPS and HTTP requests lead on to the next one. This is why the count stays at 3.
  EXPECT_NE(pending->error->find("TimeoutException"), std::string::npos) << *pending->error;
  EXPECT_EQ(server.requestCount(), 3);
  EXPECT_TRUE(server.request(0).secure);
  EXPECT_FALSE(server.request(1).secure);
  EXPECT_TRUE(reportHas(QStringLiteral("Unknown exception: TimeoutException")));
  EXPECT_TRUE(reportHas(QStringLiteral("Failed to fetch data over HTTP: TimeoutException")));
}

TEST_F(LinkPreviewTest, RedirectsAreFollowedButNotInALoop) {
  // The first half follows one redirect to a page that has both title and picture.
  FakeAnswer toPage;
  toPage.status = 301;
  toPage.headers = {{"Location", "/target"}};
  server.setAnswer("/old", toPage);
  server.setAnswer(
      "/target",
      htmlPage(R"(<meta property="og:title" content="옮김"><meta property="og:image" content="/p.png">)"));
  auto moved = run(tixo::foundation::lib_veko_data_web::scrapeOGTags(typed("/old")));
  ASSERT_TRUE(moved->value) << moved->error.value_or("");
  EXPECT_EQ(str(*moved->value, "title"), QStringLiteral("옮김"));
  EXPECT_EQ(str(*moved->value, "url"), httpsUrl("/old"));  // the address asked for

  FakeAnswer loop;
  loop.status = 302;
  // The address redirects to itself, so only the limit on redirects can end the chain.
  loop.headers = {{"Location", "/loop"}};
  server.setAnswer("/loop", loop);
  server.clearRequests();
  auto looping = run(tixo::foundation::lib_veko_data_web::scrapeOGTags(typed("/loop")));
  ASSERT_TRUE(looping->error);
  EXPECT_NE(looping->error->find("Redirect limit exceeded"), std::string::npos) << *looping->error;
  // HTTPS, HTTP and the first extra request, each the first hop and five redirects.
  EXPECT_EQ(server.requestsTo("/loop").size(),
            3 * (1 + tixo::foundation::lib_veko_data_web::kPreviewMaxRedirects));
  EXPECT_TRUE(reportHas(QStringLiteral("HttpException: Redirect limit exceeded")));
}

TEST_F(LinkPreviewTest, UnparsablePageAddressEndsThePreview) {
  // The bracket opens an IPv6 host that is never closed, so the address cannot be parsed.
  server.setAnswer("/broken", htmlPage(R"(<meta property="og:url" content="http://[bad">)"));
  auto out = run(tixo::foundation::lib_veko_data_web::scrapeOGTags(typed("/broken")));
  EXPECT_TRUE(out->error);
  // A single request shows that the error ends the preview at once: neither the HTTP fallback nor
  // the extra requests are tried.
  EXPECT_EQ(server.requestsTo("/broken").size(), 1);
}

TEST_F(LinkPreviewTest, LinksToFilesSkipPageReading) {
  // The PDF's bytes contain an og:title tag. The title expected below is the file name, so the
  // test fails if the body is read as a page.
  server.setAnswer(
      "/docs/%EA%B0%80%EC%A0%95%ED%86%B5%EC%8B%A0%EB%AC%B8.pdf",
      FakeAnswer::text("%PDF-1.4 <meta property=\"og:title\" content=\"no\">", 200, "application/pdf"));
  auto pdf = run(tixo::foundation::lib_veko_data_web::scrapeOGTags(
      typed("/docs/%EA%B0%80%EC%A0%95%ED%86%B5%EC%8B%A0%EB%AC%B8.pdf")));
  ASSERT_TRUE(pdf->value) << pdf->error.value_or("");
  const tixo::Json& p = *pdf->value;
  EXPECT_EQ(tixo::jsonText(p["mimetype"]), R"(["application","pdf"])");
  // The title is the last part of the path with its percent-encoding decoded, and the extension is
  // taken from the same name.
  EXPECT_EQ(str(p, "title"), QStringLiteral("가정통신문.pdf"));
  EXPECT_EQ(str(p, "extension"), "pdf");
  EXPECT_EQ(str(p, "thumbimage"), "");
  EXPECT_EQ(str(p, "description"), kDefaultDescription);
  EXPECT_TRUE(p["image"].is_null());
  // One request is enough for a file: the answer's type settles the matter, and no other header
  // set is tried.
  EXPECT_EQ(server.requestCount(), 1);
  EXPECT_TRUE(reportHas(QStringLiteral("THIS IS FILE DATA!")));

  server.clearRequests();
  server.setAnswer("/photo.png", FakeAnswer::text(pngBytes(3, 3, Qt::red), 200, "image/png"));
  auto png = run(tixo::foundation::lib_veko_data_web::scrapeOGTags(typed("/photo.png")));
  ASSERT_TRUE(png->value) << png->error.value_or("");
  // The picture becomes the address itself after the probe ran: no image.
  EXPECT_EQ(str(*png->value, "thumbimage"), httpsUrl("/photo.png"));
  EXPECT_TRUE((*png->value)["image"].is_null());
  EXPECT_EQ(str(*png->value, "title"), "photo.png");
  EXPECT_EQ(str(*png->value, "extension"), "png");
  // The picture is not fetched a second time to be measured, which fits the null image above.
  EXPECT_EQ(server.requestCount(), 1);

  // An answer without a content type is recognised by its first bytes.
  FakeAnswer bare = FakeAnswer::text("%PDF-1.7\n%\xe2\xe3\xcf\xd3\n", 200, "");
  // Clearing the headers takes the content type away, so the type can come from the body alone.
  bare.headers.clear();
  server.setAnswer("/download", bare);
  auto sniffed = run(tixo::foundation::lib_veko_data_web::scrapeOGTags(typed("/download")));
  ASSERT_TRUE(sniffed->value) << sniffed->error.value_or("");
  EXPECT_EQ(tixo::jsonText((*sniffed->value)["mimetype"]), R"(["application","pdf"])");
  // The path has no extension, so the title is its last part as it stands, although the content
  // was recognised as a PDF.
  EXPECT_EQ(str(*sniffed->value, "title"), "download");
  EXPECT_TRUE(reportHas(QStringLiteral("MIME type from content: application/pdf")));
}

TEST_F(LinkPreviewTest, SeveralPreviewsAllOrNothing) {
  server.setAnswer(
      "/a", htmlPage(R"(<meta property="og:title" content="A"><meta property="og:image" content="/p.png">)"));
  server.setAnswer(
      "/b", htmlPage(R"(<meta property="og:title" content="B"><meta property="og:image" content="/p.png">)"));
  // The results stand in the order of the addresses given, whichever preview ends first.
  auto both = run(tixo::foundation::lib_veko_data_web::setlinkData({typed("/a"), typed("/b")}));
  ASSERT_TRUE(both->value) << both->error.value_or("");
  ASSERT_EQ(both->value->size(), 2);
  EXPECT_EQ(str(both->value->at(0), "title"), "A");
  EXPECT_EQ(str(both->value->at(1), "title"), "B");

  const QString unreachable = QStringLiteral("127.0.0.1:%1/x").arg(FakeHttpServer::refusingPort());
  // The failing address stands between two good ones. One failure empties the whole list, and the
  // call still ends with a value rather than an error; the reason is found in the debug report.
  auto mixed = run(tixo::foundation::lib_veko_data_web::setlinkData({typed("/a"), unreachable, typed("/b")}));
  ASSERT_TRUE(mixed->value) << mixed->error.value_or("");
  EXPECT_TRUE(mixed->value->isEmpty());
  EXPECT_TRUE(reportHas(QStringLiteral("Error fetching link data: ")));
  EXPECT_TRUE(reportHas(QStringLiteral("SocketException: ")));
}

TEST_F(LinkPreviewTest, ReadableSummaryComesFromTheServer) {
  // The request names the logged-in user, so a user with a known code is supplied through the
  // hook. The code is checked in the request body below.
  tixo::models::model_hooks::setLoggedInUser([] {
    auto user = std::make_shared<User>();
    user->userCode = QStringLiteral("7");
    return user;
  });
  server.setAnswer("/webextract", FakeAnswer::json(R"({"result":"요약된 본문"})"));
  auto out = run(tixo::foundation::lib_veko_data_web::extractReadableSummary(
      QStringLiteral("https://school.example/a")));
  // The hook is taken back before the first assertion, since a failing ASSERT leaves the test at
  // once and the user would stay set for later tests.
  tixo::models::model_hooks::setLoggedInUser({});
  ASSERT_TRUE(out->value) << out->error.value_or("");
  EXPECT_EQ(out->value->value_or("<none>"), QStringLiteral("요약된 본문"));
  // The page address is sent to the service as data in a JSON body, next to the user code.
  const tixo::Json body = tixo::Json::parse(server.lastRequest().body.toStdString());
  EXPECT_EQ(body["usercode"], "7");
  EXPECT_EQ(body["url"], "https://school.example/a");
}

}  // namespace
