#include "foundation/string_intern.h"

#include "foundation/json_view.h"

#include <QByteArray>

namespace tixo {

StringIntern::Shard& StringIntern::shardOf(std::string_view utf8) {
  // The high bits: the map's buckets take the low ones.
  return shards_[(Hash{}(utf8) >> 48) % kShards];
}

QString StringIntern::find(Shard& shard, std::string_view utf8) const {
  const std::lock_guard guard(shard.lock);
  const auto it = shard.map.find(utf8);
  return it == shard.map.end() ? QString() : it->second;
}

QString StringIntern::insert(Shard& shard, std::string_view utf8, QString text) {
  const std::lock_guard guard(shard.lock);
  // Another thread may have put the same text in meanwhile: theirs wins.
  const auto [it, added] = shard.map.try_emplace(std::pmr::string(utf8, &shard.arena), std::move(text));
  return it->second;
}

QString StringIntern::fromUtf8(std::string_view utf8) {
  // Empty texts are made as the JSON reader makes them (nothing to share).
  if (utf8.empty()) return QString::fromUtf8(utf8.data(), 0);
  Shard& shard = shardOf(utf8);
  if (QString found = find(shard, utf8); !found.isNull()) return found;
  return insert(shard, utf8, utf8Text(utf8));
}

QString StringIntern::intern(const QString& text) {
  if (text.isEmpty()) return text;
  const QByteArray utf8 = text.toUtf8();
  const std::string_view key(utf8.constData(), size_t(utf8.size()));
  Shard& shard = shardOf(key);
  if (QString found = find(shard, key); !found.isNull()) return found;
  return insert(shard, key, text);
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
