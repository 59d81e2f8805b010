#pragma once
// Word filter applied to chat texts before they are sent: every listed word is
// masked with bullets. One class per language holds that language's fixed word
// set; the multi-language filter unites the four sets and is what the send path
// uses. Filters are immutable after construction.

#include <QString>
#include <QStringList>

class MultiLanguageProfanityFilter;

class ProfanityFilter {
 public:
  // The mask character, written once per UTF-16 unit of a masked word.
  static constexpr char16_t kMask = u'\u2022';

  // A filter over `words` in the given order; repeats and empty texts are dropped
  // (the set keeps first insertion order).
  explicit ProfanityFilter(const QStringList& words = {});
  virtual ~ProfanityFilter() = default;
  ProfanityFilter(const ProfanityFilter&) = default;
  ProfanityFilter& operator=(const ProfanityFilter&) = default;

  // The filter the chat room applies to what it sends: a new multi-language filter.
  static MultiLanguageProfanityFilter getCurrentFilter();

  // `message` with every occurrence of each word (exact, case-sensitive
  // substring) replaced by as many bullets as the word has UTF-16 units. Words
  // are applied in set order, each on the result of the previous ones, so an
  // earlier word can mask part of a later one, which then no longer matches.
  QString filterMessage(const QString& message) const;

  // The word set in insertion order.
  const QStringList& words() const { return words_; }

 protected:
  // Adds `word` at the end unless it is empty or already held.
  void insert(const QString& word);

 private:
  QStringList words_;
};

class KoreanProfanityFilter : public ProfanityFilter {
 public:
  KoreanProfanityFilter();
};

class EnglishProfanityFilter : public ProfanityFilter {
 public:
  EnglishProfanityFilter();
};

class VietnameseProfanityFilter : public ProfanityFilter {
 public:
  VietnameseProfanityFilter();
};

class JapaneseProfanityFilter : public ProfanityFilter {
 public:
  JapaneseProfanityFilter();
};

// The union of the four sets: the Korean words, then the English, Vietnamese
// and Japanese words not yet held.
class MultiLanguageProfanityFilter : public ProfanityFilter {
 public:
  MultiLanguageProfanityFilter();
};

namespace tixo::foundation::profanity_lists {

// The raw list of each language as stored, in file order with its repeats.
const QStringList& korean();
const QStringList& english();
const QStringList& vietnamese();
const QStringList& japanese();

}  // namespace tixo::foundation::profanity_lists
