/*
 * Sends the two reaction requests as form posts and turns a 200 answer into a list of maps. Both
 * coroutines follow one path: they build the fields, pass them to callEndpoint with readReactions
 * as the reader, and await the task. readReactions checks that the root is a list and runs
 * decodeReaction on each element, so both operations accept and reject the same answers. No state
 * is shared between calls.
 */
#include "api/http_emotion_helper.h"

#include "api/answer_shapes.h"
#include "api/endpoint_call.h"
#include "api/failure_line.h"
#include "api/http_helper_utils.h"

namespace tixo::api {

using answer_shapes::notJson;
using answer_shapes::wrongShape;

namespace {

// The parent type of a reaction on a chat message; the room reactions read
// only these.
constexpr char kMessageParentType[] = "MSG";

// Names the type for the error texts below. Absent and Null give the same word, so a missing
// "emotioninfo" and one set to null both read "type 'Null' is not a subtype of type 'String'". The
// return after the switch covers a value outside the listed cases.
QString jsonTypeName(JsonView value) {
  switch (value.type()) {
    case JsonType::Absent:
    case JsonType::Null:
      return QStringLiteral("Null");
    case JsonType::Boolean:
      return QStringLiteral("bool");
    case JsonType::Integer:
      return QStringLiteral("int");
    case JsonType::Float:
      return QStringLiteral("double");
    case JsonType::String:
      return QStringLiteral("String");
    case JsonType::List:
      return QStringLiteral("List");
    case JsonType::Map:
      return QStringLiteral("Map");
  }
  return QStringLiteral("Object");
}

// The failure line of either operation goes to the console only, as these
// calls always did.
void printFailure(const QString& name, const HttpResult& result, const QString& requestText) {
  http_helper_utils::consolePrint(failureLine(FailureShape::Full, name, result, requestText));
}

// Reads a 200 answer of either operation.
QList<Json> readReactions(const HttpResult& result) {
  // The document stays in a named local for the whole function because root and its elements are
  // views taken from it.
  const JsonDocument doc = HttpApiClient::readAnswer(result);
  const JsonView root = doc.root();
  if (!root.isList()) {
    throw wrongShape(QStringLiteral("type '%1' is not a subtype of type 'List'").arg(jsonTypeName(root)));
  }
  QList<Json> out;
  // One bad element throws out of the loop, so the caller gets every reaction or none. An empty
  // list gives an empty result without an error.
  for (JsonView element : root.items()) out.append(HttpEmotionHelper::decodeReaction(element));
  return out;
}

}  // namespace

Json HttpEmotionHelper::decodeReaction(JsonView element) {
  if (!element.isMap()) {
    throw wrongShape(QStringLiteral("type '%1' is not a subtype of type 'Map'").arg(jsonTypeName(element)));
  }
  const JsonView info = element["emotioninfo"];
  // The text must be checked before decodeText. A member already sent as an object is refused here
  // with "type 'Map'" rather than taken as it is.
  if (!info.isString()) {
    throw wrongShape(
        QStringLiteral("emotioninfo: type '%1' is not a subtype of type 'String'").arg(jsonTypeName(info)));
  }
  QString error;
  const JsonView decoded = info.decodeText(&error);
  // Only an absent result counts as a failed decoding. The decoded value's own type is not
  // checked, so the text "[1]" is accepted and leaves a list under "emotioninfo".
  if (decoded.isAbsent()) throw notJson(error);
  Json map = element.toJson();
  map["emotioninfo"] = decoded.toJson();  // keeps the member's place
  return map;
}

QCoro::Task<QList<Json>> HttpEmotionHelper::getEmotion(QString userCode, std::optional<DateTime> since,
                                                       QString roomCode) {
  const Endpoint endpoint{QStringLiteral("getEmotion"), Path::getemotion, FailureShape::Full, printFailure};
  // All five fields are sent on every call. Without a since time, modifydate goes out as empty
  // text and is not left out; parentcode is always empty, so the room in origincode does the
  // narrowing.
  FormFields fields = {
      {QStringLiteral("usercode"), userCode},
      {QStringLiteral("parenttype"), QString::fromLatin1(kMessageParentType)},
      {QStringLiteral("parentcode"), QString()},
      {QStringLiteral("origincode"), roomCode},
      {QStringLiteral("modifydate"),
       since ? http_helper_utils::syncServerTimeZone(since->toString()) : QString()},
  };
  auto calling = callEndpoint(*this, endpoint, std::move(fields), readReactions);
  QList<Json> reactions = co_await calling;
  co_return reactions;
}

QCoro::Task<QList<Json>> HttpEmotionHelper::setEmotion(QString userCode, QString parentType,
                                                       QString parentCode, QString emotionInfo,
                                                       QString del_yn, QString emotionCode, QString method,
                                                       std::optional<QString> roomCode) {
  // Runs before any field is built, so a refused call completes without suspending. The caller
  // cannot tell this empty list from that of a failed call. The method, del_yn and emotionCode are
  // not checked and go out as given.
  if (userCode == QLatin1String("0") || parentType.isEmpty() || parentCode.isEmpty() ||
      emotionInfo.isEmpty()) {
    co_return QList<Json>{};
  }
  const Endpoint endpoint{QStringLiteral("setEmotion"), Path::setemotion, FailureShape::Full, printFailure};
  // A missing roomCode is sent as an empty origincode, so the form has the same eight fields
  // either way.
  FormFields fields = {
      {QStringLiteral("method"), method},
      {QStringLiteral("usercode"), userCode},
      {QStringLiteral("parenttype"), parentType},
      {QStringLiteral("parentcode"), parentCode},
      {QStringLiteral("origincode"), roomCode.value_or(QString())},
      {QStringLiteral("emotioninfo"), emotionInfo},
      {QStringLiteral("emotioncode"), emotionCode},
      {QStringLiteral("del_yn"), del_yn},
  };
  auto calling = callEndpoint(*this, endpoint, std::move(fields), readReactions);
  QList<Json> reactions = co_await calling;
  co_return reactions;
}

}  // namespace tixo::api
