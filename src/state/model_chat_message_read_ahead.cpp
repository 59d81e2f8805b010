#include "state/model_chat_message_read_ahead.h"

#include "foundation/debug_channels.h"
#include "foundation/string_intern.h"
#include "foundation/worker_pools.h"
#include "models/model_chat_message_table.h"
#include "state/model_chat_message_pool.h"
#include "store/read_ahead.h"
#include "store/store_schema.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace tixo::models::model_chat_message {

namespace {

// Text per parsed chunk: small enough that the first chunks are parsed
// while the read goes on and that the workers share the rows evenly, large
// enough that a chunk's hand-over costs nothing beside its parse.
constexpr std::size_t kChunkBytes = 1024 * 1024;

// Parsing threads of their own, at most kMaxParsers and three fewer than
// the machine has cores (the UI thread, the network and the readers keep
// theirs): the message table is by far the largest, and its chunks must not
// queue ahead of the smaller reads the load takes first (members, rooms) on
// the global pool.
constexpr int kMaxParsers = 12;

// The table is read in this many key ranges at once: one reader alone
// hands out its rows more slowly than the parsers take them.
constexpr int kReaders = 4;

QThreadPool& parsers() {
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool;  // lives as long as the process
    tixo::worker_pools::track(p);
    p->setMaxThreadCount(std::max(1, std::min(kMaxParsers, QThread::idealThreadCount() - 3)));
    return p;
  }();
  return *pool;
}

using MessagesAhead = tixo::store::ReadAhead<StoredSlice>;

std::shared_ptr<MessagesAhead>& pending() {
  static std::shared_ptr<MessagesAhead> p;
  return p;
}

}  // namespace

void readAheadStoredMessages() {
  if (pending()) return;
  // One intern table for every chunk: a sender's name or a room's code is
  // then kept once, not once per chunk.
  auto intern = std::make_shared<tixo::StringIntern>();
  ChatMessage::ReadContext context = ChatMessage::ReadContext::current();
  context.intern = intern.get();
  pending() = MessagesAhead::start(
      QString::fromLatin1(tixo::store::table::messagepool),
      {QStringLiteral("msgcode"), QStringLiteral("data")}, QStringLiteral("msgcode ASC"), kChunkBytes,
      [context, intern](const tixo::store::TextRows& rows) {
        return parseStoredSlice(rows, 0, rows.rows(), context);
      },
      &parsers(), kReaders);
}

void dropStoredMessagesReadAhead() { pending().reset(); }

QCoro::Task<std::optional<ChatMessageList>> takeStoredMessagesReadAhead() {
  std::shared_ptr<MessagesAhead> ahead = std::exchange(pending(), nullptr);
  if (!ahead) co_return std::nullopt;
  auto taking = MessagesAhead::take(std::move(ahead));
  std::optional<std::vector<StoredSlice>> slices = co_await taking;
  if (!slices) {
    tixoDebugCHATMSG(QStringLiteral("ChatMessage stored messages not read ahead; reading them now"));
    co_return std::nullopt;
  }
  qsizetype total = 0;
  for (const StoredSlice& s : *slices) total += s.messages.size();
  ChatMessageList out;
  out.reserve(total);
  bool ordered = true;
  bool any = false;
  qint64 last = 0;
  for (StoredSlice& slice : *slices) {
    for (const QString& line : std::as_const(slice.skipped)) tixoDebugCHATMSG(line);
    if (slice.messages.isEmpty()) continue;
    if (!slice.ascending || (any && slice.firstKey < last)) ordered = false;
    any = true;
    last = slice.lastKey;
    out.append(std::move(slice.messages));
  }
  // Rows come in msgcode order, which is the records' code order unless a
  // row's data names another code.
  if (!ordered) out = sortedByCode(std::move(out));
  co_return std::optional<ChatMessageList>(std::move(out));
}

}  // namespace tixo::models::model_chat_message
