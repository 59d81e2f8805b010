/*
 * Measures JSON text with an event parser before building it, so that an oversized value is
 * refused while it is still text. The parse functions read the text twice: once to count cost and
 * depth, then, if that passes, to build the value. Request bodies are unpacked first and then take
 * the same path, while text to be stored is measured after it is written.
 */
#include "wire/bounded_json.h"

#include "foundation/json_write.h"
#include "http/gzip.h"

namespace tixo::service::wire {

namespace {

// About what each piece of a built value takes: a node with its share of
// its container's growth, a container's own allocation, a text's or key's
// allocation beside its bytes.
constexpr qint64 kNode = 32;
constexpr qint64 kContainer = 48;
constexpr qint64 kText = 48;
constexpr qint64 kKey = 64;

// Adds up an estimate from parser events; a handler that returns false stops the parse. For
// {"a":"xy"} the object costs 32 + 48, the key 64 + 1 and the text 32 + 48 + 2, so 227 in all.
class CostCounter : public nlohmann::json_sax<Json> {
 public:
  CostCounter(qint64 budget, int depth) : budget_(budget), maxDepth_(depth) {}
  qint64 cost() const { return cost_; }

  bool null() override { return add(kNode); }
  bool boolean(bool) override { return add(kNode); }
  bool number_integer(number_integer_t) override { return add(kNode); }
  bool number_unsigned(number_unsigned_t) override { return add(kNode); }
  bool number_float(number_float_t, const string_t&) override { return add(kNode); }
  bool string(string_t& value) override { return add(kNode + kText + qint64(value.size())); }
  bool binary(binary_t& value) override { return add(kNode + kText + qint64(value.size())); }
  bool start_object(std::size_t) override { return open(); }
  bool key(string_t& value) override { return add(kKey + qint64(value.size())); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    // Malformed text ends the pass just as a passed bound does, so callers get one answer for
    // both.
    return false;
  }

 private:
  bool add(qint64 cost) {
    cost_ += cost;
    return cost_ <= budget_;
  }
  // Only containers count as depth: with a maximum of 16, the sixteenth nested list passes and the
  // seventeenth stops the parse.
  bool open() { return ++depth_ <= maxDepth_ && add(kNode + kContainer); }
  bool close() {
    --depth_;
    return true;
  }

  qint64 budget_;
  int maxDepth_;
  qint64 cost_ = 0;
  int depth_ = 0;
};

std::optional<qint64> count(std::string_view text, qint64 budget, int depth) {
  CostCounter counter(budget, depth);
  if (!Json::sax_parse(text, &counter)) return std::nullopt;
  return counter.cost();
}

}  // namespace

std::optional<qint64> buildCost(std::string_view text, qint64 budget) {
  return count(text, budget, kMaxJsonDepth);
}

std::optional<qint64> buildCost(std::string_view text, const JsonBounds& bounds) {
  // The length check comes first because it needs no pass over the text.
  if (qint64(text.size()) > bounds.bytes) return std::nullopt;
  return count(text, bounds.cost, bounds.depth);
}

Json parse(std::string_view text, qint64 budget) {
  if (!buildCost(text, budget)) return Json(Json::value_t::discarded);
  // The false turns exceptions off: a failure would give a discarded value.
  return Json::parse(text, nullptr, false);
}

Json parse(const QString& text, qint64 budget) {
  const QByteArray utf8 = text.toUtf8();
  return parse(std::string_view(utf8.constData(), size_t(utf8.size())), budget);
}

Json parse(std::string_view text, const JsonBounds& bounds) {
  if (!buildCost(text, bounds)) return Json(Json::value_t::discarded);
  return Json::parse(text, nullptr, false);
}

Json parse(const QString& text, const JsonBounds& bounds) {
  // A text has at least as many UTF-8 bytes as UTF-16 units: one too long
  // is not even converted.
  if (qint64(text.size()) > bounds.bytes) return Json(Json::value_t::discarded);
  // The byte length is still checked after this: 200,000 "é" pass the test above under kKeptText,
  // but make 400,000 bytes against its 262,144.
  const QByteArray utf8 = text.toUtf8();
  return parse(std::string_view(utf8.constData(), size_t(utf8.size())), bounds);
}

std::optional<std::string> storedText(const Json& value, const JsonBounds& bounds) {
  std::string text = tixo::jsonText(value);
  if (!buildCost(text, bounds)) return std::nullopt;
  return text;
}

std::optional<QByteArray> bodyText(const server::HttpRequest& request) {
  if (!request.fitsWhole()) return std::nullopt;
  QByteArray bytes = request.readBody();
  if (server::looksGzipped(bytes)) return server::gzipDecompress(bytes, server::kMaxWholeBody);
  return bytes;
}

std::optional<Json> body(const server::HttpRequest& request) {
  const std::optional<QByteArray> bytes = bodyText(request);
  if (!bytes) return std::nullopt;
  Json value = parse(std::string_view(bytes->constData(), size_t(bytes->size())));
  // Only a failed parse is refused here; a body of the word null is a value and is returned.
  if (value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace tixo::service::wire
