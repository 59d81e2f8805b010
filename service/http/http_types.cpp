/*
 * Holds what requests and responses share: header lookup regardless of case, reason phrases,
 * access to the body and ready-made answers. A request body lies in memory or in a file, and
 * readBody(), openBody() and form() hide which. The response makers set no Content-Length; the
 * exchange adds the framing when it sends them.
 */
#include "http/http_types.h"

#include <QBuffer>
#include <QFile>

namespace tixo::server {

// The first match wins when a header is repeated. A missing header and an empty one look alike
// here; hasHeader() tells them apart.
QByteArray headerValue(const HttpHeaders& headers, QByteArrayView name) {
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

bool hasHeader(const HttpHeaders& headers, QByteArrayView name) {
  for (const auto& header : headers) {
    if (header.first.compare(name, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

QByteArray reasonPhrase(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 101:
      return "Switching Protocols";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 204:
      return "No Content";
    case 206:
      return "Partial Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 411:
      return "Length Required";
    case 413:
      return "Content Too Large";
    case 415:
      return "Unsupported Media Type";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    case 505:
      return "HTTP Version Not Supported";
    default:
      // A status not listed, such as 418, still gets a phrase, so the status line keeps its three
      // parts.
      return "Unknown";
  }
}

QUrlQuery HttpRequest::queryItems() const { return QUrlQuery(QString::fromUtf8(query)); }

QByteArray HttpRequest::readBody() const {
  if (!bodyFile) return body;
  // An empty result can mean an empty body, one that fitsWhole() rules out or a file that does not
  // open. openBody() has no such size check and reports a failed open as null.
  if (!fitsWhole()) return {};
  QFile file(bodyFile->fileName());
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

std::unique_ptr<QIODevice> HttpRequest::openBody() const {
  if (bodyFile) {
    // Opens the file anew by name, so each caller reads from the start and leaves the position of
    // bodyFile alone.
    auto file = std::make_unique<QFile>(bodyFile->fileName());
    if (!file->open(QIODevice::ReadOnly)) return nullptr;
    return file;
  }
  auto buffer = std::make_unique<QBuffer>();
  // The data has to be set before open(), as QBuffer ignores setData() on an open buffer.
  buffer->setData(body);
  buffer->open(QIODevice::ReadOnly);
  return buffer;
}

HttpResponse HttpResponse::json(QByteArray body, int status) {
  HttpResponse response;
  response.status = status;
  response.headers = {{"Content-Type", "application/json; charset=utf-8"}};
  response.body = std::move(body);
  return response;
}

HttpResponse HttpResponse::text(QByteArray body, int status) {
  HttpResponse response;
  response.status = status;
  response.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
  response.body = std::move(body);
  return response;
}

HttpResponse HttpResponse::file(const QString& path, QByteArray contentType) {
  auto device = std::make_shared<QFile>(path);
  // Opening now, before any head is sent, is what lets an unreadable file still become a 404.
  if (!device->open(QIODevice::ReadOnly)) return json(R"({"error": "not_found"})", 404);
  HttpResponse response;
  response.headers = {{"Content-Type", std::move(contentType)}};
  response.bodyDevice = std::move(device);
  return response;
}

const FormBody& HttpRequest::form() const {
  // Parsed on first use and then kept, so a later change to the body does not show in the form. A
  // body that fitsWhole() rules out gives an empty form, which is kept as well.
  if (!form_)
    form_ = std::make_shared<const FormBody>(fitsWhole() ? FormBody::parse(readBody()) : FormBody());
  return *form_;
}

}  // namespace tixo::server
