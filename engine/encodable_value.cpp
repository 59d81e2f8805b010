#include "engine/encodable_value.h"

#include <cstdio>
#include <functional>
#include <type_traits>

namespace tixo::engine {

namespace {

std::size_t mix(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

std::size_t hashDouble(double d) { return std::hash<double>{}(d == 0 ? 0.0 : d); }

std::size_t hashText(std::string_view text) {
  // The variant index of std::string, so that a string key and its text hash alike.
  return mix(5, std::hash<std::string_view>{}(text));
}

template <typename T>
std::size_t hashNumbers(std::size_t seed, const std::vector<T>& numbers) {
  for (const T& n : numbers) {
    if constexpr (std::is_floating_point_v<T>) {
      seed = mix(seed, hashDouble(double(n)));
    } else {
      seed = mix(seed, std::hash<T>{}(n));
    }
  }
  return seed;
}

struct Hasher {
  std::size_t operator()(std::monostate) const { return 0; }
  std::size_t operator()(bool b) const { return mix(1, b ? 1 : 0); }
  std::size_t operator()(std::int32_t i) const { return mix(2, std::hash<std::int32_t>{}(i)); }
  std::size_t operator()(std::int64_t i) const { return mix(3, std::hash<std::int64_t>{}(i)); }
  std::size_t operator()(double d) const { return mix(4, hashDouble(d)); }
  std::size_t operator()(const std::string& s) const { return hashText(s); }
  std::size_t operator()(const std::vector<std::uint8_t>& v) const { return hashNumbers(6, v); }
  std::size_t operator()(const std::vector<std::int32_t>& v) const { return hashNumbers(7, v); }
  std::size_t operator()(const std::vector<std::int64_t>& v) const { return hashNumbers(8, v); }
  std::size_t operator()(const std::vector<float>& v) const { return hashNumbers(9, v); }
  std::size_t operator()(const std::vector<double>& v) const { return hashNumbers(10, v); }
  std::size_t operator()(const EncodableList& list) const {
    std::size_t seed = 11;
    for (const auto& item : list) seed = mix(seed, hashOf(item));
    return seed;
  }
  std::size_t operator()(const EncodableMap& map) const {
    // Member order does not count for equality, so it may not count here.
    std::size_t sum = 0;
    for (std::size_t i = 0; i < map.size(); ++i) sum += mix(hashOf(map.keyAt(i)), hashOf(map.valueAt(i)));
    return mix(12, sum);
  }
};

}  // namespace

std::size_t hashOf(const EncodableValue& value) {
  return std::visit(Hasher{}, static_cast<const EncodableVariant&>(value));
}

EncodableMap::EncodableMap(const EncodableMap& other)
    : keys_(other.keys_),
      values_(other.values_),
      index_(other.index_ ? std::make_unique<Index>(*other.index_) : nullptr) {}

EncodableMap& EncodableMap::operator=(const EncodableMap& other) {
  if (this != &other) {
    keys_ = other.keys_;
    values_ = other.values_;
    index_ = other.index_ ? std::make_unique<Index>(*other.index_) : nullptr;
  }
  return *this;
}

EncodableMap::~EncodableMap() = default;

std::size_t EncodableMap::position(const EncodableValue& key, std::size_t hash) const {
  if (!index_) {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (keys_[i] == key) return i;
    }
    return keys_.size();
  }
  const std::size_t mask = index_->table.size() - 1;
  for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
    const std::uint32_t entry = index_->table[s];
    if (entry == 0) return keys_.size();
    const std::size_t at = entry - 1;
    if (index_->hashes[at] == hash && keys_[at] == key) return at;
  }
}

std::size_t EncodableMap::position(std::string_view key) const {
  if (!index_) {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (const auto* s = keys_[i].getIf<std::string>(); s && *s == key) return i;
    }
    return keys_.size();
  }
  const std::size_t hash = hashText(key);
  const std::size_t mask = index_->table.size() - 1;
  for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
    const std::uint32_t entry = index_->table[s];
    if (entry == 0) return keys_.size();
    const std::size_t at = entry - 1;
    if (index_->hashes[at] != hash) continue;
    if (const auto* text = keys_[at].getIf<std::string>(); text && *text == key) return at;
  }
}

void EncodableMap::index(std::size_t at, std::size_t hash) {
  const std::size_t mask = index_->table.size() - 1;
  std::size_t s = hash & mask;
  while (index_->table[s] != 0) s = (s + 1) & mask;
  index_->table[s] = std::uint32_t(at + 1);
}

void EncodableMap::rebuildIndex() {
  if (!index_) index_ = std::make_unique<Index>();
  std::size_t capacity = 2 * kIndexedFrom;
  while (capacity < 2 * keys_.size()) capacity *= 2;
  index_->table.assign(capacity, 0);
  if (index_->hashes.size() != keys_.size()) {
    index_->hashes.clear();
    index_->hashes.reserve(keys_.size());
    for (const auto& key : keys_) index_->hashes.push_back(hashOf(key));
  }
  for (std::size_t i = 0; i < keys_.size(); ++i) index(i, index_->hashes[i]);
}

void EncodableMap::set(EncodableValue key, EncodableValue value) {
  const std::size_t hash = !index_ && keys_.size() + 1 < kIndexedFrom ? 0 : hashOf(key);
  const std::size_t at = position(key, hash);
  if (at < keys_.size()) {
    values_[at] = std::move(value);
    return;
  }
  keys_.push_back(std::move(key));
  values_.push_back(std::move(value));
  if (!index_) {
    if (keys_.size() >= kIndexedFrom) rebuildIndex();
    return;
  }
  index_->hashes.push_back(hash);
  if (2 * keys_.size() > index_->table.size()) {
    rebuildIndex();
  } else {
    index(keys_.size() - 1, hash);
  }
}

const EncodableValue* EncodableMap::find(const EncodableValue& key) const {
  const std::size_t at = position(key, index_ ? hashOf(key) : 0);
  return at < keys_.size() ? &values_[at] : nullptr;
}

const EncodableValue* EncodableMap::find(std::string_view key) const {
  const std::size_t at = position(key);
  return at < keys_.size() ? &values_[at] : nullptr;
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
