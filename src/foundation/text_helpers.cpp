/*
 * Draws temporary codes, tidies and classifies short texts, and wraps a few platform services.
 * makeTemporaryCode turns a test on whole code texts into a test on numbers and leaves the search
 * to generateRandomCode. The cache clearer and the system name source are installed at run time
 * and share one mutex; their readers copy the function under the lock and call it after the lock
 * is released.
 */
#include "foundation/text_helpers.h"

#include "foundation/clock.h"
#include "foundation/debug_channels.h"
#include "foundation/platform_kind.h"
#include "foundation/settings.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace tixo::foundation::lib_veko_data_foundation {
namespace {

// Both ends count: 99999 - 10000 + 1 = 90000 codes.
constexpr int kRandomCodeSpan = kRandomCodeMax - kRandomCodeMin + 1;
// Random draws before the free codes are searched in order: with a handful of
// pending messages the first draw is nearly always free.
constexpr int kMaxRandomDraws = 64;
// formatString pads to this many UTF-16 units.
constexpr qsizetype kFormatWidth = 20;
// Longest wait sleep() makes (about 24.8 days, the longest Qt timer interval).
constexpr double kMaxSleepMs = 2147483647.0;

// bounded() excludes its argument, so the largest draw is 10000 + 89999 = 99999.
int drawCode() { return kRandomCodeMin + int(QRandomGenerator::global()->bounded(kRandomCodeSpan)); }

// One emoji sequence per match: a flag (two regional indicators), a keycap,
// or a pictograph with an optional presentation selector or skin-tone
// modifier, optional tag characters, and further pictographs joined by ZWJ.
const QRegularExpression& emojiPattern() {
  // A whole ZWJ chain is one match, and so is a flag or a pictograph with its skin tone. The last
  // branch counts a modifier that stands alone.
  static const QRegularExpression re(QStringLiteral(
      "\\p{Regional_Indicator}{2}"
      "|[0-9#*]\\x{FE0F}?\\x{20E3}"
      "|\\p{Extended_Pictographic}(?:\\x{FE0F}|\\p{Emoji_Modifier})?(?:[\\x{E0020}-\\x{E007E}]+\\x{E007F})?"
      "(?:\\x{200D}\\p{Extended_Pictographic}(?:\\x{FE0F}|\\p{Emoji_Modifier})?)*"
      "|\\p{Emoji_Modifier}"));
  return re;
}

struct Hooks {
  std::mutex mutex;
  AppCacheClearer cacheClearer;
  DeviceSystemNameSource systemName;
};

Hooks& hooks() {
  // Never deleted, so a call made while static objects are being destroyed still finds a live
  // mutex.
  static Hooks* h = new Hooks;  // lives as long as the process
  return *h;
}

}  // namespace

bool isTemporaryCode(const QString& code) { return code.contains(QStringLiteral("temporary_code")); }

int generateRandomCode() { return drawCode(); }

int generateRandomCode(const std::function<bool(int)>& isHeld) {
  int code = drawCode();
  if (!isHeld) return code;
  for (int i = 0; i < kMaxRandomDraws; ++i) {
    if (!isHeld(code)) return code;
    code = drawCode();
  }
  // The draw made in the last round has not been tested yet, so the ordered search begins with
  // that very code.
  const int start = code - kRandomCodeMin;
  for (int i = 0; i < kRandomCodeSpan; ++i) {
    // The modulo wraps past the top: from 99998, start is 89998 and the candidates run 99998,
    // 99999, 10000, 10001, until each of the 90000 codes has been tried once.
    const int candidate = kRandomCodeMin + (start + i) % kRandomCodeSpan;
    if (!isHeld(candidate)) return candidate;
  }
  tixoDebugPrint(QStringLiteral("generateRandomCode: every code is held"));
  return code;
}

QString makeTemporaryCode(const std::function<bool(const QString&)>& isHeld) {
  const auto text = [](int code) { return kTemporaryCodePrefix + QString::number(code); };
  // An empty isHeld has to be caught here: wrapped in the lambda below it would look like a usable
  // predicate and throw std::bad_function_call when called.
  if (!isHeld) return text(generateRandomCode());
  return text(generateRandomCode([&](int code) { return isHeld(text(code)); }));
}

QString checkUrl(const QString& text) {
  static const QRegularExpression brackets(QStringLiteral("[(){}\\[\\]<>]"));
  QString out = text;
  out.remove(brackets);
  return out;
}

QString removeNewLines(const QString& text) {
  QString out = text;
  out.replace(u'\n', u' ');
  return out;
}

QString formatString(const QString& text) { return text.leftJustified(kFormatWidth, u' ', false); }

QString genStringListToCommaSequence(const QStringList& items) {
  QString out;
  for (const QString& item : items) {
    // The test looks at the text built so far, not at the item: "", "a", "", "b" gives "a,,b".
    if (!out.isEmpty()) out += u',';
    out += item;
  }
  return out;
}

tixo::Json genMapDataFromList(const tixo::Json& maps) {
  tixo::Json out = tixo::Json::array();
  if (!maps.is_array()) return out;
  for (const tixo::Json& m : maps) {
    if (!m.is_object()) continue;
    if (auto it = m.find("file"); it != m.end()) out.push_back(*it);
  }
  return out;
}

QVariantList genMapDataFromList(const QVariantList& maps) {
  QVariantList out;
  for (const QVariant& v : maps) {
    // The type must be exactly QVariantMap; a QVariantHash is skipped although toMap() could
    // convert it.
    if (v.typeId() != QMetaType::QVariantMap) continue;
    const QVariantMap m = v.toMap();
    if (auto it = m.constFind(QStringLiteral("file")); it != m.constEnd()) out.push_back(*it);
  }
  return out;
}

bool isOnlyEmoji2(const QString& text) {
  qsizetype matches = 0;
  QRegularExpressionMatchIterator it = emojiPattern().globalMatch(text);
  while (it.hasNext()) {
    it.next();
    ++matches;
  }
  // size() counts UTF-16 units. Two plain faces are 2 matches in 4 units and pass; one flag is 1
  // match in 4 units, 2 against 4, and fails, as does a thumb with a skin tone.
  return matches >= 1 && matches <= 3 && matches * 2 == text.size();
}

QCoro::Task<bool> hideKeyboard() {
  if (tixo::platform::isDesktop()) co_return false;
  // qGuiApp is null while no application object exists.
  QInputMethod* im = qGuiApp ? QGuiApplication::inputMethod() : nullptr;
  if (im == nullptr) {
    tixoDebugPrint(QStringLiteral("ERROR hideKeyboard() no input method"));
    co_return false;
  }
  im->hide();
  co_return true;
}

void setAppCacheClearer(AppCacheClearer clearer) {
  std::lock_guard lock(hooks().mutex);
  hooks().cacheClearer = std::move(clearer);
}

QCoro::Task<> clearAppCacheAll() {
  AppCacheClearer clearer;
  {
    std::lock_guard lock(hooks().mutex);
    // The copy lets the clearer run without the lock, so it may install another one without
    // deadlock. It also stays in this coroutine's frame until the awaited task ends, which a
    // clearer that is itself a coroutine lambda needs for its captures.
    clearer = hooks().cacheClearer;
  }
  if (!clearer) co_return;
  QCoro::Task<> task = clearer();
  co_await std::move(task);
}

QCoro::Task<> sleep(double x) {
  // Rounding is upwards, so a small positive x still waits: 1 gives 1 ms and 3 gives 2 ms.
  const double ms = std::ceil(x * 0.5);
  // Not-a-number and negative values wait nothing; huge ones are capped so
  // the conversion to an integer stays defined.
  const qint64 wait = ms > 0 ? qint64(std::min(ms, kMaxSleepMs)) : 0;
  QCoro::Task<> task = tixo::sleepFor(tixo::Millis(wait));
  co_await std::move(task);
}

QCoro::Task<bool> isTablet() { co_return false; }

void setDeviceSystemNameSource(DeviceSystemNameSource source) {
  std::lock_guard lock(hooks().mutex);
  hooks().systemName = std::move(source);
}

bool isiPadOS() {
  DeviceSystemNameSource source;
  {
    std::lock_guard lock(hooks().mutex);
    source = hooks().systemName;
  }
  // The source is called outside the lock, as its code may take locks of its own.
  return source && source() == QStringLiteral("iPadOS");
}

const QString& errorImageAlterUrl() {
  // The settings are read once, by the first caller, so the API host and port must be in place
  // before that call.
  static const QString url = [] {
    QString host = tixo::settings().apiHost();
    if (host.contains(u':') && !host.startsWith(u'[')) host = u'[' + host + u']';  // IPv6 literal
    return QStringLiteral("https://") + host + u':' + QString::number(tixo::settings().apiPort()) +
           QStringLiteral("/getimage?type=user&code=0");
  }();
  return url;
}

}  // namespace tixo::foundation::lib_veko_data_foundation
