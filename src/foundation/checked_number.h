#pragma once
// Whole numbers from outside (a record, an export, a box, a schedule, a
// peer's message) as the integer types this program computes with.
//
// A plain int(double) of a value nobody checked is undefined behaviour once
// the value lies beyond the target type ({"displayorder":1e300}, NaN), and
// int(qint64) wraps 2^31 round to a negative number. Every such conversion
// goes through these: the value, its fraction cut toward zero, when it fits
// the type; none when it does not (NaN and the infinities never fit).

#include "foundation/json.h"

#include <QStringView>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

namespace tixo {

template <typename Int>
std::optional<Int> checkedInteger(double value) noexcept {
  static_assert(std::is_integral_v<Int> && !std::is_same_v<Int, bool>);
  // Both bounds are zero or powers of two, so exact as doubles: the whole
  // numbers that fit lie in [min, max + 1). NaN fails every comparison.
  constexpr double low = double(std::numeric_limits<Int>::min());
  constexpr double high = double(std::numeric_limits<Int>::max() / 2 + 1) * 2.0;
  const double whole = std::trunc(value);
  if (!(whole >= low && whole < high)) return std::nullopt;
  return Int(whole);
}

template <typename Int, typename From>
constexpr std::optional<Int> checkedInteger(From value) noexcept
    requires(std::is_integral_v<From> && !std::is_same_v<From, bool>) {
  static_assert(std::is_integral_v<Int> && !std::is_same_v<Int, bool>);
  if (!std::in_range<Int>(value)) return std::nullopt;
  return Int(value);
}

inline std::optional<int> checkedInt(double value) noexcept { return checkedInteger<int>(value); }
inline std::optional<int> checkedInt(std::int64_t value) noexcept { return checkedInteger<int>(value); }
inline std::optional<std::int64_t> checkedInt64(double value) noexcept {
  return checkedInteger<std::int64_t>(value);
}

// A JSON number (whole or not) as an int; none for any other kind of value
// or a number out of range.
std::optional<int> checkedInt(const Json& value) noexcept;

// A text that holds a decimal whole number ("12", " -3 ") as an int; none
// when it does not read as one or lies out of range.
std::optional<int> checkedInt(QStringView text) noexcept;

// Whether the text holds a decimal whole number at all, whatever its size:
// an out-of-range order is not the same as a text that is no number.
bool isWholeNumberText(QStringView text) noexcept;

}  // namespace tixo
