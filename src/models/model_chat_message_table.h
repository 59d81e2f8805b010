#pragma once
// Moving chat messages between memory and the local table veko_messagepool
// (msgcode INTEGER PRIMARY KEY, roomcode, type, data = the JSON text of
// ChatMessage::toJson): recordMessege writes fetched messages as rows,
// parseChatMessages reads rows back into records.

#include "models/model_chat_message.h"
#include "store/veko_database_helper.h"

#include <QHash>
#include <QSet>

#include <QString>
#include <QStringList>
#include <vector>

#include <qcoro/qcorotask.h>

#include <memory>

namespace tixo::models::model_chat_message {

// The messages read from veko_messagepool at the last launch; empty at
// process start. The launch run of the message pool sets it; the writer asks
// it which codes were already stored, to split new rows from updates. That
// is all it is asked, so it keeps the messages' codes, not the messages: a
// sorted array of the codes written as plain whole numbers (every stored
// row's, the table's key being one) and a set of any other texts. A launch
// of a hundred thousand messages then holds a second array of numbers
// beside the message pool, not a second list of the records.
class RecordedMessagePool {
 public:
  void set(const ChatMessageList& messages);
  void clear();
  bool containsCode(const QString& code) const;
  qsizetype size() const { return size_; }
  bool isEmpty() const { return size_ == 0; }

 private:
  std::vector<qint64> numbers_;  // ascending
  QSet<QString> others_;
  qsizetype size_ = 0;
};

// The process-wide pool.
RecordedMessagePool& RECOREDED_MSG_POOL();

// Flags of recordMessege that only reach its log line (isFroce, whenRecored)
// or the progress label (isLoginTime).
struct RecordMessegeOptions {
  bool isFroce = false;
  bool isLoginTime = false;
  bool whenRecored = false;
};

// Stores the messages in veko_messagepool, one row per message, split into
// insert rows (codes not in RECOREDED_MSG_POOL) and update rows; both are
// written insert-or-update keyed by msgcode. Blocked messages of other
// senders are not stored and are removed from `messages`; a message whose
// code is not a whole number (a temporary code, "unknown") cannot have a row
// and is left out and logged. `messages` is read and changed only before the
// first suspension, so the caller's list need not outlive the call.
// Database failures are logged by the store and not reported.
QCoro::Task<> recordMessege(ChatMessageList& messages, QString description, bool enableUpdate,
                            RecordMessegeOptions options = {});

// The records of rows of veko_messagepool, in order; rows whose "data" is
// null or missing are skipped. A row whose data does not make a message is
// logged and skipped, so that one damaged row does not cost the whole cache.
QCoro::Task<ChatMessageList> parseChatMessages(VekoDatabaseHelper::Rows rows);

// The same, synchronously (the table reader above is a thin wrapper).
ChatMessageList parseChatMessageRows(const VekoDatabaseHelper::Rows& rows);

// The launch read: rows of veko_messagepool narrowed to (msgcode, data),
// read the same way as parseChatMessageRows, in order. The rows are split
// across worker threads and the records handed back; the skipped rows are
// logged here, on the calling (UI) thread, in row order. Repeated texts of
// the records (room and user codes, names, pictures) are shared.
QCoro::Task<ChatMessageList> parseStoredMessageTexts(std::shared_ptr<const tixo::store::TextRows> rows);

// Rows [from, to) of (msgcode, data) texts read the way parseStoredMessageTexts
// reads them, sharing texts through the context's intern table (one of their
// own when it has none); safe on any thread. Says
// whether the records came in ascending order of their codes.
struct StoredSlice {
  ChatMessageList messages;
  QStringList skipped;  // log lines, in row order
  bool ascending = true;
  qint64 firstKey = 0;  // numericCode of the first and last record
  qint64 lastKey = 0;
};
StoredSlice parseStoredSlice(const tixo::store::TextRows& rows, std::size_t from, std::size_t to,
                             ChatMessage::ReadContext context);

// The row of one message: {msgcode, roomcode, type (kind word), data}.
tixo::Json messageRow(const ChatMessage& message);

// What recordMessege makes of a list before it writes: the rows of codes
// that were not stored at launch, the rows of codes that were, the codes of
// other senders' blocked messages, and the codes left out for not being
// whole numbers.
struct MessageRows {
  VekoDatabaseHelper::Rows insertRows;
  VekoDatabaseHelper::Rows updateRows;
  QSet<QString> blockedCodes;
  QStringList skippedCodes;
};
MessageRows messageRowsOf(const ChatMessageList& messages);

}  // namespace tixo::models::model_chat_message
