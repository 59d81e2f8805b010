#pragma once
// Writing JSON and the text form of values.
//
// jsonText() is the one way to turn a tixo::Json into wire or stored text:
// compact, member order kept, and floats in the form of doubleText() below
// (57.0, 0.1, 1e-7, 1e+21; nlohmann's own dump would give 1e-07), which
// matters because peers and hashes see these texts byte for byte. It
// never throws: invalid UTF-8 in a held string is written as U+FFFD and a
// non-finite float as null. Never use Qt's QJson for such texts: it sorts keys.
//
// valueText() is the text form records use when they read a value "as text":
// "null" for null or absent, a string as it is, integers as digits, floats as
// above, "true"/"false", lists and maps as their compact JSON text.

#include "foundation/json.h"
#include "foundation/json_view.h"

#include <QString>

#include <string>
#include <string_view>

namespace tixo {

// Compact JSON text of a value.
std::string jsonText(const Json& value);
void appendJsonText(std::string& out, const Json& value);
// Compact JSON text of a viewed value (absent writes as null).
std::string jsonText(const JsonView& value);
void appendJsonText(std::string& out, const JsonView& value);

// The text form of a value.
QString valueText(const Json& value);
std::string valueTextUtf8(const Json& value);
// The text form of a member of an object; "null" when absent (or when value
// is not an object).
QString valueText(const Json& object, std::string_view key);
inline QString valueText(const JsonView& value) { return value.text(); }

// A double's text: the fewest digits that read back to the same double;
// plain notation from 1e-6 up to below 1e21, whole numbers with ".0"
// ("57.0", "0.000001", "100000000000000000000.0"), exponent notation with
// a signed exponent outside it ("1e-7", "1.5e+21"); "NaN", "Infinity",
// "-Infinity"; "-0.0".
std::string doubleText(double value);
void appendDoubleText(std::string& out, double value);

// A JSON string literal (quotes and escapes; invalid UTF-8 as U+FFFD).
void appendJsonString(std::string& out, std::string_view utf8);

// Appends utf8 to out with every ill-formed sequence replaced by U+FFFD (one
// per maximal ill-formed subpart, as UTF-8 decoders conventionally do).
void appendValidUtf8(std::string& out, std::string_view utf8);
bool isValidUtf8(std::string_view utf8) noexcept;

}  // namespace tixo
