#include "api/http_helper_utils.h"

#include "api/charset.h"
#include "api/gzip.h"
#include "foundation/date_time.h"
#include "foundation/debug_channels.h"

#include <cstdio>

namespace tixo::api::http_helper_utils {

QString syncServerTimeZone(const QString& text) {
  const std::optional<DateTime> parsed = DateTime::tryParse(QStringView(text));
  if (!parsed) return {};
  // toString() of a local value: "yyyy-MM-dd HH:mm:ss.mmm[uuu]", no zone.
  return parsed->toLocal().toString();
}

UnpackedAnswer unpackGzipAnswer(const QByteArray& body) {
  UnpackedAnswer out;
  QByteArray bytes = body;
  if (hasGzipMagic(body)) {
    GunzipResult unpacked = gzipDecompress(body);
    if (!unpacked.ok) {
      out.error = unpacked.error;
      return out;
    }
    bytes = std::move(unpacked.bytes);
  }
  out.text = decodeUtf8Strict(bytes);
  if (!out.text) out.error = QStringLiteral("FormatException: Invalid UTF-8 byte");
  return out;
}

namespace {

constexpr char kDecodeFailure[] = "❌ 응답 디코딩 실패: ";

// Steps 1-4; the reason of a failure in *error.
std::optional<JsonDocument> decodeGzip(const HttpResult& answer, QString* error) {
  UnpackedAnswer unpacked = unpackGzipAnswer(answer.body);
  if (!unpacked.text) {
    *error = unpacked.error;
    return std::nullopt;
  }
  JsonDocument doc = JsonDocument::parse(unpacked.text->toUtf8());
  if (!doc.ok()) {
    *error = QStringLiteral("FormatException: ") + doc.error();
    return std::nullopt;
  }
  return doc;
}

}  // namespace

std::optional<JsonDocument> decodeGzipResponse(const HttpResult& answer) {
  QString error;
  std::optional<JsonDocument> doc = decodeGzip(answer, &error);
  if (!doc) consolePrint(QString::fromUtf8(kDecodeFailure) + error);
  return doc;
}

std::optional<JsonDocument> decodeGzipResponseLogged(const HttpResult& answer) {
  QString error;
  std::optional<JsonDocument> doc = decodeGzip(answer, &error);
  if (!doc) tixoDebugPrint(QString::fromUtf8(kDecodeFailure) + error);
  return doc;
}

void consolePrint(const QString& line) {
  const QByteArray bytes = line.toUtf8();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
  std::fputc('\n', stdout);
}

}  // namespace tixo::api::http_helper_utils
