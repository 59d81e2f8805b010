#pragma once
// The chat list family's screens as other screens open them: the typed
// arguments of each (widgets/screen_args.h) and the picker openers. Callers
// include this header, not the screens'.
//
//   VekoGroupListView          the group list (the main home's page)
//   VekoChatListView           a group's public or personal rooms
//   VekoCreateChatView         new chat picker
//   VekoChatInviteMembersView  invite members into a room
//   VekoPickUserView           pick users
//   VekoChatMemberList         a room's members

#include "models/model_group.h"
#include "models/model_user.h"
#include "models/model_veko_chat_data.h"
#include "widgets/screen_args.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tixo::widgets::chat_pickers {

using ChatCreatedFn = std::function<QCoro::Task<>(VekoChatDataPtr chatData)>;
using InvitedFn = std::function<QCoro::Task<>(QStringList codes)>;
using UsersPickedFn = std::function<void(QList<UserPtr> users)>;

}  // namespace tixo::widgets::chat_pickers

namespace tixo::routes {

using tixo::shell::arg;
using tixo::shell::requiredArg;

struct GroupListArgs {
  static constexpr char kScreen[] = "VekoGroupListView";
  static constexpr auto fields() { return std::tuple{}; }
};

// A group's room list: the group record, or its code when the caller holds
// none; roomType "public" or "personal".
struct ChatListArgs {
  static constexpr char kScreen[] = "VekoChatListView";
  GroupMainPtr group{};
  QString groupcode{};
  QString roomType = QStringLiteral("personal");
  bool sendInitialSignal = false;
  static constexpr auto fields() {
    return std::tuple{arg("group", &ChatListArgs::group), arg("groupcode", &ChatListArgs::groupcode),
                      arg("roomType", &ChatListArgs::roomType),
                      arg("sendInitialSignal", &ChatListArgs::sendInitialSignal)};
  }
};

// The pickers: without a group, the current one.
struct NewChatPickerArgs {
  static constexpr char kScreen[] = "VekoCreateChatView";
  GroupMainPtr group{};
  QString chatRoomType = QStringLiteral("personal");  // "public" or "personal"
  widgets::chat_pickers::ChatCreatedFn onChatCreated{};
  static constexpr auto fields() {
    return std::tuple{arg("group", &NewChatPickerArgs::group),
                      arg("chatRoomType", &NewChatPickerArgs::chatRoomType),
                      arg("onChatCreated", &NewChatPickerArgs::onChatCreated)};
  }
};

struct InvitePickerArgs {
  static constexpr char kScreen[] = "VekoChatInviteMembersView";
  GroupMainPtr group{};
  VekoChatDataPtr chatData{};
  QStringList memberCodes{};                     // the room's present members
  widgets::chat_pickers::InvitedFn onInvited{};  // the room's completion: the picked codes
  static constexpr auto fields() {
    return std::tuple{arg("group", &InvitePickerArgs::group),
                      requiredArg("chatData", &InvitePickerArgs::chatData),
                      arg("memberCodes", &InvitePickerArgs::memberCodes),
                      requiredArg("onInvited", &InvitePickerArgs::onInvited)};
  }
};

struct UserPickerArgs {
  static constexpr char kScreen[] = "VekoPickUserView";
  GroupMainPtr group{};
  widgets::chat_pickers::UsersPickedFn onUsersPicked{};
  QStringList excludedUserCodes{};
  QStringList excludedUserTypes{};
  static constexpr auto fields() {
    return std::tuple{arg("group", &UserPickerArgs::group),
                      requiredArg("onUsersPicked", &UserPickerArgs::onUsersPicked),
                      arg("excludedUserCodes", &UserPickerArgs::excludedUserCodes),
                      arg("excludedUserTypes", &UserPickerArgs::excludedUserTypes)};
  }
};

// A room's members; an empty title is "chat_partner".
struct MemberListArgs {
  static constexpr char kScreen[] = "VekoChatMemberList";
  QString title{};
  VekoChatDataPtr chatData{};
  bool isNew = false;
  static constexpr auto fields() {
    return std::tuple{arg("title", &MemberListArgs::title),
                      requiredArg("chatData", &MemberListArgs::chatData),
                      arg("isNew", &MemberListArgs::isNew)};
  }
};

}  // namespace tixo::routes

namespace tixo::widgets::chat_pickers {

// Open the picker and complete when it has closed (at once when the
// navigator shows no widgets).
QCoro::Task<> showNewChatPicker(GroupMainPtr group, ChatCreatedFn onChatCreated);
QCoro::Task<> showInvitePicker(GroupMainPtr group, VekoChatDataPtr chatData, QStringList memberCodes,
                               InvitedFn onInvited);
QCoro::Task<> showUserPicker(GroupMainPtr group, UsersPickedFn onUsersPicked, QStringList excludedUserCodes,
                             QStringList excludedUserTypes);

// Completes when the widget is gone (at once for null).
QCoro::Task<> waitUntilClosed(QWidget* screen);

}  // namespace tixo::widgets::chat_pickers
