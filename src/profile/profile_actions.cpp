/*
 * Runs the profile's conversation, call and block operations as coroutines that ask the server
 * first and act on its answer. Both conversation entries fetch a room, then either fill in chat
 * data, run prepareRoom and push the chat screen, or hand the room code to the notification
 * routing. startCall waits for the call screen to close and then starts setupPrivateConversation.
 * The logged-in member comes from the shared interface holder, which can change during any wait,
 * and so can the calling widget's lifetime, hence the QPointer checks after the waits.
 */
#include "profile/profile_actions.h"

#include "domain/room_title.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "models/model_veko_chat_data.h"
#include "profile/profile_dialogs.h"
#include "socket/veko_socketservice_provider.h"
#include "state/model_user_pool.h"
#include "state/veko_interface_hooks.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/notifications_provider.h"

#include <QPointer>
#include <QUuid>

#include <exception>

namespace tixo::profile::profile_actions {

namespace {

VEKO_INTERFACE_PROVIDER& hub() { return VEKO_INTERFACE_INSTANCE(); }

// "0" stands for nobody logged in, so requests and comparisons still get a code when userinfo is
// null.
QString myCode() {
  const UserPtr& me = hub().userinfo;
  return me ? me->userCode : QStringLiteral("0");
}

QString prefixOf(Origin origin) {
  return origin == Origin::page ? QStringLiteral("_VekoProfileViewState.")
                                : QStringLiteral("UserRelationProfileWidget.");
}

// The message pool is brought up to date and the room's read mark stored
// before a room opens; a room the server does not hold has no mark to store
// (and must leave no row of room "0" in the local room table).
QCoro::Task<> prepareRoom(RoomMainPtr room) {
  auto syncing =
      state::holder_hooks::updateChatMessagePool(myCode(), QStringLiteral("CIF.pre Navigator.push()"));
  co_await syncing;
  if (room->roomCode != QLatin1String("0")) {
    auto marking = room->getAndSetChatLastRead(room->lastRead);
    co_await marking;
  }
}

// A static inside the function exists from its first use, so the setter may run at any time during
// start-up. It is returned by reference because setShowCallScreen assigns through it.
ShowCallScreenFn& callScreen() {
  static ShowCallScreenFn fn;
  return fn;
}

QCoro::Task<> pushCallScreen(QObject* context, tixo::routes::PhoneScreenArgs args) {
  Q_UNUSED(context);
  auto& nav = tixo::shell::navigator();
  nav.push(args);
  // Read straight after the push, while the page just pushed is the current one. With no page the
  // task ends at once, and startCall goes on as if the call screen had closed.
  QPointer<QWidget> screen = nav.currentWidget();
  if (!screen) co_return;
  // Through a waiter of its own: a signal of the object itself never
  // arrives once the object is gone.
  auto closing = widgets::notifications_hooks::untilDestroyed(screen.data());
  co_await closing;
}

}  // namespace

// An empty function brings back the navigator path. Don't replace a capturing coroutine lambda
// while its call screen is open: the suspended coroutine still reads its captures from the
// function stored here.
void setShowCallScreen(ShowCallScreenFn fn) { callScreen() = std::move(fn); }

QCoro::Task<> onTapConversation(QObject* context, UserPtr person, ProfileItemWidgetType profileType,
                                Origin origin, std::function<void()> popPage) {
  if (!person) co_return;
  const QString me = myCode();
  // Another member's room is left to setupPrivateConversation, without popPage. The page asks in
  // that person's group, a relation row in the logged-in member's group.
  if (person->userCode != me) {
    auto opening = setupPrivateConversation(
        context, person, origin == Origin::page ? person->groupCode : hub().userinfo->groupCode, origin);
    co_await opening;
    co_return;
  }
  // The widget may be destroyed during the waits below. After them the raw context only tells
  // whether one was given; screen tells whether it still lives.
  const QPointer<QObject> screen(context);
  try {
    tixoDebugPrint(QStringLiteral("onTapConversation() 내 방으로 이동"));
    auto asking = state::holder_hooks::getPrivateRoom(me, QString(), QString());
    const QList<RoomMainPtr> rooms = co_await asking;
    // No room in the answer ends the tap quietly, with the profile page still open.
    if (rooms.isEmpty() || !rooms.first()) co_return;
    const RoomMainPtr answered = rooms.first();
    const UserPtr self = hub().userinfo;
    // Code "0" means the server holds no such room yet, so its type and group are filled in here
    // and the member is its sole participant.
    if (answered->roomCode == QLatin1String("0")) {
      answered->roomType = QStringLiteral("2");
      answered->privateType = QStringLiteral("1");
      answered->groupCode = self->groupCode;
      auto chatData = std::make_shared<VekoChatData>(VekoChatData::Init{.groupCode = self->groupCode,
                                                                        .messages = {},
                                                                        .roomInfo = answered,
                                                                        .roomType = QStringLiteral("2")});
      chatData->setRoomMember({self});
      domain::get_roomtitle_helper::getAndsetRoomTitle(answered);
      auto preparing = prepareRoom(answered);
      co_await preparing;
      // Stops only if a context was given and has since gone. A caller that passed null still gets
      // the room.
      if (context && !screen) co_return;
      state::holder_hooks::pushVekoChatInterface(screen.data(), chatData, VEKOROOMTYPE::personal, true, true);
      co_return;
    }
    if (profileType == ProfileItemWidgetType::home_userprofile) {
      const VekoChatDataPtr chatData = hub().chatDataPersonal.find(answered->roomCode);
      // Checked before popPage, so the profile page stays open when the holder has no chat data
      // for this room.
      if (!chatData) co_return;
      if (origin == Origin::page)
        tixoDebugPrint(QStringLiteral("userprofile 내 방 열기: ") + answered->roomCode);
      chatData->storedRoomInfo()->privateType = QStringLiteral("1");
      // Closing the page may destroy the context, so from here on this branch neither checks
      // screen nor passes it: the push below gets null.
      if (popPage) popPage();
      auto preparing = prepareRoom(chatData->storedRoomInfo());
      co_await preparing;
      state::holder_hooks::pushVekoChatInterface(nullptr, chatData, VEKOROOMTYPE::personal, false, true);
      co_return;
    }
    if (popPage) popPage();
    tixoDebugPrint(QStringLiteral("json ") + QString::fromStdString(tixo::jsonText(answered->toJson())));
    auto moving = VEKO_NOTIFICATION_INSTANCE().moveToCIF(
        profile_rules::navigationPayload(self->groupCode, answered->roomCode),
        prefixOf(origin) + QStringLiteral("onTapConversation()"), true);
    co_await moving;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("onTapConversation() failed: ") + QString::fromUtf8(e.what()));
  }
}

QCoro::Task<> setupPrivateConversation(QObject* context, UserPtr person, QString groupCode, Origin origin) {
  if (!person) co_return;
  const QPointer<QObject> screen(context);
  try {
    const QString me = myCode();
    // Person and group are this coroutine's own copies, so they stay valid while the request is
    // under way, whatever the caller does with its own.
    auto asking = state::holder_hooks::getPrivateRoom(me, groupCode, person->userCode);
    const QList<RoomMainPtr> rooms = co_await asking;
    if (rooms.isEmpty() || !rooms.first()) co_return;
    const RoomMainPtr room = rooms.first();
    const bool notOnServer = room->roomCode == QLatin1String("0");
    const bool leftByFirst = tixo::valueText(room->privateInformation, "urdelyn1") == QLatin1String("Y");
    // Three outcomes: code "0" is pushed as a new room with its fields filled in; code "57" with
    // "Y" is pushed with the room data as received; code "57" without "Y" goes through the routing
    // and returns here.
    if (!notOnServer && !leftByFirst) {
      auto moving = VEKO_NOTIFICATION_INSTANCE().moveToCIF(
          profile_rules::navigationPayload(groupCode, room->roomCode),
          prefixOf(origin) + QStringLiteral("setupPrivateConversation()"), false);
      co_await moving;
      co_return;
    }
    if (origin == Origin::page)
      tixoDebugPrint(QStringLiteral("userprofile 타인간의 1:1 새 채팅 만들기 프로세스"));
    auto chatData = std::make_shared<VekoChatData>(VekoChatData::Init{
        .groupCode = groupCode, .messages = {}, .roomInfo = room, .roomType = QStringLiteral("2")});
    // Only a room the server does not hold needs these values. A held room that was left keeps its
    // own group, types, codes and members.
    if (notOnServer) {
      room->groupCode = groupCode;
      room->roomType = QStringLiteral("2");
      room->privateType = QStringLiteral("3");
      room->privateInformation =
          tixo::Json{{"usercode1", me.toStdString()}, {"usercode2", person->userCode.toStdString()}};
      QList<UserPtr> members{person};
      // A null userinfo is left out, so the member list holds no null entry from it.
      if (hub().userinfo) members << hub().userinfo;
      chatData->setRoomMember(members);
    }
    domain::get_roomtitle_helper::getAndsetRoomTitle(room);
    auto preparing = prepareRoom(room);
    co_await preparing;
    // prepareRoom has waited in between, so the screen is tested again just before it is used.
    if (context && !screen) co_return;
    state::holder_hooks::pushVekoChatInterface(screen.data(), chatData, VEKOROOMTYPE::personal, true, false);
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("setupPrivateConversation() failed: ") + QString::fromUtf8(e.what()));
  }
}

QCoro::Task<> startCall(QObject* context, UserPtr person, bool video, QString groupCode, Origin origin) {
  if (!person) co_return;
  auto& socket = VEKO_SOCKETSERVICE_INSTANCE();
  // Tested before anything is built: a second tap during a call gives a vibration request and
  // nothing else, neither a screen nor a room.
  if (socket.isCalling) {
    widgets::lib_veko_ui::heavyHaptic();
    co_return;
  }
  // The desktop asks for no device permission before a call: the call
  // screen opens the camera and microphone itself.
  const tixo::routes::PhoneScreenArgs args{
      .mode = QStringLiteral("request"),
      .callType = video ? QStringLiteral("facetalk") : QStringLiteral("teethtalk"),
      .callId = QUuid::createUuid().toString(QUuid::WithoutBraces),
      .sessionId = person->userCode.isEmpty() ? QStringLiteral("undefined") : person->userCode,
      .peer = person};
  const QPointer<QObject> screen(context);
  try {
    // Both ways complete when the call screen has closed, so the code below runs after the call,
    // not at its start.
    auto showing = callScreen() ? callScreen()(context, args) : pushCallScreen(context, args);
    co_await showing;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("통화 종료 에러: ") + QString::fromUtf8(e.what()));
  }
  // The room opens from the screen that placed the call, and only while it
  // is still there: not over whatever the user went to meanwhile.
  if (!screen) {
    tixoDebugPrint(QStringLiteral("통화 종료: the calling screen is gone, no room opens"));
    co_return;
  }
  // Detached, so startCall completes without waiting for the room. Exceptions thrown inside are
  // caught and logged by setupPrivateConversation itself.
  tixo::detach(setupPrivateConversation(screen.data(), person, groupCode, origin),
               QStringLiteral("profile call setupPrivateConversation"));
}

QCoro::Task<bool> changeBlock(QWidget* context, UserPtr member, bool block) {
  if (!member) co_return false;
  const QPointer<QWidget> screen(context);
  // The member and both codes are taken before the request, so the lists and the signal below use
  // the same pair the server was asked about, even if the login changes meanwhile.
  const UserPtr me = hub().userinfo;
  const QString mine = myCode();
  const QString other = member->userCode;
  auto asking = models::model_user::setUserBlock(block ? QStringLiteral("insert") : QStringLiteral("remove"),
                                                 me ? me->groupCode : QStringLiteral("0"), mine, other);
  const QList<tixo::Json> answer = co_await asking;
  // An empty answer is the refusal. Nothing local has changed by this point, so there is nothing
  // to undo.
  if (answer.isEmpty()) {
    tixoDebugPrint(QStringLiteral("setuserblock refused: ") + other);
    // The notice needs a living widget; without one the refusal shows only in the log and in the
    // false result.
    if (screen)
      profile_dialogs::showNotice(screen,
                                  QStringLiteral("차단 설정을 바꾸지 못했어요. 잠시 후 다시 시도해주세요."));
    co_return false;
  }
  // The pooled lists change before any signal goes out, so whatever reacts to the signals finds
  // them already updated.
  profile_rules::applyBlock(block, me, hub().userPool.list(), mine, other);
  tixo::Json data = tixo::Json::object();
  data["method"] = block ? "ADD" : "REMOVE";
  data["blocker_usercode"] = mine.toStdString();
  data["blocked_usercode"] = other.toStdString();
  auto& socket = VEKO_SOCKETSERVICE_INSTANCE();
  // Addressed to both sides, the blocked member and the blocker. There is no catch in this method,
  // so an exception here or in the request reaches the awaiting caller.
  auto task =
      socket.sendTaskSignalTo(me, QStringList{other, mine}, std::move(data), QStringLiteral("USER_BLOCK"));
  co_await task;
  // Not waited for: the result is true once the server has accepted and the block signal's task is
  // done.
  tixo::detach(socket.sendTaskSignal_UPDATE_USERINFO(), QStringLiteral("block UPDATE_USERINFO"));
  co_return true;
}

}  // namespace tixo::profile::profile_actions
