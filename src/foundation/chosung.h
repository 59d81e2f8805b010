#pragma once
// Korean initial-consonant search: a query such as "ㄱㅎ" finds "김하늘",
// because each initial consonant of the query stands for every precomposed
// Hangul syllable that begins with it. Search fields try a plain substring test
// first and this matcher second.
//
// Two forms of the same pattern are offered: makeRegexByCho gives it as a
// QRegularExpression (for callers that want a regular expression), and
// ChoPattern matches it directly without compiling anything. events2 uses the
// direct form. Both give the same results on valid text; on a text holding an
// unpaired surrogate the regular expression finds nothing at all (it refuses
// the whole subject), while the direct form only skips that unit.

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <utility>
#include <vector>

// A compiled initial-consonant query: a sequence of UTF-16 unit ranges that
// must match consecutive units of a text. A consonant is the range of its
// syllables, any other unit is itself, and an unpaired surrogate in the query
// never matches (no valid text can hold half of a character there).
class ChoPattern {
 public:
  struct Atom {
    int low = 0;   // lowest matching UTF-16 unit
    int high = 0;  // highest matching UTF-16 unit; high < low never matches
  };

  ChoPattern() = default;
  explicit ChoPattern(std::vector<Atom> atoms) : atoms_(std::move(atoms)) {}

  // Start of the first match in `text`, or -1. The empty pattern matches at 0.
  qsizetype indexIn(QStringView text) const;
  bool matches(QStringView text) const { return indexIn(text) >= 0; }

  const std::vector<Atom>& atoms() const { return atoms_; }

 private:
  std::vector<Atom> atoms_;
};

class CHO_HANGUL {
 public:
  // The 19 initial consonants (compatibility jamo) in the order of the Unicode
  // composition of Hangul syllables: a consonant's position is its index.
  static constexpr char16_t kInitials[19] = {
      u'\u3131', u'\u3132', u'\u3134', u'\u3137', u'\u3138', u'\u3139', u'\u3141',
      u'\u3142', u'\u3143', u'\u3145', u'\u3146', u'\u3147', u'\u3148', u'\u3149',
      u'\u314A', u'\u314B', u'\u314C', u'\u314D', u'\u314E',
  };

  // Candidate texts; callers pass one text, lower-cased.
  QStringList candidates;
  // First precomposed syllable, 가 (U+AC00).
  int hangulFirst = 0xAC00;
  // Syllables per initial consonant: 21 vowels × 28 finals.
  int syllablesPerInitial = 588;
  // Number of finals; carried along, the matching does not use it.
  int finalCount = 28;

  // Index of `unit` among kInitials, or -1 when it is not an initial consonant.
  static int initialIndex(QChar unit);

  // The one-character text of code point hangulFirst + a × syllablesPerInitial + b;
  // the empty text when that is not a valid code point.
  QString combine(int a, int b) const;

  // The query as a regular expression: each initial consonant becomes the class
  // of its syllables, every other character is escaped so that it matches
  // literally, the whole is one group, case-sensitive and multi-line.
  QRegularExpression makeRegexByCho(const QString& query) const;

  // The same pattern in its direct form.
  ChoPattern makePatternByCho(QStringView query) const;

  // The candidates that contain a match of the trimmed query, concatenated in
  // list order; the empty text when none matches. A non-empty result is a match.
  QString events2(const QString& query) const;

  // The usual call of a search field: does `candidate` (already lower-cased by
  // the caller) match `query`? Same answer as a non-empty events2 over that one text.
  static bool matchesByCho(const QString& candidate, const QString& query);
};
