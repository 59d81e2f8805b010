// VekoChatInterfaceState: sending from the input bar, the send's
// completion, resend and delete of failed messages, the room's creation on
// its first message, replies and invitations.
//
// A send's shared work (the message in the pools, its store, its new code,
// its notice) runs on the objects the send holds, so a room closed while it
// waits only skips its own list and rebuilds.

#include "chatroom/chat_room_state.h"

#include "api/http_chat_helper.h"
#include "domain/display_names.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/preferences.h"
#include "foundation/text_helpers.h"
#include "models/model_user.h"
#include "socket/api_chat_drive.h"
#include "socket/message_record.h"
#include "socket/room_create.h"
#include "socket/veko_socketservice_provider.h"
#include "state/box_interface_provider.h"
#include "state/model_room_pool.h"
#include "state/model_room_pool_wrappers.h"
#include "state/veko_interface_provider.h"

#include <exception>
#include <stdexcept>
#include <utility>

namespace mcm = tixo::models::model_chat_message;
namespace prefs = tixo::foundation::lib_veko_data_shared_preference;
using tixo::foundation::lib_veko_data_foundation::isTemporaryCode;
using tixo::socket::api_chatDrive::RecordAnswer;

namespace {

const QString kRecentInput = QStringLiteral("recent_input");
// tixoSendMessage looks for prompt commands only in a room whose privateType equals this.
const QString kOwnRoom = QStringLiteral("1");

std::string js(const QString& text) { return text.toStdString(); }

// Compares codes, not pointers, so a second object for the same message counts as held. Null
// entries are skipped.
bool holdsCodeIn(const ChatMessageList& list, const QString& code) {
  for (const ChatMessagePtr& m : list)
    if (m && m->code == code) return true;
  return false;
}

ChatMessagePtr findIn(const ChatMessageList& list, const QString& code) {
  for (const ChatMessagePtr& m : list)
    if (m && m->code == code) return m;
  return nullptr;
}

// The server addresses of one stored attachment. The send gives videos and
// documents their stored name, the resend videos only.
void setAddresses(tixo::Json& record, const QString& kind, const QString& stored, bool resend) {
  // Images have their own address functions and two thumbnail sizes; the other kinds share one
  // address function that takes the kind.
  if (kind == mcm::kContentImage) {
    record["file"] = js(tixo::socket::api_chatDrive::chatImageAddress(stored));
    record["thumb_w128"] = js(tixo::socket::api_chatDrive::chatImageThumbAddress(stored, 128));
    record["thumb_w256"] = js(tixo::socket::api_chatDrive::chatImageThumbAddress(stored, 256));
    if (!resend) record["filename"] = js(stored);
    return;
  }
  record["file"] = js(tixo::socket::api_chatDrive::chatFileAddress(kind, stored));
  if (kind == mcm::kContentVideo || (!resend && kind == mcm::kContentDocument))
    record["filename"] = js(stored);
}

}  // namespace

// What one send needs until its end. The coroutines and the late-reply callback share it through a
// shared_ptr, so it outlives a closed room; the context is a QPointer because the screen's object
// may go first.
struct VekoChatInterfaceState::SendJob {
  ChatMessagePtr message;
  VekoChatDataPtr chatData;
  UserPtr sender;
  QString senderName;  // mCURRENT_USERNAME
  QPointer<QObject> context;
  bool resend = false;
  // Set once the record step has returned: a late store reply completes it.
  std::optional<RecordAnswer> answer;
  // Holds a late reply that arrives while answer is still unset. tixoSendMessage picks it up after
  // its first completion.
  std::optional<QList<tixo::Json>> earlyLateReply;
};

// --- the record step ---

QCoro::Task<RecordAnswer> VekoChatInterfaceState::chatmessage_record(QPointer<VekoChatInterfaceState> self,
                                                                     std::shared_ptr<SendJob> job) {
  // A store answer after the store's bound still completes the message.
  tixo::api::HttpChatHelper::LateReply late = [self, job](const QList<tixo::Json>& reply) {
    // Two cases, split by whether the record step has returned. Before that, the reply is only put
    // aside; afterwards, this callback runs the completion itself.
    if (!job->answer) {
      job->earlyLateReply = reply;
      return;
    }
    if (!isTemporaryCode(job->message->code)) return;  // stored meanwhile (a resend)
    // Starts from the recorded answer because its content type and upload records are still needed
    // to address the attachments; only the store's result is replaced.
    RecordAnswer answer = *job->answer;
    answer.result = reply;
    tixo::detach(sendCompletion(self, job, std::move(answer)),
                 QStringLiteral("chat room: late store answer"));
  };
  RecordAnswer answer;
  try {
    auto recording = tixo::socket::api_chatDrive::apiChatMessage_Record(
        job->context.data(), job->sender, job->chatData, job->message, false, std::move(late));
    answer = co_await recording;
  } catch (const std::exception& e) {
    tixoDebugCIF(QStringLiteral("chatmessage_record() ") + QString::fromUtf8(e.what()));
    // An exception becomes an empty result, so callers handle it like a store that saved nothing
    // and need no catch of their own.
    answer.result = QList<tixo::Json>{};
  }
  if (!answer.result) answer.result = QList<tixo::Json>{};
  // From here on a late reply no longer waits in earlyLateReply but completes the message
  // directly.
  job->answer = answer;
  co_return answer;
}

// --- the completion ---

QCoro::Task<> VekoChatInterfaceState::sendCompletion(QPointer<VekoChatInterfaceState> self,
                                                     std::shared_ptr<SendJob> job, RecordAnswer answer) {
  // Turns the answer into the message's final state. It can run twice for one message, first with
  // a failure and then with a late reply, so its steps must accept a message that is already
  // listed.
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  ChatMessagePtr m = job->message;
  // A first send enters the room's own list here. A resend was already inserted by
  // onTapRetryFunction, so its code is found and it is not added again.
  if (self && !self->holdsCode(m->code)) {
    self->setGlobalMsgKey(m);
    self->insertAt(0, m);
  }
  tixoDebugCIF(QStringLiteral("tixoSendMessage() result: ") +
               QString::fromStdString(tixo::jsonText(answer.toJson())));

  // A failed message keeps its temporary code and its place in the lists, which is how resend and
  // delete find it later.
  if (!answer.stored()) {
    m->isFailed = true;
    if (self) {
      self->retryingCodes_.removeAll(m->code);
      self->messageChanged(m);
      self->isSending_ = false;
      self->rebuild();
    }
    co_return;
  }

  try {
    const auto stored = tixo::api::HttpChatHelper::storedMessageOf(*answer.result);
    // Throwing leads to the outer catch, which marks the message failed.
    if (!stored || stored->code.isEmpty()) throw std::runtime_error("the answer names no stored message");
    // This must come before the message takes its final code below: only then do the copy and the
    // message still differ, and p != m keeps the message itself out of the removal.
    if (job->resend) {
      // A copy that the message sync brought in meanwhile goes first.
      holder.messagePool.removeIf(
          [&](const ChatMessagePtr& p) { return p && p != m && p->code == stored->code; });
      if (self)
        self->removeHeldIf([&](const ChatMessagePtr& p) { return p != m && p->code == stored->code; });
    }
    // When the answer names another temporary code than this message has, the pooled message under
    // that code is the one completed from here on.
    if (stored->tempcode != m->code) {
      if (const ChatMessagePtr pooled = findIn(holder.messagePool, stored->tempcode)) m = pooled;
    }
    if (self) self->retryingCodes_.removeAll(m->code);
    // The old code is kept because the rename in the room's list and the release of the temporary
    // code still need it after m->code changes.
    const QString held = m->code;
    // The rename must precede the removals by temporary code. With T1 stored as S9, the message
    // already reads S9 when T1 is removed, so only leftover objects still named T1 go; in the
    // reverse order it would remove itself.
    m->code = stored->code;
    if (self) {
      // The room's list may hold a different object for the same message. Giving it the final code
      // first keeps removeCode() below from dropping it.
      if (const ChatMessagePtr shown = findIn(self->_MESSAGEPOOL, stored->tempcode))
        shown->code = stored->code;
    }
    holder.messagePool.removeIf([&](const ChatMessagePtr& p) { return p && p->code == stored->tempcode; });
    if (self) {
      self->removeCode(stored->tempcode);
      self->renamed(m, held);
      if (job->resend) self->lastSentText_.clear();
      self->rebuild();
    }
    // The stored time replaces the one taken on this device, before the attachment records and the
    // notice copy it.
    m->setUtctime(stored->utctime);
    // Usually both codes are the same, but they differ when the answer led to another pooled
    // message, so each is released.
    tixo::socket::api_chatDrive::releaseTemporaryCode(held);
    tixo::socket::api_chatDrive::releaseTemporaryCode(stored->tempcode);

    const std::optional<QString>& kind = answer.contentType;
    const bool known = kind && tixo::socket::api_chatDrive::contentKindsInSendOrder().contains(*kind);
    // An absent or unlisted kind falls back to the undefined attachments, so the loop below still
    // has a list to work on.
    ChatMessage::EntryList& records = known ? m->attachmentsOfKind(*kind) : m->editExtras().attachedUndefined;
    const std::vector<tixo::Json>& uploaded =
        kind == mcm::kContentImage ? answer.uploadedImages : answer.uploadedFiles;
    // The room's media list got its own copy of each file's record when the
    // file was picked ("undefined" code, local path); the completion turns
    // that copy into the stored record rather than adding a second one.
    QList<tixo::Json>* pending = self && known ? &self->mediaListOfKind(*kind) : nullptr;
    for (std::size_t i = 0; i < records.size(); ++i) {
      tixo::Json& record = records[i];
      if (!record.is_object()) continue;
      // Copied before the record is rewritten, because the local file path is what identifies the
      // matching entry in the media list.
      const tixo::Json picked = record;
      if (record.contains("msgcode")) {
        record["msgcode"] = js(m->code);
        if (kind) {
          // Records and uploads are paired by position. at() throws when the list is too short,
          // which ends in the outer catch.
          const tixo::Json& upload = uploaded.at(i);  // fewer uploads than files: the message fails
          const auto name = upload.find("filename");
          if (name == upload.end()) throw std::runtime_error("an upload record without a filename");
          setAddresses(record, *kind, tixo::valueText(*name), job->resend);
        }
      }
      if (record.contains("time")) record["time"] = js(m->utctime());
      if (pending) {
        for (tixo::Json& entry : *pending) {
          // Only one entry is replaced per record. If the same file was picked twice, the first
          // entry is no longer "undefined" after its turn, so the second record finds the second
          // entry.
          if (entry.value("msgcode", tixo::Json()) == "undefined" &&
              entry.value("file", tixo::Json()) == picked.value("file", tixo::Json())) {
            entry = record;
            break;
          }
        }
      }
    }
    // Runs after the loop so that it sees the final codes and addresses.
    if (self) self->_msgAttachmentSetup(m, nullptr);

    // The notice has its own try block: the message is stored by now, so a notice that cannot be
    // sent is logged and does not mark it failed.
    try {
      const RoomMainPtr info = job->chatData->roomInfo();
      tixo::Json notice = tixo::chatroom::roomChatNotice(
          holder.buildnumber, m->usercode, job->senderName, info->groupCode, m->roomcode, m->code, m->message,
          job->resend ? std::optional<QString>(m->utctime()) : std::nullopt);
      auto announcing = VEKO_SOCKETSERVICE_INSTANCE().sendSignal(std::move(notice));
      const bool sent = co_await announcing;
      tixoDebugCIF(QStringLiteral("tixoSendMessage() mcm: ") +
                   (sent ? QStringLiteral("true") : QStringLiteral("false")));
    } catch (const std::exception& e) {
      tixoDebugCIF(QStringLiteral("tixoSendMessage() mcm failed: ") + QString::fromUtf8(e.what()));
    }

    if (self) {
      // The reload runs detached, so the sending state ends without waiting for it. The room is
      // tested again afterwards, as it may have closed or left the screen.
      auto reloading = [](QPointer<VekoChatInterfaceState> room, bool resend) -> QCoro::Task<> {
        if (!room) co_return;
        auto updating = room->updateRecentChatMessages(resend ? QStringLiteral("#13") : QStringLiteral("#10"),
                                                       resend ? 10 : 0, true);
        const bool changed = co_await updating;
        if (room && changed && room->mounted_) room->rebuild();
      };
      tixo::detach(reloading(self, job->resend), QStringLiteral("chat room: reload after send"));
    }
    // Also clears the mark that an earlier failed attempt, or a first completion before a late
    // reply, left behind.
    m->isFailed = false;
  } catch (const std::exception& e) {
    tixoDebugCIF(QStringLiteral("tixoSendMessage() completion: ") + QString::fromUtf8(e.what()));
    m->isFailed = true;
  }
  if (self) {
    self->messageChanged(m);
    self->isSending_ = false;
    self->rebuild();
  }
}

// --- the send ---

void VekoChatInterfaceState::applyPromptCommand() {
  // Reads the command from the input text, applies its effect and may extend the input. Text that
  // is no command changes nothing, not even the prompt mode.
  const tixo::chatroom::PromptCommand command = tixo::chatroom::promptCommandOf(inputText_);
  if (!command.isPromptText) return;
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  switch (command.effect) {
    case tixo::chatroom::PromptEffect::commercialOn:
      holder.setIsOnCommercial(true);
      break;
    case tixo::chatroom::PromptEffect::commercialOff:
      holder.setIsOnCommercial(false);
      break;
    case tixo::chatroom::PromptEffect::clearCache:
      tixo::detach(tixo::foundation::lib_veko_data_foundation::clearAppCacheAll(),
                   QStringLiteral("prompt: cache"));
      break;
    case tixo::chatroom::PromptEffect::debugOn:
    case tixo::chatroom::PromptEffect::debugOff: {
      const bool on = command.effect == tixo::chatroom::PromptEffect::debugOn;
      BOX_INTERFACE_INSTANCE().setBoxDebugMode(on);
      DEBUGFLAG = on;
      break;
    }
    case tixo::chatroom::PromptEffect::gameOn:
      holder.setIsGame(true);
      break;
    case tixo::chatroom::PromptEffect::gameOff:
      holder.setIsGame(false);
      break;
    case tixo::chatroom::PromptEffect::none:
      break;
  }
  // tixoSendMessage reads the input after this call, so the added line goes out below the typed
  // text in the same message.
  if (command.line) setInputText(inputText_ + QLatin1Char('\n') + *command.line);
  isPromptMode_ = false;
}

// Runs a whole send: checks, room creation if needed, the message object, the record step and its
// completion. After each wait self is tested before members are used, since the room can close
// meanwhile.
QCoro::Task<> VekoChatInterfaceState::tixoSendMessage(SendArgs args) {
  QPointer<VekoChatInterfaceState> self(this);
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  VEKO_SOCKETSERVICE_PROVIDER& socket = VEKO_SOCKETSERVICE_INSTANCE();

  // Until the room creation below nothing waits: the Enter key empties the
  // input right after this starts.
  lastSentText_ = inputText_;
  if (room()->privateType == kOwnRoom) applyPromptCommand();
  if (prefs::currentPreferenceStore())
    prefs::setVekoPreferString(kRecentInput, chatData_->groupCode, room()->roomCode, QString());
  // Taken after the prompt command, so the comparison at the end still recognises the text
  // together with its added line.
  const QString takenInput = inputText_;
  QString text = !args.message.isEmpty() ? args.message : inputText_;
  // A list counts as given even when empty, unlike in the given() test below. A blank send with an
  // empty list therefore passes these checks and ends at the empty-text test.
  const bool listsGiven = args.attachmentImageFiles.has_value() || args.attachedContentFiles.has_value();
  const bool inputBlank = inputText_.trimmed().isEmpty();
  if (text.trimmed().isEmpty() && inputBlank && !listsGiven) co_return;
  // The check-in runs on its own; the send neither waits for it nor stops.
  if (!socket.isConnected()) {
    tixo::detach(
        sendKestilSignal(QStringLiteral("CIF.tixoSendMessage() socket is not connected.. so redo checkin!")),
        QStringLiteral("chat room: check in"));
  }
  // A text passed in args is not enough by itself: with a blank input and no lists, only the
  // heartbeat interval is set. Callers that pass a text must fill the input as well, as
  // onInvitePersons does.
  if (inputBlank && !listsGiven) {
    socket.setHeartbeatInterval(kActiveHeartbeatSeconds);
    co_return;
  }

  bool created = true;
  if (isNew_) {
    auto creating = createNewRoom();
    co_await creating;
    if (!self) co_return;
    // A room the server did not make receives nothing: the message is kept
    // failed, and its resend tries the creation again.
    created = !isNew_;
  }

  const auto given = [](const std::optional<std::vector<tixo::Json>>& list) {
    return list && !list->empty();
  };
  // Attachments replace the text with a label. If both lists are filled, the label of the content
  // kind wins because it is set last.
  if (given(args.attachmentImageFiles)) text = QStringLiteral("사진");
  if (given(args.attachedContentFiles))
    text = tixo::socket::api_chatDrive::labelOfContentKind(args.content_type);
  if (text.isEmpty()) co_return;
  text = text.trimmed();
  if (mounted_) {
    isSending_ = true;
    rebuild();
  }

  auto previewing = tixo::socket::api_chatDrive::linkPreviewsOf(text);
  // The previews are awaited before the message is built, so it appears in the lists complete with
  // them.
  ChatMessage::EntryList previews = co_await previewing;
  if (!self) co_return;

  const RoomMainPtr info = room();
  const UserPtr me = mCURRENT_USER ? mCURRENT_USER : holder.userinfo;
  // Completes the member list before it is read for the unread codes.
  info->memberSetupCompletion();
  QStringList unreads;
  for (const UserPtr& member : std::as_const(info->members)) {
    // Everybody but the sender starts as unread, once each: members A, B, B, C with A sending give
    // B, C.
    if (member && member->userCode != me->userCode && !unreads.contains(member->userCode))
      unreads.append(member->userCode);
  }
  const QString filtered = profanityFilter_.filterMessage(text);
  const QString parent = isReplyMode_ && replyTargetMessage_ ? replyTargetMessage_->code : QString();
  const QString code = tixo::socket::api_chatDrive::newTemporaryCode();
  // The code stays held until sendCompletion stores the message or onTapDeleteFunction discards
  // it.
  tixo::socket::api_chatDrive::holdTemporaryCode(code);

  ChatMessage::Init init{.code = code,
                         .parent = parent,
                         .boxcode = std::nullopt,
                         .roomcode = info->roomCode,
                         .usercode = me->userCode,
                         .username = mCURRENT_USERNAME,
                         .userimage = me->userImageThumb,
                         .message = filtered,
                         .utctime = tixo::socket::api_chatDrive::utcNowText(),
                         .type = mcm::kKindInstant,
                         .linkdatas = std::move(previews),
                         .isFailed = false,
                         .isMine = true,
                         .unreads = unreads};
  // Images can arrive through either argument; the dedicated image list takes precedence over
  // content files of the image kind.
  if (given(args.attachmentImageFiles)) {
    init.attachedImages = ChatMessage::EntryList(*args.attachmentImageFiles);
  } else if (args.content_type == mcm::kContentImage && args.attachedContentFiles) {
    init.attachedImages = ChatMessage::EntryList(*args.attachedContentFiles);
  }
  // The kind decides which list receives the files. The image kind matches none of these tests, as
  // it was handled above.
  if (args.attachedContentFiles && args.content_type) {
    const ChatMessage::EntryList files(*args.attachedContentFiles);
    if (*args.content_type == mcm::kContentVideo) init.attachedVideos = files;
    if (*args.content_type == mcm::kContentSound) init.attachedSounds = files;
    if (*args.content_type == mcm::kContentDocument) init.attachedDocuments = files;
    if (*args.content_type == mcm::kContentArchive) init.attachedArchives = files;
    if (*args.content_type == mcm::kContentExecutable) init.attachedExecutables = files;
    if (*args.content_type == mcm::kContentUndefined) init.attachedUndefined = files;
  }
  auto message = std::make_shared<ChatMessage>(std::move(init));

  // It shows in the lists at once; the room's own list takes it in the
  // completion.
  if (!holdsCodeIn(holder.messagePool, message->code)) holder.messagePool.append(message);
  if (!holdsCodeIn(chatData_->messages, message->code)) chatData_->messages.append(message);

  auto job = std::make_shared<SendJob>(SendJob{
      message, chatData_, me, mCURRENT_USERNAME, QPointer<QObject>(screen_->context()), false, {}, {}});
  RecordAnswer answer;
  // Without a room the record step is skipped, and the empty result sends the message down the
  // failure path of sendCompletion.
  if (created) {
    auto recording = chatmessage_record(self, job);
    answer = co_await recording;
  } else {
    answer.result = QList<tixo::Json>{};
    job->answer = answer;
  }
  auto completing = sendCompletion(self, job, answer);
  co_await completing;
  // The store's reply came in before the record step returned. If the first completion left the
  // code temporary, a second one with that reply stores the message after all.
  if (job->earlyLateReply && isTemporaryCode(job->message->code)) {
    RecordAnswer late = answer;
    late.result = *job->earlyLateReply;
    auto finishing = sendCompletion(self, job, std::move(late));
    co_await finishing;
  }

  if (self) {
    isReplyMode_ = false;
    replyTargetMessage_.reset();
    // Both the arguments and the finished message are checked, because a send with attachments
    // must leave the typed text in the input.
    const bool withoutAttachment = (!args.content_type || args.content_type->isEmpty()) &&
                                   !tixo::socket::api_chatDrive::contentKindOfMessage(*message);
    if (withoutAttachment) {
      // Only the text this send took: what was typed meanwhile stays.
      if (inputText_ == takenInput) setInputText(QString());
      isPromptMode_ = false;
    }
    screen_->focusInput();
    holder.setKbdfocused(QVariant(true));
    screen_->jumpToIndex(0, 0.0);
    rebuild();
  }
  // Outside the self test, because the socket service does not belong to the room: the interval is
  // set even when the room has closed.
  socket.setHeartbeatInterval(kActiveHeartbeatSeconds);
}

QCoro::Task<> VekoChatInterfaceState::onSendButton() {
  // Ignores further taps while a send or an attachment is in progress, so one text is not sent
  // twice.
  if (isSendButtonBusy_ || isAttachmentBusy_) co_return;
  QPointer<VekoChatInterfaceState> self(this);
  isSendButtonBusy_ = true;
  screen_->unfocusInput();
  VEKO_INTERFACE_INSTANCE().setKbdfocused(QVariant(false));
  auto sending = tixoSendMessage();
  co_await sending;
  // A closed room has no busy flag or input left to restore.
  if (!self) co_return;
  isSendButtonBusy_ = false;
  inputFontSize_.reset();
  screen_->focusInput();
  VEKO_INTERFACE_INSTANCE().setKbdfocused(QVariant(true));
  rebuild();
}

// --- failed messages ---

void VekoChatInterfaceState::onTapDeleteFunction(const ChatMessagePtr& message) {
  if (!message) return;
  // The code is copied first because message may refer to an entry of the very list that is about
  // to lose it.
  const QString code = message->code;
  retryingCodes_.removeAll(code);
  VEKO_INTERFACE_INSTANCE().messagePool.removeIf(
      [&](const ChatMessagePtr& m) { return m && m->code == code; });
  removeCode(code);
  tixo::socket::api_chatDrive::releaseTemporaryCode(code);
  rebuild();
}

// Sends a failed message again under its temporary code. The message is taken by value, so it
// stays alive while it is removed from the lists and across the waits.
QCoro::Task<> VekoChatInterfaceState::onTapRetryFunction(ChatMessagePtr message) {
  if (!message) co_return;
  const QString code = message->code;
  // A second tap during a running resend ends here; the code leaves the list on success, on
  // failure and on delete.
  if (retryingCodes_.contains(code)) co_return;
  retryingCodes_.append(code);
  QPointer<VekoChatInterfaceState> self(this);
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();

  // Taking the message out and putting it back moves it to the newest position, where a fresh send
  // would appear.
  holder.messagePool.removeIf([&](const ChatMessagePtr& m) { return m && m->code == code; });
  removeCode(code);
  setGlobalMsgKey(message);
  insertAt(0, message);
  if (!holdsCodeIn(holder.messagePool, code)) holder.messagePool.append(message);
  if (!holdsCodeIn(chatData_->messages, code)) chatData_->messages.append(message);
  rebuild();

  bool created = true;
  if (isNew_) {
    auto creating = createNewRoom();
    co_await creating;
    if (!self) co_return;
    created = !isNew_;
    // The message was built before the room existed, so it takes over the room code that the
    // creation has just supplied.
    if (created) message->roomcode = roomCode();
  }
  const UserPtr me = mCURRENT_USER ? mCURRENT_USER : holder.userinfo;
  auto job = std::make_shared<SendJob>(SendJob{
      message, chatData_, me, mCURRENT_USERNAME, QPointer<QObject>(screen_->context()), true, {}, {}});
  RecordAnswer answer;
  if (created) {
    auto recording = chatmessage_record(self, job);
    answer = co_await recording;
  } else {
    answer.result = QList<tixo::Json>{};
    job->answer = answer;
  }
  // Failure is handled here rather than in sendCompletion, because a failed resend also offers the
  // last sent text again.
  if (!answer.stored()) {
    message->isFailed = true;
    if (!self) co_return;
    retryingCodes_.removeAll(code);
    // Fills only an empty input, so text typed in the meantime is not overwritten.
    if (inputText_.isEmpty() && !lastSentText_.isEmpty()) {
      setInputText(lastSentText_);
      lastSentText_.clear();
    }
    messageChanged(message);
    rebuild();
    co_return;
  }
  auto completing = sendCompletion(self, job, answer);
  co_await completing;
}

// --- the room's creation ---

QCoro::Task<> VekoChatInterfaceState::createNewRoom() {
  if (!isNew_) co_return;
  QPointer<VekoChatInterfaceState> self(this);
  // A shared copy keeps the chat data usable after the wait, even if the room object is gone.
  const VekoChatDataPtr chat = chatData_;
  auto creating = tixo::socket::api_chatDrive::apiCreateNewRoom(screen_->context(), chat);
  const tixo::socket::api_chatDrive::RoomCreation creation = co_await creating;
  if (creation == tixo::socket::api_chatDrive::RoomCreation::refused)
    co_return;  // stays new; its alert has shown
  if (self) isNew_ = false;
  const UserPtr me = VEKO_INTERFACE_INSTANCE().userinfo;
  // Both codes are passed by value, so the detached coroutine owns them after createNewRoom has
  // returned.
  auto structure = [](QString usercode, QString groupcode) -> QCoro::Task<> {
    tixo::models::model_room::GetRoomStructureOptions options;
    options.groupCode = groupcode;
    auto fetching = tixo::models::model_room::getRoomStructure(std::move(usercode), options);
    co_await fetching;
    tixoDebugCIF(QStringLiteral("createNewRoom() room structure refreshed"));
  };
  tixo::detach(structure(me ? me->userCode : QString(), chat->roomInfo()->groupCode),
               QStringLiteral("chat room: room structure"));
}

// --- replies and invitations ---

void VekoChatInterfaceState::onReplyFunction(const ChatMessagePtr& message) {
  // Only remembers the target; the next send reads its code as the parent and then clears the
  // mode.
  tixoDebugCIF(QStringLiteral("onReplyFunction ") + (message ? message->code : QStringLiteral("null")));
  if (!mounted_ || !message) return;
  VEKO_INTERFACE_INSTANCE().setKbdfocused(QVariant(true));
  screen_->focusInput();
  isReplyMode_ = true;
  replyTargetMessage_ = message;
  rebuild();
}

void VekoChatInterfaceState::closeReply() {
  isReplyMode_ = false;
  replyTargetMessage_.reset();
  rebuild();
}

// Looks up the invited users, adds them to the room, sends their records and finally announces
// them in an ordinary chat message.
QCoro::Task<> VekoChatInterfaceState::onInvitePersons(QStringList codes) {
  if (codes.isEmpty()) co_return;
  QPointer<VekoChatInterfaceState> self(this);
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  const RoomMainPtr info = room();
  QList<UserPtr> invited;
  for (const QString& code : std::as_const(codes)) {
    auto pooling = holder.checkAndSetupUserPool(info->groupCode, code);
    const QList<UserPtr> users = co_await pooling;
    if (!self) co_return;
    // An answer about somebody else is nobody for this code.
    if (!users.isEmpty() && users.first() && users.first()->userCode == code) invited.append(users.first());
  }
  info->memberCodes.append(codes);
  info->memberSetupCompletion();

  QString line;
  // One user found is named in the sentence. Otherwise a count is given: three codes with two
  // users found say 2 and list both names, while three codes with nobody found say 3 without
  // names.
  if (invited.size() == 1) {
    line = mCURRENT_USERDESC + QStringLiteral(" 님이 ") + getUserNameFromInfomation(invited.first()) +
           QStringLiteral(" 님을 초대했습니다.");
  } else {
    // Nobody found by the pool: the count of the codes, no names.
    const qsizetype count = invited.isEmpty() ? codes.size() : invited.size();
    line = mCURRENT_USERDESC + QStringLiteral(" 님이 친구 ") + QString::number(count) +
           QStringLiteral("명을 초대했습니다.\n\n");
    for (const UserPtr& u : std::as_const(invited)) line += getUserNameFromInfomation(u) + QLatin1Char(' ');
  }

  tixo::Json records = tixo::Json::array();
  const QString me = mCURRENT_USER ? mCURRENT_USER->userCode : QString();
  // One record per user the pool found; a code nobody answers for is in the
  // member codes above but is not sent.
  for (const UserPtr& u : std::as_const(invited)) {
    tixo::Json r = tixo::Json::object();
    r["editor"] = js(me);
    r["roomcode"] = js(info->roomCode);
    r["groupcode"] = js(info->groupCode);
    r["usercode"] = js(u->userCode);
    r["del_yn"] = "N";
    r["force"] = true;
    r["message"] = "";
    records.push_back(std::move(r));
  }
  // With nobody found there is no request, but the announcement below is still sent.
  if (!records.empty()) {
    auto updating = tixo::models::model_room::updateUserRoomInformation(
        QByteArray::fromStdString(tixo::jsonText(records)), info);
    co_await updating;
    if (!self) co_return;
  }
  // The line goes into the input as well as into the arguments, because tixoSendMessage stops at a
  // blank input. It also lets the send clear the input afterwards, since the text is unchanged.
  setInputText(line);
  SendArgs send;
  send.message = line;
  auto sending = tixoSendMessage(std::move(send));
  co_await sending;
}
