#include "models/user_json_read.h"

#include <string>

namespace tixo::user_json_read {

void fail(std::string_view record, std::string_view key, std::string_view what) {
  std::string message;
  message.reserve(record.size() + key.size() + what.size() + 6);
  message.append(record).append(": \"").append(key).append("\" ").append(what);
  throw RecordError(message);
}

QString textOrNull(std::string_view record, JsonView map, std::string_view key, const QString& fallback) {
  const JsonView v = map[key];
  switch (v.type()) {
    case JsonType::String:
      return v.string();
    case JsonType::Absent:
    case JsonType::Null:
      return fallback;
    default:
      fail(record, key, "is not a text");
  }
}

QString requiredText(std::string_view record, JsonView map, std::string_view key) {
  const JsonView v = map[key];
  if (!v.isString()) fail(record, key, v.isAbsent() ? "is missing" : "is not a text");
  return v.string();
}

QStringList codeList(std::string_view record, JsonView map, std::string_view key) {
  const JsonView v = map[key];
  if (v.isNullOrAbsent()) return {};
  if (!v.isList()) fail(record, key, "is not a list");
  QStringList out;
  out.reserve(qsizetype(v.size()));
  for (JsonView element : v.items()) out.push_back(element.text());
  return out;
}

bool isNumberOne(JsonView value) noexcept {
  if (value.isInteger()) return value.toInteger(0) == 1 && !value.isBigInteger();
  if (value.isFloat()) return value.toNumber(0) == 1.0;
  return false;
}

Json toJson(const QStringList& list) {
  Json out = Json::array();
  for (const QString& s : list) out.push_back(s.toStdString());
  return out;
}

}  // namespace tixo::user_json_read
