/*
 * Tracks which voice or video call is current and decides which incoming call-control messages may
 * act on it. Accepting a call runs from catchTheCall() through permissions and caller lookup to
 * the overlay; closing the overlay clears the current call and opens the private room with the
 * caller. process_about_call() depends on that current call: a message that fits neither it nor a
 * ringing call is logged and dropped. Platform work goes through socket_hooks. Several coroutines
 * can outlive the object, so they test a weak token after waiting before they touch its members.
 */
#include "socket/call_notices.h"

#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "models/model_group_hooks.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "models/model_veko_chat_data.h"
#include "socket/task_handlers_common.h"
#include "state/socket_hooks.h"

#include <exception>
#include <utility>

using namespace tixo::socket::socket_handlers;

SocketCallNotices::SocketCallNotices() = default;
SocketCallNotices::~SocketCallNotices() = default;

// The comparison comes before the assignment, so notifyCallingChanged() runs only on a real
// change. Off the desktop the listeners are notified even when the same value is set again.
void SocketCallNotices::setIsCalling(bool value) {
  const bool changed = isCalling != value;
  isCalling = value;
  if (changed) notifyCallingChanged();
  if (!tixo::state::socket_hooks::isDesktopPlatform()) notifySocketListeners();
}

// Raises the flag without notifySocketListeners() on any platform. A repeated call returns early,
// so notifyCallingChanged() runs once per change from false to true.
void SocketCallNotices::setisCalling() {
  if (isCalling) return;
  isCalling = true;
  notifyCallingChanged();
}

bool SocketCallNotices::callMessageIsForCurrentCall(const tixo::Json& message) const {
  if (!currentCall_) return false;
  const CurrentCall& call = *currentCall_;
  // The sender is checked before any id, so a matching session or call id from somebody else is
  // not enough. An empty stored peer code matches nothing.
  if (call.peerUserCode.isEmpty() || textOf(message, "usercode") != call.peerUserCode) return false;
  // The call id decides when both carry one: a caller's session id is the
  // peer's user code, the same for every call to that peer, so a late word
  // of an earlier call to the same member must not end this one.
  const QString messageCallId = textOf(message, "calluuid");
  // The text "null" counts as no id. With current call id "a1" and a message carrying "b2", the
  // answer is false at once, even if both have the same sessionId.
  if (!call.callId.isEmpty() && !messageCallId.isEmpty() && messageCallId != QLatin1String("null"))
    return messageCallId == call.callId;
  // Reached only when one side lacks a call id. An empty stored session id never matches.
  return !call.sessionId.isEmpty() && textOf(message, "sessionId") == call.sessionId;
}

void SocketCallNotices::noteRingingCall(CurrentCall call) {
  // Both fields are required because takeCancelledRingingCall() matches on both; an entry without
  // them could not be cancelled reliably.
  if (call.callId.isEmpty() || call.peerUserCode.isEmpty()) return;
  for (const CurrentCall& known : ringing_)
    if (known.callId == call.callId) return;
  // New calls go to the end, so the front is the oldest: with eight held, a ninth pushes out the
  // first. A call id already listed keeps its entry and place.
  ringing_.append(std::move(call));
  while (ringing_.size() > kRingingCallsKept) ringing_.removeFirst();
}

bool SocketCallNotices::takeCancelledRingingCall(const tixo::Json& message) {
  const QString word = textOf(message, "callsignal");
  if (word != QLatin1String("cancel") && word != QLatin1String("CALL_CANCEL")) return false;
  const QString callId = textOf(message, "calluuid");
  const QString sender = textOf(message, "usercode");
  for (qsizetype i = 0; i < ringing_.size(); ++i) {
    // The sender must match as well as the id, so only the caller who is ringing can withdraw the
    // call.
    if (ringing_[i].callId != callId || ringing_[i].peerUserCode != sender) continue;
    ringing_.removeAt(i);
    return true;
  }
  return false;
}

// Contains no co_await, so it runs through without suspending and the state it checks at the top
// cannot change under it.
QCoro::Task<> SocketCallNotices::process_about_call(tixo::Json message) {
  if (!callMessageIsForCurrentCall(message)) {
    if (takeCancelledRingingCall(message)) {
      // Another call is on: only the second call's ringing ends.
      tixoDebugSOCKET(QStringLiteral("process_about_call() a ringing call was cancelled: ") +
                      textOf(message, "calluuid"));
      // Only the platform's entry for the second call ends here. currentCall_, callSignals and
      // lastCallSignal keep describing the call that is on.
      if (!tixo::state::socket_hooks::isDesktopPlatform())
        tixo::state::socket_hooks::endPlatformCall(textOf(message, "calluuid"));
      co_return;
    }
    // Only the peer of the current call may end or answer it.
    tixoDebugSOCKET(QStringLiteral("process_about_call() ignored, not the current call: ") +
                    jsonLog(message));
    co_return;
  }
  // Recorded before the word is examined, so an unknown word or an ignored reject is in the list
  // too.
  callSignals.append(message);
  tixoDebugSOCKET(QStringLiteral("process_about_call() isTalking:") + tixo::debug::text(isTalking) +
                  QStringLiteral(" calldata:") + jsonLog(message));
  const QString word = textOf(message, "callsignal");
  const bool desktop = tixo::state::socket_hooks::isDesktopPlatform();
  // Does nothing on the desktop. An exception from the hook is caught here so that lastCallSignal
  // is still set and the listeners still hear of the end. Capturing by reference is fine because
  // the lambda never leaves this function.
  auto endPlatformEntry = [&](const QString& line) {
    if (desktop) return;
    try {
      tixoDebugSOCKET(line);
      tixo::state::socket_hooks::endPlatformCall(textOf(message, "calluuid"));
    } catch (const std::exception& e) {
      tixoDebugSOCKET(QStringLiteral("process_about_call() endCall ERROR: ") + QString::fromUtf8(e.what()));
    }
  };
  if (word == QLatin1String("readytotalk") || word == QLatin1String("CALL_READY")) {
    lastCallSignal = QStringLiteral("CALL_READY");
  } else if (word == QLatin1String("terminate") || word == QLatin1String("CALL_TERMINATE")) {
    lastCallSignal = QStringLiteral("CALL_TERMINATE");
  } else if (word == QLatin1String("reject") || word == QLatin1String("CALL_REJECT")) {
    // A reject after the media connected is ignored.
    if (!isTalking) {
      endPlatformEntry(QStringLiteral("거절의 경우..endCall()"));
      lastCallSignal = QStringLiteral("CALL_REJECT");
    }
  } else if (word == QLatin1String("cancel") || word == QLatin1String("CALL_CANCEL")) {
    endPlatformEntry(QStringLiteral("전화 건 사람이 취소한 경우..endCall()"));
    lastCallSignal = QStringLiteral("CALL_CANCEL");
  } else {
    tixoDebugSOCKET(QStringLiteral("Unknown call signal: ") + word);
  }
  // Also runs after an unknown word or an ignored reject, when lastCallSignal still holds its
  // earlier value; a listener cannot take the notification itself as a new signal.
  notifySocketListeners();
}

QCoro::Task<> SocketCallNotices::requestPermission(QString callType) {
  try {
    // A call type containing "face" needs the camera as well. Each device is asked for only when
    // the hook reports it as denied.
    if (callType.contains(QLatin1String("face"))) {
      auto denied = tixo::state::socket_hooks::isPermissionDenied(QStringLiteral("camera"));
      if (co_await std::move(denied)) {
        auto asked = tixo::state::socket_hooks::requestPermissionOf(QStringLiteral("camera"));
        co_await std::move(asked);
      }
    }
    auto denied = tixo::state::socket_hooks::isPermissionDenied(QStringLiteral("microphone"));
    if (co_await std::move(denied)) {
      auto asked = tixo::state::socket_hooks::requestPermissionOf(QStringLiteral("microphone"));
      co_await std::move(asked);
    }
  } catch (const std::exception& e) {
    // The call screen deals with missing devices; a refusal does not stop the call.
    tixoDebugSOCKET(QStringLiteral("requestPermission() ") + QString::fromUtf8(e.what()));
  }
}

QCoro::Task<> SocketCallNotices::catchTheCall(tixo::Json payload, QString description) {
  // Taken before the first co_await, while the object certainly exists. After each wait it is
  // tested before the coroutine goes on to use the object.
  const std::weak_ptr<int> alive = aliveToken();
  tixoDebugSOCKET(QStringLiteral("VEKO_SOCKETSERVICE_PROVIDER.catchTheCall() called with data: ") +
                  jsonLog(payload) + QStringLiteral(" \ncatchTheCall() description: ") + description);
  auto navi = tixo::state::socket_hooks::setNaviCode(QStringLiteral("undefined"));
  co_await std::move(navi);
  if (alive.expired()) co_return;
  auto permitted = requestPermission(textOf(payload, "msgType"));
  co_await std::move(permitted);
  if (alive.expired()) co_return;

  const QString groupCode = textOf(payload, "groupCode");
  const QString senderCode = textOf(payload, "senderCode");
  QList<UserPtr> found;
  // Retired members count: a caller who left the group may still call. A
  // member the pool does not hold at all is asked of the server.
  const UserPtr pooled = tixo::models::model_hooks::findInUserPool(groupCode, senderCode);
  // A pool entry whose user code is "0" does not count as a member, so the server is asked in that
  // case as well.
  if (pooled && pooled->userCode != QLatin1String("0")) {
    found.append(pooled);
  } else {
    auto fetched = tixo::state::socket_hooks::getUserListByGroupCode(groupCode, senderCode, true);
    found = co_await std::move(fetched);
    if (alive.expired()) co_return;
  }
  if (found.isEmpty() || !found.first()) {
    tixoDebugSOCKET(QStringLiteral("ERROR  catchTheCall() Caller not found. #2"));
    co_return;
  }
  const UserPtr caller = found.first();
  // An answer about a different member is refused: the caller found here becomes the peer whose
  // words may end the call.
  if (caller->userCode != senderCode) {
    tixoDebugSOCKET(QStringLiteral("ERROR catchTheCall() Caller not found. #1"));
    co_return;
  }
  // Both lists are replaced, not extended, so signals from an earlier call do not carry over.
  callers = {caller};
  callSignals = {payload};
  // The payload's "id" becomes the call id that later messages are compared with through
  // "calluuid". This must be set before the screen is shown, or a cancel arriving then would be
  // ignored; the payload is also moved away on the next step.
  setCurrentCall(CurrentCall{textOf(payload, "sessionId"), textOf(payload, "id"), senderCode});
  auto shown = showPhoneScreenOverlay(caller, std::move(payload));
  co_await std::move(shown);
}

QCoro::Task<> SocketCallNotices::showPhoneScreenOverlay(UserPtr caller, tixo::Json payload) {
  // The close callback may run more than once (a button and the screen's own
  // teardown); only the first one opens the conversation.
  auto closed = std::make_shared<bool>(false);
  const std::weak_ptr<int> alive = aliveToken();
  // The screen keeps this callback and may call it after the object is gone, so the token is
  // tested before the captured this is used. The flag is shared, so copies of the callback count
  // as one.
  auto onClose = [this, alive, closed, caller]() {
    if (*closed || alive.expired()) return;
    *closed = true;
    tixo::detach(afterOverlayClosed(caller), QStringLiteral("showPhoneScreenOverlay() closed"));
  };
  // The task ends once the hook returns and does not wait for the call to finish; what follows the
  // call starts from onClose.
  overlayOpen_ = tixo::state::socket_hooks::showCallScreen(caller, std::move(payload), std::move(onClose));
  if (!overlayOpen_)
    tixoDebugSOCKET(QStringLiteral("showPhoneScreenOverlay() the call screen could not be shown"));
  co_return;
}

QCoro::Task<> SocketCallNotices::afterOverlayClosed(UserPtr caller) {
  const std::weak_ptr<int> alive = aliveToken();
  if (overlayOpen_) tixo::state::socket_hooks::removeCallScreen();
  overlayOpen_ = false;
  // Cleared before the room requests are awaited, so late words about the finished call no longer
  // match while the conversation is being opened.
  clearCurrentCall();
  auto opened = setupPrivateConversation(caller);
  co_await std::move(opened);
  if (alive.expired()) co_return;
  tixo::state::socket_hooks::refreshGroupListIfOpen();
}

// Ends in one of three ways: nothing when the answer holds no room, a new chat screen, or a move
// to the existing room. It touches no member of this object, so it needs no alive token.
QCoro::Task<> SocketCallNotices::setupPrivateConversation(UserPtr caller) {
  if (!caller) co_return;
  UserPtr me = tixo::models::model_hooks::loggedInUser();
  auto pooled = tixo::state::socket_hooks::checkAndSetupUserPool(caller->groupCode, me->userCode);
  const QList<UserPtr> mine = co_await std::move(pooled);
  // The pool's record for the caller's group replaces the logged-in one, unless it is missing or
  // has the code "0".
  if (!mine.isEmpty() && mine.first() && mine.first()->userCode != QLatin1String("0")) me = mine.first();

  auto asked = tixo::state::socket_hooks::getPrivateRoom(me->userCode, caller->groupCode, caller->userCode);
  const QList<RoomMainPtr> rooms = co_await std::move(asked);
  if (rooms.isEmpty() || !rooms.first()) {
    // A failed room request answers nothing: there is no room to open.
    tixoDebugSOCKET(QStringLiteral("setupPrivateConversation() no room in the answer"));
    co_return;
  }
  const RoomMainPtr room = rooms.first();
  const bool noRoomYet = room->roomCode == QLatin1String("0");
  const bool left = tixo::valueText(room->privateInformation, "urdelyn1") == QLatin1String("Y");
  if (noRoomYet || left) {
    VekoChatData::Init init;
    init.groupCode = caller->groupCode;
    init.roomInfo = room;
    // Only a room with code "0" is filled in here. One with "Y" in urdelyn1 also opens through
    // pushNewChatRoom(), but keeps the type, members and information from the answer.
    if (noRoomYet) {
      room->groupCode = caller->groupCode;
      init.roomType = QStringLiteral("2");
      room->roomType = QStringLiteral("2");
      room->privateType = QStringLiteral("3");
      tixo::Json info = tixo::Json::object();
      info["usercode1"] = js(me->userCode);
      info["usercode2"] = js(caller->userCode);
      room->privateInformation = std::move(info);
      room->members = {caller, me};
      room->memberCodes = {caller->userCode, me->userCode};
    }
    auto chatData = std::make_shared<VekoChatData>(std::move(init));
    chatData->messages.clear();
    tixo::state::socket_hooks::getAndsetRoomTitle(chatData);
    tixo::state::socket_hooks::pushNewChatRoom(chatData);
    co_return;
  }
  tixo::Json target = tixo::Json::object();
  target["click_action"] = "";
  target["groupCode"] = js(caller->groupCode);
  target["roomCode"] = js(room->roomCode);
  target["msgType"] = "instant";
  target["msgCode"] = "";
  target["pageRoute"] = "";
  target["analytics_label"] = "";
  auto moved = tixo::state::socket_hooks::moveToCIF(QString::fromStdString(tixo::jsonText(target)),
                                                    QStringLiteral("groupList.setupPrivateConversation()"));
  co_await std::move(moved);
}
