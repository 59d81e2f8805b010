/*
 * Builds the request values that operations send, without sending anything. Each style fills in
 * method, address, headers and body. Form bodies pass through formEncode, which encodes names and
 * values one by one so that the separators it adds stay unambiguous. JSON and gzip bodies both
 * start from jsonBytes.
 */
#include "api/request_styles.h"

#include "api/gzip.h"
#include "foundation/json_write.h"

namespace tixo::api {

namespace {
// Plain ASCII ranges: the bytes of a multi-byte UTF-8 character fail every test, whether char is
// signed or not, and so get escaped.
bool isUnreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}
}  // namespace

QByteArray formEncodeComponent(const QString& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const QByteArray utf8 = text.toUtf8();
  QByteArray out;
  // The worst case, three characters for each byte, so appending never needs to reallocate.
  out.reserve(utf8.size() * 3);
  for (const char c : utf8) {
    if (isUnreserved(c)) {
      out += c;
    } else if (c == ' ') {
      out += '+';
    } else {
      // Unsigned, so that the shift gives an index from 0 to 15. For "é" the bytes C3 A9 become
      // "%C3%A9".
      const auto b = quint8(c);
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0x0F];
    }
  }
  return out;
}

// The fields a = "x y" and b = "" give "a=x+y&b=": an empty value keeps its name and "=".
QByteArray formEncode(const FormFields& fields) {
  QByteArray out;
  for (qsizetype i = 0; i < fields.size(); ++i) {
    if (i > 0) out += '&';
    out += formEncodeComponent(fields[i].first);
    out += '=';
    out += formEncodeComponent(fields[i].second);
  }
  return out;
}

QByteArray jsonBytes(const Json& value) {
  // Numbers as the peers expect them (57.0, 1e-7); invalid UTF-8 replaced.
  const std::string text = jsonText(value);
  return QByteArray(text.data(), qsizetype(text.size()));
}

HttpRequest formRequest(const QUrl& url, const FormFields& fields) {
  HttpRequest r;
  r.method = "POST";
  r.url = url;
  r.headers = {{"Content-Type", kFormContentType}};
  r.body = formEncode(fields);
  return r;
}

HttpRequest jsonRequest(const QUrl& url, const QByteArray& jsonText) {
  HttpRequest r;
  r.method = "POST";
  r.url = url;
  r.headers = {{"Content-Type", kJsonContentType}};
  r.body = jsonText;
  return r;
}

HttpRequest jsonRequest(const QUrl& url, const Json& value) { return jsonRequest(url, jsonBytes(value)); }

HttpRequest gzipRequest(const QUrl& url, const Json& object) {
  HttpRequest r;
  r.method = "POST";
  r.url = url;
  r.headers = {{"Content-Encoding", "gzip"}, {"Content-Type", kGzipContentType}, {"Accept-Encoding", "gzip"}};
  r.body = gzipCompress(jsonBytes(object));
  return r;
}

HttpRequest getRequest(const QUrl& url) {
  HttpRequest r;
  r.method = "GET";
  r.url = url;
  return r;
}

}  // namespace tixo::api
