// The approval workflow of the response check screen: the approver's step
// ("승인"), the rejection ("반려"), the next-approver picker's report and
// the notices in the support user's name.
//
// A step writes in a fixed order, each write waiting for the one before:
// the owner's answer (the whole document with every signature), the
// approver's own answer (his signature, "DONE"), the box status, the next
// approver's empty answer, the grown sequence in the box's properties, then
// the notice; the box and its answers are fetched again and the pools
// synchronised. The slot is checked before anything is written, and a
// refused write of the signatures or of the next approver's answer stops
// what would build on it, so no notice ever announces a step the server
// did not take.

#include "box/check/approval_rules.h"
#include "box/check/check_hooks.h"
#include "box/check/response_check_state.h"
#include "box/editor/box_writes.h"

#include "api/http_box_helper.h"
#include "foundation/async.h"
#include "foundation/checked_number.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "models/model_group.h"
#include "models/model_room_main.h"
#include "models/model_user_hooks.h"
#include "models/model_veko_chat_data.h"
#include "socket/chat_send_guard.h"
#include "socket/message_record.h"
#include "state/admin_central_provider.h"
#include "state/socket_hooks.h"
#include "state/veko_interface_provider.h"

#include <QPointer>

#include <exception>

using namespace tixo::box::box_approval;

namespace {

// A missing room can come as an empty code or as the texts "0" and "null"; all three mean that
// nothing can be delivered.
bool usableRoom(const QString& code) {
  return !code.isEmpty() && code != QLatin1String("0") && code != QLatin1String("null");
}

// The approval item's slots in sequence order, from the box holder's items.
QList<MovableBoxDataPtr> approvalSlots(BOX_INTERFACE_PROVIDER& holder) {
  // Without an approval item the list is empty, so any order fails the range check in approveSteps
  // and ends in the missing signature dialog.
  const MovableBoxDataPtr node = holder.getApprovalNode();
  return node ? holder.getChildrens(node->index) : QList<MovableBoxDataPtr>{};
}

// Gives the group type as a number for completionRecipients. A group that is not found gives no
// value, which that function treats as no school.
std::optional<int> groupTypePosition(const QString& groupcode) {
  const QList<GroupMainPtr> groups = VEKO_INTERFACE_INSTANCE().getUserGroup(groupcode);
  if (groups.isEmpty() || !groups.first()) return std::nullopt;
  return int(groups.first()->type);
}

}  // namespace

// --- the picker ---

void _LayoutBoxResponseCheckViewState::onApprovalTargetSelected(const tixo::Json& result) {
  // A null report leaves the earlier selection standing.
  if (result.is_null() || !ADCP) return;
  // A report without a proper "usercodes" array still replaces the selection, with an empty list
  // of users.
  tixo::Json codes = tixo::Json::array();
  if (result.is_object() && result.contains("usercodes") && result.at("usercodes").is_array())
    codes = result.at("usercodes");
  tixo::Json entry = tixo::Json::object();
  entry["groupcode"] = signedIn().groupCode.toStdString();
  entry["roomcode"] = nullptr;
  entry["checked"] = false;
  entry["userlist"] = codes;
  // Assigned, not appended, so one selection at most is held. approveSteps reads it back through
  // getCurrentBoxReciversObject with the same group code.
  ADCP->currentSelectionRTreeNodes = {entry};
  tixo::Json all = tixo::Json::array({entry});
  tixoDebugPrint(QStringLiteral("ADCP.currentSelectionRTreeNodes: ") +
                 QString::fromStdString(tixo::jsonText(all)));
  Q_EMIT changed();
}

// Open positions hold the placeholder kUndefined, which is no user and is left out. Codes may
// repeat, for example when the signed-in user also owns the box.
QStringList _LayoutBoxResponseCheckViewState::approvalPickerExcludedCodes() const {
  QStringList out;
  const BoxMainPtr& box = params_.boxMain;
  if (box) {
    for (const QString& code : box->approvalSequence)
      if (code != kUndefined) out << code;
    out << box->userCode;
  }
  out << signedIn().userCode;
  return out;
}

int _LayoutBoxResponseCheckViewState::approvalSlotOnTurn() const {
  const BoxMainPtr& box = params_.boxMain;
  // -1 stands for no slot: it is not the user's turn, or the approval information has not been
  // derived.
  if (!isMyApprovalTurn || !box || !box->approvalInfo) return -1;
  // An order beyond int names no slot.
  return tixo::checkedInt(box->approvalInfo->approval_order).value_or(-1);
}

bool _LayoutBoxResponseCheckViewState::showsNextApproverHandle() const {
  const BoxMainPtr& box = params_.boxMain;
  // The handle is offered only while the next position is open. kNone, which marks the last
  // approver, and an already known code both rule it out.
  if (!box || !box->hasApproval || !isMyApprovalTurn || nextApproverCode != kUndefined || !box->approvalInfo)
    return false;
  const ApprovalInfo& info = *box->approvalInfo;
  // A missing code falls back to "-1", so it does not match an ordinary user code.
  return info.approval_order_usercode.value_or(QStringLiteral("-1")) == signedIn().userCode &&
         info.approval_status == QLatin1String("WORKING");
}

bool _LayoutBoxResponseCheckViewState::showsApprovalTargetPanel() const {
  // The flag holds just the user's toggle; the other two conditions hide the panel without
  // changing it.
  return isMyApprovalTurn && nextApproverCode == kUndefined && showApprovalTargetPanel;
}

void _LayoutBoxResponseCheckViewState::toggleApprovalTargetPanel() {
  showApprovalTargetPanel = !showApprovalTargetPanel;
  Q_EMIT changed();
}

// --- the approval step ---

QCoro::Task<> _LayoutBoxResponseCheckViewState::approve_done() {
  // A second tap while a step is running ends here, so the step's writes cannot run twice side by
  // side.
  if (isProcessing) co_return;
  // Taken before the first wait: the screen may be closed during any co_await, and no member may
  // be touched after one until this pointer has been checked.
  QPointer<_LayoutBoxResponseCheckViewState> self(this);
  isProcessing = true;
  Q_EMIT changed();
  // An exception must not get past this point, or finishApprovalStep would be skipped and
  // isProcessing would stay set, blocking every later attempt.
  try {
    auto stepping = approveSteps();
    co_await stepping;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("approve_done() ") + QString::fromUtf8(e.what()));
  }
  if (!self) co_return;
  // Reached as well when approveSteps stopped early, so the buttons come free again after a dialog
  // or a refused write.
  finishApprovalStep(QStringLiteral("APPROVE_DONE()"));
  tixoDebugPrint(QStringLiteral("승인 프로세스.2"));
}

void _LayoutBoxResponseCheckViewState::finishApprovalStep(const QString& description) {
  const User me = signedIn();
  // The lambda takes its values as parameters, not captures. The coroutine frame keeps copies of
  // parameters, while captures live in the lambda object, which is gone at the end of this
  // statement, before the synchronisation has finished.
  tixo::detach(
      [](QString g, QString u, QString d) -> QCoro::Task<> {
        auto syncing = tixo::box::box_check_hooks::syncBoxPools(g, u, d);
        co_await syncing;
      }(me.groupCode, me.userCode, description),
      QStringLiteral("approval pool sync"));
  // Does not wait for the synchronisation started above; the screen is released while that still
  // runs.
  isProcessing = false;
  Q_EMIT changed();
}

// Carries out one approval from the checks to the refreshed box. Every return up to and including
// the approver's own answer leaves the turn fields untouched, so the user can try again; they are
// reset only at the end.
QCoro::Task<> _LayoutBoxResponseCheckViewState::approveSteps() {
  QPointer<_LayoutBoxResponseCheckViewState> self(this);
  const User me = signedIn();
  // A shared pointer of its own keeps this box alive across the waits, even if the screen's
  // parameters change meanwhile.
  const BoxMainPtr box = params_.boxMain;
  if (!box) co_return;
  const QStringList picked =
      ADCP ? ADCP->getCurrentBoxReciversObject(me.groupCode).userCodeList : QStringList{};

  // The next approver must be known or picked.
  if (picked.isEmpty() && nextApproverCode == kUndefined) {
    // Detached, so the step ends at once and isProcessing is cleared while the dialog is still
    // open; the user can then pick somebody. The missing signature dialog further down is awaited
    // and holds the step until it closes.
    tixo::detach(tixo::box::box_check_hooks::alert(dialogContext_, kNoNextApproverText),
                 QStringLiteral("approval dialog"));
    co_return;
  }
  // The turn comes from the derived approval information.
  if (!box->approvalInfo) co_return;
  // A copy, because getApprovalInfo derives the box's own information anew near the end; the order
  // and sequence used here must stay those the step began with.
  const ApprovalInfo info = *box->approvalInfo;

  // The slot of the approver's position must carry his signature before
  // anything is written.
  const QList<MovableBoxDataPtr> approvalSlotList = approvalSlots(*BOX_INTERFACE);
  // The order counts from 0 and indexes the slots directly: with three slots, orders 0 to 2 pass
  // and 3 is refused. The range has to be tested before the slot is read.
  const qsizetype order = qsizetype(info.approval_order);
  if (order < 0 || order >= approvalSlotList.size() || !approvalSlotList[order] ||
      !isSigned(*approvalSlotList[order])) {
    auto asking = tixo::box::box_check_hooks::alert(dialogContext_, kNoSignatureText);
    co_await asking;
    co_return;
  }
  // An approver standing twice signs once.
  copyToOwnSlots(approvalSlotList, info.approval, me.userCode);

  // The owner's answer takes the whole document.
  QList<tixo::Json> entries;
  // Collected only after copyToOwnSlots, so that the signatures it placed in the approver's other
  // slots are part of the owner's answer. std::as_const keeps the loop from detaching the shared
  // list.
  for (const MovableBoxDataPtr& item : std::as_const(BOX_INTERFACE->boxes))
    if (item) entries << itemEntry(*item);
  box->getResponsesFromPool();
  const QList<BoxUserResponsePtr> ownerAnswers = box->getResponsesByUserCode(box->userCode);
  if (!ownerAnswers.isEmpty()) {
    const BoxUserResponsePtr owner = ownerAnswers.first();
    // The answer object is shared, so a refused save must put the old entries back; otherwise
    // memory would show signatures that the server does not have.
    const QList<tixo::Json> before = owner->response;
    owner->response = entries;
    auto saving = tixo::box::model::model_box_main::saveBoxResponse(owner);
    const std::optional<tixo::Json> saved = co_await saving;
    if (!self) co_return;
    if (!saved) {
      owner->response = before;
      tixoDebugPrint(QStringLiteral("approve_done() the owner's answer was not stored"));
      co_return;
    }
  }

  // The approver's own answer: his signature, done.
  const QList<BoxUserResponsePtr> mine = box->getResponsesByUserCode(me.userCode);
  if (mine.isEmpty()) co_return;
  const BoxUserResponsePtr answer = mine.first();
  // When the approver is also the owner, his answer already holds the whole document from the
  // write above; storing the signature alone would replace it.
  if (answer->userCode != box->userCode) {
    const QList<tixo::Json> before = answer->response;
    const QString beforeStatus = answer->status;
    // Replaces all entries of the approver's answer by one, taken from the slot of the current
    // turn.
    answer->response = {signatureEntry(me.userCode, *approvalSlotList[order])};
    answer->status = QStringLiteral("DONE");
    auto saving = tixo::box::model::model_box_main::saveBoxResponse(answer);
    const std::optional<tixo::Json> saved = co_await saving;
    if (!self) co_return;
    if (!saved) {
      // Both fields go back together, so that a refused save does not leave the answer marked
      // "DONE".
      answer->response = before;
      answer->status = beforeStatus;
      tixoDebugPrint(QStringLiteral("approve_done() the approver's answer was not stored"));
      co_return;
    }
  }

  // kNone means that nobody follows. Any other value, including the still open kUndefined, goes to
  // passOn.
  if (nextApproverCode == kNone) {
    // The last approver completes the box.
    auto approving = tixo::box::model::model_box_main::updateStatusCode(box, QStringLiteral("APPROVED"));
    const bool approved = co_await approving;
    if (!self) co_return;
    // The completion is announced only once the server has accepted the status.
    if (approved) {
      const QStringList to = completionRecipients(box->userCode, groupTypePosition(me.groupCode),
                                                  tixo::models::model_user::isTeacherCode(box->userCode),
                                                  info.approval, box->forwardSequence);
      auto telling = notifyByGuard(to, box->title + kCompletedSuffix);
      co_await telling;
      if (!self) co_return;
    }
  } else {
    auto passing = passOn(box, info, picked);
    co_await passing;
    if (!self) co_return;
  }

  // What the server holds now.
  auto refreshing = refreshBoxFromServer(box);
  co_await refreshing;
  if (!self) co_return;
  // The badge follows the approval state as it stands now.
  try {
    // Caught separately so that a failure here still lets the turn fields below be reset.
    box->getApprovalInfo();
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("approve_done() getApprovalInfo: ") + QString::fromUtf8(e.what()));
  }
  // Clearing the turn makes showsNextApproverHandle and showsApprovalTargetPanel return false;
  // approve_done then emits the change.
  isMyApprovalTurn = false;
  nextApproverCode = kUndefined;
  currentApproverCode = kUndefined;
  showApprovalTargetPanel = false;
}

// Hands the box to the next approver in one of three ways: a picked one gets an empty answer and a
// place in the sequence, the owner is only told, and a known approver without an answer gets one
// first. A known approver who already has an answer needs nothing here. The arguments are taken by
// value, so they last across the waits.
QCoro::Task<> _LayoutBoxResponseCheckViewState::passOn(BoxMainPtr box, ApprovalInfo info,
                                                       QStringList picked) {
  QPointer<_LayoutBoxResponseCheckViewState> self(this);
  auto working = tixo::box::model::model_box_main::updateStatusCode(box, QStringLiteral("WORKING"));
  co_await working;
  if (!self) co_return;
  const QString request = kRequestPrefix + box->title;
  if (nextApproverCode == kUndefined) {
    // approveSteps has made sure that something was picked when the next code is open, so the list
    // is not empty here.
    const QString next = picked.first();
    auto adding = tixo::box::model::model_box_main::addBoxResponse(box->groupCode, box->boxCode, next);
    const std::optional<tixo::Json> added = co_await adding;
    if (!self) co_return;
    // Without his answer the next approver could not sign: the sequence
    // stays as it was and nobody is told.
    if (!added) co_return;
    nextApproverCode = next;
    // The next position is padded for before it is written. With order 0 and a sequence of one
    // code, at is 1: one kUndefined is appended and then overwritten by the new code. Without the
    // padding the index would lie past the end.
    const qsizetype at = qsizetype(info.approval_order) + 1;
    while (box->approvalSequence.size() <= at) box->approvalSequence << kUndefined;
    box->approvalSequence[at] = next;
    // propertiesText() is called after the sequence has grown, so the stored properties include
    // the new approver.
    tixo::detach(tixo::box::model::model_box_main::updateApprovalProperties(
                     box, QString::fromStdString(box->propertiesText())),
                 QStringLiteral("updateApprovalProperties"));
    // The pick is used up; left in place, a later step would find it as its own selection.
    if (ADCP) ADCP->currentSelectionRTreeNodes.clear();
    auto telling = notifyByGuard({next}, request);
    co_await telling;
    if (!self) co_return;
    currentApproverCode = next;
  } else if (nextApproverCode == box->userCode) {
    // The owner needs no new answer, since approveSteps has just worked with his.
    auto telling = notifyByGuard({box->userCode}, request);
    co_await telling;
  } else if (box->getResponsesByUserCode(nextApproverCode).isEmpty()) {
    const QString next = nextApproverCode;
    auto adding = tixo::box::model::model_box_main::addBoxResponse(box->groupCode, box->boxCode, next);
    const std::optional<tixo::Json> added = co_await adding;
    // The notice goes out only when the answer exists, the same rule as for a picked approver.
    if (!self || !added) co_return;
    auto telling = notifyByGuard({next}, request);
    co_await telling;
  }
}

// Fetches the box and its answers and puts them into the holder's pool.
QCoro::Task<> _LayoutBoxResponseCheckViewState::refreshBoxFromServer(BoxMainPtr box) {
  QPointer<_LayoutBoxResponseCheckViewState> self(this);
  tixo::api::HttpBoxHelper client;
  auto fetching = client.getBoxByCode(box->boxCode, QString(), box->userCode);
  const QList<BoxMainPtr> got = co_await fetching;
  // An empty result, or a box whose delYn is anything but "N", leaves the pool as it is.
  if (!self || got.isEmpty() || !got.first() || got.first()->delYn != QLatin1String("N")) co_return;
  const BoxMainPtr fresh = got.first();
  // The answers are loaded before the box enters the pool, so it is not pooled without them.
  auto loading = fresh->getResponses(false, false);
  co_await loading;
  if (!self) co_return;
  BOX_INTERFACE->addUserBoxPool(fresh);
}

// --- the rejection ---

void _LayoutBoxResponseCheckViewState::approve_reject() {
  // The plain entry for the reject button; the work runs detached and the caller gets control back
  // at once.
  tixo::detach(approve_rejectAwaited(), QStringLiteral("approve_reject"));
}

QCoro::Task<> _LayoutBoxResponseCheckViewState::approve_rejectAwaited() {
  if (isProcessing) co_return;
  QPointer<_LayoutBoxResponseCheckViewState> self(this);
  const BoxMainPtr box = params_.boxMain;
  // The status is written through the open document if there is one, while the answers and
  // recipients below come from the screen's own box.
  const BoxMainPtr doc = BOX_INTERFACE->boxDocument ? BOX_INTERFACE->boxDocument : box;
  if (!box || !doc) co_return;
  const User me = signedIn();
  // The information and the slots are taken before the request, because the synchronisation
  // started below may replace the document. The shared pointers keep these items alive until the
  // answer is written.
  const std::optional<ApprovalInfo> info = box->approvalInfo;
  const QList<MovableBoxDataPtr> approvalSlotList = approvalSlots(*BOX_INTERFACE);
  isProcessing = true;
  // A QCoro task starts running when it is called, so the request is already on its way here and
  // only its result is awaited further down.
  auto rejecting = tixo::box::model::model_box_main::updateStatusCode(doc, QStringLiteral("REJECTED"));
  // The screen is free again as soon as the first request is under way.
  isMyApprovalTurn = false;
  // Comes after isMyApprovalTurn is cleared, so whoever handles the changed signal already sees
  // the turn as over.
  finishApprovalStep(QStringLiteral("APPROVE_REJECT()"));
  const bool rejected = co_await rejecting;
  // When the server refuses the status, neither the answer nor a notice is written.
  if (!self || !rejected) co_return;

  box->getResponsesFromPool();
  const QList<BoxUserResponsePtr> mine = box->getResponsesByUserCode(me.userCode);
  // Without approval information the order is 0, so rejectionRecipients names nobody but the
  // owner.
  const qsizetype order = info ? qsizetype(info->approval_order) : 0;
  if (!mine.isEmpty()) {
    const BoxUserResponsePtr answer = mine.first();
    // The slot replaces the answer's entries only if the user has a place among the responses and
    // the order names an existing slot. Otherwise the earlier entries stay and just the status
    // changes.
    if (info && info->this_user_response >= 0 && order >= 0 && order < approvalSlotList.size() &&
        approvalSlotList[order])
      answer->response = {itemEntry(*approvalSlotList[order])};
    answer->status = QStringLiteral("REJECT");
    auto saving = tixo::box::model::model_box_main::saveBoxResponse(answer);
    co_await saving;
    if (!self) co_return;
    // Runs detached with its own synchronisation, since the one in finishApprovalStep may have
    // begun before this answer was saved. As there, the values travel as parameters, and the
    // screen as a QPointer that is checked after the wait.
    tixo::detach(
        [](QPointer<_LayoutBoxResponseCheckViewState> s, QString g, QString u,
           QString code) -> QCoro::Task<> {
          auto syncing = tixo::box::box_check_hooks::syncBoxPools(
              g, u, QStringLiteral("_LayoutBoxResponseCheckViewState.approve_done() after 거절 프로세스"));
          co_await syncing;
          if (!s) co_return;
          const QList<BoxMainPtr> pooled = s->BOX_INTERFACE->getBoxFromPool(code);
          if (pooled.isEmpty() || !pooled.first()) co_return;
          s->BOX_INTERFACE->setDocument(pooled.first(), false, false);
          // The pool may hold a different object for the same box. Its data is then copied into
          // the screen's box, so that those who hold that pointer see the new state; if both are
          // one object there is nothing to copy.
          if (s->params_.boxMain && s->params_.boxMain != pooled.first())
            s->params_.boxMain->setData(*pooled.first());
          // Guarded so that the change is signalled even if the approval information cannot be
          // derived.
          try {
            if (s->params_.boxMain) s->params_.boxMain->getApprovalInfo();
          } catch (const std::exception& e) {
            tixoDebugPrint(QStringLiteral("approve_reject() getApprovalInfo: ") +
                           QString::fromUtf8(e.what()));
          }
          Q_EMIT s->changed();
        }(self, box->groupCode, me.userCode, box->boxCode),
        QStringLiteral("approve_reject pool sync"));
  }
  // Prefers the sequence captured before the request; the box's own is the fallback when no
  // information was derived.
  const QStringList to =
      rejectionRecipients(box->userCode, info ? info->approval : box->approvalSequence, order);
  auto telling = notifyByGuard(to, box->title + kRejectedSuffix);
  co_await telling;
}

// --- the notices ---

QCoro::Task<> _LayoutBoxResponseCheckViewState::notifyByGuard(QStringList codes, QString text) {
  QPointer<_LayoutBoxResponseCheckViewState> self(this);
  const BoxMainPtr box = params_.boxMain;
  if (!box || !GUARD) co_return;
  // The codes are put into the form BoxReciversObject reads, with a user list and an empty room
  // list, so that it can draw up the final list of recipients.
  tixo::Json object = tixo::Json::object();
  object["groupcode"] = box->groupCode.toStdString();
  object["boxcode"] = box->boxCode.toStdString();
  tixo::Json list = tixo::Json::array();
  for (const QString& c : codes) list.push_back(c.toStdString());
  object["userlist"] = list;
  object["roomlist"] = tixo::Json::array();
  QStringList userlist;
  try {
    userlist = BoxReciversObject::fromJson(box->boxCode, object).userCodeList;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("notifyByGuard() ") + QString::fromUtf8(e.what()));
    // If that form cannot be read, the notice still goes to the plain codes, once each.
    userlist = distinctCodes(codes);
  }
  auto making = tixo::socket::api_chatDrive::gen_SimpleChatMessage_overrideSender(GUARD, box->boxCode, text);
  ChatMessagePtr message = co_await making;
  if (!self || !message) co_return;
  // Returns without waiting for the delivery, so callers that await notifyByGuard wait only until
  // the message has been made.
  sendMessageByGuard(userlist, message);
}

void _LayoutBoxResponseCheckViewState::sendMessageByGuard(QStringList userCodes, ChatMessagePtr message) {
  tixo::detach(sendMessageByGuardAwaited(std::move(userCodes), std::move(message)),
               QStringLiteral("sendMessageByGuard"));
}

QCoro::Task<> _LayoutBoxResponseCheckViewState::sendMessageByGuardAwaited(QStringList userCodes,
                                                                          ChatMessagePtr message) {
  if (!message) co_return;
  // No member is used after the first wait, so the delivery to the remaining recipients goes on
  // even if the screen is closed.
  QPointer<_LayoutBoxResponseCheckViewState> self(this);
  const User me = signedIn();
  const UserPtr guard = tixo::models::model_hooks::pickUserFromPool(me.groupCode, QStringLiteral("1"));
  if (!guard) co_return;
  auto pairing = tixo::socket::api_chatDrive::getPrivateRoomPairs(guard, std::move(userCodes));
  // The recipients are served one after another; each is recorded and signalled before the next
  // begins.
  const QList<tixo::socket::api_chatDrive::GuardRoom> pairs = co_await pairing;
  for (const tixo::socket::api_chatDrive::GuardRoom& pair : pairs) {
    // A recipient without a room of his own gets nothing; each notice names
    // the recipient its room was made for.
    if (!usableRoom(pair.roomcode)) continue;
    auto info = std::make_shared<RoomMain>();
    info->roomCode = pair.roomcode;
    info->roomType = QStringLiteral("2");
    info->privateType = QStringLiteral("3");
    info->groupCode = me.groupCode;
    auto room = std::make_shared<VekoChatData>(VekoChatData::Init{
        .groupCode = me.groupCode, .messages = {}, .roomInfo = info, .roomType = QStringLiteral("2")});
    // self.data() instead of this: from the second round on the screen may be gone, and the
    // pointer is then null instead of dangling.
    auto recording =
        tixo::socket::api_chatDrive::apiChatMessage_Record(self.data(), guard, room, message, true);
    const tixo::socket::api_chatDrive::RecordAnswer answer = co_await recording;
    tixoDebugPrint(
        QStringLiteral(
            "_LayoutBoxResponseCheckViewState.sendMessageByGuard.apiChatMessage_Record().return value is  ") +
        QString::fromStdString(tixo::jsonText(answer.toJson())));
    // A message that was not stored is not signalled; the loop moves on to the next recipient.
    if (!answer.stored()) continue;
    GuardNotice n;
    n.buildnumber = tixo::state::socket_hooks::buildNumber();
    n.usercode = message->usercode;
    n.username = guard->userName;
    n.groupcode = room->groupCode;
    n.roomcode = message->roomcode;
    n.msgcode = message->code;
    n.recipient = pair.receiver;
    n.text = message->message;
    n.date = message->utctime();
    // The try sits inside the loop, so one failed signal is logged and the others still get
    // theirs.
    try {
      auto sending = tixo::box::box_check_hooks::sendSignal(guardNoticeMessage(n));
      const bool sent = co_await sending;
      if (!sent)
        tixoDebugPrint(QStringLiteral("벤지기로 보내기 중 에러. (") + message->code +
                       QStringLiteral("): not sent"));
    } catch (const std::exception& e) {
      tixoDebugPrint(QStringLiteral("벤지기로 보내기 중 에러. (") + message->code + QStringLiteral("): ") +
                     QString::fromUtf8(e.what()));
    }
  }
}
