// The three lists under "학교 소식" against loopback fakes of a school site:
// what is asked (nothing without a family; the group's own notice board),
// the rows and their writers, a row that opens nothing, a failed read that
// keeps the rows, the 30 s bound, the calendar's months, and the tabs of the
// collection screen.

#include "announcements_fixture.h"

#include "announcements/announcement_collection_view.h"
#include "announcements/announcement_detail_view.h"
#include "announcements/board_fetch.h"
#include "announcements/board_view.h"
#include "state/veko_interface_provider.h"
#include "support/fake_http_server.h"
#include "widgets/navigator.h"
#include "widgets/veko_tab_bar.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

using namespace announcements_test;
using namespace std::chrono_literals;
using tixo::announcements::Board;
using tixo::announcements::BoardView;
using tixo::test::FakeAnswer;
using tixo::test::FakeHttpServer;
using tixo::test::RecordedRequest;

// Builds board pages as bytes, lets a loopback server hand them out, and checks the widgets that
// read them by their state, rows, request count and recorded navigation. A test sets the server's
// answers first, then makes a view through shown() and waits in settled() before it looks at the
// model. Tests that read again wait for requests() and loading() together, so that the first
// read's result cannot pass for the second's. boardPage(n) gives n rows counting the notice at the
// top: boardPage(3) is the notice, "글 1" and "글 2".
QByteArray boardPage(int rows, const char* board = "notice") {
  QByteArray body = "<html><head><meta charset='utf-8'></head><body><table class='board_list'><tbody>\n";
  // The first row is there whatever the count and links to a script, so row 0 is the one without
  // an address and real posts begin at row 1.
  body +=
      "<tr><td class='subject'><a href='javascript:void(0);'>[공지] 이용 안내</a></td>"
      "<td class='writer'>행정실</td><td class='date'>2024-03-05</td></tr>\n";
  for (int i = 1; i < rows; ++i) {
    // The day is 1 + i % 5, which stays between 1 and 5 and so keeps the date at two digits after
    // the fixed "0": post 1 gets 2024-03-02, post 4 gets 2024-03-05 and post 5 gets 2024-03-01.
    body += "<tr><td class='subject'><a href='view.do?boardID=" + QByteArray(board) +
            "&amp;nttId=" + QByteArray::number(i) + "'>글 " + QByteArray::number(i) +
            "</a></td><td class='writer'>교무부</td>"
            "<td class='date'>2024-03-0" +
            QByteArray::number(1 + i % 5) + "</td></tr>\n";
  }
  return body + "</tbody></table></body></html>";
}

FakeAnswer html(QByteArray body, QByteArray contentType = "text/html; charset=utf-8") {
  return FakeAnswer::text(std::move(body), 200, std::move(contentType));
}

// The server and the navigator are members, while the views are locals of the test bodies, so each
// view is gone before the things it talks to.
class Boards : public ::testing::Test {
 protected:
  // The test CA is trusted before a test body creates its first view, since the reads depend on
  // it.
  void SetUp() override {
    trustTestCa();
    tixo::shell::setNavigator(&nav_);
  }
  // The shell holds a plain pointer to nav_, so it is cleared here, before the fixture's members
  // are destroyed.
  void TearDown() override {
    tixo::shell::setNavigator(nullptr);
    forgetTestCa();
  }
  // A home page of this form is one that a family recognises; the lists are then asked for below
  // it, at board/list.do and schedule/list.do.
  QString home() const { return server_.url(QStringLiteral("/demo-school/t/")).toString(); }
  // Works out the address, the family and the writer setting from the group, so a test varies only
  // the group. The view gets a fixed size and is shown because some tests click at the positions
  // of its rows.
  std::unique_ptr<BoardView> shown(Board board, const GroupMainPtr& group) {
    const auto boards = tixo::announcements::boardsOf(*group);
    auto view = std::make_unique<BoardView>(board, boards.addressOf(board), boards.family,
                                            tixo::announcements::showsWriter(*group));
    view->resize(390, 640);
    view->show();
    return view;
  }
  // Ends on success and on failure alike, so a test that cares which one it was has to check
  // state() afterwards.
  static bool settled(BoardView& view) {
    return tixo::test::waitUntil(
        [&] { return view.state() == BoardView::State::shown || view.state() == BoardView::State::failed; });
  }

  FakeHttpServer server_;
  tixo::shell::RecordingNavigator nav_;
};

TEST_F(Boards, AHomePageNoFamilyKnowsAsksNothingAndHasNoInformation) {
  // Every path would get a good page, so a request sent by mistake would bring rows instead of a
  // failure that looks like the expected one.
  server_.setDefaultAnswer(html(boardPage(3)));
  auto view = shown(Board::notice, school(server_.url(QStringLiteral("/index.html")).toString()));
  ASSERT_TRUE(settled(*view));
  EXPECT_EQ(view->state(), BoardView::State::failed);
  EXPECT_TRUE(view->showsNoInfo());
  EXPECT_EQ(view->requests(), 0);
  // The point: no request goes out in this time.
  tixo::test::runEventLoopFor(50ms);
  EXPECT_EQ(server_.requestCount(), 0);
}

TEST_F(Boards, TheGroupsNoticeAddressIsTheNoticeBoard) {
  server_.setAnswer("/elsewhere/notices", html(boardPage(3)));
  // The group has both a recognised home page and a notice address of its own. The checks below
  // show that the second wins and that the home page's list is not asked for as well.
  auto view =
      shown(Board::notice, school(home(), server_.url(QStringLiteral("/elsewhere/notices")).toString()));
  ASSERT_TRUE(settled(*view));
  ASSERT_EQ(view->state(), BoardView::State::shown);
  EXPECT_EQ(server_.requestsTo("/elsewhere/notices").size(), 1);
  EXPECT_TRUE(server_.requestsTo("/demo-school/t/board/list.do").isEmpty());
  EXPECT_EQ(view->model()->rowCount(), 3);
}

TEST_F(Boards, RowsShowTheirWriterOnlyWhereTheGroupShowsWriters) {
  server_.setAnswer("/demo-school/t/board/list.do", html(boardPage(3)));
  // Each pass builds a new group and a new view; the answer set above serves both.
  for (bool showWriter : {true, false}) {
    auto view = shown(Board::notice, school(home(), {}, {}, showWriter));
    ASSERT_TRUE(settled(*view));
    ASSERT_EQ(view->model()->rowCount(), 3);
    // Row 1 is the first post, written by 교무부. Row 0 has another writer, so the check on the text
    // below would not work there.
    const auto& row = view->model()->rowAt(1);
    EXPECT_EQ(view->delegate()->showWriter(), showWriter);
    const QString meta = tixo::announcements::BoardRowDelegate::metaLine(row, view->delegate()->showWriter());
    EXPECT_EQ(meta.contains(QStringLiteral("교무부")), showWriter) << meta.toStdString();
    // The date stays in the line whether or not the writer is shown.
    EXPECT_TRUE(meta.startsWith(QStringLiteral("2024-03-0")));
  }
  const RecordedRequest request = server_.lastRequest();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.query, "boardID=notice");
}

TEST_F(Boards, ARowLinkingToAScriptOpensNothingAndAPostOpensItsPage) {
  server_.setAnswer("/demo-school/t/board/list.do", html(boardPage(3)));
  auto view = shown(Board::notice, school(home()));
  ASSERT_TRUE(settled(*view));
  QListView* list = view->list();
  // visualRect() is in the viewport's coordinates, so the clicks go to the viewport and not to the
  // list itself.
  const QRect scripted = list->visualRect(view->model()->index(0, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, scripted.center());
  // Gives a page opened later from the event loop the time to appear before the check that none
  // did.
  tixo::test::spinEventLoop();
  EXPECT_TRUE(nav_.entries().isEmpty());
  const QRect post = list->visualRect(view->model()->index(1, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, post.center());
  ASSERT_EQ(nav_.entries().size(), 1);
  EXPECT_EQ(nav_.current().name, QStringLiteral("AnnouncementDetailView"));
  const auto row = nav_.current().args.value(QStringLiteral("row")).value<tixo::announcements::BoardRow>();
  EXPECT_EQ(row.title, QStringLiteral("글 1"));
  // Only the path is compared, as the host part comes from the fake server.
  EXPECT_EQ(QUrl(row.link).path(), QStringLiteral("/demo-school/t/board/view.do"));
  EXPECT_EQ(nav_.current().args.value(QStringLiteral("boardLabel")).toString(), QStringLiteral("공지사항"));
}

TEST_F(Boards, APageOverTheCapShowsNoInformationAndKeepsTheRowsShown) {
  // Queued answers are used in order: the first read gets four rows, the reload gets the oversized
  // page.
  server_.queueAnswer("/demo-school/t/board/list.do", html(boardPage(4)));
  QByteArray huge = boardPage(4);
  // The padding alone is as long as the cap, so with the page around it the body is over. It is
  // only blanks before </body>, which leaves the four rows well formed: size is the one reason to
  // refuse the page.
  huge.insert(huge.indexOf("</body>"), QByteArray(tixo::announcements::kPageMaxBytes, ' '));
  server_.queueAnswer("/demo-school/t/board/list.do", html(huge));
  auto view = shown(Board::notice, school(home()));
  ASSERT_TRUE(settled(*view));
  ASSERT_EQ(view->model()->rowCount(), 4);
  EXPECT_FALSE(view->showsNoInfo());
  view->reload();  // what the retry button does
  ASSERT_TRUE(tixo::test::waitUntil([&] { return view->requests() == 2 && !view->loading(); }));
  EXPECT_EQ(view->state(), BoardView::State::failed);
  EXPECT_TRUE(view->showsNoInfo());
  // These are the rows of the first read; a failed reload must not empty the list.
  EXPECT_EQ(view->model()->rowCount(), 4);
  EXPECT_TRUE(view->list()->isVisibleTo(view.get()));
  saveScreen(*view, QStringLiteral("announcements_board_failed_after_rows_390"));
}

TEST_F(Boards, APageNotWhollyThereWithinThirtySecondsShowsNoInformation) {
  // The fake clock is in place before the view begins its read, so the limit can be passed without
  // waiting for it.
  tixo::test::FakeClock clock;
  server_.setAnswer("/demo-school/t/board/list.do", FakeAnswer::withheld());
  auto view = shown(Board::notice, school(home()));
  // Time may move only once the request has arrived; otherwise the 29 seconds could pass before
  // the read had begun.
  ASSERT_TRUE(server_.waitForRequests(1));
  clock.advance(29s);
  tixo::test::spinEventLoop();
  EXPECT_TRUE(view->loading());
  // 29 s plus 2 s makes 31 s, just past the limit, while the check above was still inside it.
  clock.advance(2s);
  ASSERT_TRUE(settled(*view));
  EXPECT_EQ(view->state(), BoardView::State::failed);
  EXPECT_TRUE(view->showsNoInfo());
  EXPECT_TRUE(view->retryButton()->isVisibleTo(view.get()));
}

TEST_F(Boards, AnotherStatusOrAnAnswerCutShortShowsNoInformation) {
  // Three reads, three answers: an error status, a good page cut after 100 bytes, and then the set
  // answer once the queue is used up. Each click on the retry button moves on by one.
  server_.queueAnswer("/demo-school/t/board/list.do", FakeAnswer::text("gone", 404));
  server_.queueAnswer("/demo-school/t/board/list.do", FakeAnswer::cut(html(boardPage(40)), 100));
  server_.setAnswer("/demo-school/t/board/list.do", html(boardPage(2)));
  auto view = shown(Board::notice, school(home()));
  ASSERT_TRUE(settled(*view));
  EXPECT_TRUE(view->showsNoInfo());
  QTest::mouseClick(view->retryButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return view->requests() == 2 && !view->loading(); }));
  EXPECT_TRUE(view->showsNoInfo());
  QTest::mouseClick(view->retryButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return view->requests() == 3 && !view->loading(); }));
  EXPECT_FALSE(view->showsNoInfo());
  EXPECT_EQ(view->model()->rowCount(), 2);
}

TEST_F(Boards, TheCalendarOpensOnTheMonthOfTodayAndGroupsItsEntriesByMonth) {
  // The first of the current month by the app's own idea of today, the same source the calendar is
  // expected to follow, instead of the system date.
  const QDate today = QDate(VEKO_INTERFACE_PROVIDER::_todayObject().toLocal().year(),
                            VEKO_INTERFACE_PROVIDER::_todayObject().toLocal().month(), 1);
  // Counting from the first of a month keeps addMonths() from shortening the day, as it would from
  // the 31st. day(-1, 10) is the tenth of last month.
  const auto day = [&](int months, int d) {
    return today.addMonths(months).addDays(d - 1).toString(Qt::ISODate);
  };
  // The entry for the 9th to the 12th stands before the one for the 2nd, so page order and day
  // order differ and the sorting shows. The numbers in the markup follow the argument list, not
  // the order of the rows.
  const QString page = QStringLiteral(
                           "<table class='schedule_list'><tbody>"
                           "<tr><td class='day'>%1</td><td class='event'>지난달 행사</td></tr>"
                           "<tr><td class='day'>%3 ~ %4</td><td class='event'>이번 달 둘째</td></tr>"
                           "<tr><td class='day'>%2</td><td class='event'>이번 달 첫째</td></tr>"
                           "<tr><td class='day'>%5</td><td class='event'>다음 달 행사</td></tr>"
                           "<tr><td class='day'>날짜 없음</td><td class='event'>어느 달도 아님</td></tr>"
                           "</tbody></table>")
                           .arg(day(-1, 10), day(0, 2), day(0, 9), day(0, 12), day(1, 5));
  server_.setAnswer("/demo-school/t/schedule/list.do", html(page.toUtf8()));
  auto view = shown(Board::calendar, school(home()));
  ASSERT_TRUE(settled(*view));
  EXPECT_EQ(view->shownMonth(), today);
  EXPECT_EQ(view->monthLabel()->text(), QStringLiteral("%1년 %2월").arg(today.year()).arg(today.month()));
  // All five entries are kept, including the one without a date, which then belongs to no month
  // and shows up in none.
  EXPECT_EQ(view->allRows().size(), 5);
  ASSERT_EQ(view->model()->rowCount(), 2);
  EXPECT_EQ(view->model()->rowAt(0).title, QStringLiteral("이번 달 첫째"));  // by day
  EXPECT_EQ(view->model()->rowAt(1).title, QStringLiteral("이번 달 둘째"));
  saveScreen(*view, QStringLiteral("announcements_calendar_390"));
  QTest::mouseClick(view->nextMonthButton(), Qt::LeftButton);
  ASSERT_EQ(view->model()->rowCount(), 1);
  EXPECT_EQ(view->model()->rowAt(0).title, QStringLiteral("다음 달 행사"));
  QTest::mouseClick(view->nextMonthButton(), Qt::LeftButton);
  // Two months ahead there is no entry, so the list empties without another read.
  EXPECT_EQ(view->model()->rowCount(), 0);
  EXPECT_TRUE(view->showsNoInfo());
  EXPECT_FALSE(view->retryButton()->isVisibleTo(view.get()));  // the page was read; the month is empty
  // Jumps back three months at once, from two ahead to one behind, which the buttons would do step
  // by step.
  view->showMonth(today.addMonths(-1));
  EXPECT_EQ(view->model()->rowAt(0).title, QStringLiteral("지난달 행사"));
}

TEST_F(Boards, TheCollectionReadsEachListWhenItsTabIsFirstShown) {
  // The notice and newsletter lists share this path and differ only in their query, so one answer
  // serves both.
  server_.setAnswer("/demo-school/t/board/list.do", html(boardPage(3)));
  server_.setAnswer("/demo-school/t/schedule/list.do", html("<table class='schedule_list'></table>"));
  Announcement_Collection_View screen(school(home()));
  screen.resize(390, 760);
  screen.show();
  auto* notice = screen.boardView(Board::notice);
  ASSERT_TRUE(settled(*notice));
  EXPECT_EQ(server_.requestCount(), 1);
  // The newsletter's view already exists but has asked for nothing, because its tab has not been
  // shown.
  EXPECT_EQ(screen.boardView(Board::newsletter)->requests(), 0);
  screen.tabs()->setIndex(1);
  ASSERT_TRUE(settled(*screen.boardView(Board::newsletter)));
  EXPECT_EQ(server_.lastRequest().query, "boardID=letter");
  screen.tabs()->setIndex(2);
  ASSERT_TRUE(settled(*screen.boardView(Board::calendar)));
  // One request for each of the three lists.
  EXPECT_EQ(server_.requestCount(), 3);
  screen.tabs()->setIndex(0);
  // Lets a repeated read start, if coming back to the tab caused one, before the count is checked.
  tixo::test::spinEventLoop();
  EXPECT_EQ(notice->requests(), 1);  // read once
  QToolButton* settings = nullptr;
  // The button is found by its object name, so renaming it breaks this test; the check below stops
  // before a null button is clicked.
  for (auto* button : screen.findChildren<QToolButton*>())
    if (button->objectName() == QLatin1String("nav_settings")) settings = button;
  ASSERT_NE(settings, nullptr);
  QTest::mouseClick(settings, Qt::LeftButton);
  ASSERT_EQ(nav_.entries().size(), 1);
  EXPECT_EQ(nav_.current().name, QStringLiteral("SettingScreen"));
  EXPECT_EQ(nav_.current().args.value(QStringLiteral("caller")).toString(),
            QStringLiteral("announcement_collection_view"));
}

}  // namespace
