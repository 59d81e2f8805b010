#pragma once
// The schedules family: schedules taken from chat messages, one row each.
//   POST getchatschedule2Gzip (gzip {sendercode, usercode, since?}): every
//        chat schedule changed after the mark, gzip list
//   POST getschedule (JSON {sendercode, parent_type, origin_code?, since?}):
//        the schedules of that kind (and room) changed after the mark; 204
//        when there are none
//   POST setschedule (JSON {sendercode, method "insert", usercode,
//        parent_type, parent_code, origin_code?, schedules}): stores new ones
//   POST updateschedule (JSON {sendercode, id, schedule}): changes one
// The writes answer {"result": "ok", "schedules": [the stored records]}.
// Stored records carry the server's "id" and "updated_at".

#include "families/service_context.h"

#include <QString>

namespace tixo::service {

bool registerSchedulesFamily(ServiceContext& context, QString* error);

}  // namespace tixo::service
