/*
 * Sorts incoming socket messages by their connectionCode, handles chat and member notices, and
 * passes task and call messages on to their own handlers. A message arrives as a parsed view or as
 * a map already held, and a presence message is only logged in either form. The handlers started
 * here run on after dispatch() returns: the chat and member ones fetch the users, update the room,
 * set lastChatSignal and then notify the listeners. Since the dispatcher may be gone after a wait,
 * these two check the alive token before touching its members again.
 */
#include "socket/socket_dispatch.h"

#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "models/model_chat_message.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "models/model_veko_chat_data.h"
#include "models/model_veko_chat_data_hooks.h"
#include "socket/socket_protocol.h"
#include "socket/task_handlers_common.h"
#include "state/socket_hooks.h"

#include <exception>
#include <utility>

using namespace tixo::socket::socket_handlers;

namespace {

// Adds the answered users to the room's members when its first user is
// missing there, and rebuilds the member list.
void addMissingMembers(RoomMain& room, const QList<UserPtr>& users) {
  if (users.isEmpty() || !users.first()) return;
  if (room.memberCodes.contains(users.first()->userCode)) return;
  for (const UserPtr& u : users) {
    if (u) room.memberCodes.append(u->userCode);
  }
  room.memberSetupCompletion();
}

}  // namespace

SocketDispatcher::SocketDispatcher() = default;
SocketDispatcher::~SocketDispatcher() = default;

void SocketDispatcher::dispatch(const tixo::JsonView& message) {
  if (!message.isMap()) return;
  const std::string_view code = message.stringView("connectionCode");
  // Presence is the one kind handled straight from the view, so it is not converted to a Json
  // first.
  if (code == tixo::socket::socket_protocol::kPresence) {
    process_about_communication(message);
    return;
  }
  // Other codes stop here, before the cost of toJson(). A new code has to be added both to this
  // test and to the chain in the other overload, or messages arriving as a view are dropped.
  if (code != tixo::socket::socket_protocol::kTask && code != tixo::socket::socket_protocol::kMemberIncome &&
      code != tixo::socket::socket_protocol::kChatMessage &&
      code != tixo::socket::socket_protocol::kCallControl) {
    return;
  }
  dispatch(message.toJson());
}

void SocketDispatcher::dispatch(tixo::Json message) {
  if (!message.is_object()) return;
  const tixo::Json& codeValue = memberOf(message, "connectionCode");
  if (!codeValue.is_string()) return;
  // A copy: the message itself moves into its handler below.
  const std::string code = codeValue.get_ref<const std::string&>();
  // A coroutine's own exceptions stay in its task, so this catch covers what is thrown while
  // logging or starting a handler.
  try {
    if (code == tixo::socket::socket_protocol::kPresence) {
      logSocket([&] { return QStringLiteral("process_about_communication ") + jsonLog(message); });
    } else if (code == tixo::socket::socket_protocol::kTask) {
      tixo::detach(process_about_task(std::move(message)), QStringLiteral("process_about_task"));
    } else if (code == tixo::socket::socket_protocol::kMemberIncome) {
      tixo::detach(process_about_member_income(std::move(message)),
                   QStringLiteral("process_about_member_income"));
    } else if (code == tixo::socket::socket_protocol::kChatMessage) {
      tixo::detach(process_about_chatmessage(std::move(message)),
                   QStringLiteral("process_about_chatmessage"));
    } else if (code == tixo::socket::socket_protocol::kCallControl) {
      tixo::detach(process_about_call(std::move(message)), QStringLiteral("process_about_call"));
    }
  } catch (const std::exception& e) {
    tixoDebugSOCKET(QStringLiteral("dispatch() ERROR: ") + QString::fromUtf8(e.what()));
  }
}

void SocketDispatcher::process_about_communication(const tixo::JsonView& message) {
  logSocket([&] {
    return QStringLiteral("process_about_communication ") + QString::fromStdString(tixo::jsonText(message));
  });
}

QCoro::Task<> SocketDispatcher::badgeRefresh(QString label) {
  const UserPtr me = tixo::models::model_hooks::loggedInUser();
  // For a user in group "0" nothing is recounted; the badge listeners are only told.
  if (me->groupCode == QLatin1String("0")) {
    tixo::state::socket_hooks::badgeNotifyListeners();
    co_return;
  }
  auto counted = tixo::state::socket_hooks::updateBddgeCount(std::move(label));
  co_await std::move(counted);
}

QCoro::Task<> SocketDispatcher::process_about_chatmessage(tixo::Json message) {
  // Taken before the first wait, while the dispatcher still exists. Each expired() test after a
  // wait ends the handler before it uses a member of a destroyed object.
  const std::weak_ptr<int> alive = aliveToken();
  const QString groupcode = textOf(message, "groupcode");
  const QString roomcode = textOf(message, "roomcode");
  const QString usercode = textOf(message, "usercode");
  const QString msgcode = textOf(message, "msgcode");

  tixo::Json read = tixo::Json::object();
  read["msgcode"] = js(msgcode);
  read["members"] = tixo::socket::socket_protocol::textList(textsOf(message, "currenttime_members"));
  // Recorded before the first wait, so the entry is kept even for a room that is not held here.
  messageReadMembers.append(std::move(read));

  const std::optional<QString> word = optionalTextOf(message, "taskcode");

  // Looked up before the wait, so a room that joins the lists meanwhile is still reported as
  // NEW_CHAT_ROOM.
  const VekoChatDataPtr chatData = tixo::models::model_hooks::getChatDataByRoomCode(roomcode);
  auto pooled = tixo::state::socket_hooks::checkAndSetupUserPool(groupcode, usercode);
  const QList<UserPtr> users = co_await std::move(pooled);
  if (alive.expired()) co_return;

  if (!chatData) {
    lastChatSignal = QStringLiteral("NEW_CHAT_ROOM");
  } else if (!users.isEmpty()) {
    // When the room is held but no users are answered, this branch is skipped: lastChatSignal and
    // lastRead stay as they were, yet the badges and listeners still get their turn below.
    const RoomMainPtr room = chatData->roomInfo();
    addMissingMembers(*room, users);
    // The task word is tested before the sender, so an already-read notice carrying the user's own
    // code does not become NEW_MY_MESSAGE. An absent word matches neither text.
    if (word == QLatin1String("chat_alreadyread") || word == QLatin1String("NEW_MESSAGE_ALREDYREAD")) {
      lastChatSignal = QStringLiteral("NEW_MESSAGE_ALREDYREAD");
      room->lastRead = msgcode;
    } else if (usercode == tixo::models::model_hooks::loggedInUser()->userCode) {
      lastChatSignal = QStringLiteral("NEW_MY_MESSAGE");
      room->lastRead = msgcode;
    } else {
      lastChatSignal = QStringLiteral("NEW_MESSAGE");
      if (!room->mute && !tixo::state::socket_hooks::isNotificationMuted(room->groupCode, room->roomCode)) {
        try {
          // A sound that fails is caught right here, so the badge refresh and the notification
          // below still run.
          tixo::state::socket_hooks::vekoSoundPlay();
        } catch (const std::exception& e) {
          tixoDebugSOCKET(QStringLiteral("process_about_chatmessage() sound: ") +
                          QString::fromUtf8(e.what()));
        }
      }
    }
  }

  auto badges = badgeRefresh(QStringLiteral("process_about_chatmessage() ENDL"));
  co_await std::move(badges);
  if (alive.expired()) co_return;
  // Comes last, so the listeners find the signal, lastRead and the badges already updated.
  notifySocketListeners();
}

QCoro::Task<> SocketDispatcher::process_about_member_income(tixo::Json message) {
  const std::weak_ptr<int> alive = aliveToken();
  const QString groupcode = textOf(message, "groupcode");
  const QString roomcode = textOf(message, "roomcode");
  const QString usercode = textOf(message, "usercode");
  logSocket([&] { return QStringLiteral("process_about_member_income ") + jsonLog(message); });

  const VekoChatDataPtr chatData = tixo::models::model_hooks::getChatDataByRoomCode(roomcode);
  auto pooled = tixo::state::socket_hooks::checkAndSetupUserPool(groupcode, usercode);
  const QList<UserPtr> users = co_await std::move(pooled);
  if (alive.expired()) co_return;

  if (chatData) {
    const RoomMainPtr room = chatData->roomInfo();
    addMissingMembers(*room, users);
    // Only the user's own entry marks the room as read, up to the last message held. The emptiness
    // test has to come before last(), which needs a non-empty list.
    if (usercode == tixo::models::model_hooks::loggedInUser()->userCode && !chatData->messages.isEmpty()) {
      const ChatMessagePtr& last = chatData->messages.last();
      if (last && last->code != room->lastRead) room->lastRead = last->code;
    }
  }
  lastChatSignal = QStringLiteral("INCOMMING");
  notifySocketListeners();
}

void SocketDispatcher::CIF_REFRESH(const std::optional<QString>& roomcode) {
  // Without a room code there is nothing to compare with the open room, so no screen is refreshed.
  if (!roomcode) return;
  try {
    const std::optional<QString> open = tixo::state::socket_hooks::openChatRoomCode();
    if (open && *open == *roomcode) tixo::state::socket_hooks::refreshOpenChatRoom();
  } catch (const std::exception& e) {
    // A screen that fails to refresh is not the socket's concern.
    tixoDebugSOCKET(QStringLiteral("CIF_REFRESH() ") + QString::fromUtf8(e.what()));
  }
}
