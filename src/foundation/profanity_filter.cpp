/*
 * Builds word sets and masks their words in a text. Each language's list sits in a function-local
 * static, loaded on first use; a language filter copies it through insert(), and the
 * multi-language filter merges the four finished sets the same way. filterMessage() then only
 * reads the set, so one filter can serve many messages.
 */
#include "foundation/profanity_filter.h"

#include "foundation/wordlists.h"

namespace tixo::foundation::profanity_lists {

// Each list is read from the embedded resources once and shared by every
// filter built afterwards (the chat room builds one each time it opens).
const QStringList& korean() {
  static const QStringList list = tixo::wordlists::load(QStringLiteral("profanity_ko.txt"));
  return list;
}

const QStringList& english() {
  static const QStringList list = tixo::wordlists::load(QStringLiteral("profanity_en.txt"));
  return list;
}

const QStringList& vietnamese() {
  static const QStringList list = tixo::wordlists::load(QStringLiteral("profanity_vi.txt"));
  return list;
}

const QStringList& japanese() {
  static const QStringList list = tixo::wordlists::load(QStringLiteral("profanity_ja.txt"));
  return list;
}

}  // namespace tixo::foundation::profanity_lists

ProfanityFilter::ProfanityFilter(const QStringList& words) {
  for (const QString& word : words) insert(word);
}

void ProfanityFilter::insert(const QString& word) {
  // The linear search keeps the words in order of arrival, on which the result of filterMessage()
  // depends. An empty text is dropped because it would be found in every message.
  if (word.isEmpty() || words_.contains(word)) return;
  words_.append(word);
}

MultiLanguageProfanityFilter ProfanityFilter::getCurrentFilter() { return MultiLanguageProfanityFilter(); }

QString ProfanityFilter::filterMessage(const QString& message) const {
  QString text = message;
  for (const QString& word : words_) {
    if (!text.contains(word, Qt::CaseSensitive)) continue;
    // The mask has the word's own length, so the text keeps its size: a word of 4 units leaves 4
    // bullets.
    text.replace(word, QString(word.size(), QChar(kMask)), Qt::CaseSensitive);
  }
  return text;
}

KoreanProfanityFilter::KoreanProfanityFilter()
    : ProfanityFilter(tixo::foundation::profanity_lists::korean()) {}

EnglishProfanityFilter::EnglishProfanityFilter()
    : ProfanityFilter(tixo::foundation::profanity_lists::english()) {}

VietnameseProfanityFilter::VietnameseProfanityFilter()
    : ProfanityFilter(tixo::foundation::profanity_lists::vietnamese()) {}

JapaneseProfanityFilter::JapaneseProfanityFilter()
    : ProfanityFilter(tixo::foundation::profanity_lists::japanese()) {}

MultiLanguageProfanityFilter::MultiLanguageProfanityFilter() {
  // Copying each language filter into a ProfanityFilter keeps just the base part, which loses
  // nothing, as the subclasses add no fields.
  const ProfanityFilter parts[] = {KoreanProfanityFilter(), EnglishProfanityFilter(),
                                   VietnameseProfanityFilter(), JapaneseProfanityFilter()};
  for (const ProfanityFilter& part : parts) {
    for (const QString& word : part.words()) insert(word);
  }
}
