#pragma once
// Who may read, answer and change a box of the box family (boxes.h), and
// what the approval steps may write, for the calling user the gate resolved
// from her credential (families/callers.h).
//
// - A box is read by its owner, its receivers (those holding an answer,
//   named in its receiver list, or members of its receiver rooms) and its
//   approvers and forward targets; a public box by the members of its group.
// - A new answer is stored for the owner, a receiver or an approver; and,
//   while an approval box waits for its next approver to be chosen, an
//   empty answer for a staff member of its group (the approver who passes
//   it on creates it before he stores his choice).
// - Only the owner changes a box; its approvers only what the approval steps
//   write: the status, and the approvers of the positions still open.
// - An answer is changed by its author, and its status, comment and sketches
//   by the box's owner and approvers; its comment by those two only. The
//   owner's answer holds the document being signed: an approver changes in
//   it only the slots of his own positions.
// - "APPROVED" only when every position of the sequence names an approver
//   whose own answer is "DONE" and signed for one of his positions (the
//   owner's answer, for a position of the owner's own).

#include "families/service_context.h"
#include "wire/bounded_json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

// The bound of a stored box's or answer's record, checked as it is stored
// and as it is read: far above any honest box (the demonstration's largest
// record is 2.7 KB, a form of two thousand items about 1 MB), and the text
// bound in the rows' SQL too, so that a read never fetches a row past it.
#define TIXO_BOX_RECORD_CHARS 8388608
#define TIXO_BOX_QUOTED(x) #x
#define TIXO_BOX_NUMBER(x) TIXO_BOX_QUOTED(x)
// The record column of a box or answer row: null past the bound (a row
// stored before it held).
#define TIXO_BOX_RECORD_COLUMN \
  "CASE WHEN length(data) <= " TIXO_BOX_NUMBER(TIXO_BOX_RECORD_CHARS) " THEN data END"

namespace tixo::service::box_rights {

inline constexpr wire::JsonBounds kRecordBounds{TIXO_BOX_RECORD_CHARS, wire::kMaxJsonCost,
                                                wire::kMaxJsonDepth};

// The approval sequence of a stored box, from its properties.
struct Approval {
  bool has = false;
  QStringList sequence;  // approvers by position; "UNDEFINED" for one not chosen yet
  QStringList forwards;  // told of the final approval
  Json properties;       // the whole properties object
};
Approval approvalOf(const Json& box);

// The user's newest answer to the box, or null.
Json newestAnswer(StateStore& store, qint64 boxCode, const QString& user);
bool hasAnswer(StateStore& store, qint64 boxCode, const QString& user);

bool mayReadBox(StateStore& store, const Json& box, qint64 boxCode, const QString& user);
// A new answer of the user to the box, with these entries and status.
bool mayStartAnswer(StateStore& store, const Json& box, qint64 boxCode, const QString& user,
                    const Json& entries, const QString& status);
// Signature entries only in their own signer's answer and for a slot of his
// position; the owner's answer keeps every slot already signed.
bool mayStoreApprovalAnswer(StateStore& store, const Json& box, qint64 boxCode, const QString& user,
                            const Json& entries);

// What the editor may change of a box: everything (its owner), the approval
// steps' writes (an approver of an approval box), or nothing.
enum class BoxEditor { none, approver, owner };
BoxEditor editorOf(const Json& box, const QString& editor);
// The owner or an approver setting the status; "APPROVED" as above.
bool mayChangeApprovalStatus(StateStore& store, const Json& box, qint64 boxCode, const QString& editor,
                             const std::string& status);
// The properties an approver may store: the stored ones with his choices
// for the positions still open; none when he changes a chosen approver. The
// owner stores what he sends.
std::optional<std::string> approvalProperties(const Json& box, const QString& editor,
                                              const std::string& sent);

// Whether the editor may change the answer (of that box): its author, the
// box's owner or one of its approvers; its comment ("tcomment") only the
// owner and the approvers.
bool mayChangeAnswer(const Json& answer, const Json& box, const QString& editor);
bool mayComment(const Json& box, const QString& editor);

// The owner's answer as an approver stores it while he signs: the held
// entries, with the sent entries of the approver's own slots in their
// places; every other entry stays as held.
Json withApproverSlots(const Json& box, const QString& approver, const Json& held, const Json& sent);

}  // namespace tixo::service::box_rights
