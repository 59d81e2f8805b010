/*
 * Folds and searches the report's lines and works out which match is current as lines and query
 * change; the only state held between calls is what LineMatcher remembers. matchingLines and
 * LineMatcher search folded text and give ascending indexes, the form chooseCurrentMatch needs,
 * and shiftedState moves a search state along when the oldest lines leave. highlightSpans finds
 * positions in folded text that also hold in displayText's result, so both conversions must keep
 * one unit for one unit.
 */
#include "sidepages/debug_report_rules.h"

#include <algorithm>
#include <utility>

namespace tixo::sidepages::debug_report {

namespace {

// Control Pictures: U+2400 + c for C0, U+2421 for DEL.
constexpr char16_t kControlPictureBase = 0x2400;
constexpr char16_t kDeletePicture = 0x2421;
constexpr char16_t kReplacement = 0xFFFD;

bool isInvisibleFormat(char16_t c) {
  // Direction marks, embeddings, overrides and isolates, which reorder
  // what follows them, and the zero-width format marks.
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) ||
         c == 0x061C || c == 0xFEFF;
}

}  // namespace

// The buffer starts uninitialized, so every path writes each unit it steps over: one for a single
// unit, two for a surrogate pair. ASCII takes a short path of its own, where 'A' (65) becomes 'a'
// (97).
QString searchFold(QStringView text) {
  QString out(text.size(), Qt::Uninitialized);
  QChar* dst = out.data();
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n;) {
    const char16_t c = text[i].unicode();
    if (c < 0x80) {
      dst[i] = (c >= u'A' && c <= u'Z') ? QChar(char16_t(c + 32)) : QChar(c);
      ++i;
      continue;
    }
    // An unpaired surrogate fails this test and takes the single-unit path below, so it still
    // fills one place.
    if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
      const char32_t cp = QChar::surrogateToUcs4(c, text[i + 1].unicode());
      const char32_t lower = QChar::toLower(cp);
      // A pair may only become a pair: U+10400 turns into U+10428. A lower-case form that fits one
      // unit would shift every later position, so the original stays.
      if (QChar::requiresSurrogates(lower)) {
        dst[i] = QChar(QChar::highSurrogate(lower));
        dst[i + 1] = QChar(QChar::lowSurrogate(lower));
      } else {
        dst[i] = text[i];
        dst[i + 1] = text[i + 1];
      }
      i += 2;
      continue;
    }
    const char32_t lower = QChar::toLower(char32_t(c));
    dst[i] = QChar::requiresSurrogates(lower) ? text[i] : QChar(char16_t(lower));
    ++i;
  }
  return out;
}

// A tab (0x09) becomes U+2409 and a line feed (0x0A) U+240A, so neither can break or shift the
// shown line. Surrogates match none of the tests, so pairs stay whole.
QString displayText(const QString& line) {
  QString out = line;
  for (QChar& ch : out) {
    const char16_t c = ch.unicode();
    if (c < 0x20) {
      ch = QChar(char16_t(kControlPictureBase + c));
    } else if (c == 0x7F) {
      ch = QChar(kDeletePicture);
    } else if ((c >= 0x80 && c <= 0x9F) || isInvisibleFormat(c)) {
      ch = QChar(kReplacement);
    }
  }
  return out;
}

QList<Span> highlightSpans(const QString& foldedLine, const QString& foldedQuery) {
  QList<Span> spans;
  const int length = int(foldedLine.size());
  // Must be handled first: an empty query is found at once with length 0, so the loop below would
  // never advance.
  if (foldedQuery.isEmpty()) {
    if (length > 0) spans.append({0, length, false});
    return spans;
  }
  int from = 0;
  const int q = int(foldedQuery.size());
  while (from <= length) {
    const int at = int(foldedLine.indexOf(foldedQuery, from));
    if (at < 0) break;
    if (at > from) spans.append({from, at - from, false});
    spans.append({at, q, true});
    // Goes on behind the whole match, so "aa" in "aaa" gives one match at 0 and a plain rest of
    // one unit.
    from = at + q;
  }
  if (from < length) spans.append({from, length - from, false});
  return spans;
}

// Testing in index order makes the result ascending, which the binary search in chooseCurrentMatch
// needs.
QList<int> matchingLines(const QStringList& foldedLines, const QString& foldedQuery) {
  QList<int> out;
  out.reserve(foldedLines.size());
  const int n = int(foldedLines.size());
  for (int i = 0; i < n; ++i) {
    if (foldedQuery.isEmpty() || foldedLines[i].contains(foldedQuery)) out.append(i);
  }
  return out;
}

// The returned list belongs to the matcher and changes with the next call. Lines are recognised by
// serial alone, so the text under a serial must not change between calls. After serials 10 to 14
// with matches 0 and 3, a call for 12 to 17 drops 2: match 0 is gone, 3 becomes 1, and testing of
// new lines starts at 15 - 12 = 3.
const QList<int>& LineMatcher::matches(const QStringList& foldedLines, quint64 firstSerial,
                                       const QString& foldedQuery) {
  const qsizetype n = foldedLines.size();
  const quint64 oldEnd = first_ + quint64(std::max<qsizetype>(count_, 0));
  const quint64 newEnd = firstSerial + quint64(n);
  // count_ is -1 until the first call, which therefore runs the full search.
  const bool linesMovedOn = count_ >= 0 && firstSerial >= first_ && firstSerial <= oldEnd && newEnd >= oldEnd;
  // Going from "er" to "err" can only narrow the old matches. A query that does not contain the
  // old one may match lines it missed, so it needs the full search.
  const bool queryKept = linesMovedOn && (foldedQuery == query_ || foldedQuery.contains(query_));
  tested_ = 0;
  if (!queryKept) {
    matches_ = matchingLines(foldedLines, foldedQuery);
    tested_ = int(n);
  } else {
    // The old matches, moved down by the lines that left, then tested again
    // when the query grew; the new lines tested after them.
    const int dropped = int(firstSerial - first_);
    const bool grew = foldedQuery != query_;
    QList<int> kept;
    kept.reserve(matches_.size() + (newEnd - oldEnd));
    for (const int line : std::as_const(matches_)) {
      const int moved = line - dropped;
      if (moved < 0) continue;
      if (grew) {
        ++tested_;
        if (!foldedLines[moved].contains(foldedQuery)) continue;
      }
      kept.append(moved);
    }
    for (qsizetype i = qsizetype(std::max(oldEnd, firstSerial) - firstSerial); i < n; ++i) {
      ++tested_;
      if (foldedQuery.isEmpty() || foldedLines[i].contains(foldedQuery)) kept.append(int(i));
    }
    matches_ = std::move(kept);
  }
  query_ = foldedQuery;
  first_ = firstSerial;
  count_ = n;
  return matches_;
}

SearchState chooseCurrentMatch(const SearchState& old, QList<int> matches, std::optional<int> preserve) {
  SearchState next;
  next.matchLines = std::move(matches);
  // The next call then finds old.matchLines empty, so the kept position does not steer it:
  // preserve or the first match decides.
  if (next.matchLines.isEmpty()) {
    next.currentMatch = old.currentMatch;
    return next;
  }
  const auto positionOf = [&next](int line) -> int {
    const auto it = std::lower_bound(next.matchLines.cbegin(), next.matchLines.cend(), line);
    return it != next.matchLines.cend() && *it == line ? int(it - next.matchLines.cbegin()) : -1;
  };
  int position = -1;
  if (old.highlightedLine) position = positionOf(*old.highlightedLine);
  if (position < 0 && preserve) position = positionOf(*preserve);
  if (position < 0 && !old.matchLines.isEmpty() && old.currentMatch >= 0 &&
      old.currentMatch < old.matchLines.size()) {
    position = positionOf(old.matchLines[old.currentMatch]);
    if (position < 0) position = old.currentMatch < next.matchLines.size() ? old.currentMatch : 0;
  }
  if (position < 0) position = 0;
  next.currentMatch = position;
  next.highlightedLine = next.matchLines[position];
  return next;
}

// In C++ % keeps the sign, so the added count brings a negative current into range: -3 of 5 gives
// -2, then 3. From the last position, 4 of 5, it goes to 0.
int nextMatchPosition(int current, int count) {
  return count <= 0 ? 0 : ((current + 1) % count + count) % count;
}

int previousMatchPosition(int current, int count) {
  return count <= 0 ? 0 : ((current + count - 1) % count + count) % count;
}

QString counterText(int currentMatch, int matches, int lines) {
  return QStringLiteral("%1 / %2 (%3)").arg(currentMatch + 1).arg(matches).arg(lines);
}

QString badgeText(int currentMatch, int matches) {
  return QStringLiteral("%1 / %2").arg(currentMatch + 1).arg(matches);
}

std::optional<int> shiftedLine(std::optional<int> line, int dropped) {
  if (!line || *line - dropped < 0) return std::nullopt;
  return *line - dropped;
}

SearchState shiftedState(const SearchState& state, int dropped) {
  if (dropped <= 0) return state;
  SearchState out;
  out.highlightedLine = shiftedLine(state.highlightedLine, dropped);
  int left = 0;
  for (int i = 0; i < state.matchLines.size(); ++i) {
    const int line = state.matchLines[i] - dropped;
    if (line < 0) {
      if (i < state.currentMatch) ++left;
      continue;
    }
    out.matchLines.append(line);
  }
  // A current match that left takes every earlier one with it: the
  // position falls to the oldest line still held.
  out.currentMatch = std::max(0, state.currentMatch - left);
  return out;
}

}  // namespace tixo::sidepages::debug_report
