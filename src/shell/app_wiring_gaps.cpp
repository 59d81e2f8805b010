// Which hooks the shipped wiring leaves to their stand-ins, so that the gap
// shows in the log at every start instead of only when a path runs.

#include "box/model/model_box_hooks.h"
#include "domain/notice_hooks.h"
#include "foundation/debug_channels.h"
#include "foundation/hook_table.h"
#include "models/model_group_hooks.h"
#include "models/model_room_hooks.h"
#include "models/model_room_structure.h"
#include "models/model_user_hooks.h"
#include "models/model_veko_chat_data_hooks.h"
#include "shell/app_wiring.h"
#include "socket/api_chat_drive.h"
#include "state/edr_providers.h"
#include "state/model_chat_message_pool_hooks.h"
#include "state/socket_conn_hooks.h"
#include "state/socket_hooks.h"
#include "state/veko_interface_hooks.h"
#include "widgets/user_item_hooks.h"

namespace tixo::shell {

// Reads the tables at the moment of the call, so hooks set later still count as empty; the list
// means something only after the wiring has run.
QStringList unsetApplicationHooks() {
  using hook_table::qualified;
  QStringList names;
  // Six tables share the prefix "model_hooks", so a name with it does not tell which of them holds
  // the hook. The list is kept by hand: a new hook table needs its own line here, or its empty
  // hooks go unreported.
  names << qualified("socket_hooks", state::socket_hooks::unsetHooks())
        << qualified("socket_conn_hooks", state::socket_conn_hooks::unsetHooks())
        << qualified("api_chatDrive", socket::api_chatDrive::unsetHooks())
        << qualified("holder_hooks", state::holder_hooks::unsetHooks())
        << qualified("model_hooks", models::model_hooks::unsetUserHooks())
        << qualified("model_hooks", models::model_hooks::unsetGroupHooks())
        << qualified("model_hooks", models::model_hooks::unsetRoomHooks())
        << qualified("model_hooks", models::model_hooks::unsetChatDataHooks())
        << qualified("model_hooks", models::model_hooks::unsetRoomStructureHooks())
        << qualified("model_hooks", models::model_hooks::unsetBoxHooks())
        << qualified("model_chat_message_pool_hooks", state::model_chat_message_pool_hooks::unsetHooks())
        << qualified("user_item_hooks", widgets::user_item_hooks::unsetHooks())
        << qualified("edr_data", state::edr_data::unsetHooks())
        << qualified("notice_hooks", domain::notice_hooks::unsetHooks());
  return names;
}

void logUnsetApplicationHooks() {
  // Set before the list is read, so the first call uses up the single report even when it finds
  // nothing to log. A call ahead of the wiring would log hooks that are about to be filled and
  // silence the later, correct report.
  static bool logged = false;
  if (logged) return;
  logged = true;
  const QStringList unset = unsetApplicationHooks();
  if (unset.isEmpty()) return;
  // All names go into one log entry, separated by commas, in the order of the tables above.
  tixoDebugPrint(QStringLiteral("hooks not installed (their stand-ins answer): ") +
                 unset.join(QStringLiteral(", ")));
}

}  // namespace tixo::shell
