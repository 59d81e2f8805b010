#pragma once
// Box notices: the short text messages with which box documents announce
// themselves in rooms (a box sent, a response waiting for approval, an
// approval or rejection, a correction sketch). The simple-message builders
// make them; sendMessageByGuard delivers one in the name of the built-in
// support user ("1") into the one-to-one room between that user and each
// receiver, storing it there and announcing it to that receiver.

#include "models/model_chat_message.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>

class User;
using UserPtr = std::shared_ptr<User>;

namespace tixo::socket::api_chatDrive {

// A box notice of the logged-in user: type "boxmessage", room "undefined",
// a fresh temporary code, the previews of the addresses in the text.
QCoro::Task<ChatMessagePtr> gen_SimpleChatMessage(QString boxcode, QString text);
// The same in the name of the given sender.
QCoro::Task<ChatMessagePtr> gen_SimpleChatMessage_overrideSender(UserPtr sender, QString boxcode,
                                                                 QString text);

// One receiver and the one-to-one room made for it with the sender. The
// room code is "null" for a receiver that the user pool does not hold, and
// the server's answer otherwise (the empty text when it made none).
struct GuardRoom {
  QString receiver;
  QString roomcode;
};
// The rooms of the sender with each receiver, in the receivers' order (a
// receiver for whom the server lists no room has none here).
QCoro::Task<QList<GuardRoom>> getPrivateRoomPairs(UserPtr sender, QStringList receiverCodes);
// Their room codes alone.
QCoro::Task<QStringList> getPrivateRoomCodes(UserPtr sender, QStringList receiverCodes);

// Starts the guarded send and returns at once.
void sendMessageByGuard(QObject* context, QStringList receiverCodes, ChatMessagePtr message);
// The guarded send itself: rooms are made and the message stored one
// receiver after another; a receiver without a usable room ("0", "null",
// "") is skipped, and each stored message is announced to its receiver
// (receivers ["1", receiver]).
QCoro::Task<> sendMessageByGuardAwaited(QObject* context, QStringList receiverCodes, ChatMessagePtr message);

}  // namespace tixo::socket::api_chatDrive
