/*
 * Checks the random Korean phrase generator and the word lists it draws from. The list test fixes
 * sizes, order and alphabet, and later tests lean on that: scripted draws name words by index, and
 * the shape check cuts a phrase at its blanks because no noun contains one. The generator takes
 * its numbers from a function passed in, so a seeded source gives repeatable phrases and a
 * scripted one reveals the order of the draws.
 */
#include "foundation/phrase_gen.h"

#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// True for an empty word as well, so the caller checks the length separately. Single jamo such as
// ㄱ (U+3131) fall outside the range.
bool isHangulSyllables(const QString& word) {
  return std::all_of(word.begin(), word.end(),
                     [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
}

TEST(PhraseLists, CountsAndForms) {
  const QStringList& adjectives = tixo::foundation::random_word_kor::adjectives();
  const QStringList& nouns = tixo::foundation::random_word_kor::nouns();
  ASSERT_EQ(adjectives.size(), 256);
  ASSERT_EQ(nouns.size(), 256);
  EXPECT_EQ(QSet<QString>(adjectives.begin(), adjectives.end()).size(), 256);
  EXPECT_EQ(QSet<QString>(nouns.begin(), nouns.end()).size(), 256);
  for (const QStringList* list : {&adjectives, &nouns}) {
    for (const QString& w : *list) {
      EXPECT_TRUE(w.size() >= 1 && w.size() <= 4) << w.toStdString();
      EXPECT_TRUE(isHangulSyllables(w)) << w.toStdString();
    }
  }
  EXPECT_EQ(adjectives.mid(0, 6),
            (QStringList{u"가뿐"_s, u"각박"_s, u"간략"_s, u"감사"_s, u"강"_s, u"가득"_s}));
  EXPECT_EQ(adjectives.mid(252), (QStringList{u"흉악"_s, u"흔"_s, u"흐릿"_s, u"희귀"_s}));
  EXPECT_EQ(nouns.mid(0, 6),
            (QStringList{u"감"_s, u"가오리"_s, u"가재"_s, u"가지"_s, u"갈매기"_s, u"감귤"_s}));
  EXPECT_EQ(nouns.mid(252), (QStringList{u"호박"_s, u"홍어"_s, u"황소"_s, u"히아신스"_s}));
  EXPECT_EQ(tixo::foundation::random_word_kor::firstAdjSuffixes(),
            (QStringList{u"하고"_s, u"하지만"_s, u"한데"_s, u"해도"_s, u"해서"_s}));
  EXPECT_EQ(tixo::foundation::random_word_kor::secondAdjSuffixes(),
            (QStringList{u"한"_s, u"할 수밖에 없는"_s, u"하긴 한"_s, u"하다는"_s, u"할"_s}));
}

// Does `phrase` split as adjective+suffix, blank, adjective+suffix, blank, noun?
bool hasPhraseShape(const QString& phrase) {
  const QStringList& adjectives = tixo::foundation::random_word_kor::adjectives();
  const qsizetype lastBlank = phrase.lastIndexOf(u' ');
  if (lastBlank < 0 || !tixo::foundation::random_word_kor::nouns().contains(phrase.mid(lastBlank + 1)))
    return false;
  // Cutting at the outermost blanks is enough, as only the second suffix may contain blanks: 가뿐하고
  // 각박할 수밖에 없는 히아신스 gives 가뿐하고, 각박할 수밖에 없는 and 히아신스.
  const qsizetype firstBlank = phrase.indexOf(u' ');
  const QString first = phrase.left(firstBlank);
  const QString second = phrase.mid(firstBlank + 1, lastBlank - firstBlank - 1);
  // Several suffixes may fit one ending, so they are tried until one leaves a listed adjective:
  // 각박하긴 한 also ends in 한, but cutting only that leaves 각박하긴 with a blank, which is no adjective.
  const auto splits = [&adjectives](const QString& part, const QStringList& suffixes) {
    return std::any_of(suffixes.begin(), suffixes.end(), [&](const QString& suffix) {
      return part.endsWith(suffix) && adjectives.contains(part.chopped(suffix.size()));
    });
  };
  return splits(first, tixo::foundation::random_word_kor::firstAdjSuffixes()) &&
         splits(second, tixo::foundation::random_word_kor::secondAdjSuffixes());
}

TEST(PhraseGen, SeededPhrasesHaveTheShape) {
  // The fixed seed repeats the same 200 phrases on each run, so the check on blankCounts does not
  // depend on chance. The source refers to rng, which must outlive gen.
  QRandomGenerator rng(20240301);
  const PhraseGen gen(tixo::foundation::random_word_kor::nouns(),
                      tixo::foundation::random_word_kor::adjectives(),
                      [&rng](qsizetype size) { return qsizetype(rng.bounded(qint64(size))); });
  QSet<qsizetype> blankCounts;
  for (int i = 0; i < 200; ++i) {
    const QString phrase = gen.generatePhraseRandom();
    SCOPED_TRACE(phrase.toStdString());
    EXPECT_TRUE(hasPhraseShape(phrase));
    const qsizetype blanks = phrase.count(u' ');
    // Two separators, plus none, one or two blanks inside the second suffix.
    EXPECT_TRUE(blanks >= 2 && blanks <= 4);
    blankCounts.insert(blanks);
    EXPECT_TRUE(tixo::foundation::random_word_kor::nouns().contains(phrase.section(u' ', -1)));
  }
  // Over 200 phrases each suffix shape turns up: plain, "하긴 한" and "할 수밖에 없는".
  EXPECT_EQ(blankCounts, (QSet<qsizetype>{2, 3, 4}));
}

TEST(PhraseGen, DrawOrderIsAdjectiveSuffixAdjectiveSuffixNoun) {
  std::vector<qsizetype> script{0, 0, 1, 1, 255};
  std::vector<qsizetype> sizes;
  size_t next = 0;
  // The source refers to the three locals above, so refilling script and resetting next steers the
  // same generator for the second phrase.
  const PhraseGen gen(tixo::foundation::random_word_kor::nouns(),
                      tixo::foundation::random_word_kor::adjectives(), [&](qsizetype size) {
                        sizes.push_back(size);
                        return script[next++ % script.size()];
                      });
  // Indexes 0, 0, 1, 1, 255 pick 가뿐, 하고, 각박, 할 수밖에 없는 and 히아신스.
  EXPECT_EQ(gen.generatePhraseRandom(), u"가뿐하고 각박할 수밖에 없는 히아신스"_s);
  // Checked before the second phrase, because sizes is not cleared and keeps growing. A size of
  // 256 means a word list, 5 a suffix list.
  EXPECT_EQ(sizes, (std::vector<qsizetype>{256, 5, 256, 5, 256}));
  script = {255, 4, 255, 4, 0};
  next = 0;
  EXPECT_EQ(gen.generatePhraseRandom(), u"희귀해서 희귀할 감"_s);
}

TEST(PhraseGen, GetRandElemCoversTheWholeList) {
  const QStringList pair{u"처음"_s, u"끝"_s};
  QSet<QString> seen;
  for (int i = 0; i < 200; ++i) seen.insert(tixo::foundation::random_word_kor::getRandElem(pair));
  EXPECT_EQ(seen, (QSet<QString>{u"처음"_s, u"끝"_s}));
  EXPECT_EQ(tixo::foundation::random_word_kor::getRandElem({}), QString());
  // A source that answers outside the range never reads past the list.
  EXPECT_EQ(tixo::foundation::random_word_kor::getRandElem(pair, [](qsizetype) { return qsizetype(7); }),
            u"처음"_s);
}

TEST(PhraseGen, ProcessWideGeneratorUsesTheLists) {
  PhraseGen& gen = tixo::foundation::random_word_kor::phraseGenerator();
  // Equal addresses show one shared object rather than equal copies.
  EXPECT_EQ(&gen, &tixo::foundation::random_word_kor::phraseGenerator());
  EXPECT_EQ(gen.nouns(), tixo::foundation::random_word_kor::nouns());
  EXPECT_EQ(gen.adjectives(), tixo::foundation::random_word_kor::adjectives());
  EXPECT_EQ(gen.separator(), u" "_s);
  EXPECT_TRUE(hasPhraseShape(gen.generatePhraseRandom()));
}

}  // namespace
