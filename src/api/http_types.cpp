/*
 * Implements header lookup and replacement, the text forms of requests and answers, and the two
 * error types of the request frame.
 */
#include "api/http_types.h"

#include "api/charset.h"

namespace tixo::api {

QByteArray headerValue(const HeaderList& headers, QByteArrayView name) {
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

QString headerMapText(const HeaderList& headers) {
  QString out = QStringLiteral("{");
  for (qsizetype i = 0; i < headers.size(); ++i) {
    // The separator goes before every entry but the first, so an empty list gives "{}".
    if (i > 0) out += QStringLiteral(", ");
    out += QString::fromLatin1(headers[i].first);
    out += QStringLiteral(": ");
    out += QString::fromUtf8(headers[i].second);
  }
  out += QLatin1Char('}');
  return out;
}

// Only the first match changes, and it keeps its old spelling: setting "content-type" over
// "Content-Type" replaces the value alone.
void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value) {
  for (auto& entry : headers) {
    if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
      entry.second = value;
      return;
    }
  }
  headers.append({name, value});
}

QString HttpRequest::text() const {
  // Fully encoded, so a blank in the path shows as "%20" and the only plain blank is the one after
  // the method.
  return QString::fromLatin1(method) + QLatin1Char(' ') + url.toString(QUrl::FullyEncoded);
}

QString HttpResult::text() const { return decodeText(body, charsetOf(header("content-type"))); }

HttpTransferError::HttpTransferError(const QString& message) : std::runtime_error(message.toStdString()) {}

HttpAnswerError::HttpAnswerError(const QString& message) : std::runtime_error(message.toStdString()) {}

}  // namespace tixo::api
