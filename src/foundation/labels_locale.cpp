/*
 * Turns platform locale names and QLocale values into plain language and country codes, and holds
 * the three process-wide locales in one static struct. Codes are stored as given, and deprecated
 * ones are mapped only when language() or country() is asked, so the raw fields of two equivalent
 * locales can differ. The struct has no lock, so its callers have to stay on one thread.
 */
#include "foundation/labels_locale.h"

#include "foundation/debug_channels.h"

#include <utility>

namespace tixo {
namespace {

// Deprecated language subtags of the IANA registry that platforms still
// report, with the codes that replaced them.
constexpr std::pair<const char*, const char*> kDeprecatedLanguages[] = {
    {"in", "id"}, {"iw", "he"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"},
};

// Deprecated region subtags with their replacements.
constexpr std::pair<const char*, const char*> kDeprecatedRegions[] = {
    {"BU", "MM"}, {"DD", "DE"}, {"FX", "FR"}, {"TP", "TL"}, {"YD", "YE"}, {"ZR", "CD"},
};

// The comparison is case-sensitive and a code without an entry passes through: BU becomes MM,
// while bu stays bu.
template <std::size_t N>
QString replaced(const QString& code, const std::pair<const char*, const char*> (&table)[N]) {
  for (const auto& [old, current] : table) {
    if (code == QLatin1String(old)) return QString::fromLatin1(current);
  }
  return code;
}

bool isAsciiLetters(QStringView s) {
  for (QChar c : s) {
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) return false;
  }
  return !s.isEmpty();
}

bool isAsciiDigits(QStringView s) {
  for (QChar c : s) {
    if (c < u'0' || c > u'9') return false;
  }
  return !s.isEmpty();
}

struct LocaleState {
  std::optional<AppLocale> application;
  std::optional<AppLocale> currentScreen;
  std::optional<AppLocale> rootNavigator;
};

LocaleState& state() {
  static LocaleState s;
  return s;
}

}  // namespace

AppLocale AppLocale::fromName(QStringView name) {
  // POSIX names carry an encoding (".UTF-8") and a modifier ("@euro").
  qsizetype end = name.size();
  for (qsizetype i = 0; i < name.size(); ++i) {
    if (name[i] == u'.' || name[i] == u'@') {
      end = i;
      break;
    }
  }
  const QStringView base = name.first(end);
  AppLocale locale;
  qsizetype index = 0;
  qsizetype start = 0;
  // Running i up to base.size() closes the last part, which has no separator after it. For
  // sr_Latn_RS the parts are sr (language), Latn (dropped) and RS (country). The first part is
  // taken as the language even when it is empty, so _KR gives a country alone.
  for (qsizetype i = 0; i <= base.size(); ++i) {
    if (i < base.size() && base[i] != u'_' && base[i] != u'-') continue;
    const QStringView part = base.sliced(start, i - start);
    start = i + 1;
    if (index++ == 0) {
      locale.languageCode = part.toString();
      continue;
    }
    if (part.size() == 4 && isAsciiLetters(part)) continue;  // script
    if ((part.size() == 2 && isAsciiLetters(part)) || (part.size() == 3 && isAsciiDigits(part))) {
      // The first match wins: en_US_GB gives US.
      if (locale.countryCode.isEmpty()) locale.countryCode = part.toString();
    }
  }
  return locale;
}

AppLocale AppLocale::fromQLocale(const QLocale& locale) {
  AppLocale result;
  // AnyLanguage and C leave the language code empty, which is how setFromPlatform() recognizes a
  // platform without a usable locale.
  if (locale.language() != QLocale::AnyLanguage && locale.language() != QLocale::C) {
    result.languageCode = QLocale::languageToCode(locale.language());
  }
  if (locale.territory() != QLocale::AnyTerritory) {
    result.countryCode = QLocale::territoryToCode(locale.territory());
  }
  return result;
}

QString AppLocale::language() const {
  if (languageCode.isEmpty()) return QStringLiteral("en");
  return replaced(languageCode, kDeprecatedLanguages);
}

QString AppLocale::country() const { return replaced(countryCode, kDeprecatedRegions); }

namespace app_locale {

std::optional<AppLocale> get() { return state().application; }

// Overwrites without checking; a caller that only wants to fill an empty value tests get() first,
// as getLocalizedLabel() does.
void set(const AppLocale& locale) { state().application = locale; }

void setFromPlatform() {
  const QLocale platform = QLocale::system();
  const AppLocale locale = AppLocale::fromQLocale(platform);
  // Tests the raw field, because language() answers en for an empty code and would hide this case.
  if (locale.languageCode.isEmpty()) {
    // The "C" locale (no LANG set) names no language: keep the value empty so
    // that the first screen's resolved locale fills it.
    tixoDebugPrint(QStringLiteral("platform locale unusable: ") + platform.name(), "app locale");
    return;
  }
  set(locale);
}

AppLocale resolveScreenLocale(const AppLocale& platform) {
  // Compares the mapped code, so iw is looked up as he, matches nothing and gives en; ko_KR gives
  // ko with an empty country.
  const QString language = platform.language();
  for (const char* supported : kSupportedLanguages) {
    if (language == QLatin1String(supported)) return AppLocale{language, {}};
  }
  return AppLocale{QString::fromLatin1(kSupportedLanguages[0]), {}};
}

AppLocale resolveScreenLocale(const QLocale& platform) {
  return resolveScreenLocale(AppLocale::fromQLocale(platform));
}

void setCurrentScreenLocale(std::optional<AppLocale> locale) { state().currentScreen = std::move(locale); }

std::optional<AppLocale> currentScreenLocale() { return state().currentScreen; }

void setRootNavigatorLocale(std::optional<AppLocale> locale) { state().rootNavigator = std::move(locale); }

std::optional<AppLocale> rootNavigatorLocale() { return state().rootNavigator; }

void resetForTests() { state() = LocaleState{}; }

}  // namespace app_locale
}  // namespace tixo
