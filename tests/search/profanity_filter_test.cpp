/*
 * Checks the word lists and the masking that replaces listed words in a message with bullets. A
 * filter applies its words one after another to the same text, so their order changes the result;
 * the tests therefore fix the order of the union and how repeats are dropped. Small invented lists
 * show the masking rules, then the combined lists are run on chat-like texts.
 */
#include "foundation/profanity_filter.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// n counts UTF-16 units, not visible characters: an emoji stored as a surrogate pair needs two.
QString bullets(qsizetype n) { return QString(n, QChar(ProfanityFilter::kMask)); }

QSet<QString> asSet(const QStringList& list) { return QSet<QString>(list.begin(), list.end()); }

bool hasDigit(const QString& word) {
  return std::any_of(word.begin(), word.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

TEST(ProfanityLists, CountsAndForms) {
  const QStringList& ko = tixo::foundation::profanity_lists::korean();
  EXPECT_EQ(ko.size(), 138);
  const QStringList koWords = KoreanProfanityFilter().words();
  // Building the filter drops repeats and empty entries, which leaves 135 of the 138.
  EXPECT_EQ(koWords.size(), 135);
  int withDigits = 0;
  int single = 0;
  int nested = 0;
  for (const QString& w : koWords) {
    EXPECT_TRUE(w.size() >= 1 && w.size() <= 4) << w.toStdString();
    withDigits += hasDigit(w) ? 1 : 0;
    single += w.size() == 1 ? 1 : 0;
    // Counts pairs, so a word inside two others adds two. List order matters for such pairs: the
    // shorter word, if applied first, breaks up the longer one.
    for (const QString& other : koWords) nested += (other != w && other.contains(w)) ? 1 : 0;
  }
  EXPECT_EQ(withDigits, 9);
  EXPECT_EQ(single, 6);
  EXPECT_EQ(nested, 8);

  const QStringList& en = tixo::foundation::profanity_lists::english();
  EXPECT_EQ(en.size(), 17);
  for (const QString& w : en) {
    EXPECT_TRUE(w.size() >= 4 && w.size() <= 12) << w.toStdString();
    // Matching is case-sensitive and these entries are lower case, so upper-case text stays
    // unmasked, as a later case expects.
    EXPECT_TRUE(std::all_of(w.begin(), w.end(), [](QChar c) { return c >= u'a' && c <= u'z'; }));
  }

  const QStringList& vi = tixo::foundation::profanity_lists::vietnamese();
  EXPECT_EQ(vi.size(), 19);
  EXPECT_EQ(std::count_if(vi.begin(), vi.end(), [](const QString& w) { return w.count(u' ') == 1; }), 8);
  for (const QString& w : vi) {
    EXPECT_TRUE(w.size() >= 2 && w.size() <= 8) << w.toStdString();
    EXPECT_EQ(w, w.toLower());
    // Requires a character beyond ASCII, so no Vietnamese entry can equal an English one, which
    // uses only a to z.
    EXPECT_TRUE(std::any_of(w.begin(), w.end(), [](QChar c) { return c.unicode() > 0x7F; }));
  }

  const QStringList& ja = tixo::foundation::profanity_lists::japanese();
  EXPECT_EQ(ja.size(), 16);
  for (const QString& w : ja) EXPECT_TRUE(w.size() >= 2 && w.size() <= 5) << w.toStdString();
}

TEST(ProfanityLists, UnionIsKoreanThenEnglishVietnameseJapanese) {
  const QStringList ko = KoreanProfanityFilter().words();
  const QStringList en = EnglishProfanityFilter().words();
  const QStringList vi = VietnameseProfanityFilter().words();
  const QStringList ja = JapaneseProfanityFilter().words();
  // The lists must not overlap: repeats are dropped, so a shared word would make the union shorter
  // than 135 + 17 + 19 + 16 = 187 and unequal to the plain concatenation below.
  EXPECT_FALSE(asSet(ko).intersects(asSet(en)));
  EXPECT_FALSE(asSet(ko).intersects(asSet(vi)));
  EXPECT_FALSE(asSet(ko).intersects(asSet(ja)));
  EXPECT_FALSE(asSet(en).intersects(asSet(vi)));
  EXPECT_FALSE(asSet(en).intersects(asSet(ja)));
  EXPECT_FALSE(asSet(vi).intersects(asSet(ja)));

  const QStringList all = MultiLanguageProfanityFilter().words();
  EXPECT_EQ(all.size(), 187);
  EXPECT_EQ(all, ko + en + vi + ja);
  EXPECT_EQ(ProfanityFilter::getCurrentFilter().words(), all);
}

TEST(ProfanityFilterMasking, OneBulletPerUtf16UnitInSetOrder) {
  struct Case {
    const char* what;
    QStringList words;
    QString text;
    QString expected;
  };
  // With ab before abc, abcd becomes ••cd and abc is no longer found; with abc first it becomes
  // •••d. With b and then a•c, abc turns into a•c, which the second word matches whole. x😀y is 1 +
  // 2 + 1 = 4 units.
  const Case cases[] = {
      {"no listed word", {u"bad"_s}, u"all good here"_s, u"all good here"_s},
      {"empty text", {u"bad"_s}, QString(), QString()},
      {"every occurrence, positions kept",
       {u"bad"_s},
       u"bad, so bad!"_s,
       bullets(3) + u", so "_s + bullets(3) + u"!"_s},
      {"inside a longer word", {u"bad"_s}, u"badge"_s, bullets(3) + u"ge"_s},
      {"case-sensitive", {u"bad"_s}, u"BAD Bad"_s, u"BAD Bad"_s},
      {"surrogate pair counts two units", {u"🖕"_s}, u"a🖕b"_s, u"a"_s + bullets(2) + u"b"_s},
      {"mixed units", {u"x😀y"_s}, u"-x😀y-"_s, u"-"_s + bullets(4) + u"-"_s},
      {"shorter word first masks part of the longer", {u"ab"_s, u"abc"_s}, u"abcd"_s, bullets(2) + u"cd"_s},
      {"longer word first masks it whole",
       {u"abc"_s, u"ab"_s},
       u"abcd ab"_s,
       bullets(3) + u"d "_s + bullets(2)},
      {"non-overlapping from the left", {u"aa"_s}, u"aaa"_s, bullets(2) + u"a"_s},
      {"a later word sees earlier bullets", {u"b"_s, u"a•c"_s}, u"abc"_s, bullets(3)},
      {"empty entries are dropped", {QString(), u"x"_s}, u"axa"_s, u"a"_s + bullets(1) + u"a"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ProfanityFilter(c.words).filterMessage(c.text), c.expected);
  }
}

TEST(ProfanityFilterMasking, RepeatsAreDroppedKeepingFirstOrder) {
  const ProfanityFilter filter({u"b"_s, u"a"_s, u"b"_s, u"c"_s, u"a"_s});
  EXPECT_EQ(filter.words(), (QStringList{u"b"_s, u"a"_s, u"c"_s}));
}

TEST(ProfanityFilterMasking, MultiLanguageFilterOnChatTexts) {
  const MultiLanguageProfanityFilter filter = ProfanityFilter::getCurrentFilter();
  struct Case {
    const char* what;
    QString text;
    QString expected;
  };
  // The order rule holds here too: where a single syllable is listed before a longer entry
  // starting with it, only that syllable is masked. Harmless words can be hit inside, so scrapbook
  // keeps s and book around four bullets. The blank of a two-word entry is masked as well, 2 + 1 +
  // 3 = 6 units.
  const Case cases[] = {
      {"harmless text", u"오늘 급식 맛있었어요 :)"_s, u"오늘 급식 맛있었어요 :)"_s},
      {"empty", QString(), QString()},
      {"upper-case English is left", u"FUCK Shit"_s, u"FUCK Shit"_s},
      {"lower-case inside a word", u"scrapbook"_s, u"s"_s + bullets(4) + u"book"_s},
      {"three-syllable word twice", u"씨방새 그리고 씨방새"_s, bullets(3) + u" 그리고 "_s + bullets(3)},
      {"single syllable inside a harmless word", u"껌을 씹는다"_s, u"껌을 "_s + bullets(1) + u"는다"_s},
      {"earlier single syllable breaks the longer entry", u"좆같네"_s, bullets(1) + u"같네"_s},
      {"digit form", u"시1발 진짜"_s, bullets(3) + u" 진짜"_s},
      {"ideograph gesture", u"凸凸"_s, bullets(2)},
      {"Vietnamese two words with the blank", u"đồ ngu quá"_s, bullets(6) + u" quá"_s},
      {"Japanese", u"このバカ!"_s, u"この"_s + bullets(2) + u"!"_s},
      {"several languages in one text", u"damn 바보"_s, bullets(4) + u" "_s + bullets(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString out = filter.filterMessage(c.text);
    EXPECT_EQ(out, c.expected);
    // Masking keeps the length, so a position in the masked text points to the same place in the
    // original.
    EXPECT_EQ(out.size(), c.text.size());
  }
}

}  // namespace
