// The lists read from the local service's demo school site, the family the
// client knows: the euc-kr home-letter board's Korean titles, the notice
// board's pinned row that opens nothing, and a letter's PDF attachment.

#include "announcements_fixture.h"

#include "announcements/announcement_collection_view.h"
#include "announcements/announcement_detail_view.h"
#include "announcements/board_view.h"
#include "support/local_service_process.h"
#include "widgets/navigator.h"
#include "widgets/veko_tab_bar.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace announcements_test;
using tixo::announcements::Board;
using tixo::announcements::BoardView;

// Runs the announcement screens against a live service process on a local port instead of canned
// answers. The fixture starts the process with a temporary data directory, calls trustTestCa()
// before any https read, and installs a navigator that records pushes. The tests open the
// collection screen at phone width, wait for a board to settle and compare its rows; the second
// goes on to build the post's page from the recorded arguments.
class DemoSite : public ::testing::Test {
 protected:
  void SetUp() override {
    service_ = std::make_unique<tixo::test::LocalServiceProcess>(data_.path());
    // Port 0 means the service did not come up. The assertion ends the set-up with the service's
    // own error output, and the test body is then skipped.
    ASSERT_NE(service_->port(), 0) << service_->errors().toStdString();
    trustTestCa();
    tixo::shell::setNavigator(&nav_);
  }
  void TearDown() override {
    // The navigator pointer is global while nav_ dies with the fixture, so it is cleared before
    // the members go.
    tixo::shell::setNavigator(nullptr);
    forgetTestCa();
  }
  QString home() const {
    return QStringLiteral("https://127.0.0.1:%1/demo-school/tixo-ms/").arg(service_->port());
  }
  // A failed board counts as settled too, so a failure ends the wait at once instead of running
  // into the timeout. Callers must still check the state or the rows.
  static bool settled(BoardView* view) {
    return tixo::test::waitUntil([&] {
      return view->state() == BoardView::State::shown || view->state() == BoardView::State::failed;
    });
  }

  // Declared before service_, so the process object is destroyed first and its directory after it.
  QTemporaryDir data_;
  std::unique_ptr<tixo::test::LocalServiceProcess> service_;
  tixo::shell::RecordingNavigator nav_;
};

TEST_F(DemoSite, TheEucKrHomeLetterBoardReadsItsKoreanTitles) {
  Announcement_Collection_View screen(school(home()));
  screen.resize(390, 760);
  screen.show();
  // Tab 1 is the home-letter board; the notice board needs no such step, as the next test shows.
  screen.tabs()->setIndex(1);
  BoardView* letters = screen.boardView(Board::newsletter);
  ASSERT_TRUE(settled(letters));
  ASSERT_EQ(letters->state(), BoardView::State::shown);
  ASSERT_EQ(letters->model()->rowCount(), 4);
  EXPECT_EQ(letters->model()->rowAt(0).title, QStringLiteral("학부모 상담 주간 안내"));
  EXPECT_EQ(letters->model()->rowAt(0).writer, QStringLiteral("교무부"));
  EXPECT_EQ(letters->model()->rowAt(3).title, QStringLiteral("학교 운영위원회 위원 선출 공고"));
  // U+FFFD is what a decoder puts in place of bytes it cannot read, so one in a title would mean
  // the page was read with the wrong character set.
  for (const auto& row : letters->allRows()) EXPECT_FALSE(row.title.contains(QChar(0xFFFD)));
  saveScreen(screen, QStringLiteral("announcements_letters_390"));
  screen.resize(900, 760);
  saveScreen(screen, QStringLiteral("announcements_letters_900"));
}

TEST_F(DemoSite, ThePinnedNoticeOpensNothingAndALetterNamesItsPdf) {
  Announcement_Collection_View screen(school(home()));
  screen.resize(390, 760);
  screen.show();
  BoardView* notices = screen.boardView(Board::notice);
  ASSERT_TRUE(settled(notices));
  ASSERT_EQ(notices->model()->rowCount(), 6);
  EXPECT_TRUE(notices->model()->rowAt(0).link.isEmpty());
  // With no link to follow, opening the row must leave the navigator's list empty.
  notices->openRow(0);
  EXPECT_TRUE(nav_.entries().isEmpty());
  saveScreen(screen, QStringLiteral("announcements_notices_390"));

  screen.tabs()->setIndex(1);
  BoardView* letters = screen.boardView(Board::newsletter);
  ASSERT_TRUE(settled(letters));
  letters->openRow(0);
  // Exactly one entry: the letter's, with nothing late from the pinned notice.
  ASSERT_EQ(nav_.entries().size(), 1);
  EXPECT_EQ(nav_.current().name, QStringLiteral("AnnouncementDetailView"));
  // The recorder keeps only a name and arguments, so the page is built here from what was pushed.
  // This also proves that the arguments can be read back.
  const auto args = tixo::shell::readArgs<tixo::routes::AnnouncementDetailArgs>(nav_.current().args);
  ASSERT_TRUE(args.has_value());
  std::unique_ptr<QWidget> page(tixo::announcements::AnnouncementDetailView::fromArgs(*args));
  auto* post = qobject_cast<tixo::announcements::AnnouncementDetailView*>(page.get());
  ASSERT_NE(post, nullptr);
  post->resize(390, 760);
  post->show();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !post->loading(); }));
  ASSERT_FALSE(post->showsNoInfo());
  ASSERT_EQ(post->page().attachments.size(), 1);
  EXPECT_EQ(post->page().attachments.first().name, QStringLiteral("학부모 상담 주간 안내.pdf"));
  EXPECT_TRUE(post->page().attachments.first().link.endsWith(
      QStringLiteral("/demo-school/tixo-ms/files/post_21.pdf")));
}

}  // namespace
