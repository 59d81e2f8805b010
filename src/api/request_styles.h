#pragma once
// The four ways an operation writes its request: form, JSON, gzip and GET.

#include "api/http_types.h"
#include "foundation/json.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace tixo::api {

// Form fields in the order an operation lists them; every value is a text.
using FormFields = QList<QPair<QString, QString>>;

// The exact Content-Type values on the wire.
inline constexpr char kFormContentType[] = "application/x-www-form-urlencoded; charset=utf-8";
inline constexpr char kJsonContentType[] = "application/json; charset=utf-8";
inline constexpr char kGzipContentType[] = "application/json";  // the gzip style sends no charset

// One name or value, form-encoded over UTF-8: the unreserved characters of
// RFC 3986 (A-Z a-z 0-9 - . _ ~) stay, a blank becomes "+", every other byte
// becomes "%" and two upper-case hex digits.
QByteArray formEncodeComponent(const QString& text);

// name=value pairs in the given order, joined with "&".
QByteArray formEncode(const FormFields& fields);

// POST with the form body and its Content-Type.
HttpRequest formRequest(const QUrl& url, const FormFields& fields);
// POST with a finished JSON text, sent unchanged.
HttpRequest jsonRequest(const QUrl& url, const QByteArray& jsonText);
// POST with a JSON value, members in their held order.
HttpRequest jsonRequest(const QUrl& url, const Json& value);
// POST with the object as gzip-compressed JSON and the three gzip headers, in
// the order Content-Encoding, Content-Type, Accept-Encoding.
HttpRequest gzipRequest(const QUrl& url, const Json& object);
// GET with no header of its own.
HttpRequest getRequest(const QUrl& url);

// Compact JSON text of a value, member order kept.
QByteArray jsonBytes(const Json& value);

}  // namespace tixo::api
