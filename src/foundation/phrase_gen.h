#pragma once
// Playful random Korean phrases of two adjectives and a noun, such as
// "가뿐하고 고상한 가재", shown by the advertisement banner.

#include <QString>
#include <QStringList>

#include <functional>

namespace tixo::foundation::random_word_kor {

// Draws an index uniformly from [0, size); size is at least 1.
using RandomIndex = std::function<qsizetype(qsizetype size)>;

// The default source: the system's cryptographically seeded generator, a fresh
// unpredictable draw every call.
RandomIndex systemRandom();

// Process-wide word lists, built at first use and never changed.
const QStringList& adjectives();         // 256 stems that take 하다
const QStringList& nouns();              // 256 animals, plants, fruits and foods
const QStringList& firstAdjSuffixes();   // 5 endings that join the first adjective to the second
const QStringList& secondAdjSuffixes();  // 5 endings that make the second adjective modify the noun

// One element of `list` drawn uniformly with `random`; the empty text for an empty list.
QString getRandElem(const QStringList& list, const RandomIndex& random = systemRandom());

}  // namespace tixo::foundation::random_word_kor

class PhraseGen {
 public:
  explicit PhraseGen(QStringList nouns = tixo::foundation::random_word_kor::nouns(),
                     QStringList adjectives = tixo::foundation::random_word_kor::adjectives(),
                     tixo::foundation::random_word_kor::RandomIndex random =
                         tixo::foundation::random_word_kor::systemRandom());

  // adjective + first suffix, blank, adjective + second suffix, blank, noun; the
  // two adjectives are drawn independently and may be equal.
  QString generatePhraseRandom() const;

  const QStringList& nouns() const { return nouns_; }
  const QStringList& adjectives() const { return adjectives_; }
  const QString& separator() const { return separator_; }

 private:
  QStringList nouns_;
  QStringList adjectives_;
  QString separator_ = QStringLiteral(" ");
  tixo::foundation::random_word_kor::RandomIndex random_;
};

namespace tixo::foundation::random_word_kor {

// The process-wide generator, created at first use.
PhraseGen& phraseGenerator();

}  // namespace tixo::foundation::random_word_kor
