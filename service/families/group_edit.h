#pragma once
// The group editing family: the group page's create and update calls.
//
//   POST /api/group/create {adminusername, adminusercode, group_type,
//        group_name, group_desc, group_image, homepage, properties}:
//        {"success": true, "groupcode": N}; the creator (the caller) becomes a joined
//        member (type "1"), the group's administrator and holder of the
//        "admin" role. 400 {"success": false, "message"} for a body without
//        a known creator, a known type or a name.
//   POST /api/group/update/<groupcode> with any of those keys (the changed
//        ones): {"success": true}; 404 for an unknown group, 403 for a
//        caller who does not administer it.
//
// "properties" holds communication_method {voice_call, video_call},
// allow_userinfo_edit, allow_use_schedule, allow_use_edr, edr_ai_model,
// available_time {start, end}, announcement {show_writer} and permission
// {meal_admin_codes}; they become the group record's switches and property
// maps. "group_image" is a stored file name, or a picture address whose code
// (the text after "code=") is kept.
//
// The creator is the caller ("adminusercode" names her or nobody); an
// update names no caller (the page adds none) and is the caller's too.

#include "families/service_context.h"

#include <QString>

namespace tixo::service {

bool registerGroupEditFamily(ServiceContext& context, QString* error);

}  // namespace tixo::service
