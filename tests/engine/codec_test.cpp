// The standard message codec and method codec: fixed bytes for every kind of
// value, round trips, and malformed input refused.

#include "engine/standard_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

using namespace tixo::engine;

namespace {

// Takes ints and cuts each to one byte, so tags, characters and hex values can be mixed in one
// list.
ByteBuffer bytes(std::initializer_list<int> values) {
  ByteBuffer out;
  for (int v : values) out.push_back(std::uint8_t(v));
  return out;
}

ByteBuffer concat(ByteBuffer a, const ByteBuffer& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One value with its complete message, type tag included. The name serves as the generated test's
// name, so it has to be unique and limited to letters, digits and underscores.
struct FixedCase {
  const char* name;
  EncodableValue value;
  ByteBuffer encoded;
};

// The case as its test name shows it.
void PrintTo(const FixedCase& c, std::ostream* os) { *os << c.name; }

class FixedBytes : public ::testing::TestWithParam<FixedCase> {};

// Each direction is compared with the fixed bytes instead of with the other one, so a mistake made
// alike in encoding and decoding cannot cancel out.
TEST_P(FixedBytes, EncodesToTheBytesAndDecodesBack) {
  const FixedCase& c = GetParam();
  EXPECT_EQ(StandardMessageCodec::encode(c.value), c.encoded);
  const std::optional<EncodableValue> decoded = StandardMessageCodec::decode(c.encoded);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, c.value);
  EXPECT_EQ(decoded->index(), c.value.index());  // the width of an integer survives
}

// The first byte is the type tag and numbers follow with the low byte first: 1 << 40 has its
// single set bit in the sixth of eight bytes. Single integers follow their tag directly, but list
// elements are aligned to their width. An int32 list has two bytes of tag and count, so two zero
// bytes bring it to offset 4; an int64 list needs six to reach offset 8.
INSTANTIATE_TEST_SUITE_P(
    Values, FixedBytes,
    ::testing::Values(
        FixedCase{"null", EncodableValue(), bytes({0})}, FixedCase{"true", EncodableValue(true), bytes({1})},
        FixedCase{"false", EncodableValue(false), bytes({2})},
        FixedCase{"int32", EncodableValue(std::int32_t(1)), bytes({3, 1, 0, 0, 0})},
        FixedCase{"int32_negative", EncodableValue(std::int32_t(-2)), bytes({3, 0xFE, 0xFF, 0xFF, 0xFF})},
        FixedCase{"int64", EncodableValue(std::int64_t(1) << 40), bytes({4, 0, 0, 0, 0, 0, 1, 0, 0})},
        FixedCase{"int64_small", EncodableValue(std::int64_t(5)), bytes({4, 5, 0, 0, 0, 0, 0, 0, 0})},
        // A float64 starts on a multiple of 8: seven zero bytes after the type.
        FixedCase{"float64", EncodableValue(1.5),
                  bytes({6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F})},
        FixedCase{"string", EncodableValue("hi"), bytes({7, 2, 'h', 'i'})},
        FixedCase{"string_korean", EncodableValue("가"), bytes({7, 3, 0xEA, 0xB0, 0x80})},
        FixedCase{"string_empty", EncodableValue(""), bytes({7, 0})},
        FixedCase{"uint8_list", EncodableValue(std::vector<std::uint8_t>{1, 2, 255}),
                  bytes({8, 3, 1, 2, 255})},
        FixedCase{"int32_list", EncodableValue(std::vector<std::int32_t>{1, -1}),
                  bytes({9, 2, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})},
        FixedCase{"int64_list", EncodableValue(std::vector<std::int64_t>{7}),
                  bytes({10, 1, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0})},
        FixedCase{"float64_list", EncodableValue(std::vector<double>{1.0}),
                  bytes({11, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
        FixedCase{"list", EncodableValue(EncodableList{EncodableValue(std::int32_t(1)), EncodableValue("a")}),
                  bytes({12, 2, 3, 1, 0, 0, 0, 7, 1, 'a'})},
        // Alignment counts from the message's start, also inside a list.
        FixedCase{"list_with_float", EncodableValue(EncodableList{EncodableValue(2.0)}),
                  bytes({12, 1, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40})},
        FixedCase{"map", EncodableValue(EncodableMap{{EncodableValue("a"), EncodableValue(true)}}),
                  bytes({13, 1, 7, 1, 'a', 1})},
        FixedCase{"map_keeps_order",
                  EncodableValue(EncodableMap{{EncodableValue("b"), EncodableValue()},
                                              {EncodableValue(std::int32_t(2)), EncodableValue(false)}}),
                  bytes({13, 2, 7, 1, 'b', 0, 3, 2, 0, 0, 0, 2})}),
    [](const ::testing::TestParamInfo<FixedCase>& p) { return std::string(p.param.name); });

// The lengths sit on both sides of each change of form. 253 is the last one-byte size because 254
// and 255 are taken as markers, so a length of 254 is written as 254, 0xFE, 0x00.
TEST(StandardCodecSizes, UseOneThreeOrFiveBytes) {
  // Below 254 a size is one byte; up to 0xFFFF it is 254 and a uint16; above,
  // 255 and a uint32.
  const struct {
    std::size_t length;
    ByteBuffer prefix;
  } cases[] = {
      {253, bytes({7, 253})},
      {254, bytes({7, 254, 0xFE, 0x00})},
      {0xFFFF, bytes({7, 254, 0xFF, 0xFF})},
      {0x10000, bytes({7, 255, 0x00, 0x00, 0x01, 0x00})},
  };
  for (const auto& c : cases) {
    const std::string text(c.length, 'x');
    const ByteBuffer encoded = StandardMessageCodec::encode(EncodableValue(text));
    // This has to stop the test on failure, because the next check slices prefix.size() bytes off
    // the front of the buffer.
    ASSERT_EQ(encoded.size(), c.prefix.size() + c.length) << c.length;
    EXPECT_EQ(ByteBuffer(encoded.begin(), encoded.begin() + std::ptrdiff_t(c.prefix.size())), c.prefix)
        << c.length;
    const auto decoded = StandardMessageCodec::decode(encoded);
    ASSERT_TRUE(decoded) << c.length;
    EXPECT_EQ(decoded->stringOr(""), text);
  }
}

TEST(StandardCodecRoundTrip, NestedValuesAndEdgeNumbers) {
  EncodableMap inner;
  inner.set("usercode", "1234");
  // The negative zero and the largest double are here to catch a conversion that drops the sign or
  // goes through a narrower type.
  inner.set("values", std::vector<double>{0.5, -0.0, std::numeric_limits<double>::max()});
  inner.set(std::int64_t(9), EncodableList{EncodableValue(), EncodableValue(false)});
  const EncodableValue value(EncodableList{EncodableValue(std::numeric_limits<std::int32_t>::min()),
                                           EncodableValue(std::numeric_limits<std::int64_t>::max()),
                                           EncodableValue(std::vector<float>{1.25f}),
                                           EncodableValue(std::move(inner)), EncodableValue("끝")});
  const auto decoded = StandardMessageCodec::decode(StandardMessageCodec::encode(value));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, value);
  // Numeric equality cannot tell -0.0 from 0.0, so the bytes are compared as well; a sign lost in
  // decoding would show up here.
  EXPECT_EQ(StandardMessageCodec::encode(*decoded), StandardMessageCodec::encode(value));

  // NaN is unequal even to itself, so it cannot be part of the value compared above and is checked
  // by type and std::isnan.
  const auto nan = StandardMessageCodec::decode(StandardMessageCodec::encode(EncodableValue(std::nan(""))));
  ASSERT_TRUE(nan && nan->is<double>());
  EXPECT_TRUE(std::isnan(*nan->getIf<double>()));
}

// Every input must give an empty optional. The count cases announce far more than the message
// holds: the int64 list claims 0xFFFF elements, 524280 bytes, while only the four padding bytes
// follow its size. A count therefore has to be checked against the bytes left before it is used.
// Input left over after a complete value is refused too.
TEST(StandardCodecDecode, RefusesMalformedBytes) {
  const struct {
    const char* what;
    ByteBuffer input;
  } cases[] = {
      {"empty", {}},
      {"unknown type", bytes({5, 0})},
      {"cut int32", bytes({3, 1, 0})},
      {"cut float padding", bytes({6, 0, 0})},
      {"string longer than the message", bytes({7, 5, 'a'})},
      {"uint32 size beyond the message", bytes({7, 255, 0xFF, 0xFF, 0xFF, 0xFF})},
      {"list count beyond the message", bytes({12, 255, 0xFF, 0xFF, 0xFF, 0x7F, 0})},
      {"int64 list count beyond the message", bytes({10, 254, 0xFF, 0xFF, 0, 0, 0, 0})},
      {"map missing its value", bytes({13, 1, 0})},
      {"bytes after the value", bytes({0, 0})},
  };
  for (const auto& c : cases) EXPECT_FALSE(StandardMessageCodec::decode(c.input)) << c.what;

  // Nesting beyond the bound is refused instead of exhausting the stack.
  ByteBuffer deep;
  // Writes kMaxDepth + 2 nested lists, each a list tag and a count of one. Going two past the
  // bound keeps the test independent of whether the outermost list counts as depth 0 or 1.
  for (int i = 0; i <= StandardMessageCodec::kMaxDepth + 1; ++i) {
    deep.push_back(12);
    deep.push_back(1);
  }
  // A null in the innermost list completes the message, so its depth is the only ground for
  // refusing it.
  deep.push_back(0);
  EXPECT_FALSE(StandardMessageCodec::decode(deep));
}

// A call is two values in a row, the name as a string and then the arguments, with no count or
// wrapper around them. A call without arguments still carries a null, the last 0 here.
TEST(StandardMethodCodec, MethodCallEnvelope) {
  const MethodCall call{"WM_SIZE", EncodableValue()};
  const ByteBuffer encoded = StandardMethodCodec::encodeMethodCall(call);
  EXPECT_EQ(encoded,
            concat(bytes({7, 7}), concat(ByteBuffer{'W', 'M', '_', 'S', 'I', 'Z', 'E'}, bytes({0}))));
  const auto decoded = StandardMethodCodec::decodeMethodCall(encoded);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->method, "WM_SIZE");
  EXPECT_TRUE(decoded->arguments.isNull());

  // Arguments are aligned from the start of the whole call.
  const ByteBuffer withFloat = StandardMethodCodec::encodeMethodCall({"m", EncodableValue(1.0)});
  // The name takes bytes 0 to 2 and the float tag byte 3, so four zero bytes follow before the
  // number starts at offset 8. Encoding the arguments in a buffer of their own would put seven
  // there.
  EXPECT_EQ(withFloat, bytes({7, 1, 'm', 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));

  // These bytes are a well-formed int32 followed by a null, so only the type of the name can cause
  // the refusal.
  EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(bytes({3, 1, 0, 0, 0, 0})))
      << "a name that is not a string";
  EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(bytes({7, 1, 'm'}))) << "no arguments";
  EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(bytes({7, 1, 'm', 0, 0}))) << "trailing bytes";
}

// The first byte tells the kind: 0 for success, 1 for error, which is not the tag numbering, where
// 1 is true. One result value follows a success; an error carries a code, a message and details in
// that order.
TEST(StandardMethodCodec, SuccessAndErrorEnvelopes) {
  EXPECT_EQ(StandardMethodCodec::encodeSuccessEnvelope(), bytes({0, 0}));
  EXPECT_EQ(StandardMethodCodec::encodeSuccessEnvelope(EncodableValue("ok")), bytes({0, 7, 2, 'o', 'k'}));
  // A missing message and missing details are each written as null, so the fields keep their
  // positions for the decoder.
  EXPECT_EQ(StandardMethodCodec::encodeErrorEnvelope("E"), bytes({1, 7, 1, 'E', 0, 0}));
  EXPECT_EQ(StandardMethodCodec::encodeErrorEnvelope("E", "m", EncodableValue(true)),
            bytes({1, 7, 1, 'E', 7, 1, 'm', 1}));

  const auto success = StandardMethodCodec::decodeEnvelope(bytes({0, 7, 2, 'o', 'k'}));
  ASSERT_TRUE(success);
  EXPECT_TRUE(success->success);
  EXPECT_EQ(success->result, EncodableValue("ok"));

  // The null message decodes to an empty optional, not to an empty string, and the int32 after it
  // belongs to the details.
  const auto error = StandardMethodCodec::decodeEnvelope(bytes({1, 7, 1, 'E', 0, 3, 4, 0, 0, 0}));
  ASSERT_TRUE(error);
  EXPECT_FALSE(error->success);
  EXPECT_EQ(error->errorCode, "E");
  EXPECT_FALSE(error->errorMessage);
  EXPECT_EQ(error->errorDetails, EncodableValue(std::int32_t(4)));

  // An error may carry a stack trace text after its details.
  EXPECT_TRUE(StandardMethodCodec::decodeEnvelope(bytes({1, 7, 1, 'E', 0, 0, 7, 1, 's'})));

  // Only the message may be null: a null in the code's place is refused, and so is a message of
  // another type, here tag 1, true. Details have to be present even when they are null.
  const struct {
    const char* what;
    ByteBuffer input;
  } bad[] = {
      {"empty", {}},
      {"unknown kind", bytes({2, 0})},
      {"success with trailing bytes", bytes({0, 0, 0})},
      {"error code not a string", bytes({1, 0, 0, 0})},
      {"error message not a string", bytes({1, 7, 1, 'E', 1, 0})},
      {"error without details", bytes({1, 7, 1, 'E', 0})},
  };
  for (const auto& c : bad) EXPECT_FALSE(StandardMethodCodec::decodeEnvelope(c.input)) << c.what;
}

TEST(EncodableValues, TextFormAndMapLookup) {
  EncodableMap map{{EncodableValue("a"), EncodableValue(std::int32_t(1))}};
  map.set("a", EncodableValue("replaced"));  // keeps its place
  map.set("b", EncodableList{EncodableValue(), EncodableValue(true)});
  EXPECT_EQ(map.size(), 2u);
  // Text is printed without quotes, at the top level and inside a map alike, so this form is for
  // reading and cannot be parsed back unambiguously.
  EXPECT_EQ(describe(EncodableValue(map)), "{a: replaced, b: [null, true]}");
  EXPECT_EQ(describe(EncodableValue()), "null");
  EXPECT_EQ(describe(EncodableValue("ping")), "ping");
  // find returns a pointer that is null for an absent key. The assertion matters because the
  // result for "b" is dereferenced below.
  ASSERT_TRUE(map.find("b"));
  EXPECT_FALSE(map.find("c"));

  // Maps are equal whatever their order.
  const EncodableMap reversed{{EncodableValue("b"), *map.find("b")},
                              {EncodableValue("a"), EncodableValue("replaced")}};
  EXPECT_EQ(map, reversed);
}

}  // namespace

// Past a few members the map finds keys through its hash index; the index
// must agree with == for every kind of key, and a decoded map must keep the
// last of repeated keys at the first one's place.
TEST(EncodableValues, LargeMapsKeepOrderAndFindEveryKindOfKey) {
  EncodableMap map;
  const std::size_t n = 5000;
  // The key kind follows i % 3: text, int32, then a list. Each value is its own i, so a later
  // lookup shows whether the index led to the right member: 3000 is a text key, 3001 an int32 and
  // 3002 a list.
  for (std::size_t i = 0; i < n; ++i) {
    if (i % 3 == 0) {
      map.set(EncodableValue(std::to_string(i)), EncodableValue(std::int64_t(i)));
    } else if (i % 3 == 1) {
      map.set(EncodableValue(std::int32_t(i)), EncodableValue(std::int64_t(i)));
    } else {
      map.set(EncodableValue(EncodableList{EncodableValue(std::int32_t(i)), EncodableValue("k")}),
              EncodableValue(std::int64_t(i)));
    }
  }
  ASSERT_EQ(map.size(), n);
  EXPECT_EQ(map.keyAt(0), EncodableValue("0"));
  EXPECT_EQ(map.keyAt(1), EncodableValue(std::int32_t(1)));
  ASSERT_TRUE(map.find("3000"));
  EXPECT_EQ(map.find("3000")->integerOr(-1), 3000);
  EXPECT_FALSE(map.find("3001"));  // that number is an integer key, not a text one
  ASSERT_TRUE(map.find(EncodableValue(std::int32_t(3001))));
  ASSERT_TRUE(
      map.find(EncodableValue(EncodableList{EncodableValue(std::int32_t(3002)), EncodableValue("k")})));
  EXPECT_FALSE(map.find(EncodableValue(std::int64_t(3001))));  // another width is another key

  // Replacing through the index must change the value in place; removing and appending would move
  // the key away from position 3000.
  map.set(EncodableValue("3000"), EncodableValue("replaced"));
  EXPECT_EQ(map.size(), n);
  EXPECT_EQ(map.keyAt(3000), EncodableValue("3000"));
  EXPECT_EQ(map.valueAt(3000), EncodableValue("replaced"));

  // Zeros of both signs are one key; a map as a key matches in any order.
  EncodableMap doubles;
  for (int i = 0; i < 40; ++i) doubles.set(EncodableValue(double(i) + 0.5), EncodableValue(std::int32_t(i)));
  // 0.0 and -0.0 compare equal but differ in their bits, so a hash of the raw bits could store
  // both. The 40 keys from 0.5 to 39.5 plus one zero make 41.
  doubles.set(EncodableValue(0.0), EncodableValue("zero"));
  doubles.set(EncodableValue(-0.0), EncodableValue("still zero"));
  EXPECT_EQ(doubles.size(), 41u);
  EXPECT_EQ(*doubles.find(EncodableValue(0.0)), EncodableValue("still zero"));
  EncodableMap keyed;
  // The 40 integer keys make the map large enough to use its index. The map used as a key then has
  // to hash the same for either member order, or the reversed lookup would miss it.
  for (int i = 0; i < 40; ++i) keyed.set(EncodableValue(std::int32_t(i)), EncodableValue(std::int32_t(i)));
  keyed.set(EncodableValue(EncodableMap{{EncodableValue("a"), EncodableValue(std::int32_t(1))},
                                        {EncodableValue("b"), EncodableValue(std::int32_t(2))}}),
            EncodableValue("map key"));
  const EncodableValue* byMap =
      keyed.find(EncodableValue(EncodableMap{{EncodableValue("b"), EncodableValue(std::int32_t(2))},
                                             {EncodableValue("a"), EncodableValue(std::int32_t(1))}}));
  ASSERT_TRUE(byMap);
  EXPECT_EQ(*byMap, EncodableValue("map key"));

  // Through the codec: a copy equal to the original, repeated keys folded.
  const auto decoded = StandardMessageCodec::decode(StandardMessageCodec::encode(EncodableValue(map)));
  ASSERT_TRUE(decoded);
  const auto* back = decoded->getIf<EncodableMap>();
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, map);
  // Map equality ignores order, so the comparison above would pass on a shuffled copy; the place
  // of the last key is checked separately.
  EXPECT_EQ(back->keyAt(4999), map.keyAt(4999));
}

// A sender may repeat a key: the decoded map keeps the first one's place
// with the last one's value, for maps small and large (the large one is
// indexed in one pass and must notice the repeat).
TEST(EncodableValues, DecodedRepeatedKeysKeepTheFirstPlaceAndTheLastValue) {
  // With the three repeats added below, the counts are 9, 43 and 3003. Only the last needs the
  // longer size form: 3003 is 0x0BBB, written as 254, 0xBB, 0x0B.
  for (const std::size_t members : {std::size_t(6), std::size_t(40), std::size_t(3000)}) {
    SCOPED_TRACE(members);
    // The wire form by hand: the map tag, a size, then key and value in turn.
    std::vector<std::pair<EncodableValue, EncodableValue>> written;
    for (std::size_t i = 0; i < members; ++i)
      written.emplace_back(EncodableValue("k" + std::to_string(i)), EncodableValue(std::int32_t(i)));
    // k1 occurs three times and k3 twice, with the repeats at the very end, far from the first
    // occurrences in the large map.
    written.emplace_back(EncodableValue("k1"), EncodableValue("again"));
    written.emplace_back(EncodableValue("k3"), EncodableValue("once more"));
    written.emplace_back(EncodableValue("k1"), EncodableValue("last"));
    ByteBuffer bytes{13};
    const std::size_t count = written.size();
    if (count < 254) {
      bytes.push_back(std::uint8_t(count));
    } else {
      // This form holds counts up to 0xFFFF; a larger member count in the list above would need
      // the marker 255 and four size bytes.
      bytes.push_back(254);
      bytes.push_back(std::uint8_t(count & 0xFF));
      bytes.push_back(std::uint8_t(count >> 8));
    }
    for (const auto& [key, value] : written) {
      for (const EncodableValue* part : {&key, &value}) {
        // Parts encoded on their own can be joined only because text and int32 values have no
        // alignment padding. A float64 would be padded from the start of its own buffer, not from
        // the start of the whole message.
        const ByteBuffer encoded = StandardMessageCodec::encode(*part);
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
      }
    }
    const auto decoded = StandardMessageCodec::decode(bytes);
    ASSERT_TRUE(decoded);
    const auto* map = decoded->getIf<EncodableMap>();
    ASSERT_TRUE(map);
    // The three repeats must add no members, and the check on the last key below shows that
    // folding them left no gap and shifted nothing.
    ASSERT_EQ(map->size(), members);
    EXPECT_EQ(map->keyAt(1), EncodableValue("k1"));
    EXPECT_EQ(map->valueAt(1), EncodableValue("last"));
    EXPECT_EQ(map->valueAt(3), EncodableValue("once more"));
    EXPECT_EQ(map->keyAt(members - 1), EncodableValue("k" + std::to_string(members - 1)));
    ASSERT_TRUE(map->find("k2"));
    EXPECT_EQ(*map->find("k2"), EncodableValue(std::int32_t(2)));
    // The view refers to a temporary string, which lives until the end of this full expression,
    // long enough for the lookup.
    EXPECT_FALSE(map->find(std::string_view("k" + std::to_string(members))));
  }
}

// Keys a sender picks against the index: integers alike in their low bits,
// NaN keys that equal nothing, and values holding a NaN. Every member stays,
// in its order, the findable ones are found, and the map encodes back to the
// bytes it came from.
TEST(EncodableValues, KeysPickedAgainstTheIndexStayWholeAndFindable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // key is a plain function pointer, so the lambdas below cannot capture anything and receive the
  // NaN as an argument. findable is false where the key contains a NaN, because such a key does
  // not equal even an identical copy of itself.
  struct KeyCase {
    const char* what;
    EncodableValue (*key)(std::size_t i, double nan);
    bool findable;
  };
  // The integer keys are multiples of 2^32 or 2^48, so a hash that kept only the low bits would
  // put all 3000 in one bucket. The shift is done unsigned, and the largest key, 3001 << 48, still
  // fits in a positive int64.
  const KeyCase cases[] = {
      {"int64 alike in the low 32 bits",
       [](std::size_t i, double) { return EncodableValue(std::int64_t((std::uint64_t(i) + 1) << 32)); },
       true},
      {"int64 alike in the low 48 bits",
       [](std::size_t i, double) { return EncodableValue(std::int64_t((std::uint64_t(i) + 1) << 48)); },
       true},
      {"NaN", [](std::size_t, double n) { return EncodableValue(n); }, false},
      {"list holding a NaN",
       [](std::size_t i, double n) {
         return EncodableValue(EncodableList{EncodableValue(std::int32_t(i)), EncodableValue(n)});
       },
       false},
      {"doubles holding a NaN",
       [](std::size_t i, double n) {
         return EncodableValue(std::vector<double>{double(i), n});
       },
       false},
  };
  constexpr std::size_t n = 3000;
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    EncodableMap map;
    for (std::size_t i = 0; i < n; ++i) {
      map.set(c.key(i, nan), EncodableValue(std::int64_t(i)));
      // Plain keys between them are still found after every rebuild.
      if (i % 100 == 0) map.set(EncodableValue("plain/" + std::to_string(i)), EncodableValue(true));
    }
    // One plain key is added at every hundredth step, 30 in all, which makes 3030 members. In the
    // NaN case every generated key has the same bits, and still none may be folded into another.
    ASSERT_EQ(map.size(), n + n / 100);
    for (std::size_t i = 0; i < n; i += 100) {
      const std::string plain = "plain/" + std::to_string(i);
      ASSERT_TRUE(map.find(std::string_view(plain)));
      // The key is built anew for the lookup, so finding it depends on equality and not on being
      // the same object.
      const EncodableValue* found = map.find(c.key(i, nan));
      if (c.findable) {
        ASSERT_TRUE(found);
        EXPECT_EQ(found->integerOr(-1), std::int64_t(i));
      } else {
        EXPECT_FALSE(found);
      }
    }
    // Setting the key again replaces a findable member and adds another
    // of the rest.
    map.set(c.key(7, nan), EncodableValue("again"));
    // Key 7 was already set in the loop. A findable one is replaced and the size stays 3030; one
    // with a NaN matches nothing and makes it 3031.
    EXPECT_EQ(map.size(), n + n / 100 + (c.findable ? 0 : 1));

    const ByteBuffer encoded = StandardMessageCodec::encode(EncodableValue(map));
    const auto decoded = StandardMessageCodec::decode(encoded);
    ASSERT_TRUE(decoded);
    const auto* back = decoded->getIf<EncodableMap>();
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), map.size());
    EXPECT_EQ(back->valueAt(n - 1), map.valueAt(n - 1));
    // Comparing the maps with == would fail for NaN keys even on a perfect copy, so the bytes are
    // compared, which also covers the order of the members.
    EXPECT_EQ(StandardMessageCodec::encode(*decoded), encoded);
  }
}
