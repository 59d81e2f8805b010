#pragma once
// The application locale: one process-wide value that the label lookup and the
// date formats read, set once by the entry point from the platform and
// otherwise only filled in when it is still empty; nothing clears it or follows
// a change of the system language during the run.
//
// The lookup fills an empty application locale from the current screen
// context, the date formats from the root navigator's context. Both contexts
// carry the locale the application resolved for its screens (one of en, ko, ja
// and vi, without a country); the shell reports them here as screens come into
// view. Everything runs on the UI thread.

#include <QLocale>
#include <QString>
#include <QStringView>

#include <optional>

namespace tixo {

// A locale as the application holds it: a language code and an optional
// country code, kept apart. QLocale is not used for this because it fills in a
// likely country for a bare language ("ko" becomes ko_KR), while the date
// formats choose their row by country, so "ko" alone must stay without one.
struct AppLocale {
  QString languageCode;  // as given, e.g. "ko", "iw"
  QString countryCode;   // as given, empty when absent

  // Parses "ko_KR", "ko-KR", "ja", "en_US.UTF-8", "sr_Latn_RS", "de_DE@euro".
  // A four-letter part is a script and is dropped; two letters or three digits
  // make the country.
  static AppLocale fromName(QStringView name);
  // The language and territory of a QLocale; AnyTerritory gives no country.
  static AppLocale fromQLocale(const QLocale& locale);

  // The language code with deprecated codes reported under their current ones
  // ("iw" as "he"); "en" when the locale has none.
  QString language() const;
  // The country code with deprecated codes mapped ("BU" as "MM"); empty when
  // absent.
  QString country() const;

  bool operator==(const AppLocale&) const = default;
};

namespace app_locale {

// The application locale; nullopt while it is empty.
std::optional<AppLocale> get();
// Stores the application locale (the entry point, and the fill rules).
void set(const AppLocale& locale);
// The entry point's start-up step: the platform's locale becomes the
// application locale. Where the platform gives no usable locale the error is
// logged and the application locale stays empty.
void setFromPlatform();

// The languages the application's screens are localized for, in the order the
// entry point lists them; the first is the fallback.
inline constexpr const char* kSupportedLanguages[] = {"en", "ko", "ja", "vi"};

// The locale a screen resolves for itself from the platform's locale: the
// supported language with the same language code, else the first supported
// one. No country is kept.
AppLocale resolveScreenLocale(const QLocale& platform);
AppLocale resolveScreenLocale(const AppLocale& platform);

// The locale of the current screen context (the screen that most recently came
// into view); nullopt while no screen is in view. The shell sets it.
void setCurrentScreenLocale(std::optional<AppLocale> locale);
std::optional<AppLocale> currentScreenLocale();

// The locale of the root navigator's context, which exists once the first
// screen has been built; nullopt before. The shell sets it.
void setRootNavigatorLocale(std::optional<AppLocale> locale);
std::optional<AppLocale> rootNavigatorLocale();

// Empties the three values again; for tests that run several cases in one
// process.
void resetForTests();

}  // namespace app_locale
}  // namespace tixo
