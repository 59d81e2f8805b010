#include "engine/encodable_value.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <type_traits>
#include <utility>

namespace tixo::engine {

namespace {

// SipHash-1-3 under a key drawn once per process: a sender that cannot
// know the key cannot choose keys that share their slots in a map's index
// (integers that differ only in their high bits, texts built to collide in
// an unkeyed string hash), so decoding a map stays linear whatever its
// keys. The key changes nothing a peer sees: maps keep insertion order and
// hashes never leave the process.
struct SipKey {
  std::uint64_t k0;
  std::uint64_t k1;
};

const SipKey& sipKey() {
  static const SipKey key = [] {
    std::random_device device;
    std::uint64_t words[2];
    for (std::uint64_t& w : words) w = (std::uint64_t(device()) << 32) ^ std::uint64_t(device());
    // The clock as well, for a device that answers the same sequence each run.
    words[1] ^= std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    return SipKey{words[0], words[1]};
  }();
  return key;
}

constexpr std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

class SipHasher {
 public:
  // kind keeps values of different kinds apart (an int32 from an int64 of
  // the same number, a list from a string of the same bytes).
  explicit SipHasher(std::uint64_t kind) {
    const SipKey& key = sipKey();
    v0_ = 0x736f6d6570736575ULL ^ key.k0;
    v1_ = 0x646f72616e646f6dULL ^ key.k1 ^ kind;
    v2_ = 0x6c7967656e657261ULL ^ key.k0;
    v3_ = 0x7465646279746573ULL ^ key.k1;
  }

  void word(std::uint64_t m) {
    v3_ ^= m;
    round();
    v0_ ^= m;
    bytes_ += 8;
  }

  void bytes(const unsigned char* data, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      std::uint64_t m;
      std::memcpy(&m, data + i, 8);
      word(m);
    }
    std::uint64_t tail = 0;
    for (std::size_t k = 0; i + k < n; ++k) tail |= std::uint64_t(data[i + k]) << (8 * k);
    bytes_ += n - i;
    tail_ = tail;
  }

  std::size_t finish() {
    const std::uint64_t b = (std::uint64_t(bytes_) << 56) | tail_;
    v3_ ^= b;
    round();
    v0_ ^= b;
    v2_ ^= 0xff;
    round();
    round();
    round();
    return std::size_t(v0_ ^ v1_ ^ v2_ ^ v3_);
  }

 private:
  void round() {
    v0_ += v1_;
    v1_ = rotl(v1_, 13);
    v1_ ^= v0_;
    v0_ = rotl(v0_, 32);
    v2_ += v3_;
    v3_ = rotl(v3_, 16);
    v3_ ^= v2_;
    v0_ += v3_;
    v3_ = rotl(v3_, 21);
    v3_ ^= v0_;
    v2_ += v1_;
    v1_ = rotl(v1_, 17);
    v1_ ^= v2_;
    v2_ = rotl(v2_, 32);
  }

  std::uint64_t v0_, v1_, v2_, v3_;
  std::uint64_t tail_ = 0;
  std::size_t bytes_ = 0;
};

// The bits of a double, with 0.0 and -0.0 alike (they are equal).
std::uint64_t doubleBits(double d) {
  if (d == 0) d = 0.0;
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

std::size_t hashWord(std::uint64_t kind, std::uint64_t m) {
  SipHasher h(kind);
  h.word(m);
  return h.finish();
}

std::size_t hashText(std::string_view text) {
  // The kind of std::string, so that a string key and its text hash alike.
  SipHasher h(5);
  h.bytes(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return h.finish();
}

template <typename T>
std::size_t hashNumbers(std::uint64_t kind, const std::vector<T>& numbers) {
  SipHasher h(kind);
  if constexpr (std::is_floating_point_v<T>) {
    for (const T& n : numbers) h.word(doubleBits(double(n)));
  } else {
    h.bytes(reinterpret_cast<const unsigned char*>(numbers.data()), numbers.size() * sizeof(T));
  }
  return h.finish();
}

struct Hasher {
  std::size_t operator()(std::monostate) const { return hashWord(0, 0); }
  std::size_t operator()(bool b) const { return hashWord(1, b ? 1 : 0); }
  std::size_t operator()(std::int32_t i) const { return hashWord(2, std::uint64_t(std::int64_t(i))); }
  std::size_t operator()(std::int64_t i) const { return hashWord(3, std::uint64_t(i)); }
  std::size_t operator()(double d) const { return hashWord(4, doubleBits(d)); }
  std::size_t operator()(const std::string& s) const { return hashText(s); }
  std::size_t operator()(const std::vector<std::uint8_t>& v) const { return hashNumbers(6, v); }
  std::size_t operator()(const std::vector<std::int32_t>& v) const { return hashNumbers(7, v); }
  std::size_t operator()(const std::vector<std::int64_t>& v) const { return hashNumbers(8, v); }
  std::size_t operator()(const std::vector<float>& v) const { return hashNumbers(9, v); }
  std::size_t operator()(const std::vector<double>& v) const { return hashNumbers(10, v); }
  std::size_t operator()(const EncodableList& list) const {
    SipHasher h(11);
    for (const auto& item : list) h.word(hashOf(item));
    return h.finish();
  }
  std::size_t operator()(const EncodableMap& map) const {
    // Member order does not count for equality, so it may not count here.
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < map.size(); ++i) {
      SipHasher entry(12);
      entry.word(hashOf(map.keyAt(i)));
      entry.word(hashOf(map.valueAt(i)));
      sum += entry.finish();
    }
    return hashWord(13, sum);
  }
};

template <typename T>
bool holdsNaN(const std::vector<T>& numbers) {
  return std::any_of(numbers.begin(), numbers.end(), [](T n) { return std::isnan(n); });
}

// A value that is not equal to itself (a NaN, or a list or map that holds
// one): no look-up can ever find it, so as a key it is added without being
// searched for or indexed.
bool neverEqual(const EncodableValue& value) {
  if (const auto* d = value.getIf<double>()) return std::isnan(*d);
  if (const auto* floats = value.getIf<std::vector<float>>()) return holdsNaN(*floats);
  if (const auto* doubles = value.getIf<std::vector<double>>()) return holdsNaN(*doubles);
  if (const auto* list = value.getIf<EncodableList>()) {
    return std::any_of(list->begin(), list->end(), [](const EncodableValue& v) { return neverEqual(v); });
  }
  if (const auto* map = value.getIf<EncodableMap>()) {
    for (std::size_t i = 0; i < map->size(); ++i) {
      if (neverEqual(map->keyAt(i)) || neverEqual(map->valueAt(i))) return true;
    }
  }
  return false;
}

}  // namespace

std::size_t hashOf(const EncodableValue& value) {
  return std::visit(Hasher{}, static_cast<const EncodableVariant&>(value));
}

namespace {

// The 32 bits of a hash a slot keeps (every bit of it has a say).
std::uint32_t fragment(std::size_t hash) {
  return std::uint32_t(std::uint64_t(hash) ^ (std::uint64_t(hash) >> 32));
}

}  // namespace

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

std::size_t EncodableMap::position(const EncodableValue& key, std::uint32_t hash) const {
  if (!index_) {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (keys_[i] == key) return i;
    }
    return keys_.size();
  }
  const Index& table = *index_;
  const std::size_t mask = table.size() - 1;
  for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
    const Slot slot = table[s];
    if (slot.at == 0) return keys_.size();
    if (slot.hash == hash && keys_[slot.at - 1] == key) return slot.at - 1;
  }
}

std::size_t EncodableMap::position(std::string_view key) const {
  if (!index_) {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (const auto* s = keys_[i].getIf<std::string>(); s && *s == key) return i;
    }
    return keys_.size();
  }
  const std::uint32_t hash = fragment(hashText(key));
  const Index& table = *index_;
  const std::size_t mask = table.size() - 1;
  for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
    const Slot slot = table[s];
    if (slot.at == 0) return keys_.size();
    if (slot.hash != hash) continue;
    if (const auto* text = keys_[slot.at - 1].getIf<std::string>(); text && *text == key) return slot.at - 1;
  }
}

void EncodableMap::index(std::size_t at, std::uint32_t hash) {
  Index& table = *index_;
  const std::size_t mask = table.size() - 1;
  std::size_t s = hash & mask;
  while (table[s].at != 0) s = (s + 1) & mask;
  table[s] = Slot{std::uint32_t(at + 1), hash};
}

void EncodableMap::rebuildIndex(std::size_t members) {
  std::size_t capacity = 2 * kIndexedFrom;
  while (capacity < 2 * members) capacity *= 2;
  std::unique_ptr<Index> old = std::move(index_);
  index_ = std::make_unique<Index>(capacity);
  if (old) {
    // The slots carry their hashes: no key is read or hashed again.
    for (const Slot& slot : *old) {
      if (slot.at != 0) index(slot.at - 1, slot.hash);
    }
    return;
  }
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (!neverEqual(keys_[i])) index(i, fragment(hashOf(keys_[i])));
  }
}

void EncodableMap::reserve(std::size_t members) {
  keys_.reserve(members);
  values_.reserve(members);
  if (members >= kIndexedFrom && (!index_ || index_->size() < 2 * members)) rebuildIndex(members);
}

void EncodableMap::set(EncodableValue key, EncodableValue value) {
  // A key that is not equal to itself is never found: it is always a new
  // member, and it stays out of the index, where keys of one hash (every
  // NaN) would make one long run that each later insertion walks.
  const bool findable = !neverEqual(key);
  const std::uint32_t hash = findable && index_ ? fragment(hashOf(key)) : 0;
  if (findable) {
    const std::size_t at = position(key, hash);
    if (at < keys_.size()) {
      values_[at] = std::move(value);
      return;
    }
  }
  keys_.push_back(std::move(key));
  values_.push_back(std::move(value));
  if (!index_) {
    if (keys_.size() >= kIndexedFrom) rebuildIndex(keys_.size());
    return;
  }
  // At most half the slots were taken before this member: one is free.
  if (findable) index(keys_.size() - 1, hash);
  if (2 * keys_.size() > index_->size()) rebuildIndex(keys_.size());
}

bool EncodableMap::indexInSlotOrder() {
  std::size_t capacity = 2 * kIndexedFrom;
  while (capacity < 2 * keys_.size()) capacity *= 2;
  const std::size_t mask = capacity - 1;
  // Every findable key's hash and position, sorted by home slot (a stable
  // radix sort, so positions stay in order within a slot): filling the
  // index in that order writes and probes it front to back instead of at a
  // random slot per key, which on a large map costs a cache miss each.
  std::vector<Slot> members;
  members.reserve(keys_.size());
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (!neverEqual(keys_[i])) members.push_back(Slot{std::uint32_t(i + 1), fragment(hashOf(keys_[i]))});
  }
  constexpr unsigned kDigitBits = 11;
  std::vector<Slot> sorted(members.size());
  std::vector<std::size_t> counts(std::size_t(1) << kDigitBits);
  for (unsigned shift = 0; (std::size_t(1) << shift) < capacity; shift += kDigitBits) {
    std::fill(counts.begin(), counts.end(), 0);
    const auto digit = [&](const Slot& m) { return ((m.hash & mask) >> shift) & ((1u << kDigitBits) - 1); };
    for (const Slot& m : members) ++counts[digit(m)];
    std::size_t sum = 0;
    for (std::size_t& c : counts) sum += std::exchange(c, sum);
    for (const Slot& m : members) sorted[counts[digit(m)]++] = m;
    members.swap(sorted);
  }
  index_ = std::make_unique<Index>(capacity);
  for (const Slot& m : members) {
    if (position(keys_[m.at - 1], m.hash) < keys_.size()) {
      index_.reset();
      return false;
    }
    index(m.at - 1, m.hash);
  }
  return true;
}

EncodableMap EncodableMap::fromMembers(std::vector<EncodableValue> keys, std::vector<EncodableValue> values) {
  EncodableMap map;
  if (keys.size() >= kIndexedFrom && keys.size() == values.size() && keys.size() < UINT32_MAX) {
    map.keys_ = std::move(keys);
    map.values_ = std::move(values);
    if (map.indexInSlotOrder()) return map;
    // A repeated key: the later value replaces the earlier one, member by
    // member, as set() does.
    keys = std::move(map.keys_);
    values = std::move(map.values_);
    map = EncodableMap();
  }
  map.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i)
    map.set(std::move(keys[i]), std::move(values[i]));
  return map;
}

const EncodableValue* EncodableMap::find(const EncodableValue& key) const {
  if (neverEqual(key)) return nullptr;
  const std::size_t at = position(key, index_ ? fragment(hashOf(key)) : 0);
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
