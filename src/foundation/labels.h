#pragma once
// The four-language label table and its lookup.
//
// Screens and helpers pass a key and show what comes back: the key's text in
// the language of the application locale (labels_locale.h). Any language
// other than ko, ja, en and vi uses the English texts, and a key the language
// lacks comes back unchanged, which also lets callers pass fixed Korean texts
// through the same call. The table is the resource :/labels/labels.json
// (assets/labels/labels.json), read once at the first lookup.

#include <QString>
#include <QStringList>

namespace tixo::foundation::veko_localization {

// The text of `key` in the application locale's language. Fills an empty
// application locale from the current screen context first; with no screen
// in view either, this one call uses English and nothing is stored.
QString getLocalizedLabel(const QString& key);

// The text of `key` for a count: the language's "<key>_one" text when n is
// 1 and the language has one, else the text of `key`; "{n}" in the text is
// replaced by the number. Languages without a singular form (ko, ja, vi)
// give one text for every count.
QString getCountedLabel(const QString& key, qint64 n);

// The language code of the application locale ("iw" reported as "he"); "en"
// while the application locale is empty. Never fills the locale.
QString currentLangCode();

// Read-only views of the table for checks and tools: its languages in table
// order (ko, ja, en, vi), and the keys of one language in table order (empty
// for a language the table does not hold).
QStringList tableLanguages();
QStringList tableKeys(const QString& language);

}  // namespace tixo::foundation::veko_localization

// Screens call both functions unqualified.
using tixo::foundation::veko_localization::currentLangCode;
using tixo::foundation::veko_localization::getCountedLabel;
using tixo::foundation::veko_localization::getLocalizedLabel;
