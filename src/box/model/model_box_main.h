#pragma once
// BoxMain: one box: a document whose input items lie on the pages of a
// background file, a form template, or a box message sent to receivers who
// answer it. The same record is what the server's box calls return, what
// the local box table keeps (the JSON text of toJson), what the editor
// opens as a deep copy (toJson, then fromJson) and what the box pools hold.
//
// Records are shared (BoxMainPtr): the pools, lists, cards and screens hold
// the same instance, and the pool merge updates it in place (setData). Code
// that changes a box for its own use (filling in answer values, say) works
// on a copy made through the JSON form, never on the pooled object.
//
// Stored form: 19 keys in a fixed order. "properties" is a JSON text of
// {"receivers": {...}, "approvalsequence": {"hasapproval", "approvalseq",
// "forwardseq"}}; the approval keys stand again at the top level, but
// readers take them from "properties" only. Dates are written as UTC text
// ("yyyy-MM-dd HH:mm:ss.mmm[uuu]Z") and read into local time.

#include "box/model/model_box_approval_info.h"
#include "box/model/model_box_canvas.h"
#include "box/model/model_box_recivers.h"
#include "box/model/model_box_user_response.h"
#include "foundation/date_time.h"
#include "foundation/json.h"
#include "foundation/json_view.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <string>

class BoxMain;
using BoxMainPtr = std::shared_ptr<BoxMain>;

class BoxMain : public std::enable_shared_from_this<BoxMain> {
 public:
  // The code of a box that was never stored.
  static inline const QString kNewBoxCode = QStringLiteral("0");

  BoxMain() = default;

  // Reads a box. Throws tixo::RecordError when "tags" or "options" is null
  // or neither a list nor a text holding one, an "options" element is not a
  // map, "canvas" is a text that is not JSON or a value that is not a map,
  // "type" or "title" is not a text, "status" is neither a text nor null, a
  // date is missing or does not parse, "properties" is not a text holding a
  // JSON object, its receivers are not a map, its "hasapproval" is not a
  // bool, or "approval_info" is malformed. A problem in "contents" leaves
  // the item list empty and the rest is read. A "canvas" of "" (what the
  // save call sends for a box without background) reads as no canvas.
  static BoxMainPtr fromJson(tixo::JsonView map);
  static BoxMainPtr fromJson(const tixo::Json& map);

  // The stored form (19 keys in their fixed order).
  tixo::Json toJson() const;
  // The "properties" text of the stored form.
  std::string propertiesText() const;

  // A new empty document of the user: code "0", type "PRIVATE", no status,
  // both dates now (local), del_yn "N", receivers of the group and box "0".
  static BoxMainPtr reset(const QString& groupCode, const QString& userCode);

  // Takes the content fields of other (type, title, tags, desc, contents,
  // options, canvas, status, the dates, delYn, receivers and the approval
  // sequence); keeps this record's codes, responseList and approvalInfo.
  void setData(const BoxMain& other);

  // The answers of responseList by the user, newest modifyDate first.
  QList<BoxUserResponsePtr> getResponsesByUserCode(const QString& userCode) const;
  // The newest answer of responseList with that code; none for none.
  BoxUserResponsePtr getResponseByresCode(const std::optional<QString>& resCode) const;
  // "DONE" or "WORKING": with an approval sequence, "DONE" once the box is
  // APPROVED, DONE or REJECTED; without one, "WORKING" while an answer is
  // neither DONE nor REJECT.
  QString getStatus() const;
  // The status of the user's first answer in responseList; "UNREAD" when
  // the user has none.
  QString getStatusByUser(const QString& userCode) const;

  // The answers of responseList and how far they are: of a box message
  // every answer but the owner's own (the sender's filled form goes with
  // the box and is nobody's reply), of any other box every answer. The one
  // count of the box's progress on its cards, in the room's bubble and in
  // the check screen's status chart.
  struct AnswerCounts {
    int total = 0;
    int done = 0;
    int working = 0;
    int unread = 0;
  };
  AnswerCounts answerCounts() const;

  // Gathers this box's answers from the received-answer pool into
  // responseList (one per answer code: the last pool entry of a code, at
  // the place the code first occurs; then those of this box) and returns
  // them. A box whose type does not contain "MESSAGE" has none: an empty
  // list, responseList unchanged.
  QList<BoxUserResponsePtr> getResponsesFromPool();
  // The same, fetching first the answers changed since the newest held one
  // (all of them with replaceAll) when useOnlyPool is false. With the
  // defaults nothing is awaited and responseList is fresh when the call
  // returns. The fetch needs the box to be held by a BoxMainPtr; a box that
  // is not only reads the pool.
  QCoro::Task<QList<BoxUserResponsePtr>> getResponses(bool replaceAll = false, bool useOnlyPool = true);

  // The approval state as the logged-in user sees it, stored in
  // approvalInfo; none for a box without approval sequence (a box with an
  // "approval" item but hasApproval false is marked and still gives none).
  // Refreshes responseList from the pool. Throws tixo::RecordError when the
  // approval item has no integer "index".
  std::optional<ApprovalInfo> getApprovalInfo();

  // A one-element list holding a summary map, for the debug log.
  tixo::Json summery() const;

  // --- fields, in declaration order ---
  QString boxCode = kNewBoxCode;
  QString groupCode;
  QString userCode;  // the owner: author of a document, sender of a message
  QString type = QStringLiteral("PRIVATE");
  QString title;
  QStringList tags;
  QString desc;
  QList<tixo::Json> contents;  // item maps in the stored form of MovableBoxData
  QList<tixo::Json> options;   // carried and stored unchanged
  std::optional<BoxCanvasObject> canvas{};
  std::optional<QString> status{};
  tixo::DateTime insertDate;
  tixo::DateTime modifyDate;  // stored as "moditydate"
  QString delYn = QStringLiteral("N");
  BoxReciversObject receivers;
  QList<BoxUserResponsePtr> responseList;  // the pooled answers, not stored
  bool hasApproval = false;
  QStringList approvalSequence;  // approvers in order; "UNDEFINED": not chosen yet
  QStringList forwardSequence;
  std::optional<ApprovalInfo> approvalInfo{};  // written only; none after a read
};

namespace tixo::box::model::model_box_main {

// The prefix of the code of a box or answer the server has not stored yet.
inline const QString kTemporaryBoxCodePrefix = QStringLiteral("temporary_boxcode_");

bool isTemporaryBoxCode(const QString& code);

}  // namespace tixo::box::model::model_box_main
