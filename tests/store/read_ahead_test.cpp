// Reads beside the store's worker: the chunked text read on a connection of
// its own, and the read-ahead that a step takes only while no write reached
// its table.

#include "store/read_ahead.h"
#include "store_fixture.h"

#include <limits>
#include <string>
#include <vector>

using namespace store_test;
using Rows = VekoDatabaseHelper::Rows;
using tixo::store::ReadAhead;
using tixo::store::TextRows;

namespace {

const QString kMessages = QString::fromLatin1(tixo::store::table::messagepool);
const QStringList kColumns{QStringLiteral("msgcode"), QStringLiteral("data")};

Rows rowsFrom(long long from, long long to) {
  Rows rows;
  for (long long i = from; i <= to; ++i)
    rows.push_back(messageRow(
        i, "5", "{\"code\":\"" + std::to_string(i) + "\",\"pad\":\"" + std::string(90, 'p') + "\"}"));
  return rows;
}

// A chunk's codes, in order.
std::vector<std::string> codesOf(const TextRows& rows) {
  std::vector<std::string> out;
  for (std::size_t r = 0; r < rows.rows(); ++r) out.emplace_back(rows.text(r, 0));
  return out;
}

using CodesAhead = ReadAhead<std::vector<std::string>>;

std::shared_ptr<CodesAhead> startCodes(std::size_t chunkBytes) {
  return CodesAhead::start(kMessages, kColumns, QStringLiteral("msgcode ASC"), chunkBytes,
                           [](const TextRows& rows) { return codesOf(rows); });
}

std::vector<std::string> joined(const std::vector<std::vector<std::string>>& chunks) {
  std::vector<std::string> out;
  for (const auto& c : chunks) out.insert(out.end(), c.begin(), c.end());
  return out;
}

}  // namespace

TEST_F(StoreTest, ReadAheadHandsOnEveryRowInOrderWhateverTheChunkSize) {
  ASSERT_TRUE(opened());
  run(db().upsertBatchRawSQL(QStringLiteral("seed"), rowsFrom(1, 250), kMessages, QStringLiteral("msgcode")));
  std::vector<std::string> expected;
  for (int i = 1; i <= 250; ++i) expected.push_back(std::to_string(i));

  struct Case {
    std::size_t chunkBytes;
    bool severalChunks;
  };
  for (const Case& c : {Case{1, true}, Case{1000, true}, Case{64 * 1024 * 1024, false}}) {
    SCOPED_TRACE(c.chunkBytes);
    const std::optional<std::vector<std::vector<std::string>>> chunks =
        run(CodesAhead::take(startCodes(c.chunkBytes)));
    ASSERT_TRUE(chunks.has_value());
    EXPECT_EQ(chunks->size() > 1, c.severalChunks);
    for (const auto& chunk : *chunks) EXPECT_FALSE(chunk.empty());  // no empty chunk is handed on
    EXPECT_EQ(joined(*chunks), expected);
  }
}

TEST_F(StoreTest, ReadAheadOfAnEmptyTableHandsOnNothing) {
  ASSERT_TRUE(opened());
  const auto chunks = run(CodesAhead::take(startCodes(1000)));
  ASSERT_TRUE(chunks.has_value());
  EXPECT_TRUE(chunks->empty());
}

TEST_F(StoreTest, ReadAheadIsRefusedWhenAWriteReachedItsTable) {
  ASSERT_TRUE(opened());
  run(db().upsertBatchRawSQL(QStringLiteral("seed"), rowsFrom(1, 20), kMessages, QStringLiteral("msgcode")));

  // A write to another table leaves the read usable.
  {
    auto ahead = startCodes(1000);
    run(db().setBadgeCount(4));
    EXPECT_TRUE(run(CodesAhead::take(ahead)).has_value())
        << logLines(QStringLiteral("readTextChunksAside")).join(u'\n').toStdString();
  }
  // A write to its table after the start, or queued before the start and
  // done after it, makes the rows stale.
  {
    auto ahead = startCodes(1000);
    run(db().upsertBatchRawSQL(QStringLiteral("more"), rowsFrom(21, 21), kMessages,
                               QStringLiteral("msgcode")));
    EXPECT_FALSE(run(CodesAhead::take(ahead)).has_value());
  }
  {
    auto writing = db().upsertBatchRawSQL(QStringLiteral("queued"), rowsFrom(22, 22), kMessages,
                                          QStringLiteral("msgcode"));
    // On a busy machine the worker may finish the write before the call
    // returns; the read then begins after it and may be taken, but never
    // without the row.
    const bool doneBeforeTheRead = writing.isReady();
    auto ahead = startCodes(1000);
    run(std::move(writing));
    const auto taken = run(CodesAhead::take(ahead));
    if (!doneBeforeTheRead) {
      EXPECT_FALSE(taken.has_value());
    }
    if (taken) {
      EXPECT_EQ(joined(*taken).back(), "22");
    }
  }
  // A reset counts for every table.
  {
    auto ahead = startCodes(1000);
    run(db().resetDatabase(true));
    EXPECT_FALSE(run(CodesAhead::take(ahead)).has_value());
  }
}

TEST_F(StoreTest, ReadAheadIsRefusedForUnknownColumnsAndBeforeTheFileIsOpen) {
  // Not open yet: nothing is read beside the worker.
  EXPECT_FALSE(run(CodesAhead::take(startCodes(1000))).has_value());
  ASSERT_TRUE(opened());
  auto bad = CodesAhead::start(kMessages, {QStringLiteral("msgcode; DROP TABLE veko_room")}, QString(), 1000,
                               [](const TextRows& rows) { return codesOf(rows); });
  EXPECT_FALSE(run(CodesAhead::take(bad)).has_value());
  EXPECT_FALSE(logLines(QStringLiteral("readTextChunksAside() failed: refused")).isEmpty());
  EXPECT_TRUE(run(db().doesTableExist(QString::fromLatin1(tixo::store::table::room))));
}

namespace {

std::shared_ptr<CodesAhead> startCodesInParts(std::size_t chunkBytes, int parts,
                                              QString orderBy = QStringLiteral("msgcode ASC")) {
  return CodesAhead::start(
      kMessages, kColumns, std::move(orderBy), chunkBytes, [](const TextRows& rows) { return codesOf(rows); },
      nullptr, parts);
}

std::vector<std::string> textsOf(const std::vector<long long>& codes) {
  std::vector<std::string> out;
  for (long long c : codes) out.push_back(std::to_string(c));
  return out;
}

}  // namespace

// The table read in several key ranges at once is still every row once, in
// key order, whatever the spread of the keys: a run, keys far apart, the
// ends of the 64-bit range, fewer rows than ranges, one row.
TEST_F(StoreTest, ReadAheadInKeyRangesHandsOnEveryRowOnceInKeyOrder) {
  ASSERT_TRUE(opened());
  constexpr long long kMin = std::numeric_limits<long long>::min();
  constexpr long long kMax = std::numeric_limits<long long>::max();
  struct Case {
    const char* what;
    std::vector<long long> codes;  // ascending
  };
  std::vector<long long> run250;
  for (long long i = 1; i <= 250; ++i) run250.push_back(i);
  std::vector<long long> spread;
  for (long long i = 0; i < 40; ++i) spread.push_back(i * i * i * 1000);
  const std::vector<Case> cases = {
      {"a run of codes", run250},
      {"codes far apart", spread},
      {"the ends of the range", {kMin, kMin + 1, -1, 0, 1, kMax - 1, kMax}},
      {"fewer rows than ranges", {7, 8}},
      {"one row", {42}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run(db().resetDatabase(true));
    Rows rows;
    for (long long code : c.codes)
      rows.push_back(messageRow(code, "5", "{\"code\":\"" + std::to_string(code) + "\"}"));
    run(db().upsertBatchRawSQL(QStringLiteral("seed"), std::move(rows), kMessages,
                               QStringLiteral("msgcode")));
    for (int parts : {2, 4, 7}) {
      for (std::size_t chunkBytes : {std::size_t(1), std::size_t(1000)}) {
        SCOPED_TRACE(testing::Message() << parts << " ranges, chunks of " << chunkBytes);
        const auto chunks = run(CodesAhead::take(startCodesInParts(chunkBytes, parts)));
        ASSERT_TRUE(chunks.has_value());
        EXPECT_EQ(joined(*chunks), textsOf(c.codes));
      }
    }
  }
  run(db().resetDatabase(true));
  const auto empty = run(CodesAhead::take(startCodesInParts(1000, 4)));
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
}

// Only an order by the integer key ascending is split; any other order is
// read whole in that order, and a write still makes the read stale.
TEST_F(StoreTest, ReadAheadInKeyRangesKeepsOtherOrdersAndTheWriteCheck) {
  ASSERT_TRUE(opened());
  run(db().upsertBatchRawSQL(QStringLiteral("seed"), rowsFrom(1, 30), kMessages, QStringLiteral("msgcode")));
  std::vector<std::string> descending;
  for (int i = 30; i >= 1; --i) descending.push_back(std::to_string(i));
  const auto chunks = run(CodesAhead::take(startCodesInParts(100, 4, QStringLiteral("msgcode DESC"))));
  ASSERT_TRUE(chunks.has_value());
  EXPECT_EQ(joined(*chunks), descending);

  auto ahead = startCodesInParts(100, 4);
  run(db().upsertBatchRawSQL(QStringLiteral("more"), rowsFrom(31, 31), kMessages, QStringLiteral("msgcode")));
  EXPECT_FALSE(run(CodesAhead::take(ahead)).has_value());

  auto bad = CodesAhead::start(
      kMessages, {QStringLiteral("msgcode; DROP TABLE veko_room")}, QStringLiteral("msgcode ASC"), 1000,
      [](const TextRows& rows) { return codesOf(rows); }, nullptr, 4);
  EXPECT_FALSE(run(CodesAhead::take(bad)).has_value());
  EXPECT_FALSE(logLines(QStringLiteral("readTextChunksAsideInParts() failed: refused")).isEmpty());
}
