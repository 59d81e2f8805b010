#pragma once
// Helpers shared by the client classes: the changed-since date conversion and
// the gzip answer reader of the box, chat and schedule clients.

#include "api/http_types.h"
#include "foundation/json_view.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tixo::api::http_helper_utils {

// An ISO-8601 date or date-time (basic or extended, optional time, fraction
// and zone; a blank may stand for the "T"; no zone means local time) written
// in the machine's local time as "yyyy-MM-dd HH:mm:ss.mmm", plus three more
// digits when the microseconds are not zero, without a zone. The empty text
// when it does not parse. Never fails.
QString syncServerTimeZone(const QString& text);

// The first steps of the gzip answer readers: the body unpacked when it starts with
// the gzip magic (the Content-Encoding header is not consulted; at most
// maxUnpackedAnswerBytes()), else kept as it is, then checked to be strict
// UTF-8 whatever charset the answer declares. The bytes stay UTF-8 (an
// initial byte order mark dropped): a large answer is never held as UTF-16.
struct UnpackedAnswer {
  std::optional<QByteArray> utf8;
  QString error;  // why it failed, when there are no bytes
};
UnpackedAnswer unpackGzipAnswer(const QByteArray& body);

// The gzip answer reader of the box, chat and schedule clients: unpacks as
// above and parses the text as JSON, both on a worker thread, so that a large
// answer never holds up the window. On any failure it prints
// "❌ 응답 디코딩 실패: " and the reason on the console only (the debug
// report does not see it) and gives nothing.
QCoro::Task<std::optional<JsonDocument>> decodeGzipResponse(HttpResult answer);

// The same reader, with the failure line on the general debug channel so that
// it reaches the debug report (HttpHelper's gzip reads use this one).
QCoro::Task<std::optional<JsonDocument>> decodeGzipResponseLogged(HttpResult answer);

// A line on standard output only, never offered to the debug report, and
// written whatever the channel flags say (the platform's plain print).
void consolePrint(const QString& line);

}  // namespace tixo::api::http_helper_utils
