// Reading a board page: links that may be opened, the rows a family's
// selectors pick, the charset (header, then <meta>, Korean aliases), CP949
// bodies, undecodable bodies read with replacement characters, a post's
// page with its attachments, and the dates of calendar entries.

#include "announcements/board_parse.h"
#include "announcements/board_fetch.h"
#include "announcements/site_family.h"
#include "foundation/labels_locale.h"

#include <QStringEncoder>

#include <gtest/gtest.h>
#include <ostream>

namespace {

using tixo::announcements::BoardRow;
using tixo::announcements::charsetFor;
using tixo::announcements::declaredCharset;
using tixo::announcements::leadingDate;
using tixo::announcements::linkOf;
using tixo::announcements::parseBoardPage;
using tixo::announcements::readBoardRows;
using tixo::announcements::readDetailPage;
using tixo::announcements::siteFamilies;

// Calls the parsing functions directly with literal addresses, markup and bytes, and compares what
// they return, so no server or widget is involved. Links are resolved against kPage, which is why
// expected links carry its folder /demo-school/a/board/. Most page tests take their selectors from
// the first entry of siteFamilies(), so the class names in the sample markup have to match that
// entry, and reordering the families changes what is tested. kBoardPage serves three of the tests;
// those needing another charset or broken bytes alter a copy. Links and charsets run as tables of
// cases.
const QUrl kPage(QStringLiteral("https://school.example/demo-school/a/board/list.do?boardID=notice"));

// One row of the link table. The name becomes the end of the test's name, so it must be unique in
// the table and hold only letters, digits and underscores, as GoogleTest requires.
struct LinkCase {
  const char* name;
  const char* reference;
  const char* link;  // "" for none
};

// The case as its test name shows it.
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class Links : public ::testing::TestWithParam<LinkCase> {};

TEST_P(Links, OnlyWebAddressesAreResolvedAgainstThePage) {
  const LinkCase& c = GetParam();
  // QString compares null and empty as equal, so a refused link may come back as either and still
  // match "".
  EXPECT_EQ(linkOf(QString::fromUtf8(c.reference), kPage), QString::fromUtf8(c.link));
}

// Resolution drops the page's own last segment and query first: "../files/a.pdf" leaves
// /demo-school/a/board/ for /demo-school/a/ and ends at /demo-school/a/files/a.pdf.
// "//cdn.example/y" takes only the scheme, https, from the page. The cases from Script on expect
// no link at all, whether the scheme is not a web one or the reference points nowhere.
INSTANTIATE_TEST_SUITE_P(
    Cases, Links,
    ::testing::Values(LinkCase{"Relative", "view.do?boardID=notice&nttId=3",
                               "https://school.example/demo-school/a/board/view.do?boardID=notice&nttId=3"},
                      LinkCase{"FromTheRoot", "/files/a.pdf", "https://school.example/files/a.pdf"},
                      LinkCase{"UpOneFolder", "../files/a.pdf",
                               "https://school.example/demo-school/a/files/a.pdf"},
                      LinkCase{"Absolute", "http://other.example/x", "http://other.example/x"},
                      LinkCase{"SchemeRelative", "//cdn.example/y", "https://cdn.example/y"},
                      LinkCase{"FragmentDropped", "view.do?id=1#top",
                               "https://school.example/demo-school/a/board/view.do?id=1"},
                      LinkCase{"BlanksAround", "  view.do?id=2  ",
                               "https://school.example/demo-school/a/board/view.do?id=2"},
                      LinkCase{"Script", "javascript:void(0);", ""},
                      LinkCase{"ScriptInCapitals", "JavaScript:go(1)", ""}, LinkCase{"BareHash", "#", ""},
                      LinkCase{"Empty", "", ""}, LinkCase{"Mail", "mailto:office@school.example", ""},
                      LinkCase{"Data", "data:text/html,<script>x</script>", ""},
                      LinkCase{"File", "file:///etc/passwd", ""}),
    [](const auto& p) { return std::string(p.param.name); });

// Each body row covers one case: a title whose address is a script, a title with runs of blanks, a
// line break and an escaped ampersand in its address, and a single wide cell without a title.
// Tests index the kept rows as 0 and 1, so new rows belong after these.
const char* const kBoardPage = R"html(<html><head><meta charset="utf-8"></head><body>
<table class="board_list"><thead><tr><th>번호</th><th>제목</th></tr></thead><tbody>
<tr><td class="num">공지</td><td class="subject"><a href="javascript:void(0);" onclick="fnNotice()">[공지] 이용 안내</a></td>
    <td class="writer">행정실</td><td class="date">2024-03-05</td></tr>
<tr><td class="num">12</td><td class="subject"><a href="view.do?boardID=notice&amp;nttId=12">  3월   학부모 총회
  개최 안내 </a></td><td class="writer">교무부</td><td class="date">2024-03-04</td></tr>
<tr><td colspan="5">등록된 게시물이 없습니다.</td></tr>
</tbody></table></body></html>)html";

TEST(BoardPages, TheFamilysSelectorsPickTheRowsInPageOrder) {
  const auto& selectors = siteFamilies().first().list;
  const QList<BoardRow> rows = readBoardRows(QString::fromUtf8(kBoardPage), kPage, selectors);
  ASSERT_EQ(rows.size(), 2);  // the row without a title is passed over
  // The whole row is compared, which also pins the empty link: the script address yields none, yet
  // the row itself stays in the list.
  EXPECT_EQ(rows[0], (BoardRow{QStringLiteral("[공지] 이용 안내"), QStringLiteral("2024-03-05"),
                               QStringLiteral("행정실"), QString()}));
  // Runs of blanks and the line break inside the anchor shrink to single blanks, and those at both
  // ends go.
  EXPECT_EQ(rows[1].title, QStringLiteral("3월 학부모 총회 개최 안내"));
  EXPECT_EQ(rows[1].writer, QStringLiteral("교무부"));
  // The &amp; of the markup must be decoded before the address is resolved, or the query would
  // carry "amp;nttId".
  EXPECT_EQ(rows[1].link,
            QStringLiteral("https://school.example/demo-school/a/board/view.do?boardID=notice&nttId=12"));
}

TEST(BoardPages, ARowsLinkMayComeFromAScriptCallThroughTheFamilysTemplate) {
  tixo::announcements::RowSelectors selectors;
  selectors.row = QStringLiteral("ul.posts li");
  selectors.title = QStringLiteral("a");
  // The rule names the element, the attribute to read, a pattern and a template whose {1} takes
  // the pattern's first group. goView('41') captures 41, which makes read.do?no=41, and that is
  // then resolved against the page like any relative link.
  selectors.link =
      tixo::announcements::LinkRule{QStringLiteral("a"), QStringLiteral("onclick"),
                                    QStringLiteral(R"(goView\('(\d+)'\))"), QStringLiteral("read.do?no={1}")};
  // Both anchors have href='#', which gives no link by itself, so the address of the first row can
  // only come from its onclick.
  const QString html = QStringLiteral(
      "<ul class=posts><li><a href='#' onclick=\"goView('41')\">가</a></li>"
      "<li><a href='#' onclick='somethingElse()'>나</a></li></ul>");
  const QList<BoardRow> rows = readBoardRows(html, kPage, selectors);
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].link, QStringLiteral("https://school.example/demo-school/a/board/read.do?no=41"));
  // An onclick that the pattern does not match leaves the link empty but does not remove the row.
  EXPECT_TRUE(rows[1].link.isEmpty());
}

TEST(BoardPages, ACp949PageReadsItsKoreanTitles) {
  // The <meta> label is changed along with the encoding, so that the page declares what its bytes
  // really are.
  const QString html =
      QString::fromUtf8(kBoardPage).replace(QStringLiteral("utf-8"), QStringLiteral("euc-kr"));
  // EUC-KR is not among the encodings Qt always offers; the test needs a Qt build whose encoder
  // knows it.
  QStringEncoder encoder("EUC-KR");
  const QByteArray bytes = encoder.encode(html);
  // Guards the test itself: if the bytes were the same as UTF-8, the titles below would read
  // correctly without any Korean decoding.
  ASSERT_NE(bytes, html.toUtf8());
  EXPECT_EQ(declaredCharset(bytes), QStringLiteral("euc-kr"));
  const QList<BoardRow> rows =
      parseBoardPage(bytes, QStringLiteral("euc-kr"), kPage, siteFamilies().first().list);
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[1].title, QStringLiteral("3월 학부모 총회 개최 안내"));
  EXPECT_EQ(rows[1].writer, QStringLiteral("교무부"));
}

TEST(BoardPages, APageOfAnUnknownCharsetIsReadAsUtf8WithReplacementCharacters) {
  QByteArray bytes = QByteArray(kBoardPage);
  // The bytes FF and FE never occur in UTF-8. They go between "3" and "월", which appear together
  // only in the second row's title, so the damage stays inside that title.
  bytes.replace("3월", "3\xff\xfe월");  // not UTF-8
  const QList<BoardRow> rows =
      parseBoardPage(bytes, QStringLiteral("x-unknown"), kPage, siteFamilies().first().list);
  ASSERT_EQ(rows.size(), 2);
  EXPECT_TRUE(rows[1].title.contains(QChar(0xFFFD)));
  // Decoding has to pick up again after the bad bytes, leaving the rest of the title intact.
  EXPECT_TRUE(rows[1].title.endsWith(QStringLiteral("학부모 총회 개최 안내")));
}

struct CharsetCase {
  const char* name;
  const char* contentType;  // null: no header
  const char* head;
  const char* charset;
};

// The case as its test name shows it.
void PrintTo(const CharsetCase& c, std::ostream* os) { *os << c.name; }

// The locale is process-wide state, and it decides the charset when neither the header nor the
// page names one.
class Charsets : public ::testing::TestWithParam<CharsetCase> {
 protected:
  // Each case runs in its own process: the locale set here ends with it.
  void SetUp() override {
    tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
  }
};

TEST_P(Charsets, TheHeaderThenTheMetaTagThenTheLocale) {
  const CharsetCase& c = GetParam();
  const QByteArray contentType = c.contentType ? QByteArray(c.contentType) : QByteArray();
  EXPECT_EQ(charsetFor(contentType, QByteArray(c.head)), QString::fromLatin1(c.charset));
}

// Expected names are in lower case whatever the page wrote. ks_c_5601-1987, x-windows-949 and
// CP949 all come out as euc-kr, while iso-8859-1 passes through unchanged. A header without a
// charset, as in MetaWithoutHeaderCharset, does not stop the search: the <meta> is read next.
INSTANTIATE_TEST_SUITE_P(
    Cases, Charsets,
    ::testing::Values(
        CharsetCase{"HeaderWins", "text/html; charset=UTF-8", "<meta charset=\"euc-kr\">", "utf-8"},
        CharsetCase{"MetaWithoutHeaderCharset", "text/html", "<head><meta charset='EUC-KR'>", "euc-kr"},
        CharsetCase{"HttpEquivMeta", nullptr,
                    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ks_c_5601-1987\">",
                    "euc-kr"},
        CharsetCase{"KoreanAliasInTheHeader", "text/html; charset=x-windows-949", "", "euc-kr"},
        CharsetCase{"Cp949", "text/html; charset=CP949", "", "euc-kr"},
        CharsetCase{"NothingSaidKoreanLocale", "text/html", "<p>본문</p>", "euc-kr"},
        CharsetCase{"AnotherCharsetAsSaid", "text/html; charset=iso-8859-1", "", "iso-8859-1"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(BoardPages, APostsPageGivesItsTitleBodyAndAttachments) {
  // Four file links become two attachments: the second repeats the first one's address under
  // another name, and the third is a script call. The picture in the body is not counted as an
  // attachment.
  const QString html = QStringLiteral(
      "<div class='board_view'><div class='view_head'><h3 class='view_title'>상담 주간 안내</h3>"
      "<span class='writer'>교무부</span><span class='date'>2024-03-04</span></div>"
      "<div class='view_content'><p>본문입니다.</p><img src='../images/a.png'></div>"
      "<ul class='file_list'><li><a href='../files/post_21.pdf'>상담 안내.pdf</a></li>"
      "<li><a href='../files/post_21.pdf'>같은 파일</a></li>"
      "<li><a href='javascript:download(3)'>스크립트</a></li>"
      "<li><a href='/files/run.exe'></a></li></ul></div>");
  const auto page = readDetailPage(html, kPage, siteFamilies().first().detail);
  EXPECT_EQ(page.title, QStringLiteral("상담 주간 안내"));
  EXPECT_EQ(page.writer, QStringLiteral("교무부"));
  EXPECT_EQ(page.date, QStringLiteral("2024-03-04"));
  // Only the start of the body is compared, so the test leaves open how the picture after it is
  // written.
  EXPECT_TRUE(page.bodyHtml.startsWith(QStringLiteral("<p>본문입니다.</p>")));
  ASSERT_EQ(page.attachments.size(), 2);  // the same file once, no script call
  // Of two links to the same file, the first one's text is kept as the name.
  EXPECT_EQ(page.attachments[0].name, QStringLiteral("상담 안내.pdf"));
  EXPECT_EQ(page.attachments[0].link,
            QStringLiteral("https://school.example/demo-school/a/files/post_21.pdf"));
  EXPECT_EQ(page.attachments[1].name, QStringLiteral("run.exe"));  // named by its address
}

TEST(BoardPages, CalendarDatesAreReadInTheirUsualForms) {
  EXPECT_EQ(leadingDate(QStringLiteral("2024-03-05")), QDate(2024, 3, 5));
  EXPECT_EQ(leadingDate(QStringLiteral("2024.3.5")), QDate(2024, 3, 5));
  // A two-digit year is read as one of this century: 24 gives 2024.
  EXPECT_EQ(leadingDate(QStringLiteral("24.03.05")), QDate(2024, 3, 5));
  EXPECT_EQ(leadingDate(QStringLiteral("2024년 3월 5일 (화)")), QDate(2024, 3, 5));
  // A range gives its first day.
  EXPECT_EQ(leadingDate(QStringLiteral("2024-03-04 ~ 2024-03-08")), QDate(2024, 3, 4));
  // This has the shape of a date, but there is no month 13, so the result is empty rather than a
  // date rolled over into the next year.
  EXPECT_FALSE(leadingDate(QStringLiteral("2024-13-40")));
  EXPECT_FALSE(leadingDate(QStringLiteral("다음 주")));
}

}  // namespace
