#pragma once
// What the socket connection and its lifecycle handling need of the holders
// and screens beyond state/socket_hooks.h, reached through hooks so that
// the socket layer does not depend on the screens. The owners install the
// real operations when they start; tests install doubles:
//
//   socket_conn_hooks::hooks().catchUp = [](QString reason) -> QCoro::Task<> { ...; co_return; };
//   socket_conn_hooks::resetHooks();
//
// A hook that nobody installed logs "socket hook not set: <name>" on the
// socket channel and answers as an application without that screen would
// (nothing open, nothing done).

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tixo::state::socket_conn_hooks {

struct Hooks {
  // NotificationsProvider.saveFMCToken(usercode, deviceId): the answer to
  // the server's "req_deviceInfo".
  std::function<QCoro::Task<>(QString usercode, QString deviceId)> saveFMCToken;
  // VekoChatInterfaceState.setInactiveCif() of the open chat room; false
  // when no chat room is open.
  std::function<bool()> setInactiveCif;
  // After a wake, the first open screen of these is refreshed; each answers
  // false when its screen is not open. The chat room:
  // update_recent_chatmessages(description); the chat list: refresh(); the
  // group list: refreshList().
  std::function<bool(QString description)> updateRecentChatMessages;
  std::function<bool()> refreshChatList;
  std::function<bool()> refreshGroupList;
  // Catch-up: fetch what was missed while the link was down (the pools'
  // fetch of messages and tasks since the newest mark they hold). Started
  // when a connection opens again after one was lost, and after a wake.
  std::function<QCoro::Task<>(QString reason)> catchUp;
};

// The installed hooks (one set per process).
Hooks& hooks();
// Every hook back to its default.
void resetHooks();
// The names of the hooks nobody installed, in declaration order.
QStringList unsetHooks();

// --- callers' side: run the hook or its default ---
QCoro::Task<> saveFMCToken(QString usercode, QString deviceId);
bool setInactiveCif();
bool updateRecentChatMessages(QString description);
bool refreshChatList();
bool refreshGroupList();
QCoro::Task<> catchUp(QString reason);

}  // namespace tixo::state::socket_conn_hooks
