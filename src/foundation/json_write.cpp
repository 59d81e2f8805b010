#include "foundation/json_write.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <system_error>

namespace tixo {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// A float is written with the fewest significant digits that read back to
// the same double. Writing the value as 0.d1d2...dk x 10^n, plain notation is
// used for kMinPlainExponent < n <= kMaxPlainExponent (1e-6 is "0.000001",
// 1e20 is "100000000000000000000.0"), whole numbers keep a ".0", and any
// other exponent gives d1[.d2...dk]e, a sign and the exponent's digits
// without leading zeros (1e-7 is "1e-7", 1e21 is "1e+21").
constexpr int kMinPlainExponent = -6;
constexpr int kMaxPlainExponent = 21;

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the well-formed sequence at s[i], or 0 when it is ill-formed; in
// that case *bad receives the length of the maximal ill-formed subpart (at
// least 1), which is replaced by one U+FFFD.
std::size_t sequenceLength(std::string_view s, std::size_t i, std::size_t* bad) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t need = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;  // no UTF-16 surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    *bad = 1;
    return 0;
  }
  std::size_t j = 1;
  for (; j <= need; ++j) {
    if (i + j >= s.size()) break;
    const auto b = static_cast<unsigned char>(s[i + j]);
    if (j == 1 ? (b < lo || b > hi) : !isContinuation(b)) break;
  }
  if (j > need) return need + 1;
  *bad = j;
  return 0;
}

void appendEscaped(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\r':
      out += "\\r";
      return;
    default:
      break;
  }
  out += "\\u00";
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

void appendInteger(std::string& out, auto n) {
  std::array<char, 24> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), n);
  out.append(buf.data(), r.ptr);
}

void appendFiniteOrNull(std::string& out, double d) {
  // JSON has no spelling for NaN or the infinities.
  if (std::isfinite(d)) {
    appendDoubleText(out, d);
  } else {
    out += "null";
  }
}

}  // namespace

bool isValidUtf8(std::string_view utf8) noexcept {
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t bad = 0;
    const std::size_t n = sequenceLength(utf8, i, &bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

void appendValidUtf8(std::string& out, std::string_view utf8) {
  std::size_t start = 0;  // start of the pending run of good bytes
  std::size_t i = 0;
  while (i < utf8.size()) {
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t bad = 0;
    const std::size_t n = sequenceLength(utf8, i, &bad);
    if (n) {
      i += n;
      continue;
    }
    out.append(utf8.substr(start, i - start));
    out += kReplacement;
    i += bad;
    start = i;
  }
  out.append(utf8.substr(start));
}

void appendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  std::size_t start = 0;
  std::size_t i = 0;
  auto flush = [&] { out.append(utf8.substr(start, i - start)); };
  while (i < utf8.size()) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      if (c < 0x20 || c == '"' || c == '\\') {
        flush();
        appendEscaped(out, c);
        start = ++i;
      } else {
        ++i;
      }
      continue;
    }
    std::size_t bad = 0;
    const std::size_t n = sequenceLength(utf8, i, &bad);
    if (n) {
      i += n;
      continue;
    }
    flush();
    out += kReplacement;
    i += bad;
    start = i;
  }
  flush();
  out += '"';
}

void appendDoubleText(std::string& out, double d) {
  if (std::isnan(d)) {
    out += "NaN";
    return;
  }
  if (std::isinf(d)) {
    out += d > 0 ? "Infinity" : "-Infinity";
    return;
  }
  if (d == 0) {
    out += std::signbit(d) ? "-0.0" : "0.0";
    return;
  }
  // Shortest round-trip digits in the form [-]d[.ddd]e[+-]x.
  std::array<char, 40> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), d, std::chars_format::scientific);
  std::string_view sci(buf.data(), std::size_t(r.ptr - buf.data()));
  if (!sci.empty() && sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const std::size_t ePos = sci.find('e');
  std::string digits;
  digits.reserve(20);
  for (char c : sci.substr(0, ePos)) {
    if (c != '.') digits += c;
  }
  int exp10 = 0;
  std::string_view expText = sci.substr(ePos + 1);
  if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
  std::from_chars(expText.data(), expText.data() + expText.size(), exp10);

  const int k = int(digits.size());
  const int n = exp10 + 1;  // value = 0.digits x 10^n
  if (k <= n && n <= kMaxPlainExponent) {
    out += digits;
    out.append(std::size_t(n - k), '0');
    out += ".0";
  } else if (0 < n && n <= kMaxPlainExponent) {
    out.append(digits, 0, std::size_t(n));
    out += '.';
    out.append(digits, std::size_t(n));
  } else if (kMinPlainExponent < n && n <= 0) {
    out += "0.";
    out.append(std::size_t(-n), '0');
    out += digits;
  } else {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'e';
    out += n - 1 >= 0 ? '+' : '-';
    appendInteger(out, std::abs(n - 1));
  }
}

std::string doubleText(double value) {
  std::string out;
  appendDoubleText(out, value);
  return out;
}

void appendJsonText(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) out += ',';
        first = false;
        appendJsonString(out, key);
        out += ':';
        appendJsonText(out, member);
      }
      out += '}';
      return;
    }
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const Json& item : value) {
        if (!first) out += ',';
        first = false;
        appendJsonText(out, item);
      }
      out += ']';
      return;
    }
    case Json::value_t::string:
      appendJsonString(out, value.get_ref<const Json::string_t&>());
      return;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::number_integer:
      appendInteger(out, value.get<Json::number_integer_t>());
      return;
    case Json::value_t::number_unsigned:
      appendInteger(out, value.get<Json::number_unsigned_t>());
      return;
    case Json::value_t::number_float:
      appendFiniteOrNull(out, value.get<double>());
      return;
    case Json::value_t::null:
    case Json::value_t::binary:     // never held by this project's values
    case Json::value_t::discarded:  // only seen inside nlohmann's parser callbacks
      out += "null";
      return;
  }
  out += "null";
}

std::string jsonText(const Json& value) {
  std::string out;
  appendJsonText(out, value);
  return out;
}

std::string valueTextUtf8(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string: {
      std::string out;
      appendValidUtf8(out, value.get_ref<const Json::string_t&>());
      return out;
    }
    case Json::value_t::number_float:
      return doubleText(value.get<double>());
    default:
      return jsonText(value);
  }
}

QString valueText(const Json& value) {
  if (value.is_string()) {
    const auto& s = value.get_ref<const Json::string_t&>();
    if (isValidUtf8(s)) return QString::fromUtf8(s.data(), qsizetype(s.size()));
  }
  // Ill-formed UTF-8 goes through our own replacement so that every reader
  // gives the same text for it.
  const std::string text = valueTextUtf8(value);
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString valueText(const Json& object, std::string_view key) {
  if (!object.is_object()) return QStringLiteral("null");
  const auto it = object.find(key);
  if (it == object.end()) return QStringLiteral("null");
  return valueText(*it);
}

}  // namespace tixo
