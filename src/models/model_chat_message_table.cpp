#include "models/model_chat_message_table.h"

#include "models/model_chat_message.h"

#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "models/model_user.h"
#include "models/record_error.h"
#include "store/store_schema.h"

#include "foundation/string_intern.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tixo::models::model_chat_message {

namespace {

// The progress label the store shows while a login writes the rows.
// In the user's language, looked up at each save (the language may change).
QString savingLabel() { return getLocalizedLabel(QStringLiteral("채팅 메시지 저장 중···")); }

QString flag(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

namespace {

// The number a code is written as, when it is written as a plain whole
// number ("12", "-3"; not "012", "+3" or " 12"): then it and the number
// stand for each other exactly.
// Codes of more than 18 digits stay texts: every number of 18 digits fits.
std::optional<qint64> plainNumberOf(const QString& code) {
  const qsizetype n = code.size();
  const qsizetype first = n > 0 && code.at(0) == u'-' ? 1 : 0;
  const qsizetype digits = n - first;
  if (digits < 1 || digits > 18) return std::nullopt;
  if (code.at(first) == u'0' && (digits > 1 || first == 1)) return std::nullopt;  // "012", "-0"
  qint64 value = 0;
  for (qsizetype i = first; i < n; ++i) {
    const char16_t c = code.at(i).unicode();
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  return first == 1 ? -value : value;
}

}  // namespace

void RecordedMessagePool::set(const ChatMessageList& messages) {
  clear();
  numbers_.reserve(std::size_t(messages.size()));
  for (const ChatMessagePtr& m : messages) {
    if (!m) continue;
    if (const std::optional<qint64> number = plainNumberOf(m->code)) {
      numbers_.push_back(*number);
    } else {
      others_.insert(m->code);
    }
    ++size_;
  }
  // Launch lists come sorted by code: the sort only checks then.
  if (!std::is_sorted(numbers_.begin(), numbers_.end())) std::sort(numbers_.begin(), numbers_.end());
}

bool RecordedMessagePool::containsCode(const QString& code) const {
  if (const std::optional<qint64> number = plainNumberOf(code))
    return std::binary_search(numbers_.begin(), numbers_.end(), *number);
  return others_.contains(code);
}

void RecordedMessagePool::clear() {
  numbers_.clear();
  numbers_.shrink_to_fit();
  others_.clear();
  size_ = 0;
}

RecordedMessagePool& RECOREDED_MSG_POOL() {
  static RecordedMessagePool pool;
  return pool;
}

tixo::Json messageRow(const ChatMessage& message) {
  tixo::Json row = tixo::Json::object();
  row["msgcode"] = message.code.toStdString();
  row["roomcode"] = message.roomcode.toStdString();
  row["type"] = message.type().toStdString();
  row["data"] = tixo::jsonText(message.toJson());
  return row;
}

MessageRows messageRowsOf(const ChatMessageList& messages) {
  const RecordedMessagePool& recorded = RECOREDED_MSG_POOL();
  MessageRows out;
  for (const ChatMessagePtr& m : messages) {
    if (!m) continue;
    if (m->isBlocked && !model_user::isMyCode(m->usercode)) {
      out.blockedCodes.insert(m->code);
      continue;
    }
    // The key column is an integer: a temporary code would fail the whole
    // statement of its chunk, so it never gets that far.
    if (!tixo::store::isIntegerText(m->code.toStdString())) {
      out.skippedCodes << m->code;
      continue;
    }
    (recorded.containsCode(m->code) ? out.updateRows : out.insertRows).push_back(messageRow(*m));
  }
  return out;
}

QCoro::Task<> recordMessege(ChatMessageList& messages, QString description, bool enableUpdate,
                            RecordMessegeOptions options) {
  tixoDebugCHATMSG(QStringLiteral("ChatMessage.recordMessege() chatMessageList: ") +
                   QString::number(messages.size()) + QStringLiteral(" enable_update ") + flag(enableUpdate) +
                   QStringLiteral(" isLoginProcess ") + flag(options.isLoginTime) +
                   QStringLiteral(" isFroce ") + flag(options.isFroce) + QStringLiteral(" whenRecored ") +
                   flag(options.whenRecored) + QStringLiteral(" desc:") + description);

  MessageRows rows = messageRowsOf(messages);
  for (const QString& code : rows.skippedCodes)
    tixoDebugCHATMSG(
        QStringLiteral("ChatMessage.recordMessege() skipped a message whose code is not a number: ") + code);
  if (!rows.blockedCodes.isEmpty()) {
    const QSet<QString>& blocked = rows.blockedCodes;
    messages.removeIf([&blocked](const ChatMessagePtr& m) { return m && blocked.contains(m->code); });
  }
  VekoDatabaseHelper::Rows insertRows = std::move(rows.insertRows);
  VekoDatabaseHelper::Rows updateRows = std::move(rows.updateRows);
  // `messages` is not touched after this point.

  VekoDatabaseHelper& db = VekoDatabaseHelper::instance();
  const QString table = QString::fromLatin1(tixo::store::table::messagepool);
  const QString key = QStringLiteral("msgcode");
  if (!insertRows.empty()) {
    const VekoChunkOptions opts = VekoChunkOptions()
                                      .setUpdateCase(false)
                                      .setForce(true)
                                      .setMessage(savingLabel())
                                      .setIsLoginTime(options.isLoginTime);
    const QString what =
        QStringLiteral("ChatMessage.recordMessege.insert_rows(") + description + QLatin1Char(')');
    auto writing = db.insertBatchInChunks(table, key, std::move(insertRows), what, opts);
    co_await writing;
  }
  if (!updateRows.empty()) {
    const VekoChunkOptions opts = VekoChunkOptions()
                                      .setUpdateCase(true)
                                      .setForce(true)
                                      .setMessage(savingLabel())
                                      .setIsLoginTime(options.isLoginTime);
    const QString what =
        QStringLiteral("ChatMessage.recordMessege.update_rows(") + description + QLatin1Char(')');
    auto writing = db.insertBatchInChunks(table, key, std::move(updateRows), what, opts);
    co_await writing;
  }
}

ChatMessageList parseChatMessageRows(const VekoDatabaseHelper::Rows& rows) {
  ChatMessageList out;
  out.reserve(qsizetype(rows.size()));
  for (const tixo::Json& row : rows) {
    if (!row.is_object()) continue;
    const auto it = row.find("data");
    if (it == row.end() || it->is_null()) continue;
    // The document keeps its own copy of the text: a string is read in place.
    std::string other;
    if (!it->is_string()) other = tixo::jsonText(*it);
    const tixo::JsonDocument doc = tixo::JsonDocument::parse(
        it->is_string() ? std::string_view(it->get_ref<const std::string&>()) : std::string_view(other));
    const auto code = row.find("msgcode");
    const QString codeText = code == row.end() ? QStringLiteral("null") : tixo::valueText(*code);
    if (!doc.ok() || !doc.root().isMap()) {
      tixoDebugCHATMSG(QStringLiteral("ChatMessage.parseChatMessages() skipped row ") + codeText +
                       QStringLiteral(": data is not a message map ") + doc.error());
      continue;
    }
    try {
      out.push_back(ChatMessage::fromJson(doc.root()));
    } catch (const std::exception& e) {
      tixoDebugCHATMSG(QStringLiteral("ChatMessage.parseChatMessages() skipped row ") + codeText +
                       QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
  }
  return out;
}

QCoro::Task<ChatMessageList> parseChatMessages(VekoDatabaseHelper::Rows rows) {
  co_return parseChatMessageRows(rows);
}

namespace {

// Rows one worker reads at least: below this, handing rows to another thread
// costs more than it saves.
constexpr std::size_t kMinRowsPerWorker = 4000;
// Workers at most: the load shares the machine with the UI and the store.
constexpr int kMaxWorkers = 8;

}  // namespace

StoredSlice parseStoredSlice(const tixo::store::TextRows& rows, std::size_t from, std::size_t to,
                             ChatMessage::ReadContext context) {
  StoredSlice out;
  std::optional<tixo::StringIntern> own;
  if (!context.intern) context.intern = &own.emplace();
  out.messages.reserve(qsizetype(to - from));
  tixo::JsonReader reader;
  for (std::size_t r = from; r < to; ++r) {
    if (rows.isNull(r, 1)) continue;
    const tixo::JsonView root = reader.parse(rows.text(r, 1));
    const auto codeText = [&] {
      return rows.isNull(r, 0) ? QStringLiteral("null") : QString::fromUtf8(rows.text(r, 0));
    };
    if (!reader.ok() || !root.isMap()) {
      out.skipped << QStringLiteral("ChatMessage.parseChatMessages() skipped row ") + codeText() +
                         QStringLiteral(": data is not a message map ") + reader.error();
      continue;
    }
    try {
      ChatMessagePtr m = ChatMessage::fromJson(root, context);
      // The order by code is checked here, where the record is still in the
      // cache: the launch sorts only when the rows were not in code order.
      const qint64 key = numericCode(m->code);
      if (out.messages.isEmpty())
        out.firstKey = key;
      else if (key < out.lastKey)
        out.ascending = false;
      out.lastKey = key;
      out.messages.push_back(std::move(m));
    } catch (const std::exception& e) {
      out.skipped << QStringLiteral("ChatMessage.parseChatMessages() skipped row ") + codeText() +
                         QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
  }
  return out;
}

QCoro::Task<ChatMessageList> parseStoredMessageTexts(std::shared_ptr<const tixo::store::TextRows> rows) {
  if (!rows || rows->empty() || rows->columns < 2) co_return ChatMessageList{};
  const std::size_t n = rows->rows();
  // One table for all the workers: each shared text is kept once.
  auto intern = std::make_shared<tixo::StringIntern>();
  ChatMessage::ReadContext context = ChatMessage::ReadContext::current();
  context.intern = intern.get();
  const int threads = std::max(1, std::min(QThreadPool::globalInstance()->maxThreadCount(), kMaxWorkers));
  const std::size_t workers = std::clamp<std::size_t>(n / kMinRowsPerWorker, 1, std::size_t(threads));
  const std::size_t per = (n + workers - 1) / workers;

  std::vector<QFuture<StoredSlice>> futures;
  futures.reserve(workers);
  for (std::size_t from = 0; from < n; from += per) {
    const std::size_t to = std::min(n, from + per);
    futures.push_back(QtConcurrent::run(
        [rows, from, to, context, intern] { return parseStoredSlice(*rows, from, to, context); }));
  }

  ChatMessageList out;
  out.reserve(qsizetype(n));
  for (QFuture<StoredSlice>& f : futures) {
    QFuture<StoredSlice> slice = f;
    StoredSlice parsed = co_await slice;
    for (const QString& line : std::as_const(parsed.skipped)) tixoDebugCHATMSG(line);
    out.append(std::move(parsed.messages));
  }
  co_return out;
}

}  // namespace tixo::models::model_chat_message
