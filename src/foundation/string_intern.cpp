#include "foundation/string_intern.h"

#include "foundation/json_view.h"

#include <QByteArray>

#include <atomic>

namespace tixo {

namespace {

std::atomic<std::uint64_t> lastSerial{0};

// What one thread has met of one table: keyed by the table's own copies of
// the bytes, valid as long as that table lives. A thread that turns to
// another table starts afresh (the old keys are never read again).
struct Front {
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  std::uint64_t table = 0;
  std::unordered_map<std::string_view, QString, Hash, std::equal_to<>> texts;
};

Front& frontOf(std::uint64_t table) {
  thread_local Front front;
  if (front.table != table) {
    front.texts.clear();
    front.table = table;
  }
  return front;
}

}  // namespace

StringIntern::StringIntern() : serial_(lastSerial.fetch_add(1, std::memory_order_relaxed) + 1) {}

StringIntern::Shard& StringIntern::shardOf(std::string_view utf8) {
  // The high bits: the map's buckets take the low ones.
  return shards_[(Hash{}(utf8) >> 48) % kShards];
}

StringIntern::Entry StringIntern::find(Shard& shard, std::string_view utf8) const {
  const std::lock_guard guard(shard.lock);
  const auto it = shard.map.find(utf8);
  if (it == shard.map.end()) return {};
  return {std::string_view(it->first), it->second};
}

StringIntern::Entry StringIntern::insert(Shard& shard, std::string_view utf8, QString text) {
  const std::lock_guard guard(shard.lock);
  // Another thread may have put the same text in meanwhile: theirs wins.
  const auto [it, added] = shard.map.try_emplace(std::pmr::string(utf8, &shard.arena), std::move(text));
  return {std::string_view(it->first), it->second};
}

QString StringIntern::lookUp(std::string_view utf8, const QString* text) {
  Front& front = frontOf(serial_);
  if (const auto it = front.texts.find(utf8); it != front.texts.end()) return it->second;
  Shard& shard = shardOf(utf8);
  Entry entry = find(shard, utf8);
  if (entry.text.isNull()) entry = insert(shard, utf8, text ? *text : utf8Text(utf8));
  front.texts.emplace(entry.key, entry.text);
  return std::move(entry.text);
}

QString StringIntern::fromUtf8(std::string_view utf8) {
  // Empty texts are made as the JSON reader makes them (nothing to share).
  if (utf8.empty()) return QString::fromUtf8(utf8.data(), 0);
  return lookUp(utf8, nullptr);
}

QString StringIntern::intern(const QString& text) {
  if (text.isEmpty()) return text;
  const QByteArray utf8 = text.toUtf8();
  return lookUp(std::string_view(utf8.constData(), size_t(utf8.size())), &text);
}

std::size_t StringIntern::size() const {
  std::size_t n = 0;
  for (const Shard& shard : shards_) {
    const std::lock_guard guard(shard.lock);
    n += shard.map.size();
  }
  return n;
}

}  // namespace tixo
