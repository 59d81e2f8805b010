#pragma once
// apiTixoSendMessage: the send pipeline of messages that do not come from a
// chat room's input bar. It turns a text, a list of attachment records or an
// existing message (a forward) into a new message of one room, creates the
// room on the server first when it does not exist yet, has the message
// stored (socket/message_record.h), gives it the server's code and time,
// announces it with an "mcm" notice and marks it sent or failed.
//
// Unlike the input bar, this path applies no profanity filter, does not put
// the message into the message pool before the server answers (it shows when
// the room reloads) and leaves the heartbeat interval alone.
//
// A failed send (room refused, nothing stored, no answer in time) is kept in
// FailedChatSends with its room and sender, marked isFailed, until the user
// resends or deletes it. A store answer that arrives after the store's bound
// still completes the send: the message takes its code and is announced, and
// it leaves the failed list.

#include "foundation/json.h"
#include "models/model_chat_message.h"
#include "socket/api_chat_drive.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace tixo::socket::api_chatDrive {

// The named parameters of apiTixoSendMessage.
struct SendOptions {
  // The text to send.
  QString message;
  // Files of one content kind to send in this message (local attachment
  // records); given, even empty, it allows an empty text.
  std::optional<std::vector<tixo::Json>> attachedContentFiles;
  // The kind of those files ("IMAGE", ..., "UNDEFINED").
  std::optional<QString> content_type;
  // An existing message to send again into this room (forward).
  ChatMessagePtr chatMessage;
  // The room does not exist on the server yet and is created first.
  bool isNew = false;
  // Accepted; no effect.
  bool afterGotoRoom = false;
  std::optional<bool> isReplyMode;
};

// The text of the send confirmation snack.
inline const QString kSentSnackText = QStringLiteral("전송···");

// Sends one message; completes after the store, the result and the
// confirmation snack. Answers the message as it ended (isFailed tells how),
// or null when nothing was sent (sender not accepted, nothing to send).
QCoro::Task<ChatMessagePtr> apiTixoSendMessage(QObject* context, UserPtr sender, VekoChatDataPtr room,
                                               SendOptions options);

// The presence message sent when the socket is down: it becomes the socket
// service's presence message, so later heartbeats carry it.
QCoro::Task<> sendInitialSignalToServer(VekoChatDataPtr room);

// Starts one send per file (each its own message, whose text is the label of
// its kind) without waiting; information holds the files' content
// information records in the same order, or is none.
void sendATTACHED_CONTENTS(QObject* context, VekoChatDataPtr room, QStringList files, QString kind,
                           std::optional<QList<tixo::Json>> information);

// One failed send, as the user can resend or delete it.
struct FailedSend {
  ChatMessagePtr message;
  VekoChatDataPtr room;
  UserPtr sender;
  bool forward = false;
  // The room still has to be created on the server.
  bool isNew = false;
};

// The failed sends of this process, oldest first.
class FailedChatSends : public QObject {
  Q_OBJECT
 public:
  static FailedChatSends& instance();

  const QList<FailedSend>& list() const { return list_; }
  // The failed send of that (temporary) message code, or none.
  std::optional<FailedSend> find(const QString& code) const;

  void add(FailedSend send);
  // True when it was listed.
  bool remove(const QString& code);
  bool removeMessage(const ChatMessagePtr& message);
  void clear();

 Q_SIGNALS:
  void changed();

 private:
  FailedChatSends() = default;
  QList<FailedSend> list_;
};

// Sends a failed message again (creating its room first when that had
// failed); true when the server stored it this time.
QCoro::Task<bool> resendFailedMessage(QObject* context, QString code);
// Forgets a failed message; true when it was listed.
bool deleteFailedMessage(const QString& code);

}  // namespace tixo::socket::api_chatDrive
