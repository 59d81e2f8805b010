// VekoChatInterfaceState: receiving new messages, read marks and unread
// lists, and the socket service's notifications.

#include "chatroom/chat_room_state.h"

#include "api/service_reachability.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/text_helpers.h"
#include "socket/veko_socketservice_provider.h"
#include "state/badge_provider.h"
#include "state/box_interface_provider.h"
#include "state/model_box_sync.h"
#include "state/model_chat_message_pool.h"
#include "state/veko_interface_provider.h"

#include <QSet>

#include <algorithm>
#include <exception>
#include <utility>

namespace mcm = tixo::models::model_chat_message;
using tixo::foundation::lib_veko_data_foundation::isTemporaryCode;

namespace {

// A map that is not an object, a missing key and a null all read as an empty string, so callers
// can compare the result without checking first.
QString textOf(const tixo::Json& map, const char* key) {
  if (!map.is_object()) return QString();
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return QString();
  return tixo::valueText(*it);
}

// The members of the first read-state map: (usercode, lastread) in order.
struct ReadMark {
  QString usercode;
  // -1 stands for a mark that is missing or not a number. It lies below the message numbers
  // compared with it, so such a member counts as not having read.
  qint64 lastread = -1;
};
QList<ReadMark> readMarksOf(const QList<tixo::Json>& info) {
  QList<ReadMark> marks;
  if (info.isEmpty() || !info.first().is_object()) return marks;
  const auto members = info.first().find("members");
  if (members == info.first().end() || !members->is_array()) return marks;
  for (const tixo::Json& m : *members) {
    if (!m.is_object()) continue;
    bool ok = false;
    const qint64 read = textOf(m, "lastread").toLongLong(&ok);
    marks.append(ReadMark{textOf(m, "usercode"), ok ? read : -1});
  }
  return marks;
}

void appendOnce(QStringList& list, const QString& code) {
  if (!list.contains(code)) list.append(code);
}

// An exception ends as an empty list, which the caller treats like an answer with nothing new: it
// still files what other fetches left behind and refreshes the badge.
QCoro::Task<ChatMessageList> fetchRecent(QString usercode, int gap) {
  try {
    mcm::UpdateChatMessagePoolOptions options;
    options.description = QStringLiteral("CIF.update_recent_chatmessages()");
    options.gap = gap;
    auto fetching = mcm::updateChatMessagePool(std::move(usercode), options);
    ChatMessageList fetched = co_await fetching;
    co_return fetched;
  } catch (const std::exception& e) {
    // A server answer that cannot be read costs this update, never the room.
    tixoDebugCIF(QStringLiteral("update_recent_chatmessages() ") + QString::fromUtf8(e.what()));
  }
  co_return ChatMessageList{};
}

// The codes are taken by value because the task runs detached and may outlive the loop that
// started it.
QCoro::Task<> lastReadOfRoom(QString roomcode, QString usercode) {
  auto updating = VEKO_INTERFACE_INSTANCE().update_ChatData_LastRead_ByRoomCode(std::move(roomcode), false,
                                                                                false, usercode);
  co_await updating;
}

}  // namespace

QCoro::Task<> VekoChatInterfaceState::update_recent_chatmessages(QString description, int gap) {
  auto updating = updateRecentChatMessages(std::move(description), gap);
  co_await updating;
}

// Fetches the recent messages, adds those already filed elsewhere, hands the batch to
// batchHandling() and then brings the badge and the chat data up to date. With isNew_ set it
// returns before any fetch. The room can be destroyed during a wait, so self is checked before
// members are used again.
QCoro::Task<bool> VekoChatInterfaceState::updateRecentChatMessages(QString description, int gap,
                                                                   bool isSendCase) {
  tixoDebugCIF(QStringLiteral("-------------------------------- update_recent_chatmessages() description: ") +
               description);
  if (isNew_) co_return false;
  QPointer<VekoChatInterfaceState> self(this);
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  const QString me = holder.userinfo ? holder.userinfo->userCode : QStringLiteral("0");

  auto fetching = fetchRecent(me, gap);
  ChatMessageList batch = co_await fetching;
  if (!self) co_return false;
  // What an earlier fetch filed into this room's chat data meanwhile (the
  // catch-up after a reconnect fetches before the room asks) is new here
  // too: the room's own fetch after the pool's newest code misses it.
  if (const ChatMessageList filed = filedSinceNewest(); !filed.isEmpty()) {
    // batchHandling() reads the batch from its end to get the newest first, so appended messages
    // have to be sorted in by code. A message that is now in the batch twice is dropped there by
    // its code.
    batch.append(filed);
    batch = mcm::sortedByCode(std::move(batch));
  }
  // The fetch is what tells a service that does not answer.
  if (tixo::api::serviceUnreachable())
    tixo::detach(chectNetworkState(), QStringLiteral("chat room: network check"));
  auto filing = batchHandling(batch, isSendCase);
  co_await filing;
  // The badge and the update state belong to the global holder, so they are refreshed even if the
  // room went away during the filing. The check further down guards the members used after it.
  auto badge = holder.setAppBadgeCount(QStringLiteral("update_recent_chatmessages"));
  co_await badge;
  holder.setUpdateState(holder.updateState() + 1);
  if (!self) co_return false;

  // Only the counts are compared. The pool runs newest first and the chat data oldest first, so a
  // pool of 43, 42, 41 is copied as 41, 42, 43.
  if (chatData_->messages.size() != _MESSAGEPOOL.size()) {
    ChatMessageList oldestFirst(_MESSAGEPOOL.crbegin(), _MESSAGEPOOL.crend());
    chatData_->messages = std::move(oldestFirst);
  }
  if (mounted_) {
    rebuild();
    Q_EMIT Badgeprovider::instance().changed();
  }
  // The read-count step runs after this completes; callers take false.
  co_return false;
}

// Measures from the highest numeric code in the pool, leaving temporary codes out. With 41 as the
// highest, chat data holding 41, 42 and 43 gives 42 and 43, unless heldCodes_ has them. Without
// any such code there is nothing to measure from and the list is empty.
ChatMessageList VekoChatInterfaceState::filedSinceNewest() const {
  qint64 newest = -1;
  for (const ChatMessagePtr& m : std::as_const(_MESSAGEPOOL)) {
    if (m && !isTemporaryCode(m->code)) newest = std::max(newest, mcm::numericCode(m->code));
  }
  ChatMessageList filed;
  if (newest < 0) return filed;
  const QString code = room()->roomCode;
  // The holder may give a different chat data object for the same room, so both are searched, but
  // one object is not searched twice. A message filed in both comes back twice, and
  // batchHandling() keeps one.
  QList<VekoChatDataPtr> sources{chatData_};
  if (VekoChatDataPtr pooled = VEKO_INTERFACE_INSTANCE().getChatDataByRoomCode(code);
      pooled && pooled != chatData_)
    sources.append(pooled);
  for (const VekoChatDataPtr& chat : std::as_const(sources)) {
    for (const ChatMessagePtr& m : std::as_const(chat->messages)) {
      if (!m || m->roomcode != code || isTemporaryCode(m->code) || heldCodes_.contains(m->code)) continue;
      if (mcm::numericCode(m->code) > newest) filed.append(m);
    }
  }
  return filed;
}

// Splits the batch by room. This room's messages get their unread lists and go to the head of the
// pool; the others are appended to their own rooms' chat data. An empty batch skips the filing but
// still leads to a read count, since members may have read older messages meanwhile.
QCoro::Task<> VekoChatInterfaceState::batchHandling(ChatMessageList batch, bool isSendCase) {
  QPointer<VekoChatInterfaceState> self(this);
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  const QString me = holder.userinfo ? holder.userinfo->userCode : QStringLiteral("0");
  const RoomMainPtr info = room();
  const QString code = info->roomCode;

  if (!batch.isEmpty()) {
    // Null and blocked entries go first, so the loops below can use each pointer directly and a
    // blocked message reaches neither a room's list nor the read steps that take this batch.
    batch.removeIf([](const ChatMessagePtr& m) { return !m || m->isBlocked; });
    ChatMessageList own;
    QSet<QString> ownCodes;
    for (const ChatMessagePtr& m : std::as_const(batch)) {
      if (m->roomcode == code && !ownCodes.contains(m->code)) {
        ownCodes.insert(m->code);
        own.append(m);
      }
    }

    VEKO_SOCKETSERVICE_PROVIDER& socket = VEKO_SOCKETSERVICE_INSTANCE();
    bool boxMissing = false;
    for (const ChatMessagePtr& o : std::as_const(own)) {
      _msgAttachmentSetup(o, nullptr);
      // The first box that is not in the pool ends the look-ups for the rest of the batch. One
      // pool update after the loop then serves them together instead of one per message.
      if (!boxMissing && mcm::hasBoxCode(*o)) {
        const QList<BoxMainPtr> boxes = BOX_INTERFACE_INSTANCE().getBoxFromPool(*o->extras().boxcode);
        if (boxes.isEmpty()) boxMissing = true;
        for (const BoxMainPtr& b : boxes) {
          if (b) tixo::detach(b->getResponses(), QStringLiteral("chat room: box answers"));
        }
      }
      // Starts from every member but the sender and this user; a matching read record then takes
      // out those it names. With members A, B, C and D, A sending and B logged in here, C and D
      // remain, and a record naming C leaves only D.
      QStringList nonReaders;
      for (const QString& c : std::as_const(info->memberCodes)) {
        if (c != me && c != o->usercode) appendOnce(nonReaders, c);
      }
      // Those present when the message went out have read it.
      QList<tixo::Json>& notices = socket.messageReadMembers;
      for (qsizetype i = 0; i < notices.size(); ++i) {
        if (textOf(notices[i], "msgcode") != o->code) continue;
        // The record replaces the earlier present members. They are kept past this loop because
        // readCountStep() takes them out of the unread lists too, and clears them when it is done.
        presentMembers_.clear();
        const auto members = notices[i].find("members");
        if (members != notices[i].end() && members->is_array()) {
          for (const tixo::Json& m : *members) presentMembers_.append(tixo::valueText(m));
        }
        nonReaders.removeIf(
            [&](const QString& c) { return presentMembers_.contains(c) || c == o->usercode || c == me; });
        // A record serves one message and is then removed. This has to come after the last use of
        // members, which points into the entry, and the break keeps the loop from going on with
        // shifted indexes.
        notices.removeAt(i);
        break;
      }
      // An inactive room means this user has not read the message either. The code is added after
      // the removal above, which would take it out again.
      if (isInactive_) appendOnce(nonReaders, me);
      o->editExtras().unreads = nonReaders;
    }

    if (boxMissing) {
      const QString group = holder.userinfo ? holder.userinfo->groupCode : QString();
      try {
        auto syncing = tixo::box::model::model_box_main::updateBoxPool(
            group, me, QStringLiteral("CIF.update_recent_chatmessages"));
        co_await syncing;
      } catch (const std::exception& e) {
        // A failed box update is only logged, and the messages themselves are still filed below.
        tixoDebugCIF(QStringLiteral("update_recent_chatmessages() box pool: ") + QString::fromUtf8(e.what()));
      }
      if (!self) co_return;
    }

    ChatMessageList fresh;
    // Walking backwards turns 41, 42, 43 into 43, 42, 41, the pool's order. heldCodes_ is read
    // here, after the possible wait for the box pool, so codes added during that wait are seen.
    for (auto it = own.crbegin(); it != own.crend(); ++it) {
      if (!heldCodes_.contains((*it)->code)) fresh.append(*it);
    }
    insertAtHead(fresh);
    for (const ChatMessagePtr& m : std::as_const(fresh)) setGlobalMsgKey(m);

    ChatMessageList others;
    QSet<QString> otherCodes;
    for (const ChatMessagePtr& m : std::as_const(batch)) {
      if (m->roomcode != code && !otherCodes.contains(m->code)) {
        otherCodes.insert(m->code);
        others.append(m);
      }
    }
    for (const ChatMessageList& group : mcm::chatMessageGroupByRoomCode(others)) {
      const ChatMessagePtr& first = group.first();
      const VekoChatDataPtr chat = holder.getChatDataByRoomCode(first->roomcode);
      // A room without chat data costs only its own group; the remaining groups are still filed.
      if (!chat) {
        tixoDebugCIF(QStringLiteral("ERROR: 받은 메시지 중 chatDriver를 찾을 수 없었음. ==> msgCode: ") +
                     first->code + QStringLiteral(" msgRoomCode :") + first->roomcode);
        continue;
      }
      // Another fetch may have filed the same message already. Such a message is not appended
      // again, and its unread list stays as it is.
      QSet<QString> held;
      for (const ChatMessagePtr& m : std::as_const(chat->messages))
        if (m) held.insert(m->code);
      const QStringList memberCodes = chat->roomInfo()->memberCodes;
      for (const ChatMessagePtr& f : group) {
        if (held.contains(f->code)) continue;
        chat->messages.append(f);
        QStringList unreads;
        for (const QString& c : memberCodes) {
          if (c != me && c != f->usercode) appendOnce(unreads, c);
        }
        // In a room of just the sender and this user the list is empty, and the message's extras
        // are left alone.
        if (!unreads.isEmpty()) f->editExtras().unreads = unreads;
      }
    }
  }

  if (!_MESSAGEPOOL.isEmpty()) {
    // The pool runs newest first, so the first message without a temporary code is the newest one
    // that can be stored as read.
    ChatMessagePtr anchor;
    for (const ChatMessagePtr& m : std::as_const(_MESSAGEPOOL)) {
      if (!isTemporaryCode(m->code)) {
        anchor = m;
        break;
      }
    }
    // Without an anchor, or while inactive, no read mark is stored. The present members are
    // dropped here because no readCountStep() will come to use and clear them.
    if (!anchor || isInactive_) {
      presentMembers_.clear();
    } else {
      // The anchor and the batch are captured by value, since the step can run after this
      // coroutine's frame is gone.
      tixo::Timer::singleShot(isSendCase ? kSendCaseReadDelay : tixo::Millis(0), this, [this, anchor, batch] {
        tixo::detach(readCountStep(anchor, batch), QStringLiteral("chat room: read count"));
      });
    }
  } else {
    presentMembers_.clear();
  }

  // An active room leaves this to readCountStep(), which does it only when a mark took some member
  // off a message's unread list.
  if (isInactive_ && !batch.isEmpty()) refreshOtherRoomsRead(batch);
}

void VekoChatInterfaceState::refreshOtherRoomsRead(const ChatMessageList& batch) {
  const QString me =
      VEKO_INTERFACE_INSTANCE().userinfo ? VEKO_INTERFACE_INSTANCE().userinfo->userCode : QString();
  const QString code = room()->roomCode;
  // Holds the rooms already handled, so three messages from two other rooms start two updates. If
  // it stays empty, the badge is not asked for either.
  QSet<QString> met;
  for (const ChatMessagePtr& m : batch) {
    if (!m || m->roomcode == code || met.contains(m->roomcode)) continue;
    met.insert(m->roomcode);
    tixo::detach(lastReadOfRoom(m->roomcode, me), QStringLiteral("chat room: other room read"));
  }
  if (!met.isEmpty()) {
    tixo::detach(VEKO_INTERFACE_INSTANCE().setAppBadgeCount(QStringLiteral("chat room")),
                 QStringLiteral("chat room: app badge"));
  }
}

// Stores the anchor as the last message read and rebuilds the pool's unread lists from the
// members' marks that come back. An empty answer leaves the lists as they are.
QCoro::Task<> VekoChatInterfaceState::readCountStep(ChatMessagePtr anchor, ChatMessageList batch) {
  QPointer<VekoChatInterfaceState> self(this);
  const RoomMainPtr info = room();
  auto storing = info->getAndSetChatLastRead(anchor->code);
  const QList<tixo::Json> readInfo = co_await storing;
  if (!self) co_return;
  // The room can turn inactive while the answer is awaited; the counts are then not applied,
  // because they would take this user as a reader.
  if (isInactive_) {
    presentMembers_.clear();
    co_return;
  }

  const QString me = mCURRENT_USER ? mCURRENT_USER->userCode : QString();
  ChatMessageList changedMessages;
  QSet<const ChatMessage*> recorded;
  if (!readInfo.isEmpty()) {
    const QList<ReadMark> marks = readMarksOf(readInfo);
    for (const ChatMessagePtr& h : std::as_const(_MESSAGEPOOL)) {
      if (isTemporaryCode(h->code)) continue;
      const qint64 c = tixo::chatroom::messageNumber(h->code);
      if (c < 0) continue;
      // Starts from everyone but the sender, takes out present members and this user, then those
      // whose mark has reached the message. For message 45 by A, read here by C, with B's mark at
      // 40, B remains; a mark of exactly 45 counts as read and empties the list.
      QStringList unreads;
      for (const ReadMark& mark : marks) {
        if (mark.usercode != h->usercode) appendOnce(unreads, mark.usercode);
      }
      unreads.removeIf(
          [&](const QString& u) { return presentMembers_.contains(u) || u == h->usercode || u == me; });
      if (!unreads.isEmpty()) {
        for (const ReadMark& mark : marks) {
          if (mark.lastread < c) continue;
          // A message is recorded once, at the first member a mark takes out. Members removed
          // earlier as present, or as this user, do not record it, so they cause no presence,
          // badge or messageChanged() call by themselves.
          if (unreads.removeOne(mark.usercode) && !recorded.contains(h.get())) {
            recorded.insert(h.get());
            changedMessages.append(h);
          }
        }
      }
      // Most held messages keep an empty list: no extras are made for them.
      if (h->extras().unreads != unreads) h->editExtras().unreads = unreads;
    }
  }

  if (!changedMessages.isEmpty()) {
    tixo::detach(sendKestilSignal(QStringLiteral("CIF.fn update_recent_chatmessages(#1)")),
                 QStringLiteral("chat room: read presence"));
    tixo::detach(VEKO_INTERFACE_INSTANCE().setAppBadgeCount(QStringLiteral("read count")),
                 QStringLiteral("chat room: app badge"));
    if (!batch.isEmpty()) refreshOtherRoomsRead(batch);
    for (const ChatMessagePtr& m : std::as_const(changedMessages)) messageChanged(m);
  }
  // Cleared only after the lists are built, so that these members are not taken as present for a
  // later batch.
  presentMembers_.clear();
  rebuild();
}

// Recounts the whole pool when a member enters, without a new batch. Unlike readCountStep() it
// goes by the marks alone, with no exception for present members or this user.
QCoro::Task<> VekoChatInterfaceState::setup_unreadCount_For_chatItems2() {
  if (_MESSAGEPOOL.isEmpty()) co_return;
  ChatMessagePtr newest;
  for (const ChatMessagePtr& m : std::as_const(_MESSAGEPOOL)) {
    if (!isTemporaryCode(m->code)) {
      newest = m;
      break;
    }
  }
  if (!newest) co_return;
  // While inactive, "0" is passed instead of the newest code, so no message is named as read by
  // this user.
  const QString code = isInactive_ ? QStringLiteral("0") : newest->code;
  tixoDebugCIF(QStringLiteral("CIF setup_unreadCount_For_chatItems()(") + code + QLatin1Char(')'));
  QPointer<VekoChatInterfaceState> self(this);
  const RoomMainPtr info = room();
  auto storing = info->getAndSetChatLastRead(code);
  const QList<tixo::Json> readInfo = co_await storing;
  if (!self || readInfo.isEmpty() || !mounted_) co_return;

  const QList<ReadMark> marks = readMarksOf(readInfo);
  bool anyChanged = false;
  for (const ChatMessagePtr& m : std::as_const(_MESSAGEPOOL)) {
    if (isTemporaryCode(m->code)) continue;
    const qint64 n = tixo::chatroom::messageNumber(m->code);
    if (n < 0) continue;
    QStringList unreads;
    // Keeps the members other than the sender whose mark lies below the message. For message 45 by
    // A, with B at 44 and C at 45, only B is unread.
    for (const ReadMark& mark : marks) {
      if (mark.usercode != m->usercode && mark.lastread < n) appendOnce(unreads, mark.usercode);
    }
    // Comparing first keeps unchanged messages from being announced through messageChanged(), and
    // the rebuild is skipped when none differ. The order of the codes counts in this comparison.
    if (unreads != m->extras().unreads) {
      m->editExtras().unreads = unreads;
      anyChanged = true;
      messageChanged(m);
    }
  }
  if (anyChanged && mounted_) rebuild();
}

// Handles one signal per call. A chat word goes first and returns, so a task word set at the same
// time stays for a later call. Each word is cleared once handled, even when no branch matches it,
// so the next call does not act on it again. The work is detached, and this function does not wait
// for it.
void VekoChatInterfaceState::_onDataReceived() {
  VEKO_SOCKETSERVICE_PROVIDER& socket = VEKO_SOCKETSERVICE_INSTANCE();
  if (!socket.lastChatSignal.isEmpty()) {
    const QString word = socket.lastChatSignal;
    if (word == QLatin1String("NEW_CHAT_ROOM") || word == QLatin1String("NEW_MESSAGE") ||
        word == QLatin1String("NEW_MY_MESSAGE") || word == QLatin1String("NEW_MESSAGE_ALREDYREAD")) {
      tixo::detach(update_recent_chatmessages(QStringLiteral("#5")),
                   QStringLiteral("chat room: new message"));
    } else if (word == QLatin1String("INCOMMING") || word == QLatin1String("USER_ENTERING") ||
               word == QLatin1String("MEMBER_INCOMMING")) {
      try {
        const QString code = roomCode();
        const QString from = textOf(socket.lastReceivedSignal, "roomcode");
        // A member whose screen of this room went inactive counts too.
        if (from == code || from == QStringLiteral("inactive_") + code) {
          tixo::detach(setup_unreadCount_For_chatItems2(), QStringLiteral("chat room: member entered"));
        }
      } catch (const std::exception& e) {
        tixoDebugCIF(QStringLiteral("INCOMMING ERROR: ") + QString::fromUtf8(e.what()));
        rebuild();
      }
    }
    socket.lastChatSignal.clear();
    return;
  }
  if (!socket.lastTaskSignal.isEmpty()) {
    const QString word = socket.lastTaskSignal;
    tixoDebugCIF(QStringLiteral("_onDataReceived (Task Trigger): ") + word);
    if (word == QLatin1String("TASK_NOTICE_REGSTRATION") || word == QLatin1String("TASK_NOTICE_DISABLE") ||
        word == QLatin1String("TASK_NOTICE_DELETED")) {
      tixo::detach(updateChatRoomNotices(word), QStringLiteral("chat room: notices"));
    } else if (word == QLatin1String("TASK_UPDATE_EMOTION") ||
               word == QLatin1String("TASK_UPDATE_SCHEDULE")) {
      tixo::detach(update_recent_chatmessages(QStringLiteral("#7")), QStringLiteral("chat room: task"));
    } else if (word == QLatin1String("TASK_UPDATEBOXPOOL")) {
      const UserPtr me = VEKO_INTERFACE_INSTANCE().userinfo;
      // Both codes are parameters rather than captures: they live in the coroutine's frame, while
      // the lambda object is gone when this branch ends.
      auto syncing = [](QString group, QString user) -> QCoro::Task<> {
        auto updating = tixo::box::model::model_box_main::updateBoxPool(std::move(group), std::move(user));
        co_await updating;
      };
      tixo::detach(syncing(me ? me->groupCode : QString(), me ? me->userCode : QString()),
                   QStringLiteral("chat room: box task"));
    }
    socket.lastTaskSignal.clear();
  }
}
