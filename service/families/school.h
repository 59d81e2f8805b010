#pragma once
// The school-life family of the local service: meal articles (a small demo
// menu per day with the dishes' allergen numbers; each meal has its article
// row, and so its own article code, from its first read; photos stored by
// set_meal_article; its hearts, from the reactions family, filed under its
// article code), class timetables (a small fixed demo week for the classes
// 2-3 and 2-1), each teacher's own week of those classes' periods in her
// subject, and the text extraction of web pages, answered in a fixed small
// shape (a PDF's text is the records family's, families/records.h).
//
// Also the few request readers the school, schedule, reaction and role
// families share (school_wire).

#include "families/service_context.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace tixo::service {

bool registerSchoolFamily(ServiceContext& context, QString* error);

namespace school_wire {

// The JSON body of a request (gzip-unpacked when it starts with the gzip
// magic); a discarded value when it is not JSON.
Json jsonBody(const server::HttpRequest& request);

// A text member of a JSON body ("" when absent or not text).
QString text(const Json& object, const char* key);

// An answer of the "...Gzip" calls: gzip-compressed JSON.
void respondGzipJson(server::HttpExchange& exchange, const Json& value, int status = 200);

// The instant the service writes into records: UTC, "yyyy-MM-dd HH:mm:ss.zzzZ".
QString nowText();
qint64 nowMs();
// The text nowText() gives at that moment: a record stamped with both a text
// and a number takes them from one reading of the clock.
QString timeText(qint64 ms);

// A changed-since mark as clients send it (their wall-clock time,
// "yyyy-MM-dd HH:mm:ss.zzz", read in the mark zone; or any ISO-8601 text with
// a zone), in milliseconds since the epoch; nothing for the empty text or a
// text that is not a date.
std::optional<qint64> sinceMs(const QString& text);

// The zone of the clients' zone-less marks (the service's option; Asia/Seoul
// until it is set). The service's own clock and zone play no part.
void setMarkZone(const QTimeZone& zone);
QTimeZone markZone();

std::string utf8(const QString& text);

// The calling user that the gate resolved from the credential
// (families/callers.h), as the code text the records hold; the empty text
// for nobody (a public call made signed out).
QString callerCode(const server::HttpExchange& exchange);

// An actor field inside a body (a change entry's "editor", a note's
// "writerusercode"), which the gate does not read: true when it names
// somebody other than the caller. Empty, null and "null" name nobody: the
// caller acts.
bool namesSomeoneElse(const QString& value, const QString& caller);
// The same for a JSON member: a text or a whole number is read as a code;
// a missing or null member names nobody; anything else (an object, a list)
// counts as naming someone else.
bool namesSomeoneElse(const Json& object, const char* key, const QString& caller);

// Refuses such a field in the gate's shape: 403 {"error": "forbidden",
// "reason": "actor", "field": field}.
void refuseActor(server::HttpExchange& exchange, const char* field);
// And a form field that names the one who acts twice: 400 {"error":
// "bad_request", "reason": "repeated", "field": field}. True when refused.
bool refuseRepeated(server::HttpExchange& exchange, const char* field);

}  // namespace school_wire

}  // namespace tixo::service
