// Simple box-notice messages and sends in the support user's name.

#include "socket/chat_send_guard.h"

#include "api/http_helper.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "models/model_veko_chat_data.h"
#include "socket/api_chat_drive.h"
#include "socket/message_record.h"
#include "socket/veko_socketservice_provider.h"
#include "state/veko_interface_hooks.h"
#include "state/veko_interface_provider.h"

#include <QPointer>

#include <exception>
#include <utility>

namespace tixo::socket::api_chatDrive {

namespace {

// Room codes that name no room the message could be stored in.
bool isUsableRoomCode(const QString& code) {
  // "null" is compared as a text: getPrivateRoomPairs writes it for a receiver missing from the
  // pool, so an emptiness test alone would let it through. "42" passes; "", "0" and "null" do not.
  return !code.isEmpty() && code != QStringLiteral("0") && code != QStringLiteral("null");
}

// The pooled member of the pair, or null (the pool's look-up answers a
// placeholder for a member it does not hold).
UserPtr pooledMember(const QString& groupcode, const QString& usercode) {
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  if (!holder.userPool.find(groupcode, usercode)) return nullptr;
  const UserPtr user = holder.PickUserFromPool(groupcode, usercode);
  // A placeholder is a non-null pointer with user code "0", so a null check alone would hand it on
  // as a real member.
  return user && user->userCode != QStringLiteral("0") ? user : nullptr;
}

// The parameters are taken by value so that they live in the coroutine's frame while the previews
// are awaited. The sender must not be null.
QCoro::Task<ChatMessagePtr> simpleMessage(UserPtr sender, QString boxcode, QString text) {
  auto previewing = linkPreviewsOf(text);
  ChatMessage::EntryList previews = co_await previewing;
  // Everything here is read after the previews have arrived, so the time is the end of that wait
  // and not the moment of the call.
  co_return std::make_shared<ChatMessage>(ChatMessage::Init{
      .code = newTemporaryCode(),
      .parent = QString(),
      .boxcode = boxcode,
      .roomcode = QStringLiteral("undefined"),
      .usercode = sender->userCode,
      .username = sender->userName,
      .userimage = sender->userImageThumb,
      .message = text,
      .utctime = utcNowText(),
      .type = models::model_chat_message::kKindBoxMessage,
      .linkdatas = std::move(previews),
      .isFailed = false,
      .unreads = {},
  });
}

}  // namespace

QCoro::Task<ChatMessagePtr> gen_SimpleChatMessage(QString boxcode, QString text) {
  auto making = simpleMessage(models::model_hooks::loggedInUser(), std::move(boxcode), std::move(text));
  ChatMessagePtr message = co_await making;
  co_return message;
}

QCoro::Task<ChatMessagePtr> gen_SimpleChatMessage_overrideSender(UserPtr sender, QString boxcode,
                                                                 QString text) {
  auto making = simpleMessage(std::move(sender), std::move(boxcode), std::move(text));
  ChatMessagePtr message = co_await making;
  co_return message;
}

// Works through the receivers one at a time. The result need not have one entry per receiver: one
// whose look-up throws adds none, and one with two listed rooms adds two. Callers must therefore
// match by GuardRoom::receiver and not by position. For receivers "5" (not pooled) and "9" (one
// room, answered as "77") the result is {"5", "null"}, {"9", "77"}.
QCoro::Task<QList<GuardRoom>> getPrivateRoomPairs(UserPtr sender, QStringList receiverCodes) {
  QList<GuardRoom> pairs;
  for (const QString& code : receiverCodes) {
    const UserPtr receiver = pooledMember(sender->groupCode, code);
    if (!receiver) {
      pairs.append(GuardRoom{code, QStringLiteral("null")});
      continue;
    }
    // The try block covers a single receiver: a failure is logged, the pairs collected so far
    // stay, and the loop goes on with the next one.
    try {
      auto looking = state::holder_hooks::getPrivateRoom(sender->userCode, sender->groupCode, code);
      const QList<RoomMainPtr> rooms = co_await looking;
      for (const RoomMainPtr& room : rooms) {
        if (!room) continue;
        tixo::Json interlocutors = tixo::Json::array({sender->toJson(), receiver->toJson()});
        tixo::Json privateInformation = tixo::Json::object();
        // A listed room with code "0" has no code to pass on, so the key is left out of the
        // request. For room "42" the object holds roomcode "42" beside the two user codes.
        if (room->roomCode != QStringLiteral("0"))
          privateInformation["roomcode"] = room->roomCode.toStdString();
        privateInformation["usercode1"] = sender->userCode.toStdString();
        privateInformation["usercode2"] = code.toStdString();
        tixo::api::HttpHelper http;
        auto making =
            http.makeChatRoom(sender->groupCode, std::move(interlocutors),
                              tixo::api::HttpHelperRooms::kPrivateOneToOne, std::move(privateInformation));
        const QString made = co_await making;
        // The answer is kept as it came, even when empty; sendMessageByGuardAwaited sorts out
        // unusable codes with isUsableRoomCode.
        pairs.append(GuardRoom{code, made});
      }
    } catch (const std::exception& e) {
      tixoDebugPrint(QStringLiteral("getPrivateRoomCodes() ") + code + QStringLiteral(": ") +
                     QString::fromUtf8(e.what()));
    }
  }
  co_return pairs;
}

// Keeps the "null" and empty codes but drops the receivers, so a code cannot be traced back to its
// receiver by index when some receiver added no pair or several.
QCoro::Task<QStringList> getPrivateRoomCodes(UserPtr sender, QStringList receiverCodes) {
  auto pairing = getPrivateRoomPairs(std::move(sender), std::move(receiverCodes));
  const QList<GuardRoom> pairs = co_await pairing;
  QStringList codes;
  for (const GuardRoom& p : pairs) codes.append(p.roomcode);
  co_return codes;
}

QCoro::Task<> sendMessageByGuardAwaited(QObject* context, QStringList receiverCodes, ChatMessagePtr message) {
  // The context may be destroyed during the waits below; the QPointer then yields null instead of
  // a dangling pointer.
  const QPointer<QObject> guardContext(context);
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  // With nobody logged in the group is "0", and the look-up of the support user in that group
  // decides whether the send goes on.
  const QString groupcode = holder.userinfo ? holder.userinfo->groupCode : QStringLiteral("0");
  const UserPtr guard = pooledMember(groupcode, kSupportUserCode);
  if (!guard) {
    // Without the support user nothing could be stored in its name.
    tixoDebugPrint(QStringLiteral("sendMessageByGuard() no support user in group ") + groupcode);
    co_return;
  }

  // All rooms are made before the first message is stored. The guard is copied into the call
  // because the loop still needs it, while the receiver codes are moved since the pairs replace
  // them.
  auto pairing = getPrivateRoomPairs(guard, std::move(receiverCodes));
  const QList<GuardRoom> pairs = co_await pairing;
  for (const GuardRoom& pair : pairs) {
    // Never offer the message for a room that does not exist; the receiver
    // of each notice is the one its room was made for.
    if (!isUsableRoomCode(pair.roomcode)) continue;
    // A locally built room is enough: the record step reads just roomCode and privateType from its
    // info, and the notice below takes its groupCode.
    auto info = std::make_shared<RoomMain>();
    info->roomCode = pair.roomcode;
    info->roomType = QStringLiteral("2");
    info->privateType = QStringLiteral("3");
    info->groupCode = groupcode;
    auto room = std::make_shared<VekoChatData>(VekoChatData::Init{
        .groupCode = groupcode, .messages = {}, .roomInfo = info, .roomType = QStringLiteral("2")});

    // Passing true for forward makes the record step send the message's attachments as they stand,
    // without an upload. No late-reply handler is given, so a store answer arriving after the
    // bound is not announced from here.
    auto recording = apiChatMessage_Record(guardContext.data(), guard, room, message, true);
    const RecordAnswer answer = co_await recording;
    tixoDebugPrint(QStringLiteral("sendMessageByGuard.apiChatMessage_Record().return value is  ") +
                   QString::fromStdString(tixo::jsonText(answer.toJson())));
    if (!answer.stored()) continue;  // nothing to announce

    // The message is already stored at this point, so a failed notice is just logged and the
    // remaining receivers still get theirs.
    try {
      auto announcing = VEKO_SOCKETSERVICE_INSTANCE().sendGuardedChatNotice(
          message->usercode, guard->userName, room->groupCode, message->roomcode, message->code,
          QStringList{kSupportUserCode, pair.receiver});
      co_await announcing;
    } catch (const std::exception& e) {
      tixoDebugPrint(QStringLiteral("벤지기로 보내기 중 에러. (") + message->code + QStringLiteral("): ") +
                     QString::fromUtf8(e.what()));
    }
  }
}

// The arguments are moved into the detached task, so the caller need not keep its list or message
// pointer. Callers that must know when the sends have ended await sendMessageByGuardAwaited
// instead.
void sendMessageByGuard(QObject* context, QStringList receiverCodes, ChatMessagePtr message) {
  tixo::detach(sendMessageByGuardAwaited(context, std::move(receiverCodes), std::move(message)),
               QStringLiteral("sendMessageByGuard"));
}

}  // namespace tixo::socket::api_chatDrive
