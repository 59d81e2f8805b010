/*
 * Picks a charset name for a web response and decodes the body with it. The name comes from the
 * content-type header, else from the application locale, else it is utf-8. Decoding is first tried
 * strictly, where one bad sequence rejects the whole body, and only then leniently as UTF-8, so
 * the caller gets a text in either case.
 */
#include "foundation/link_preview_charset.h"

#include "foundation/labels_locale.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>
#include <optional>

namespace lib_veko_data_web {

namespace {

// ICU's "cp949" is IBM's code page 949, which lacks the extended Hangul
// syllables; the Windows table is the one browsers use for EUC-KR.
constexpr char kCp949Converter[] = "windows-949";

std::optional<QString> decodeCp949Strict(const QByteArray& bytes) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, void (*)(UConverter*)> conv(ucnv_open(kCp949Converter, &status), ucnv_close);
  if (U_FAILURE(status) || !conv) return std::nullopt;
  // Stop at the first invalid or unmapped sequence instead of substituting.
  ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  // An empty body is a successful decode, not a failure, so it returns an empty string rather than
  // nullopt.
  if (bytes.isEmpty()) return QString();
  // One UTF-16 unit per input byte, plus one, always suffices for CP949.
  QString out(bytes.size() + 1, Qt::Uninitialized);
  // ICU calls do nothing when entered with a failed status and may leave a warning in it, so the
  // conversion starts from a fresh one.
  status = U_ZERO_ERROR;
  const int32_t n = ucnv_toUChars(conv.get(), reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                                  bytes.constData(), int32_t(bytes.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  // The buffer is sized for the worst case: the two bytes B0 A1 get three units but decode to one
  // syllable, so n is 1.
  out.truncate(n);
  return out;
}

std::optional<QString> decodeUtf8Strict(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // decode() returns a lazy object, and converting it to QString runs the decoding; with auto
  // here, hasError() would be asked too early.
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

}  // namespace

QString getCharset(const tixo::api::HeaderList& headers) {
  const QByteArray contentType = tixo::api::headerValue(headers, "content-type");
  if (!contentType.isNull()) {
    static const QRegularExpression charsetPattern(QStringLiteral("charset=([^;]*)"),
                                                   QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = charsetPattern.match(QString::fromLatin1(contentType));
    if (m.hasMatch() && !m.captured(1).isEmpty()) return m.captured(1).toLower().trimmed();
  }
  const std::optional<tixo::AppLocale> locale = tixo::app_locale::get();
  if (!locale) return QStringLiteral("utf-8");
  // Both parts are needed: ko_KR gives ko_kr and matches, while a bare ko gives "ko_" and ends at
  // utf-8.
  const QString name = (locale->language() + QLatin1Char('_') + locale->country()).toLower();
  if (name == QLatin1String("ko_kr")) return QStringLiteral("euc-kr");
  if (name == QLatin1String("ja_jp")) return QStringLiteral("shift_jis");
  return QStringLiteral("utf-8");
}

QString decodeBody(const QByteArray& body, const QString& charset) {
  const std::optional<QString> strict = charset.compare(QLatin1String("euc-kr"), Qt::CaseInsensitive) == 0
                                            ? decodeCp949Strict(body)
                                            : decodeUtf8Strict(body);
  if (strict) return *strict;
  return QString::fromUtf8(body);
}

}  // namespace lib_veko_data_web
