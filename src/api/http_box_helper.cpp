/*
 * Reads boxes and box answers from the API server and writes changes back, one coroutine per
 * operation. A read passes callEndpoint a function that turns the JSON list into records, hands
 * those records to the box store and then returns them. A write flattens a box or an answer into
 * form fields, or a list of them into change entries, and returns the server's JSON without
 * recording anything itself. When callEndpoint gives no value, a read returns an empty list, so
 * its caller cannot tell that case from an answer without records.
 */
#include "api/http_box_helper.h"

#include "api/answer_shapes.h"
#include "api/endpoint_call.h"

#include "api/http_helper_utils.h"
#include "box/model/box_json_read.h"
#include "box/model/box_records_store.h"
#include "box/model/box_vocabulary.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "models/model_user_hooks.h"

#include <QSet>

#include <stdexcept>

#include <utility>

namespace tixo::api {

using answer_shapes::recordsOf;
using answer_shapes::requireList;
using answer_shapes::wrongShape;

namespace {

// getPublicBoxOfGroup() treats this code like an empty one, for the group as well as for the user.
const QString kNobody = QStringLiteral("0");
// A box message sent without the sender's own form answer goes out as a
// plain box message, whatever the box's own type.
const QString kPlainBoxMessageType = QStringLiteral("BOXMESSAGE");
// The one member of a change entry of the two change calls.
constexpr char kChangeEntryKey[] = "res";

QString signedInUserCode() { return models::model_hooks::loggedInUser()->userCode; }

// Lists and objects travel inside a single form field as their JSON text.
QString text(const Json& value) { return QString::fromStdString(jsonText(value)); }

// The changed-since field: the since time's text in local time, or "".
std::string modifydateOf(const std::optional<DateTime>& since) {
  return since ? http_helper_utils::syncServerTimeZone(since->toString()).toStdString() : std::string();
}

// Times of the box writes: UTC with a trailing "Z".
QString utcText(const DateTime& time) { return time.toStoredString(); }

// The records of a list answer that read; one that does not is skipped
// with a log line, and the others still arrive.
template <typename Ptr, typename Read>
QList<Ptr> readableRecordsOf(JsonView list, const QString& name, const char* what, Read read) {
  // Ptr appears only in the return type, so callers must name it; Read is deduced from the lambda.
  QList<Ptr> out;
  out.reserve(qsizetype(list.size()));
  qsizetype position = 0;
  for (JsonView item : list.items()) {
    try {
      // Thrown inside the try, so an item of the wrong kind takes the same skip path as a record
      // that fails to read.
      if (!item.isMap()) throw wrongShape(QStringLiteral("not a JSON object"));
      out.append(read(item));
    } catch (const std::exception& e) {
      tixoDebugPrint(name + QStringLiteral(" skipped ") + QLatin1String(what) + QStringLiteral(" #") +
                     QString::number(position) + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
    // Counts skipped items too, so the logged number is the place in the server's list. For an
    // object, a number and another object, the log names #1 and the result holds two records, the
    // second of which was item 2.
    ++position;
  }
  return out;
}

QList<BoxMainPtr> boxesOf(JsonView list, const QString& name) {
  return readableRecordsOf<BoxMainPtr>(list, name, "a box",
                                       [](JsonView item) { return BoxMain::fromJson(item); });
}

QList<BoxUserResponsePtr> responsesOf(JsonView list, const QString& name) {
  return readableRecordsOf<BoxUserResponsePtr>(list, name, "an answer",
                                               [](JsonView item) { return BoxUserResponse::fromJson(item); });
}

// The gzip list answers (unpacked on a worker thread) as their records; absent
// for a failed call, so that only an answered call keeps its records.
template <typename Record>
auto gzipListOf(QString name, QList<Record> (*read)(JsonView, const QString&)) {
  // The lambda owns its copy of the name because it runs later, when the answer is there, and the
  // name is needed for error texts.
  return [name = std::move(name), read](const std::optional<JsonDocument>& doc) {
    const JsonDocument& unpacked = endpoint_readers::unpacked(doc, name);
    // An answered but empty list gives an optional that holds an empty list, not an absent one.
    // The callers rely on this: readBoxList() still records an empty answer but returns early on
    // an absent one.
    return std::optional<QList<Record>>(read(requireList(unpacked, name), name));
  };
}

// The stored-record answer: the first object of the reply list.
auto firstOfReply(QString name) {
  return [name = std::move(name)](const HttpResult& result) -> std::optional<Json> {
    const JsonDocument doc = HttpApiClient::readAnswer(result);
    const JsonView list = requireList(doc, name);
    // The caller of a write sees an empty reply list as no value, the same as a call that brought
    // nothing back. Elements after the first are ignored.
    if (list.empty()) return std::nullopt;
    // doc ends with this lambda, so the record leaves as a Json value of its own and not as a
    // view.
    return list.at(0).toJson();
  };
}

// The gzip box lists: the own boxes and the public boxes of a group.
QCoro::Task<QList<BoxMainPtr>> readBoxList(HttpApiClient& client, QString path, QString name,
                                           QString groupcode, QString usercode,
                                           std::optional<DateTime> since) {
  // The client is held by reference across the awaits below and must outlive the task; the other
  // arguments are copies owned by the coroutine.
  Json body = Json::object();
  body["groupcode"] = groupcode.toStdString();
  body["usercode"] = usercode.toStdString();
  // Without a since time the field is still sent, as an empty string.
  body["modifydate"] = modifydateOf(since);

  // The name is copied here but the path moved, because the name is used once more for the list
  // reader below.
  const Endpoint endpoint{name, std::move(path)};
  auto calling = callEndpoint(client, endpoint, GzipBody{std::move(body), GzipDecodeLine::Console},
                              gzipListOf<BoxMainPtr>(name, boxesOf));
  std::optional<QList<BoxMainPtr>> answer = co_await calling;
  // Leaves before the recording, so a call without an answer does not reach the store.
  if (!answer) co_return QList<BoxMainPtr>{};
  QList<BoxMainPtr> boxes = std::move(*answer);

  // Only plain box messages take their answers from the pool here; the pool
  // read awaits nothing.
  for (const BoxMainPtr& box : std::as_const(boxes)) {
    if (box->type == kPlainBoxMessageType) box->getResponsesFromPool();
  }
  // Runs after the pool read and is awaited, so the caller gets the list only once the recording
  // has finished.
  auto recording = box::model::model_box_main::recordBox(boxes);
  co_await recording;
  co_return boxes;
}

// Shared by the two gzip answer lists, which differ in their body and in recordEmpty. The body
// comes ready-made because getBoxResponses() sends more fields than getReceivedBoxes().
QCoro::Task<QList<BoxUserResponsePtr>> readResponseList(HttpApiClient& client, QString path, QString name,
                                                        Json body, bool recordEmpty) {
  const Endpoint endpoint{name, std::move(path)};
  auto calling = callEndpoint(client, endpoint, GzipBody{std::move(body), GzipDecodeLine::Console},
                              gzipListOf<BoxUserResponsePtr>(name, responsesOf));
  std::optional<QList<BoxUserResponsePtr>> answer = co_await calling;
  if (!answer) co_return QList<BoxUserResponsePtr>{};
  QList<BoxUserResponsePtr> responses = std::move(*answer);
  // With recordEmpty an answer of no records is still handed to the store. getReceivedBoxes() asks
  // for that; getBoxResponses() does not, so there an empty answer leaves the store uncalled.
  if (recordEmpty || !responses.isEmpty()) {
    auto recording = box::model::model_box_main::recordBoxResponse(responses);
    co_await recording;
  }
  co_return responses;
}

// The form fields every box write shares, up to and including "desc".
FormFields boxHead(const BoxMain& box, const QString& type) {
  // The type is passed in and not taken from the box, because setBoxMessage() may send another
  // one. Callers append their own fields after these.
  return FormFields{
      {QStringLiteral("boxcode"), box.boxCode},
      {QStringLiteral("groupcode"), box.groupCode},
      {QStringLiteral("usercode"), box.userCode},
      {QStringLiteral("type"), type},
      {QStringLiteral("title"), box.title},
      {QStringLiteral("tags"), text(box::model::box_json::json(box.tags))},
      {QStringLiteral("desc"), box.desc},
  };
}

// A box without a canvas gives an empty text, so the field is still present in the form.
QString canvasText(const BoxMain& box) { return box.canvas ? text(box.canvas->toJson()) : QString(); }

// Distinct codes of the resolved receiver users, first occurrence kept.
Json receiverCodes(const BoxMain& box) {
  // Receivers with the codes A, B, A give ["A","B"], and null users are passed over. With no
  // usable receiver the result is an empty array, not null.
  Json codes = Json::array();
  QSet<QString> seen;
  for (const UserPtr& user : box.receivers.userList) {
    if (!user || seen.contains(user->userCode)) continue;
    seen.insert(user->userCode);
    codes.push_back(user->userCode.toStdString());
  }
  return codes;
}

// Posts the entries as one JSON array in the request body, for updateBox() and
// updateUserBoxResponses().
QCoro::Task<std::optional<Json>> postChanges(HttpApiClient& client, QString path, QString name,
                                             Json entries) {
  // Keeps the whole answer, whatever its JSON shape, where firstOfReply() demands a list and takes
  // one element of it.
  auto readRoot = [](const HttpResult& result) {
    const JsonDocument doc = HttpApiClient::readAnswer(result);
    return std::optional<Json>(doc.root().toJson());
  };
  auto calling = callEndpoint(client, Endpoint{std::move(name), std::move(path)},
                              QByteArray::fromStdString(jsonText(entries)), readRoot);
  std::optional<Json> answer = co_await calling;
  co_return answer;
}

// Wraps the fields of one change, so an entry reads {"res":{...}} in the posted array.
Json changeEntry(Json res) {
  Json entry = Json::object();
  entry[kChangeEntryKey] = std::move(res);
  return entry;
}

}  // namespace

namespace box_reads {

QCoro::Task<QList<BoxMainPtr>> getBoxByCode(HttpApiClient& client, QString boxcode, QString groupcode,
                                            QString usercode) {
  // This read goes out as a plain form and its answer is read as plain JSON, unlike the gzip lists
  // of readBoxList(). It takes its client as an argument, so it works with any HttpApiClient.
  const Endpoint endpoint{QStringLiteral("getBoxByCode"), HttpBoxHelper::Path::getboxbycode};
  const FormFields fields{
      {QStringLiteral("groupcode"), groupcode},
      {QStringLiteral("usercode"), usercode},
      {QStringLiteral("boxcode"), boxcode},
  };
  // Nothing when the call failed: then no box is recorded either.
  auto readBoxes = [name = endpoint.name](const HttpResult& result) {
    const JsonDocument doc = HttpApiClient::readAnswer(result);
    return std::optional<QList<BoxMainPtr>>(boxesOf(requireList(doc, name), name));
  };
  auto calling = callEndpoint(client, endpoint, fields, readBoxes);
  std::optional<QList<BoxMainPtr>> read = co_await calling;
  if (!read) co_return QList<BoxMainPtr>{};
  QList<BoxMainPtr> boxes = std::move(*read);

  // Every box, one after the other; only message boxes find answers.
  for (const BoxMainPtr& box : std::as_const(boxes)) box->getResponsesFromPool();
  // The answers are taken from the pool before this, for boxes of every type and not just plain
  // messages as in readBoxList(). An answered empty list is recorded as well.
  auto recording = box::model::model_box_main::recordBox(boxes);
  co_await recording;
  co_return boxes;
}

}  // namespace box_reads

QCoro::Task<QList<BoxMainPtr>> HttpBoxHelper::getBoxByCode(QString boxcode, QString groupcode,
                                                           QString usercode) {
  auto reading =
      box_reads::getBoxByCode(*this, std::move(boxcode), std::move(groupcode), std::move(usercode));
  QList<BoxMainPtr> boxes = co_await reading;
  co_return boxes;
}

QCoro::Task<QList<BoxMainPtr>> HttpBoxHelper::getBox(QString groupcode, QString usercode,
                                                     std::optional<DateTime> since) {
  // The codes are passed on unchecked: an empty or "0" code still leads to a request here, which
  // getPublicBoxOfGroup() avoids.
  auto reading = readBoxList(*this, QString::fromLatin1(Path::getboxGzip), QStringLiteral("getBox"),
                             std::move(groupcode), std::move(usercode), since);
  QList<BoxMainPtr> boxes = co_await reading;
  co_return boxes;
}

QCoro::Task<QList<BoxMainPtr>> HttpBoxHelper::getPublicBoxOfGroup(QString groupcode, QString usercode,
                                                                  std::optional<DateTime> since) {
  // Without a real group and a real user no request is sent and nothing is recorded; groupcode "0"
  // with a valid usercode already ends here.
  if (groupcode.isEmpty() || groupcode == kNobody || usercode.isEmpty() || usercode == kNobody) {
    co_return QList<BoxMainPtr>{};
  }
  auto reading =
      readBoxList(*this, QString::fromLatin1(Path::getpublicboxGzip), QStringLiteral("getPublicBoxOfGroup"),
                  std::move(groupcode), std::move(usercode), since);
  QList<BoxMainPtr> boxes = co_await reading;
  co_return boxes;
}

QCoro::Task<QList<BoxUserResponsePtr>> HttpBoxHelper::getReceivedBoxes(QString groupcode, QString usercode,
                                                                       std::optional<DateTime> since) {
  // The modifydate narrows nothing when since is absent, as the field is then empty.
  Json body = Json::object();
  body["groupcode"] = groupcode.toStdString();
  body["usercode"] = usercode.toStdString();
  body["modifydate"] = modifydateOf(since);
  auto reading = readResponseList(*this, QString::fromLatin1(Path::getreceivedboxesGzip),
                                  QStringLiteral("getReceivedBoxes"), std::move(body), true);
  QList<BoxUserResponsePtr> responses = co_await reading;
  co_return responses;
}

QCoro::Task<QList<BoxUserResponsePtr>> HttpBoxHelper::getBoxResponses(QString boxcode, QString groupcode,
                                                                      QString usercode,
                                                                      std::optional<DateTime> since) {
  Json body = Json::object();
  // The sender is the signed-in user, while usercode below is whatever the caller passed; the two
  // may differ.
  body["sendercode"] = signedInUserCode().toStdString();
  body["boxcode"] = boxcode.toStdString();
  body["groupcode"] = groupcode.toStdString();
  body["usercode"] = usercode.toStdString();
  body["modifydate"] = modifydateOf(since);
  auto reading = readResponseList(*this, QString::fromLatin1(Path::getboxresponsesGzip),
                                  QStringLiteral("getBoxResponses"), std::move(body), false);
  QList<BoxUserResponsePtr> responses = co_await reading;
  co_return responses;
}

QCoro::Task<std::optional<Json>> HttpBoxHelper::saveBox(BoxMainPtr box) {
  const Endpoint endpoint{QStringLiteral("saveBox"), Path::savebox};
  // A null box ends the call before any request, with the same result as a call that brought
  // nothing back.
  if (!box) co_return std::nullopt;
  FormFields fields = boxHead(*box, box->type);
  // These fields follow the shared head. An absent status is sent as an empty text, and both dates
  // come from the box as it is held; the clock is not read here.
  fields << qMakePair(QStringLiteral("contents"), text(box::model::box_json::json(box->contents)))
         << qMakePair(QStringLiteral("options"), text(box::model::box_json::json(box->options)))
         << qMakePair(QStringLiteral("canvas"), canvasText(*box))
         << qMakePair(QStringLiteral("status"), box->status.value_or(QString()))
         << qMakePair(QStringLiteral("insertdate"), utcText(box->insertDate))
         << qMakePair(QStringLiteral("moditydate"), utcText(box->modifyDate))
         << qMakePair(QStringLiteral("del_yn"), box->delYn);
  auto calling = callEndpoint(*this, endpoint, std::move(fields), firstOfReply(endpoint.name));
  std::optional<Json> stored = co_await calling;
  co_return stored;
}

QCoro::Task<std::optional<Json>> HttpBoxHelper::setBoxMessage(BoxMainPtr box,
                                                              std::optional<QList<Json>> formItems) {
  const Endpoint endpoint{QStringLiteral("setBoxMessage"), Path::setboxmessage};
  if (!box) co_return std::nullopt;
  // Whether formItems is present decides the type, not whether it has entries. Without it the form
  // says BOXMESSAGE and formboxresponse is empty; with an empty list the box's own type goes out
  // and formboxresponse holds the JSON text of that list. The box object itself keeps its type
  // either way.
  FormFields fields = boxHead(*box, formItems ? box->type : kPlainBoxMessageType);
  // Unlike saveBox(), this form carries properties, receivers and the sender's own form answer,
  // and no dates.
  fields << qMakePair(QStringLiteral("properties"), QString::fromStdString(box->propertiesText()))
         << qMakePair(QStringLiteral("contents"), text(box::model::box_json::json(box->contents)))
         << qMakePair(QStringLiteral("options"), text(box::model::box_json::json(box->options)))
         << qMakePair(QStringLiteral("canvas"), canvasText(*box))
         << qMakePair(QStringLiteral("status"), box->status.value_or(QString()))
         << qMakePair(QStringLiteral("del_yn"), box->delYn)
         << qMakePair(QStringLiteral("receivers"), text(receiverCodes(*box)))
         << qMakePair(QStringLiteral("formboxresponse"),
                      formItems ? text(box::model::box_json::json(*formItems)) : QString());
  auto calling = callEndpoint(*this, endpoint, std::move(fields), firstOfReply(endpoint.name));
  std::optional<Json> stored = co_await calling;
  co_return stored;
}

QCoro::Task<std::optional<Json>> HttpBoxHelper::updateBox(QList<BoxMainPtr> boxes, QString key,
                                                          QString value) {
  // Read once before the loop, so all entries of one call name the same editor.
  const std::string editor = signedInUserCode().toStdString();
  Json entries = Json::array();
  for (const BoxMainPtr& box : std::as_const(boxes)) {
    // Null boxes are dropped without a log line. If none remains, an empty array is still posted.
    if (!box) continue;
    Json res = Json::object();
    res["editor"] = editor;
    res["boxcode"] = box->boxCode.toStdString();
    res["groupcode"] = box->groupCode.toStdString();
    res["usercode"] = box->userCode.toStdString();
    // Set after the fixed fields, so a key equal to one of them replaces its value: key "usercode"
    // would overwrite the box's user code. The value is always sent as a JSON string, so "1" stays
    // text and does not become a number.
    res[key.toStdString()] = value.toStdString();
    entries.push_back(changeEntry(std::move(res)));
  }
  auto posting = postChanges(*this, QString::fromLatin1(Path::updatebox), QStringLiteral("updateBox"),
                             std::move(entries));
  std::optional<Json> answer = co_await posting;
  co_return answer;
}

QCoro::Task<std::optional<Json>> HttpBoxHelper::saveBoxResponse(BoxUserResponsePtr response) {
  const Endpoint endpoint{QStringLiteral("saveBoxResponse"), Path::setboxresponse};
  if (!response) co_return std::nullopt;
  // An answer is sent only under an existing code; this function does not make one. The refusal is
  // logged, while a null response above returns silently.
  if (response->resCode.isEmpty()) {
    tixoDebugPrint(QStringLiteral("ERROR: 박스 응답의 코드가 존재하지 않습니다. responseCode: ") +
                   response->resCode);
    co_return std::nullopt;
  }
  // Just the response itself needs turning into JSON text; the other members are already strings
  // and go out as they are.
  const FormFields fields{
      {QStringLiteral("rescode"), response->resCode},
      {QStringLiteral("boxcode"), response->boxCode},
      {QStringLiteral("groupcode"), response->groupCode},
      {QStringLiteral("usercode"), response->userCode},
      {QStringLiteral("response"), text(box::model::box_json::json(response->response))},
      {QStringLiteral("tcomment"), response->tComment},
      {QStringLiteral("status"), response->status},
      {QStringLiteral("del_yn"), response->delYn},
  };
  auto calling = callEndpoint(*this, endpoint, std::move(fields), firstOfReply(endpoint.name));
  std::optional<Json> stored = co_await calling;
  co_return stored;
}

QCoro::Task<std::optional<Json>> HttpBoxHelper::updateUserBoxResponses(QList<BoxUserResponsePtr> responses,
                                                                       QString key, QString value) {
  const std::string editor = signedInUserCode().toStdString();
  Json entries = Json::array();
  for (const BoxUserResponsePtr& r : std::as_const(responses)) {
    if (!r) continue;
    Json res = Json::object();
    res["editor"] = editor;
    // Each entry names one answer by its rescode, next to the box, sender, group and user it
    // belongs to. One call gives all listed answers the same key and value.
    res["rescode"] = r->resCode.toStdString();
    res["boxcode"] = r->boxCode.toStdString();
    res["sendercode"] = r->senderCode.toStdString();
    res["groupcode"] = r->groupCode.toStdString();
    res["usercode"] = r->userCode.toStdString();
    // As in updateBox(), a key that matches a field above replaces it.
    res[key.toStdString()] = value.toStdString();
    entries.push_back(changeEntry(std::move(res)));
  }
  auto posting = postChanges(*this, QString::fromLatin1(Path::updateuserboxresponses),
                             QStringLiteral("updateUserBoxResponses"), std::move(entries));
  std::optional<Json> answer = co_await posting;
  // Logged only when an answer came back; the caller gets the same value, or none.
  if (answer) tixoDebugPrint(QStringLiteral(" apiUpdateUserBoxResponses ") + mapTextForm(*answer));
  co_return answer;
}

}  // namespace tixo::api
