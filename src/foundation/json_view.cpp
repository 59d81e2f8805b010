/*
 * Gives one read-only JsonView over two ways of holding a parsed text: simdjson's DOM and, when
 * simdjson refuses the text, the TolerantNode tree. A DocumentState owns the DOM or tree together
 * with the nested texts decoded from its strings; views, ranges and iterators just point into it
 * and must not outlive it. JsonDocument keeps a state per text, while JsonReader uses its state
 * again, so a new parse ends the views of the one before. Accessors test for an absent view first,
 * then for a tree node, then read the DOM, and answer absent or a fallback when the type does not
 * fit.
 */
#include "foundation/json_view.h"

#include "foundation/json_tolerant.h"
#include "foundation/json_write.h"

#include <QByteArray>
#include <QStringDecoder>

#include <simdjson.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace tixo {

namespace json_detail {

namespace dom = simdjson::dom;

// A text above this size is parsed with a parser of its own, so that a thread
// does not keep buffers of that size (several bytes per input byte) for good.
constexpr std::size_t kSharedParserLimit = 16u << 20;

// Up to this many members, repeated keys are looked for pair by pair; larger
// objects use a hash set (allocating, but only for them).
constexpr std::size_t kPairwiseKeyCheckLimit = 24;

namespace {

// Stores a small simdjson object as plain bytes in a DomHandle. The assertions stop the build if a
// simdjson type outgrows the handle or can no longer be copied bytewise.
template <typename T>
DomHandle toHandle(const T& value) {
  static_assert(sizeof(T) <= sizeof(DomHandle) && alignof(T) <= alignof(DomHandle));
  static_assert(std::is_trivially_copyable_v<T>);
  DomHandle h;
  std::memcpy(h.bytes, &value, sizeof(T));
  return h;
}

// T must be the type that was stored: the handle does not record it. Callers know it from the
// backing, or from node_ being null.
template <typename T>
T fromHandle(const DomHandle& h) {
  T value;
  std::memcpy(static_cast<void*>(&value), h.bytes, sizeof(T));
  return value;
}

// One parser for each thread, whose buffers are used again from text to text. The results go into
// the caller's own dom::document, so the next parse leaves earlier documents intact.
dom::parser& threadParser() {
  thread_local dom::parser parser;
  return parser;
}

}  // namespace

// What the views point to. Views hold the address of this object and of its dom, so it lives
// behind a unique_ptr: moving a JsonDocument moves the pointer and leaves the state where it is.
struct DocumentState {
  // The padded copy that DocumentState::parse reads. JsonReader reads from its own buffer instead
  // and leaves this one alone, except for texts above the shared limit.
  simdjson::padded_string text;
  dom::document dom;
  std::unique_ptr<TolerantNode> tree;  // set when the tolerant parser read the text
  bool ok = false;
  QString error;
  // JSON texts found inside string values, decoded on request and kept for
  // the document's life; keyed by the address of the string's bytes.
  mutable std::vector<std::pair<const void*, std::unique_ptr<DocumentState>>> decoded;

  static std::unique_ptr<DocumentState> parse(std::string_view utf8);

  // The tree is asked first: when it is set, dom holds no usable result.
  JsonView root() const {
    if (!ok) return {};
    if (tree) return view(this, tree.get());
    return view(this, dom.root());
  }

  static JsonView view(const DocumentState* doc, dom::element el) {
    JsonView v;
    v.doc_ = doc;
    v.el_ = toHandle(el);
    return v;
  }
  // A view with node_ set is read from the tree; one without it is read through el_.
  static JsonView view(const DocumentState* doc, const TolerantNode* node) {
    JsonView v;
    v.doc_ = doc;
    v.node_ = node;
    return v;
  }
  // Meaningful only for a view that has a document and no node_, so callers test both before they
  // ask.
  static dom::element element(const JsonView& v) { return fromHandle<dom::element>(v.el_); }
  static const TolerantNode* node(const JsonView& v) { return v.node_; }
  static const DocumentState* doc(const JsonView& v) { return v.doc_; }
};

// Tries simdjson first and falls back to the tolerant parser. The result is never null: a failure
// comes back as a state with ok false and the error set.
std::unique_ptr<DocumentState> DocumentState::parse(std::string_view utf8) {
  auto st = std::make_unique<DocumentState>();
  // simdjson reads some bytes past the end of its input, so the text is copied into a block with
  // that padding.
  st->text = simdjson::padded_string(utf8);
  simdjson::error_code code;
  if (utf8.size() > kSharedParserLimit) {
    dom::parser own;
    code = own.parse_into_document(st->dom, st->text).error();
  } else {
    code = threadParser().parse_into_document(st->dom, st->text).error();
  }
  if (code == simdjson::SUCCESS) {
    st->ok = true;
    return st;
  }
  // One odd value (invalid UTF-8, an integer beyond 64 bits, a number out of
  // range) must not lose the whole answer: read it again, tolerantly. A text
  // that is really broken fails there too.
  st->dom = dom::document();  // release the tape of the failed parse
  // Reads the caller's bytes from the start; nothing of the first attempt is used.
  TolerantResult t = parseTolerant(utf8);
  if (t.root) {
    st->tree = std::move(t.root);
    st->ok = true;
    return st;
  }
  // The place and reason come from the tolerant parser, not from simdjson: {"a":1,} reports byte 7
  // and "expected a key".
  st->error = QStringLiteral("JSON text not readable at byte %1: %2")
                  .arg(qulonglong(t.errorOffset))
                  .arg(QString::fromStdString(t.error));
  return st;
}

}  // namespace json_detail

using json_detail::Backing;
using json_detail::DocumentState;
using json_detail::kPairwiseKeyCheckLimit;
using json_detail::TolerantNode;
namespace dom = simdjson::dom;

namespace {

template <typename N>
std::string digits(N n) {
  // A 64-bit integer needs at most 20 characters, sign included, so to_chars cannot run out of
  // room.
  std::array<char, 24> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), n);
  return std::string(buf.data(), r.ptr);
}

// Gives the nearest double for a kept digit text. An integer cannot be too small for a double, so
// out of range here means too large, and the sign chooses the infinity.
double bigIntegerValue(const std::string& text) {
  double d = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), d);
  if (r.ec == std::errc::result_out_of_range) {
    return text.starts_with('-') ? -std::numeric_limits<double>::infinity()
                                 : std::numeric_limits<double>::infinity();
  }
  return d;
}

}  // namespace

// ---------------------------------------------------------------- JsonView

JsonType JsonView::type() const noexcept {
  // A view without a document is how a missing key or index is told apart from a JSON null.
  if (!doc_) return JsonType::Absent;
  if (node_) return node_->type;
  switch (DocumentState::element(*this).type()) {
    case dom::element_type::ARRAY:
      return JsonType::List;
    case dom::element_type::OBJECT:
      return JsonType::Map;
    case dom::element_type::INT64:
    // Unsigned values are reported as Integer too; toInteger() gives its fallback for them, while
    // toNumber() and textUtf8() can read them.
    case dom::element_type::UINT64:
      return JsonType::Integer;
    case dom::element_type::DOUBLE:
      return JsonType::Float;
    case dom::element_type::STRING:
      return JsonType::String;
    case dom::element_type::BOOL:
      return JsonType::Boolean;
    case dom::element_type::NULL_VALUE:
      return JsonType::Null;
  }
  return JsonType::Null;
}

bool JsonView::isNullOrAbsent() const noexcept {
  const JsonType t = type();
  return t == JsonType::Absent || t == JsonType::Null;
}

bool JsonView::isNumber() const noexcept {
  const JsonType t = type();
  return t == JsonType::Integer || t == JsonType::Float;
}

// Only tree nodes carry the Big kind, so a view on the DOM answers false.
bool JsonView::isBigInteger() const noexcept {
  return node_ && node_->type == JsonType::Integer && node_->integerKind == TolerantNode::IntegerKind::Big;
}

// Answers an absent view for a missing key and for anything that is not a map, so that lookups can
// be chained: v["a"]["b"] is absent when "a" is missing or holds a number.
JsonView JsonView::operator[](std::string_view key) const noexcept {
  if (!doc_) return {};
  if (node_) {
    if (node_->type != JsonType::Map) return {};
    // The tolerant parser already kept one member per key.
    for (std::size_t i = 0; i < node_->keys.size(); ++i) {
      if (node_->keys[i] == key) return DocumentState::view(doc_, &node_->items[i]);
    }
    return {};
  }
  const dom::element el = DocumentState::element(*this);
  if (el.type() != dom::element_type::OBJECT) return {};
  // value_unsafe() skips the error check; the type test just above is what permits it.
  const dom::object obj = el.get_object().value_unsafe();
  // simdjson's own lookup stops at the first of equal keys; the last must win.
  JsonView found;
  // Goes on after a match, so {"a":1,"a":2} answers 2. Each lookup walks the whole object; to read
  // all members, members() is cheaper than a lookup for each key.
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    if (it.key_equals(key)) found = DocumentState::view(doc_, it.value());
  }
  return found;
}

// An index past the end, or a value that is not a list, answers absent. On the DOM this walks from
// the first element, so a loop over at() takes quadratic time where items() takes linear.
JsonView JsonView::at(std::size_t index) const noexcept {
  if (!doc_) return {};
  if (node_) {
    if (node_->type != JsonType::List || index >= node_->items.size()) return {};
    return DocumentState::view(doc_, &node_->items[index]);
  }
  const dom::element el = DocumentState::element(*this);
  if (el.type() != dom::element_type::ARRAY) return {};
  std::size_t i = 0;
  const dom::array array = el.get_array().value_unsafe();  // a copy: the result object is a temporary
  for (const dom::element item : array) {
    if (i++ == index) return DocumentState::view(doc_, item);
  }
  return {};
}

std::size_t JsonView::size() const {
  switch (type()) {
    case JsonType::List: {
      if (node_) return node_->items.size();
      return DocumentState::element(*this).get_array().value_unsafe().size();
    }
    case JsonType::Map:
      // Counted through members() so that a repeated key counts once: {"a":1,"a":2} has size 1.
      // For a DOM object this costs the search for repeated keys.
      return members().size();
    default:
      return 0;
  }
}

// For anything but a list the range keeps an absent view, and begin() and end() then compare
// equal.
JsonItems JsonView::items() const noexcept {
  JsonItems r;
  if (isList()) r.list_ = *this;
  return r;
}

// Chooses how the members will be walked: from the tree, straight from the DOM, or from a resolved
// copy when a key occurs twice. Anything but a map leaves the range as it was built, without
// members.
JsonMembers JsonView::members() const {
  JsonMembers r;
  if (!isMap()) return r;
  r.map_ = *this;
  if (node_) {
    // The tree parser has already merged equal keys, so no search is needed.
    r.backing_ = Backing::Tree;
    return r;
  }
  r.backing_ = Backing::Dom;
  const dom::object obj = DocumentState::element(*this).get_object().value_unsafe();
  // Look for a repeated key; almost no object has one, and then the members
  // are walked straight from the DOM.
  bool repeated = false;
  const std::size_t n = obj.size();
  // Objects with no or one member cannot repeat a key and skip both searches. At the limit of 24
  // members the pairwise search makes at most 276 comparisons and needs no allocation.
  if (n > 1 && n <= kPairwiseKeyCheckLimit) {
    // The keys once out of the DOM, then compared pair by pair: lengths
    // first, bytes only for keys of one length.
    std::array<std::string_view, kPairwiseKeyCheckLimit> keys;
    std::size_t count = 0;
    for (auto it = obj.begin(); it != obj.end() && count < keys.size(); ++it) keys[count++] = it.key();
    for (std::size_t i = 1; i < count && !repeated; ++i) {
      const std::string_view key = keys[i];
      for (std::size_t j = 0; j < i; ++j) {
        if (keys[j].size() == key.size() && std::memcmp(keys[j].data(), key.data(), key.size()) == 0) {
          repeated = true;
          break;
        }
      }
    }
  } else if (n > kPairwiseKeyCheckLimit) {
    // Holds views of the keys in the document's string buffer, not copies.
    std::unordered_set<std::string_view> seen;
    seen.reserve(n);
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      if (!seen.insert(it.key()).second) {
        repeated = true;
        break;
      }
    }
  }
  if (!repeated) return r;
  // Each key once, at its first place, with its last value.
  r.backing_ = Backing::Resolved;
  std::unordered_map<std::string_view, std::size_t> place;
  place.reserve(n);
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    // The size of resolved_ is the index a new key is about to take. {"a":1,"b":2,"a":3} gives
    // a=3, b=2: the third member finds index 0 and replaces the value there.
    const auto [at, fresh] = place.try_emplace(it.key(), r.resolved_.size());
    const JsonView value = DocumentState::view(doc_, it.value());
    if (fresh) {
      r.resolved_.push_back(JsonMember{it.key(), value});
    } else {
      r.resolved_[at->second].value = value;
    }
  }
  return r;
}

// The view points into the document and lives no longer than it does. An empty string and a value
// that is not a string both give an empty view; isString() tells them apart.
std::string_view JsonView::stringView() const noexcept {
  if (!doc_) return {};
  if (node_) return node_->type == JsonType::String ? std::string_view(node_->text) : std::string_view();
  const dom::element el = DocumentState::element(*this);
  if (el.type() != dom::element_type::STRING) return {};
  return el.get_string().value_unsafe();
}

// QString::fromUtf8 reserves one UTF-16 unit per input byte and keeps that
// block, so a Hangul text holds about three times the room it needs. Records
// read by the hundred thousand keep their texts, so the size is counted first
// and the text decoded into a block of exactly that size.
QString utf8Text(std::string_view s) {
  qsizetype units = 0;
  // All bytes are OR-ed together, so one comparison after the loop tells whether any had its top
  // bit set.
  unsigned bits = 0;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    units += (c & 0xC0) != 0x80;  // a lead byte starts one unit
    units += c >= 0xF0;           // four-byte sequences take a surrogate pair
    bits |= c;
  }
  // Pure ASCII is the same in Latin-1, and this path needs no UTF-8 decoding.
  if (bits < 0x80) return QString::fromLatin1(s.data(), qsizetype(s.size()));
  QString out(units, Qt::Uninitialized);
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QChar* end = decoder.appendToBuffer(out.data(), QByteArrayView(s.data(), qsizetype(s.size())));
  // Malformed input, and a leading byte-order mark (dropped, as
  // QString::fromUtf8 drops it), decode to another count: Qt's own decoding
  // is the reference for those.
  if (decoder.hasError() || end != out.constData() + units)
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
  return out;
}

QString JsonView::string() const { return utf8Text(stringView()); }

// The plain text of a value: a string comes without quotes or escapes, a list or map as JSON text.
// Absent and null both read "null"; textOr() is there for callers that want something else.
std::string JsonView::textUtf8() const {
  switch (type()) {
    case JsonType::Absent:
    case JsonType::Null:
      return "null";
    case JsonType::Boolean:
      return toBoolean() ? "true" : "false";
    case JsonType::String:
      return std::string(stringView());
    case JsonType::Float:
      return doubleText(toNumber());
    case JsonType::Integer: {
      if (node_) {
        switch (node_->integerKind) {
          case TolerantNode::IntegerKind::Signed:
            return digits(node_->int64);
          case TolerantNode::IntegerKind::Unsigned:
            return digits(node_->uint64);
          case TolerantNode::IntegerKind::Big:
            // The digits as they stood in the text, since no number type here holds them.
            return node_->text;
        }
      }
      const dom::element el = DocumentState::element(*this);
      // The stored type must match the getter, because value_unsafe() does not check it.
      if (el.type() == dom::element_type::UINT64) return digits(el.get_uint64().value_unsafe());
      return digits(el.get_int64().value_unsafe());
    }
    case JsonType::List:
    case JsonType::Map:
      return jsonText(*this);
  }
  return "null";
}

QString JsonView::text() const {
  // Strings are decoded straight from the document, which spares the std::string copy textUtf8()
  // would make.
  if (isString()) return string();
  return utf8Text(textUtf8());
}

// An empty string is a value: it comes back as it is and does not give the fallback.
QString JsonView::textOr(const QString& fallback) const { return isNullOrAbsent() ? fallback : text(); }

// Converts nothing: the number 1 and the string "true" both give the fallback.
bool JsonView::toBoolean(bool fallback) const noexcept {
  if (!doc_) return fallback;
  if (node_) return node_->type == JsonType::Boolean ? node_->boolean : fallback;
  const dom::element el = DocumentState::element(*this);
  return el.type() == dom::element_type::BOOL ? el.get_bool().value_unsafe() : fallback;
}

// Answers only integers that fit int64. 1.0 is a Float and gives the fallback, as do numeric
// strings.
std::int64_t JsonView::toInteger(std::int64_t fallback) const noexcept {
  if (!doc_) return fallback;
  if (node_) {
    if (node_->type != JsonType::Integer) return fallback;
    if (node_->integerKind == TolerantNode::IntegerKind::Signed) return node_->int64;
    return fallback;  // beyond int64
  }
  const dom::element el = DocumentState::element(*this);
  // simdjson uses UINT64 for integers above the int64 range, so they give the fallback here just
  // as the Unsigned kind does in the tree.
  return el.type() == dom::element_type::INT64 ? el.get_int64().value_unsafe() : fallback;
}

// Takes floats and integers of any size; numeric strings give the fallback. Integers beyond 2^53
// are rounded: 9007199254740993 reads as 9007199254740992. A value from the tree can be infinite.
double JsonView::toNumber(double fallback) const noexcept {
  if (!doc_) return fallback;
  if (node_) {
    if (node_->type == JsonType::Float) return node_->number;
    if (node_->type != JsonType::Integer) return fallback;
    switch (node_->integerKind) {
      case TolerantNode::IntegerKind::Signed:
        return double(node_->int64);
      case TolerantNode::IntegerKind::Unsigned:
        return double(node_->uint64);
      case TolerantNode::IntegerKind::Big:
        return bigIntegerValue(node_->text);
    }
    return fallback;
  }
  const dom::element el = DocumentState::element(*this);
  switch (el.type()) {
    case dom::element_type::DOUBLE:
      return el.get_double().value_unsafe();
    case dom::element_type::INT64:
      return double(el.get_int64().value_unsafe());
    case dom::element_type::UINT64:
      return double(el.get_uint64().value_unsafe());
    default:
      return fallback;
  }
}

// Parses a string's content as a JSON text of its own, once, and keeps the result in the document.
// The views it gives therefore live as long as the outer document. error is written only on
// failure.
JsonView JsonView::decodeText(QString* error) const {
  if (!isString()) {
    if (error) *error = QStringLiteral("not a string value");
    return {};
  }
  const std::string_view s = stringView();
  // The bytes of a string (each with its own length prefix in simdjson's
  // string buffer) or its tree node live as long as the document and belong
  // to that value alone, so their address names it.
  const void* key = node_ ? static_cast<const void*>(node_) : static_cast<const void*>(s.data());
  const DocumentState* decoded = nullptr;
  // A linear search, so the cost of a call grows with the number of strings already decoded from
  // this document.
  for (const auto& [k, state] : doc_->decoded) {
    if (k == key) {
      decoded = state.get();
      break;
    }
  }
  if (!decoded) {
    // This writes to the document although the view is const, and takes no lock, so threads that
    // share a document must not decode at the same time. The states sit behind unique_ptr, so
    // views into earlier ones stay valid when the vector grows. A failed parse is kept as well and
    // reports the same error next time.
    doc_->decoded.emplace_back(key, DocumentState::parse(s));
    decoded = doc_->decoded.back().second.get();
  }
  if (!decoded->ok) {
    if (error) *error = decoded->error;
    return {};
  }
  // The view belongs to the inner state, so strings decoded further down are kept there, under
  // that state's own addresses. The text "null" gives a null view, not an absent one.
  return decoded->root();
}

namespace {

// Finds a member of the wanted container type, either held directly or, with JsonText::Accept,
// written as JSON text in a string. For {"tags":"[1,2]"} a list lookup of "tags" gives the list of
// two numbers in Accept mode and absent in other modes.
JsonView containerMember(const JsonView& self, std::string_view key, JsonText mode, QString* decodeError,
                         JsonType wanted) {
  const JsonView m = self[key];
  if (m.type() == wanted) return m;
  // An empty text is taken as no value rather than as broken JSON.
  if (mode != JsonText::Accept || !m.isString() || m.stringView().empty()) return {};
  QString error;
  const JsonView decoded = m.decodeText(&error);
  // Absent can only mean that the text did not parse, as a parsed text has a root. This is the one
  // case in which decodeError is written.
  if (decoded.isAbsent()) {
    if (decodeError) *decodeError = error;
    return {};
  }
  // Readable text of another type, such as "5" where a list is wanted, is absent without an error.
  return decoded.type() == wanted ? decoded : JsonView();
}

}  // namespace

JsonView JsonView::list(std::string_view key, JsonText mode, QString* decodeError) const {
  return containerMember(*this, key, mode, decodeError, JsonType::List);
}

JsonView JsonView::map(std::string_view key, JsonText mode, QString* decodeError) const {
  return containerMember(*this, key, mode, decodeError, JsonType::Map);
}

// Copies the value and all below it, so the result does not depend on the document. Absent becomes
// null, and an integer beyond 64 bits becomes a string of its digits.
Json JsonView::toJson() const {
  switch (type()) {
    case JsonType::Absent:
    case JsonType::Null:
      return nullptr;
    case JsonType::Boolean:
      return toBoolean();
    case JsonType::String:
      return std::string(stringView());
    case JsonType::Float:
      return toNumber();
    case JsonType::Integer: {
      if (node_) {
        switch (node_->integerKind) {
          case TolerantNode::IntegerKind::Signed:
            return node_->int64;
          case TolerantNode::IntegerKind::Unsigned:
            return node_->uint64;
          case TolerantNode::IntegerKind::Big:
            return node_->text;  // no room for it as a number
        }
      }
      const dom::element el = DocumentState::element(*this);
      if (el.type() == dom::element_type::UINT64) return el.get_uint64().value_unsafe();
      return el.get_int64().value_unsafe();
    }
    case JsonType::List: {
      Json out = Json::array();
      // Works on the vector inside the Json value, so that room for the elements can be taken in
      // one step.
      Json::array_t& list = out.get_ref<Json::array_t&>();
      list.reserve(size());
      for (const JsonView item : items()) list.push_back(item.toJson());
      return out;
    }
    case JsonType::Map: {
      // members() names each key once (a repeated key at its first place,
      // with its last value), so the pairs go straight in: operator[] would
      // search the members so far for every key.
      Json out = Json::object();
      const JsonMembers all = members();
      Json::object_t& map = out.get_ref<Json::object_t&>();
      // The ordered map of nlohmann is a vector of pairs, so it can reserve and append. Appending
      // does not look for an equal key; that is sound here because members() yields distinct keys.
      map.reserve(all.size());
      for (const auto& [key, value] : all) {
        // Builds key and value inside the new pair, so the key's view is turned into a string just
        // once, in place.
        map.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                         std::forward_as_tuple(value.toJson()));
      }
      return out;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------- JsonItems

JsonItems::iterator JsonItems::begin() const noexcept {
  iterator it;
  // An absent list gives a default iterator here and in end(), so a loop over it does not run.
  if (list_.isAbsent()) return it;
  it.doc_ = DocumentState::doc(list_);
  if (const TolerantNode* node = DocumentState::node(list_)) {
    it.backing_ = Backing::Tree;
    // Tree elements lie next to each other in a vector, and the iterator is a plain pointer into
    // it.
    it.node_ = node->items.data();
  } else {
    it.backing_ = Backing::Dom;
    // simdjson's own iterator travels as bytes in the handle; operator++ and operator* turn it
    // back.
    it.it_ = json_detail::toHandle(DocumentState::element(list_).get_array().value_unsafe().begin());
  }
  return it;
}

JsonItems::iterator JsonItems::end() const noexcept {
  iterator it;
  if (list_.isAbsent()) return it;
  it.doc_ = DocumentState::doc(list_);
  if (const TolerantNode* node = DocumentState::node(list_)) {
    it.backing_ = Backing::Tree;
    it.node_ = node->items.data() + node->items.size();
  } else {
    it.backing_ = Backing::Dom;
    it.it_ = json_detail::toHandle(DocumentState::element(list_).get_array().value_unsafe().end());
  }
  return it;
}

// Makes the view on the spot and returns it by value, so it stays usable after the iterator moves
// on. The iterator must not be at the end.
JsonView JsonItems::iterator::operator*() const noexcept {
  switch (backing_) {
    case Backing::Tree:
      return DocumentState::view(doc_, node_);
    case Backing::Dom:
      return DocumentState::view(doc_, *json_detail::fromHandle<dom::array::iterator>(it_));
    default:
      return {};
  }
}

JsonItems::iterator& JsonItems::iterator::operator++() noexcept {
  if (backing_ == Backing::Tree) {
    ++node_;
  } else if (backing_ == Backing::Dom) {
    // The handle is just bytes: the simdjson iterator is taken out, advanced and stored again. One
    // step passes over a nested list or map as a whole.
    auto it = json_detail::fromHandle<dom::array::iterator>(it_);
    ++it;
    it_ = json_detail::toHandle(it);
  }
  return *this;
}

bool JsonItems::iterator::operator==(const iterator& other) const noexcept {
  if (backing_ != other.backing_) return false;
  switch (backing_) {
    case Backing::Tree:
      return node_ == other.node_;
    case Backing::Dom:
      return json_detail::fromHandle<dom::array::iterator>(it_) ==
             json_detail::fromHandle<dom::array::iterator>(other.it_);
    default:
      // Iterators without a backing have no position, so they are equal; this is what ends a loop
      // over a value that is not a list.
      return true;
  }
}

// ---------------------------------------------------------------- JsonMembers

JsonMembers::iterator JsonMembers::begin() const {
  iterator it;
  // The iterator points at this range object, which must stay in place while it is used: the map
  // view and the resolved members are read through it.
  it.range_ = this;
  it.backing_ = backing_;
  // The other backings count with index_ from its initial value, so just the DOM needs a position
  // of its own.
  if (backing_ == Backing::Dom) {
    it.it_ = json_detail::toHandle(DocumentState::element(map_).get_object().value_unsafe().begin());
  }
  return it;
}

JsonMembers::iterator JsonMembers::end() const {
  iterator it;
  it.range_ = this;
  it.backing_ = backing_;
  switch (backing_) {
    case Backing::Dom:
      it.it_ = json_detail::toHandle(DocumentState::element(map_).get_object().value_unsafe().end());
      break;
    case Backing::Tree:
      it.index_ = DocumentState::node(map_)->keys.size();
      break;
    case Backing::Resolved:
      it.index_ = resolved_.size();
      break;
    case Backing::None:
      break;
  }
  return it;
}

std::size_t JsonMembers::size() const {
  switch (backing_) {
    case Backing::Dom:
      // This backing is chosen only when no key repeats, so simdjson's count is the number of
      // distinct keys.
      return DocumentState::element(map_).get_object().value_unsafe().size();
    case Backing::Tree:
      return DocumentState::node(map_)->keys.size();
    case Backing::Resolved:
      return resolved_.size();
    case Backing::None:
      return 0;
  }
  return 0;
}

JsonMember JsonMembers::iterator::operator*() const {
  switch (backing_) {
    case Backing::Dom: {
      const auto it = json_detail::fromHandle<dom::object::iterator>(it_);
      // The key is a view into the document's string buffer and the value a view of the document,
      // so neither may be kept longer than the document.
      return JsonMember{it.key(), DocumentState::view(DocumentState::doc(range_->map_), it.value())};
    }
    case Backing::Tree: {
      const TolerantNode* node = DocumentState::node(range_->map_);
      return JsonMember{node->keys[index_],
                        DocumentState::view(DocumentState::doc(range_->map_), &node->items[index_])};
    }
    case Backing::Resolved:
      // A copy of the pair of views; both still refer to the document.
      return range_->resolved_[index_];
    case Backing::None:
      break;
  }
  return {};
}

JsonMembers::iterator& JsonMembers::iterator::operator++() noexcept {
  if (backing_ == Backing::Dom) {
    auto it = json_detail::fromHandle<dom::object::iterator>(it_);
    ++it;
    it_ = json_detail::toHandle(it);
  } else {
    ++index_;
  }
  return *this;
}

bool JsonMembers::iterator::operator==(const iterator& other) const noexcept {
  if (backing_ != other.backing_) return false;
  if (backing_ == Backing::Dom) {
    return json_detail::fromHandle<dom::object::iterator>(it_) ==
           json_detail::fromHandle<dom::object::iterator>(other.it_);
  }
  // For an empty range without a backing both indexes are at their initial value, so begin()
  // equals end().
  return index_ == other.index_;
}

// ---------------------------------------------------------------- JsonDocument

JsonDocument::JsonDocument() : state_(std::make_unique<DocumentState>()) {
  // A default document already has a state, so that error() can explain why there is no root.
  state_->error = QStringLiteral("no JSON text parsed");
}
JsonDocument::JsonDocument(std::unique_ptr<DocumentState> state) : state_(std::move(state)) {}
// A document that was moved from has a null state_. The accessors below test for that and then
// answer not ok, absent or empty.
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;
// Defined here, where DocumentState is a complete type, which the deletion by unique_ptr needs.
JsonDocument::~JsonDocument() = default;

JsonDocument JsonDocument::parse(std::string_view utf8) { return JsonDocument(DocumentState::parse(utf8)); }

JsonReader::JsonReader() : state_(std::make_unique<DocumentState>()) {}
JsonReader::~JsonReader() = default;

// Parses into the state and buffer of the previous call to save allocations. This ends all views
// taken from that call, decoded ones included, so utf8 must not point into the reader's own last
// result.
JsonView JsonReader::parse(std::string_view utf8) {
  if (utf8.size() > json_detail::kSharedParserLimit) {
    // A very large text gets a fresh state, so buffer_ does not grow to its size. The next smaller
    // text then continues with that state.
    state_ = DocumentState::parse(utf8);
    return state_->root();
  }
  DocumentState& st = *state_;
  st.ok = false;
  st.error.clear();
  // root() prefers the tree, so one left from the last text would hide the new DOM.
  st.tree.reset();
  // Decoded texts are found by the address of their string. The string buffer is used again, so an
  // old entry could match a new string at the same address and answer with the old content.
  st.decoded.clear();
  buffer_.resize(utf8.size() + simdjson::SIMDJSON_PADDING);
  std::memcpy(buffer_.data(), utf8.data(), utf8.size());
  // These bytes are the padding simdjson may read past the text. As they are present, the final
  // false below tells it not to make a padded copy of its own.
  std::memset(buffer_.data() + utf8.size(), 0, simdjson::SIMDJSON_PADDING);
  // The document keeps its tape between texts: it grows to the largest one.
  const simdjson::error_code code =
      json_detail::threadParser().parse_into_document(st.dom, buffer_.data(), utf8.size(), false).error();
  if (code == simdjson::SUCCESS) {
    st.ok = true;
    return st.root();
  }
  // As JsonDocument::parse: one odd value must not lose the text.
  json_detail::TolerantResult t = json_detail::parseTolerant(utf8);
  // Unlike in DocumentState::parse, the DOM's memory is kept for the next text; root() reads the
  // tree and does not look at it.
  if (t.root) {
    st.tree = std::move(t.root);
    st.ok = true;
    return st.root();
  }
  st.error = QStringLiteral("JSON text not readable at byte %1: %2")
                 .arg(qulonglong(t.errorOffset))
                 .arg(QString::fromStdString(t.error));
  return {};
}

bool JsonReader::ok() const noexcept { return state_->ok; }
QString JsonReader::error() const { return state_->error; }
bool JsonReader::usedTolerantParse() const noexcept { return state_->tree != nullptr; }

JsonDocument JsonDocument::parse(const QByteArray& utf8) {
  // An empty array gives an empty text, which fails with "no JSON value" at byte 0.
  return parse(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

bool JsonDocument::ok() const noexcept { return state_ && state_->ok; }

QString JsonDocument::error() const {
  if (!state_) return QStringLiteral("no JSON text parsed");
  return state_->error;
}

bool JsonDocument::usedTolerantParse() const noexcept { return state_ && state_->tree; }

// The document's own copy of the text, kept after a failed parse as well. The view ends with the
// document.
std::string_view JsonDocument::text() const noexcept {
  if (!state_) return {};
  return std::string_view(state_->text.data(), state_->text.size());
}

JsonView JsonDocument::root() const noexcept { return state_ ? state_->root() : JsonView(); }

// Parses and copies in one step; the document is gone on return, and toJson() has copied what it
// needs. A null result may also come from the text "null", so ok is what tells failure apart. ok
// is set in both cases, error only on failure, and both pointers may be null.
Json parseJson(std::string_view utf8, QString* error, bool* ok) {
  const JsonDocument doc = JsonDocument::parse(utf8);
  if (ok) *ok = doc.ok();
  if (!doc.ok()) {
    if (error) *error = doc.error();
    return nullptr;
  }
  return doc.root().toJson();
}

}  // namespace tixo
