#pragma once
// ApprovalInfo: the approval state of a box as the logged-in user sees it:
// the approvers and forward targets, how many approvers have acted, whose
// turn it is, where the requester's and this user's answers stand in the
// box's answer list, and whether this user is an approver or a forward
// target. Owned by the box that stores it (a value) and replaced on every
// derivation; the field names are the stored keys, "requset_user_response"
// spelled as the stored form has it.

#include "foundation/json.h"
#include "foundation/json_view.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class ApprovalInfo {
 public:
  ApprovalInfo() = default;

  // Every key is required; only "approval_order_usercode" may be null (or
  // missing). Throws tixo::RecordError when a key is missing, null or of
  // another kind ("approval" and "forward" lists of texts; the four counts
  // and positions integers; the two status words texts; the two flags
  // booleans).
  static ApprovalInfo fromJson(tixo::JsonView object);
  static ApprovalInfo fromJson(const tixo::Json& object);

  // The eleven keys in their stored order.
  tixo::Json toJson() const;

  // --- fields, in the stored order ---
  QStringList approval;
  QStringList forward;
  std::int64_t approval_count = 0;
  // How many approval slots, from the first on, carry a value in the
  // requester's answer; also the position in approval of the approver whose
  // turn it is.
  std::int64_t approval_order = 0;
  QString approval_status = QStringLiteral("WORKING");
  std::optional<QString> approval_order_usercode{};  // none when all have acted
  std::int64_t requset_user_response = -1;           // -1: no answer of the owner
  std::int64_t this_user_response = -1;              // -1: no answer of this user
  QString this_user_response_status = QStringLiteral("UNDEFINED");
  bool isapprovaltarget = false;
  bool isforwardtarget = false;
};
