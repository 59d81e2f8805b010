/*
 * Checks the search by initial consonants, in which a query such as ㄱㅎ finds 김하늘. A table of
 * queries is run through the list search, the static yes-or-no check and the generated regular
 * expression, so that a disagreement between them fails its row. The other tests pin what the
 * table cannot show: where a match starts, the exact pattern text, the bounds of each consonant's
 * syllable block and the joined result for several candidates.
 */
#include "foundation/chosung.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// what is only the label shown when a row fails; found is the answer expected of all three ways of
// matching.
struct ChoCase {
  const char* what;
  QString query;
  QString candidate;
  bool found;
};

// Each row is checked through events2 (the direct matcher) and through the
// regular expression, which must agree.
const ChoCase kCases[] = {
    {"consonants in order", u"ㄱㅎ"_s, u"김하늘"_s, true},
    {"match starts anywhere", u"ㄱㅎ"_s, u"우리 김해"_s, true},
    {"consonant order matters", u"ㄱㅎ"_s, u"하김"_s, false},
    {"later syllables", u"ㅎㄴ"_s, u"김하늘"_s, true},
    {"syllable then consonant", u"김ㅎ"_s, u"김하늘"_s, true},
    {"syllable must match itself", u"김ㅎ"_s, u"김민수"_s, false},
    {"double consonant is its own class", u"ㄲ"_s, u"까치"_s, true},
    {"plain consonant excludes its double", u"ㄲ"_s, u"가치"_s, false},
    {"first syllable of a class", u"ㄱ"_s, u"가"_s, true},
    {"last syllable of a class", u"ㄱ"_s, u"깋"_s, true},
    {"next class starts after it", u"ㄱ"_s, u"까"_s, false},
    {"ㄴ upper bound", u"ㄴ"_s, u"닣"_s, true},
    {"ㄴ excludes the ㄷ block", u"ㄴ"_s, u"다"_s, false},
    {"last class reaches 힣", u"ㅎ"_s, u"힣"_s, true},
    {"a typed jamo in the text is not a syllable", u"ㄱ"_s, u"ㄱ"_s, false},
    {"consonant and digit", u"ㄱ1"_s, u"김1호"_s, true},
    {"latin literal", u"kim"_s, u"kim minsu"_s, true},
    {"case-sensitive", u"Kim"_s, u"kim"_s, false},
    {"blank inside the query is literal", u"ㄱ ㅎ"_s, u"김 하늘"_s, true},
    {"blank inside the query must be there", u"ㄱ ㅎ"_s, u"김하늘"_s, false},
    {"open parenthesis is literal", u"("_s, u"a(b"_s, true},
    {"open parenthesis absent", u"("_s, u"ab"_s, false},
    {"open bracket is literal", u"["_s, u"[x"_s, true},
    {"bracket after a consonant", u"ㄱ["_s, u"김[1]"_s, true},
    {"dot is literal", u"a.b"_s, u"axb"_s, false},
    {"dot matches a dot", u"a.b"_s, u"a.b"_s, true},
    {"star is literal", u".*"_s, u"abc"_s, false},
    {"backslash is literal", u"\\d"_s, u"a\\db"_s, true},
    {"backslash is not a class", u"\\d"_s, u"123"_s, false},
    {"alternation is literal", u"a|b"_s, u"b"_s, false},
    {"anchors are literal", u"^$"_s, u"x^$y"_s, true},
    {"range syntax is literal", u"[가-힣]"_s, u"김"_s, false},
    {"a consonant on a later line", u"ㄱ"_s, u"abc\n가"_s, true},
    {"supplementary character", u"😀"_s, u"a😀b"_s, true},
    {"supplementary character absent", u"😀"_s, u"ab"_s, false},
    {"unpaired surrogate matches nothing", QString(QChar(0xD83D)), u"a😀b"_s, false},
    {"unpaired surrogate in the text is skipped", u"ㄱ"_s, u"x"_s + QChar(0xDC00) + u"가"_s, true},
    {"empty query finds a non-empty text", QString(), u"김하늘"_s, true},
    {"blank query trims to empty", u"   "_s, u"김하늘"_s, true},
    {"empty query, empty text: nothing to report", QString(), QString(), false},
    {"query longer than the text", u"ㄱㅎㄴ"_s, u"김하"_s, false},
};

TEST(ChoHangul, QueryTable) {
  for (const ChoCase& c : kCases) {
    SCOPED_TRACE(c.what);
    CHO_HANGUL cho;
    cho.candidates = QStringList{c.candidate};
    const QString result = cho.events2(c.query);
    // A match on an empty candidate would look the same as no match, so the row with empty query
    // and empty text expects false.
    EXPECT_EQ(!result.isEmpty(), c.found);
    EXPECT_EQ(result, c.found ? c.candidate : QString());
    // The query goes in untrimmed, so the row of three blanks also requires matchesByCho to
    // disregard outer blanks: 김하늘 contains none.
    EXPECT_EQ(CHO_HANGUL::matchesByCho(c.candidate, c.query), c.found);

    // The regular expression refuses a subject that is not valid UTF-16 as a
    // whole, while the direct matcher only skips the broken unit.
    if (!QStringView(c.candidate).isValidUtf16()) continue;
    // Trimmed here so that the pattern is built from the same query; three blanks become the empty
    // query and the pattern ().
    const QRegularExpression regex = cho.makeRegexByCho(c.query.trimmed());
    ASSERT_TRUE(regex.isValid()) << regex.errorString().toStdString();
    // The pattern () also matches an empty subject, so without the isEmpty check the row with both
    // texts empty would come out true.
    const bool regexFound = regex.match(c.candidate).hasMatch() && !c.candidate.isEmpty();
    EXPECT_EQ(regexFound, c.found) << regex.pattern().toStdString();
  }
}

TEST(ChoHangul, DirectMatchStartsWhereTheRegexDoes) {
  const CHO_HANGUL cho;
  const std::pair<QString, QString> rows[] = {
      {u"ㅎㄴ"_s, u"김하늘"_s}, {u"ㄱ"_s, u"abc가"_s}, {u"(ㄱ"_s, u"x(김"_s}, {QString(), u"abc"_s}};
  for (const auto& [query, text] : rows) {
    const QRegularExpressionMatch match = cho.makeRegexByCho(query).match(text);
    // Without a match capturedStart is -1, and a matcher that also answered -1 would pass the
    // comparison below. The expected starts are 1, 3, 1 and 0.
    ASSERT_TRUE(match.hasMatch());
    EXPECT_EQ(cho.makePatternByCho(query).indexIn(text), match.capturedStart());
  }
}

TEST(ChoHangul, CombineAndPatternText) {
  const CHO_HANGUL cho;
  EXPECT_EQ(cho.combine(0, 0), u"가"_s);
  // The second argument is an offset from the block's first syllable and may leave the block:
  // block 1 begins at 까, so -1 gives 깋, the end of block 0.
  EXPECT_EQ(cho.combine(1, -1), u"깋"_s);
  EXPECT_EQ(cho.combine(2, 0), u"나"_s);
  EXPECT_EQ(cho.combine(18, 587), u"힣"_s);
  EXPECT_EQ(cho.makeRegexByCho(u"ㄱ"_s).pattern(), u"([가-깋])"_s);
  EXPECT_EQ(cho.makeRegexByCho(u"ㅎ김"_s).pattern(), u"([하-힣]\\김)"_s);
  EXPECT_EQ(cho.makeRegexByCho(QString()).pattern(), u"()"_s);
  EXPECT_TRUE(cho.makeRegexByCho(u"a"_s).patternOptions().testFlag(QRegularExpression::MultilineOption));
  EXPECT_FALSE(
      cho.makeRegexByCho(u"a"_s).patternOptions().testFlag(QRegularExpression::CaseInsensitiveOption));
}

TEST(ChoHangul, InitialsAreTheNineteenInCompositionOrder) {
  // Each consonant's class must be exactly the block of syllables that start with it.
  const CHO_HANGUL cho;
  for (int i = 0; i < 19; ++i) {
    const QChar initial(CHO_HANGUL::kInitials[i]);
    EXPECT_EQ(CHO_HANGUL::initialIndex(initial), i);
    // A block holds 588 syllables: 21 vowels times 28 endings, counting none as one. For i = 2 the
    // bounds are 0xB098 (나) and 0xB2E3 (닣).
    const char16_t first = char16_t(0xAC00 + i * 588);
    const char16_t last = char16_t(first + 587);
    const ChoPattern pattern = cho.makePatternByCho(QStringView(&initial, 1));
    EXPECT_TRUE(pattern.matches(QString(QChar(first))));
    EXPECT_TRUE(pattern.matches(QString(QChar(last))));
    // One step outside the block must fail. For the first and last consonants the outer
    // neighbours, 0xABFF and 0xD7A4, lie outside the Hangul syllables, so the ends of the whole
    // range are tested too.
    EXPECT_FALSE(pattern.matches(QString(QChar(char16_t(first - 1)))));
    EXPECT_FALSE(pattern.matches(QString(QChar(char16_t(last + 1)))));
  }
  // Compatibility jamo that are not initials (ㄳ, ㅏ) match themselves only.
  EXPECT_EQ(CHO_HANGUL::initialIndex(QChar(0x3133)), -1);
  EXPECT_EQ(CHO_HANGUL::initialIndex(QChar(0x314F)), -1);
}

TEST(ChoHangul, Events2ConcatenatesMatchesInListOrder) {
  CHO_HANGUL cho;
  cho.candidates = QStringList{u"김하늘"_s, u"박지성"_s, u"강호동"_s};
  // 김하늘 and 강호동 match, 박지성 does not, and the hits are joined without a separator.
  EXPECT_EQ(cho.events2(u"  ㄱㅎ  "_s), u"김하늘강호동"_s);
  EXPECT_EQ(cho.events2(u"ㅂㅈ"_s), u"박지성"_s);
  EXPECT_EQ(cho.events2(u"ㅊ"_s), QString());
  EXPECT_EQ(cho.events2(QString()), u"김하늘박지성강호동"_s);
  cho.candidates.clear();
  EXPECT_EQ(cho.events2(u"ㄱ"_s), QString());
}

}  // namespace
