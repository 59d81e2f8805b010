#pragma once
// Requests and responses of the loopback HTTP/1.1 server layer.
//
// Headers keep their order and spelling as they were sent or are to be sent;
// names compare case-insensitively. A request body larger than the server's
// spool threshold arrives as a temporary file instead of bytes in memory, and a
// response may stream its body from any readable QIODevice (a file), so that
// very large uploads and downloads never sit in memory whole.

#include "http/form_body.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QTemporaryFile>
#include <QUrlQuery>

#include <memory>
#include <utility>

namespace tixo::server {

using HttpHeader = std::pair<QByteArray, QByteArray>;

// Headers in order. append() takes one header, so append({"Name", "value"})
// works (QList's own overloads make that call ambiguous).
class HttpHeaders : public QList<HttpHeader> {
 public:
  using QList<HttpHeader>::QList;
  HttpHeaders(const QList<HttpHeader>& other) : QList<HttpHeader>(other) {}  // NOLINT: implicit on purpose
  void append(HttpHeader header) { QList<HttpHeader>::append(std::move(header)); }
};

// The value of the first header with this name (any case), or a null array.
QByteArray headerValue(const HttpHeaders& headers, QByteArrayView name);
bool hasHeader(const HttpHeaders& headers, QByteArrayView name);

// The standard reason phrase of a status ("OK", "Not Found"), "Unknown" otherwise.
QByteArray reasonPhrase(int status);

// The largest body that is read whole into memory (readBody). The calls that
// send JSON or form bodies stay far below it; uploads are streamed from the
// spool file (openBody) by the routes that take them.
inline constexpr qint64 kMaxWholeBody = qint64(32) << 20;

struct HttpRequest {
  QByteArray method;   // as sent, e.g. "GET"
  QByteArray target;   // the request line's target: path and query
  QByteArray path;     // target up to "?", not decoded
  QByteArray query;    // target after "?", without it
  QByteArray version;  // "HTTP/1.1" or "HTTP/1.0"
  HttpHeaders headers;
  bool secure = false;  // arrived over TLS

  // The body: in memory (body), or spooled to disk (bodyFile, then body is empty).
  QByteArray body;
  std::shared_ptr<QTemporaryFile> bodyFile;
  qint64 bodySize = 0;
  bool chunked = false;  // the body came with chunked transfer coding

  QByteArray header(QByteArrayView name) const { return headerValue(headers, name); }
  QUrlQuery queryItems() const;
  // The whole body as bytes, read back from the spool file if need be; empty
  // for a body larger than kMaxWholeBody (the router refuses those before
  // such a handler runs). Large bodies go through openBody().
  QByteArray readBody() const;
  bool fitsWhole() const { return bodySize <= kMaxWholeBody; }
  // A reader positioned at the start of the body, wherever it is held.
  std::unique_ptr<QIODevice> openBody() const;
  // The body's urlencoded fields, parsed once however often they are asked
  // for (empty for a body that is not held whole).
  const FormBody& form() const;

  // The user behind the request's credential, as the server's gate resolved
  // it before the handler ran; 0 when the request presented none (a public
  // call made signed out).
  qint64 caller = 0;

 private:
  mutable std::shared_ptr<const FormBody> form_;
};

struct HttpResponse {
  int status = 200;
  HttpHeaders headers;  // sent in this order; Content-Length is added unless given
  QByteArray body;
  // When set, the body is streamed from this device instead of `body`. A device
  // with a known size is sent with Content-Length, a sequential one chunked.
  std::shared_ptr<QIODevice> bodyDevice;

  static HttpResponse json(QByteArray body, int status = 200);
  static HttpResponse text(QByteArray body, int status = 200);
  // Streams the file; 404 when it cannot be opened.
  static HttpResponse file(const QString& path, QByteArray contentType);
};

}  // namespace tixo::server
