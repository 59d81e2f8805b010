#pragma once
// The chat message pool: keeps the client's messages in step with the
// server. A sync asks the server for the messages after a since code, puts
// the new ones into the interface holder's message pool and into their
// rooms' chat data, brings the box documents of box messages into the box
// pool, and refreshes the unread badges.
//
// Two kinds of run:
//   - the launch run (isLaunchTime) first fills the message pool from the
//     local table veko_messagepool and fetches after the stored codes; the
//     start-up load empties the pool before it and runs it in the main
//     window only;
//   - later runs (socket notices, chat room refreshes) fetch after the
//     server codes the pool already holds and never write the table.
// gap asks for that many already known messages again.
//
// Several syncs may be under way at once; they interleave only at their
// awaits. The known codes are taken and the whole transfer is done in one
// synchronous step after the fetch, so a code enters the pool once even when
// two syncs fetch the same messages. The box follow-up and the badge refresh
// are started without waiting and run in the order their triggers complete.
//
// Look-ups by code go through hash sets built once per transfer beside the
// lists' order, so a merge is linear in the pool and the fetched messages.

#include "foundation/json.h"
#include "models/model_chat_message.h"
#include "models/model_veko_schedule.h"

#include <QList>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

class BoxMain;
using BoxMainPtr = std::shared_ptr<BoxMain>;

namespace tixo::models::model_chat_message {

struct UpdateChatMessagePoolOptions {
  QString description{};  // the caller's label; changes nothing
  bool enable_update = true;
  int gap = 0;  // how many already known messages to fetch again
  bool isLaunchTime = false;
  bool isLoginTime = false;
  bool storeflag = false;  // taken as false unless isLaunchTime
};

// Runs one sync for the logged-in user and answers the messages it fetched
// (empty when nothing is new or the server failed). A 200 answer that is not
// a message list fails the call with that error, before anything is merged:
// the pool stays as it was (a launch run has already appended the stored
// messages by then).
QCoro::Task<ChatMessageList> updateChatMessagePool(QString usercode,
                                                   UpdateChatMessagePoolOptions options = {});

// Reads the since code a launch run's early fetch asks after (the table's
// keys alone) now, before the load's other steps queue their reads and
// writes on the store's worker; the launch run with the same gap takes it.
// A second call before that changes nothing.
void readAheadLaunchSinceCode(int gap);
// Forgets that read (a load that ends without the launch run).
void dropLaunchSinceCode();

// --- since codes ---
// The messages in ascending numeric order of their codes (stable).
ChatMessageList sortedByCode(ChatMessageList messages);
// The launch run's since code over the stored messages sorted by code: "0"
// for none; the last code when gap < 1 or gap >= count; else the code gap
// places before the last.
QString launchSinceCode(const ChatMessageList& sortedStored, int gap);
// A later run's since code over the message pool: its messages without a
// temporary code, sorted by code; "0" for none; the last code when gap < 1;
// the first when gap reaches past the first; else the code gap places
// before the last.
QString laterSinceCode(const ChatMessageList& pool, int gap);

// --- the transfer ---
// For each message in order: skipped when its code is known (the message
// pool held it when the call began, or an earlier message of the list had
// it); otherwise appended to the interface holder's message pool and, when
// its room has chat data (getChatDataByRoomCode) whose messages lack the
// code, to that room's messages. Never waits: it runs to its end within the
// call, so the known codes cannot go stale. Linear in the pool and the
// messages.
void messagePoolTransfer(const ChatMessageList& messages);

// --- the follow-ups a sync starts ---
// Whether the message names a box (a box code that is not empty).
bool hasBoxCode(const ChatMessage& message);
// updateBoxPool("", usercode), then attachBoxesOfMessages with its boxes.
QCoro::Task<> boxFollowUp(ChatMessageList fetched, QString usercode);
// Logs the returned boxes' codes; then for each fetched message with a box
// code, in order: the pooled boxes of that code gather their answers from
// the answer pool; when the pool holds none, the box is fetched by code and,
// when the answer's first box is live ("N"), its answers are fetched without
// waiting and it joins the box pool. A failed fetch is logged and the next
// message is handled.
QCoro::Task<> attachBoxesOfMessages(ChatMessageList fetched, QList<BoxMainPtr> boxes);
// The badge refresh: with the logged-in user's group code "0" only the
// badge holder's listeners are notified; otherwise both unread counts of
// that group are recounted and handed to the badge holder when either
// differs from what it last stored.
void refreshBadges();

// --- helpers of the chat screens ---
// The messages grouped by room code: one list per room, rooms in the order
// of their first message, each list in input order.
QList<ChatMessageList> chatMessageGroupByRoomCode(const ChatMessageList& messages);

// Refreshes and answers the message's own schedule list: the schedules
// cached under the preference "chat_TempVekoSchedule" of the room and
// message, then the schedule holder's chat schedules of that message; with
// any found, the deleted ones are dropped and hasSchedule becomes true.
// Throws tixo::RecordError when the preference is not a JSON list of
// schedule maps.
QList<VekoSchedulePtr>& getSchedulesFromPool(ChatMessage& message);

// Makes, changes or removes a room notice made from a message; the answer
// of HttpChatHelper::setChatArticle unchanged.
QCoro::Task<QList<tixo::Json>> setChatArticle(QString method, QString roomcode, QString usercode,
                                              QString msgcode, QString override, QString state,
                                              QString articlecode = QString());

// The processing label's texts (three U+00B7 middle dots).
QString progressReadingMessages();
QString progressSettingMessages(qsizetype count);
QString progressCheckingMessages();

}  // namespace tixo::models::model_chat_message
