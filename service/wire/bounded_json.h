#pragma once
// JSON read from requests and relay messages, bounded by what building it
// costs. A few bytes of text can stand for far more memory once built (an
// array of arrays costs tens of bytes a bracket), and a gzip body unpacks to
// a thousand times its size: so the unpacked text counts against the body
// cap, and the value is measured in one pass that builds nothing before it
// is built, within the same cap.

#include "http/http_types.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace tixo::service::wire {

using Json = nlohmann::ordered_json;

// What the service lets one value cost once built, about: the body cap.
inline constexpr qint64 kMaxJsonCost = server::kMaxWholeBody;

// The memory a value of the text would take once built (nodes, containers,
// texts and keys, with their allocations), counted without building it;
// nothing when the text is no JSON or the count passes budget (counting
// stops there).
std::optional<qint64> buildCost(std::string_view text, qint64 budget = kMaxJsonCost);

// The value of the text; discarded when it is no JSON or would cost more
// than the budget.
Json parse(std::string_view text, qint64 budget = kMaxJsonCost);
Json parse(const QString& text, qint64 budget = kMaxJsonCost);

// A request body's text, gzip-unpacked when it came packed (to at most the
// body cap); nothing when it is not held whole or does not unpack.
std::optional<QByteArray> bodyText(const server::HttpRequest& request);

// The JSON value of a request body, gzip-compressed or not (unpacked to at
// most the body cap); nothing when it is no JSON, too large or too costly.
std::optional<Json> body(const server::HttpRequest& request);

}  // namespace tixo::service::wire
