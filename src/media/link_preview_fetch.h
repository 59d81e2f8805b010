#pragma once
// One page request of a link preview: a GET with one of the browser-like
// header sets, redirects followed as a browser would, and the whole exchange
// (head, redirects and body) bounded in time and size.

#include "api/http_types.h"
#include "foundation/clock.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace tixo::foundation::lib_veko_data_web {

// A page that does not answer in this time is given up (each request of a
// preview on its own).
inline constexpr tixo::Millis kPreviewRequestTimeout{5000};
// Redirects followed per request before it fails, as common HTTP clients do.
inline constexpr int kPreviewMaxRedirects = 5;
// The most of a page body read (after undoing gzip or deflate): the tags a
// preview reads sit in the head, and a hostile page must not fill memory.
inline constexpr qsizetype kPreviewMaxPageBytes = 2 * 1024 * 1024;

// The four header sets: A for the HTTPS and the HTTP request, B for the first
// and second extra request, C (B with a crawler's user agent) for the third
// and D (a bare user agent) for the fourth.
enum class PreviewHeaderSet { A, B, C, D };
tixo::api::HeaderList previewHeaders(PreviewHeaderSet set);

// The settings keys of the two header values that are settings, and their
// defaults.
inline constexpr char kRefererSettingKey[] = "linkPreviewReferer";
inline constexpr char kDefaultReferer[] = "https://www.google.com/";
inline constexpr char kCrawlerAgentSettingKey[] = "linkPreviewCrawlerUserAgent";
inline constexpr char kDefaultCrawlerAgent[] =
    "Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)";

struct PreviewAnswer {
  int status = 0;
  tixo::api::HeaderList headers;  // names in lower case
  QByteArray body;                // content-decoded when gzip or deflate, at most kPreviewMaxPageBytes
  bool truncated = false;         // the body was longer than the bound
};

// A request that gave no answer. The kind names what failed, as the log
// lines show it.
class PreviewFetchError : public std::runtime_error {
 public:
  enum class Kind { Socket, Http, Format, Handshake, Unknown };
  PreviewFetchError(Kind kind, const QString& message);
  Kind kind() const { return kind_; }
  // "SocketException: ", "HttpException: ", "FormatException: ",
  // "HandshakeException: " or "Unknown exception: " (time-outs included).
  QString logPrefix() const;

 private:
  Kind kind_;
};

// GETs the address with the header set. Throws PreviewFetchError when the
// address is not an http(s) address, when no answer arrives within
// kPreviewRequestTimeout (head, redirects and body together), on a transport
// failure, or when more than kPreviewMaxRedirects redirects follow each other.
QCoro::Task<PreviewAnswer> fetchPreviewPage(QString address, PreviewHeaderSet set);

// Undoes a "gzip", "x-gzip" or "deflate" content encoding, keeping at most
// `limit` bytes; other encodings, and bodies that do not unpack, stay as they
// are (a page that stays encoded yields no tags). Sets *truncated when the
// unpacked body was cut at the limit.
QByteArray undoContentEncoding(const QByteArray& body, const QByteArray& encoding, qsizetype limit,
                               bool* truncated);

}  // namespace tixo::foundation::lib_veko_data_web
