#pragma once
// HttpHelper's rooms and read state operations: rooms changed since a date,
// one room by its code, the one-to-one room of two users, the rooms of a
// group; creating personal, public and the user's own rooms; changing a
// room's information and its membership; the member lists of rooms; and the
// read state of a room (the newest message code each member has read).
//
// Every operation is one request. A status other than 200 (real or
// synthetic) logs the failure line and gives the operation's empty result; a
// 200 answer that is not JSON, or not of the shape the operation reads,
// throws HttpAnswerError toward the caller.

#include "api/http_api_client.h"
#include "api/http_helper_paths.h"
#include "foundation/date_time.h"
#include "foundation/json.h"
#include "models/model_room_main.h"
#include "models/model_user.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tixo::api {

class HttpHelperRooms : public virtual HttpApiClient {
 public:
  using Path = HttpHelperPaths::Path;

  // The private numbers of personal rooms (RoomMain::privateType).
  static constexpr int kPrivateGroupConversation = 0;
  static constexpr int kPrivateOwnRoom = 1;
  static constexpr int kPrivateOneToOne = 3;

  // The rooms of the user changed since `since` (all of them without one),
  // in the server's order, recorded in the local room table (at launch or
  // login only) before they are returned. The room pool passes "all" as the
  // group code. Nothing is sent for the user code "0".
  QCoro::Task<QList<RoomMainPtr>> getRoom3(QString usercode, std::optional<tixo::DateTime> since,
                                           bool enable_update, QString groupcode, bool isLaunchTime,
                                           bool isLoginTime);

  // The one-to-one room of the two users in the group; the callers read the
  // first element and take a room whose code is "0" as no room.
  QCoro::Task<QList<RoomMainPtr>> getPrivateRoom(QString usercode, QString groupcode, QString otherusercode);

  QCoro::Task<QList<RoomMainPtr>> getRoomByRoomCode(QString usercode, QString roomcode);

  // Creates a personal room: members is a JSON list of user maps (the form of
  // User::toJson), privateNumber one of the kPrivate* values. Answers the new
  // room's code (a JSON number or text on the wire), the empty text on
  // failure. The room name always goes out empty.
  QCoro::Task<QString> makeChatRoom(QString groupcode, tixo::Json members, int privateNumber,
                                    tixo::Json private_information = tixo::Json::object());
  // The user's room with himself: group "0", the user alone, private 1.
  QCoro::Task<QString> makeMyPrivateChatRoom(UserPtr user);

  // Creates a public room; answers the reply list (maps), empty on failure.
  QCoro::Task<QList<tixo::Json>> makeChatRoom2(QString groupcode, QString roomname, tixo::Json members);

  // Sends the caller's fields unchanged (callers send one, `roominfo`, the
  // JSON text of the change). Answers the decoded answer; nothing on failure.
  QCoro::Task<std::optional<tixo::Json>> updateRoomInformation(FormFields fields);

  // Sends the caller's JSON text (a list of membership changes) unchanged and
  // answers the answer's body text as received, not decoded; nothing on
  // failure.
  QCoro::Task<std::optional<QString>> updateUserRoomInformation(QByteArray jsonText);

  // The public rooms of the group changed since `since` (its own text form,
  // not converted), without rooms whose code is "0".
  QCoro::Task<QList<RoomMainPtr>> getUpdatedPublicRooms(QString groupcode,
                                                        std::optional<tixo::DateTime> since);

  // The members of the group's public rooms.
  QCoro::Task<QList<UserPtr>> getUserRoomAllGroup(QString groupcode);

  QCoro::Task<QList<RoomMainPtr>> getRoomGroup(QString groupcode);
  QCoro::Task<QList<RoomMainPtr>> getRoomOurGroup(QString groupcode);

  // The user codes of the room's members, as texts, asked as the signed-in
  // user.
  QCoro::Task<QStringList> getCodesOfRoomMembers(QString roomcode);

  // Marks msgcode as the user's last read message of the room; answers the
  // room's read state (the first map's "members" list of {usercode,
  // lastread}), empty on failure.
  QCoro::Task<QList<tixo::Json>> setChatLastRead(QString usercode, QString roomcode, QString msgcode);

  // The last reads of the room: one map {usercode, lastread} per member, or
  // only the given member's ("all" for every member).
  QCoro::Task<QList<tixo::Json>> getChatLastReadByRoomCode(QString roomcode,
                                                           QString usercode = QStringLiteral("all"));

 protected:
  HttpHelperRooms() = default;
};

}  // namespace tixo::api
