#pragma once
// The approval workflow's rules apart from the screen: the answer entries a
// step writes, the approvalSlotList an approver signs, who hears of a completion or a
// rejection, and the support user's chat notice. Pure functions over the
// box records and the item list of the open document.

#include "box/model/model_box_main.h"
#include "box/model/movable_box_model.h"
#include "foundation/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tixo::box::box_approval {

// The notices and dialogs of the workflow.
inline const QString kCompletedSuffix = QStringLiteral("의 결재가 완료되었습니다.");
inline const QString kRequestPrefix = QStringLiteral("결재요청이 도착했습니다.\n");
inline const QString kRejectedSuffix = QStringLiteral("가 반려되었습니다..");
inline const QString kNoNextApproverText =
    QStringLiteral("다음 결재자가 지정되지 않았습니다. 결재대상을 선택 해주세요.");
inline const QString kNoSignatureText = QStringLiteral("서명을 입력이 확인되지 않았습니다.");
inline const QString kPickerTitle = QStringLiteral("전달대상 선택");
inline const QString kUndefined = QStringLiteral("UNDEFINED");
inline const QString kNone = QStringLiteral("NONE");

// An item's answer entry: "pageindex", "index", "parentindex", "name",
// "value". An empty text in a signature slot is written as null: the
// approval count stops only at a null slot, so an empty one would pass
// for signed.
tixo::Json itemEntry(const MovableBoxData& item);
// The approver's signature entry: "signature_usercode" first, then the
// slot's item entry.
tixo::Json signatureEntry(const QString& userCode, const MovableBoxData& slot);
// Whether a slot carries a signature (a non-empty text).
bool isSigned(const MovableBoxData& slot);

// The positions of the code in the approval sequence.
QList<qsizetype> positionsOf(const QStringList& approval, const QString& userCode);
// An approver standing at several positions signs once: the value of the
// slot at his first position goes into his other approvalSlotList. Changes the approvalSlotList
// in place; false when nothing was copied.
bool copyToOwnSlots(const QList<MovableBoxDataPtr>& approvalSlotList, const QStringList& approval,
                    const QString& userCode);

// The codes once each, first occurrence kept, empties dropped.
QStringList distinctCodes(const QStringList& codes);
// Who hears of the final approval: the owner; in a school group (type
// positions 0 to 3) whose box a non-teacher sent, the first approver; then
// the forward list. Each code once.
QStringList completionRecipients(const QString& owner, std::optional<int> groupTypePosition,
                                 bool ownerIsTeacher, const QStringList& approval,
                                 const QStringList& forward);
// Who hears of a rejection by the approver at position order: the owner and
// every approver before him, each once.
QStringList rejectionRecipients(const QString& owner, const QStringList& approval, qsizetype order);

// The "mcm" notice of one recipient of the support user's message, keys in
// their wire order.
struct GuardNotice {
  int buildnumber = 0;
  QString usercode;
  QString username;
  QString groupcode;
  QString roomcode;
  QString msgcode;
  QString recipient;
  QString text;
  QString date;
};
tixo::Json guardNoticeMessage(const GuardNotice& n);

}  // namespace tixo::box::box_approval
