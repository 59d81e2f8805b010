#pragma once
// The launch read of the stored messages, started early. The start-up load
// starts it as soon as the logged-in user is known; the rows are read on a
// connection of their own and parsed on worker threads chunk by chunk while
// they are still being read, beside the load's earlier steps (groups,
// members, rooms, boxes). The launch run of the message pool then takes the
// records instead of reading the table itself, provided that no write has
// reached the table since the read began.

#include "models/model_chat_message.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace tixo::models::model_chat_message {

// Starts the read unless one is under way. Needs the open database and the
// logged-in user (the records are read for them).
void readAheadStoredMessages();

// The started read's records in ascending code order (rows that do not make
// a message logged and left out), or nothing when no read was started, the
// read failed or a write reached the table since it began. The read is
// gone after the call either way.
QCoro::Task<std::optional<ChatMessageList>> takeStoredMessagesReadAhead();

// Forgets a started read without waiting for it (a cache reset).
void dropStoredMessagesReadAhead();

}  // namespace tixo::models::model_chat_message
