/*
 * Turns approval data into JSON entries and recipient lists, keeping no state between calls.
 * itemEntry is the base that signatureEntry extends, and both recipient functions gather codes
 * freely and leave empties and repeats to distinctCodes. The approval sequence and the slot list
 * run in parallel: one index names an approver and his slot, and copyToOwnSlots depends on that.
 */
#include "box/check/approval_rules.h"

#include <algorithm>

namespace tixo::box::box_approval {

namespace {

bool isSlot(const MovableBoxData& item) {
  return item.parentIndex >= 0 && item.type == QLatin1String("signature");
}

tixo::Json entryValue(const MovableBoxData& item) {
  if (isSlot(item) && item.value.is_string() && item.value.get_ref<const std::string&>().empty())
    return tixo::Json();
  return item.value;
}

}  // namespace

tixo::Json itemEntry(const MovableBoxData& item) {
  tixo::Json e = tixo::Json::object();
  e["pageindex"] = item.pageIndex;
  e["index"] = item.index;
  e["parentindex"] = item.parentIndex;
  e["name"] = item.name.toStdString();
  e["value"] = entryValue(item);
  return e;
}

tixo::Json signatureEntry(const QString& userCode, const MovableBoxData& slot) {
  tixo::Json e = tixo::Json::object();
  e["signature_usercode"] = userCode.toStdString();
  // Kept in a named variable because items() only refers to the object it walks; a temporary would
  // be gone during the loop.
  const tixo::Json entry = itemEntry(slot);
  for (const auto& [key, value] : entry.items()) e[key] = value;
  return e;
}

bool isSigned(const MovableBoxData& slot) {
  return slot.value.is_string() && !slot.value.get_ref<const std::string&>().empty();
}

// The positions come out ascending, so the first one is the approver's earliest slot.
QList<qsizetype> positionsOf(const QStringList& approval, const QString& userCode) {
  QList<qsizetype> out;
  for (qsizetype i = 0; i < approval.size(); ++i)
    if (approval[i] == userCode) out << i;
  return out;
}

bool copyToOwnSlots(const QList<MovableBoxDataPtr>& approvalSlotList, const QStringList& approval,
                    const QString& userCode) {
  const QList<qsizetype> at = positionsOf(approval, userCode);
  // With fewer than two positions there is nothing to copy to. For the sequence A, B, A and user A
  // the positions are 0 and 2, so the value of slot 0 goes into slot 2.
  if (at.size() < 2 || approvalSlotList.isEmpty() || at.first() >= approvalSlotList.size()) return false;
  const MovableBoxDataPtr& first = approvalSlotList[at.first()];
  if (!first) return false;
  bool copied = false;
  for (qsizetype k = 1; k < at.size(); ++k) {
    // The sequence may be longer than the slot list; positions without a slot are passed over.
    if (at[k] >= approvalSlotList.size() || !approvalSlotList[at[k]]) continue;
    approvalSlotList[at[k]]->value = first->value;
    copied = true;
  }
  return copied;
}

QStringList distinctCodes(const QStringList& codes) {
  QStringList out;
  for (const QString& c : codes)
    if (!c.isEmpty() && !out.contains(c)) out << c;
  return out;
}

QStringList completionRecipients(const QString& owner, std::optional<int> groupTypePosition,
                                 bool ownerIsTeacher, const QStringList& approval,
                                 const QStringList& forward) {
  QStringList out{owner};
  // An unknown group type counts as no school.
  const bool school = groupTypePosition && *groupTypePosition >= 0 && *groupTypePosition <= 3;
  if (school && !ownerIsTeacher && !approval.isEmpty()) out << approval.first();
  out << forward;
  // With owner S, first approver T and forward list T, F the result is S, T, F.
  return distinctCodes(out);
}

QStringList rejectionRecipients(const QString& owner, const QStringList& approval, qsizetype order) {
  QStringList out{owner};
  // An order past the end is cut to the sequence's length, and an order of 0 or less leaves the
  // owner alone. Order 2 in A, B, C gives the owner, A and B.
  const qsizetype end = std::min(order, approval.size());
  for (qsizetype i = 0; i < end; ++i)
    if (approval[i] != kUndefined) out << approval[i];
  return distinctCodes(out);
}

tixo::Json guardNoticeMessage(const GuardNotice& n) {
  tixo::Json m = tixo::Json::object();
  m["connectionCode"] = "mcm";
  m["buildnumber"] = n.buildnumber;
  m["usercode"] = n.usercode.toStdString();
  m["username"] = n.username.toStdString();
  m["groupcode"] = n.groupcode.toStdString();
  m["roomcode"] = n.roomcode.toStdString();
  m["msgcode"] = n.msgcode.toStdString();
  m["receivers"] = tixo::Json::array({"1", n.recipient.toStdString()});
  m["text"] = n.text.toStdString();
  m["thumb"] = "thumbimage";
  m["date"] = n.date.toStdString();
  m["state"] = "online";
  return m;
}

}  // namespace tixo::box::box_approval
