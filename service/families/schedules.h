#pragma once
// The schedules family: schedules taken from chat messages, one row each.
//   POST getchatschedule2Gzip (gzip {sendercode, usercode, since?}): the chat
//        schedules changed after the mark that the user owns or that belong
//        to a room he is a member of, gzip list
//   POST getschedule (JSON {sendercode, parent_type, origin_code?, since?}):
//        the schedules of that kind (and room) changed after the mark; 204
//        when there are none
//   POST setschedule (JSON {sendercode, method "insert", usercode,
//        parent_type, parent_code, origin_code?, schedules}): stores new ones
//        (403 into a room the caller is no member of)
//   POST updateschedule (JSON {sendercode, id, schedule}): changes one; only
//        its owner may (403 otherwise); a removal is a change with
//        is_deleted true
// "sendercode" and "usercode" name the caller, the user of the request's
// credential (families/callers.h); the reads answer what she may see.
// The writes answer {"result": "ok", "schedules": [the stored records]}.
// Stored records carry the server's "id" and "updated_at".

#include "families/service_context.h"

#include <QString>

namespace tixo::service {

bool registerSchedulesFamily(ServiceContext& context, QString* error);

// The demo's schedules, attached to messages of the demo rooms of the group
// (found by their texts); a message that is not there is passed over.
// Start and end are the machine's local wall-clock time relative to now.
bool loadDemoSchedules(StateStore& store, qint64 groupcode, qint64 teacher, QString* error);

}  // namespace tixo::service
