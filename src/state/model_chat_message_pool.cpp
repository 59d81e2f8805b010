// The message pool sync: since codes, the fetch and the transfer into the
// message pool and the rooms.

#include "state/model_chat_message_pool.h"

#include "state/model_chat_message_read_ahead.h"

#include "api/http_chat_helper.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "foundation/text_helpers.h"
#include "models/model_chat_message_table.h"
#include "models/model_veko_chat_data.h"
#include "state/veko_interface_provider.h"
#include "store/store_schema.h"
#include "store/veko_database_helper.h"

#include <QCoreApplication>
#include <QFuture>
#include <QHash>
#include <QMetaObject>
#include <QPromise>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tixo::models::model_chat_message {

namespace {

const QString& noCode() {
  static const QString t = QStringLiteral("0");
  return t;
}

// The code at position i of a list sorted by code, "0" for a missing entry.
QString codeAt(const ChatMessageList& sorted, qsizetype i) {
  if (i < 0 || i >= sorted.size() || !sorted.at(i)) return noCode();
  return sorted.at(i)->code;
}

// Runs the badge refresh once the current event has been handled: the sync
// that queued it does not wait for it, and a listener it notifies must not
// run inside the transfer's caller.
void queueBadgeRefresh() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  QMetaObject::invokeMethod(
      app,
      [] {
        try {
          refreshBadges();
        } catch (const std::exception& e) {
          tixoDebugCHATMSG(QStringLiteral("ChatMessage.updateChatMessagePool() badge refresh failed: ") +
                           QString::fromUtf8(e.what()));
        }
      },
      Qt::QueuedConnection);
}

// The launch fetch sent ahead, with the since code it was sent for.
struct LaunchFetch {
  QString since;
  tixo::api::HttpResult reply;
};

// The since code launchSinceCode gives the stored messages, read from the
// message table's newest gap + 1 keys alone; nothing when the key cannot be
// read. It can differ from the parsed messages' (a row that does not parse,
// a code that is not its key): the caller compares the two.
QCoro::Task<std::optional<QString>> storedSinceCode(int gap) {
  const int newest = std::max(gap, 0) + 1;
  auto reading = VekoDatabaseHelper::instance().queryTextColumns(
      QString::fromLatin1(tixo::store::table::messagepool), {QStringLiteral("msgcode")},
      QStringLiteral("msgcode DESC"), newest);
  const tixo::store::TextRows keys = co_await reading;
  const std::size_t n = keys.rows();
  if (n == 0) co_return std::optional<QString>(noCode());
  // Fewer keys than asked for: the table holds no more than gap messages.
  const std::size_t at = gap < 1 || n < std::size_t(newest) ? 0 : std::size_t(gap);
  if (keys.isNull(at, 0)) co_return std::nullopt;
  co_return std::optional<QString>(QString::fromUtf8(keys.text(at, 0)));
}

// The since code read ahead, with the gap it was read for.
struct SinceAhead {
  int gap = 0;
  QFuture<std::optional<QString>> code;
};

std::optional<SinceAhead>& sinceAhead() {
  static std::optional<SinceAhead> ahead;
  return ahead;
}

QCoro::Task<> readSinceInto(int gap, std::shared_ptr<QPromise<std::optional<QString>>> promise) {
  std::optional<QString> code;
  try {
    auto reading = storedSinceCode(gap);
    code = co_await reading;
  } catch (const std::exception& e) {
    tixoDebugCHATMSG(QStringLiteral("ChatMessage since code not read ahead: ") + QString::fromUtf8(e.what()));
  }
  promise->addResult(std::move(code));
  promise->finish();
}

// The since code for the launch fetch: the one read ahead for this gap, or
// read now.
QCoro::Task<std::optional<QString>> launchFetchSince(int gap) {
  std::optional<SinceAhead> ahead = std::exchange(sinceAhead(), std::nullopt);
  if (ahead && ahead->gap == gap) {
    QFuture<std::optional<QString>> code = ahead->code;
    co_await code;
    co_return code.result();
  }
  auto reading = storedSinceCode(gap);
  std::optional<QString> code = co_await reading;
  co_return code;
}

// Sends the launch fetch while the stored messages are still parsed.
QCoro::Task<std::optional<LaunchFetch>> sendLaunchFetch(QString usercode, int gap) {
  auto predicting = launchFetchSince(gap);
  const std::optional<QString> since = co_await predicting;
  if (!since) co_return std::nullopt;
  tixo::api::HttpChatHelper helper;
  auto sending = helper.sendChat(*since, usercode);
  tixo::api::HttpResult reply = co_await sending;
  co_return std::optional<LaunchFetch>(LaunchFetch{*since, std::move(reply)});
}

// The launch run's local part: the stored messages join the pool (and
// RECOREDED_MSG_POOL); answers the since code they give.
QCoro::Task<QString> loadStoredMessages(int gap, bool isLoginTime) {
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  if (isLoginTime) holder.setProcessingLabel(progressReadingMessages());
  // The start-up load has usually started the read already; otherwise it
  // starts here, so that the rows are parsed while they are read.
  readAheadStoredMessages();
  auto taking = takeStoredMessagesReadAhead();
  std::optional<ChatMessageList> ahead = co_await taking;
  ChatMessageList stored;
  if (ahead) {
    stored = std::move(*ahead);
    if (stored.isEmpty()) co_return noCode();
    if (isLoginTime) holder.setProcessingLabel(progressSettingMessages(stored.size()));
  } else {
    // Only the two columns the records are made of: the table's other
    // columns repeat what the data text holds.
    auto reading = VekoDatabaseHelper::instance().queryTextColumns(
        QString::fromLatin1(tixo::store::table::messagepool),
        {QStringLiteral("msgcode"), QStringLiteral("data")}, QStringLiteral("msgcode ASC"));
    tixo::store::TextRows read = co_await reading;
    auto rows = std::make_shared<tixo::store::TextRows>(std::move(read));
    if (rows->empty()) co_return noCode();
    if (isLoginTime) holder.setProcessingLabel(progressSettingMessages(qsizetype(rows->rows())));
    auto parsing = parseStoredMessageTexts(std::move(rows));
    stored = co_await parsing;
    stored = sortedByCode(std::move(stored));
  }
  RECOREDED_MSG_POOL().set(stored);
  const QString since = launchSinceCode(stored, gap);
  if (holder.messagePool.isEmpty()) {
    // The start-up load has just emptied the pool: the list itself becomes it.
    holder.messagePool = std::move(stored);
  } else {
    holder.messagePool.reserve(holder.messagePool.size() + stored.size());
    holder.messagePool.append(stored);
  }
  co_return since;
}

}  // namespace

void readAheadLaunchSinceCode(int gap) {
  if (sinceAhead()) return;
  auto promise = std::make_shared<QPromise<std::optional<QString>>>();
  promise->start();
  sinceAhead() = SinceAhead{gap, promise->future()};
  tixo::detach(readSinceInto(gap, std::move(promise)), QStringLiteral("ChatMessage since code read ahead"));
}

void dropLaunchSinceCode() { sinceAhead().reset(); }

// --- since codes ---

ChatMessageList sortedByCode(ChatMessageList messages) {
  // Each code is read once: a launch sorts every cached message.
  std::vector<std::pair<qint64, qsizetype>> keys;
  keys.reserve(size_t(messages.size()));
  for (qsizetype i = 0; i < messages.size(); ++i) {
    keys.emplace_back(messages.at(i) ? numericCode(messages.at(i)->code) : 0, i);
  }
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  ChatMessageList out;
  out.reserve(messages.size());
  for (const auto& [key, i] : keys) out.append(std::move(messages[i]));
  return out;
}

QString launchSinceCode(const ChatMessageList& sortedStored, int gap) {
  const qsizetype count = sortedStored.size();
  if (count == 0) return noCode();
  if (gap < 1 || gap >= count) return codeAt(sortedStored, count - 1);
  return codeAt(sortedStored, count - 1 - gap);
}

QString laterSinceCode(const ChatMessageList& pool, int gap) {
  ChatMessageList held;
  held.reserve(pool.size());
  for (const ChatMessagePtr& m : pool) {
    if (m && !foundation::lib_veko_data_foundation::isTemporaryCode(m->code)) held.append(m);
  }
  const ChatMessageList sorted = sortedByCode(std::move(held));
  const qsizetype n = sorted.size();
  if (n == 0) return noCode();
  if (gap < 1) return codeAt(sorted, n - 1);
  if (n - 1 - gap < 0) return codeAt(sorted, 0);
  return codeAt(sorted, n - 1 - gap);
}

// --- the transfer ---

void messagePoolTransfer(const ChatMessageList& messages) {
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  // The index is keyed by the transferred codes, not by the pool's: every
  // pool message is probed once, but the table stays the size of the
  // transfer however large the pool has grown. Keys are views into the
  // messages' own code texts (nothing is copied); they live only within
  // this call, during which no message changes.
  QHash<QStringView, bool> taken;  // true: the pool holds the code already
  taken.reserve(messages.size());
  for (const ChatMessagePtr& m : messages) {
    if (m) taken.insert(QStringView(m->code), false);
  }
  if (taken.isEmpty()) return;
  for (const ChatMessagePtr& p : std::as_const(holder.messagePool)) {
    if (!p) continue;
    const auto it = taken.find(QStringView(p->code));
    if (it != taken.end()) *it = true;
  }

  // Of each touched room, the transferred codes it holds already: the room
  // is scanned once, on its first message.
  QHash<const VekoChatData*, QSet<QStringView>> roomCodes;
  holder.messagePool.reserve(holder.messagePool.size() + taken.size());
  for (const ChatMessagePtr& m : messages) {
    if (!m) continue;
    const QStringView code(m->code);
    const auto known = taken.find(code);
    if (*known) continue;
    *known = true;
    holder.messagePool.append(m);

    const VekoChatDataPtr chatData = holder.getChatDataByRoomCode(m->roomcode);
    if (!chatData) continue;  // the start-up load files rooms without chat data itself
    auto it = roomCodes.find(chatData.get());
    if (it == roomCodes.end()) {
      QSet<QStringView> held;
      for (const ChatMessagePtr& r : std::as_const(chatData->messages)) {
        if (r && taken.contains(QStringView(r->code))) held.insert(QStringView(r->code));
      }
      it = roomCodes.insert(chatData.get(), std::move(held));
    }
    if (it->contains(code)) continue;
    chatData->messages.append(m);
    it->insert(code);
  }
}

// --- the sync ---

QCoro::Task<ChatMessageList> updateChatMessagePool(QString usercode, UpdateChatMessagePoolOptions options) {
  const bool storeflag = options.isLaunchTime && options.storeflag;
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();

  // At a launch (not a login, whose table was just emptied) the fetch goes
  // out while the stored messages are still parsed, with the since code the
  // table's keys give; its answer is taken when the parsed messages give the
  // same code, and the fetch is sent again when they do not.
  std::optional<QCoro::Task<std::optional<LaunchFetch>>> sentEarly;
  if (options.isLaunchTime && !options.isLoginTime) sentEarly.emplace(sendLaunchFetch(usercode, options.gap));

  QString since;
  if (options.isLaunchTime) {
    auto loading = loadStoredMessages(options.gap, options.isLoginTime);
    since = co_await loading;
  } else {
    since = laterSinceCode(holder.messagePool, options.gap);
  }

  std::optional<LaunchFetch> early;
  if (sentEarly) {
    try {
      early = co_await *sentEarly;
    } catch (const std::exception& e) {
      tixoDebugCHATMSG(QStringLiteral("ChatMessage.updateChatMessagePool() early fetch failed: ") +
                       QString::fromUtf8(e.what()));
    }
  }

  if (options.isLoginTime) holder.setProcessingLabel(progressCheckingMessages());
  tixo::api::HttpChatHelper helper;
  ChatMessageList fetched;
  if (early && early->since == since) {
    auto reading = helper.readChat(std::move(early->reply), since, usercode, options.enable_update,
                                   options.isLaunchTime, options.isLoginTime, storeflag);
    fetched = co_await reading;
  } else {
    auto fetching = helper.getChat(since, usercode, options.enable_update, options.isLaunchTime,
                                   options.isLoginTime, storeflag);
    fetched = co_await fetching;
  }
  if (fetched.isEmpty()) co_return fetched;

  // From here to the end nothing waits: the known codes are the pool's at
  // this moment and the transfer completes before any other sync resumes.
  messagePoolTransfer(fetched);

  if (std::any_of(fetched.cbegin(), fetched.cend(),
                  [](const ChatMessagePtr& m) { return m && hasBoxCode(*m); })) {
    tixo::detach(boxFollowUp(fetched, usercode),
                 QStringLiteral("ChatMessage.updateChatMessagePool.updateBoxPool"));
  }
  queueBadgeRefresh();
  co_return fetched;
}

// --- grouping ---

QList<ChatMessageList> chatMessageGroupByRoomCode(const ChatMessageList& messages) {
  QList<ChatMessageList> out;
  QHash<QString, qsizetype> position;
  for (const ChatMessagePtr& m : messages) {
    if (!m) continue;
    const auto it = position.constFind(m->roomcode);
    if (it != position.cend()) {
      out[*it].append(m);
      continue;
    }
    position.insert(m->roomcode, out.size());
    out.append(ChatMessageList{m});
  }
  return out;
}

// --- progress texts ---

QString progressReadingMessages() {
  return getLocalizedLabel(QStringLiteral("채팅 메시지 읽는 중\u00B7\u00B7\u00B7"));
}
QString progressSettingMessages(qsizetype count) {
  return getLocalizedLabel(QStringLiteral("채팅 메시지 %1개 설정 중")).arg(count);
}
QString progressCheckingMessages() {
  return getLocalizedLabel(QStringLiteral("채팅 메시지 확인 중\u00B7\u00B7\u00B7"));
}

}  // namespace tixo::models::model_chat_message
