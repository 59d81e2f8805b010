// Writing viewed values: the JSON view's half of foundation/json_write.h,
// kept apart so that the writer of held values needs no view (the local
// service compiles that half alone).

#include "foundation/json_write.h"

#include <cmath>

namespace tixo {

namespace {

void appendFiniteOrNull(std::string& out, double d) {
  // JSON has no spelling for NaN or the infinities.
  if (std::isfinite(d)) {
    appendDoubleText(out, d);
  } else {
    out += "null";
  }
}

}  // namespace

void appendJsonText(std::string& out, const JsonView& value) {
  switch (value.type()) {
    case JsonType::Map: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.members()) {
        if (!first) out += ',';
        first = false;
        appendJsonString(out, key);
        out += ':';
        appendJsonText(out, member);
      }
      out += '}';
      return;
    }
    case JsonType::List: {
      out += '[';
      bool first = true;
      for (const JsonView item : value.items()) {
        if (!first) out += ',';
        first = false;
        appendJsonText(out, item);
      }
      out += ']';
      return;
    }
    case JsonType::String:
      appendJsonString(out, value.stringView());
      return;
    case JsonType::Boolean:
      out += value.toBoolean() ? "true" : "false";
      return;
    case JsonType::Integer:
      out += value.textUtf8();
      return;  // digits, also beyond 64 bits
    case JsonType::Float:
      appendFiniteOrNull(out, value.toNumber());
      return;
    case JsonType::Null:
    case JsonType::Absent:
      out += "null";
      return;
  }
  out += "null";
}

std::string jsonText(const JsonView& value) {
  std::string out;
  appendJsonText(out, value);
  return out;
}

}  // namespace tixo
