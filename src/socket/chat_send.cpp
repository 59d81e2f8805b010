// apiTixoSendMessage: build, store, announce and mark one message.

#include "socket/chat_send.h"

#include "api/http_chat_helper.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/text_helpers.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "models/model_veko_chat_data.h"
#include "socket/message_record.h"
#include "socket/room_create.h"
#include "socket/socket_queue.h"
#include "socket/veko_socketservice_provider.h"
#include "state/screen_handles.h"
#include "state/veko_interface_provider.h"

#include <exception>
#include <stdexcept>
#include <utility>

namespace tixo::socket::api_chatDrive {

namespace mcm = tixo::models::model_chat_message;

namespace {

// The confirmation snack's box; it sits centred horizontally with its top
// edge at half the screen height.
constexpr QSize kSentSnackSize{100, 100};

// State of one send, shared by its coroutines and by the callback for a late store answer, which
// may outlive the call that began it. The context is a QPointer because its object may be
// destroyed during a wait.
struct SendJob {
  QPointer<QObject> context;
  UserPtr sender;
  VekoChatDataPtr room;
  ChatMessagePtr message;
  bool forward = false;
  bool isNew = false;
};
using JobPtr = std::shared_ptr<SendJob>;

// A store answer that may arrive after the record step gave up waiting.
struct LateState {
  JobPtr job;
  std::optional<RecordAnswer> answer;      // set once the record step has returned
  std::optional<QList<tixo::Json>> early;  // a late reply that beat that return
};

// Reads the code at the moment of the call, so steps after apiCreateNewRoom() get the code the
// room has by then, not an earlier "0".
QString roomCodeOf(const VekoChatDataPtr& room) { return room->roomInfo()->roomCode; }

// The room's members other than the sender, each once, in member order.
QStringList unreadsOf(const VekoChatDataPtr& room, const QString& senderCode) {
  const RoomMainPtr info = room->roomInfo();
  QStringList codes;
  // The member objects take precedence; the plain code list is used only when there are none. Null
  // members are skipped.
  if (!info->members.isEmpty()) {
    for (const UserPtr& m : info->members) {
      if (m) codes.append(m->userCode);
    }
  } else {
    codes = info->memberCodes;
  }
  QStringList unreads;
  for (const QString& code : codes) {
    // With codes A, B, A, C and sender B the result is A, C.
    if (code != senderCode && !unreads.contains(code)) unreads.append(code);
  }
  return unreads;
}

// Builds the message under a temporary code, which applyStoredAnswer() later replaces with the
// server's.
ChatMessagePtr newMessage(const User& sender, const VekoChatDataPtr& room, const QString& text,
                          const SendOptions& options, ChatMessage::EntryList previews) {
  auto message = std::make_shared<ChatMessage>(ChatMessage::Init{
      .code = newTemporaryCode(),
      .parent = QString(),
      .boxcode = std::nullopt,
      .roomcode = roomCodeOf(room),
      .usercode = sender.userCode,
      .username = sender.userName,
      .userimage = sender.userImageThumb,
      .message = text.trimmed(),
      .utctime = utcNowText(),
      .type = mcm::kKindInstant,
      .linkdatas = std::move(previews),
      .isFailed = false,
      .unreads = unreadsOf(room, sender.userCode),
  });
  // Records of a kind outside the seven go into no list.
  if (options.attachedContentFiles && options.content_type &&
      contentKindsInSendOrder().contains(*options.content_type)) {
    message->attachmentsOfKind(*options.content_type) = *options.attachedContentFiles;
  }
  return message;
}

// Text, link previews, box code and attachments come from the original; code, sender, time, room
// and unread list are new. The previews are reused here, whereas a typed message has them looked
// up before newMessage().
ChatMessagePtr forwardedMessage(const User& sender, const VekoChatDataPtr& room,
                                const ChatMessage& original) {
  return std::make_shared<ChatMessage>(ChatMessage::Init{
      .code = newTemporaryCode(),
      .parent = QString(),
      .boxcode = original.extras().boxcode,
      .roomcode = roomCodeOf(room),
      .usercode = sender.userCode,
      .username = sender.userName,
      .userimage = sender.userImageThumb,
      .message = original.message,
      .utctime = utcNowText(),
      .type = mcm::kKindInstant,
      .linkdatas = original.extras().linkdatas,
      .attachedImages = original.extras().attachedImages,
      .attachedVideos = original.extras().attachedVideos,
      .attachedSounds = original.extras().attachedSounds,
      .attachedDocuments = original.extras().attachedDocuments,
      .attachedArchives = original.extras().attachedArchives,
      .attachedExecutables = original.extras().attachedExecutables,
      .attachedUndefined = original.extras().attachedUndefined,
      .isFailed = false,
      .unreads = unreadsOf(room, sender.userCode),
  });
}

// Gives the message the server's code and time and the attachments their
// addresses, then announces it. False (isFailed is then the caller's to
// set) when the answer names no stored message or cannot be applied.
QCoro::Task<bool> applyStoredAnswer(JobPtr job, RecordAnswer answer) {
  if (!answer.stored()) co_return false;
  QString code;
  try {
    const auto stored = tixo::api::HttpChatHelper::storedMessageOf(*answer.result);
    // Thrown to the handler below, so a reply without a message ends the same way as one that
    // cannot be read.
    if (!stored) throw std::runtime_error("the reply names no stored message");
    // Remembered because the message's code is overwritten below and job->message itself may be
    // switched; the hold was placed on this code.
    const QString heldCode = job->message->code;
    if (stored->tempcode != job->message->code) {
      // When the reply names another temporary code, the pooled message under that code takes over
      // the job. If the pool has none, the job keeps its own message.
      if (ChatMessagePtr pooled = findPooledMessage(stored->tempcode)) job->message = pooled;
    }
    ChatMessage& m = *job->message;
    m.code = stored->code;
    removePooledMessages(stored->tempcode);
    m.setUtctime(stored->utctime);
    releaseTemporaryCode(heldCode);

    // Only newly uploaded attachments need the new code and addresses; a forwarded message keeps
    // its records as copied.
    if (!job->forward) {
      const std::optional<QString>& kind = answer.contentType;
      // Without a kind, or with one outside the send order, the records are looked for in
      // attachedUndefined.
      ChatMessage::EntryList& records = kind && contentKindsInSendOrder().contains(*kind)
                                            ? m.attachmentsOfKind(*kind)
                                            : m.editExtras().attachedUndefined;
      const std::vector<tixo::Json>& uploaded =
          kind == mcm::kContentImage ? answer.uploadedImages : answer.uploadedFiles;
      // Record i belongs to upload i, so the two lists must be in the same order. Only members a
      // record already has are rewritten; none of these three keys is added to one that lacks it.
      for (std::size_t i = 0; i < records.size(); ++i) {
        tixo::Json& record = records[i];
        if (!record.is_object()) continue;
        if (record.contains("msgcode")) {
          record["msgcode"] = m.code.toStdString();
          if (kind) {
            // at() throws when there is no upload for this record, which leads to the handler
            // below instead of a read past the end.
            const QString storedName = tixo::valueText(uploaded.at(i), "filename");
            setAttachmentAddressMembers(record, *kind, storedName);
          }
        }
        if (record.contains("time")) record["time"] = m.utctime().toStdString();
      }
    }
    code = m.code;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("apiTixoSendMessage() the answer could not be applied: ") +
                   QString::fromUtf8(e.what()));
    co_return false;
  }

  ChatMessage& m = *job->message;
  // Announced only after the server's code is in place, because the notice carries it. It has its
  // own handler since the message is already stored: a failed notice is logged and the send still
  // counts as successful.
  try {
    auto announcing = VEKO_SOCKETSERVICE_INSTANCE().sendChatMessageNotice(
        m.usercode, job->sender->userName, job->room->groupCode, m.roomcode, m.code, m.message);
    co_await announcing;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("[ERROR] apiTixoSendMessage() VEKO_SOCKETSERVICE_INSTANCE.sendSignal(") +
                   code + QStringLiteral("): ") + QString::fromUtf8(e.what()));
  }
  VEKO_INTERFACE_INSTANCE().refreshCurrentCIF(m.roomcode);
  m.isFailed = false;
  co_return true;
}

void markFailed(const JobPtr& job) {
  job->message->isFailed = true;
  // The last field says whether a resend must create the room first. A new room still at "0" gives
  // true; one that has received a code gives false, so the resend goes straight to storing.
  FailedChatSends::instance().add(FailedSend{job->message, job->room, job->sender, job->forward,
                                             job->isNew && roomCodeOf(job->room) == "0"});
}

// A success that arrives after the message was marked failed.
QCoro::Task<> finishLate(JobPtr job, RecordAnswer answer) {
  // A temporary code is the sign of an unstored message. Once a resend has replaced it, applying
  // this older answer would overwrite the stored code and time.
  if (!foundation::lib_veko_data_foundation::isTemporaryCode(job->message->code))
    co_return;  // stored by a resend
  auto applying = applyStoredAnswer(job, std::move(answer));
  const bool stored = co_await applying;
  // Removed by identity, because the code has just changed and a search by the old one would find
  // nothing.
  if (stored) FailedChatSends::instance().removeMessage(job->message);
}

// Handles a late reply in either order. Before recordAndFinish() has set the answer, the reply is
// parked in early; afterwards it is finished at once.
tixo::api::HttpChatHelper::LateReply lateReplyFor(std::shared_ptr<LateState> state) {
  return [state](const QList<tixo::Json>& reply) {
    if (!state->answer) {
      state->early = reply;
      return;
    }
    // The copy keeps the content kind and the upload lists of the first answer; only the result is
    // replaced, so attachments can still be given their addresses.
    RecordAnswer answer = *state->answer;
    answer.result = reply;
    JobPtr job = state->job;
    auto finishing = finishLate(job, std::move(answer));
    // The callback is a plain function and cannot wait, so the work is detached; the task holds
    // its own reference to the job.
    tixo::detach(std::move(finishing), QStringLiteral("apiTixoSendMessage late answer"));
  };
}

// The confirmation snack, unless a box document is open.
QCoro::Task<> showSentSnack(QObject* context) {
  if (hasOpenBoxDocument()) co_return;
  try {
    const QSize screen = screenSizeOf(context);
    // A screen of 1080 by 2400 gives x = 540 - 50 = 490 and y = 1200.
    const QPoint topLeft(screen.width() / 2 - kSentSnackSize.width() / 2, screen.height() / 2);
    auto showing = showTextSnack(context, kSentSnackText, kSentSnackSize, topLeft);
    co_await showing;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("apiTixoSendMessage() snack: ") + QString::fromUtf8(e.what()));
  }
}

// Reloads the open chat room when it shows this room; a failure there is
// logged and leaves the send as it ended.
QCoro::Task<> reloadOpenRoom(QString roomcode) {
  try {
    auto* room = VEKO_INTERFACE_INSTANCE().chatInterfaceKey.stateAs<VekoChatInterfaceStateApi>();
    // With no chat room open there is nothing to reload.
    if (!room) co_return;
    const VekoChatDataPtr shown = room->chatData();
    if (!shown || shown->roomInfo()->roomCode != roomcode) co_return;
    auto reloading = room->update_recent_chatmessages();
    co_await reloading;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("apiTixoSendMessage() reloading the open room: ") +
                   QString::fromUtf8(e.what()));
  } catch (...) {
    tixoDebugPrint(QStringLiteral("apiTixoSendMessage() reloading the open room: unknown error"));
  }
}

QCoro::Task<> resultStep(JobPtr job, RecordAnswer answer) {
  tixoDebugPrint(QStringLiteral("apiTixoSendMessage.apiChatMessage_Record().return value is  ") +
                 QString::fromStdString(tixo::jsonText(answer.toJson())));
  if (!models::model_user::isMe(*job->sender)) {
    // Sent in the support user's name: not examined, announced or marked.
    releaseTemporaryCode(job->message->code);
    co_return;
  }
  // The job is shared, so if the message is switched inside this step, the lines below work on the
  // new one.
  auto applying = applyStoredAnswer(job, std::move(answer));
  const bool stored = co_await applying;
  if (stored) {
    FailedChatSends::instance().removeMessage(job->message);
  } else {
    markFailed(job);
  }

  auto snack = showSentSnack(job->context.data());
  co_await snack;
  const QString roomcode = roomCodeOf(job->room);
  tixoDebugPrint(QStringLiteral("apiTixoSendMessage() roomCode: ") + roomcode + QStringLiteral(" msgCode: ") +
                 job->message->code);
  auto reloading = reloadOpenRoom(roomcode);
  co_await reloading;
}

QCoro::Task<> recordAndFinish(JobPtr job) {
  auto late = std::make_shared<LateState>();
  // Set before recording starts, since the late callback may fire while the record step is still
  // awaited.
  late->job = job;
  auto recording = apiChatMessage_Record(job->context.data(), job->sender, job->room, job->message,
                                         job->forward, lateReplyFor(late));
  RecordAnswer answer = co_await recording;
  // Set before resultStep() is awaited: from here on a late reply goes straight to finishLate(),
  // and early can no longer change.
  late->answer = answer;
  auto finishing = resultStep(job, answer);
  co_await finishing;
  // A parked reply is applied only after the first answer has been dealt with. If that answer
  // already stored the message, finishLate() sees a permanent code and does nothing.
  if (late->early) {
    RecordAnswer lateAnswer = answer;
    lateAnswer.result = *late->early;
    auto finishingLate = finishLate(job, std::move(lateAnswer));
    co_await finishingLate;
  }
}

}  // namespace

// Null means that no message was made. Otherwise the message is returned even when the send
// failed, so callers have to look at isFailed.
QCoro::Task<ChatMessagePtr> apiTixoSendMessage(QObject* context, UserPtr sender, VekoChatDataPtr room,
                                               SendOptions options) {
  if (!sender || !room || !isAcceptedSender(sender->userCode)) co_return ChatMessagePtr{};
  const bool forward = options.chatMessage != nullptr;
  // Blank text is allowed with attachments or a forwarded message, which bring their own content.
  if (options.message.trimmed().isEmpty() && !options.attachedContentFiles && !forward)
    co_return ChatMessagePtr{};
  const QPointer<QObject> guard(context);

  if (!VEKO_SOCKETSERVICE_INSTANCE().isConnected()) {
    // Detached so that sending does not wait for the presence signal; storing the message does not
    // go through it.
    tixo::detach(sendInitialSignalToServer(room), QStringLiteral("apiTixoSendMessage presence"));
  }

  RoomCreation creation = RoomCreation::notNeeded;
  if (options.isNew) {
    // Done before the message is built, because newMessage() and forwardedMessage() copy the
    // room's code into it.
    auto creating = apiCreateNewRoom(guard.data(), room);
    creation = co_await creating;
  }

  ChatMessagePtr message;
  if (!forward) {
    QString text = options.message;
    if (options.attachedContentFiles && !options.attachedContentFiles->empty()) {
      // With attachments the kind's label becomes the text and options.message is not used.
      text = labelOfContentKind(options.content_type);
    }
    // Catches what the first check lets through: an attachment list that is present but empty
    // together with empty text, or a label that is empty.
    if (text.isEmpty()) co_return ChatMessagePtr{};
    auto previewing = linkPreviewsOf(text);
    ChatMessage::EntryList previews = co_await previewing;
    message = newMessage(*sender, room, text, options, std::move(previews));
  } else {
    message = forwardedMessage(*sender, room, *options.chatMessage);
  }
  // Held until the server's code replaces it, the send turns out not to be the user's own, or
  // deleteFailedMessage() gives it up. A failed message therefore keeps its hold for a resend.
  holdTemporaryCode(message->code);

  auto job = std::make_shared<SendJob>(SendJob{guard, sender, room, message, forward, options.isNew});
  if (creation == RoomCreation::refused) {
    // Never send into a room the server did not make: the message waits,
    // failed, for a resend that tries the creation again.
    tixoDebugPrint(QStringLiteral("apiTixoSendMessage() room not created; message kept as failed: ") +
                   message->code);
    markFailed(job);
  } else {
    auto finishing = recordAndFinish(job);
    co_await finishing;
  }
  // Runs after success and failure alike, but not after the early returns above.
  VEKO_INTERFACE_INSTANCE().setKbdfocused(QVariant(true));
  // A copy: co_return moves from what it is given, and the job lives on
  // for a late store answer.
  ChatMessagePtr ended = job->message;
  co_return ended;
}

QCoro::Task<> sendInitialSignalToServer(VekoChatDataPtr room) {
  VEKO_SOCKETSERVICE_PROVIDER& service = VEKO_SOCKETSERVICE_INSTANCE();
  const UserPtr me = models::model_hooks::loggedInUser();
  tixo::Json presence = tixo::Json::object();
  presence["connectionCode"] = "msc";
  presence["buildnumber"] = VEKO_INTERFACE_INSTANCE().buildnumber;
  presence["groupcode"] = room->groupCode.toStdString();
  presence["roomcode"] = roomCodeOf(room).toStdString();
  presence["usercode"] = me->userCode.toStdString();
  presence["username"] = me->userName.toStdString();
  presence["msgcode"] = "";
  presence["description"] = "apiTixoSendMessage socket is unconnected.. now.";
  presence["state"] = "online";
  // The finished message is kept in the service as its current presence before it is sent, so the
  // stored state and the signal agree.
  service.presenceMap = tixo::socket::makeSocketMessage(std::move(presence));
  auto sending = service.sendSignal(service.presenceMap);
  co_await sending;
}

void sendATTACHED_CONTENTS(QObject* context, VekoChatDataPtr room, QStringList files, QString kind,
                           std::optional<QList<tixo::Json>> information) {
  if (files.isEmpty()) return;
  const UserPtr me = models::model_hooks::loggedInUser();
  for (int i = 0; i < files.size(); ++i) {
    // value(i) yields a default-constructed entry when the list is shorter than the files, so a
    // short information list does not read out of range.
    const tixo::Json info = information ? information->value(i) : tixo::Json(nullptr);
    SendOptions options;
    options.attachedContentFiles =
        std::vector<tixo::Json>{localAttachmentRecord(kind, *me, i, files[i], info)};
    options.content_type = kind;
    // Each file becomes a message of its own. The sends are not awaited one after another, so they
    // may overlap, and one that fails does not hold back the rest.
    tixo::detach(apiTixoSendMessage(context, me, room, std::move(options)),
                 QStringLiteral("sendATTACHED_CONTENTS"));
  }
}

// --- failed sends ---

FailedChatSends& FailedChatSends::instance() {
  static FailedChatSends* sends = new FailedChatSends();  // lives as long as the process
  return *sends;
}

// Returns a copy, so the entry stays usable after it is removed from the list;
// resendFailedMessage() relies on this.
std::optional<FailedSend> FailedChatSends::find(const QString& code) const {
  for (const FailedSend& f : list_) {
    if (f.message->code == code) return f;
  }
  return std::nullopt;
}

void FailedChatSends::add(FailedSend send) {
  // Dropping an earlier entry first keeps one per message and moves a message that failed again to
  // the end. changed() is then emitted twice, once for each step.
  removeMessage(send.message);
  list_.append(std::move(send));
  Q_EMIT changed();
}

bool FailedChatSends::remove(const QString& code) {
  const qsizetype removed = list_.removeIf([&code](const FailedSend& f) { return f.message->code == code; });
  if (removed > 0) Q_EMIT changed();
  return removed > 0;
}

// Compares the message object, not its code, so it still finds an entry whose message has received
// the server's code. Without a match there is no signal.
bool FailedChatSends::removeMessage(const ChatMessagePtr& message) {
  const qsizetype removed = list_.removeIf([&message](const FailedSend& f) { return f.message == message; });
  if (removed > 0) Q_EMIT changed();
  return removed > 0;
}

void FailedChatSends::clear() {
  if (list_.isEmpty()) return;
  list_.clear();
  Q_EMIT changed();
}

// True only when this attempt stored the message. False covers an unknown code, a refused room and
// another failure; in the last two the message is back in the list.
QCoro::Task<bool> resendFailedMessage(QObject* context, QString code) {
  const std::optional<FailedSend> failed = FailedChatSends::instance().find(code);
  if (!failed) co_return false;
  // Taken off before the first co_await, so a second resend of the same code finds nothing and
  // cannot send the message twice.
  FailedChatSends::instance().remove(code);
  const QPointer<QObject> guard(context);
  auto job = std::make_shared<SendJob>(
      SendJob{guard, failed->sender, failed->room, failed->message, failed->forward, failed->isNew});
  job->message->isFailed = false;

  // The room's code is checked again because another send may have created the room since this one
  // failed.
  if (job->isNew && roomCodeOf(job->room) == "0") {
    auto creating = apiCreateNewRoom(guard.data(), job->room);
    const RoomCreation creation = co_await creating;
    if (creation == RoomCreation::refused) {
      markFailed(job);
      co_return false;
    }
  }
  // The message may have been built while the room was still at "0", so it takes the code the room
  // has now before it is recorded.
  job->message->roomcode = roomCodeOf(job->room);
  auto finishing = recordAndFinish(job);
  co_await finishing;
  co_return !job->message->isFailed;
}

bool deleteFailedMessage(const QString& code) {
  const bool removed = FailedChatSends::instance().remove(code);
  // Released only when an entry was removed. A code not in the list may belong to a send still
  // under way, which needs its hold.
  if (removed) releaseTemporaryCode(code);
  return removed;
}

}  // namespace tixo::socket::api_chatDrive
