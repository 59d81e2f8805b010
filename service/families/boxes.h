#pragma once
// The box family: box documents, public boxes, box messages and their
// answers, stored one row per box and one per answer (the record as its
// JSON text beside the columns the reads filter on).
//   POST getboxbycode          (form groupcode, usercode, boxcode): [box] or []
//   POST getboxGzip            (gzip groupcode, usercode, modifydate): the
//                              user's own boxes changed after the mark
//   POST getpublicboxGzip      (gzip groupcode, usercode, modifydate): the
//                              group's public boxes changed after the mark
//   POST getreceivedboxesGzip  (gzip groupcode, usercode, modifydate): the
//                              answers addressed to the user
//   POST getboxresponsesGzip   (gzip sendercode, boxcode, groupcode, usercode,
//                              modifydate): the answers to one box that
//                              the caller (sendercode) may read: all for
//                              the owner, the approvers and the forward
//                              targets; else the caller's own, the
//                              family's in a box no teacher sent, and for
//                              a teacher those of non-teachers
//   POST savebox               (form): stores a box, [{code, tempcode}]
//   POST setboxmessage         (form): stores a box message and one "UNREAD"
//                              answer per receiver (the sender's own filled
//                              form as a "DONE" answer), [{code, tempcode}]
//   POST setboxresponse        (form): stores one answer, [{code, tempcode}]
//   POST updatebox             (JSON [{"res": {...}}]): del_yn, type, status,
//                              properties of several boxes
//   POST updateuserboxresponses (JSON [{"res": {...}}]): status, tcomment,
//                              sketch of several answers
// A box or answer whose code is not a stored code (a temporary code, "0",
// "") is new. Every record is answered with its codes as texts.
//
// A box's "properties" is stored only as the text of a JSON object within
// the kept texts' bounds (wire/bounded_json.h), and a box's or answer's
// record only within box_rights::kRecordBounds: past them the write is
// refused (400) before anything changes. A row stored before the bounds
// held reads as its own damaged entry (its codes and "damaged": true) in
// every answer that holds it; a change of such a box answers "damaged".
//
// The caller is the user of the request's credential (families/callers.h):
// "usercode" names her in the reads of her own and received boxes and in
// savebox and setboxmessage (the owner); "sendercode" names her in
// getboxresponsesGzip; the change entries' "editor" names her or nobody. In
// getboxbycode "usercode" is the box's owner, and in setboxresponse the
// answer's author, who is the caller except in the approval steps
// (box_rights.h). A box goes into, and reaches the members of, a group the
// owner is an active member of; a group's public boxes are read by its
// members.

#include "families/service_context.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tixo::service {

bool registerBoxesFamily(ServiceContext& context, QString* error);

namespace boxes {

// The stored box record of that code, or null.
Json boxRecord(StateStore& store, qint64 boxcode);
// Stores a box message as the send call does, for data loaded without a
// client (the demonstration set): the box record, in the client's stored
// form, as a new box (whatever code it carries), and one "UNREAD" answer per
// receiver other than the sender. The stored box's code; nothing when a row
// could not be written.
std::optional<qint64> insertBoxMessage(StateStore& store, const Json& box, const QStringList& receivers);
// Gives the user's answer to a stored box the status and answer entries,
// as an answer the user saved would (loaded data); false when the user has
// no answer to that box or it could not be written.
bool answerBox(StateStore& store, qint64 boxcode, const QString& user, const QString& status,
               const Json& response);
// Puts a teacher memo and a sketch list (the answer's "sketch" form) on the
// user's answer to a stored box; false when there is no such answer or it
// could not be written.
bool annotateAnswer(StateStore& store, qint64 boxcode, const QString& user, const QString& tcomment,
                    const Json& sketch);
// Stores a new answer of the user to a stored box (the box owner's own
// answer of a form box, say); false when it could not be written.
bool insertAnswer(StateStore& store, qint64 boxcode, const QString& user, const QString& status,
                  const Json& response);

}  // namespace boxes

}  // namespace tixo::service
