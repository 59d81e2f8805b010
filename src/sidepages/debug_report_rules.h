#pragma once
// The debug report page's rules, without widgets: the case-insensitive
// search over the report's lines, the choice of the current match when the
// matches change, the wrap-around steps between matches, the highlight
// spans of a line and the texts of the counter and the badge.
//
// Line indexes count from the oldest line (0). Matching folds each code
// point by its simple lower-case mapping, which keeps the text's length, so
// a match's position in the folded line is its position in the line itself
// and every line is shown whole, highlighted where it matches.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace tixo::sidepages::debug_report {

// The text folded for matching; as long as the text (a code point whose
// lower-case form would change the length is kept as it is).
QString searchFold(QStringView text);

// The line as a row shows it: every control character (C0, DEL, C1) and
// every invisible direction or format mark replaced by a visible symbol,
// one unit for one unit, so the highlight positions still hold.
QString displayText(const QString& line);

// One run of a shown line: plain, or an occurrence of the search text.
struct Span {
  int start = 0;
  int length = 0;
  bool match = false;
  bool operator==(const Span&) const = default;
};

// The runs of a line for a query: one plain run for an empty query (or an
// empty line); otherwise the plain text between occurrences (never empty
// runs) and each occurrence, found left to right without overlapping.
// Both texts already folded.
QList<Span> highlightSpans(const QString& foldedLine, const QString& foldedQuery);

// The ascending indexes of the lines holding the query (every line for an
// empty query). Both already folded.
QList<int> matchingLines(const QStringList& foldedLines, const QString& foldedQuery);

// matchingLines with a memory: the last answer is reused when the lines
// only moved on (the oldest dropped, new ones added at the end, told by
// their running numbers) and the query stayed or grew (a line holding the
// longer text holds the shorter one too). The answer is always what
// matchingLines gives.
class LineMatcher {
 public:
  const QList<int>& matches(const QStringList& foldedLines, quint64 firstSerial, const QString& foldedQuery);
  // How many lines the last call tested (for tests and the benchmark).
  int lastTested() const { return tested_; }

 private:
  QString query_;
  quint64 first_ = 0;
  qsizetype count_ = -1;
  QList<int> matches_;
  int tested_ = 0;
};

// Where the search stands.
struct SearchState {
  QList<int> matchLines;
  int currentMatch = 0;
  std::optional<int> highlightedLine;
  bool operator==(const SearchState&) const = default;
};

// The state after a new search: no match leaves no highlight (the old
// position is kept); otherwise the current match is, by the first rule
// that applies, (a) the old highlighted line when it still matches, (b)
// preserve when it matches, (c) when the old position was within the old
// matches, the line at the old position if it still matches, else the new
// match at that position if there is one, else the first, (d) the first.
SearchState chooseCurrentMatch(const SearchState& old, QList<int> matches, std::optional<int> preserve);

// The position after or before the current one, wrapping around.
int nextMatchPosition(int current, int count);
int previousMatchPosition(int current, int count);

// "2 / 5 (120)": the current position from 1, the matches and the lines.
QString counterText(int currentMatch, int matches, int lines);
// "2 / 5".
QString badgeText(int currentMatch, int matches);

// Line indexes after `dropped` oldest lines left the report: each moves
// down by that much; a line that left is gone (none, or out of the list,
// with the current position moved back by as many as left before it).
std::optional<int> shiftedLine(std::optional<int> line, int dropped);
SearchState shiftedState(const SearchState& state, int dropped);

}  // namespace tixo::sidepages::debug_report
