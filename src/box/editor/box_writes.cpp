/*
 * Sends box and answer writes to the server and tells the people concerned through a task message.
 * Each write goes through guarded(), which turns an exception into an empty result, and a task is
 * sent only after the write succeeded. Field updates additionally pass updateAccepted(), since a
 * reply can still carry a refusal. Sending tasks and refreshing the pools go through two
 * replaceable functions, which fall back to the socket service and the pool sync when none is set.
 */
#include "box/editor/box_writes.h"

#include "api/http_box_helper.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/text_helpers.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "socket/veko_socketservice_provider.h"
#include "state/model_box_sync.h"

#include <exception>
#include <utility>

namespace tixo::box::box_write_hooks {

namespace {

// A function-local static exists from the first call, so the hook can be set at any point of
// start-up. Returning a reference lets the setter and the caller share one slot.
SendBoxTaskFn& sendSlot() {
  static SendBoxTaskFn fn;
  return fn;
}

RefreshBoxPoolsFn& refreshSlot() {
  static RefreshBoxPoolsFn fn;
  return fn;
}

}  // namespace

void setSendBoxTask(SendBoxTaskFn fn) { sendSlot() = std::move(fn); }
void setRefreshBoxPools(RefreshBoxPoolsFn fn) { refreshSlot() = std::move(fn); }

// The list is taken by reference and may grow during the call, so callers pass either the box's
// own list or a local copy, depending on whether the additions should stay.
void sendBoxTask(QStringList& receivers, const tixo::Json& data) {
  if (const SendBoxTaskFn& fn = sendSlot()) {
    fn(receivers, data);
    return;
  }
  // The sender joins the caller's list before the call first suspends.
  tixo::detach(VEKO_SOCKETSERVICE_PROVIDER::instance().sendTaskSignal(
                   models::model_hooks::loggedInUser(), receivers, data, model::model_box_main::kBoxTaskCode),
               QStringLiteral("sendTaskSignal BOXMESSAGE"));
}

QCoro::Task<> refreshBoxPools(QString groupcode, QString usercode) {
  if (const RefreshBoxPoolsFn& fn = refreshSlot()) {
    auto refreshing = fn(std::move(groupcode), std::move(usercode));
    co_await refreshing;
    co_return;
  }
  auto syncing = model::model_box_main::updateBoxPool(std::move(groupcode), std::move(usercode));
  co_await syncing;
}

}  // namespace tixo::box::box_write_hooks

namespace tixo::box::model::model_box_main {

namespace {

using tixo::Json;
using tixo::api::HttpBoxHelper;

// Marks an unfilled slot in the approval and forward sequences; filledSlots() leaves it out.
const QString kUndefined = QStringLiteral("UNDEFINED");

// A box without a status sends JSON null, so the field is present in every task that uses this
// helper.
Json statusValue(const std::optional<QString>& status) {
  return status ? Json(status->toStdString()) : Json();
}

// A reply that is not an object, such as an array, gives an empty code.
QString replyCode(const Json& reply) {
  return reply.is_object() ? tixo::valueText(reply, "code") : QString();
}

void appendMissing(QStringList& list, const QString& code) {
  if (!list.contains(code)) list.append(code);
}

QString newTemporaryCode() {
  return kTemporaryBoxCodePrefix +
         QString::number(foundation::lib_veko_data_foundation::generateRandomCode());
}

// The box an answer belongs to: its link, else the pooled box of its code.
BoxMainPtr parentOf(const BoxUserResponsePtr& answer) {
  if (BoxMainPtr linked = answer->parentBox()) return linked;
  return answer->getParent();
}

// A copy of the box's receivers with the owner appended when missing.
QStringList receiversWithOwner(const BoxMain& box) {
  // Works on a copy, so the box's own receivers stay unchanged, unlike in the save functions,
  // which append the owner to the box itself.
  QStringList out = box.receivers.userCodeList;
  appendMissing(out, box.userCode);
  return out;
}

// Keeps the first occurrence and the order: A, B, A becomes A, B.
QStringList distinct(const QStringList& codes) {
  QStringList out;
  for (const QString& c : codes) appendMissing(out, c);
  return out;
}

// The filled slots of the approval and forward sequences, in that order.
QStringList filledSlots(const BoxMain& box) {
  // Approval {u1, UNDEFINED} and forward {u2} give {u1, u2}. Someone in both sequences appears
  // twice, so callers that need single entries pass the result through distinct().
  QStringList out;
  for (const QString& c : box.approvalSequence)
    if (c != kUndefined) out << c;
  for (const QString& c : box.forwardSequence)
    if (c != kUndefined) out << c;
  return out;
}

// Runs a write of the box client; a 200 answer of the wrong shape is a
// failed write like any other.
template <typename Call>
QCoro::Task<std::optional<Json>> guarded(QString name, Call call) {
  // The call is made inside the try, so an exception thrown while starting the request is caught
  // as well as one thrown during the wait. The callables capture their caller's locals by
  // reference, so the caller must await the result before it returns.
  try {
    auto writing = call();
    std::optional<Json> reply = co_await writing;
    co_return reply;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("ERROR: ") + name + QStringLiteral("() ") + QString::fromUtf8(e.what()));
    co_return std::nullopt;
  }
}

// Common path of the box field updates: write, check, change the local box, then announce. Returns
// false without a task when the box is null or the write was refused.
QCoro::Task<bool> updateBoxField(BoxMainPtr box, QString key, QString value,
                                 std::function<void()> localChange, Json data, QStringList extraReceivers,
                                 bool distinctReceivers) {
  if (!box) co_return false;
  // Key and value are copied into the call because the key is needed again for the message below.
  auto updating = updateBox({box}, key, value);
  const std::optional<Json> answer = co_await updating;
  if (!updateAccepted(answer)) {
    tixoDebugPrint(QStringLiteral("updateBox() refused: ") + key + QStringLiteral(" of box ") + box->boxCode);
    co_return false;
  }
  // Runs only after acceptance, so a refused write leaves the local box as it was. An empty
  // function means that there is nothing to change here.
  if (localChange) localChange();
  QStringList receivers = receiversWithOwner(*box);
  receivers << extraReceivers;
  if (distinctReceivers) receivers = distinct(receivers);
  box_write_hooks::sendBoxTask(receivers, data);
  co_return true;
}

// The answer writes' common part: the write, then (accepted) the task to
// the parent box's receivers and owner.
QCoro::Task<bool> writeAnswerField(BoxUserResponsePtr answer, QString key, QString value,
                                   std::optional<Json> announce) {
  if (!answer) co_return false;
  auto writing = updateUserBoxResponses({answer}, key, value);
  const std::optional<Json> reply = co_await writing;
  if (!updateAccepted(reply)) {
    tixoDebugPrint(QStringLiteral("updateUserBoxResponses() refused: ") + key +
                   QStringLiteral(" of answer ") + answer->resCode);
    co_return false;
  }
  // Without an announcement the write alone is the result. A missing parent box also gives true,
  // because the server has already accepted the value and only the receivers are unknown.
  if (!announce) co_return true;
  const BoxMainPtr box = parentOf(answer);
  if (!box) co_return true;
  QStringList receivers = receiversWithOwner(*box);
  box_write_hooks::sendBoxTask(receivers, *announce);
  co_return true;
}

}  // namespace

// Decides whether an update reply means success. No reply is a failure, and a reply that is not an
// array is accepted. In an array, one textual result other than "updated" refuses the whole:
// [{"result":"updated"},{"result":"error"}] gives false, while an empty array or entries without a
// textual result give true.
bool updateAccepted(const std::optional<Json>& answer) {
  if (!answer) return false;
  if (!answer->is_array()) return true;
  for (const Json& entry : *answer) {
    if (!entry.is_object()) continue;
    const auto result = entry.find("result");
    if (result != entry.end() && result->is_string() && result->get<std::string>() != "updated") return false;
  }
  return true;
}

QCoro::Task<std::optional<Json>> saveBoxDocument(BoxMainPtr box) {
  if (!box) co_return std::nullopt;
  // The announcement names the box as it was sent: a first save still
  // carries its temporary code here.
  const QString sentCode = box->boxCode;
  HttpBoxHelper client;
  auto saving = guarded(QStringLiteral("saveBox"), [&] { return client.saveBox(box); });
  std::optional<Json> reply = co_await saving;
  if (!reply) co_return std::nullopt;
  // The owner is added to the box's own list, and only after a successful save, so that the owner
  // receives the task too.
  appendMissing(box->receivers.userCodeList, box->userCode);
  Json data = Json::object();
  data["method"] = "STATUS";
  data["boxcode"] = sentCode.toStdString();
  data["status"] = statusValue(box->status);
  box_write_hooks::sendBoxTask(box->receivers.userCodeList, data);
  co_return reply;
}

// Sends the box as a message and announces it, following the same steps as saveBoxDocument().
QCoro::Task<std::optional<Json>> sendBoxMessage(BoxMainPtr box, std::optional<QList<Json>> boxFormData) {
  if (!box) co_return std::nullopt;
  HttpBoxHelper client;
  auto sending = guarded(QStringLiteral("setBoxMessage"),
                         [&] { return client.setBoxMessage(box, std::move(boxFormData)); });
  std::optional<Json> reply = co_await sending;
  if (!reply) co_return std::nullopt;
  appendMissing(box->receivers.userCodeList, box->userCode);
  Json data = Json::object();
  data["method"] = "NEW_BOXMESSAGE";
  // Here the code comes from the server's reply, whereas saveBoxDocument() announces the code that
  // was sent.
  data["boxcode"] = replyCode(*reply).toStdString();
  data["status"] = statusValue(box->status);
  box_write_hooks::sendBoxTask(box->receivers.userCodeList, data);
  co_return reply;
}

namespace {

// Builds the task for a saved answer. The status in it is the parent box's, while the answer
// itself is named by the code in the server's reply.
Json answerTaskData(const BoxMain& parent, const Json& reply) {
  Json data = Json::object();
  data["method"] = "STATUS";
  data["boxcode"] = parent.boxCode.toStdString();
  data["responscode"] = replyCode(reply).toStdString();
  data["status"] = statusValue(parent.status);
  return data;
}

}  // namespace

QCoro::Task<std::optional<Json>> saveBoxResponse(BoxUserResponsePtr answer) {
  if (!answer) co_return std::nullopt;
  HttpBoxHelper client;
  auto saving = guarded(QStringLiteral("saveBoxResponse"), [&] { return client.saveBoxResponse(answer); });
  std::optional<Json> reply = co_await saving;
  if (!reply) co_return std::nullopt;
  const BoxMainPtr parent = parentOf(answer);
  // The answer is already stored at this point, so the reply is returned even though there is
  // nobody to notify.
  if (!parent) co_return reply;
  appendMissing(parent->receivers.userCodeList, parent->userCode);
  box_write_hooks::sendBoxTask(parent->receivers.userCodeList, answerTaskData(*parent, *reply));
  co_return reply;
}

// Creates an answer for the given user in the name of the logged-in user, saves it and announces
// it to the box's receivers.
QCoro::Task<std::optional<Json>> addBoxResponse(QString groupcode, QString boxcode, QString usercode) {
  const UserPtr me = models::model_hooks::loggedInUser();
  BoxUserResponsePtr answer =
      BoxUserResponse::reset(newTemporaryCode(), groupcode, me->userCode, usercode, boxcode);
  HttpBoxHelper client;
  auto saving = guarded(QStringLiteral("saveBoxResponse"), [&] { return client.saveBoxResponse(answer); });
  std::optional<Json> reply = co_await saving;
  if (!reply) co_return std::nullopt;
  const BoxMainPtr parent = answer->getParent();
  if (!parent) co_return reply;
  // A reference, so the owner, the answering user and the sender stay in the parent box's
  // receivers.
  QStringList& list = parent->receivers.userCodeList;
  appendMissing(list, parent->userCode);
  appendMissing(list, usercode);
  appendMissing(list, me->userCode);
  if (parent->hasApproval) list << filledSlots(*parent);
  // The sequences may name people already in the list; the task goes to a copy with each code
  // once.
  QStringList receivers = distinct(list);
  box_write_hooks::sendBoxTask(receivers, answerTaskData(*parent, *reply));
  co_return reply;
}

// Writes one field of the given boxes and then refreshes the pools of the logged-in user. The
// result is the server's raw reply, which callers judge with updateAccepted().
QCoro::Task<std::optional<Json>> updateBox(QList<BoxMainPtr> boxes, QString key, QString value) {
  HttpBoxHelper client;
  auto updating = guarded(QStringLiteral("updateBox"), [&] {
    return client.updateBox(std::move(boxes), std::move(key), std::move(value));
  });
  std::optional<Json> answer = co_await updating;
  // The pools learn what the server holds now, whatever it answered.
  const UserPtr me = models::model_hooks::loggedInUser();
  // The refresh has its own try so that its failure is only logged and the write's reply still
  // reaches the caller.
  try {
    auto refreshing = box_write_hooks::refreshBoxPools(me->groupCode, me->userCode);
    co_await refreshing;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("updateBox() pool refresh: ") + QString::fromUtf8(e.what()));
  }
  co_return answer;
}

// Counterpart of updateBox() for answers; it does not refresh the pools.
QCoro::Task<std::optional<Json>> updateUserBoxResponses(QList<BoxUserResponsePtr> answers, QString key,
                                                        QString value) {
  HttpBoxHelper client;
  auto updating = guarded(QStringLiteral("updateUserBoxResponses"), [&] {
    return client.updateUserBoxResponses(std::move(answers), std::move(key), std::move(value));
  });
  std::optional<Json> answer = co_await updating;
  co_return answer;
}

QCoro::Task<bool> updateDel_yn(BoxMainPtr box) {
  Json data = Json::object();
  data["method"] = "DEL_YN";
  data["del_yn"] = "Y";
  // The plain pointer stays valid because this coroutine holds the box until the update is done.
  // For a null box the lambda never runs, as updateBoxField() returns false first.
  BoxMain* target = box.get();
  auto updating = updateBoxField(
      box, QStringLiteral("del_yn"), QStringLiteral("Y"), [target] { target->delYn = QStringLiteral("Y"); },
      std::move(data), {}, false);
  const bool done = co_await updating;
  co_return done;
}

QCoro::Task<bool> updateType(BoxMainPtr box, QString type) {
  Json data = Json::object();
  data["method"] = "TYPE";
  data["type"] = type.toStdString();
  // The lambda captures the type by value, because it runs only after the server has replied.
  BoxMain* target = box.get();
  auto updating = updateBoxField(
      box, QStringLiteral("type"), type, [target, type] { target->type = type; }, std::move(data), {}, false);
  const bool done = co_await updating;
  co_return done;
}

QCoro::Task<bool> updateStatusCode(BoxMainPtr box, QString status) {
  Json data = Json::object();
  data["method"] = "STATUS";
  data["status"] = status.toStdString();
  BoxMain* target = box.get();
  auto updating = updateBoxField(
      box, QStringLiteral("status"), status, [target, status] { target->status = status; }, std::move(data),
      {}, false);
  const bool done = co_await updating;
  co_return done;
}

QCoro::Task<bool> updateApprovalProperties(BoxMainPtr box, QString propertiesText) {
  // Checked here as well as in updateBoxField(), because filledSlots() below dereferences the box
  // before that check is reached.
  if (!box) co_return false;
  Json data = Json::object();
  data["method"] = "PROPERTIES";
  // The text is wrapped as a JSON string and written out once more, so {"a":1} travels with outer
  // quotes and escaped inner ones, while the server write gets the plain text.
  data["options"] = tixo::jsonText(Json(propertiesText.toStdString()));
  // The approvers are added as receivers, with duplicates removed because an approver may already
  // be a receiver or the owner.
  auto updating = updateBoxField(box, QStringLiteral("properties"), propertiesText, {}, std::move(data),
                                 filledSlots(*box), true);
  const bool done = co_await updating;
  co_return done;
}

// Copies a box by way of its stored form, so the copy shares no record with the original. It gets
// a temporary code, the type PRIVATE and a marked title: "Trip" becomes "Trip_사본".
BoxMainPtr duplicate(const BoxMainPtr& box) {
  if (!box) return {};
  Json stored = box->toJson();
  stored["boxcode"] = newTemporaryCode().toStdString();
  stored["type"] = "PRIVATE";
  stored["title"] = (box->title + QStringLiteral("_사본")).toStdString();
  BoxMainPtr copy = BoxMain::fromJson(stored);
  // The save runs on its own and the copy is returned without waiting, so the copy may still carry
  // its temporary code and a failed save is not reported to the caller.
  tixo::detach(saveBoxDocument(copy), QStringLiteral("duplicate() saveBoxDocument"));
  return copy;
}

// The answer's form of the status update. It writes and announces the new status but does not set
// it on the answer object.
QCoro::Task<bool> updateStatusCode(BoxUserResponsePtr answer, QString status) {
  Json data = Json::object();
  data["method"] = "STATUS";
  data["status"] = status.toStdString();
  auto writing = writeAnswerField(std::move(answer), QStringLiteral("status"), status, std::move(data));
  const bool done = co_await writing;
  co_return done;
}

QCoro::Task<bool> updateSketch(BoxUserResponsePtr answer, QList<Json> sketch) {
  Json list = Json::array();
  for (Json& entry : sketch) list.push_back(std::move(entry));
  // The server write and the task carry the same text, the whole list as one JSON array; an empty
  // sketch is sent as an empty array.
  const QString text = QString::fromStdString(tixo::jsonText(list));
  Json data = Json::object();
  data["method"] = "UPDATE";
  data["sketch"] = text.toStdString();
  auto writing = writeAnswerField(std::move(answer), QStringLiteral("sketch"), text, std::move(data));
  const bool done = co_await writing;
  co_return done;
}

QCoro::Task<bool> updateTComment(BoxUserResponsePtr answer, QString text) {
  if (!answer) co_return false;
  // No announcement is passed, so a comment is stored without a task to the receivers. The answer
  // is copied rather than moved because it is used again below.
  auto writing = writeAnswerField(answer, QStringLiteral("tcomment"), text, std::nullopt);
  const bool done = co_await writing;
  if (!answer->parentBox()) answer->getParent();
  // The local comment changes only once the server has accepted the write.
  if (done) answer->tComment = text;
  co_return done;
}

}  // namespace tixo::box::model::model_box_main
