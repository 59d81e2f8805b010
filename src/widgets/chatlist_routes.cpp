/*
 * Opens the picker screens as awaitable steps: each opener packs its arguments into a typed screen
 * request, pushes it on the shared navigator and completes once that screen's widget is destroyed.
 * The tasks carry no result, so what the user picked reaches the caller through the callback
 * handed over in the arguments.
 */
#include "widgets/chatlist_routes.h"

#include "socket/signal_latch.h"
#include "widgets/navigator.h"

#include <memory>

namespace tixo::widgets::chat_pickers {

namespace {

// Pushes the screen and waits for it to go.
QCoro::Task<> pushAndWait(tixo::shell::ScreenRequest request) {
  auto& nav = tixo::shell::navigator();
  nav.push(request);
  // Read straight after the push, while the current widget is the screen just pushed; a later read
  // could wait on another one. Null here ends the wait at once.
  QWidget* screen = nav.currentWidget();
  auto waiting = waitUntilClosed(screen);
  co_await waiting;
}

}  // namespace

QCoro::Task<> waitUntilClosed(QWidget* screen) {
  if (!screen) co_return;
  // The latch outlives the screen: destroyed() fires it on the way out.
  auto latch = std::make_shared<tixo::socket::SignalLatch>();
  // Tied to destruction, so a screen that is merely hidden keeps the caller waiting. The latch is
  // also the receiver, so dropping the wait early disconnects it.
  QObject::connect(screen, &QObject::destroyed, latch.get(), &tixo::socket::SignalLatch::fire);
  auto waiting = latch->wait();
  co_await waiting;
}

// The room type is fixed to "personal" here; a public room needs its own NewChatPickerArgs.
QCoro::Task<> showNewChatPicker(GroupMainPtr group, ChatCreatedFn onChatCreated) {
  auto showing = pushAndWait(
      tixo::shell::screen(tixo::routes::NewChatPickerArgs{.group = std::move(group),
                                                          .chatRoomType = QStringLiteral("personal"),
                                                          .onChatCreated = std::move(onChatCreated)}));
  co_await showing;
}

QCoro::Task<> showInvitePicker(GroupMainPtr group, VekoChatDataPtr chatData, QStringList memberCodes,
                               InvitedFn onInvited) {
  auto showing =
      pushAndWait(tixo::shell::screen(tixo::routes::InvitePickerArgs{.group = std::move(group),
                                                                     .chatData = std::move(chatData),
                                                                     .memberCodes = std::move(memberCodes),
                                                                     .onInvited = std::move(onInvited)}));
  co_await showing;
}

QCoro::Task<> showUserPicker(GroupMainPtr group, UsersPickedFn onUsersPicked, QStringList excludedUserCodes,
                             QStringList excludedUserTypes) {
  auto showing = pushAndWait(
      tixo::shell::screen(tixo::routes::UserPickerArgs{.group = std::move(group),
                                                       .onUsersPicked = std::move(onUsersPicked),
                                                       .excludedUserCodes = std::move(excludedUserCodes),
                                                       .excludedUserTypes = std::move(excludedUserTypes)}));
  co_await showing;
}

}  // namespace tixo::widgets::chat_pickers
