/*
 * Implements the room and read state calls as coroutines that build named form fields, a gzipped
 * JSON body or a raw JSON text, pass them to callEndpoint with a reader, and await the decoded
 * answer. Most readers come from the shared helpers roomList and mapList; operations with an
 * unusual answer, such as a bare room code or an undecoded text, define their own lambda. Two
 * operations do more than translate: getRoom3 also records its rooms before returning them, and
 * getUpdatedPublicRooms filters its list. Reader exceptions are not caught here and reach the
 * awaiting caller.
 */
#include "api/http_helper_rooms.h"

#include "api/answer_shapes.h"
#include "api/endpoint_call.h"

#include "api/http_helper_utils.h"
#include "models/model_room_record.h"
#include "models/model_user_hooks.h"

#include <utility>

namespace tixo::api {

using answer_shapes::recordsOf;
using answer_shapes::requireList;
using answer_shapes::wrongShape;

namespace {

// One text plays three parts below: the user code for which getRoom3 sends nothing, the group code
// of a user's own room, and the room code that getUpdatedPublicRooms drops.
const QString kNobody = QStringLiteral("0");

// The room types the server keeps: "2" personal rooms ("나만의 방"), "1"
// public rooms ("우리의 방").
const QString kRoomTypePersonal = QStringLiteral("2");
const QString kRoomTypePublic = QStringLiteral("1");
// The client never chooses a feedback kind; the server takes "0".
const QString kFeedbackType = QStringLiteral("0");

// Passed to both room readers, so getRoom3 and the form based operations report a non-object room
// in the same words.
constexpr char kRoomNotAMap[] = "a room of the answer is not a JSON object";

RoomMainPtr readRoom(JsonView item) { return RoomMain::fromJson(item); }

// For getRoom3, which already holds an unpacked list. The other room operations start from the raw
// HTTP result and use roomList, with the same record reader.
QList<RoomMainPtr> roomsOf(JsonView list, const QString& name) {
  return recordsOf<RoomMainPtr>(list, name, readRoom, kRoomNotAMap);
}

// The readers of the list answers: rooms, and maps as owned JSON values.
auto roomList(const QString& name) {
  return endpoint_readers::listOf<RoomMainPtr>(name, readRoom, kRoomNotAMap);
}
auto mapList(const QString& name) {
  return endpoint_readers::listOf<Json>(name, [](JsonView item) { return item.toJson(); });
}

// Asked anew on each call, so a request carries whoever is signed in when its fields are built.
// The result is dereferenced directly: loggedInUser() has to give a user.
QString signedInUserCode() { return models::model_hooks::loggedInUser()->userCode; }

}  // namespace

// Each operation awaits named tasks only (never a temporary inside a larger
// expression) and reads its answer after the last suspension.

QCoro::Task<QList<RoomMainPtr>> HttpHelperRooms::getRoom3(QString usercode, std::optional<DateTime> since,
                                                          bool enable_update, QString groupcode,
                                                          bool isLaunchTime, bool isLoginTime) {
  const QString name = QStringLiteral("getRoom3");
  if (usercode == kNobody) co_return QList<RoomMainPtr>{};

  Json body = Json::object();
  body["usercode"] = usercode.toStdString();
  body["groupcode"] = groupcode.toStdString();
  // Without a date the mark goes out as the empty text, which asks for all rooms. With one, its
  // text form is passed through syncServerTimeZone first.
  body["modifydate"] = since ? http_helper_utils::syncServerTimeZone(since->toString()).toStdString() : "";

  const Endpoint endpoint{name, Path::getroom3Gzip};
  // The reader wraps even an empty room list in an engaged optional. That keeps "answered, nothing
  // changed" apart from "failed", and only the first goes on to the recording step.
  auto calling = callEndpoint(
      *this, endpoint, GzipBody{std::move(body)}, [name](const std::optional<JsonDocument>& doc) {
        const JsonDocument& unpacked = endpoint_readers::unpacked(doc, name);
        return std::optional<QList<RoomMainPtr>>(roomsOf(requireList(unpacked, name), name));
      });
  std::optional<QList<RoomMainPtr>> answer = co_await calling;
  // Only an answered call records its rooms.
  if (!answer) co_return QList<RoomMainPtr>{};
  QList<RoomMainPtr> rooms = std::move(*answer);

  // The text only labels the recording and carries the number of rooms in the answer, which can be
  // 0: an answered call without rooms is still handed to recordRoomInfo.
  const QString description = QStringLiteral("getRoom3()recordRoomInformations: ") +
                              QString::number(rooms.size()) + QStringLiteral("개의 업데이트된 방 저장");
  // rooms stays a local of this coroutine until the recording has finished, and is returned only
  // then. If the recording throws, the caller gets that exception and not the rooms. The update,
  // launch and login flags are passed on untouched; nothing here decides by them.
  auto recording =
      models::model_room::recordRoomInfo(rooms, description, enable_update, isLaunchTime, isLoginTime);
  co_await recording;
  co_return rooms;
}

QCoro::Task<QList<RoomMainPtr>> HttpHelperRooms::getPrivateRoom(QString usercode, QString groupcode,
                                                                QString otherusercode) {
  const Endpoint endpoint{QStringLiteral("getPrivateRoom"), Path::getprivateroom};
  const FormFields fields{{QStringLiteral("groupcode"), groupcode},
                          {QStringLiteral("usercode"), usercode},
                          {QStringLiteral("otherusercode"), otherusercode}};
  auto calling = callEndpoint(*this, endpoint, fields, roomList(endpoint.name));
  QList<RoomMainPtr> rooms = co_await calling;
  co_return rooms;
}

QCoro::Task<QList<RoomMainPtr>> HttpHelperRooms::getRoomByRoomCode(QString usercode, QString roomcode) {
  const Endpoint endpoint{QStringLiteral("getRoomByRoomCode"), Path::getroombyroomcode};
  const FormFields fields{{QStringLiteral("usercode"), usercode}, {QStringLiteral("roomcode"), roomcode}};
  auto calling = callEndpoint(*this, endpoint, fields, roomList(endpoint.name));
  QList<RoomMainPtr> rooms = co_await calling;
  co_return rooms;
}

QCoro::Task<QString> HttpHelperRooms::makeChatRoom(QString groupcode, Json members, int privateNumber,
                                                   Json private_information) {
  const Endpoint endpoint{QStringLiteral("makeChatRoom"), Path::makechatroom};
  // roomname is always empty and roomtype always personal, so privateNumber is what tells the
  // kinds of personal room apart. Both JSON arguments travel as text inside form fields.
  const FormFields fields{
      {QStringLiteral("groupcode"), groupcode},
      {QStringLiteral("roomname"), QString()},
      {QStringLiteral("roomtype"), kRoomTypePersonal},
      {QStringLiteral("private"), QString::number(privateNumber)},
      {QStringLiteral("private_information"), QString::fromUtf8(jsonBytes(private_information))},
      {QStringLiteral("interlocutors"), QString::fromUtf8(jsonBytes(members))},
      {QStringLiteral("feedbacktype"), kFeedbackType},
  };
  // The new room's code, a JSON number or text.
  auto readCode = [name = endpoint.name](const HttpResult& result) {
    // The whole body is the code, not an object around it: "812" in quotes and a plain 812 both
    // give the text 812, while {"code": 812} throws. doc has to stay a named local because root is
    // a view into it.
    const JsonDocument doc = HttpApiClient::readAnswer(result);
    const JsonView root = doc.root();
    if (root.isString()) return root.string();
    if (root.isNumber()) return root.text();
    throw wrongShape(name, "the answer is neither a number nor a text");
  };
  auto calling = callEndpoint(*this, endpoint, fields, readCode);
  QString code = co_await calling;
  co_return code;
}

QCoro::Task<QString> HttpHelperRooms::makeMyPrivateChatRoom(UserPtr user) {
  // Only the code and the name of the user are sent, not the full record. user has to point to a
  // record, since it is read at once.
  Json self = Json::object();
  self["usercode"] = user->userCode.toStdString();
  self["username"] = user->userName.toStdString();
  // The one member still has to be wrapped in a list, giving [{"usercode": ..., "username": ...}],
  // because makeChatRoom takes a list of members.
  Json members = Json::array({std::move(self)});
  auto making = makeChatRoom(kNobody, std::move(members), kPrivateOwnRoom, Json::object());
  QString code = co_await making;
  co_return code;
}

QCoro::Task<QList<Json>> HttpHelperRooms::makeChatRoom2(QString groupcode, QString roomname, Json members) {
  const Endpoint endpoint{QStringLiteral("makeChatRoom2"), Path::makechatroom2};
  // Differs from makeChatRoom in more than the path: the room is public, it carries the caller's
  // name, the private number is fixed at 0, no private_information is sent, and the answer is a
  // list of maps.
  const FormFields fields{
      {QStringLiteral("groupcode"), groupcode},
      {QStringLiteral("roomname"), roomname},
      {QStringLiteral("roomtype"), kRoomTypePublic},
      {QStringLiteral("private"), QString::number(kPrivateGroupConversation)},
      {QStringLiteral("feedbacktype"), kFeedbackType},
      {QStringLiteral("interlocutors"), QString::fromUtf8(jsonBytes(members))},
  };
  auto calling = callEndpoint(*this, endpoint, fields, mapList(endpoint.name));
  QList<Json> maps = co_await calling;
  co_return maps;
}

QCoro::Task<std::optional<Json>> HttpHelperRooms::updateRoomInformation(FormFields fields) {
  const Endpoint endpoint{QStringLiteral("updateRoomInformation"), Path::updateroominfo};
  // No shape is checked after decoding, so an object, a list or a plain value all come back as an
  // engaged optional. An empty optional therefore means a failed call, not an odd answer.
  auto readRoot = [](const HttpResult& result) {
    const JsonDocument doc = HttpApiClient::readAnswer(result);
    return std::optional<Json>(doc.root().toJson());
  };
  auto calling = callEndpoint(*this, endpoint, std::move(fields), readRoot);
  std::optional<Json> answer = co_await calling;
  co_return answer;
}

QCoro::Task<std::optional<QString>> HttpHelperRooms::updateUserRoomInformation(QByteArray jsonText) {
  const Endpoint endpoint{QStringLiteral("updateUserRoomInformation"), Path::updateuserroominformation};
  // Skips readAnswer on purpose of returning the body as received: a text that is not JSON does
  // not throw here. An empty body gives an engaged optional with an empty text, which differs from
  // the empty optional of a failure.
  auto readText = [](const HttpResult& result) { return std::optional<QString>(result.text()); };
  auto calling = callEndpoint(*this, endpoint, std::move(jsonText), readText);
  std::optional<QString> answer = co_await calling;
  co_return answer;
}

QCoro::Task<QList<RoomMainPtr>> HttpHelperRooms::getUpdatedPublicRooms(QString groupcode,
                                                                       std::optional<DateTime> since) {
  const Endpoint endpoint{QStringLiteral("getUpdatedPublicRooms"), Path::getupdatedpublicrooms};
  // Unlike getRoom3, the mark goes out in the record's own text form.
  const FormFields fields{{QStringLiteral("groupcode"), groupcode},
                          {QStringLiteral("modifydate"), since ? since->toString() : QString()}};
  auto calling = callEndpoint(*this, endpoint, fields, roomList(endpoint.name));
  QList<RoomMainPtr> rooms = co_await calling;
  // Filters in place after the answer is complete and keeps the order of the rest: codes "12",
  // "0", "15" become "12", "15". The other room operations here return such rooms, so their
  // callers have to check for them.
  rooms.removeIf([](const RoomMainPtr& room) { return room->roomCode == kNobody; });
  co_return rooms;
}

QCoro::Task<QList<UserPtr>> HttpHelperRooms::getUserRoomAllGroup(QString groupcode) {
  const Endpoint endpoint{QStringLiteral("getUserRoomAllGroup"), Path::getuserroomallgroup};
  const FormFields fields{{QStringLiteral("groupcode"), groupcode},
                          {QStringLiteral("roomtype"), kRoomTypePublic}};
  // A single member that is not an object makes the whole read throw; no partial list is returned.
  auto readUsers = endpoint_readers::listOf<UserPtr>(
      endpoint.name, [](JsonView item) { return User::fromJson(item); },
      "a member of the answer is not a JSON object");
  auto calling = callEndpoint(*this, endpoint, fields, readUsers);
  QList<UserPtr> users = co_await calling;
  co_return users;
}

QCoro::Task<QList<RoomMainPtr>> HttpHelperRooms::getRoomGroup(QString groupcode) {
  const Endpoint endpoint{QStringLiteral("getRoomGroup"), Path::getroomgroup};
  const FormFields fields{{QStringLiteral("groupcode"), groupcode}};
  auto calling = callEndpoint(*this, endpoint, fields, roomList(endpoint.name));
  QList<RoomMainPtr> rooms = co_await calling;
  co_return rooms;
}

// Same field and same reader as getRoomGroup; only the path, and with it the server's choice of
// rooms, differs.
QCoro::Task<QList<RoomMainPtr>> HttpHelperRooms::getRoomOurGroup(QString groupcode) {
  const Endpoint endpoint{QStringLiteral("getRoomOurGroup"), Path::getroomourgroup};
  const FormFields fields{{QStringLiteral("groupcode"), groupcode}};
  auto calling = callEndpoint(*this, endpoint, fields, roomList(endpoint.name));
  QList<RoomMainPtr> rooms = co_await calling;
  co_return rooms;
}

QCoro::Task<QStringList> HttpHelperRooms::getCodesOfRoomMembers(QString roomcode) {
  const Endpoint endpoint{QStringLiteral("getCodesOfRoomMembers"), Path::getcodelistofroommember,
                          FailureShape::ShortPrefix};
  const FormFields fields{{QStringLiteral("roomcode"), roomcode},
                          {QStringLiteral("usercode"), signedInUserCode()}};
  // Only the first element is read: [{"membercodes": ["a", 7]}, {"membercodes": ["b"]}] gives "a"
  // and "7". Codes are taken as text, so numbers and texts may be mixed. The check for an empty
  // list comes before at(0), and an answer that is not a list still throws.
  auto readCodes = [name = endpoint.name](const HttpResult& result) {
    const JsonDocument doc = HttpApiClient::readAnswer(result);
    const JsonView list = requireList(doc, name);
    QStringList codes;
    if (list.empty()) return codes;
    // A first element without a list of codes (or not a map at all) holds no
    // member codes: an empty result, like an empty answer.
    for (JsonView code : list.at(0).list("membercodes").items()) codes.append(code.text());
    return codes;
  };
  auto calling = callEndpoint(*this, endpoint, fields, readCodes);
  QStringList codes = co_await calling;
  co_return codes;
}

QCoro::Task<QList<Json>> HttpHelperRooms::setChatLastRead(QString usercode, QString roomcode,
                                                          QString msgcode) {
  const Endpoint endpoint{QStringLiteral("setChatLastRead"), Path::setchatlastread};
  // The message code travels under the name lastread, the same name the server uses for it in the
  // read state it answers.
  const FormFields fields{{QStringLiteral("usercode"), usercode},
                          {QStringLiteral("roomcode"), roomcode},
                          {QStringLiteral("lastread"), msgcode}};
  auto calling = callEndpoint(*this, endpoint, fields, mapList(endpoint.name));
  QList<Json> maps = co_await calling;
  co_return maps;
}

// Takes the room code first and the user code second, the reverse of setChatLastRead. Both are
// QString, so swapped arguments compile without complaint.
QCoro::Task<QList<Json>> HttpHelperRooms::getChatLastReadByRoomCode(QString roomcode, QString usercode) {
  const Endpoint endpoint{QStringLiteral("getChatLastReadByRoomCode"), Path::getlastreadsfromroomcode,
                          FailureShape::ShortPrefix};
  const FormFields fields{{QStringLiteral("roomcode"), roomcode}, {QStringLiteral("usercode"), usercode}};
  auto calling = callEndpoint(*this, endpoint, fields, mapList(endpoint.name));
  QList<Json> maps = co_await calling;
  co_return maps;
}

}  // namespace tixo::api
