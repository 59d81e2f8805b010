// The debug report's rules: folding for the search, the shown text of a
// line, the highlight runs, the matching lines, the choice of the current
// match and the steps between matches.

#include "sidepages/debug_report_rules.h"

#include <QRandomGenerator>

#include <vector>

#include <gtest/gtest.h>
#include <ostream>

namespace {

using namespace tixo::sidepages::debug_report;

// Checks the search rules on plain strings and numbers, without a page or an event loop. Text is
// folded first, and the highlight runs and matching lines are worked out on the folded text. The
// choice of the current match and the shift after old lines leave then work on line numbers alone.
// The incremental matcher is held against the plain full search, which serves as the reference.
// Tables of named cases feed the parameterized tests; a case here holds the raw line and query,
// and the test folds both.
struct SpanCase {
  const char* name;
  QString line;
  QString query;
  QList<Span> spans;
};

// The case as its test name shows it.
void PrintTo(const SpanCase& c, std::ostream* os) { *os << c.name; }

class HighlightSpans : public ::testing::TestWithParam<SpanCase> {};

TEST_P(HighlightSpans, SplitTheLineAtEveryOccurrence) {
  const SpanCase& c = GetParam();
  // Both sides are folded here because the comparison itself expects folded text; "ABC" finds
  // "abc" only this way.
  EXPECT_EQ(highlightSpans(searchFold(c.line), searchFold(c.query)), c.spans);
}

// The runs cover the line without gaps or overlap, each starting where the one before ends. In
// "aaaa" the query "aa" is found at 0 and 2, not at 1, since the search goes on behind a match. An
// empty query gives one plain run, but an empty line gives no run at all. Positions count UTF-16
// units: the Korean word and its space take 3, so "Socket" starts at 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, HighlightSpans,
    ::testing::Values(SpanCase{"InTheMiddle", "xABCx", "abc", {{0, 1, false}, {1, 3, true}, {4, 1, false}}},
                      SpanCase{"WholeLine", "abc", "ABC", {{0, 3, true}}},
                      SpanCase{"EmptyQueryIsOnePlainRun", "some line", "", {{0, 9, false}}},
                      SpanCase{"NoOccurrence", "some line", "zz", {{0, 9, false}}},
                      SpanCase{"BackToBackWithoutOverlap", "aaaa", "aa", {{0, 2, true}, {2, 2, true}}},
                      SpanCase{"AtBothEnds", "ab-ab", "ab", {{0, 2, true}, {2, 1, false}, {3, 2, true}}},
                      SpanCase{"MarkupIsText",
                               "<b>x</b>",
                               "b>",
                               {{0, 1, false}, {1, 2, true}, {3, 3, false}, {6, 2, true}}},
                      SpanCase{"KoreanAndMixedCase",
                               QStringLiteral("소켓 Socket 연결"),
                               "SOCKET",
                               {{0, 3, false}, {3, 6, true}, {9, 3, false}}},
                      SpanCase{"EmptyLine", "", "a", {}}),
    [](const auto& named) { return std::string(named.param.name); });

TEST(SearchFold, KeepsTheTextsLengthSoPositionsHold) {
  EXPECT_EQ(searchFold(u"ABC xyz ÄÖ"), QStringLiteral("abc xyz äö"));
  // The dotted capital I lowers to two code points in full case mapping;
  // the fold keeps one, so the line keeps its length.
  const QString dotted = QStringLiteral("\u0130stanbul");
  // Runs are computed on the folded text but applied to the shown line. If folding made the line
  // longer, every highlight behind this letter would sit too far right.
  EXPECT_EQ(searchFold(dotted).size(), dotted.size());
  // A letter beyond the basic plane (Deseret) lowers within its pair.
  const QString deseret = QString::fromUcs4(U"\U00010400");
  // The letter takes two UTF-16 units, so lowering unit by unit would leave it unchanged. The pair
  // must be folded as one character, which again gives two units.
  EXPECT_EQ(searchFold(deseret), QString::fromUcs4(U"\U00010428"));
  // The "y" is at 2 behind two plain characters; with a fold that grew, it would be reported at 3.
  EXPECT_EQ(highlightSpans(searchFold(QStringLiteral("x\u0130y")), searchFold(QStringLiteral("y"))),
            (QList<Span>{{0, 2, false}, {2, 1, true}}));
}

TEST(DisplayText, ShowsControlAndDirectionCharactersAsSymbols) {
  const QString line =
      QStringLiteral("a\tb\nc\x1b[0m\x7f") + QChar(0x202E) + QStringLiteral("d") + QChar(0x85);
  const QString shown = displayText(line);
  // One symbol stands for one character, so runs found in the folded line also fit the shown text.
  ASSERT_EQ(shown.size(), line.size());
  // Codes below 0x20 map to 0x2400 plus the code, so escape, 0x1B, becomes U+241B. Delete, 0x7F,
  // has its own symbol, U+2421. The direction override and 0x85 have none here and become U+FFFD.
  EXPECT_EQ(shown, QStringLiteral("a\u2409b\u240Ac\u241B[0m\u2421\uFFFDd\uFFFD"));
  EXPECT_EQ(displayText(QStringLiteral("<b>x</b> 한글")), QStringLiteral("<b>x</b> 한글"));
}

TEST(MatchingLines, AreAscendingAndAnEmptyQueryMatchesEveryLine) {
  const QStringList folded{searchFold(u"socket up"), searchFold(u"db"), searchFold(u"SOCKET down")};
  // The result holds line numbers, not texts, in rising order; the page's positions and steps
  // count along this order.
  EXPECT_EQ(matchingLines(folded, searchFold(u"Socket")), (QList<int>{0, 2}));
  EXPECT_EQ(matchingLines(folded, QString()), (QList<int>{0, 1, 2}));
  EXPECT_TRUE(matchingLines(folded, QStringLiteral("zz")).isEmpty());
  EXPECT_TRUE(matchingLines({}, QStringLiteral("a")).isEmpty());
}

// The earlier search state, the new matches and a line to hold on to if possible, followed by the
// expected position and line.
struct ChoiceCase {
  const char* name;
  SearchState old;
  QList<int> matches;
  std::optional<int> preserve;
  int position;
  std::optional<int> line;
};

// The case as its test name shows it.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class CurrentMatch : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(CurrentMatch, FollowsTheFirstRuleThatApplies) {
  const ChoiceCase& c = GetParam();
  const SearchState next = chooseCurrentMatch(c.old, c.matches, c.preserve);
  EXPECT_EQ(next.matchLines, c.matches);
  EXPECT_EQ(next.currentMatch, c.position);
  EXPECT_EQ(next.highlightedLine, c.line);
}

// The first rule that fits wins. A highlighted line that still matches keeps its place even
// against the line to preserve: 7 wins over 9 and moves to position 1. Next comes the preserved
// line, then the line at the old position, then whatever now stands at that position, and last the
// first match. Without matches the highlight goes but the old position stays, so it must not be
// used as an index into the empty list.
INSTANTIATE_TEST_SUITE_P(
    Rules, CurrentMatch,
    ::testing::Values(
        ChoiceCase{"HighlightedLineStillMatches", {{3, 7, 9}, 2, 7}, {1, 7, 9}, 9, 1, 7},
        ChoiceCase{"PreservedLineWhenTheHighlightLeft", {{3, 7, 9}, 1, 4}, {3, 7, 9, 12}, 9, 2, 9},
        ChoiceCase{"LineAtTheOldPosition", {{3, 7, 9}, 1, std::nullopt}, {2, 7}, std::nullopt, 1, 7},
        ChoiceCase{
            "SamePositionWhenThatLineLeft", {{3, 7, 9}, 1, std::nullopt}, {2, 4, 8}, std::nullopt, 1, 4},
        ChoiceCase{"FirstWhenThePositionIsGone", {{3, 7, 9}, 2, std::nullopt}, {5}, std::nullopt, 0, 5},
        ChoiceCase{"FirstWithoutAnyOldMatch", {{}, 0, std::nullopt}, {0, 1, 2}, std::nullopt, 0, 0},
        ChoiceCase{"PreserveThatNoLongerMatchesFallsThrough", {{}, 0, std::nullopt}, {4, 6}, 5, 0, 4},
        ChoiceCase{"NoMatchLeavesNoHighlight", {{3, 7}, 1, 7}, {}, 7, 1, std::nullopt}),
    [](const auto& named) { return std::string(named.param.name); });

TEST(MatchSteps, WrapAroundBothWays) {
  EXPECT_EQ(nextMatchPosition(0, 3), 1);
  EXPECT_EQ(nextMatchPosition(2, 3), 0);
  EXPECT_EQ(previousMatchPosition(0, 3), 2);
  EXPECT_EQ(previousMatchPosition(2, 3), 1);
  EXPECT_EQ(nextMatchPosition(0, 1), 0);
  // With no matches a step gives 0 and must not divide by the count.
  EXPECT_EQ(previousMatchPosition(0, 0), 0);
}

TEST(MatchTexts, CountFromOne) {
  // Positions count from zero and the shown number from one, so position 1 reads as 2.
  EXPECT_EQ(counterText(1, 5, 120), QStringLiteral("2 / 5 (120)"));
  EXPECT_EQ(badgeText(0, 3), QStringLiteral("1 / 3"));
}

TEST(ShiftedState, FollowsItsLinesWhenTheOldestLeave) {
  const SearchState state{{3, 7, 9}, 1, 7};
  EXPECT_EQ(shiftedState(state, 0), state);
  // Each line number drops by the number of lines that left: 3, 7 and 9 become 1, 5 and 7, and the
  // position stays.
  EXPECT_EQ(shiftedState(state, 2), (SearchState{{1, 5, 7}, 1, 5}));
  // The first match left: the current one keeps its line and moves up.
  EXPECT_EQ(shiftedState(state, 4), (SearchState{{3, 5}, 0, 3}));
  // The current line itself left.
  EXPECT_EQ(shiftedState(state, 8), (SearchState{{1}, 0, std::nullopt}));
  EXPECT_EQ(shiftedLine(std::nullopt, 3), std::nullopt);
}

}  // namespace

namespace {

// The report as the page sees it: lines, the running number of the oldest.
struct Report {
  QStringList folded;
  // A line's running number is this plus its index. It tells the matcher how many old lines have
  // left, which the list alone can't show.
  quint64 first = 0;
  void append(const QString& line, qsizetype cap) {
    folded.append(searchFold(line));
    // Lines come in one at a time, so removing one is enough to get back to the limit.
    if (folded.size() > cap) {
      folded.removeFirst();
      ++first;
    }
  }
};

TEST(LineMatcher, AnswersAsAFullSearchWhateverHappenedBetween) {
  const QStringList words{"socket", "Sock", "room", "msc", "s", "o", "k", "soc ket", "SOCKET up"};
  const QStringList queries{"", "s", "so", "soc", "sock", "socket", "o", "ro", "room", "z", "SO", "ck"};
  // A fixed seed repeats the same sequence, so a failure at a given step can be run again.
  QRandomGenerator random(7);
  Report report;
  LineMatcher matcher;
  int reused = 0;
  for (int step = 0; step < 3000; ++step) {
    // Half of the steps add a line, one in ten empties the report and the other four change only
    // the query.
    const int what = int(random.bounded(10));
    if (what < 5) {
      report.append(words[random.bounded(int(words.size()))] + QStringLiteral(" %1").arg(step), 40);
    } else if (what == 5) {
      // Emptied: the numbers go on from the line after the last held.
      report.first += quint64(report.folded.size());
      report.folded.clear();
    }
    const QString query = searchFold(queries[random.bounded(int(queries.size()))]);
    // As vectors: Qt 6.4 compares two empty lists with memcmp on a null pointer.
    const QList<int> expected = matchingLines(report.folded, query);
    const QList<int>& got = matcher.matches(report.folded, report.first, query);
    ASSERT_EQ(std::vector<int>(got.begin(), got.end()), std::vector<int>(expected.begin(), expected.end()))
        << "step " << step;
    // Fewer tested lines than held means that the matcher built on its earlier answer. Without the
    // check at the end, a matcher that searched everything each time would pass as well.
    if (matcher.lastTested() < report.folded.size()) ++reused;
  }
  EXPECT_GT(reused, 0);
}

TEST(LineMatcher, TestsOnlyTheNewLineWhenOneArrivesAndOnlyTheMatchesWhenTheQueryGrows) {
  Report report;
  for (int i = 0; i < 100; ++i)
    report.append(i % 10 == 0 ? QStringLiteral("socket %1").arg(i) : QStringLiteral("x"), 100);
  LineMatcher matcher;
  EXPECT_EQ(matcher.matches(report.folded, report.first, QStringLiteral("so")).size(), 10);
  EXPECT_EQ(matcher.lastTested(), 100);
  EXPECT_EQ(matcher.matches(report.folded, report.first, QStringLiteral("soc")).size(), 10);
  // Whatever holds "soc" also holds "so", so only the 10 earlier matches have to be tested again.
  EXPECT_EQ(matcher.lastTested(), 10);
  report.append(QStringLiteral("socket new"), 100);  // the oldest leaves
  // The line that left was "socket 0", a match, and the new line is one too, so the count stays 10
  // although the matches moved.
  EXPECT_EQ(matcher.matches(report.folded, report.first, QStringLiteral("soc")).size(), 10);
  EXPECT_EQ(matcher.lastTested(), 1);
  EXPECT_EQ(matcher.matches(report.folded, report.first, QStringLiteral("so")).size(), 10);
  EXPECT_EQ(matcher.lastTested(), 100);  // a shorter query may match more
}

}  // namespace
