#include "wire/bounded_json.h"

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

class CostCounter : public nlohmann::json_sax<Json> {
 public:
  explicit CostCounter(qint64 budget) : budget_(budget) {}
  qint64 cost() const { return cost_; }

  bool null() override { return add(kNode); }
  bool boolean(bool) override { return add(kNode); }
  bool number_integer(number_integer_t) override { return add(kNode); }
  bool number_unsigned(number_unsigned_t) override { return add(kNode); }
  bool number_float(number_float_t, const string_t&) override { return add(kNode); }
  bool string(string_t& value) override { return add(kNode + kText + qint64(value.size())); }
  bool binary(binary_t& value) override { return add(kNode + kText + qint64(value.size())); }
  bool start_object(std::size_t) override { return add(kNode + kContainer); }
  bool key(string_t& value) override { return add(kKey + qint64(value.size())); }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return add(kNode + kContainer); }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  bool add(qint64 cost) {
    cost_ += cost;
    return cost_ <= budget_;
  }

  qint64 budget_;
  qint64 cost_ = 0;
};

}  // namespace

std::optional<qint64> buildCost(std::string_view text, qint64 budget) {
  CostCounter counter(budget);
  if (!Json::sax_parse(text, &counter)) return std::nullopt;
  return counter.cost();
}

Json parse(std::string_view text, qint64 budget) {
  if (!buildCost(text, budget)) return Json(Json::value_t::discarded);
  return Json::parse(text, nullptr, false);
}

Json parse(const QString& text, qint64 budget) {
  const QByteArray utf8 = text.toUtf8();
  return parse(std::string_view(utf8.constData(), size_t(utf8.size())), budget);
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
  if (value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace tixo::service::wire
