#pragma once
// apiChatMessage_Record: the record step of the chat send routines. Given a
// message built on the client under a temporary code, it uploads the
// message's files when there are any, has the server store the message
// (setchatonly), plays the sent sound, and answers what the server said and
// what was uploaded. It neither changes the message nor announces it: that
// is the callers' work (socket/chat_send.h, socket/chat_send_guard.h).

#include "api/http_chat_helper.h"
#include "foundation/json.h"
#include "models/model_chat_message.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class User;
class VekoChatData;
using UserPtr = std::shared_ptr<User>;
using VekoChatDataPtr = std::shared_ptr<VekoChatData>;

namespace tixo::socket::api_chatDrive {

// The error text of the answer to a sender who may not send.
inline const QString kRecordSenderMismatch =
    QStringLiteral("apiChatMessage_Record():ERROR messenger.userCode is not matched");

// What the record step answers.
struct RecordAnswer {
  // Set (and nothing else) when the sender may not send.
  std::optional<QString> error;
  // The server's reply list; empty when nothing was stored. None only with
  // error.
  std::optional<QList<tixo::Json>> result;
  // The message's content kind, or none.
  std::optional<QString> contentType;
  // The upload replies: stored images and stored other files, one record per
  // uploaded file with its stored "filename".
  std::vector<tixo::Json> uploadedImages;
  std::vector<tixo::Json> uploadedFiles;

  // The server stored the message (a non-empty reply).
  bool stored() const { return result && !result->isEmpty(); }
  // {"result", "content_type", "content_hash_info": {"IMAGE", "DATA"}}, or
  // {"error"}.
  tixo::Json toJson() const;
};

// The content kind of a message: the first of VIDEO, UNDEFINED, SOUND,
// IMAGE, EXECUTEABLE, DOCUMENT, ARCHIVE whose list is not empty; none when
// all are empty.
std::optional<QString> contentKindOfMessage(const ChatMessage& message);
// The file list: the first non-empty list among videos, undefined, sounds,
// executables, documents, archives (never the images); null when all are
// empty.
const ChatMessage::EntryList* fileListOfMessage(const ChatMessage& message);

// Uploads (new messages only) and stores the message. forward: the message
// was built from an existing one; its attachments go to the server as its
// own JSON and nothing is uploaded. onLateReply gets a store reply that
// arrived after the store's bound had expired (the answer then carried an
// empty result).
QCoro::Task<RecordAnswer> apiChatMessage_Record(QObject* context, UserPtr sender, VekoChatDataPtr room,
                                                ChatMessagePtr message, bool forward,
                                                tixo::api::HttpChatHelper::LateReply onLateReply = {});

}  // namespace tixo::socket::api_chatDrive
