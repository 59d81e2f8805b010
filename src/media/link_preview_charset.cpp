/*
 * Names the charset of a page, with the Content-Type header taking precedence over a guess from
 * the app's locale, and turns the page's bytes into text. Decoding is tried strictly first and
 * leniently after that, so the caller gets text in either case.
 */
#include "media/link_preview_charset.h"

#include "api/charset.h"
#include "foundation/labels_locale.h"

#include <QRegularExpression>

#include <optional>

namespace tixo::foundation::lib_veko_data_web {

namespace {

// ICU's "cp949" is IBM's code page 949, which lacks the extended Hangul
// syllables; the Windows table is the one browsers use for EUC-KR.
constexpr char kCp949Converter[] = "windows-949";

}  // namespace

QString getCharset(const tixo::api::HeaderList& headers) {
  const QByteArray contentType = tixo::api::headerValue(headers, "content-type");
  if (!contentType.isNull()) {
    static const QRegularExpression charsetPattern(QStringLiteral("charset=([^;]*)"),
                                                   QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = charsetPattern.match(QString::fromLatin1(contentType));
    // "text/html; Charset=EUC-KR" gives "euc-kr". An empty "charset=" counts as not given and
    // falls through to the locale.
    if (m.hasMatch() && !m.captured(1).isEmpty()) return m.captured(1).toLower().trimmed();
  }
  const std::optional<tixo::AppLocale> locale = tixo::app_locale::get();
  if (!locale) return QStringLiteral("utf-8");
  const QString name = (locale->language() + QLatin1Char('_') + locale->country()).toLower();
  if (name == QLatin1String("ko_kr")) return QStringLiteral("euc-kr");
  if (name == QLatin1String("ja_jp")) return QStringLiteral("shift_jis");
  return QStringLiteral("utf-8");
}

QString decodeBody(const QByteArray& body, const QString& charset) {
  const std::optional<QString> strict = charset.compare(QLatin1String("euc-kr"), Qt::CaseInsensitive) == 0
                                            ? tixo::api::decodeWithIcu(body, kCp949Converter, true)
                                            : tixo::api::decodeUtf8Strict(body);
  if (strict) return *strict;
  // The lenient decoder puts U+FFFD in place of invalid bytes, so one damaged character does not
  // cost the whole page.
  return QString::fromUtf8(body);
}

}  // namespace tixo::foundation::lib_veko_data_web
