#pragma once
// Reading and writing helpers of the user record, shared with the small
// records and the reactions of this folder: the "must be text" reads that
// fail the record, and QString to JSON conversions.

#include "foundation/json.h"
#include "foundation/json_view.h"
#include "models/record_error.h"

#include <QString>
#include <QStringList>

#include <string_view>

namespace tixo::user_json_read {

// "<record>: \"<key>\" <what>" as the text of a RecordError.
[[noreturn]] void fail(std::string_view record, std::string_view key, std::string_view what);

// A member that must be text when present: a string gives itself, an
// absent or null member gives fallback, anything else fails the record.
QString textOrNull(std::string_view record, JsonView map, std::string_view key,
                   const QString& fallback = QString());

// A member that must be a string (present, not null).
QString requiredText(std::string_view record, JsonView map, std::string_view key);

// A member that must be a JSON list when present and not null; each element
// becomes its text form. Absent or null gives an empty list. A JSON text of a
// list is not a list here.
QStringList codeList(std::string_view record, JsonView map, std::string_view key);

// The value is the number 1 (1 or 1.0; true is not a number).
bool isNumberOne(JsonView value) noexcept;

inline Json toJson(const QString& s) { return Json(s.toStdString()); }
Json toJson(const QStringList& list);

}  // namespace tixo::user_json_read
