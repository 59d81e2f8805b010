#pragma once
// What the socket service does with each incoming message: the dispatch by
// `connectionCode`, the chat and member notices, and every task handler.
// Each handler reaches the pools and holders through state/socket_hooks.h,
// sets one of the last-signal words that the screens read and notifies.
//
// A base of VEKO_SOCKETSERVICE_PROVIDER:
//
//   class VEKO_SOCKETSERVICE_PROVIDER : public QObject, public SocketSignalSenders,
//                                       public SocketDispatcher { ...
//     void notifySocketListeners() override { Q_EMIT changed(); }
//
// The provider calls dispatch() for every framed message that is not a
// control word. Nothing here throws out of dispatch(): handler errors are
// logged on the socket channel and end the handling of that message.

#include "socket/call_notices.h"

#include "foundation/json.h"
#include "foundation/json_view.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

class SocketDispatcher : public SocketCallNotices {
 public:
  SocketDispatcher();
  ~SocketDispatcher() override;

  // By `connectionCode`: "msc", "mts", "mic", "mcm", "mtfc"; any other value,
  // or none, is not dispatched. Asynchronous handlers are started here and
  // run on without being waited for (their errors are logged).
  void dispatch(const tixo::JsonView& message);
  // The same for a message already held (a map; anything else is ignored).
  void dispatch(tixo::Json message);

  // --- the operations of the dispatch ---
  void process_about_communication(const tixo::JsonView& message);
  QCoro::Task<> process_about_chatmessage(tixo::Json message);
  QCoro::Task<> process_about_member_income(tixo::Json message);
  // Completes when the task's handler has finished.
  QCoro::Task<> process_about_task(tixo::Json message);

  QCoro::Task<> subProcess_about_task_SCHEDULE(tixo::Json task);
  QCoro::Task<> subProcess_about_task_EMOTION(tixo::Json task);
  QCoro::Task<> subProcess_about_task_BOXMESSAGE(tixo::Json task);
  void subProcess_about_task_USER_BLOCK(const tixo::Json& task);
  void subProcess_about_task_notice_registration(const tixo::Json& task);
  void subProcess_about_task_notice_disable(const tixo::Json& task);
  void subProcess_about_task_notice_delete(const tixo::Json& task);
  QCoro::Task<> subProcess_about_task_GROUP_INFORMATION(tixo::Json task);
  QCoro::Task<> subProcess_about_task_EDR(tixo::Json task);
  QCoro::Task<> updateModifiedDataScopePool(tixo::Json edrinfo);

  // Refreshes the open chat room when it shows that room.
  void CIF_REFRESH(const std::optional<QString>& roomcode);

  // --- state the screens read (and clear) ---
  // "NEW_CHAT_ROOM", "NEW_MESSAGE", "NEW_MY_MESSAGE", "NEW_MESSAGE_ALREDYREAD", "INCOMMING".
  QString lastChatSignal;
  // "TASK_UPDATE_SCHEDULE", "TASK_UPDATE_EMOTION", "TASK_UPDATEBOXPOOL", ...
  QString lastTaskSignal;
  // One {msgcode, members} per incoming chat notice; only grows.
  QList<tixo::Json> messageReadMembers;

 private:
  QCoro::Task<> runTask(tixo::Json message);
  QCoro::Task<> taskUserEntering(tixo::Json task);
  QCoro::Task<> taskUpdateRoomInfo(tixo::Json task);
  QCoro::Task<> taskUpdateUserInfo(tixo::Json task, tixo::Json message);
  QCoro::Task<> badgeRefresh(QString label);
};
