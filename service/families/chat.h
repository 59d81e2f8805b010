#pragma once
// The chat family: the messages of the rooms and the room notices (which the
// wire calls articles), answered in the shapes the client's message and
// notice readers take.
//
// Tables: chat_messages (one row per stored message; the code is the row id,
// so codes grow in storing order and "messages after code N" is a range) and
// chat_articles (one row per notice; state "Y" shown, "N" disabled, "D"
// deleted, kept so that incremental fetches tell clients to drop it).
// Storing a message needs an active member of a live room (the rooms
// family's tables), so this family registers after that one.
//
// A resend of a message the service has stored already (same sender, room
// and temporary code, shortly after) answers the stored message instead of
// storing a duplicate: a client whose first answer came too late resends.

#include "families/service_context.h"

namespace tixo::service {

bool registerChatFamily(ServiceContext& context, QString* error);

}  // namespace tixo::service
