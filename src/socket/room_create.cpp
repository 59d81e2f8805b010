// Room creation and the conversation for chosen people.

#include "socket/room_create.h"

#include "api/http_helper.h"
#include "domain/room_title.h"
#include "foundation/date_time.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "models/model_group.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "models/model_veko_chat_data.h"
#include "socket/api_chat_drive.h"
#include "state/veko_interface_hooks.h"
#include "state/veko_interface_provider.h"

#include <QPointer>

#include <exception>
#include <utility>

namespace tixo::socket::api_chatDrive {

namespace {

// The same text has two meanings by field: "0" here is a room's private value, while the equal
// kNoRoom below is a room code. Keep the constants apart even though they compare equal.
const QString kGroupConversation = QStringLiteral("0");
const QString kOwnRoom = QStringLiteral("1");
const QString kOneToOne = QStringLiteral("3");
const QString kPersonal = QStringLiteral("2");
const QString kNoRoom = QStringLiteral("0");

// Null members are skipped, so a list holding only nulls gives an empty array, which
// apiCreateNewRoom refuses for group and one-to-one rooms.
tixo::Json interlocutorsOf(const RoomMain& room) {
  tixo::Json members = tixo::Json::array();
  for (const UserPtr& m : room.members) {
    if (m) members.push_back(m->toJson());
  }
  return members;
}

// addChatDriverToUserChatData: into the public or personal list by the
// room record's type, notifying.
void addChatDriverToUserChatData(const VekoChatDataPtr& room) {
  // A type other than "1" or "2" joins neither list.
  const QString type = room->roomInfo()->roomType;
  if (type == QStringLiteral("1")) VEKO_INTERFACE_INSTANCE().addChatDataInPublic(room, true);
  if (type == kPersonal) VEKO_INTERFACE_INSTANCE().addChatDataInPersonal(room, true);
}

void alertWithTitle(QObject* context, const QString& text) {
  openAlert(context, getLocalizedLabel(QStringLiteral("caution_wait_label")), text);
}

void setTitle(const VekoChatDataPtr& chat) {
  domain::get_roomtitle_helper::getAndsetRoomTitle(chat->roomInfo());
}

// The first room of a one-to-one look-up; null when the server answered none.
QCoro::Task<RoomMainPtr> firstPrivateRoom(QString usercode, QString groupcode, QString other) {
  // A failed look-up is logged and ends as null too, so callers treat an error and an empty answer
  // alike.
  try {
    auto looking =
        state::holder_hooks::getPrivateRoom(std::move(usercode), std::move(groupcode), std::move(other));
    QList<RoomMainPtr> rooms = co_await looking;
    if (!rooms.isEmpty() && rooms.first()) co_return rooms.first();
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("complete_makeChat() getPrivateRoom: ") + QString::fromUtf8(e.what()));
  }
  co_return RoomMainPtr{};
}

}  // namespace

QString roomCreationAlertText() {
  return QStringLiteral(
      "알 수 없는 이유로 채팅방 대화 상대 설정을 실패하여, 채팅방이 정상적으로 생성되지 않았습니다. 다시 "
      "시도해 주세요.\n"
      " 같은 오류가 계속되면 벤지기에게 알려주세요.\n"
      " 불편을 끼쳐드려 죄송합니다.");
}

QCoro::Task<RoomCreation> apiCreateNewRoom(QObject* context, VekoChatDataPtr room) {
  // The QPointer turns null if the context is destroyed during a wait, so a later alert gets null
  // and not a dangling pointer.
  const QPointer<QObject> guard(context);
  RoomMainPtr info = room->roomInfo();
  const QString privateType = info->privateType;
  const bool needsMembers = privateType == kGroupConversation || privateType == kOneToOne;
  const bool creates = needsMembers || privateType == kOwnRoom;

  if (creates) {
    const tixo::Json interlocutors = interlocutorsOf(*info);
    if (needsMembers && interlocutors.empty()) {
      openAlert(guard.data(), std::nullopt, roomCreationAlertText());
      co_return RoomCreation::refused;
    }
    QString code;
    try {
      tixo::api::HttpHelper http;
      if (privateType == kGroupConversation) {
        auto making = http.makeChatRoom(room->groupCode, interlocutors,
                                        tixo::api::HttpHelperRooms::kPrivateGroupConversation);
        code = co_await making;
      } else if (privateType == kOwnRoom) {
        auto making = http.makeMyPrivateChatRoom(models::model_hooks::loggedInUser());
        code = co_await making;
      } else {
        auto making =
            http.makeChatRoom(info->groupCode, interlocutors, tixo::api::HttpHelperRooms::kPrivateOneToOne,
                              info->privateInformation);
        code = co_await making;
      }
    } catch (const std::exception& e) {
      // An exception becomes an empty code, so the one check below refuses both a failed request
      // and an answer without a code.
      tixoDebugPrint(QStringLiteral("apiCreateNewRoom() ") + QString::fromUtf8(e.what()));
      code.clear();
    }
    if (code.isEmpty()) {
      // Sending into the room code "" would lose the message: the room stays
      // new and the send is kept as failed.
      openAlert(guard.data(), std::nullopt, roomCreationAlertText());
      co_return RoomCreation::refused;
    }
    // This is the first change to the room: the refusals return above, so a refused room keeps its
    // old code.
    info->roomCode = code;

    // A one-to-one room whose private information lacks "roomcode", as complete_makeChat builds
    // it, is read back from the server to replace the local record. If that read fails or is
    // empty, the local record with the new code stays and the room still counts as created.
    if (privateType == kOneToOne &&
        !(info->privateInformation.is_object() && info->privateInformation.contains("roomcode"))) {
      try {
        tixo::api::HttpHelper http;
        auto reading = http.getRoomByRoomCode(models::model_hooks::loggedInUser()->userCode, code);
        QList<RoomMainPtr> rooms = co_await reading;
        if (!rooms.isEmpty() && rooms.first()) room->setRoomInfo(rooms.first());
      } catch (const std::exception& e) {
        tixoDebugPrint(QStringLiteral("apiCreateNewRoom() getRoomByRoomCode: ") +
                       QString::fromUtf8(e.what()));
      }
    }
  }

  // setRoomInfo may have put another record in place, so the pointer is fetched again; otherwise
  // the dates would land on the old one. Kinds of room that skipped the creation also get dates
  // here and are shown and listed.
  info = room->roomInfo();
  const tixo::DateTime now = tixo::DateTime::now();
  info->insertDate = now;
  info->joiningDate = now;
  info->modifyDate = now;
  room->show();
  addChatDriverToUserChatData(room);
  co_return creates ? RoomCreation::created : RoomCreation::notNeeded;
}

QCoro::Task<VekoChatDataPtr> complete_makeChat(QObject* context, QList<UserPtr> selectedUsers, UserPtr user) {
  const QPointer<QObject> guard(context);
  if (!user || !isAcceptedSender(user->userCode)) co_return VekoChatDataPtr{};
  // Nulls go before the emptiness test, so that each first() below yields a real user.
  selectedUsers.removeAll(nullptr);
  if (selectedUsers.isEmpty()) {
    alertWithTitle(guard.data(), kNoPartnerSelectedText);
    co_return VekoChatDataPtr{};
  }

  // The user's own room.
  if (selectedUsers.first()->userCode == user->userCode) {
    auto looking = firstPrivateRoom(user->userCode, QString(), QString());
    const RoomMainPtr own = co_await looking;
    if (!own) co_return VekoChatDataPtr{};
    VekoChatDataPtr chat;
    // With code "0" a local room is built with the user as its only member, and its private value
    // "1" leads apiCreateNewRoom to makeMyPrivateChatRoom. With a real code the room must already
    // be held on the client, or the result is null.
    if (own->roomCode == kNoRoom) {
      auto room = std::make_shared<RoomMain>();
      room->roomCode = kNoRoom;
      room->roomType = kPersonal;
      room->privateType = kOwnRoom;
      chat = std::make_shared<VekoChatData>(VekoChatData::Init{
          .groupCode = QStringLiteral("0"), .messages = {}, .roomInfo = room, .roomType = kPersonal});
      chat->setRoomMember({user});
    } else {
      chat = VEKO_INTERFACE_INSTANCE().getChatDataByRoomCode(own->roomCode);
      if (!chat) co_return VekoChatDataPtr{};
    }
    setTitle(chat);
    co_return chat;
  }

  // The user goes first, so with one person chosen the size is 2 and last() is the partner. Two
  // chosen people make 3 and lead to a group conversation.
  QList<UserPtr> members{user};
  members.append(selectedUsers);

  // Everyone chosen belongs to one group.
  std::optional<QString> groupOfSelection;
  // The first person who is not the logged-in user sets the group for the rest: groups "5", "5",
  // "7" stop at the third with the alert. The optional keeps "none yet" apart from an empty group
  // code.
  for (const UserPtr& u : selectedUsers) {
    if (models::model_user::isMyCode(u->userCode)) continue;
    if (!groupOfSelection) {
      groupOfSelection = u->groupCode;
    } else if (u->groupCode != *groupOfSelection) {
      alertWithTitle(guard.data(), kMixedGroupsText);
      co_return VekoChatDataPtr{};
    }
  }

  GroupMainPtr group;
  for (const GroupMainPtr& g : VEKO_INTERFACE_INSTANCE().userGroups) {
    if (g && g->groupCode == selectedUsers.first()->groupCode) {
      group = g;
      break;
    }
  }
  // For the logged-in user a missing group shows an alert, and a held one goes through
  // updateLoginUserInfo first. For another accepted sender a missing group ends without an alert.
  if (models::model_user::isMyCode(user->userCode)) {
    if (!group) {
      alertWithTitle(guard.data(), kGroupNotHeldText);
      co_return VekoChatDataPtr{};
    }
    auto updating = updateLoginUserInfo(group, models::model_hooks::loggedInUser());
    co_await updating;
  } else if (!group) {
    co_return VekoChatDataPtr{};
  }

  auto room = std::make_shared<RoomMain>();
  room->roomType = kPersonal;
  room->groupCode = group->groupCode;
  auto chat = std::make_shared<VekoChatData>(VekoChatData::Init{
      .groupCode = group->groupCode, .messages = {}, .roomInfo = room, .roomType = kPersonal});

  if (members.size() == 2) {
    room->privateType = kOneToOne;
    const QString partner = members.last()->userCode;
    auto looking = firstPrivateRoom(user->userCode, group->groupCode, partner);
    const RoomMainPtr found = co_await looking;
    if (!found) co_return VekoChatDataPtr{};  // the server answered no room at all
    // With an empty type the room would join neither list in addChatDriverToUserChatData.
    if (found->roomType.isEmpty()) found->roomType = kPersonal;
    const bool left = found->privateInformation.is_object() &&
                      tixo::valueText(found->privateInformation, "urdelyn1") == QStringLiteral("Y");
    // A room with a real code and no "Y" mark is used as it stands. A conversation already held is
    // preferred, so that the same room does not get a second object; otherwise this chat takes the
    // found record.
    if (found->roomCode != kNoRoom && !left) {
      if (VekoChatDataPtr held = VEKO_INTERFACE_INSTANCE().getChatDataByRoomCode(found->roomCode)) {
        setTitle(held);
        co_return held;
      }
      chat->setRoomInfo(found);
      co_return chat;
    }
    chat->setRoomInfo(found);
    // Only code "0" needs completing, because apiCreateNewRoom reads the group, private value and
    // private information from this record. A room with a real code and the "Y" mark keeps its
    // record as found.
    if (found->roomCode == kNoRoom) {
      const RoomMainPtr info = chat->roomInfo();
      info->groupCode = group->groupCode;
      info->privateType = kOneToOne;
      tixo::Json privateInformation = tixo::Json::object();
      privateInformation["usercode1"] = user->userCode.toStdString();
      privateInformation["usercode2"] = partner.toStdString();
      info->privateInformation = std::move(privateInformation);
    }
  } else {
    room->privateType = kGroupConversation;
  }

  chat->setRoomMember(members);
  chat->messages.clear();
  setTitle(chat);
  co_return chat;
}

}  // namespace tixo::socket::api_chatDrive
