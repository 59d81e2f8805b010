/*
 * Builds the outgoing signals from the logged-in user, the interface state and the caller's
 * arguments, then passes them to the connection through the class's virtual hooks. Most senders
 * create a new message; the initial signal instead edits the shared presence map in place and
 * sends that same map. The room, user and group task senders all end in sendTaskSignal, which
 * completes the receiver list. The offline and terminate senders share sendStateMessage and
 * disconnect once it has completed.
 */
#include "socket/socket_signal_senders.h"

#include "foundation/debug_channels.h"
#include "models/model_group.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "models/model_veko_chat_data.h"
#include "records/data/edr_data_scope.h"
#include "socket/socket_protocol.h"
#include "state/socket_hooks.h"
#include "state/veko_interface_provider.h"

#include <utility>

namespace {

// Converts UTF-16 to UTF-8 text. A null QString becomes the empty JSON text, not JSON null.
tixo::Json js(const QString& s) { return tixo::Json(s.toStdString()); }

// Compares text, so only the exact code "0" counts as logged out; an empty code does not.
bool nobodyLoggedIn(const User& me) { return me.userCode == QLatin1String("0"); }

// "recent" stands for the logged-in user's own group.
QString resolveGroupCode(const QString& groupcode, const User& me) {
  // With a user in group "G7", "recent" gives "G7", while any other word, such as "grouplist",
  // comes back unchanged.
  return groupcode == QLatin1String("recent") ? me.groupCode : groupcode;
}

bool isSubWindow() { return VEKO_INTERFACE_INSTANCE().issubwindow; }

QString scopeName(EdrDataScope scope) { return tixo::records::edr_data_scope::name(scope); }

}  // namespace

// Answers true without sending when nobody is logged in, so true does not prove that a message
// went out.
QCoro::Task<bool> SocketSignalSenders::sendInitialSignalToServer(QString groupcode, QString desc) {
  const UserPtr me = tixo::models::model_hooks::loggedInUser();
  if (nobodyLoggedIn(*me)) co_return true;
  // Fetch this reference anew for each change and do not keep it over a co_await, because a
  // presence still waiting in the queue is replaced by a fresh map when it has to change. All
  // members below are written before the first suspension, so a heartbeat on the same thread
  // cannot read a half-updated map.
  tixo::Json& presence = sharedPresenceMessage();
  presence["appinfo"] = "";
  presence["username"] = js(me->userName);
  presence["usercode"] = js(me->userCode);
  presence["issubwindow"] = isSubWindow();
  presence["state"] = "online";
  // An empty desc does not clear the member: the description of an earlier call stays in the
  // shared map.
  if (!desc.isEmpty()) presence["description"] = js(desc);
  const QString group = resolveGroupCode(groupcode, *me);
  // A user without a group yet keeps the screen's word ("grouplist", ...).
  if (!group.isEmpty() && group != QLatin1String("0")) presence["groupcode"] = js(group);
  auto sent = enqueueSharedPresenceMessage();
  const bool result = co_await std::move(sent);
  co_return result;
}

// The common part of the offline and terminate senders. With nobody logged in it sends nothing and
// still answers true, so both callers go on to their disconnect.
QCoro::Task<bool> SocketSignalSenders::sendStateMessage(QString groupcode, QString desc, QString state) {
  const UserPtr me = tixo::models::model_hooks::loggedInUser();
  bool result = true;
  if (!nobodyLoggedIn(*me)) {
    tixo::Json message = tixo::socket::socket_protocol::stateMessage(
        tixo::state::socket_hooks::appInfo(), resolveGroupCode(groupcode, *me), me->userCode, isSubWindow(),
        state, desc);
    auto sent = enqueueSocketMessage(std::move(message));
    result = co_await std::move(sent);
  }
  co_return result;
}

QCoro::Task<bool> SocketSignalSenders::sendOfflineSignalToServer(QString groupcode, QString desc) {
  tixoDebugSOCKET(QStringLiteral("sendOfflineSignalToServer() ") + desc);
  auto sent = sendStateMessage(std::move(groupcode), desc, QStringLiteral("offline"));
  // The disconnect must come after this await; started earlier, it could close the connection
  // before the offline message is written. The result does not matter for it: a false answer is
  // followed by the disconnect too.
  const bool result = co_await std::move(sent);
  disconnectWithoutWaiting(QStringLiteral("sendOfflineSignalToServer"));
  co_return result;
}

QCoro::Task<bool> SocketSignalSenders::sendTerminateSignalToServer(QString groupcode, QString desc) {
  tixoDebugSOCKET(QStringLiteral("sendTerminateSignalToServer() ") + desc);
  // Unlike "offline", the word "terminate" passes applyStateRule unchanged in all lifecycle
  // states, so the peer receives it as written here.
  auto sent = sendStateMessage(std::move(groupcode), desc, QStringLiteral("terminate"));
  const bool result = co_await std::move(sent);
  disconnectWithoutWaiting(QStringLiteral("sendTerminateSignalToServer"));
  co_return result;
}

QCoro::Task<bool> SocketSignalSenders::kestilSignal_for_SubWindow(QString roomcode) {
  // An empty device id is taken as the sign that the platform values are not loaded yet. Loading
  // has to finish before the message is built, since buildNumber() is read for it below.
  if (tixo::state::socket_hooks::deviceId().isEmpty()) {
    auto init = tixo::state::socket_hooks::initPlatformInfomation();
    co_await std::move(init);
  }
  // Read after the possible wait above, so the message names the user who is logged in when it is
  // built.
  const UserPtr me = tixo::models::model_hooks::loggedInUser();
  tixo::Json message = tixo::socket::socket_protocol::subWindowPresence(
      tixo::state::socket_hooks::buildNumber(), me->userCode, me->userName, me->groupCode, roomcode);
  auto sent = enqueueSocketMessage(std::move(message));
  const bool result = co_await std::move(sent);
  co_return result;
}

QCoro::Task<bool> SocketSignalSenders::kestilSignal_About_Article(VekoChatDataPtr chatData, tixo::Json data,
                                                                  QString taskcode) {
  const UserPtr me = tixo::models::model_hooks::loggedInUser();
  QString groupcode;
  QString roomcode;
  // Without chatData the notice still goes out, with empty group and room codes. When chatData is
  // given it must have a room, because both codes are read from it.
  if (chatData) {
    const RoomMainPtr room = chatData->roomInfo();
    groupcode = room->groupCode;
    roomcode = room->roomCode;
  }
  tixo::Json message =
      tixo::socket::socket_protocol::articleMessage(tixo::state::socket_hooks::buildNumber(), me->userCode,
                                                    groupcode, roomcode, isSubWindow(), taskcode, data);
  auto sent = enqueueSocketMessage(std::move(message));
  const bool result = co_await std::move(sent);
  co_return result;
}

// Receivers is the caller's own list, held by reference. It is read and changed only before the
// first suspension, and the message carries its completed contents: with sender "b", a list of "a"
// becomes "a", "b" for the caller and in the message alike.
QCoro::Task<tixo::Json> SocketSignalSenders::sendTaskSignal(UserPtr sender, QStringList& receivers,
                                                            tixo::Json data, QString taskcode,
                                                            std::optional<QStringList> target_roomCodes) {
  // A null sender means the logged-in user.
  if (!sender) sender = tixo::models::model_hooks::loggedInUser();
  // The caller's own list learns the sender before this call first suspends.
  if (!receivers.contains(sender->userCode)) receivers.append(sender->userCode);
  tixo::Json message = tixo::socket::socket_protocol::taskMessage(
      tixo::state::socket_hooks::buildNumber(), sender->userCode, sender->groupCode, target_roomCodes,
      receivers, isSubWindow(), taskcode, data);
  // Passes a copy, because the message is also the answer. Members that the provider stamps on its
  // way out go into that copy, so the caller gets the message as it was built, without them.
  auto sent = enqueueSocketMessage(message);
  // The send result is dropped here: the answer looks the same whether or not the send succeeded.
  co_await std::move(sent);
  co_return message;
}

QCoro::Task<tixo::Json> SocketSignalSenders::sendTaskSignalTo(UserPtr sender, QStringList receivers,
                                                              tixo::Json data, QString taskcode,
                                                              std::optional<QStringList> target_roomCodes) {
  // The receivers parameter lives in this coroutine's frame, so the reference given to
  // sendTaskSignal stays valid until the await below ends. The code added to it is not seen by the
  // caller.
  auto sent = sendTaskSignal(std::move(sender), receivers, std::move(data), std::move(taskcode),
                             std::move(target_roomCodes));
  tixo::Json message = co_await std::move(sent);
  co_return message;
}

QCoro::Task<> SocketSignalSenders::sendTaskSignal_UPDATE_ROOMINFO(RoomMainPtr room) {
  if (!room || room->memberCodes.isEmpty()) co_return;
  const UserPtr me = tixo::models::model_hooks::loggedInUser();
  // A copy is needed: sendTaskSignal may append the sender's code, which must not end up in the
  // room's own member list.
  QStringList receivers = room->memberCodes;
  tixo::Json data = tixo::Json::object();
  data["groupcode"] = js(me->groupCode);
  data["roomcode"] = js(room->roomCode);
  // The room is named twice, in the data for the handler and as the only target room of the
  // message.
  auto sent = sendTaskSignal(me, receivers, std::move(data), QStringLiteral("UPDATE_ROOMINFO"),
                             QStringList{room->roomCode});
  co_await std::move(sent);
}

QCoro::Task<> SocketSignalSenders::sendTaskSignal_UPDATE_USERINFO() {
  const UserPtr me = tixo::models::model_hooks::loggedInUser();
  GroupMainPtr group;
  // Looks for the user's own group among the loaded ones; the first match wins and null entries
  // are skipped. Without a match nothing is sent.
  for (const GroupMainPtr& g : VEKO_INTERFACE_INSTANCE().userGroups) {
    if (g && g->groupCode == me->groupCode) {
      group = g;
      break;
    }
  }
  if (!group) co_return;
  static const QStringList kMemberTypes{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                        QStringLiteral("3")};
  QStringList receivers;
  // Only these four user types address the whole group. For type "1" and members "a", "b", "a" the
  // receivers are "a" and "b"; for a type outside the list they stay empty and the fallback below
  // applies.
  if (kMemberTypes.contains(me->userType)) {
    for (const UserPtr& member : group->groupMembers) {
      if (member && !receivers.contains(member->userCode)) receivers.append(member->userCode);
    }
  }
  // Also reached when the group has no members loaded: the task then goes to the user's own code
  // alone.
  if (receivers.isEmpty()) receivers.append(me->userCode);
  tixo::Json data = tixo::Json::object();
  data["groupcode"] = js(me->groupCode);
  data["usertype"] = js(me->userType);
  data["usercode"] = js(me->userCode);
  auto sent = sendTaskSignal(me, receivers, std::move(data), QStringLiteral("UPDATE_USERINFO"));
  co_await std::move(sent);
}

QCoro::Task<> SocketSignalSenders::sendUpdateEdrSignalToServer(QString groupCode, EdrDataScope edrDataScope,
                                                               std::optional<QString> edrDataCode,
                                                               QString desc) {
  tixoDebugSOCKET(QStringLiteral("sendUpdateEdrSignalToServer() ") + desc);
  const UserPtr me = tixo::models::model_hooks::loggedInUser();
  if (nobodyLoggedIn(*me)) co_return;
  // An empty optional means that no school record is open, which ends the call before anything is
  // built. The code is read once, so check and message use the same record.
  const std::optional<QString> edrcode = tixo::state::socket_hooks::currentEdrCode();
  if (!edrcode) co_return;
  tixo::socket::socket_protocol::EdrTask task;
  task.appinfo = tixo::state::socket_hooks::appInfo();
  task.username = me->userName;
  task.usercode = me->userCode;
  task.issubwindow = isSubWindow();
  task.groupcode = resolveGroupCode(groupCode, *me);
  task.edrcode = *edrcode;
  task.tabcode = tixo::state::socket_hooks::selectedTabCode();
  task.scope = scopeName(edrDataScope);
  // None is kept as none rather than turned into an empty text, since the builder writes the two
  // differently into `key`.
  task.dataCode = std::move(edrDataCode);
  task.description = desc;
  auto sent = enqueueSocketMessage(tixo::socket::socket_protocol::edrTaskMessage(task));
  co_await std::move(sent);
}

QCoro::Task<bool> SocketSignalSenders::sendChatMessageNotice(QString usercode, QString username,
                                                             QString groupcode, QString roomcode,
                                                             QString msgcode, QString messageText) {
  // Passing messageText sets the optional even when the text is empty, so this stays a notice with
  // text. The receiver list is left empty. A text of 25 units is cut to 20, or to 19 when units 20
  // and 21 form a surrogate pair.
  tixo::Json message =
      tixo::socket::socket_protocol::chatNotice(tixo::state::socket_hooks::buildNumber(), usercode, username,
                                                groupcode, roomcode, msgcode, QStringList(), messageText);
  auto sent = enqueueSocketMessage(std::move(message));
  const bool result = co_await std::move(sent);
  co_return result;
}

QCoro::Task<bool> SocketSignalSenders::sendGuardedChatNotice(QString usercode, QString username,
                                                             QString groupcode, QString roomcode,
                                                             QString msgcode, QStringList receivers) {
  // The missing text is what sets this form apart from sendChatMessageNotice: the receivers are
  // named and no part of the message text travels with the notice.
  tixo::Json message =
      tixo::socket::socket_protocol::chatNotice(tixo::state::socket_hooks::buildNumber(), usercode, username,
                                                groupcode, roomcode, msgcode, receivers, std::nullopt);
  auto sent = enqueueSocketMessage(std::move(message));
  const bool result = co_await std::move(sent);
  co_return result;
}

QCoro::Task<bool> SocketSignalSenders::sendCallSignal(CallSignal signal) {
  tixo::socket::socket_protocol::CallControl call;
  // Left unset, the optional keeps the builder from writing a buildnumber member at all.
  if (signal.withBuildnumber) call.buildnumber = tixo::state::socket_hooks::buildNumber();
  call.calltype = signal.calltype;
  call.callsignal = signal.callsignal;
  call.sessionId = signal.sessionId;
  call.calluuid = signal.calluuid;
  call.reciver = signal.reciver;
  call.username = signal.username;
  call.userimage = signal.userimage;
  call.usercode = signal.usercode;
  call.groupcode = signal.groupcode;
  auto sent = enqueueSocketMessage(tixo::socket::socket_protocol::callControlMessage(call));
  const bool result = co_await std::move(sent);
  co_return result;
}

namespace tixo::socket::group_module {

QCoro::Task<tixo::Json> sendTaskSignal4Group(SocketSignalSenders& senders, QString groupcode,
                                             GroupEditViewType mode,
                                             std::optional<QStringList> optionalUserCodes) {
  // The update words are the default, so both edit and view end up with them; only create and
  // remove choose others. On the receiving side runTask acts on the create and update codes but
  // not on "DELETE_GROUPINFO".
  QString taskcode = QStringLiteral("UPDATE_GROUPINFO");
  QString method = QStringLiteral("UPDATE");
  if (mode == GroupEditViewType::create) {
    taskcode = QStringLiteral("CREATE_GROUPINFO");
    method = QStringLiteral("CREATE");
  } else if (mode == GroupEditViewType::remove) {
    taskcode = QStringLiteral("DELETE_GROUPINFO");
    method = QStringLiteral("DELETE");
  }
  tixo::Json data = tixo::Json::object();
  data["method"] = js(method);
  data["groupcode"] = js(groupcode);
  // Without user codes the list starts empty, and sendTaskSignal then adds the logged-in user as
  // the only receiver. The list must be a local, as it is passed by reference.
  QStringList receivers = optionalUserCodes.value_or(QStringList());
  // The message's own groupcode is that of the logged-in user; the edited group is named only in
  // the data.
  auto sent =
      senders.sendTaskSignal(models::model_hooks::loggedInUser(), receivers, std::move(data), taskcode);
  tixo::Json message = co_await std::move(sent);
  co_return message;
}

}  // namespace tixo::socket::group_module
