// School web-site families as data: the embedded table, the home pages a
// family recognises, the boards of a group (its own notice and home-letter
// addresses first), and a further family that is only an entry of a table.

#include "announcements_fixture.h"

#include "announcements/site_family.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

using namespace announcements_test;
using tixo::announcements::Board;
using tixo::announcements::boardsOf;
using tixo::announcements::parseSiteFamilies;
using tixo::announcements::recognise;
using tixo::announcements::resolvePath;
using tixo::announcements::siteFamilies;

// Checks how a home page's address picks a family and how that family's paths become board
// addresses, with no network involved. recognise() matches the address, resolvePath() fills
// captured groups into a path and resolves it, and boardsOf() is tested for the joined result, in
// which a group's own web addresses take precedence. Most tests read the embedded table; one
// parses a table of its own to show that a new family needs no code. This address is the home page
// shared by the tests of boards and writers.
const QString kDemoHome = QStringLiteral("https://127.0.0.1:22319/demo-school/tixo-ms/");

TEST(SiteFamilies, TheEmbeddedTableHoldsTheDemoFamilyWithItsSelectors) {
  const QList<tixo::announcements::SiteFamily>& families = siteFamilies();
  // first() may not be called on an empty list, so an empty table has to end the test here.
  ASSERT_FALSE(families.isEmpty());
  const auto& family = families.first();
  EXPECT_EQ(family.name, QStringLiteral("tixo_school_cms"));
  EXPECT_EQ(family.noticePath, QStringLiteral("board/list.do?boardID=notice"));
  EXPECT_EQ(family.list.row, QStringLiteral("table.board_list tbody tr"));
  // The link rule is optional and must be present before it is dereferenced.
  ASSERT_TRUE(family.list.link);
  EXPECT_EQ(family.list.link->attribute, QStringLiteral("href"));
  EXPECT_EQ(family.calendar.date, QStringLiteral("td.day"));
  EXPECT_EQ(family.detail.attachments, QStringLiteral("ul.file_list a"));
}

// One address and whether any family of the embedded table should claim it.
struct HomeCase {
  const char* name;
  const char* homepage;
  bool recognised;
};

// The case as its test name shows it.
void PrintTo(const HomeCase& c, std::ostream* os) { *os << c.name; }

class HomePages : public ::testing::TestWithParam<HomeCase> {};

TEST_P(HomePages, AreRecognisedByTheirWholeAddress) {
  const HomeCase& c = GetParam();
  // Only the presence of a match is compared, not which family matched.
  EXPECT_EQ(recognise(QString::fromUtf8(c.homepage), siteFamilies()).has_value(), c.recognised);
}

// The match covers the trimmed address from end to end. A last slash is optional, http and https
// both count, and the host and port are free. A page below the home is refused, and so is a script
// text that merely contains a fitting address.
INSTANTIATE_TEST_SUITE_P(
    Cases, HomePages,
    ::testing::Values(HomeCase{"TheDemoSite", "https://127.0.0.1:22319/demo-school/tixo-ms/", true},
                      HomeCase{"WithoutTheLastSlash", "https://127.0.0.1:5000/demo-school/tixo-ms", true},
                      HomeCase{"PlainHttp", "http://school.example/demo-school/other-site/", true},
                      HomeCase{"BlanksAround", "  https://school.example/demo-school/a/  ", true},
                      HomeCase{"ABoardNotTheHome", "https://school.example/demo-school/a/board/list.do",
                               false},
                      HomeCase{"AnotherSite", "https://www.unknown-school.example/", false},
                      HomeCase{"NotAWebAddress", "javascript:location='https://x/demo-school/a/'", false},
                      HomeCase{"AnotherScheme", "ftp://school.example/demo-school/a/", false},
                      HomeCase{"Empty", "", false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SiteFamilies, PathsResolveBelowTheHomePageWithTheGroupsFilledIn) {
  // The home page counts as a directory even without its last slash. Plain URL resolution would
  // replace "x" and give /demo-school/board/list.do.
  EXPECT_EQ(
      resolvePath(QStringLiteral("https://a.example/demo-school/x"), QStringLiteral("board/list.do?b=1"), {}),
      QUrl(QStringLiteral("https://a.example/demo-school/x/board/list.do?b=1")));
  // A leading slash starts at the host's root, so "/s/" is dropped. Entry 0 of the list is the
  // whole match, hence {1} takes the second entry, "abc".
  EXPECT_EQ(resolvePath(QStringLiteral("https://a.example/s/"), QStringLiteral("/root/{1}.do"),
                        {QStringLiteral("whole"), QStringLiteral("abc")}),
            QUrl(QStringLiteral("https://a.example/root/abc.do")));
  // A path that leaves http and https is no board.
  EXPECT_FALSE(resolvePath(QStringLiteral("https://a.example/s/"), QStringLiteral("javascript:go()"), {}));
  // A home page that is no address gives nothing, however harmless the path.
  EXPECT_FALSE(resolvePath(QStringLiteral("not an address"), QStringLiteral("board"), {}));
}

TEST(SiteFamilies, TheGroupsBoardsComeFromItsHomePage) {
  const auto boards = boardsOf(*school(kDemoHome));
  // The pointer is null when no family matches, so it is checked before the addresses are
  // compared.
  ASSERT_NE(boards.family, nullptr);
  EXPECT_EQ(boards.addressOf(Board::notice),
            QUrl(QStringLiteral("https://127.0.0.1:22319/demo-school/tixo-ms/board/list.do?boardID=notice")));
  EXPECT_EQ(boards.addressOf(Board::newsletter),
            QUrl(QStringLiteral("https://127.0.0.1:22319/demo-school/tixo-ms/board/list.do?boardID=letter")));
  EXPECT_EQ(boards.addressOf(Board::calendar),
            QUrl(QStringLiteral("https://127.0.0.1:22319/demo-school/tixo-ms/schedule/list.do")));
}

// The group's own addresses replace the family's paths whole, even on another host and over plain
// http. The family is still found through the home page.
TEST(SiteFamilies, TheGroupsOwnWebAddressesAreItsNoticeAndHomeLetterBoards) {
  const auto boards = boardsOf(*school(kDemoHome, QStringLiteral("https://other.example/notices"),
                                       QStringLiteral("http://other.example/letters")));
  EXPECT_EQ(boards.addressOf(Board::notice), QUrl(QStringLiteral("https://other.example/notices")));
  EXPECT_EQ(boards.addressOf(Board::newsletter), QUrl(QStringLiteral("http://other.example/letters")));
  // Anything but an http or https address leaves the family's path.
  const auto scripted = boardsOf(
      *school(kDemoHome, QStringLiteral("javascript:alert(1)"), QStringLiteral("other.example/letters")));
  // One address has a script scheme and the other has no scheme at all; both fall back to the
  // family's path below the home page.
  EXPECT_EQ(scripted.addressOf(Board::notice)->path(), QStringLiteral("/demo-school/tixo-ms/board/list.do"));
  EXPECT_EQ(scripted.addressOf(Board::newsletter)->query(), QStringLiteral("boardID=letter"));
}

// The home page alone decides. The second group has a valid notice address of its own but no home
// page, and still gets no board.
TEST(SiteFamilies, AHomePageNoFamilyKnowsHasNoBoardsAtAll) {
  for (const auto& group : {school(QStringLiteral("https://www.unknown-school.example/")),
                            school(std::nullopt, QStringLiteral("https://other.example/notices")),
                            school(QStringLiteral("javascript:void(0)"))}) {
    const auto boards = boardsOf(*group);
    EXPECT_EQ(boards.family, nullptr);
    EXPECT_FALSE(boards.notice);
    EXPECT_FALSE(boards.newsletter);
    EXPECT_FALSE(boards.calendar);
  }
}

TEST(SiteFamilies, AFurtherFamilyIsOnlyAnEntryOfTheTable) {
  // The first entry's pattern does not compile and the second has no name; each is skipped without
  // losing the good third entry. The second one's ".*" would match any address if it were kept.
  const QByteArray table = R"json({"families": [
    {"name": "broken pattern", "homepage": ["(unclosed"], "list": {"row": "tr"}},
    {"name": "", "homepage": [".*"], "list": {"row": "tr"}},
    {"name": "other_cms", "homepage": ["^https://([a-z]+)\\.school\\.example/?$"],
     "boards": {"notice": "/bbs/{1}/notice", "newsletter": "letters.html", "calendar": "cal.html"},
     "list": {"row": "ul.posts li", "title": "a.t", "date": "span.d",
              "link": {"selector": "a.t", "attribute": "onclick", "pattern": "view\\('(\\d+)'\\)",
                       "template": "read.html?no={1}"}},
     "detail": {"body": "#post"}}
  ]})json";
  const QList<tixo::announcements::SiteFamily> families = parseSiteFamilies(table);
  // Only the third entry is left, which also makes first() below valid.
  ASSERT_EQ(families.size(), 1);
  EXPECT_EQ(families.first().name, QStringLiteral("other_cms"));
  // The pattern captures "seoul" from the host, so "/bbs/{1}/notice" becomes /bbs/seoul/notice at
  // the root, while "letters.html" has no slash and resolves below the home page.
  const auto group = school(QStringLiteral("https://seoul.school.example"));
  const auto boards = boardsOf(*group, families);
  // The result points into the list that was passed in, not to a copy, so that list must outlive
  // it.
  ASSERT_EQ(boards.family, &families.first());
  EXPECT_EQ(boards.addressOf(Board::notice),
            QUrl(QStringLiteral("https://seoul.school.example/bbs/seoul/notice")));
  EXPECT_EQ(boards.addressOf(Board::newsletter),
            QUrl(QStringLiteral("https://seoul.school.example/letters.html")));
  // JSON halves the doubled backslashes of the raw table. The literal here is halved by C++, so
  // both sides hold a single backslash before each escaped character.
  EXPECT_EQ(families.first().list.link->pattern, QStringLiteral("view\\('(\\d+)'\\)"));
  // Text that is not JSON, and a "families" member that is no list, give an empty table instead of
  // an exception.
  EXPECT_TRUE(parseSiteFamilies("not json").isEmpty());
  EXPECT_TRUE(parseSiteFamilies(R"({"families": 3})").isEmpty());
}

// Only a JSON boolean true turns writers on; false, the text "true" and a missing member all leave
// them hidden.
TEST(SiteFamilies, WritersShowOnlyWhenTheGroupSaysTrue) {
  EXPECT_TRUE(tixo::announcements::showsWriter(*school(kDemoHome, {}, {}, true)));
  EXPECT_FALSE(tixo::announcements::showsWriter(*school(kDemoHome, {}, {}, false)));
  auto group = school(kDemoHome);
  group->announcement_properties = tixo::Json{{"show_writer", "true"}};  // a text is not the switch
  EXPECT_FALSE(tixo::announcements::showsWriter(*group));
  // An empty object stands for a group that never set the switch.
  group->announcement_properties = tixo::Json::object();
  EXPECT_FALSE(tixo::announcements::showsWriter(*group));
}

}  // namespace
