/*
 * Loads the label table from a resource into one hash of texts per language and answers lookups
 * from it for the rest of the process. The language comes either from the caller or from the
 * application locale, which a lookup may fill as a side effect. A key without a text is returned
 * as it came, and the counted lookup relies on this to detect a missing singular form.
 */
#include "foundation/labels.h"

#include "foundation/debug_channels.h"
#include "foundation/json.h"
#include "foundation/labels_in.h"
#include "foundation/labels_locale.h"

#include <QFile>
#include <QHash>

#include <exception>

namespace tixo::foundation::veko_localization {
namespace {

// The table's languages, in table order; English is the fallback language.
constexpr const char* kLanguages[] = {"ko", "ja", "en", "vi"};
constexpr const char* kFallbackLanguage = "en";
constexpr const char* kResourcePath = ":/labels/labels.json";

struct Language {
  QHash<QString, QString> texts;
  QStringList keys;  // table order
};

struct Table {
  QHash<QString, Language> languages;
};

// The resource holds one object per key, with its text per language; a
// language without a text for a key simply lacks the key.
Table load() {
  Table table;
  // Inserting the languages first makes the hash the filter for the loop below: a text in another
  // language finds no entry and is skipped.
  for (const char* language : kLanguages) table.languages.insert(QString::fromLatin1(language), {});
  QFile file(QString::fromLatin1(kResourcePath));
  if (!file.open(QIODevice::ReadOnly)) {
    tixoDebugPrint(QStringLiteral("label table missing"), "veko_localization");
    return table;
  }
  const QByteArray bytes = file.readAll();
  try {
    const tixo::Json root = tixo::Json::parse(bytes.constData(), bytes.constData() + bytes.size());
    for (const auto& [key, texts] : root.items()) {
      if (!texts.is_object()) continue;
      const QString qkey = QString::fromStdString(key);
      for (const auto& [language, text] : texts.items()) {
        if (!text.is_string()) continue;
        auto it = table.languages.find(QString::fromStdString(language));
        if (it == table.languages.end()) continue;
        it->texts.insert(qkey, QString::fromStdString(text.get<std::string>()));
        it->keys.append(qkey);
      }
    }
  } catch (const std::exception& e) {
    // A damaged table is a build fault; every lookup then gives its key.
    tixoDebugPrint(QStringLiteral("label table unreadable: ") + QString::fromUtf8(e.what()),
                   "veko_localization");
    // Drops what was filled before the exception, so tableLanguages() is then empty; a resource
    // that cannot be opened leaves the languages listed, but without keys.
    return Table{};
  }
  return table;
}

const Table& table() {
  // Built once, on first use. A failed load is kept too, so no later lookup tries again.
  static const Table t = load();
  return t;
}

}  // namespace

QString getLocalizedLabel(const QString& key) {
  std::optional<tixo::AppLocale> locale = tixo::app_locale::get();
  if (!locale) {
    locale = tixo::app_locale::currentScreenLocale();
    if (locale) tixo::app_locale::set(*locale);
  }
  const QString language = locale ? locale->language() : QString::fromLatin1(kFallbackLanguage);
  const Table& t = table();
  auto it = t.languages.constFind(language);
  // A locale of fr finds no entry and moves on to en, but a ko locale whose texts lack the key
  // returns the key, not the English text.
  if (it == t.languages.constEnd()) it = t.languages.constFind(QString::fromLatin1(kFallbackLanguage));
  if (it == t.languages.constEnd()) return key;
  return it->texts.value(key, key);
}

QString getLabelIn(const QString& language, const QString& key) {
  return table().languages.value(language).texts.value(key, key);
}

QString getCountedLabel(const QString& key, qint64 n) {
  QString text;
  if (n == 1) {
    const QString one = key + QStringLiteral("_one");
    text = getLocalizedLabel(one);
    // Getting the key back means there is no singular text: for n = 1 and key files, an unchanged
    // files_one is cleared and files is looked up instead.
    if (text == one) text.clear();
  }
  if (text.isEmpty()) text = getLocalizedLabel(key);
  text.replace(QStringLiteral("{n}"), QString::number(n));
  return text;
}

QString currentLangCode() {
  const std::optional<tixo::AppLocale> locale = tixo::app_locale::get();
  return locale ? locale->language() : QString::fromLatin1(kFallbackLanguage);
}

QStringList tableLanguages() {
  QStringList languages;
  for (const char* language : kLanguages) {
    if (table().languages.contains(QString::fromLatin1(language))) languages.append(language);
  }
  return languages;
}

QStringList tableKeys(const QString& language) { return table().languages.value(language).keys; }

}  // namespace tixo::foundation::veko_localization
