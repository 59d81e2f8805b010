#pragma once
// The tolerant JSON parser behind JsonDocument: used only when simdjson refuses
// a text. Its syntax is as strict as simdjson's (a truncated or malformed text
// still fails), but it does not lose a whole answer to one odd value:
// - invalid UTF-8 inside a string becomes U+FFFD, an escaped lone surrogate
//   (\ud800) too;
// - an integer beyond 64 bits keeps its digits;
// - a float beyond the double range reads as +/-Infinity, one below it as 0;
// - of two equal keys the last value wins, at the first key's place.
// Internal to the JSON facade: read documents through JsonView.

#include "foundation/json_view.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tixo::json_detail {

struct TolerantNode {
  enum class IntegerKind : std::uint8_t { Signed, Unsigned, Big };

  JsonType type = JsonType::Null;
  IntegerKind integerKind = IntegerKind::Signed;
  bool boolean = false;
  std::int64_t int64 = 0;
  std::uint64_t uint64 = 0;
  double number = 0;
  std::string text;                 // a string's UTF-8, or a big integer's digits
  std::vector<TolerantNode> items;  // list elements, or map values
  std::vector<std::string> keys;    // map keys, distinct, parallel to items
};

struct TolerantResult {
  std::unique_ptr<TolerantNode> root;  // null on failure
  std::string error;
  std::size_t errorOffset = 0;
};

// Deepest nesting accepted, the same limit as simdjson's default, so that a
// hostile text cannot exhaust the stack.
inline constexpr std::size_t kMaxTolerantDepth = 1024;

TolerantResult parseTolerant(std::string_view text);

}  // namespace tixo::json_detail
