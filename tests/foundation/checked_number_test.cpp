// The checked conversions of numbers from outside: the value with its
// fraction cut when it fits, none when it does not (never a wrapped or
// undefined value).

#include "foundation/checked_number.h"

#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

// The literal cases below, such as 2147483647, take int to be 32 bits wide.
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(CheckedNumber, DoublesToInt) {
  struct Case {
    double value;
    std::optional<int> expected;
  };
  // The fraction is cut before the range is judged: 2147483647.9 becomes 2147483647 and fits,
  // though the double itself lies above kIntMax. At the lower end -2147483648.9 fits in the same
  // way, and -2147483649.0 is the first whole value that does not.
  const Case cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {1.9, 1},
      {-1.9, -1},
      {5e-324, 0},  // the smallest denormal
      {2147483647.0, kIntMax},
      {2147483647.9, kIntMax},
      {2147483648.0, std::nullopt},  // 2^31
      {-2147483648.0, kIntMin},
      {-2147483648.9, kIntMin},
      {-2147483649.0, std::nullopt},
      {1e300, std::nullopt},
      {-1e300, std::nullopt},
      {std::nan(""), std::nullopt},
      {kInf, std::nullopt},
      {-kInf, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(tixo::checkedInt(c.value), c.expected) << c.value;
}

TEST(CheckedNumber, WideIntegersAndDoublesTo64Bits) {
  EXPECT_EQ(tixo::checkedInt(std::int64_t(1) << 31), std::nullopt);
  EXPECT_EQ(tixo::checkedInt(-(std::int64_t(1) << 31)), kIntMin);
  EXPECT_EQ(tixo::checkedInt(std::numeric_limits<std::int64_t>::max()), std::nullopt);
  EXPECT_EQ(tixo::checkedInt(std::int64_t(-12)), -12);
  // A plain cast would wrap this value to -1, which looks like a valid int.
  EXPECT_EQ(tixo::checkedInteger<int>(std::numeric_limits<std::uint64_t>::max()), std::nullopt);

  struct Case {
    double value;
    std::optional<std::int64_t> expected;
  };
  // The largest 64-bit integer has no exact double and rounds up to 2^63, so a check of "not above
  // the maximum" would let 2^63 through. Doubles just below it are 1024 apart, which makes the
  // first row the last value that fits.
  const Case cases[] = {
      {9223372036854774784.0, 9223372036854774784},  // the largest double below 2^63
      {9223372036854775808.0, std::nullopt},         // 2^63
      {-9223372036854775808.0, std::numeric_limits<std::int64_t>::min()},
      {-1e19, std::nullopt},
      {1e300, std::nullopt},
      {std::nan(""), std::nullopt},
      {-3.5, -3},
  };
  for (const Case& c : cases) EXPECT_EQ(tixo::checkedInt64(c.value), c.expected) << c.value;
  EXPECT_EQ(tixo::checkedInteger<std::uint8_t>(255.9), 255);
  EXPECT_EQ(tixo::checkedInteger<std::uint8_t>(256.0), std::nullopt);
  // Cutting -0.5 gives 0, which an unsigned type can hold; -1.0 stays negative and is refused.
  EXPECT_EQ(tixo::checkedInteger<std::uint8_t>(-0.5), 0);
  EXPECT_EQ(tixo::checkedInteger<std::uint8_t>(-1.0), std::nullopt);
}

// Just JSON numbers convert: the text "12" and the boolean true give none, although both could be
// read as a number.
TEST(CheckedNumber, JsonValuesToInt) {
  struct Case {
    const char* what;
    tixo::Json value;
    std::optional<int> expected;
  };
  const Case cases[] = {
      {"integer", 42, 42},
      {"float", 42.9, 42},
      {"1e300", 1e300, std::nullopt},
      {"NaN", std::nan(""), std::nullopt},
      {"2^31", std::int64_t(1) << 31, std::nullopt},
      {"unsigned 2^64 - 1", std::numeric_limits<std::uint64_t>::max(), std::nullopt},
      {"unsigned 7", std::uint64_t(7), 7},
      {"text", "12", std::nullopt},
      {"null", nullptr, std::nullopt},
      {"boolean", true, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(tixo::checkedInt(c.value), c.expected) << c.what;
  // The same limit for a number that comes out of parsed text, as it does in received data.
  EXPECT_EQ(tixo::checkedInt(tixo::Json::parse(R"({"displayorder":1e300})")["displayorder"]), std::nullopt);
}

TEST(CheckedNumber, TextsToInt) {
  struct Case {
    const char* text;
    std::optional<int> expected;
    // Tells whether the text is written as a whole number, whatever its size. "2147483648" is
    // whole but has no int, so a caller can tell a number too large from a text that is none.
    bool whole;
  };
  const Case cases[] = {
      {"12", 12, true},
      {" -3 ", -3, true},
      {"+4", 4, true},
      {"2147483647", kIntMax, true},
      {"2147483648", std::nullopt, true},
      {"-99999999999", std::nullopt, true},
      {"1e3", std::nullopt, false},
      {"2.5", std::nullopt, false},
      {"abc", std::nullopt, false},
      {"-", std::nullopt, false},
      {"", std::nullopt, false},
      {"١٢", std::nullopt, false},  // digits of another script
  };
  for (const Case& c : cases) {
    // Kept in a named variable because QStringView does not own its characters; a view of a
    // temporary would dangle.
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(tixo::checkedInt(QStringView(text)), c.expected) << c.text;
    EXPECT_EQ(tixo::isWholeNumberText(text), c.whole) << c.text;
  }
}

}  // namespace
