#include "foundation/date_format.h"

#include "foundation/date_format_pattern.h"
#include "foundation/labels.h"
#include "foundation/labels_locale.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <exception>

namespace tixo::foundation::lib_veko_data_foundation {
namespace {

using tixo::DateTime;
using namespace std::chrono_literals;

// Korean time, which the chat and admin forms show whatever the machine's zone.
constexpr auto kKoreanOffset = 9h;
// The validity of a relation-user invitation code.
constexpr int kInvitationValidityMinutes = 60;

constexpr QStringView kChatDateThisYear = u"MM월 dd일";
constexpr QStringView kChatDateOtherYear = u"yyyy년 MM월 dd일";
constexpr QStringView kAdminFormat = u"yyyy년 M월 d일 a h시m분";
// Korean names the formats are written in, whatever the application locale.
constexpr QStringView kKorean = u"ko";

// Whitespace as the date patterns are written: any Unicode blank.
constexpr auto kUnicode = QRegularExpression::UseUnicodePropertiesOption;

QString invalid() { return kInvalidDateFormat.toString(); }

QString pad2(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

QString amPmLabel(int hour) {
  return getLocalizedLabel(hour < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

int hour12(int hour) { return hour % 12 == 0 ? 12 : hour % 12; }

// The clock with its AM/PM label where the language puts it: before the
// digits in Korean and Japanese ("오후 3:05"), after them in the others
// ("3:05 PM").
QString withAmPm(int hour, const QString& clock) {
  const QString language = veko_localization::currentLangCode();
  if (language == QLatin1String("ko") || language == QLatin1String("ja"))
    return amPmLabel(hour) + u' ' + clock;
  return clock + u' ' + amPmLabel(hour);
}

QString replaceAmPm(QString text) {
  text.replace(QStringLiteral("AM"), getLocalizedLabel(QStringLiteral("am")));
  text.replace(QStringLiteral("PM"), getLocalizedLabel(QStringLiteral("pm")));
  return text;
}

// The formatter fails only on pattern letters it does not support; the
// callers' fixed patterns hold none, so this never comes up for them.
QString formatKorean(const DateTime& t, QStringView pattern) {
  return tixo::date_pattern::format(t, pattern, kKorean).value_or(QString());
}

const QRegularExpression& tokenExpression(const QString& token) {
  // Built once per token: the general label removes at most five fixed tokens.
  static QHash<QString, QRegularExpression> cache;
  auto it = cache.find(token);
  if (it == cache.end()) {
    const QString source = QStringLiteral("(\\s*[,./-]?\\s*)?(") + QRegularExpression::escape(token) +
                           QStringLiteral(")(\\s*[년월일年月日]?)(\\s*[,./-]?\\s*)?");
    it = cache.insert(token, QRegularExpression(source, kUnicode));
  }
  return *it;
}

// The pattern of a language that the country table does not give one for.
QString languagePattern(const QString& language, bool withTime) {
  if (language == QLatin1String("ja"))
    return withTime ? QStringLiteral("yyyy年M月d日 HH:mm") : QStringLiteral("yyyy年M月d日");
  if (language == QLatin1String("vi"))
    return withTime ? QStringLiteral("d/M/yyyy HH:mm") : QStringLiteral("d/M/yyyy");
  return withTime ? QStringLiteral("MMM d, yyyy h:mm a") : QStringLiteral("MMM d, yyyy");
}

// The present instant with its fields read in Korean time.
DateTime koreanNow() { return DateTime::nowUtc().atFixedOffset(kKoreanOffset); }

// The same fields held as UTC: a local time's wall clock taken as it reads,
// so that fields and instant agree with koreanNow() whatever the machine's
// zone (a time already held as UTC stays as it is).
DateTime sameFieldsInUtc(const DateTime& t) {
  if (t.isUtc()) return t;
  const DateTime::Fields f = t.fields();
  return DateTime::utc(f.year, f.month, f.day, f.hour, f.minute, f.second, f.millisecond, f.microsecond)
      .value_or(t.toUtc());
}

bool hasHangul(const QString& text) {
  return std::any_of(text.begin(), text.end(),
                     [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
}

}  // namespace

CountryFormat countryFormat(QStringView countryCode) {
  struct Row {
    QStringView country;
    CountryFormat format;
  };
  static const Row kRows[] = {
      {u"KR", {9, QStringLiteral("yyyy년 M월 d일 aa h시 m분"), true}},
      {u"VN", {7, QStringLiteral("d/M/yyyy HH:mm"), false}},
      {u"MN", {8, QStringLiteral("yyyy-M-d HH:mm"), false}},
      {u"TH", {7, QStringLiteral("d MMM yyyy HH:mm"), false}},
      {u"US", {-5, QStringLiteral("MMM d, yyyy hh:mm a"), true}},
      {u"GB", {0, QStringLiteral("d MMM yyyy HH:mm"), false}},
      {u"FR", {1, QStringLiteral("d/M/yyyy HH:mm"), false}},
      {u"JP", {9, QStringLiteral("yyyy年M月d日 HH:mm"), false}},
  };
  for (const Row& row : kRows) {
    if (row.country == countryCode) return row.format;
  }
  return CountryFormat{0, QString(), true};
}

DateTime parseToUtc(const QString& text) {
  static const QRegularExpression zone(QStringLiteral("(?:Z|[+-]\\d{2}:\\d{2})\\z"));
  const DateTime parsed = DateTime::parse(text);
  if (zone.match(text).hasMatch()) return parsed.toUtc();
  // A text without such a zone is a UTC wall clock: keep its fields as read.
  const DateTime::Fields f = parsed.fields();
  const std::optional<DateTime> utc =
      DateTime::utc(f.year, f.month, f.day, f.hour, f.minute, f.second, f.millisecond, f.microsecond);
  if (!utc) throw tixo::DateTimeParseError("date out of range");
  return *utc;
}

QString cleanupSeparators(const QString& pattern) {
  static const QRegularExpression runs(QStringLiteral("\\s{2,}"), kUnicode);
  static const QRegularExpression separator(QStringLiteral("\\s*([,./-])\\s*"), kUnicode);
  static const QRegularExpression leading(QStringLiteral("\\A[,./-]\\s*"), kUnicode);
  static const QRegularExpression trailing(QStringLiteral("\\s*[,./-]\\z"), kUnicode);
  QString s = pattern;
  s.replace(runs, QStringLiteral(" "));
  s.replace(separator, QStringLiteral(" \\1 "));
  s = s.trimmed();
  s.replace(leading, QString());
  s.replace(trailing, QString());
  s.replace(runs, QStringLiteral(" "));
  return s.trimmed();
}

QString removeTokenWithSeparator(const QString& pattern, const QString& token) {
  QString s = pattern;
  s.replace(tokenExpression(token), QStringLiteral(" "));
  return cleanupSeparators(s);
}

QString getLocalTimeFormatString(const QString& text, QStringView defaultFormat, NearDate near) {
  if (text.isNull()) return invalid();
  try {
    std::optional<tixo::AppLocale> locale = tixo::app_locale::get();
    if (!locale) {
      locale = tixo::app_locale::rootNavigatorLocale();
      if (!locale) return invalid();
      tixo::app_locale::set(*locale);
    }
    const QString language = locale->language();
    const CountryFormat row = countryFormat(locale->country());

    const bool korean = language == kKorean;
    // The language the label's words are in: the screens show English for a
    // language the label table does not hold.
    QString wordsLanguage = language;
    QString pattern = row.pattern;
    bool replaceMarks = row.replaceAmPm;
    if (!korean && (pattern.isEmpty() || hasHangul(pattern))) {
      // Korean units in another language would mix two languages in one label.
      const bool withTime = defaultFormat.contains(u'h') || defaultFormat.contains(u'H');
      pattern = languagePattern(language, withTime);
      replaceMarks = true;
      if (!veko_localization::tableLanguages().contains(language)) wordsLanguage = QStringLiteral("en");
    } else if (pattern.isEmpty()) {
      pattern = defaultFormat.toString();
      pattern.replace(QStringLiteral("MM"), QStringLiteral("M"));
      pattern.replace(QStringLiteral("dd"), QStringLiteral("d"));
      pattern.replace(QStringLiteral("mm"), QStringLiteral("m"));
    }

    // One clock on every screen: Korean time, as the chat room's labels.
    const auto offset = std::chrono::duration_cast<std::chrono::hours>(kKoreanOffset);
    const DateTime now = DateTime::nowUtc().atFixedOffset(offset);
    const DateTime t = parseToUtc(text).atFixedOffset(offset);
    const DateTime::Fields tf = t.fields();
    const DateTime::Fields nf = now.fields();

    // The year goes when it is this year's; the whole date goes for today.
    if (tf.year == nf.year) {
      pattern = removeTokenWithSeparator(pattern, QStringLiteral("yyyy"));
      if (near == NearDate::yearAndToday && tf.month == nf.month && tf.day == nf.day) {
        for (const char* token : {"M", "MM", "d", "dd"}) {
          pattern = removeTokenWithSeparator(pattern, QString::fromLatin1(token));
        }
        pattern = cleanupSeparators(pattern);
      }
    }

    std::optional<QString> formatted = tixo::date_pattern::format(t, pattern, wordsLanguage);
    if (!formatted) return invalid();
    QString result = *formatted;
    if (replaceMarks) result = replaceAmPm(result);
    return result.trimmed();
  } catch (const std::exception&) {
    return invalid();
  }
}

QString vekoChatDateFormat(const DateTime& t) {
  const bool sameYear = sameFieldsInUtc(t).year() == koreanNow().year();
  // The day's pill in the user's language; Korean keeps its own form.
  const QString language = veko_localization::currentLangCode();
  if (language == QLatin1String("ja"))
    return tixo::date_pattern::format(t, sameYear ? u"M月d日" : u"yyyy年M月d日", language)
        .value_or(QString());
  if (language == QLatin1String("vi"))
    return tixo::date_pattern::format(t, sameYear ? u"d/M" : u"d/M/yyyy", language).value_or(QString());
  if (language != kKorean)
    return tixo::date_pattern::format(t, sameYear ? u"MMM d" : u"MMM d, yyyy", u"en").value_or(QString());
  return formatKorean(t, sameYear ? kChatDateThisYear : kChatDateOtherYear);
}

QString vekoChatTimeFormat(const DateTime& t, const std::optional<DateTime>& previous) {
  const DateTime::Fields f = t.fields();
  if (previous) {
    const DateTime::Fields p = previous->fields();
    if (p.hour == f.hour && p.minute == f.minute) return QStringLiteral("pass");
  }
  return withAmPm(f.hour, QString::number(hour12(f.hour)) + u':' + pad2(f.minute));
}

QString vekoChatListTimeFormat(const DateTime& time) {
  // Both sides in Korean time: a machine in another zone would otherwise
  // compare a Korean wall clock with its own and call today yesterday.
  const DateTime t = sameFieldsInUtc(time);
  const DateTime now = koreanNow();
  const DateTime::Fields f = t.fields();
  const DateTime::Fields n = now.fields();
  if (f.year != n.year) {
    return QString::number(f.year) + QStringLiteral(". ") + pad2(f.month) + QStringLiteral(". ") +
           pad2(f.day);
  }
  if (f.day == n.day && f.month == n.month) {
    return withAmPm(f.hour, pad2(hour12(f.hour)) + u':' + pad2(f.minute));
  }
  if (t.isAfter(now.subtract(24h))) return getLocalizedLabel(QStringLiteral("yesterday"));
  return pad2(f.month) + QStringLiteral(". ") + pad2(f.day);
}

DateTime GetDateTimeFromString(const QString& text) {
  const std::optional<DateTime> parsed = DateTime::tryParse(QStringView(text));
  // Held as UTC, so that its fields read the Korean clock on any machine; a
  // zone-less text is a UTC wall clock, as the general label reads it.
  return (parsed ? sameFieldsInUtc(*parsed) : DateTime::nowUtc()).atFixedOffset(kKoreanOffset);
}

QString getLocalTimeFormatStringForAdmin(const QString& text) {
  const std::optional<DateTime> parsed = DateTime::tryParse(QStringView(text));
  if (!parsed) return invalid();
  return replaceAmPm(formatKorean(parsed->add(kKoreanOffset), kAdminFormat));
}

int expiredRemainTime_Detail(const DateTime& start) {
  const auto elapsed = std::chrono::duration_cast<std::chrono::minutes>(DateTime::now() - start);
  return kInvitationValidityMinutes - int(elapsed.count());
}

}  // namespace tixo::foundation::lib_veko_data_foundation
