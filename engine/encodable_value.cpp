#include "engine/encodable_value.h"

#include <cstdio>

namespace tixo::engine {

void EncodableMap::set(EncodableValue key, EncodableValue value) {
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == key) {
      values_[i] = std::move(value);
      return;
    }
  }
  keys_.push_back(std::move(key));
  values_.push_back(std::move(value));
}

const EncodableValue* EncodableMap::find(const EncodableValue& key) const {
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == key) return &values_[i];
  }
  return nullptr;
}

const EncodableValue* EncodableMap::find(std::string_view key) const {
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (const auto* s = keys_[i].getIf<std::string>(); s && *s == key) return &values_[i];
  }
  return nullptr;
}

bool EncodableMap::operator==(const EncodableMap& other) const {
  if (size() != other.size()) return false;
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    const EncodableValue* theirs = other.find(keys_[i]);
    if (!theirs || !(*theirs == values_[i])) return false;
  }
  return true;
}

std::int64_t EncodableValue::integerOr(std::int64_t fallback) const {
  if (const auto* i = getIf<std::int32_t>()) return *i;
  if (const auto* l = getIf<std::int64_t>()) return *l;
  return fallback;
}

std::string EncodableValue::stringOr(std::string_view fallback) const {
  if (const auto* s = getIf<std::string>()) return *s;
  return std::string(fallback);
}

namespace {

std::string numberText(double d) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.17g", d);
  return buffer;
}

template <typename T>
std::string describeNumbers(const std::vector<T>& numbers) {
  std::string out = "[";
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i) out += ", ";
    if constexpr (std::is_floating_point_v<T>) {
      out += numberText(double(numbers[i]));
    } else {
      out += std::to_string(numbers[i]);
    }
  }
  return out + "]";
}

struct Describer {
  std::string operator()(std::monostate) const { return "null"; }
  std::string operator()(bool b) const { return b ? "true" : "false"; }
  std::string operator()(std::int32_t i) const { return std::to_string(i); }
  std::string operator()(std::int64_t i) const { return std::to_string(i); }
  std::string operator()(double d) const { return numberText(d); }
  std::string operator()(const std::string& s) const { return s; }
  template <typename T>
  std::string operator()(const std::vector<T>& numbers) const {
    return describeNumbers(numbers);
  }
  std::string operator()(const EncodableList& list) const {
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i) out += ", ";
      out += describe(list[i]);
    }
    return out + "]";
  }
  std::string operator()(const EncodableMap& map) const {
    std::string out = "{";
    for (std::size_t i = 0; i < map.size(); ++i) {
      if (i) out += ", ";
      out += describe(map.keyAt(i)) + ": " + describe(map.valueAt(i));
    }
    return out + "}";
  }
};

}  // namespace

std::string describe(const EncodableValue& value) {
  return std::visit(Describer{}, static_cast<const EncodableVariant&>(value));
}

}  // namespace tixo::engine
