/*
 * Reads a JSON text by recursive descent into a tree of TolerantNode. value() looks at the next
 * character and hands over to the reader for that kind of value; object() and array() call value()
 * again one level deeper. They all advance one shared cursor, and a reader that returns false
 * makes its callers return at once, with the reason kept by fail(). run() drives the whole and
 * gives back either the finished tree or the first error with its byte offset, not a partial tree.
 */
#include "foundation/json_tolerant.h"

#include "foundation/json_write.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace tixo::json_detail {

namespace {

// Objects with more members than this find repeated keys through a hash map
// instead of a linear search.
constexpr std::size_t kLinearKeySearchLimit = 16;

constexpr char32_t kReplacementChar = 0xFFFD;

// Writes cp as one to four UTF-8 bytes, six payload bits in each byte after the first. U+20AC
// takes the three-byte branch: 0xE2, 0x82, 0xAC. Surrogates are not checked here; escape()
// replaces or joins them before it calls.
void appendCodePoint(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads one text once: the cursor and the error are not reset. The text is viewed, not copied, so
// it must stay in place until run() returns.
class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  TolerantResult run() {
    TolerantResult r;
    auto root = std::make_unique<TolerantNode>();
    skipSpace();
    if (atEnd()) {
      fail("no JSON value");
    } else if (value(*root, 0)) {
      skipSpace();
      if (!atEnd()) fail("text after the JSON value");
    }
    // An empty error_ stands for success, so each reason passed to fail() must be a non-empty
    // text. On failure the partly filled root is dropped here.
    if (error_.empty()) {
      r.root = std::move(root);
    } else {
      r.error = error_;
      r.errorOffset = errorAt_;
    }
    return r;
  }

 private:
  bool atEnd() const { return pos_ >= s_.size(); }
  // At the end this answers '\0', so callers can compare without a bounds check. A real NUL byte
  // in the text looks the same, which is why the error branches ask atEnd() before they choose a
  // message.
  char peek() const { return atEnd() ? '\0' : s_[pos_]; }

  // Keeps the first reason and its position; a later call while the readers unwind changes
  // nothing. The result is false so that a reader can fail and return in one statement.
  bool fail(const char* why) {
    if (error_.empty()) {
      error_ = why;
      errorAt_ = pos_;
    }
    return false;
  }

  void skipSpace() {
    while (!atEnd()) {
      const char c = s_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++pos_;
    }
  }

  bool expect(char c, const char* why) {
    if (peek() != c) return fail(atEnd() ? "unexpected end of text" : why);
    ++pos_;
    return true;
  }

  // Reads one value at the cursor, which the caller has already moved past white space. The root
  // has depth 0, so depths 0 to 1023 are accepted; a scalar counts as a level too, so a number
  // inside 1024 nested lists is refused.
  bool value(TolerantNode& out, std::size_t depth) {
    if (depth >= kMaxTolerantDepth) return fail("nesting too deep");
    switch (peek()) {
      case '{':
        return object(out, depth);
      case '[':
        return array(out, depth);
      case '"':
        out.type = JsonType::String;
        // string() appends, which relies on out being a fresh node with an empty text.
        return string(out.text);
      case 't':
        out.type = JsonType::Boolean;
        out.boolean = true;
        return literal("true");
      case 'f':
        out.type = JsonType::Boolean;
        out.boolean = false;
        return literal("false");
      case 'n':
        out.type = JsonType::Null;
        return literal("null");
      default:
        if (peek() == '-' || isDigit(peek())) return number(out);
        return fail(atEnd() ? "unexpected end of text" : "unexpected character");
    }
  }

  // A text cut short, such as "tru", compares unequal and fails. What follows the word is left to
  // the caller: in "truex" the x is refused there as stray text.
  bool literal(std::string_view word) {
    if (s_.substr(pos_, word.size()) != word) return fail("unknown word");
    pos_ += word.size();
    return true;
  }

  // Keys and values go to out.keys and out.items at the same index. {"a":1,"b":2,"a":3} ends as
  // the keys a, b with the values 3, 2.
  bool object(TolerantNode& out, std::size_t depth) {
    out.type = JsonType::Map;
    ++pos_;  // {
    skipSpace();
    if (peek() == '}') {
      ++pos_;
      return true;
    }
    std::unordered_map<std::string, std::size_t> place;  // only for large objects
    for (;;) {
      skipSpace();
      // This runs after a comma as well, so a trailing comma as in {"a":1,} fails at the closing
      // brace.
      if (peek() != '"') return fail(atEnd() ? "unexpected end of text" : "expected a key");
      std::string key;
      if (!string(key)) return false;
      skipSpace();
      if (!expect(':', "expected ':'")) return false;
      skipSpace();
      // Read into a separate node, because its place in out.items is known only after the key
      // search below.
      TolerantNode member;
      if (!value(member, depth + 1)) return false;
      // The last of equal keys wins, keeping the first one's place.
      std::size_t at = out.keys.size();
      if (out.keys.size() < kLinearKeySearchLimit) {
        for (std::size_t i = 0; i < out.keys.size(); ++i) {
          if (out.keys[i] == key) {
            at = i;
            break;
          }
        }
      } else {
        // The first member past the limit brings the keys gathered so far into the map; from then
        // on try_emplace adds each new key itself, so the map stays in step with out.keys.
        if (place.empty()) {
          for (std::size_t i = 0; i < out.keys.size(); ++i) place.emplace(out.keys[i], i);
        }
        // A new key is given the index it is about to take, which equals out.keys.size() and so
        // leads to the append below; a known key gives its earlier index.
        const auto [it, fresh] = place.try_emplace(key, out.keys.size());
        at = it->second;
      }
      if (at < out.keys.size()) {
        out.items[at] = std::move(member);
      } else {
        out.keys.push_back(std::move(key));
        out.items.push_back(std::move(member));
      }
      skipSpace();
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      return expect('}', "expected ',' or '}'");
    }
  }

  bool array(TolerantNode& out, std::size_t depth) {
    out.type = JsonType::List;
    ++pos_;  // [
    skipSpace();
    if (peek() == ']') {
      ++pos_;
      return true;
    }
    for (;;) {
      skipSpace();
      // The element is added first and then filled in place. The reference stays valid because
      // reading it grows the element's own vectors, not this one.
      out.items.emplace_back();
      // After a comma a value is required, so [1,] fails here on the bracket.
      if (!value(out.items.back(), depth + 1)) return false;
      skipSpace();
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      return expect(']', "expected ',' or ']'");
    }
  }

  bool hex4(char32_t* out) {
    // The cursor never passes the end, so the subtraction cannot wrap.
    if (s_.size() - pos_ < 4) return fail("unexpected end of text");
    char32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = s_[pos_ + std::size_t(i)];
      v <<= 4;
      if (c >= '0' && c <= '9') {
        v |= char32_t(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        v |= char32_t(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        v |= char32_t(c - 'A' + 10);
      } else {
        return fail("bad \\u escape");
      }
    }
    pos_ += 4;
    *out = v;
    return true;
  }

  // Decodes one escape, starting on its backslash, and appends the result to out.
  bool escape(std::string& out) {
    ++pos_;  // the backslash
    if (atEnd()) return fail("unexpected end of text");
    const char c = s_[pos_++];
    switch (c) {
      case '"':
        out += '"';
        return true;
      case '\\':
        out += '\\';
        return true;
      case '/':
        out += '/';
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        break;
      default:
        // Steps back so that the reported offset is that of the unknown letter, not the byte after
        // it.
        --pos_;
        return fail("bad escape");
    }
    char32_t cp = 0;
    if (!hex4(&cp)) return false;
    if (cp >= 0xD800 && cp <= 0xDBFF && s_.substr(pos_, 2) == "\\u") {
      const std::size_t back = pos_;
      pos_ += 2;
      char32_t low = 0;
      if (!hex4(&low)) return false;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        appendCodePoint(out, 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00));
        return true;
      }
      pos_ = back;  // not a pair: the second escape is read on its own
    }
    // A lone surrogate has no UTF-8 form.
    appendCodePoint(out, (cp >= 0xD800 && cp <= 0xDFFF) ? kReplacementChar : cp);
    return true;
  }

  // Appends the decoded string to out, with the cursor on the opening quote. Runs of plain bytes
  // and escapes alternate until the closing quote.
  bool string(std::string& out) {
    ++pos_;  // opening quote
    for (;;) {
      // A run of plain bytes, checked as UTF-8 in one go; a sequence cut by
      // the closing quote or an escape is ill-formed and replaced as well.
      const std::size_t start = pos_;
      while (!atEnd()) {
        const auto c = static_cast<unsigned char>(s_[pos_]);
        if (c == '"' || c == '\\' || c < 0x20) break;
        ++pos_;
      }
      appendValidUtf8(out, s_.substr(start, pos_ - start));
      if (atEnd()) return fail("unterminated string");
      const char c = s_[pos_];
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c == '\\') {
        if (!escape(out)) return false;
        continue;
      }
      // The run stopped at a byte below 0x20, which JSON allows in a string only in escaped form.
      return fail("control character in string");
    }
  }

  // Checks the JSON number grammar by hand, since from_chars accepts forms JSON does not, and
  // converts afterwards.
  bool number(TolerantNode& out) {
    const std::size_t start = pos_;
    const bool negative = peek() == '-';
    if (negative) ++pos_;
    if (peek() == '0') {
      // A leading zero ends the whole part: for 01 the 1 stays unread and the caller refuses it.
      ++pos_;
    } else if (isDigit(peek())) {
      while (isDigit(peek())) ++pos_;
    } else {
      return fail("bad number");
    }
    bool isFloat = false;
    if (peek() == '.') {
      ++pos_;
      if (!isDigit(peek())) return fail("bad number");
      while (isDigit(peek())) ++pos_;
      isFloat = true;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++pos_;
      if (peek() == '+' || peek() == '-') ++pos_;
      if (!isDigit(peek())) return fail("bad number");
      while (isDigit(peek())) ++pos_;
      isFloat = true;
    }
    const std::string_view text = s_.substr(start, pos_ - start);
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (!isFloat) {
      out.type = JsonType::Integer;
      // The narrowest kind that fits is taken. 9223372036854775807 is Signed, 9223372036854775808
      // is Unsigned, and 18446744073709551616 is Big and keeps its digits, as does a negative
      // number below the int64 range.
      if (std::from_chars(first, last, out.int64).ec == std::errc()) {
        out.integerKind = TolerantNode::IntegerKind::Signed;
      } else if (!negative && std::from_chars(first, last, out.uint64).ec == std::errc()) {
        out.integerKind = TolerantNode::IntegerKind::Unsigned;
      } else {
        out.integerKind = TolerantNode::IntegerKind::Big;
        out.text = std::string(text);
      }
      return true;
    }
    out.type = JsonType::Float;
    const auto r = std::from_chars(first, last, out.number);
    if (r.ec == std::errc::result_out_of_range) out.number = outOfRange(text, negative);
    return true;
  }

  // from_chars leaves the value alone when it is out of range; tell overflow
  // from underflow by the decimal magnitude of the text.
  static double outOfRange(std::string_view text, bool negative) {
    if (negative) text.remove_prefix(1);
    const std::size_t ePos = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, ePos);
    long long exponent = 0;
    if (ePos != std::string_view::npos) {
      std::string_view e = text.substr(ePos + 1);
      if (!e.empty() && e.front() == '+') e.remove_prefix(1);
      // An exponent too long even for long long is replaced by a huge one of the same sign; just
      // its direction matters below.
      if (std::from_chars(e.data(), e.data() + e.size(), exponent).ec == std::errc::result_out_of_range) {
        exponent = e.starts_with('-') ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
      }
    }
    // Position of the first significant digit relative to the decimal point.
    const std::size_t dot = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, dot);
    long long magnitude = 0;
    const std::size_t firstNonZero = whole.find_first_not_of('0');
    if (firstNonZero != std::string_view::npos) {
      // Counts the digits from the first non-zero one to the point: 123.4e400 has magnitude 3,
      // which makes decimalPlace 403 and the result infinity.
      magnitude = (long long)(whole.size() - firstNonZero);
    } else {
      const std::string_view fraction =
          dot == std::string_view::npos ? std::string_view() : mantissa.substr(dot + 1);
      const std::size_t nz = fraction.find_first_not_of('0');
      if (nz == std::string_view::npos) return negative ? -0.0 : 0.0;  // zero stays zero at any exponent
      // Zeros after the point count downwards: 0.001e-400 has magnitude -2, so decimalPlace is
      // -402 and the result is zero.
      magnitude = -(long long)nz;
    }
    // The exponent may be as large as its type allows: adding the magnitude
    // must saturate rather than overflow.
    long long decimalPlace = 0;
    const bool beyond = __builtin_add_overflow(magnitude, exponent, &decimalPlace);
    // The value is known to be out of range, so the sign of the decimal place is enough to tell
    // too large from too small. If the sum itself overflowed, the exponent was the huge part and
    // its sign decides.
    const bool overflows = beyond ? exponent > 0 : decimalPlace > 0;
    const double big = std::numeric_limits<double>::infinity();
    const double result = overflows ? big : 0.0;
    // Negation keeps the sign of zero too: a negative underflow gives -0.0.
    return negative ? -result : result;
  }

  std::string_view s_;
  // Offset of the next unread byte, at most s_.size().
  std::size_t pos_ = 0;
  std::string error_;
  std::size_t errorAt_ = 0;
};

}  // namespace

// The tree holds copies of its strings and digits, so it may outlive text.
TolerantResult parseTolerant(std::string_view text) { return Parser(text).run(); }

}  // namespace tixo::json_detail
