#pragma once
// A table read started before the step that needs it. The rows are read on
// a connection of their own (VekoDatabaseHelper::readTextChunksAside) and
// each chunk is parsed on a pool thread as soon as it is read, so reading
// and parsing overlap each other and whatever the UI thread does meanwhile.
// The step takes the parsed chunks in row order, or learns that it must read
// the table itself: when the read failed, or when a write reached the table
// after the read began (the rows would be stale).

#include "foundation/heap_policy.h"
#include "store/veko_database_helper.h"

#include <QFuture>
#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tixo::store {

// What a parsing thread's heap reaches at once (foundation/heap_policy.h):
// a few megabytes of records, as a parser of the message table makes them.
inline constexpr std::size_t kParserHeapBytes = 4 * 1024 * 1024;

template <typename Parsed>
class ReadAhead {
 public:
  // parse runs on pool threads, one call per chunk of rows; it must not
  // throw and must touch nothing but its rows and what it captured.
  using Parse = std::function<Parsed(const TextRows&)>;

  // The parses run on `pool` (the global pool when none is given). With
  // parts above 1 and an order by the table's integer key ascending, the
  // table is read in that many key ranges at once (see
  // VekoDatabaseHelper::readTextChunksAsideInParts); the chunks are still
  // taken in key order.
  static std::shared_ptr<ReadAhead> start(QString table, QStringList columns, QString orderBy,
                                          std::size_t chunkBytes, Parse parse, QThreadPool* pool = nullptr,
                                          int parts = 1) {
    auto ahead = std::shared_ptr<ReadAhead>(new ReadAhead);
    VekoDatabaseHelper& db = VekoDatabaseHelper::instance();
    ahead->table_ = table;
    ahead->generation_ = db.writeGeneration(table);
    // The readers hold the state weakly: a read dropped meanwhile hands out
    // no more parses.
    std::weak_ptr<ReadAhead> weak = ahead;
    QThreadPool* const parsers = pool ? pool : QThreadPool::globalInstance();
    auto onChunk = [weak, parse = std::move(parse), parsers](int part, TextRows&& chunk) {
      const std::shared_ptr<ReadAhead> state = weak.lock();
      if (!state) return;
      auto rows = std::make_shared<const TextRows>(std::move(chunk));
      QFuture<Parsed> parsed = QtConcurrent::run(parsers, [rows, parse] {
        tixo::heap::reserveThreadHeap(kParserHeapBytes);
        return parse(*rows);
      });
      const QMutexLocker lock(&state->mutex_);
      if (state->parsed_.size() <= std::size_t(part)) state->parsed_.resize(std::size_t(part) + 1);
      state->parsed_[std::size_t(part)].push_back(std::move(parsed));
    };
    ahead->reading_ = db.readTextChunksAsideInParts(std::move(table), std::move(columns), std::move(orderBy),
                                                    parts, chunkBytes, std::move(onChunk));
    return ahead;
  }

  // The parsed chunks in row order (none for an empty table), or nothing
  // when the rows cannot be used. Call once.
  static QCoro::Task<std::optional<std::vector<Parsed>>> take(std::shared_ptr<ReadAhead> ahead) {
    if (!ahead) co_return std::nullopt;
    QFuture<bool> reading = ahead->reading_;
    const bool read = co_await reading;
    if (!read) co_return std::nullopt;
    // The readers are done: the lists no longer change. The parts follow
    // one another in key order.
    std::vector<QFuture<Parsed>> futures;
    {
      const QMutexLocker lock(&ahead->mutex_);
      for (const auto& part : ahead->parsed_) futures.insert(futures.end(), part.begin(), part.end());
    }
    std::vector<Parsed> out;
    out.reserve(futures.size());
    for (QFuture<Parsed>& f : futures) {
      QFuture<Parsed> future = f;
      Parsed parsed = co_await future;
      out.push_back(std::move(parsed));
    }
    if (VekoDatabaseHelper::instance().writeGeneration(ahead->table_) != ahead->generation_) {
      co_return std::nullopt;
    }
    co_return std::optional<std::vector<Parsed>>(std::move(out));
  }

 private:
  ReadAhead() = default;

  QString table_;
  quint64 generation_ = 0;
  QFuture<bool> reading_;
  QMutex mutex_;
  std::vector<std::vector<QFuture<Parsed>>> parsed_;  // per part, in row order; the readers append
};

}  // namespace tixo::store
