// The debug report page over the process's report: the live list newest
// first, the search with its highlights and counter, the steps between
// matches, a report that changes under the search, and the staff's debug
// switch with its clear prompt.

#include "sidepages_fixture.h"

#include "foundation/debug_channels.h"
#include "foundation/preferences.h"
#include "sidepages/debug_report.h"
#include "sidepages/debug_report_list.h"
#include "widgets/navigator.h"
#include "widgets/veko_nav_bar.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;
using tixo::sidepages::DebugReport;
using tixo::sidepages::DebugReportList;
using tixo::sidepages::debug_report::Span;

class DebugReportPage : public ::testing::Test {
 protected:
  void SetUp() override {
    // The report keeps no lines while this flag is off, so it must be on before a test calls
    // add().
    DEBUGFLAG = true;
    debugReportsNotifier().clear();
    tixo::shell::setNavigator(&nav_);
  }
  void TearDown() override {
    // The page goes first, while the clock and the navigator it was opened with still exist. The
    // navigator is unregistered here because nav_ dies with the fixture and the shell holds its
    // address.
    page_.reset();
    clock_.reset();
    tixo::shell::setNavigator(nullptr);
    sidepages_test::signOut();
    sidepages_test::detachPrefs();
    debugReportsNotifier().clear();
    DEBUGFLAG = false;
  }

  // Lines are appended one by one, so the last of the list is the newest and gets the highest line
  // number.
  static void add(const QStringList& lines) {
    for (const QString& line : lines) debugReportsNotifier().append(line);
  }

  // A second call replaces the page, so a reference from an earlier call dangles. The event loop
  // runs once before returning, so that the tests read geometry from a page that has been shown.
  DebugReport& open(int width = 390, int height = 760) {
    page_ = std::make_unique<DebugReport>();
    page_->resize(width, height);
    page_->show();
    tixo::test::spinEventLoop();
    return *page_;
  }

  // Keys are added to the text already in the field, and the search sees every prefix on the way:
  // typing "sock" and later "zz" searches for "sockzz" in the end.
  void type(const QString& text) {
    page_->searchField()->setFocus();
    QTest::keyClicks(page_->searchField(), text);
    tixo::test::spinEventLoop();
  }

  // Pixels of the match colour inside the row of a line.
  int redPixelsIn(int line) {
    DebugReportList* list = page_->list();
    QImage image(list->viewport()->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    list->viewport()->render(&image);
    // The row is clipped to the picture because pixels outside it can't be read. A row scrolled
    // out of view gives an empty rectangle, the loops don't run and the count is 0.
    const QRect box = list->lineRect(line).intersected(image.rect());
    int red = 0;
    // QRect's bottom() and right() are the last pixels inside the rectangle, hence the inclusive
    // bounds.
    for (int y = box.top(); y <= box.bottom(); ++y) {
      for (int x = box.left(); x <= box.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // The ranges leave room for smoothed glyph edges. White paper fails on green and blue, and
        // black text fails on red.
        if (c.red() > 200 && c.green() < 130 && c.blue() < 130) ++red;
      }
    }
    return red;
  }

  // An alert layer stands over the window (a closed one may wait for its
  // deletion).
  static bool alertShown(QWidget* window) {
    for (QWidget* layer : window->findChildren<QWidget*>(QStringLiteral("side_alert")))
      if (layer->isVisible()) return true;
    return false;
  }

  // Tests that step time call this before open(), so the page is built with the fake clock already
  // in place.
  tixo::test::FakeClock& fakeClock() {
    clock_ = std::make_unique<tixo::test::FakeClock>();
    return *clock_;
  }

  tixo::shell::RecordingNavigator nav_;
  std::unique_ptr<tixo::test::FakeClock> clock_;
  // Declared last, so it is destroyed before the clock and the navigator even without the reset in
  // TearDown.
  std::unique_ptr<DebugReport> page_;
};

TEST_F(DebugReportPage, ListsTheNewestLineFirst) {
  add({"first", "second", "third"});
  DebugReport& page = open();
  auto* model = page.model();
  ASSERT_EQ(model->rowCount(), 3);
  EXPECT_EQ(model->data(model->index(0), Qt::DisplayRole).toString(), "third");
  EXPECT_EQ(model->data(model->index(2), Qt::DisplayRole).toString(), "first");
  EXPECT_LT(page.list()->lineRect(2).top(), page.list()->lineRect(0).top());
  EXPECT_FALSE(page.counterRow()->isVisible());
  EXPECT_EQ(page.searchField()->placeholderText(), QStringLiteral("입력..."));
  // Nothing is chosen until the user searches or the report changes.
  EXPECT_EQ(page.highlightedLine(), std::nullopt);
}

TEST_F(DebugReportPage, AnEmptyReportShowsNoCounterAndFindsNothing) {
  DebugReport& page = open();
  // With no lines there is nothing to count, so the counter row stays hidden even though a search
  // text is present.
  type(QStringLiteral("abc"));
  EXPECT_TRUE(page.matchLines().isEmpty());
  EXPECT_FALSE(page.counterRow()->isVisible());
  EXPECT_EQ(page.model()->rowCount(), 0);
}

TEST_F(DebugReportPage, BothCasesMatchAndTheOccurrenceIsDrawnRedAndBold) {
  add({"xABCx", "abc", "nothing here"});
  DebugReport& page = open();
  type(QStringLiteral("abc"));
  EXPECT_EQ(page.matchLines(), (QList<int>{0, 1}));
  // A span is start, length and whether it matched. "xABCx" splits into one plain character, three
  // matched ones from position 1 and one plain one at 4, and the runs keep the line's own
  // capitals.
  EXPECT_EQ(page.list()->spansOf(0), (QList<Span>{{0, 1, false}, {1, 3, true}, {4, 1, false}}));
  EXPECT_EQ(DebugReport::_highlightText(QStringLiteral("xABCx"), QStringLiteral("abc")),
            page.list()->spansOf(0));
  EXPECT_GT(redPixelsIn(0), 0);
  EXPECT_EQ(redPixelsIn(2), 0);
  EXPECT_TRUE(page.counterRow()->isVisible());
  // The counter reads current match, number of matches and, in brackets, the lines held: the first
  // of 2 matches among 3 lines.
  EXPECT_EQ(page.counter()->text(), QStringLiteral("1 / 2 (3)"));
  sidepages_test::saveScreen(page, QStringLiteral("debug_report_search_390"));
}

TEST_F(DebugReportPage, AMarkupLineIsShownAsWritten) {
  add({"<b>x</b>", "<img src=\"http://127.0.0.1:1/x.png\"> &amp;"});
  DebugReport& page = open();
  auto* model = page.model();
  EXPECT_EQ(model->data(model->index(1), Qt::DisplayRole).toString(), "<b>x</b>");
  EXPECT_EQ(model->data(model->index(0), Qt::DisplayRole).toString(),
            "<img src=\"http://127.0.0.1:1/x.png\"> &amp;");
  // Before a search the line is one plain run over its 8 characters, tags included.
  EXPECT_EQ(page.list()->spansOf(0), (QList<Span>{{0, 8, false}}));
  type(QStringLiteral("b>"));
  // In "<b>x</b>" the text "b>" stands at 1 and again at 6, inside the closing tag. Positions
  // count the characters as written, which would fail if the tags were read as markup.
  EXPECT_EQ(page.list()->spansOf(0), (QList<Span>{{0, 1, false}, {1, 2, true}, {3, 3, false}, {6, 2, true}}));
}

TEST_F(DebugReportPage, AControlCharacterShowsAsASymbol) {
  add({QStringLiteral("bell\x07 tab\t end")});
  DebugReport& page = open();
  auto* model = page.model();
  // A control character below 0x20 becomes the symbol at 0x2400 plus its code: 0x07 turns into
  // U+2407 and the tab, 0x09, into U+2409.
  EXPECT_EQ(model->data(model->index(0), Qt::DisplayRole).toString(),
            QStringLiteral("bell\u2407 tab\u2409 end"));
  type(QStringLiteral("tab"));
  // One symbol replaces one character, so positions stay put: "bell", the symbol and a space fill
  // 0 to 5, and "tab" starts at 6.
  EXPECT_EQ(page.list()->spansOf(0), (QList<Span>{{0, 6, false}, {6, 3, true}, {9, 5, false}}));
}

TEST_F(DebugReportPage, NextAndPreviousWrapAroundTheMatches) {
  QStringList lines;
  for (int i = 0; i < 12; ++i)
    lines << (i == 3 || i == 7 || i == 9 ? QStringLiteral("line %1 hit").arg(i)
                                         : QStringLiteral("line %1").arg(i));
  add(lines);
  DebugReport& page = open();
  type(QStringLiteral("hit"));
  ASSERT_EQ(page.matchLines(), (QList<int>{3, 7, 9}));
  // Make line 9 current by tapping its row.
  const QRect row9 = page.list()->lineRect(9);
  QTest::mouseClick(page.list()->viewport(), Qt::LeftButton, {}, row9.center());
  ASSERT_EQ(page.highlightedLine(), 9);
  ASSERT_EQ(page.currentMatch(), 2);
  EXPECT_EQ(page.counter()->text(), QStringLiteral("3 / 3 (12)"));

  // From the last position, 2, a step forward lands on 0; the step back after it returns to 2.
  QTest::mouseClick(page.nextButton(), Qt::LeftButton);
  EXPECT_EQ(page.currentMatch(), 0);
  EXPECT_EQ(page.highlightedLine(), 3);
  EXPECT_EQ(page.counter()->text(), QStringLiteral("1 / 3 (12)"));
  QTest::mouseClick(page.previousButton(), Qt::LeftButton);
  EXPECT_EQ(page.currentMatch(), 2);
  EXPECT_EQ(page.highlightedLine(), 9);
  QTest::mouseClick(page.previousButton(), Qt::LeftButton);
  EXPECT_EQ(page.highlightedLine(), 7);
  // The page and its list each report a highlighted line, and the two must agree after a step.
  EXPECT_EQ(page.list()->highlightedLine(), 7);
}

TEST_F(DebugReportPage, ANewLineKeepsTheCurrentMatchOnItsLine) {
  QStringList lines;
  for (int i = 0; i < 12; ++i)
    lines << (i == 3 || i == 7 || i == 9 ? QStringLiteral("hit %1").arg(i)
                                         : QStringLiteral("line %1").arg(i));
  add(lines);
  DebugReport& page = open();
  type(QStringLiteral("hit"));
  QTest::mouseClick(page.nextButton(), Qt::LeftButton);
  ASSERT_EQ(page.highlightedLine(), 7);
  add({QStringLiteral("line 12"), QStringLiteral("hit 13")});
  tixo::test::spinEventLoop();
  EXPECT_EQ(page.matchLines(), (QList<int>{3, 7, 9, 13}));
  EXPECT_EQ(page.highlightedLine(), 7);
  EXPECT_EQ(page.currentMatch(), 1);
  EXPECT_EQ(page.counter()->text(), QStringLiteral("2 / 4 (14)"));
  EXPECT_EQ(page.model()->rowCount(), 14);
}

TEST_F(DebugReportPage, TheCurrentMatchFollowsItsLineWhenTheFullReportDropsItsOldest) {
  QStringList lines;
  // The report is filled exactly to its limit, so every line added later pushes out one of the
  // oldest.
  for (qsizetype i = 0; i < DebugReportsNotifier::kMaxLines; ++i)
    lines << (i == 100 || i == 200 ? QStringLiteral("needle %1").arg(i) : QStringLiteral("hay %1").arg(i));
  add(lines);
  DebugReport& page = open();
  type(QStringLiteral("needle"));
  QTest::mouseClick(page.nextButton(), Qt::LeftButton);
  ASSERT_EQ(page.highlightedLine(), 200);
  add({QStringLiteral("hay new 1"), QStringLiteral("hay new 2"), QStringLiteral("hay new 3")});
  tixo::test::spinEventLoop();
  // Three oldest lines left: every index moved down by three, the match with them.
  EXPECT_EQ(page.matchLines(), (QList<int>{97, 197}));
  EXPECT_EQ(page.highlightedLine(), 197);
  // The text shows that the highlight is still on the same line and not merely on a number that
  // fits.
  EXPECT_EQ(page.model()->line(197), QStringLiteral("needle 200"));
}

TEST_F(DebugReportPage, WithAnEmptySearchTheFirstChangeMakesTheOldestLineCurrent) {
  add({"a", "b"});
  DebugReport& page = open();
  add({"c"});
  tixo::test::spinEventLoop();
  EXPECT_EQ(page.matchLines(), (QList<int>{0, 1, 2}));
  EXPECT_EQ(page.highlightedLine(), 0);
  EXPECT_EQ(page.counter()->text(), QStringLiteral("1 / 3 (3)"));
}

TEST_F(DebugReportPage, ATextNoLineHoldsRemovesTheHighlightAndTheCounter) {
  add({"socket up", "socket down"});
  DebugReport& page = open();
  type(QStringLiteral("sock"));
  ASSERT_TRUE(page.highlightedLine().has_value());
  ASSERT_TRUE(page.counterRow()->isVisible());
  // The field now holds "sockzz", so the search that had a current match loses it and the counter
  // row goes too.
  type(QStringLiteral("zz"));
  EXPECT_TRUE(page.matchLines().isEmpty());
  EXPECT_EQ(page.highlightedLine(), std::nullopt);
  EXPECT_FALSE(page.counterRow()->isVisible());
  EXPECT_EQ(page.list()->highlightedLine(), std::nullopt);
}

// Both ways leave the field empty but differ in the result: the clear button leaves no matches,
// while deleting the last character searches for the empty text and matches every line. A change
// to the text handler must keep the two apart.
TEST_F(DebugReportPage, TheClearButtonEndsTheSearchAndBackspacingMatchesEveryLine) {
  add({"alpha", "beta", "gamma"});
  DebugReport& page = open();
  type(QStringLiteral("ta"));
  ASSERT_EQ(page.matchLines(), (QList<int>{1}));
  QTest::mouseClick(page.clearButton(), Qt::LeftButton);
  EXPECT_EQ(page.searchText(), QString());
  EXPECT_TRUE(page.matchLines().isEmpty());
  EXPECT_EQ(page.highlightedLine(), std::nullopt);
  EXPECT_FALSE(page.counterRow()->isVisible());

  type(QStringLiteral("ta"));
  QTest::keyClick(page.searchField(), Qt::Key_Backspace);
  QTest::keyClick(page.searchField(), Qt::Key_Backspace);
  EXPECT_EQ(page.searchText(), QString());
  EXPECT_EQ(page.matchLines(), (QList<int>{0, 1, 2}));
}

TEST_F(DebugReportPage, SubmittingSearchesAgainATenthOfASecondLater) {
  tixo::test::FakeClock& clock = fakeClock();
  add({"one", "two"});
  DebugReport& page = open();
  // Setting the text emits the field's change signal, so this search is done at once, without
  // Return or the clock.
  page.searchField()->setText(QStringLiteral("two"));
  ASSERT_EQ(page.matchLines(), (QList<int>{1}));
  // The line is matched again after the delay, whatever happened between.
  QTest::mouseClick(page.clearButton(), Qt::LeftButton);
  // With the signals blocked the field changes to "one" without a search. Any match found later
  // can then come only from the delayed search that Return starts.
  page.searchField()->blockSignals(true);
  page.searchField()->setText(QStringLiteral("one"));
  page.searchField()->blockSignals(false);
  QTest::keyClick(page.searchField(), Qt::Key_Return);
  EXPECT_TRUE(page.matchLines().isEmpty());
  clock.advance(99ms);
  EXPECT_TRUE(page.matchLines().isEmpty());
  clock.advance(1ms);
  EXPECT_EQ(page.matchLines(), (QList<int>{0}));
}

TEST_F(DebugReportPage, ATapBesideTheRowsTakesTheFocusFromTheSearchField) {
  add({"only line"});
  DebugReport& page = open();
  // A widget has the focus only in an active window, so without this the assertion before the tap
  // could fail.
  page.activateWindow();
  page.searchField()->setFocus();
  tixo::test::spinEventLoop();
  ASSERT_TRUE(page.searchField()->hasFocus());
  DebugReportList* list = page.list();
  // One short line fills only the top of the list, so a point 10 pixels above the bottom edge lies
  // on no row.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    QPoint(list->viewport()->width() / 2, list->viewport()->height() - 10));
  EXPECT_FALSE(page.searchField()->hasFocus());
}

TEST_F(DebugReportPage, NextScrollsToAMatchFarFromTheRowsInView) {
  tixo::test::FakeClock& clock = fakeClock();
  QStringList lines;
  for (qsizetype i = 0; i < DebugReportsNotifier::kMaxLines; ++i) {
    // Both matches are far from the newest line, where the list starts, and 1500 lines from each
    // other, so each step has to scroll.
    const bool needle = i == 540 || i == 2040;
    lines << QStringLiteral("%1 line %2 with some words to wrap across the narrow window of the phone layout")
                 .arg(needle ? QStringLiteral("needle") : QStringLiteral("hay"))
                 .arg(i);
  }
  add(lines);
  DebugReport& page = open();
  DebugReportList* list = page.list();
  type(QStringLiteral("needle"));
  ASSERT_EQ(page.matchLines(), (QList<int>{540, 2040}));
  // The first match is far below the rows in view: it is chosen, not scrolled to.
  EXPECT_EQ(page.highlightedLine(), 540);
  EXPECT_FALSE(list->isLineVisible(540));
  EXPECT_EQ(list->scrollOffset(), 0);

  QTest::mouseClick(page.nextButton(), Qt::LeftButton);
  clock.advance(400ms);
  ASSERT_EQ(page.highlightedLine(), 2040);
  EXPECT_TRUE(list->isLineVisible(2040));

  QTest::mouseClick(page.nextButton(), Qt::LeftButton);
  EXPECT_TRUE(list->isScrolling());
  clock.advance(150ms);
  EXPECT_TRUE(list->isScrolling());
  clock.advance(200ms);
  EXPECT_FALSE(list->isScrolling());
  ASSERT_EQ(page.highlightedLine(), 540);
  ASSERT_TRUE(list->isLineVisible(540));
  // A tenth down the viewport.
  EXPECT_NEAR(list->lineRect(540).top(), 0.1 * list->viewport()->height(), 2);
  sidepages_test::saveScreen(page, QStringLiteral("debug_report_far_match_390"));
}

TEST_F(DebugReportPage, UsersOffTheRndListSeeNoSwitch) {
  sidepages_test::signInAs(QStringLiteral("77"), false);
  add({"x"});
  DebugReport& page = open();
  // The switch must not exist at all for this user; a hidden or disabled one would fail here, and
  // so would a leftover row around it.
  EXPECT_EQ(page.debugSwitch(), nullptr);
  EXPECT_EQ(page.findChild<QWidget*>(QStringLiteral("debug_mode_row")), nullptr);
}

// One answer to the prompt and its outcome. keepsLines also decides whether the prompt returns
// when the switch goes on again.
struct SwitchCase {
  const char* name;
  int button;  // 0: "확인", 1: "아니오"
  bool keepsLines;
};

// The fixture is already a gtest Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class DebugSwitch : public DebugReportPage, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(DebugSwitch, AsksBeforeEmptyingTheReport) {
  const SwitchCase& c = GetParam();
  auto prefs = sidepages_test::openPrefs();
  sidepages_test::signInAs(QStringLiteral("77"), true);
  add({"kept 1", "kept 2"});
  DebugReport& page = open();
  ASSERT_NE(page.debugSwitch(), nullptr);
  EXPECT_TRUE(page.debugSwitch()->isChecked());
  QTest::mouseClick(page.debugSwitch(), Qt::LeftButton);
  // The flag and the stored preference change with the click itself, before the prompt is
  // answered, so neither answer takes the switch back.
  EXPECT_FALSE(DEBUGFLAG.load());
  EXPECT_FALSE(tixo::foundation::lib_veko_data_shared_preference::getVekoPreferBool(
      QStringLiteral("dev_debug_enable"), QString(), QString()));
  // Reading the stored key directly shows that a value was written, which a plain false from the
  // getter can't tell.
  EXPECT_TRUE(prefs->getBool(QStringLiteral("dev_debug_enable__")).has_value());

  QWidget* alert = nullptr;
  // The prompt is awaited because the click may return before the layer is on screen.
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    alert = page.window()->findChild<QWidget*>(QStringLiteral("side_alert"));
    return alert && alert->isVisible();
  }));
  auto* text = alert->findChild<QLabel*>(QStringLiteral("side_alert_text"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), QStringLiteral("디버그 리포트를 비울까요?"));
  auto* button = alert->findChild<QPushButton*>(QStringLiteral("side_alert_button_%1").arg(c.button));
  ASSERT_NE(button, nullptr);
  sidepages_test::saveScreen(page, QStringLiteral("debug_report_clear_prompt_390"));
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !alertShown(page.window()); }));
  // The answer reaches the waiting switch handler through the event loop.
  const int left = c.keepsLines ? 2 : 0;
  // The row count is polled because the prompt may be gone before the handler has acted on the
  // answer.
  EXPECT_TRUE(tixo::test::waitUntil([&] { return page.model()->rowCount() == left; }));
  EXPECT_EQ(debugReportsNotifier().lines().size(), left);
  EXPECT_TRUE(page.matchLines().isEmpty() || c.keepsLines);

  // Turned on again it asks again while lines are held (it keeps none while off).
  QTest::mouseClick(page.debugSwitch(), Qt::LeftButton);
  EXPECT_TRUE(DEBUGFLAG.load());
  tixo::test::spinEventLoop();
  EXPECT_EQ(alertShown(page.window()), c.keepsLines);
  EXPECT_TRUE(prefs->getBool(QStringLiteral("dev_debug_enable__")).value_or(false));
}

INSTANTIATE_TEST_SUITE_P(Answers, DebugSwitch,
                         ::testing::Values(SwitchCase{"NoKeepsTheLines", 1, true},
                                           SwitchCase{"OkEmptiesTheList", 0, false}),
                         [](const auto& named) { return std::string(named.param.name); });

// The page dies with its question open. The window, not page_, owns it here, so the window
// outlives the page and can be searched for a leftover prompt.
TEST_F(DebugReportPage, ClosingThePageWhileItAsksLeavesTheReportAlone) {
  sidepages_test::signInAs(QStringLiteral("77"), true);
  add({"kept"});
  QWidget window;
  window.resize(390, 760);
  auto* page = new DebugReport(&window);
  page->resize(390, 760);
  window.show();
  tixo::test::spinEventLoop();
  QTest::mouseClick(page->debugSwitch(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return alertShown(&window); }));
  // Deleting a child takes it off its parent's list, so the window doesn't delete the page a
  // second time.
  delete page;
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !alertShown(&window); }));
  // No answer was given, so the line must still be there: closing counts neither as consent nor as
  // an empty report.
  EXPECT_EQ(debugReportsNotifier().lines().size(), 1);
}

TEST_F(DebugReportPage, RenderedAtPhoneAndDesktopWidths) {
  sidepages_test::signInAs(QStringLiteral("77"), true);
  QStringList lines;
  for (int i = 0; i < 40; ++i)
    lines << QStringLiteral(
                 "[SOCKET] 12:00:%1 socket message %2 {\"connectionCode\":\"msc\",\"roomcode\":\"g%3\"}")
                 .arg(i, 2, 10, QLatin1Char('0'))
                 .arg(i)
                 .arg(i % 4);
  add(lines);
  for (int width : {390, 700, 1000}) {
    // Each pass replaces the page, so this reference holds for one width only.
    DebugReport& page = open(width, 760);
    type(QStringLiteral("room"));
    QTest::mouseClick(page.nextButton(), Qt::LeftButton);
    // The list scrolls to the highlighted line.
    ASSERT_TRUE(tixo::test::waitUntil([&] {
      return page.highlightedLine().has_value() && page.list()->isLineVisible(*page.highlightedLine());
    }));
    sidepages_test::saveScreen(page, QStringLiteral("debug_report_%1").arg(width));
  }
}

}  // namespace
