#pragma once
// The request and answer values of the request frame.
//
// A request is what HttpClientWithTimeout::send sees: method, address,
// headers in the order they were set, and body bytes. An answer is the typed
// result every endpoint operation reads: status, headers (names in lower
// case, in arrival order), body bytes, and whether the frame made it up
// itself because the transport failed before a head arrived.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <stdexcept>

class QIODevice;

namespace tixo::api {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// Case-insensitive header lookup; the first match wins. Returns a null
// QByteArray when the header is absent.
QByteArray headerValue(const HeaderList& headers, QByteArrayView name);

// The map text form of a header list: "{Name: value, Other: value}".
QString headerMapText(const HeaderList& headers);

struct HttpRequest {
  QByteArray method = "GET";
  QUrl url;
  HeaderList headers;  // names compared without regard to case, sent in this order
  QByteArray body;
  // A body streamed from a device instead of `body` (uploads). The device must
  // be open for reading; it is kept alive by the request until the answer's head
  // has arrived or the request failed.
  std::shared_ptr<QIODevice> bodyDevice;
  // Called with (sent, total) while the body goes out; optional.
  std::function<void(qint64, qint64)> uploadProgress;
  // Not a call of the signed-in user (a link preview of a pasted address):
  // no login credential, even to the service's own address.
  bool withoutCredential = false;

  // Sets a header, replacing one with the same name (keeps its position).
  void setHeader(const QByteArray& name, const QByteArray& value);
  // The request's own text form: method, one blank, address.
  QString text() const;
};

struct HttpResult {
  int status = 0;
  HeaderList headers;  // names in lower case
  QByteArray body;
  bool synthetic = false;  // made by the frame after a transport failure
  // The request it answers (method and address; the body is not kept).
  QByteArray method;
  QUrl url;

  // Exactly 200 is success for the endpoint operations; 201 and 204 are not.
  bool ok() const { return status == 200; }
  QByteArray header(QByteArrayView name) const { return headerValue(headers, name); }
  // The body as text in the charset that "Content-Type" names, UTF-8 when it
  // names none or one that is not known here.
  QString text() const;
};

// A failure while the body of a real answer was streaming (the connection
// dropped after the head). The frame does not turn it into a synthetic answer:
// it reaches the operation, and through it the caller, as this error.
class HttpTransferError : public std::runtime_error {
 public:
  explicit HttpTransferError(const QString& message);
};

// A 200 answer that is not JSON, or not of the shape the operation reads.
// The frame does not catch it: it reaches the operation's caller.
class HttpAnswerError : public std::runtime_error {
 public:
  explicit HttpAnswerError(const QString& message);
};

}  // namespace tixo::api
