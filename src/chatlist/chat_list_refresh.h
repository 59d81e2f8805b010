#pragma once
// Helpers of the chat list's refresh rules (the rules themselves are
// operations of ChatListState, chat_list_state.h).

#include "platform/connectivity.h"
#include "socket/veko_socketservice_provider.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

namespace tixo::chatlist::chat_list {
// A connection: the first kind counts and is not none.
bool isConnected(const QList<tixo::platform::ConnectivityKind>& kinds);
// A change after which missed messages are fetched: any connected medium on
// desktops, Wi-Fi or mobile data on phones.
bool fetchesOnChange(const QList<tixo::platform::ConnectivityKind>& kinds);
// Qt's application state as a lifecycle state.
std::optional<AppLifecycleState> lifecycleOf(Qt::ApplicationState state);
}  // namespace tixo::chatlist::chat_list

namespace tixo::chatlist::chat_list_hooks {
// The network alert (or the test's stand-in); closed runs when it closes.
void showNetworkAlert(QWidget* context, std::function<void()> closed);
}  // namespace tixo::chatlist::chat_list_hooks
