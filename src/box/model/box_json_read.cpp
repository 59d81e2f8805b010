/*
 * Reads typed values out of JSON maps for the box records and turns lists back into JSON arrays.
 * Each reader looks up its value, checks the kind and hands a mismatch to fail, which throws, so
 * the conversion after a check runs only on the right kind. The record and key arguments serve to
 * tell in the error text where the bad value stood.
 */
#include "box/model/box_json_read.h"

#include "models/record_error.h"

#include <string>

namespace tixo::box::model::box_json {

const char* kindName(tixo::JsonType type) {
  switch (type) {
    case tixo::JsonType::Absent:
      return "nothing";
    case tixo::JsonType::Null:
      return "null";
    case tixo::JsonType::Boolean:
      return "bool";
    case tixo::JsonType::Integer:
      return "int";
    case tixo::JsonType::Float:
      return "double";
    case tixo::JsonType::String:
      return "String";
    case tixo::JsonType::List:
      return "List";
    case tixo::JsonType::Map:
      return "Map";
  }
  // Reached only by a value that matches none of the cases above.
  return "unknown";
}

// Example: record Box, key title and an integer found where a text is expected give: Box: "title"
// must be a text, got int.
void fail(std::string_view record, std::string_view key, std::string_view expected, tixo::JsonView got) {
  std::string message(record);
  message += ": \"";
  message += key;
  message += "\" must be ";
  message += expected;
  message += ", got ";
  message += kindName(got.type());
  throw tixo::RecordError(message);
}

void fail(std::string_view record, std::string_view message) {
  std::string text(record);
  text += ": ";
  text += message;
  throw tixo::RecordError(text);
}

QString requireText(tixo::JsonView map, std::string_view key, std::string_view record) {
  const tixo::JsonView v = map[key];
  if (!v.isString()) fail(record, key, "a text", v);
  return v.string();
}

QString textOrDefault(tixo::JsonView map, std::string_view key, const QString& fallback,
                      std::string_view record) {
  const tixo::JsonView v = map[key];
  // Absent and null are treated alike here, while an empty string is a text and is returned as it
  // is, not replaced by the fallback.
  if (v.isNullOrAbsent()) return fallback;
  if (!v.isString()) fail(record, key, "a text", v);
  return v.string();
}

std::optional<QString> optionalText(tixo::JsonView map, std::string_view key, std::string_view record) {
  const tixo::JsonView v = map[key];
  if (v.isNullOrAbsent()) return std::nullopt;
  if (!v.isString()) fail(record, key, "a text or null", v);
  return v.string();
}

std::int64_t requireInteger(tixo::JsonView map, std::string_view key, std::string_view record) {
  const tixo::JsonView v = map[key];
  if (!v.isInteger() || v.isBigInteger()) fail(record, key, "an integer", v);
  // The 0 is no default for a missing number: absent and null have already thrown above.
  return v.toInteger(0);
}

std::int64_t integerOrDefault(tixo::JsonView map, std::string_view key, std::int64_t fallback,
                              std::string_view record) {
  const tixo::JsonView v = map[key];
  if (v.isNullOrAbsent()) return fallback;
  if (!v.isInteger() || v.isBigInteger()) fail(record, key, "an integer", v);
  return v.toInteger(fallback);
}

bool requireBoolean(tixo::JsonView map, std::string_view key, std::string_view record) {
  const tixo::JsonView v = map[key];
  // Numbers and words such as "true" are not converted; they fail like any other kind.
  if (!v.isBoolean()) fail(record, key, "a bool", v);
  return v.toBoolean(false);
}

// Takes the list itself, not the map that holds it, so the key is used only in the error text. The
// kind named there is that of the first element that is not a string. Order and duplicates are
// kept.
QStringList requireTextList(tixo::JsonView list, std::string_view key, std::string_view record) {
  QStringList out;
  out.reserve(qsizetype(list.size()));
  for (tixo::JsonView item : list.items()) {
    if (!item.isString()) fail(record, key, "a list of texts", item);
    out << item.string();
  }
  return out;
}

tixo::DateTime requireLocalDate(tixo::JsonView map, std::string_view key, std::string_view record) {
  const tixo::JsonView v = map[key];
  if (!v.isString()) fail(record, key, "a date text", v);
  const std::optional<tixo::DateTime> parsed = tixo::DateTime::tryParse(v.stringView());
  // This form of fail adds no quotes, so the key is quoted by hand, and the unparsed text is added
  // to show what was found.
  if (!parsed) fail(record, std::string("\"") + std::string(key) + "\" is not a date: " + v.textUtf8());
  return parsed->toLocal();
}

// An empty list becomes an empty array, not null.
tixo::Json json(const QStringList& list) {
  tixo::Json out = tixo::Json::array();
  for (const QString& s : list) out.push_back(s.toStdString());
  return out;
}

tixo::Json json(const QList<tixo::Json>& list) {
  tixo::Json out = tixo::Json::array();
  for (const tixo::Json& j : list) out.push_back(j);
  return out;
}

}  // namespace tixo::box::model::box_json
