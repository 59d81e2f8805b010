#pragma once
// Small reading and writing helpers shared by the box records: typed reads
// that throw tixo::RecordError with the record, the key and the kind found,
// the date rules of the box records, and the JSON forms of text lists.

#include "foundation/date_time.h"
#include "foundation/json.h"
#include "foundation/json_view.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string_view>

namespace tixo::box::model::box_json {

// The name of a value's kind, for error texts.
const char* kindName(tixo::JsonType type);

// Throws tixo::RecordError: "<record>: <key> must be <expected>, got <kind>".
[[noreturn]] void fail(std::string_view record, std::string_view key, std::string_view expected,
                       tixo::JsonView got);
[[noreturn]] void fail(std::string_view record, std::string_view message);

// A string value, or a RecordError when the value is of any other kind
// (absent and null included).
QString requireText(tixo::JsonView map, std::string_view key, std::string_view record);
// A string value; the fallback when absent or null; RecordError otherwise.
QString textOrDefault(tixo::JsonView map, std::string_view key, const QString& fallback,
                      std::string_view record);
// A string or none (absent or null); RecordError for any other kind.
std::optional<QString> optionalText(tixo::JsonView map, std::string_view key, std::string_view record);
// A whole number that fits 64 bits; RecordError otherwise.
std::int64_t requireInteger(tixo::JsonView map, std::string_view key, std::string_view record);
// The same, with a fallback for absent or null.
std::int64_t integerOrDefault(tixo::JsonView map, std::string_view key, std::int64_t fallback,
                              std::string_view record);
// A boolean; RecordError otherwise.
bool requireBoolean(tixo::JsonView map, std::string_view key, std::string_view record);
// A list of texts: every element must be a string.
QStringList requireTextList(tixo::JsonView list, std::string_view key, std::string_view record);

// A box date: a string that the lenient ISO-8601 reader takes (a zone makes
// it UTC, none is local time), turned to local time. RecordError when the
// key is missing, not a string or does not parse.
tixo::DateTime requireLocalDate(tixo::JsonView map, std::string_view key, std::string_view record);

// JSON forms.
inline tixo::Json json(const QString& s) { return tixo::Json(s.toStdString()); }
tixo::Json json(const QStringList& list);
tixo::Json json(const QList<tixo::Json>& list);
inline tixo::Json json(const std::optional<QString>& s) { return s ? json(*s) : tixo::Json(); }

}  // namespace tixo::box::model::box_json
