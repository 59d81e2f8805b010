#include "api/http_helper_rooms.h"

#include "api/answer_shapes.h"

#include "api/http_helper_utils.h"
#include "models/model_room_record.h"
#include "models/model_user_hooks.h"

#include <utility>

namespace tixo::api {

using answer_shapes::recordsOf;
using answer_shapes::requireList;
using answer_shapes::wrongShape;

namespace {

const QString kNobody = QStringLiteral("0");

// The room types the server keeps: "2" personal rooms ("나만의 방"), "1"
// public rooms ("우리의 방").
const QString kRoomTypePersonal = QStringLiteral("2");
const QString kRoomTypePublic = QStringLiteral("1");
// The client never chooses a feedback kind; the server takes "0".
const QString kFeedbackType = QStringLiteral("0");

// Each element of a list answer, a map, as an owned JSON value.
QList<Json> mapsOf(JsonView list, const QString& name) {
  QList<Json> out;
  out.reserve(qsizetype(list.size()));
  for (JsonView item : list.items()) {
    if (!item.isMap()) throw wrongShape(name, "an element of the answer is not a JSON object");
    out.append(item.toJson());
  }
  return out;
}

QList<RoomMainPtr> roomsOf(JsonView list, const QString& name) {
  QList<RoomMainPtr> out;
  out.reserve(qsizetype(list.size()));
  for (JsonView item : list.items()) {
    if (!item.isMap()) throw wrongShape(name, "a room of the answer is not a JSON object");
    out.append(RoomMain::fromJson(item));
  }
  return out;
}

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
  body["modifydate"] = since ? http_helper_utils::syncServerTimeZone(since->toString()).toStdString() : "";
  const QString requestText = requestBodyText(body);

  auto sending = postGzip(QString::fromLatin1(Path::getroom3Gzip), std::move(body));
  HttpResult result = co_await sending;
  if (!succeeded(result, FailureShape::Full, name, requestText)) co_return QList<RoomMainPtr>{};

  auto decoding = http_helper_utils::decodeGzipResponseLogged(std::move(result));
  const std::optional<JsonDocument> doc = co_await decoding;
  if (!doc) throw wrongShape(name, "the answer could not be decoded");
  QList<RoomMainPtr> rooms = roomsOf(requireList(*doc, name), name);

  const QString description = QStringLiteral("getRoom3()recordRoomInformations: ") +
                              QString::number(rooms.size()) + QStringLiteral("개의 업데이트된 방 저장");
  auto recording =
      models::model_room::recordRoomInfo(rooms, description, enable_update, isLaunchTime, isLoginTime);
  co_await recording;
  co_return rooms;
}

QCoro::Task<QList<RoomMainPtr>> HttpHelperRooms::getPrivateRoom(QString usercode, QString groupcode,
                                                                QString otherusercode) {
  const QString name = QStringLiteral("getPrivateRoom");
  const FormFields fields{{QStringLiteral("groupcode"), groupcode},
                          {QStringLiteral("usercode"), usercode},
                          {QStringLiteral("otherusercode"), otherusercode}};
  auto sending = postForm(QString::fromLatin1(Path::getprivateroom), fields);
  HttpResult result = co_await sending;
  if (!succeeded(result, FailureShape::Full, name, requestBodyText(fields))) co_return QList<RoomMainPtr>{};
  const JsonDocument doc = readAnswer(result);
  co_return roomsOf(requireList(doc, name), name);
}

QCoro::Task<QList<RoomMainPtr>> HttpHelperRooms::getRoomByRoomCode(QString usercode, QString roomcode) {
  const QString name = QStringLiteral("getRoomByRoomCode");
  const FormFields fields{{QStringLiteral("usercode"), usercode}, {QStringLiteral("roomcode"), roomcode}};
  auto sending = postForm(QString::fromLatin1(Path::getroombyroomcode), fields);
  HttpResult result = co_await sending;
  if (!succeeded(result, FailureShape::Full, name, requestBodyText(fields))) co_return QList<RoomMainPtr>{};
  const JsonDocument doc = readAnswer(result);
  co_return roomsOf(requireList(doc, name), name);
}

QCoro::Task<QString> HttpHelperRooms::makeChatRoom(QString groupcode, Json members, int privateNumber,
                                                   Json private_information) {
  const QString name = QStringLiteral("makeChatRoom");
  const FormFields fields{
      {QStringLiteral("groupcode"), groupcode},
      {QStringLiteral("roomname"), QString()},
      {QStringLiteral("roomtype"), kRoomTypePersonal},
      {QStringLiteral("private"), QString::number(privateNumber)},
      {QStringLiteral("private_information"), QString::fromUtf8(jsonBytes(private_information))},
      {QStringLiteral("interlocutors"), QString::fromUtf8(jsonBytes(members))},
      {QStringLiteral("feedbacktype"), kFeedbackType},
  };
  auto sending = postForm(QString::fromLatin1(Path::makechatroom), fields);
  HttpResult result = co_await sending;
  if (!succeeded(result, FailureShape::Full, name, requestBodyText(fields))) co_return QString();
  const JsonDocument doc = readAnswer(result);
  const JsonView root = doc.root();
  if (root.isString()) co_return root.string();
  if (root.isNumber()) co_return root.text();
  throw wrongShape(name, "the answer is neither a number nor a text");
}

QCoro::Task<QString> HttpHelperRooms::makeMyPrivateChatRoom(UserPtr user) {
  Json self = Json::object();
  self["usercode"] = user->userCode.toStdString();
  self["username"] = user->userName.toStdString();
  Json members = Json::array({std::move(self)});
  auto making = makeChatRoom(kNobody, std::move(members), kPrivateOwnRoom, Json::object());
  QString code = co_await making;
  co_return code;
}

QCoro::Task<QList<Json>> HttpHelperRooms::makeChatRoom2(QString groupcode, QString roomname, Json members) {
  const QString name = QStringLiteral("makeChatRoom2");
  const FormFields fields{
      {QStringLiteral("groupcode"), groupcode},
      {QStringLiteral("roomname"), roomname},
      {QStringLiteral("roomtype"), kRoomTypePublic},
      {QStringLiteral("private"), QString::number(kPrivateGroupConversation)},
      {QStringLiteral("feedbacktype"), kFeedbackType},
      {QStringLiteral("interlocutors"), QString::fromUtf8(jsonBytes(members))},
  };
  auto sending = postForm(QString::fromLatin1(Path::makechatroom2), fields);
  HttpResult result = co_await sending;
  if (!succeeded(result, FailureShape::Full, name, requestBodyText(fields))) co_return QList<Json>{};
  const JsonDocument doc = readAnswer(result);
  co_return mapsOf(requireList(doc, name), name);
}

QCoro::Task<std::optional<Json>> HttpHelperRooms::updateRoomInformation(FormFields fields) {
  const QString name = QStringLiteral("updateRoomInformation");
  const QString requestText = requestBodyText(fields);
  auto sending = postForm(QString::fromLatin1(Path::updateroominfo), std::move(fields));
  HttpResult result = co_await sending;
  if (!succeeded(result, FailureShape::Full, name, requestText)) co_return std::nullopt;
  const JsonDocument doc = readAnswer(result);
  co_return std::optional<Json>(doc.root().toJson());
}

QCoro::Task<std::optional<QString>> HttpHelperRooms::updateUserRoomInformation(QByteArray jsonText) {
  const QString name = QStringLiteral("updateUserRoomInformation");
  const QString requestText = jsonTextBody(jsonText);
  auto sending = postJsonText(QString::fromLatin1(Path::updateuserroominformation), std::move(jsonText));
  HttpResult result = co_await sending;
  if (!succeeded(result, FailureShape::Full, name, requestText)) co_return std::nullopt;
  co_return std::optional<QString>(result.text());
}

QCoro::Task<QList<RoomMainPtr>> HttpHelperRooms::getUpdatedPublicRooms(QString groupcode,
                                                                       std::optional<DateTime> since) {
  const QString name = QStringLiteral("getUpdatedPublicRooms");
  // Unlike getRoom3, the mark goes out in the record's own text form.
  const FormFields fields{{QStringLiteral("groupcode"), groupcode},
                          {QStringLiteral("modifydate"), since ? since->toString() : QString()}};
  auto sending = postForm(QString::fromLatin1(Path::getupdatedpublicrooms), fields);
  HttpResult result = co_await sending;
  if (!succeeded(result, FailureShape::Full, name, requestBodyText(fields))) co_return QList<RoomMainPtr>{};
  const JsonDocument doc = readAnswer(result);
  QList<RoomMainPtr> rooms = roomsOf(requireList(doc, name), name);
  rooms.removeIf([](const RoomMainPtr& room) { return room->roomCode == kNobody; });
  co_return rooms;
}

QCoro::Task<QList<UserPtr>> HttpHelperRooms::getUserRoomAllGroup(QString groupcode) {
  const QString name = QStringLiteral("getUserRoomAllGroup");
  const FormFields fields{{QStringLiteral("groupcode"), groupcode},
                          {QStringLiteral("roomtype"), kRoomTypePublic}};
  auto sending = postForm(QString::fromLatin1(Path::getuserroomallgroup), fields);
  HttpResult result = co_await sending;
  if (!succeeded(result, FailureShape::Full, name, requestBodyText(fields))) co_return QList<UserPtr>{};
  const JsonDocument doc = readAnswer(result);
  const JsonView list = requireList(doc, name);
  QList<UserPtr> users;
  users.reserve(qsizetype(list.size()));
  for (JsonView item : list.items()) {
    if (!item.isMap()) throw wrongShape(name, "a member of the answer is not a JSON object");
    users.append(User::fromJson(item));
  }
  co_return users;
}

QCoro::Task<QList<RoomMainPtr>> HttpHelperRooms::getRoomGroup(QString groupcode) {
  const QString name = QStringLiteral("getRoomGroup");
  const FormFields fields{{QStringLiteral("groupcode"), groupcode}};
  auto sending = postForm(QString::fromLatin1(Path::getroomgroup), fields);
  HttpResult result = co_await sending;
  if (!succeeded(result, FailureShape::Full, name, requestBodyText(fields))) co_return QList<RoomMainPtr>{};
  const JsonDocument doc = readAnswer(result);
  co_return roomsOf(requireList(doc, name), name);
}

QCoro::Task<QList<RoomMainPtr>> HttpHelperRooms::getRoomOurGroup(QString groupcode) {
  const QString name = QStringLiteral("getRoomOurGroup");
  const FormFields fields{{QStringLiteral("groupcode"), groupcode}};
  auto sending = postForm(QString::fromLatin1(Path::getroomourgroup), fields);
  HttpResult result = co_await sending;
  if (!succeeded(result, FailureShape::Full, name, requestBodyText(fields))) co_return QList<RoomMainPtr>{};
  const JsonDocument doc = readAnswer(result);
  co_return roomsOf(requireList(doc, name), name);
}

QCoro::Task<QStringList> HttpHelperRooms::getCodesOfRoomMembers(QString roomcode) {
  const QString name = QStringLiteral("getCodesOfRoomMembers");
  const FormFields fields{{QStringLiteral("roomcode"), roomcode},
                          {QStringLiteral("usercode"), signedInUserCode()}};
  auto sending = postForm(QString::fromLatin1(Path::getcodelistofroommember), fields);
  HttpResult result = co_await sending;
  if (!succeeded(result, FailureShape::ShortPrefix, name, requestBodyText(fields))) co_return QStringList{};
  const JsonDocument doc = readAnswer(result);
  const JsonView list = requireList(doc, name);
  QStringList codes;
  if (list.empty()) co_return codes;
  // A first element without a list of codes (or not a map at all) holds no
  // member codes: an empty result, like an empty answer.
  for (JsonView code : list.at(0).list("membercodes").items()) codes.append(code.text());
  co_return codes;
}

QCoro::Task<QList<Json>> HttpHelperRooms::setChatLastRead(QString usercode, QString roomcode,
                                                          QString msgcode) {
  const QString name = QStringLiteral("setChatLastRead");
  const FormFields fields{{QStringLiteral("usercode"), usercode},
                          {QStringLiteral("roomcode"), roomcode},
                          {QStringLiteral("lastread"), msgcode}};
  auto sending = postForm(QString::fromLatin1(Path::setchatlastread), fields);
  HttpResult result = co_await sending;
  if (!succeeded(result, FailureShape::Full, name, requestBodyText(fields))) co_return QList<Json>{};
  const JsonDocument doc = readAnswer(result);
  co_return mapsOf(requireList(doc, name), name);
}

QCoro::Task<QList<Json>> HttpHelperRooms::getChatLastReadByRoomCode(QString roomcode, QString usercode) {
  const QString name = QStringLiteral("getChatLastReadByRoomCode");
  const FormFields fields{{QStringLiteral("roomcode"), roomcode}, {QStringLiteral("usercode"), usercode}};
  auto sending = postForm(QString::fromLatin1(Path::getlastreadsfromroomcode), fields);
  HttpResult result = co_await sending;
  if (!succeeded(result, FailureShape::ShortPrefix, name, requestBodyText(fields))) co_return QList<Json>{};
  const JsonDocument doc = readAnswer(result);
  co_return mapsOf(requireList(doc, name), name);
}

}  // namespace tixo::api
