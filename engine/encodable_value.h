#pragma once
// The values that travel on method channels: what the standard message codec
// can encode. Plain C++ (no Qt), so that every host and the application code
// share one vocabulary.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tixo::engine {

class EncodableValue;
using EncodableList = std::vector<EncodableValue>;

// A map that keeps its members in insertion order, so that an encoded map
// decodes back to the same bytes. Keys are compared by value. Small maps are
// searched in order; past kIndexedFrom members a hash index of the keys
// makes each look-up and insertion constant time, so decoding a map of many
// keys stays linear. The index hashes under a key drawn once per process,
// so a sender cannot pick keys that pile up in one run of slots; keys that
// equal nothing, not even themselves (NaN), are kept but never indexed.
class EncodableMap {
 public:
  EncodableMap() = default;
  EncodableMap(std::initializer_list<std::pair<EncodableValue, EncodableValue>> entries);
  EncodableMap(const EncodableMap& other);
  EncodableMap& operator=(const EncodableMap& other);
  EncodableMap(EncodableMap&&) noexcept = default;
  EncodableMap& operator=(EncodableMap&&) noexcept = default;
  ~EncodableMap();

  // Defined below EncodableValue: a vector of an incomplete type cannot be
  // measured or indexed yet.
  std::size_t size() const;
  bool empty() const;

  // Room for that many members, the index included, so that filling the
  // map up to there moves nothing and never rebuilds the index.
  void reserve(std::size_t members);
  // Inserts or replaces; a replaced key keeps its place.
  void set(EncodableValue key, EncodableValue value);
  // The map that setting each key to its value in turn gives (the two
  // lists of one length), built with its index in one pass in slot order.
  static EncodableMap fromMembers(std::vector<EncodableValue> keys, std::vector<EncodableValue> values);
  // nullptr when the key is absent.
  const EncodableValue* find(const EncodableValue& key) const;
  const EncodableValue* find(std::string_view key) const;
  const EncodableValue* find(const char* key) const { return find(std::string_view(key)); }

  const EncodableValue& keyAt(std::size_t i) const;
  const EncodableValue& valueAt(std::size_t i) const;

  // Equal when both hold the same keys with equal values, in any order.
  bool operator==(const EncodableMap& other) const;

  static constexpr std::size_t kIndexedFrom = 16;

 private:
  // Open addressing; a slot holds the member's position + 1 (0: empty) and
  // 32 bits of its key's hash, which choose the slot and tell most keys of
  // one run apart without reading them (a probe touches one slot, not the
  // members), and let the index grow without hashing any key again. Its
  // size is a power of two, at least twice the member count. Held apart so
  // that a map (and so every value) stays small.
  struct Slot {
    std::uint32_t at = 0;
    std::uint32_t hash = 0;
  };
  using Index = std::vector<Slot>;

  // Position of the key, or size() when absent.
  std::size_t position(const EncodableValue& key, std::uint32_t hash) const;
  std::size_t position(std::string_view key) const;
  void index(std::size_t at, std::uint32_t hash);
  // A new index with room for that many members, every findable key in it.
  void rebuildIndex(std::size_t members);
  // The index of keys_ built in slot order; false, with no index, when a
  // key is repeated.
  bool indexInSlotOrder();

  std::vector<EncodableValue> keys_;
  std::vector<EncodableValue> values_;
  std::unique_ptr<Index> index_;
};

// A hash of a value that agrees with ==: maps hash the same in any order,
// 0.0 and -0.0 alike. Keyed per process: never store or send it.
std::size_t hashOf(const EncodableValue& value);

using EncodableVariant =
    std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, std::string,
                 std::vector<std::uint8_t>, std::vector<std::int32_t>, std::vector<std::int64_t>,
                 std::vector<float>, std::vector<double>, EncodableList, EncodableMap>;

class EncodableValue : public EncodableVariant {
 public:
  using EncodableVariant::EncodableVariant;
  EncodableValue() = default;
  // A literal text is a string, never a bool (the variant would pick bool).
  EncodableValue(const char* text) : EncodableVariant(std::string(text)) {}
  EncodableValue(std::string_view text) : EncodableVariant(std::string(text)) {}

  bool isNull() const { return std::holds_alternative<std::monostate>(*this); }
  template <typename T>
  bool is() const {
    return std::holds_alternative<T>(*this);
  }
  template <typename T>
  const T* getIf() const {
    return std::get_if<T>(this);
  }
  // An integer of either width; false for every other kind.
  bool isInteger() const { return is<std::int32_t>() || is<std::int64_t>(); }
  // The integer of either width, else fallback.
  std::int64_t integerOr(std::int64_t fallback) const;
  // The string, else fallback.
  std::string stringOr(std::string_view fallback) const;

  bool operator==(const EncodableValue& other) const {
    return static_cast<const EncodableVariant&>(*this) == static_cast<const EncodableVariant&>(other);
  }
};

// A readable text of a value, in the form a log line or a comparison with a
// plain word wants: null is "null", a string is itself, lists are
// "[a, b]", maps "{k: v}".
std::string describe(const EncodableValue& value);

inline std::size_t EncodableMap::size() const { return keys_.size(); }
inline bool EncodableMap::empty() const { return keys_.empty(); }
inline const EncodableValue& EncodableMap::keyAt(std::size_t i) const { return keys_[i]; }
inline const EncodableValue& EncodableMap::valueAt(std::size_t i) const { return values_[i]; }

inline EncodableMap::EncodableMap(std::initializer_list<std::pair<EncodableValue, EncodableValue>> entries) {
  for (const auto& [k, v] : entries) set(k, v);
}

}  // namespace tixo::engine
