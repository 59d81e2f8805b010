/*
 * Pins the exact characters produced when values held in tixo::Json are written as JSON or turned
 * into display text. A table drives the number forms of doubleText, and the jsonText tests then
 * check them inside whole texts, together with member order and string escapes. The valueText
 * tests cover the looser form, in which a string stands without quotes and a float may read
 * "Infinity". The last test checks the UTF-8 replacement that the string cases also expect.
 */
#include "foundation/json_write.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace {

using tixo::Json;

struct DoubleCase {
  double value;
  const char* text;
};

// The case as its test name shows it.
void PrintTo(const DoubleCase& c, std::ostream* os) { *os << c.text; }

class DoubleTextTest : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(DoubleTextTest, PrintsLikeTheOriginalRuntime) {
  // Comparing texts lets the table hold -0.0 and NaN: as doubles, -0.0 equals 0.0 and NaN does not
  // equal itself.
  EXPECT_EQ(tixo::doubleText(GetParam().value), GetParam().text);
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// The digits are the fewest that read back as the same double, so 0.1 stays short while
// 0.30000000000000004 needs all 17. Plain notation marks a whole number with ".0"; the exponent
// form does not, as in 1e+21.
INSTANTIATE_TEST_SUITE_P(
    Numbers, DoubleTextTest,
    ::testing::Values(
        DoubleCase{57.0, "57.0"}, DoubleCase{0.1, "0.1"}, DoubleCase{-1.5, "-1.5"}, DoubleCase{0.0, "0.0"},
        DoubleCase{-0.0, "-0.0"}, DoubleCase{100.0, "100.0"}, DoubleCase{123.456, "123.456"},
        DoubleCase{0.30000000000000004, "0.30000000000000004"},
        // plain notation down to 1e-6, exponent form below, without padding or "+"
        DoubleCase{1e-6, "0.000001"}, DoubleCase{1.25e-5, "0.0000125"}, DoubleCase{1e-7, "1e-7"},
        DoubleCase{1.5e-7, "1.5e-7"}, DoubleCase{-2.5e-8, "-2.5e-8"}, DoubleCase{5e-324, "5e-324"},
        // plain notation up to below 1e21, exponent form from there
        DoubleCase{1e20, "100000000000000000000.0"},
        DoubleCase{1.2345678901234568e20, "123456789012345680000.0"}, DoubleCase{1e21, "1e+21"},
        DoubleCase{1.5e300, "1.5e+300"}, DoubleCase{1.7976931348623157e308, "1.7976931348623157e+308"},
        DoubleCase{std::nan(""), "NaN"}, DoubleCase{kInf, "Infinity"}, DoubleCase{-kInf, "-Infinity"}));

TEST(JsonText, CompactKeepsMemberOrderAndNumberKinds) {
  Json j = Json::object();
  // zeta goes in before alpha, so a container that sorts its keys would fail the comparison.
  j["zeta"] = 57;
  j["alpha"] = 57.0;
  j["mid"] = Json::array({1e-7, 1e21, -3, "x", nullptr, true, false});
  // A braced list of pairs that each start with a string becomes an object, not an array of
  // arrays.
  j["nested"] = {{"b", Json::object()}, {"a", Json::array()}};
  // The two ends of the 64-bit range: this one would turn into -1 if written as signed, and the
  // next cannot be negated within int64.
  j["big"] = std::numeric_limits<std::uint64_t>::max();
  j["small"] = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(tixo::jsonText(j),
            R"({"zeta":57,"alpha":57.0,"mid":[1e-7,1e+21,-3,"x",null,true,false],"nested":{"b":{},"a":[]},)"
            R"("big":18446744073709551615,"small":-9223372036854775808})");
}

TEST(JsonText, NonFiniteFloatsBecomeNull) {
  // The 1.0 at the end shows that finite neighbours keep their float form.
  const Json j = Json::array({std::nan(""), kInf, -kInf, 1.0});
  EXPECT_EQ(tixo::jsonText(j), "[null,null,null,1.0]");
}

TEST(JsonText, StringEscapes) {
  struct Case {
    std::string in;
    const char* out;
  };
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"q\"b\\s/", R"("q\"b\\s/")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
      {"한글 😀", "\"한글 😀\""},
      // ill-formed UTF-8 is replaced, never thrown on
      {"a\xff"
       "b",
       "\"a\xEF\xBF\xBD"
       "b\""},
      {"cut\xE4\xB8", "\"cut\xEF\xBF\xBD\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tixo::jsonText(Json(c.in)), c.out) << c.in;
  }
  // nlohmann's own dump would throw on this value.
  Json bad = {{"k\xff", "v"}};
  // Keys are repaired in the same way as values.
  EXPECT_EQ(tixo::jsonText(bad), "{\"k\xEF\xBF\xBD\":\"v\"}");
}

TEST(ValueText, TextFormsOfHeldValues) {
  EXPECT_EQ(tixo::valueText(Json()), "null");
  // An empty string gives an empty text, which keeps it apart from null above.
  EXPECT_EQ(tixo::valueText(Json("")), "");
  EXPECT_EQ(tixo::valueText(Json("한글")), QStringLiteral("한글"));
  EXPECT_EQ(tixo::valueText(Json(57)), "57");
  EXPECT_EQ(tixo::valueText(Json(57.0)), "57.0");
  EXPECT_EQ(tixo::valueText(Json(1e-7)), "1e-7");
  // A float held on its own reads "Infinity", though jsonText writes null for the same value in a
  // list.
  EXPECT_EQ(tixo::valueText(Json(kInf)), "Infinity");
  EXPECT_EQ(tixo::valueText(Json(true)), "true");
  // Strings inside a container keep their quotes, because the container is given as JSON.
  EXPECT_EQ(tixo::valueText(Json::array({1, "a", 2.0})), R"([1,"a",2.0])");
  EXPECT_EQ(tixo::valueText(Json{{"b", 1}, {"a", nullptr}}), R"({"b":1,"a":null})");
  EXPECT_EQ(tixo::valueText(Json("x\xff")), QStringLiteral("x\uFFFD"));
  EXPECT_EQ(tixo::valueTextUtf8(Json("x\xff")), "x\xEF\xBF\xBD");
}

TEST(ValueText, MembersOfHeldObjects) {
  const Json j = {{"s", ""}, {"n", nullptr}, {"i", 7}};
  EXPECT_EQ(tixo::valueText(j, "s"), "");
  EXPECT_EQ(tixo::valueText(j, "n"), "null");
  EXPECT_EQ(tixo::valueText(j, "absent"), "null");
  EXPECT_EQ(tixo::valueText(j, "i"), "7");
  // Asking a list for a member gives "null" too, the same as a missing key, and does not throw.
  EXPECT_EQ(tixo::valueText(Json::array({1}), "i"), "null");
}

TEST(Utf8, ReplacesEachMaximalIllFormedSubpart) {
  struct Case {
    const char* in;
    const char* out;
  };
  const char* r = "\xEF\xBF\xBD";
  // A replacement covers the longest run that could still begin a valid character. F0 9F 98 is
  // such a run and gives one. F4 may be followed by 80 to 8F only, so F4 90 80 80 breaks after its
  // first byte and gives four.
  const Case cases[] = {
      {"ok \xED\x95\x9C", "ok \xED\x95\x9C"},                    // valid three-byte
      {"\xff", r},                                               // never a lead byte
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong: two subparts
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // encoded surrogate
      {"\xF0\x9F\x98"
       "a",
       "\xEF\xBF\xBD"
       "a"},                                                                     // cut four-byte sequence
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
      {"\x80x", "\xEF\xBF\xBDx"},                                                // lone continuation
  };
  for (const Case& c : cases) {
    // A new string for each row, since appendValidUtf8 adds to what is already there.
    std::string out;
    tixo::appendValidUtf8(out, c.in);
    EXPECT_EQ(out, c.out) << c.in;
    // Input and expected output are equal exactly when nothing was replaced, so the table needs no
    // column for validity.
    EXPECT_EQ(tixo::isValidUtf8(c.in), std::string(c.in) == c.out) << c.in;
  }
}

}  // namespace
