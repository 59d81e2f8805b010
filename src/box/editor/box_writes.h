#pragma once
// The writes of boxes and box answers to the server, and their announcements
// to the other clients: saving a document, sending a box message, saving an
// answer, creating the next approver's empty answer, the field updates of a
// box (deletion mark, type, status, approval properties), the copy of a box,
// and the field writes of an answer (status, sketches, teacher comment).
//
// Each write makes a new HttpBoxHelper for its request. A write the server
// accepted is announced with the socket task "BOXMESSAGE" (data keyed by
// "method", first), started without waiting; the task's receivers are the
// box's receiver user codes with the box owner appended when missing (the
// socket service appends the sender). For a save and a send the list is the
// box's own list, so the owner and the sender stay in the box's receivers
// afterwards and travel with its later writes.
//
// A refused or failed write changes nothing here and announces nothing: the
// result says so (none, or false for the field writes), and the box client
// has logged the failure. Field updates of a box refresh the box pools from
// the server whatever the answer.

#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"
#include "foundation/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tixo::box::box_write_hooks {

// VEKO_SOCKETSERVICE_PROVIDER.sendTaskSignal(logged-in user, receivers, data,
// "BOXMESSAGE"), started without waiting. The receiver list is the caller's
// own: the sender's code is appended to it before this returns. Tests
// install a recorder; an empty function restores the socket service.
using SendBoxTaskFn = std::function<void(QStringList& receivers, const tixo::Json& data)>;
void setSendBoxTask(SendBoxTaskFn fn);
void sendBoxTask(QStringList& receivers, const tixo::Json& data);

// model_box_main.updateBoxPool(group, user) as the field updates run it.
// Tests may install a double; an empty function restores the real sync.
using RefreshBoxPoolsFn = std::function<QCoro::Task<>(QString groupcode, QString usercode)>;
void setRefreshBoxPools(RefreshBoxPoolsFn fn);

}  // namespace tixo::box::box_write_hooks

namespace tixo::box::model::model_box_main {

// The task code every box announcement carries.
inline const QString kBoxTaskCode = QStringLiteral("BOXMESSAGE");

// "savebox"; with a reply announces {"method": "STATUS", "boxcode": the code
// the box had when it was sent, "status"}. The reply ({code, tempcode}) or
// none.
QCoro::Task<std::optional<tixo::Json>> saveBoxDocument(BoxMainPtr box);
// "setboxmessage" (the type "BOXMESSAGE" without form data, the box's own
// type with it); announces {"method": "NEW_BOXMESSAGE", "boxcode": the
// reply's code, "status"}.
QCoro::Task<std::optional<tixo::Json>> sendBoxMessage(
    BoxMainPtr box, std::optional<QList<tixo::Json>> boxFormData = std::nullopt);
// "setboxresponse"; announces {"method": "STATUS", "boxcode": the parent
// box's code, "responscode": the reply's code, "status": the parent box's
// status} to the parent box's receivers, nothing when the parent box is
// neither linked nor held.
QCoro::Task<std::optional<tixo::Json>> saveBoxResponse(BoxUserResponsePtr answer);
// Stores an empty answer of usercode to the box (the next approver's) and
// announces it like saveBoxResponse to the parent's receivers, its owner,
// that user, the sender and its filled approval and forward slots, each
// code once. The new answer is not pooled here; the next sync brings it.
QCoro::Task<std::optional<tixo::Json>> addBoxResponse(QString groupcode, QString boxcode, QString usercode);
// "updatebox" of one field of the boxes, then (whatever the answer) the box
// pools' sync for the logged-in user. The decoded answer or none.
QCoro::Task<std::optional<tixo::Json>> updateBox(QList<BoxMainPtr> boxes, QString key, QString value);
// "updateuserboxresponses" of one field of the answers; no sync, no task.
QCoro::Task<std::optional<tixo::Json>> updateUserBoxResponses(QList<BoxUserResponsePtr> answers, QString key,
                                                              QString value);

// Whether an update answer accepted every entry: an answer that is there
// and lists no entry whose "result" is other than "updated".
bool updateAccepted(const std::optional<tixo::Json>& answer);

// --- field updates of a box: true once the server accepted the change, the
// local field changed and the task went out; false (nothing changed,
// nothing announced) otherwise ---
// del_yn "Y"; task {"method": "DEL_YN", "del_yn": "Y"}.
QCoro::Task<bool> updateDel_yn(BoxMainPtr box);
// task {"method": "TYPE", "type"}.
QCoro::Task<bool> updateType(BoxMainPtr box, QString type);
// task {"method": "STATUS", "status"}.
QCoro::Task<bool> updateStatusCode(BoxMainPtr box, QString status);
// The caller has changed the approval sequence in place and passes the
// "properties" text of toJson; task {"method": "PROPERTIES", "options": the
// text as a JSON string literal} also to the filled approval and forward
// slots, each code once.
QCoro::Task<bool> updateApprovalProperties(BoxMainPtr box, QString propertiesText);

// A copy of the box: a temporary code, the type "PRIVATE" and the title
// followed by "_사본"; saved with saveBoxDocument without waiting. The copy.
BoxMainPtr duplicate(const BoxMainPtr& box);

// --- field writes of an answer (the record's own field is the caller's,
// except the teacher comment) ---
// task {"method": "STATUS", "status"} to the parent box's receivers and
// owner; none when the box is not found.
QCoro::Task<bool> updateStatusCode(BoxUserResponsePtr answer, QString status);
// The answer's sketch list, as its JSON text; task {"method": "UPDATE",
// "sketch": the same text}.
QCoro::Task<bool> updateSketch(BoxUserResponsePtr answer, QList<tixo::Json> sketch);
// Sets tComment once the server stored it; no task.
QCoro::Task<bool> updateTComment(BoxUserResponsePtr answer, QString text);

}  // namespace tixo::box::model::model_box_main
