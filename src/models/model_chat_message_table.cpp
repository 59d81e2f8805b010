#include "models/model_chat_message_table.h"

#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "models/model_user.h"
#include "models/record_error.h"
#include "store/store_schema.h"

#include <exception>
#include <string>
#include <utility>

namespace model_chat_message {

namespace {

// The progress label the store shows while a login writes the rows.
const QString& savingLabel() {
  static const QString text = QStringLiteral("채팅 메시지 저장 중···");
  return text;
}

QString flag(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

void RecordedMessagePool::set(ChatMessageList messages) {
  messages_ = std::move(messages);
  codes_.clear();
  codes_.reserve(messages_.size());
  for (const ChatMessagePtr& m : messages_)
    if (m) codes_.insert(m->code);
}

void RecordedMessagePool::clear() {
  messages_.clear();
  codes_.clear();
}

RecordedMessagePool& RECOREDED_MSG_POOL() {
  static RecordedMessagePool pool;
  return pool;
}

tixo::Json messageRow(const ChatMessage& message) {
  tixo::Json row = tixo::Json::object();
  row["msgcode"] = message.code.toStdString();
  row["roomcode"] = message.roomcode.toStdString();
  row["type"] = message.type.toStdString();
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
    const std::string text = it->is_string() ? it->get_ref<const std::string&>() : tixo::jsonText(*it);
    const tixo::JsonDocument doc = tixo::JsonDocument::parse(std::string_view(text));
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

}  // namespace model_chat_message
