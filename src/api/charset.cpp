/*
 * Turns the bytes of an answer into text. charsetOf takes the charset name from the header value,
 * and decodeText tries that name with Qt, then with ICU, and falls back to lenient UTF-8, so it
 * has a text for any input. The other two decoders report failure as an empty optional instead. No
 * state is shared: a decoder or converter is opened for each call.
 */
#include "api/charset.h"

#include <QList>
#include <QStringDecoder>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>

namespace tixo::api {

QByteArray charsetOf(const QByteArray& contentType) {
  const QList<QByteArray> parts = contentType.split(';');
  // Starts at 1 because part 0 is the media type. For text/html; Charset="utf-8" part 1 has its
  // '=' at 7, the name matches in lower case, and the value loses its quotes: utf-8.
  for (qsizetype i = 1; i < parts.size(); ++i) {
    const QByteArray param = parts[i].trimmed();
    const qsizetype eq = param.indexOf('=');
    if (eq < 0) continue;
    if (param.left(eq).trimmed().toLower() != "charset") continue;
    QByteArray value = param.mid(eq + 1).trimmed();
    // A lone quote both starts and ends with '"'; the size test keeps it from being taken for a
    // quoted value.
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
      value = value.mid(1, value.size() - 2);
    return value;
  }
  return {};
}

std::optional<QString> decodeWithIcu(const QByteArray& bytes, const char* converter, bool stopAtInvalid) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, void (*)(UConverter*)> conv(ucnv_open(converter, &status), ucnv_close);
  if (U_FAILURE(status) || !conv) return std::nullopt;
  // ICU substitutes by default, so stopping has to be asked for.
  if (stopAtInvalid) {
    ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return std::nullopt;
  }
  // Comes after the converter is opened, so an unknown name gives nothing even for empty input.
  if (bytes.isEmpty()) return QString();
  // A UTF-16 unit per input byte, plus one, always suffices for conversion to UTF-16.
  QString out(bytes.size() + 1, Qt::Uninitialized);
  status = U_ZERO_ERROR;
  const int32_t n = ucnv_toUChars(conv.get(), reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                                  bytes.constData(), int32_t(bytes.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  // n counts UTF-16 units without the terminator. Four EUC-KR bytes of two syllables get a buffer
  // of 5 and are cut to 2.
  out.truncate(n);
  return out;
}

QString decodeText(const QByteArray& bytes, const QByteArray& charset) {
  if (!charset.isEmpty()) {
    QStringDecoder decoder(charset.constData(), QStringDecoder::Flag::Stateless);
    if (decoder.isValid()) return decoder.decode(bytes);
    // Charsets Qt's own converters do not know (EUC-KR, Shift_JIS, ...) go
    // through ICU.
    if (auto icu = decodeWithIcu(bytes, charset.constData())) return *icu;
  }
  return QString::fromUtf8(bytes);
}

std::optional<QString> decodeUtf8Strict(const QByteArray& bytes) {
  // Stateless makes a sequence cut off at the end an error as well, instead of holding it back for
  // a next call that never comes.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

}  // namespace tixo::api
