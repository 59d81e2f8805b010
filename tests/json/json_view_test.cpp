/*
 * Checks reading of JSON through views into a parsed document: type tests, reads with fallbacks,
 * iteration, JSON held inside strings, and conversion to owning values. The parameterised tests
 * hand a plain object text to the fixture, which adds a member for the second backing, parses it
 * and returns the document; the assertions then start from its root view. As the tolerant backing
 * carries one member more, counts and whole-object texts depend on the parameter. The plain tests
 * below cover odd and broken input, then compare a reused reader with fresh documents and the text
 * decoder with Qt.
 */
#include "foundation/json_view.h"
#include "foundation/json_write.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using tixo::Json;
using tixo::JsonDocument;
using tixo::JsonText;
using tixo::JsonType;
using tixo::JsonView;

// U+FFFD as its three UTF-8 bytes; in a tolerant parse the single invalid byte of the extra member
// turns into this.
const char* const kReplacement = "\xEF\xBF\xBD";

// Every view test runs over both backings: the same object text, and for the
// tolerant one a last member whose invalid UTF-8 makes simdjson refuse it.
enum class Backing { Fast, Tolerant };

// For Tolerant, {"a":1} becomes {"a":1,"poison":"?"} with the byte 0xff in place of the question
// mark. The text must be an object: without a closing brace rfind gives npos and insert throws.
std::string withBacking(Backing b, std::string objectText) {
  if (b == Backing::Fast) return objectText;
  const std::size_t close = objectText.rfind('}');
  // Skips spaces and opening braces. In {} the first other character is the closing brace itself,
  // so no comma is written; in {"a":1} it is the quote at index 1, while close is 6.
  const bool empty = objectText.find_first_not_of(" {") == close;
  objectText.insert(close, std::string(empty ? "" : ",") + "\"poison\":\"\xff\"");
  return objectText;
}

// The compact text the view gives back for a canonical object text.
std::string expectedBack(Backing b, std::string compact) {
  if (b == Backing::Fast) return compact;
  // Inserting at size() - 1 relies on the closing brace being the last character, so the compact
  // text must have no trailing space.
  compact.insert(compact.size() - 1,
                 std::string(compact == "{}" ? "" : ",") + "\"poison\":\"" + kReplacement + "\"");
  return compact;
}

// Each TEST_P on this fixture runs once per Backing. Tests keep the returned document in a local
// for as long as they use views of it.
class JsonViewTest : public ::testing::TestWithParam<Backing> {
 protected:
  // Uses EXPECT and not ASSERT because a fatal assertion needs a function returning void.
  JsonDocument parse(const std::string& objectText) {
    JsonDocument doc = JsonDocument::parse(withBacking(GetParam(), objectText));
    EXPECT_TRUE(doc.ok()) << doc.error().toStdString();
    // Guards the parameter itself: if the extra member stopped forcing the tolerant parser, both
    // runs would test the same backing unnoticed.
    EXPECT_EQ(doc.usedTolerantParse(), GetParam() == Backing::Tolerant);
    return doc;
  }
};

INSTANTIATE_TEST_SUITE_P(Backings, JsonViewTest, ::testing::Values(Backing::Fast, Backing::Tolerant),
                         [](const auto& p) { return p.param == Backing::Fast ? "Fast" : "Tolerant"; });

// Absent and null both read as "null" through text(), so isAbsent() or contains() is needed to
// tell them apart.
TEST_P(JsonViewTest, AbsentNullAndEmptyTextsDiffer) {
  const JsonDocument doc = parse(R"({"n":null,"e":"","s":"abc"})");
  const JsonView m = doc.root();
  EXPECT_TRUE(m.isMap());
  EXPECT_TRUE(m["missing"].isAbsent());
  EXPECT_FALSE(m["missing"].isNull());
  EXPECT_TRUE(m["n"].isNull());
  EXPECT_FALSE(m["n"].isAbsent());
  EXPECT_TRUE(m["n"].isNullOrAbsent() && m["missing"].isNullOrAbsent());
  EXPECT_FALSE(m["e"].isNullOrAbsent());
  EXPECT_FALSE(m.contains("missing"));
  EXPECT_TRUE(m.contains("n"));

  EXPECT_EQ(m.text("missing"), "null");
  EXPECT_EQ(m.text("n"), "null");
  EXPECT_EQ(m.text("e"), "");
  EXPECT_EQ(m.text("s"), "abc");
  // The fallback stands in for absent and null alike, but an empty text counts as a value: "e"
  // with fallback "0" still gives "".
  EXPECT_EQ(m.textOr("missing", QStringLiteral("0")), "0");
  EXPECT_EQ(m.textOr("n", QStringLiteral("0")), "0");
  EXPECT_EQ(m.textOr("e", QStringLiteral("0")), "");
  EXPECT_EQ(m.textOr("s", QStringLiteral("0")), "abc");

  // Looking into something that is not a map or list gives absent, not a crash.
  EXPECT_TRUE(m["s"]["x"].isAbsent());
  EXPECT_TRUE(m["missing"]["x"]["y"].isAbsent());
  EXPECT_TRUE(m["s"].at(0).isAbsent());
  // An absent view can be read like a map, so a chain of lookups needs no check at each step.
  EXPECT_EQ(m["missing"].text("x"), "null");
}

// The kind follows the spelling and not the value: 57 and 57.0 are equal as numbers, yet one is an
// integer and the other a float.
TEST_P(JsonViewTest, IntegersAndFloatsStayApart) {
  const JsonDocument doc =
      parse(R"({"i":57,"f":57.0,"e":1e-7,"neg":-3,"frac":0.1,"big":1.5e21,"u":18446744073709551615})");
  const JsonView m = doc.root();
  EXPECT_TRUE(m["i"].isInteger());
  EXPECT_FALSE(m["i"].isFloat());
  EXPECT_TRUE(m["f"].isFloat());
  EXPECT_FALSE(m["f"].isInteger());
  EXPECT_TRUE(m["f"].isNumber() && m["i"].isNumber());
  EXPECT_EQ(m.text("i"), "57");
  EXPECT_EQ(m.text("f"), "57.0");
  EXPECT_EQ(m.text("e"), "1e-7");
  EXPECT_EQ(m.text("neg"), "-3");
  EXPECT_EQ(m.text("frac"), "0.1");
  // The text is formatted from the parsed value, not copied from the input: 1.5e21 comes back with
  // a plus sign in its exponent.
  EXPECT_EQ(m.text("big"), "1.5e+21");
  // The largest unsigned 64-bit value. It keeps its digits as text, although integer() below has
  // to fall back because int64 ends at 9223372036854775807.
  EXPECT_EQ(m.text("u"), "18446744073709551615");

  EXPECT_EQ(m.integer("i", -1), 57);
  EXPECT_EQ(m.integer("f", -1), -1);  // a float is not an integer
  EXPECT_EQ(m.integer("u", -1), -1);  // does not fit int64
  EXPECT_EQ(m.integer("missing", -1), -1);
  EXPECT_DOUBLE_EQ(m.number("i"), 57.0);
  EXPECT_DOUBLE_EQ(m.number("f"), 57.0);
  // A double cannot hold this value exactly; the literal on the right rounds the same way, so the
  // two agree.
  EXPECT_DOUBLE_EQ(m.number("u"), 18446744073709551615.0);
  EXPECT_DOUBLE_EQ(m.number("missing", 2.5), 2.5);

  // Written back, each keeps its kind.
  EXPECT_EQ(tixo::jsonText(m["i"].toJson()), "57");
  EXPECT_EQ(tixo::jsonText(m["f"].toJson()), "57.0");
  EXPECT_EQ(tixo::jsonText(m["e"].toJson()), "1e-7");
  EXPECT_TRUE(m["u"].toJson().is_number_unsigned());
}

// The fallbacks differ from what a conversion would yield, so a pass shows that none took place:
// "5" read as an integer gives 9, and true read as a number gives 4.
TEST_P(JsonViewTest, TypedReadsFallBackOnOtherTypes) {
  const JsonDocument doc = parse(R"({"t":true,"f":false,"s":"5","n":null,"one":1})");
  const JsonView m = doc.root();
  EXPECT_TRUE(m.boolean("t"));
  // With true as the fallback, a false result can come from the member alone.
  EXPECT_FALSE(m.boolean("f", true));
  EXPECT_TRUE(m.boolean("one", true));  // 1 is not a boolean
  EXPECT_FALSE(m.boolean("one", false));
  EXPECT_TRUE(m.boolean("missing", true));
  EXPECT_EQ(m.integer("s", 9), 9);  // no parsing of texts
  EXPECT_EQ(m.integer("n", 9), 9);
  EXPECT_DOUBLE_EQ(m.number("t", 4), 4);
  EXPECT_EQ(m.text("t"), "true");
  EXPECT_EQ(m.text("f"), "false");
  EXPECT_EQ(m["t"].type(), JsonType::Boolean);
  EXPECT_EQ(m.stringView("s"), "5");
  // Unlike text(), stringView() and string() do not format other types. An empty result therefore
  // means either an empty string or a value that is no string.
  EXPECT_TRUE(m.stringView("one").empty());
  EXPECT_TRUE(m.string("one").isEmpty());
}

TEST_P(JsonViewTest, LastOfEqualKeysWins) {
  const JsonDocument doc = parse(R"({"a":1,"b":{"x":1,"x":"two"},"a":3})");
  const JsonView m = doc.root();
  EXPECT_EQ(m.integer("a"), 3);
  EXPECT_EQ(m["b"].text("x"), "two");
  // Size counts distinct keys, so the two members named x are one.
  EXPECT_EQ(m["b"].size(), 1u);
  // Iteration shows each key once, at its first place, with its last value.
  std::vector<std::pair<std::string, std::string>> seen;
  for (auto [key, value] : m.members()) seen.emplace_back(std::string(key), value.textUtf8());
  // Fatal, because the next lines index seen[0] and seen[1].
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::pair<std::string, std::string>("a", "3")));
  EXPECT_EQ(seen[1], (std::pair<std::string, std::string>("b", R"({"x":"two"})")));
  // Four pieces of input matter here: a twice and b once make two keys, and the tolerant backing's
  // extra member makes three.
  EXPECT_EQ(m.size(), GetParam() == Backing::Fast ? 2u : 3u);
  // Writing straight from the view and writing through an owning value are separate paths; both
  // must drop the earlier a and keep its place.
  EXPECT_EQ(tixo::jsonText(m), expectedBack(GetParam(), R"({"a":3,"b":{"x":"two"}})"));
  EXPECT_EQ(tixo::jsonText(m.toJson()), expectedBack(GetParam(), R"({"a":3,"b":{"x":"two"}})"));
}

// Up to two dozen members the repeated keys are looked for pair by pair:
// keys of one length are told apart by their bytes, and a key repeated as
// the last of the two dozen is found too.
TEST_P(JsonViewTest, RepeatedKeysAmongKeysOfOneLengthAreFound) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t members;
    // Empty means that the row has no "code" member, and the check of its value is skipped.
    std::string codeValue;
  };
  std::string full = "{";
  // Gives k100 to k122, 23 keys of four bytes, and leaves a trailing comma. "code" is four bytes
  // long too, so length alone never separates two keys.
  for (int i = 0; i < 23; ++i) full += "\"k" + std::to_string(100 + i) + "\":" + std::to_string(i) + ",";
  const std::string distinct = full + "\"code\":\"first\"}";
  // Drops the trailing comma and writes k100 again as member 24, which leaves 23 distinct keys.
  const std::string repeatedLast = full.substr(0, full.size() - 1) + ",\"k100\":\"again\"}";
  const std::vector<Case> cases = {
      {"one length, one repeat", R"({"type":1,"code":"a","name":3,"code":"b"})", 3, "b"},
      {"one length, none repeated", R"({"type":1,"code":"a","name":3,"kind":4})", 4, "a"},
      {"two dozen distinct", distinct, 24, "first"},
      {"the last of two dozen repeats the first", repeatedLast, 23, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const JsonDocument doc = parse(c.text);
    const JsonView m = doc.root();
    std::size_t count = 0;
    for (auto member : m.members()) {
      (void)member;
      ++count;
    }
    // The tolerant text has the extra member on top of those in the table, so the exact count
    // holds for the fast backing alone.
    if (GetParam() == Backing::Fast) {
      EXPECT_EQ(count, c.members);
    }
    if (!c.codeValue.empty()) {
      EXPECT_EQ(m.text("code").toStdString(), c.codeValue);
    }
  }
  // This text has no "code", so the loop did not look at its repeated key; here the later value
  // must win over the 0 written first.
  const JsonDocument doc = parse(repeatedLast);
  EXPECT_EQ(doc.root().text("k100"), "again");
}

TEST_P(JsonViewTest, LastOfEqualKeysWinsInLargeObjects) {
  // Enough members that repeated keys are found through hashing.
  std::string text = "{";
  for (int i = 0; i < 40; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  // Repeats one key from the middle and the last one. The loop left a trailing comma, so the raw
  // text continues the object.
  text += R"("k5":"five","k39":null})";
  const JsonDocument doc = parse(text);
  const JsonView m = doc.root();
  EXPECT_EQ(m.text("k5"), "five");
  // A later null replaces the 39 written before it and leaves the key present, so this is null and
  // not absent.
  EXPECT_TRUE(m["k39"].isNull());
  EXPECT_EQ(m.integer("k6"), 6);
  int index = 0;
  for (auto [key, value] : m.members()) {
    // The sixth place is where k5 first stood; its second writing, after k39, changes the value
    // but not the position.
    if (index == 5) {
      EXPECT_EQ(key, "k5");
      EXPECT_EQ(value.text(), "five");
    }
    ++index;
  }
  // 42 members are written, two of them repeats, which leaves 40 keys, or 41 with the extra
  // member.
  EXPECT_EQ(index, GetParam() == Backing::Fast ? 40 : 41);
}

TEST_P(JsonViewTest, IterationFollowsTheText) {
  const JsonDocument doc = parse(R"({"list":[3,"b",null,[1],{"k":2}],"empty":[],"map":{"z":1,"y":2,"x":3}})");
  const JsonView m = doc.root();
  const JsonView list = m.list("list");
  ASSERT_TRUE(list.isList());
  EXPECT_EQ(list.size(), 5u);
  std::vector<std::string> texts;
  for (const JsonView item : list.items()) texts.push_back(item.textUtf8());
  EXPECT_EQ(texts, (std::vector<std::string>{"3", "b", "null", "[1]", R"({"k":2})"}));
  EXPECT_EQ(list.at(1).text(), "b");
  // The list has five items, so index 5 is one past the end and gives absent.
  EXPECT_TRUE(list.at(5).isAbsent());
  EXPECT_EQ(list.at(4).integer("k"), 2);

  EXPECT_TRUE(m["empty"].isList());
  EXPECT_TRUE(m["empty"].empty());
  EXPECT_EQ(m["empty"].items().begin(), m["empty"].items().end());
  // Ranges over other kinds are empty.
  EXPECT_EQ(m["map"].items().begin(), m["map"].items().end());
  // The other way round as well: a list has no members, so a loop over either range needs no type
  // check before it.
  EXPECT_EQ(list.members().begin(), list.members().end());
  EXPECT_EQ(m["missing"].members().size(), 0u);

  std::string keys;
  for (auto [key, value] : m["map"].members()) keys += std::string(key) + value.textUtf8();
  // The keys run z, y, x in the input, so an order sorted by key would fail here.
  EXPECT_EQ(keys, "z1y2x3");
  EXPECT_EQ(m["map"].members().size(), 3u);
}

// Spaces between tokens go, and the escape for é comes back as the character itself, since the
// text is written anew from parsed values.
TEST_P(JsonViewTest, ListsAndMapsAsTheirCompactText) {
  const JsonDocument doc = parse(
      "{ \"m\" : { \"x\" : [ 1 , 2.5 , 57.0 , 1e-7 , { \"y\" : null } ] , \"s\" : \"q\\\"\\u00e9\" } }");
  const JsonView m = doc.root();
  EXPECT_EQ(m.text("m"), QString::fromUtf8(R"({"x":[1,2.5,57.0,1e-7,{"y":null}],"s":"q\"é"})"));
  EXPECT_EQ(m["m"].text("x"), R"([1,2.5,57.0,1e-7,{"y":null}])");
  // A string read on its own gives its bare content. Inside the map's text above, the same string
  // keeps its quotes and the escaped quote within.
  EXPECT_EQ(m["m"].text("s"), QString::fromUtf8("q\"é"));
}

TEST_P(JsonViewTest, JsonTextInsideAStringMember) {
  const JsonDocument doc = parse(
      R"({"l":"[1,\"two\",{\"k\":3}]","m":"{\"a\":[1],\"a\":[2]}","bad":"[1,","empty":"","num":"57","real":[9]})");
  const JsonView m = doc.root();

  // Only when asked.
  EXPECT_TRUE(m.list("l").isAbsent());
  EXPECT_TRUE(m.map("m").isAbsent());

  // With Accept, a string member is decoded as JSON and its result is returned if it is of the
  // kind asked for.
  const JsonView l = m.list("l", JsonText::Accept);
  ASSERT_TRUE(l.isList());
  EXPECT_EQ(l.size(), 3u);
  EXPECT_EQ(l.at(1).text(), "two");
  EXPECT_EQ(l.at(2).integer("k"), 3);

  const JsonView mm = m.map("m", JsonText::Accept);
  ASSERT_TRUE(mm.isMap());
  EXPECT_EQ(mm["a"].text(), "[2]");  // last wins inside decoded text too

  // A real list is taken as it is; a decoded text of the wrong kind is no value.
  EXPECT_EQ(m.list("real", JsonText::Accept).size(), 1u);
  // The string decodes well, but to a list, so asking for a map gives absent; "57" likewise
  // decodes to a number and not a list.
  EXPECT_TRUE(m.map("l", JsonText::Accept).isAbsent());
  EXPECT_TRUE(m.list("num", JsonText::Accept).isAbsent());

  // Broken JSON text reports why; an empty text is just no value.
  QString error;
  EXPECT_TRUE(m.list("bad", JsonText::Accept, &error).isAbsent());
  EXPECT_FALSE(error.isEmpty());
  // Cleared first, so that the checks below show that an empty string and a missing member write
  // no error.
  error.clear();
  EXPECT_TRUE(m.list("empty", JsonText::Accept, &error).isAbsent());
  EXPECT_TRUE(error.isEmpty());
  EXPECT_TRUE(m.list("missing", JsonText::Accept, &error).isAbsent());
  EXPECT_TRUE(error.isEmpty());

  // Decoded once, kept by the document: the same bytes come back.
  const JsonView again = m.list("l", JsonText::Accept);
  // Compares addresses, not contents: both views must point at the same stored bytes.
  EXPECT_EQ(again.at(1).stringView().data(), l.at(1).stringView().data());
  // decodeText() accepts any kind of JSON, here a number, but works on strings alone: the real
  // list on the next line gives absent, although list() takes it as it is.
  EXPECT_TRUE(m["num"].decodeText().isInteger());
  EXPECT_TRUE(m["real"].decodeText(&error).isAbsent());
}

// The input is already compact, so it serves as its own expected output. Its keys z, a, m, e are
// out of alphabetical order, which would expose a sorting container.
TEST_P(JsonViewTest, ConvertsToAnOwningOrderedValue) {
  const std::string text =
      R"({"z":[1,57.0,1e-7,"x",null,true,{"c":-2}],"a":"한글","m":{"b":false,"a":{}},"e":[]})";
  const JsonDocument doc = parse(text);
  Json j = doc.root().toJson();
  EXPECT_TRUE(j["z"][0].is_number_integer());
  EXPECT_TRUE(j["z"][1].is_number_float());
  EXPECT_EQ(j["a"].get<std::string>(), "한글");
  EXPECT_EQ(tixo::jsonText(j), expectedBack(GetParam(), text));
  EXPECT_EQ(tixo::jsonText(doc.root()), expectedBack(GetParam(), text));
  // Json has no absent state, so a missing member turns into null and the difference is lost in
  // conversion.
  EXPECT_TRUE(doc.root()["missing"].toJson().is_null());
}

TEST_P(JsonViewTest, StringsConvertToQStringOnRequest) {
  const JsonDocument doc = parse(R"({"k":"한글 😀","esc":"\ud83d\ude00\n"})");
  const JsonView m = doc.root();
  EXPECT_EQ(m.stringView("k"), "한글 😀");
  EXPECT_EQ(m.string("k"), QStringLiteral("한글 😀"));
  EXPECT_EQ(m.string("k").size(), 5);  // UTF-16 code units: the emoji takes two
  // The two escapes are a surrogate pair and must join into one character, not two replacements.
  EXPECT_EQ(m.text("esc"), QStringLiteral("😀\n"));
  EXPECT_EQ(tixo::valueText(m["k"]), m.text("k"));
}

// The views are taken before the document is moved, once by construction and once by assignment.
// What they point at must not lie inside the document object itself; that includes the decoded
// string, which the document keeps apart from its input.
TEST_P(JsonViewTest, ViewsSurviveMovingTheDocument) {
  JsonDocument doc = parse(R"({"list":[{"name":"kim"}],"t":"[1,2]"})");
  const JsonView name = doc.root()["list"].at(0)["name"];
  const JsonView decoded = doc.root().list("t", JsonText::Accept);
  JsonDocument moved = std::move(doc);
  JsonDocument target;
  target = std::move(moved);
  EXPECT_EQ(name.text(), "kim");
  EXPECT_EQ(decoded.size(), 2u);
}

// ---------------------------------------------------------------- odd input

TEST(JsonDocument, IntegerBeyond64BitsKeepsItsDigits) {
  const JsonDocument doc =
      JsonDocument::parse(R"({"code":123456789012345678901234567890,"neg":-98765432109876543210,"n":1})");
  ASSERT_TRUE(doc.ok()) << doc.error().toStdString();
  // One number too large for 64 bits sends the whole text to the tolerant parser, the ordinary n
  // included.
  EXPECT_TRUE(doc.usedTolerantParse());
  const JsonView m = doc.root();
  EXPECT_TRUE(m["code"].isInteger());
  EXPECT_TRUE(m["code"].isBigInteger());
  EXPECT_FALSE(m["n"].isBigInteger());
  EXPECT_EQ(m.text("code"), "123456789012345678901234567890");
  EXPECT_EQ(m.text("neg"), "-98765432109876543210");
  // The digits survive as text, but integer() cannot return them and gives the fallback, while
  // number() rounds to the nearest double.
  EXPECT_EQ(m.integer("code", -1), -1);
  EXPECT_DOUBLE_EQ(m.number("code"), 1.2345678901234568e29);
  EXPECT_EQ(m.integer("n"), 1);
  // Written back from the view, it stays the same number.
  EXPECT_EQ(tixo::jsonText(m),
            R"({"code":123456789012345678901234567890,"neg":-98765432109876543210,"n":1})");
  // tixo::Json cannot hold it as a number: it keeps the digits as a string.
  EXPECT_EQ(m["code"].toJson(), Json("123456789012345678901234567890"));
}

TEST(JsonDocument, InvalidUtf8InAStringBecomesReplacementCharacters) {
  // The literal is split before c because a hex escape takes every hex digit that follows: \xfec
  // would be one escape.
  const JsonDocument doc = JsonDocument::parse(
      "{\"name\":\"ab\xff\xfe"
      "c\",\"cut\":\"\xED\x95\",\"ok\":\"\xED\x95\x9C\",\"n\":5}");
  ASSERT_TRUE(doc.ok()) << doc.error().toStdString();
  EXPECT_TRUE(doc.usedTolerantParse());
  const JsonView m = doc.root();
  // 0xff and 0xfe can start no sequence, so each byte gets its own replacement.
  EXPECT_EQ(m.string("name"), QStringLiteral("ab\uFFFD\uFFFDc"));
  // These two bytes are the start of a three-byte character. As a cut sequence they share one
  // replacement; with the third byte, in "ok", they stay as they are.
  EXPECT_EQ(m.string("cut"), QStringLiteral("\uFFFD"));
  EXPECT_EQ(m.string("ok"), QStringLiteral("한"));
  EXPECT_EQ(m.integer("n"), 5);
  EXPECT_EQ(m.stringView("name"), std::string("ab") + kReplacement + kReplacement + "c");
}

TEST(JsonDocument, EscapedSurrogates) {
  // A lone surrogate has no UTF-8 form: simdjson refuses it, we replace it.
  const JsonDocument doc = JsonDocument::parse(R"(["\ud800x","\udc00","\ud83d\ude00","\ud83dA"])");
  ASSERT_TRUE(doc.ok()) << doc.error().toStdString();
  const JsonView l = doc.root();
  EXPECT_EQ(l.at(0).string(), QStringLiteral("\uFFFDx"));
  EXPECT_EQ(l.at(1).string(), QStringLiteral("\uFFFD"));
  EXPECT_EQ(l.at(2).string(), QStringLiteral("😀"));
  // A JSON escape has exactly four hex digits, so the A is ordinary text. Replacing the lone
  // surrogate before it must not swallow it.
  EXPECT_EQ(l.at(3).string(), QStringLiteral("\uFFFDA"));
}

TEST(JsonDocument, FloatsBeyondTheDoubleRange) {
  const JsonDocument doc = JsonDocument::parse(R"([1e400,-1.5e999,1e-400,0.0000e99999])");
  ASSERT_TRUE(doc.ok()) << doc.error().toStdString();
  const JsonView l = doc.root();
  EXPECT_TRUE(l.at(0).isFloat());
  EXPECT_TRUE(std::isinf(l.at(0).toNumber()) && l.at(0).toNumber() > 0);
  EXPECT_EQ(l.at(0).text(), "Infinity");
  EXPECT_EQ(l.at(1).text(), "-Infinity");
  // 1e-400 is below the smallest double and becomes zero; in the last item the digits are zero, so
  // even its huge exponent must not make it infinite.
  EXPECT_EQ(l.at(2).text(), "0.0");
  EXPECT_EQ(l.at(3).text(), "0.0");
  // JSON has no infinity, so the writer gives null where text() says "Infinity".
  EXPECT_EQ(tixo::jsonText(l), "[null,null,0.0,0.0]");
}

TEST(JsonDocument, ExponentsAtTheEndsOfTheIntegerRange) {
  // Exponents as large as a 64-bit integer holds: the decimal place of the
  // first digit plus the exponent must not overflow on the way to the sign.
  const JsonDocument doc =
      JsonDocument::parse(R"([1e9223372036854775807,10e9223372036854775807,-0.01e9223372036854775807,)"
                          R"(1e-9223372036854775808,0.1e-9223372036854775808,1e99999999999999999999999])");
  ASSERT_TRUE(doc.ok()) << doc.error().toStdString();
  const JsonView l = doc.root();
  EXPECT_EQ(l.at(0).text(), "Infinity");
  // The first digit of 10 stands one place higher than that of 1, so adding its place to the
  // largest exponent would pass the end of int64. The item 0.1 with the lowest exponent does the
  // same at the other end.
  EXPECT_EQ(l.at(1).text(), "Infinity");
  EXPECT_EQ(l.at(2).text(), "-Infinity");
  EXPECT_EQ(l.at(3).text(), "0.0");
  EXPECT_EQ(l.at(4).text(), "0.0");
  // This exponent does not fit 64 bits at all, yet its sign still decides between infinity and
  // zero.
  EXPECT_EQ(l.at(5).text(), "Infinity");
}

TEST(JsonDocument, BrokenTextsFailCleanly) {
  // The brackets balance, so depth alone is the reason to refuse. The second text holds an invalid
  // byte, which brings the tolerant parser's own limit into play.
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  const std::string deepOdd = std::string(5000, '[') + "\"\xff\"" + std::string(5000, ']');
  // The tab case holds a real tab byte, which JSON permits in a string only as an escape. The raw
  // literals pass their backslashes on to the parser.
  const std::string cases[] = {
      R"({"a":1)",
      R"([1,2)",
      R"({"a":"abc)",
      R"({"a":)",
      R"({"a")",
      "",
      "   ",
      R"({"a":1}x)",
      "[01]",
      "{'a':1}",
      "[1,]",
      "{\"a\":1,}",
      "nul",
      R"(["\x"])",
      R"(["\u12"])",
      "[1.]",
      "[-]",
      "[1e]",
      "[\"tab\there\"]",
      "{\"a\" 1}",
      "[1 2]",
      deep,
      deepOdd,
      // broken even for the tolerant parser, though it also holds odd values
      "{\"a\":\"\xff\",",
      "[123456789012345678901234567890,",
  };
  for (const std::string& text : cases) {
    const JsonDocument doc = JsonDocument::parse(text);
    EXPECT_FALSE(doc.ok()) << text.substr(0, 40);
    EXPECT_FALSE(doc.error().isEmpty()) << text.substr(0, 40);
    // A failed document can still be read: its root is absent, so members look missing. A caller
    // has to ask ok() to tell a broken text from an empty result.
    EXPECT_TRUE(doc.root().isAbsent());
    EXPECT_EQ(doc.root().text("a"), "null");
  }
  const JsonDocument truncated = JsonDocument::parse(R"({"a":[1,2)");
  EXPECT_TRUE(truncated.error().contains(QStringLiteral("end of text"))) << truncated.error().toStdString();
  EXPECT_FALSE(JsonDocument().ok());
  EXPECT_TRUE(JsonDocument().root().isAbsent());
}

TEST(JsonDocument, TopLevelScalarsAndText) {
  const JsonDocument doc = JsonDocument::parse(QByteArray(" \"x\" "));
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(doc.root().text(), "x");
  // The document's text() is the input with its outer spaces, while the root's text() is the
  // string's content.
  EXPECT_EQ(doc.text(), " \"x\" ");
  EXPECT_EQ(JsonDocument::parse("null").root().type(), JsonType::Null);
  // Without a fraction this is an integer, which has no negative zero; the float on the next line
  // keeps its sign.
  EXPECT_EQ(JsonDocument::parse("-0").root().text(), "0");
  EXPECT_EQ(JsonDocument::parse("-0.0").root().text(), "-0.0");
}

TEST(JsonDocument, ParseJsonGivesAnOwningValue) {
  QString error;
  bool ok = false;
  const Json j = tixo::parseJson(R"({"b":1,"a":[2.0],"b":3})", &error, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(tixo::jsonText(j), R"({"b":3,"a":[2.0]})");
  const Json bad = tixo::parseJson("[1,", &error, &ok);
  EXPECT_FALSE(ok);
  // Null is also what the valid text null would give, so the ok flag is needed to tell failure
  // from a null value.
  EXPECT_TRUE(bad.is_null());
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace

// The bulk reader reuses its buffers: each text reads as a fresh document
// would, whatever came before it (longer texts, tolerant ones, broken ones).
TEST(JsonReader, EachTextReadsAsAFreshDocumentWould) {
  const std::string longText =
      "{\"code\":\"1\",\"message\":\"" + std::string(5000, 'm') + "\",\"n\":[1,2,3]}";
  // The order matters: a short text after the long one would show leftover bytes, and good texts
  // after a tolerant and a broken one would show leftover state.
  const std::vector<std::string> texts = {
      longText,
      "{\"code\":\"2\",\"message\":\"short\"}",
      "{\"code\":\"3\",\"bad\":\"\xff\"}",  // only the tolerant parser reads it
      "{\"code\":",                         // not JSON
      "{\"code\":\"5\",\"nested\":{\"deep\":[{\"x\":true}]}}",
      "[]",
  };
  // Declared outside the loop so that its buffers carry over; each view is used up before the next
  // parse.
  tixo::JsonReader reader;
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    const JsonDocument fresh = JsonDocument::parse(text);
    const JsonView view = reader.parse(text);
    EXPECT_EQ(reader.ok(), fresh.ok());
    EXPECT_EQ(reader.usedTolerantParse(), fresh.usedTolerantParse());
    EXPECT_EQ(reader.error(), fresh.error());
    EXPECT_EQ(view.type(), fresh.root().type());
    if (fresh.ok()) {
      EXPECT_EQ(tixo::jsonText(view.toJson()), tixo::jsonText(fresh.root().toJson()));
    }
  }
}

// Texts are decoded into blocks of their exact size, and decode exactly as
// QString::fromUtf8 does, malformed input included.
TEST(Utf8Text, DecodesLikeQtIntoABlockOfExactSize) {
  // The rows marked false are the malformed ones and the one with a leading byte order mark, which
  // fromUtf8 drops. For them the result must match Qt, but the capacity is not checked.
  const struct {
    const char* name;
    std::string utf8;
    bool exact;  // false: left to QString::fromUtf8
  } cases[] = {
      {"ascii", "1000000", true},
      {"hangul", "안녕하세요, 오늘 수업 자료를 올립니다.", true},
      {"mixed", "김학생200 https://example.org/공지", true},
      {"four-byte", "\xf0\x9f\x98\x80 웃음 \xf0\x9f\x8e\x89", true},
      {"bom", "\xef\xbb\xbf시작", false},
      {"empty", "", true},
      {"lone continuation", "가\x80나", false},
      {"cut sequence", "가\xea\xb0", false},
      {"overlong", "\xc0\xaf", false},
      {"surrogate", "\xed\xa0\x80", false},
      {"invalid byte", "a\xffz", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString text = tixo::utf8Text(c.utf8);
    const QString qt = QString::fromUtf8(c.utf8.data(), qsizetype(c.utf8.size()));
    EXPECT_EQ(text, qt);
    EXPECT_EQ(text.size(), qt.size());
    if (c.exact) {
      // A string grown or allocated by a larger estimate would hold spare capacity.
      EXPECT_EQ(text.capacity(), text.size());
    }
  }
}
