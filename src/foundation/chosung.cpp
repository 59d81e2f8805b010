/*
 * Matches initial-consonant queries against texts, either with a list of UTF-16 unit ranges or
 * with a regular expression. makePatternByCho turns the query into atoms, ChoPattern::indexIn
 * slides them along a text, and events2 and matchesByCho rest on those two. makeRegexByCho walks
 * the query through the same branches, so a change to one must be made in the other to keep their
 * results alike.
 */
#include "foundation/chosung.h"

#include <algorithm>

namespace {

// Code points that are not characters of their own: a combine() result there
// would not be a valid one-character text.
constexpr int kMaxCodePoint = 0x10FFFF;
constexpr int kSurrogateFirst = 0xD800;
constexpr int kSurrogateLast = 0xDFFF;

bool isValidCodePoint(int cp) {
  return cp >= 0 && cp <= kMaxCodePoint && (cp < kSurrogateFirst || cp > kSurrogateLast);
}

// An atom that matches no unit.
constexpr ChoPattern::Atom kNever{1, 0};

}  // namespace

qsizetype ChoPattern::indexIn(QStringView text) const {
  const qsizetype n = qsizetype(atoms_.size());
  // The bound keeps text[start + k] in range, and a pattern longer than the text never enters the
  // loop.
  for (qsizetype start = 0; start + n <= text.size(); ++start) {
    qsizetype k = 0;
    while (k < n) {
      const int unit = text[start + k].unicode();
      const Atom& atom = atoms_[size_t(k)];
      if (unit < atom.low || unit > atom.high) break;
      ++k;
    }
    if (k == n) return start;
  }
  return -1;
}

int CHO_HANGUL::initialIndex(QChar unit) {
  const char16_t* end = std::end(kInitials);
  const char16_t* it = std::find(std::begin(kInitials), end, unit.unicode());
  return it == end ? -1 : int(it - std::begin(kInitials));
}

QString CHO_HANGUL::combine(int a, int b) const {
  const long long cp = (long long)hangulFirst + (long long)a * syllablesPerInitial + b;
  if (cp < 0 || cp > kMaxCodePoint || !isValidCodePoint(int(cp))) return {};
  return QStringView(QChar::fromUcs4(char32_t(cp))).toString();
}

QRegularExpression CHO_HANGUL::makeRegexByCho(const QString& query) const {
  QString pattern = QStringLiteral("(");
  const qsizetype n = query.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = query[i];
    const int index = initialIndex(c);
    if (index >= 0) {
      // The class ends one before the next consonant's first syllable: index 0 gives U+AC00 to
      // U+AE4B, and the last index, 18, ends at U+D7A3.
      pattern += u'[' + combine(index, 0) + u'-' + combine(index + 1, -1) + u']';
    } else if (c.isHighSurrogate() && i + 1 < n && query[i + 1].isLowSurrogate()) {
      pattern += QRegularExpression::escape(QStringView(query).mid(i, 2));
      ++i;
    } else if (c.isSurrogate()) {
      // Half a character cannot be written into a pattern; like the direct
      // form it matches nothing, and the expression stays valid.
      pattern += QStringLiteral("(?!)");
    } else {
      pattern += QRegularExpression::escape(QStringView(&c, 1));
    }
  }
  pattern += u')';
  return QRegularExpression(pattern, QRegularExpression::MultilineOption);
}

ChoPattern CHO_HANGUL::makePatternByCho(QStringView query) const {
  std::vector<ChoPattern::Atom> atoms;
  atoms.reserve(size_t(query.size()));
  const qsizetype n = query.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = query[i];
    const int index = initialIndex(c);
    if (index >= 0) {
      // Index 2 starts at 0xAC00 + 2 × 588 = U+B098 and ends 587 units later at U+B2E3.
      const int low = hangulFirst + index * syllablesPerInitial;
      atoms.push_back({low, low + syllablesPerInitial - 1});
    } else if (c.isHighSurrogate() && i + 1 < n && query[i + 1].isLowSurrogate()) {
      // A surrogate pair takes two atoms, one for each unit, and the extra step of i passes its
      // low half.
      atoms.push_back({c.unicode(), c.unicode()});
      atoms.push_back({query[i + 1].unicode(), query[i + 1].unicode()});
      ++i;
    } else if (c.isSurrogate()) {
      atoms.push_back(kNever);
    } else {
      atoms.push_back({c.unicode(), c.unicode()});
    }
  }
  return ChoPattern(std::move(atoms));
}

QString CHO_HANGUL::events2(const QString& query) const {
  const QString trimmed = query.trimmed();
  const ChoPattern pattern = makePatternByCho(trimmed);
  QString result;
  for (const QString& candidate : candidates) {
    // An empty query matches every candidate, so all of them are joined.
    if (pattern.matches(candidate)) result += candidate;
  }
  return result;
}

bool CHO_HANGUL::matchesByCho(const QString& candidate, const QString& query) {
  CHO_HANGUL cho;
  cho.candidates = QStringList{candidate};
  // An empty candidate answers false even for an empty query, because its match adds no text to
  // the result.
  return !cho.events2(query).isEmpty();
}
