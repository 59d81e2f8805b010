/*
 * Builds a Korean phrase by drawing words and endings from lists and joining them with a
 * separator. The word lists are loaded once, at first use, and then shared by the process, while a
 * generator holds its own lists and its own source of random indices. A phrase takes up to five
 * draws, each through one helper that copes with an empty list and with an index out of range.
 */
#include "foundation/phrase_gen.h"

#include "foundation/wordlists.h"

#include <QRandomGenerator>

#include <utility>

namespace tixo::foundation::random_word_kor {

RandomIndex systemRandom() {
  return [](qsizetype size) { return qsizetype(QRandomGenerator::system()->bounded(qint64(size))); };
}

const QStringList& adjectives() {
  static const QStringList list = tixo::wordlists::load(QStringLiteral("phrase_adjectives.txt"));
  return list;
}

const QStringList& nouns() {
  static const QStringList list = tixo::wordlists::load(QStringLiteral("phrase_nouns.txt"));
  return list;
}

const QStringList& firstAdjSuffixes() {
  static const QStringList list{
      QStringLiteral("하고"), QStringLiteral("하지만"), QStringLiteral("한데"),
      QStringLiteral("해도"), QStringLiteral("해서"),
  };
  return list;
}

const QStringList& secondAdjSuffixes() {
  static const QStringList list{
      QStringLiteral("한"),      QStringLiteral("할 수밖에 없는"),
      QStringLiteral("하긴 한"), QStringLiteral("하다는"),
      QStringLiteral("할"),
  };
  return list;
}

QString getRandElem(const QStringList& list, const RandomIndex& random) {
  // The source is not called for an empty list, so such a list uses up no draw.
  if (list.isEmpty()) return {};
  const qsizetype index = random(list.size());
  // A source that strays outside the range must not read past the list.
  if (index < 0 || index >= list.size()) return list.first();
  return list[index];
}

PhraseGen& phraseGenerator() {
  static PhraseGen generator;
  return generator;
}

}  // namespace tixo::foundation::random_word_kor

PhraseGen::PhraseGen(QStringList nouns, QStringList adjectives,
                     tixo::foundation::random_word_kor::RandomIndex random)
    : nouns_(std::move(nouns)), adjectives_(std::move(adjectives)), random_(std::move(random)) {
  // Calling an empty std::function throws std::bad_function_call, so an empty source is replaced
  // before the first draw.
  if (!random_) random_ = tixo::foundation::random_word_kor::systemRandom();
}

QString PhraseGen::generatePhraseRandom() const {
  using namespace tixo::foundation::random_word_kor;
  // One draw per statement, so the draws happen in this order whatever the source.
  const QString firstAdjective = getRandElem(adjectives_, random_);
  const QString firstSuffix = getRandElem(firstAdjSuffixes(), random_);
  const QString secondAdjective = getRandElem(adjectives_, random_);
  const QString secondSuffix = getRandElem(secondAdjSuffixes(), random_);
  const QString noun = getRandElem(nouns_, random_);
  // The draws "가뿐", "하고", "고상", "한" and "가재" give "가뿐하고 고상한 가재".
  return firstAdjective + firstSuffix + separator_ + secondAdjective + secondSuffix + separator_ + noun;
}
