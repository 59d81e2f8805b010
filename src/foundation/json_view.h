#pragma once
// Reading JSON: parse a text once, then read it through cheap views.
//
//   tixo::JsonDocument doc = tixo::JsonDocument::parse(bytes);
//   if (!doc.ok()) { tixoDebugPrint(doc.error()); return; }
//   tixo::JsonView m = doc.root();
//   QString code = m.textOr("code", QStringLiteral("unknown"));
//   for (tixo::JsonView u : m.list("unreads").items()) codes << u.text();
//
// The document owns the text and its parsed form (a simdjson DOM, or, when
// simdjson refuses the text because of one odd value, a tree made by our own
// tolerant parser). A JsonView is a small value (no ownership, no allocation)
// that stays valid while its document lives, moves of the document included.
//
// Reading rules, the same over either backing:
// - of two equal keys in one object the last one wins; iteration gives each key
//   once, at its first place, with its last value;
// - the text form of a value: "null" for an absent member or a null value, a
//   string as it is, integers as their digits (also beyond 64 bits), floats in
//   the form of tixo::doubleText (57.0, 0.1, 1e-7, 1e+21), "true" and
//   "false", lists and maps as their compact JSON text;
// - invalid UTF-8 inside a string reads as U+FFFD; integers beyond 64 bits
//   keep their digits.
//
// A document and its views are read from one thread at a time (decoding a JSON
// text found inside a string value stores the result in the document).

#include "foundation/json.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QByteArray;

namespace tixo {

namespace json_detail {
struct DocumentState;
struct TolerantNode;
// Room for one simdjson DOM handle (element, array or object iterator), kept
// opaque so that this header does not pull in simdjson.
struct alignas(8) DomHandle {
  unsigned char bytes[16] = {};
};
// Which walk an iterator does.
enum class Backing : unsigned char { None, Dom, Tree, Resolved };
}  // namespace json_detail

// A UTF-8 text as a QString whose block is the text's exact size (see
// QString::fromUtf8, which keeps room for one unit per byte). Malformed input
// decodes as QString::fromUtf8 decodes it.
QString utf8Text(std::string_view utf8);

enum class JsonType : std::uint8_t {
  Absent,  // no such member or element
  Null,
  Boolean,
  Integer,  // whole number: 64-bit signed or unsigned, or beyond (kept as digits)
  Float,    // a number written with a fraction or an exponent (57.0 is a Float)
  String,
  List,
  Map,
};

// Whether list()/map() also take a string member that holds the JSON text of
// a list or map (some records receive such values either way).
enum class JsonText : bool { Reject, Accept };

class JsonView;
class JsonItems;
class JsonMembers;

class JsonView {
 public:
  JsonView() noexcept = default;  // an absent value

  JsonType type() const noexcept;
  bool isAbsent() const noexcept { return doc_ == nullptr; }
  bool isNull() const noexcept { return type() == JsonType::Null; }
  bool isNullOrAbsent() const noexcept;
  bool isBoolean() const noexcept { return type() == JsonType::Boolean; }
  bool isNumber() const noexcept;
  bool isInteger() const noexcept { return type() == JsonType::Integer; }
  bool isFloat() const noexcept { return type() == JsonType::Float; }
  bool isString() const noexcept { return type() == JsonType::String; }
  bool isList() const noexcept { return type() == JsonType::List; }
  bool isMap() const noexcept { return type() == JsonType::Map; }
  // A whole number that does not fit 64 bits (signed or unsigned); only the
  // tolerant parse makes these. Its text form is its digits.
  bool isBigInteger() const noexcept;

  // --- members and elements ---
  // The member of a map (the last of equal keys); absent when this is not a
  // map or has no such member. No allocation.
  JsonView operator[](std::string_view key) const noexcept;
  JsonView member(std::string_view key) const noexcept { return (*this)[key]; }
  bool contains(std::string_view key) const noexcept { return !(*this)[key].isAbsent(); }
  // The element of a list; absent out of range or when this is not a list.
  // Walks the list up to index: use items() to go through a list.
  JsonView at(std::size_t index) const noexcept;
  // Elements of a list, distinct keys of a map, 0 for anything else.
  std::size_t size() const;
  bool empty() const { return size() == 0; }

  // Elements of a list in order (an empty range for anything else).
  JsonItems items() const noexcept;
  // Members of a map in order, each key once (an empty range for anything else).
  JsonMembers members() const;

  // --- this value ---
  // The UTF-8 of a string value, empty for anything else; valid while the
  // document lives (no copy).
  std::string_view stringView() const noexcept;
  // A string value as QString (empty for anything else).
  QString string() const;
  // The text form (see above) and its UTF-8.
  QString text() const;
  std::string textUtf8() const;
  // The text form, or fallback when absent or null.
  QString textOr(const QString& fallback) const;
  // Typed reads: the value when it has that type, else the fallback. An
  // integer that does not fit int64 gives the fallback; toNumber() takes any
  // number (integers converted, big integers approximated).
  bool toBoolean(bool fallback = false) const noexcept;
  std::int64_t toInteger(std::int64_t fallback = 0) const noexcept;
  double toNumber(double fallback = 0) const noexcept;

  // A string value that holds JSON text, decoded and kept by the document for
  // its lifetime (decoded once per value). Absent when this is not a string
  // or the text is not JSON; then *error (if given) receives the reason.
  JsonView decodeText(QString* error = nullptr) const;

  // An owning, ordered copy. Integers beyond 64 bits become the string of
  // their digits (tixo::Json has no room for them).
  Json toJson() const;

  // --- member shorthands: (*this)[key] then the read above ---
  QString text(std::string_view key) const { return (*this)[key].text(); }
  QString textOr(std::string_view key, const QString& fallback) const {
    return (*this)[key].textOr(fallback);
  }
  std::string_view stringView(std::string_view key) const noexcept { return (*this)[key].stringView(); }
  QString string(std::string_view key) const { return (*this)[key].string(); }
  bool boolean(std::string_view key, bool fallback = false) const noexcept {
    return (*this)[key].toBoolean(fallback);
  }
  std::int64_t integer(std::string_view key, std::int64_t fallback = 0) const noexcept {
    return (*this)[key].toInteger(fallback);
  }
  double number(std::string_view key, double fallback = 0) const noexcept {
    return (*this)[key].toNumber(fallback);
  }
  // The member when it is a list (map); with JsonText::Accept also a string
  // member whose JSON text decodes to a list (map). Absent otherwise. When an
  // accepted string member is not JSON at all, *decodeError (if given)
  // receives the reason; it is left untouched in every other case.
  JsonView list(std::string_view key, JsonText mode = JsonText::Reject, QString* decodeError = nullptr) const;
  JsonView map(std::string_view key, JsonText mode = JsonText::Reject, QString* decodeError = nullptr) const;

 private:
  friend class JsonDocument;
  friend class JsonItems;
  friend class JsonMembers;
  friend struct json_detail::DocumentState;

  const json_detail::DocumentState* doc_ = nullptr;  // null: absent
  const json_detail::TolerantNode* node_ = nullptr;  // set: tolerant backing; else el_
  json_detail::DomHandle el_;
};

// One member of a map: `for (auto [key, value] : view.members())`.
struct JsonMember {
  std::string_view key;  // UTF-8, valid while the document lives
  JsonView value;
};

// Elements of a list, for range-for.
class JsonItems {
 public:
  class iterator {
   public:
    using value_type = JsonView;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::input_iterator_tag;
    JsonView operator*() const noexcept;
    iterator& operator++() noexcept;
    iterator operator++(int) noexcept {
      iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const iterator& other) const noexcept;

   private:
    friend class JsonItems;
    json_detail::Backing backing_ = json_detail::Backing::None;
    const json_detail::DocumentState* doc_ = nullptr;
    const json_detail::TolerantNode* node_ = nullptr;  // tolerant backing: current element
    json_detail::DomHandle it_;                        // simdjson backing: array iterator
  };
  iterator begin() const noexcept;
  iterator end() const noexcept;

 private:
  friend class JsonView;
  JsonView list_;
};

// Members of a map, for range-for.
class JsonMembers {
 public:
  class iterator {
   public:
    using value_type = JsonMember;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::input_iterator_tag;
    JsonMember operator*() const;
    iterator& operator++() noexcept;
    iterator operator++(int) noexcept {
      iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const iterator& other) const noexcept;

   private:
    friend class JsonMembers;
    const JsonMembers* range_ = nullptr;
    json_detail::Backing backing_ = json_detail::Backing::None;
    std::size_t index_ = 0;      // tolerant backing and resolved list
    json_detail::DomHandle it_;  // simdjson backing without repeated keys
  };
  iterator begin() const;
  iterator end() const;
  std::size_t size() const;

 private:
  friend class JsonView;
  JsonView map_;
  // Filled only when a simdjson object repeats a key: each key once, at its
  // first place, with its last value.
  std::vector<JsonMember> resolved_;
  json_detail::Backing backing_ = json_detail::Backing::None;
};

class JsonDocument {
 public:
  JsonDocument();  // an empty, failed document
  JsonDocument(JsonDocument&&) noexcept;
  JsonDocument& operator=(JsonDocument&&) noexcept;
  ~JsonDocument();
  JsonDocument(const JsonDocument&) = delete;
  JsonDocument& operator=(const JsonDocument&) = delete;

  // Parses UTF-8 JSON text. Never throws; check ok().
  static JsonDocument parse(std::string_view utf8);
  static JsonDocument parse(const QByteArray& utf8);
  static JsonDocument parse(const char* utf8) { return parse(std::string_view(utf8 ? utf8 : "")); }

  bool ok() const noexcept;
  // Why the text is not JSON (empty when ok()).
  QString error() const;
  // The fast parser refused the text and the tolerant one read it.
  bool usedTolerantParse() const noexcept;
  // The text as given.
  std::string_view text() const noexcept;
  // The top value; absent when !ok().
  JsonView root() const noexcept;

 private:
  explicit JsonDocument(std::unique_ptr<json_detail::DocumentState> state);
  friend struct json_detail::DocumentState;
  std::unique_ptr<json_detail::DocumentState> state_;
};

// Parses many texts one after another in the same buffers, for bulk reads
// (the cache at start-up) where each text is read into a record before the
// next is parsed: no allocation per text once the buffers have grown. The
// view parse() answers, and every view and text read from it, is valid only
// until the next parse() or the reader's end. One reader per thread.
class JsonReader {
 public:
  JsonReader();
  ~JsonReader();
  JsonReader(const JsonReader&) = delete;
  JsonReader& operator=(const JsonReader&) = delete;

  // The text's top value (fast parse, tolerant fallback); absent when the
  // text is not JSON.
  JsonView parse(std::string_view utf8);
  bool ok() const noexcept;
  QString error() const;
  bool usedTolerantParse() const noexcept;

 private:
  std::unique_ptr<json_detail::DocumentState> state_;
  std::vector<char> buffer_;  // the text and simdjson's padding
};

// Parses a text straight into an owning value (fast parse, tolerant fallback).
// Returns null and sets *error (if given) when the text is not JSON.
Json parseJson(std::string_view utf8, QString* error = nullptr, bool* ok = nullptr);

}  // namespace tixo
