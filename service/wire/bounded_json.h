#pragma once
// JSON read from requests, relay messages and the service's own state,
// bounded by what building it costs. A few bytes of text can stand for far
// more memory once built (an array of arrays costs tens of bytes a
// bracket), and a gzip body unpacks to a thousand times its size: so the
// unpacked text counts against the body cap, and the value is measured in
// one pass that builds nothing before it is built, within the same cap.
// Nesting is bounded too: copying, comparing and writing a value go as deep
// as it does, on the service's one stack.
//
// What a family stores it reads back with the same reader: a JSON text it
// keeps inside a record (a box's "properties", a message's attachment
// lists) within kKeptText, checked when it is stored, and the records
// within kStoredRecord, the bounds of the request they were stored from (a
// box's and an answer's within their own, box_rights.h).

#include "http/http_types.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tixo::service::wire {

using Json = nlohmann::ordered_json;

// What the service lets one value cost once built, about: the body cap.
inline constexpr qint64 kMaxJsonCost = server::kMaxWholeBody;
// How deep the lists and objects of a request's value may nest. The
// deepest record the demonstration stores nests six levels (an answer's
// entries in its record).
inline constexpr int kMaxJsonDepth = 64;

// The bounds of one text: its length in bytes (UTF-8), what its value
// costs once built (buildCost), and how deep its lists and objects nest.
struct JsonBounds {
  qint64 bytes;
  qint64 cost;
  int depth;
};

// A request's value, and a record a family stores from one.
inline constexpr JsonBounds kRequestJson{server::kMaxWholeBody, kMaxJsonCost, kMaxJsonDepth};
inline constexpr JsonBounds kStoredRecord = kRequestJson;
// A JSON text kept as text inside a record and read again at later
// requests. The largest the demonstration stores is a box's properties of
// 164 bytes (about 1.7 KB built, three levels); a box sent to a whole
// school of 5,000 members with ten-digit codes takes about 65 KB. A quarter
// of a MiB of text, 4 MiB built and 16 levels leave that four times over.
inline constexpr JsonBounds kKeptText{qint64(256) << 10, qint64(4) << 20, 16};

// The memory a value of the text would take once built (nodes, containers,
// texts and keys, with their allocations), counted without building it;
// nothing when the text is no JSON or the count passes budget (counting
// stops there), or the value nests deeper than kMaxJsonDepth.
std::optional<qint64> buildCost(std::string_view text, qint64 budget = kMaxJsonCost);
// The same within all three bounds.
std::optional<qint64> buildCost(std::string_view text, const JsonBounds& bounds);

// The value of the text; discarded when it is no JSON or would cost more
// than the budget (or nest deeper than kMaxJsonDepth).
Json parse(std::string_view text, qint64 budget = kMaxJsonCost);
Json parse(const QString& text, qint64 budget = kMaxJsonCost);
// The value of the text; discarded when it is no JSON or passes a bound.
Json parse(std::string_view text, const JsonBounds& bounds);
Json parse(const QString& text, const JsonBounds& bounds);

// The text a value is stored as, when it reads back within the bounds;
// nothing when it does not.
std::optional<std::string> storedText(const Json& value, const JsonBounds& bounds = kStoredRecord);

// A request body's text, gzip-unpacked when it came packed (to at most the
// body cap); nothing when it is not held whole or does not unpack.
std::optional<QByteArray> bodyText(const server::HttpRequest& request);

// The JSON value of a request body, gzip-compressed or not (unpacked to at
// most the body cap); nothing when it is no JSON, too large or too costly.
std::optional<Json> body(const server::HttpRequest& request);

}  // namespace tixo::service::wire
