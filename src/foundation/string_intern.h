#pragma once
// StringIntern: one shared QString per distinct text.
//
// Records read in bulk (the message cache at start-up) repeat the same few
// texts over and over: room and user codes, sender names, picture codes.
// QString is implicitly shared, so handing out the same instance for equal
// texts keeps one copy of each in memory instead of one per record.
//
// One table serves all the threads of a bulk read at once: it is split into
// shards, each behind its own lock, so that the readers rarely wait on each
// other. The table's own entries come from a few large blocks per shard,
// freed together with the table; the shared texts live on in the records.
//
// Each thread keeps a front of the table's texts it has met (one table at a
// time): a parser asks for the same few codes and names again and again,
// and a lookup in its own front takes no shard's lock. Every parser taking
// a shard's lock for every member it reads made the locks' cache lines the
// bulk read's largest cost. Only a text new to the thread reaches a shard.

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory_resource>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tixo {

class StringIntern {
 public:
  StringIntern();
  StringIntern(const StringIntern&) = delete;
  StringIntern& operator=(const StringIntern&) = delete;

  // The shared QString of a UTF-8 text; decoded only the first time.
  QString fromUtf8(std::string_view utf8);
  // The shared instance equal to text (text itself the first time).
  QString intern(const QString& text);

  std::size_t size() const;

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  using Map = std::pmr::unordered_map<std::pmr::string, QString, Hash, std::equal_to<>>;
  // A shard's first block is large enough to be mapped apart from the heap
  // (foundation/heap_policy.h), and so is every later one: the table is
  // filled by the threads that make the records and freed before them, and
  // blocks of its own taken from those threads' heaps would leave holes
  // between the records that never go back to the system.
  static constexpr std::size_t kFirstBlockBytes = 128 * 1024;
  struct Shard {
    mutable std::mutex lock;
    std::pmr::monotonic_buffer_resource arena{kFirstBlockBytes};
    Map map{&arena};
  };
  static constexpr std::size_t kShards = 16;

  // A text and the table's own copy of its UTF-8 bytes, which stays where
  // it is as long as the table lives (the map's nodes never move).
  struct Entry {
    std::string_view key;
    QString text;
  };

  Shard& shardOf(std::string_view utf8);
  // The entry for utf8; a null text when there is none yet.
  Entry find(Shard& shard, std::string_view utf8) const;
  // The entry for utf8, made from text when there is none yet.
  Entry insert(Shard& shard, std::string_view utf8, QString text);
  // The calling thread's front, or the shards (with text, or the decoding
  // of utf8 when text is null, when the table has none yet).
  QString lookUp(std::string_view utf8, const QString* text);

  std::array<Shard, kShards> shards_;
  // Names this table to the threads' fronts: never reused in a process.
  std::uint64_t serial_;
};

}  // namespace tixo
