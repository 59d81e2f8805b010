#pragma once
// BoxUserResponse: one receiver's answer to one box: the values given to
// the box's input items, the teacher comment, the drawings laid over its
// pages, and its status.
//
// Records are shared (BoxUserResponsePtr): the received-answer pool owns
// them and the pool merges update a held record in place through setData,
// so lists, screens and the box's responseList keep seeing the same object.
//
// Answer entries (response): one map per input item of the box, items
// sorted by index: {"pageindex", "index", "parentindex", "name", "value"};
// an entry belongs to the item whose page, index and parent index all equal
// its own. Sketch entries (sketch): one map per drawing user,
// {"usercode", "content_data": [page images]}, a page image being
// {"pageindex", "content_type", "filename", "extension", "filesize",
// "imagesize"}.
//
// Status words: "" (made on this client, nothing done yet), "UNREAD",
// "READ", "WORKING" (saved for later), "DONE" (submitted or approved),
// "REJECT" (rejected in the approval sequence).

#include "foundation/date_time.h"
#include "foundation/json.h"
#include "foundation/json_view.h"

#include <QList>
#include <QString>

#include <memory>

class BoxMain;
using BoxMainPtr = std::shared_ptr<BoxMain>;
class BoxUserResponse;
using BoxUserResponsePtr = std::shared_ptr<BoxUserResponse>;

class BoxUserResponse {
 public:
  BoxUserResponse() = default;

  // Reads an answer map. The codes and "del_yn" are taken in their text
  // form (a number becomes its digits); "tcomment" likewise, "" when missing
  // or null. "response" and "sketch" are JSON lists of maps or texts holding
  // one; missing, null and "" give empty lists. Throws tixo::RecordError
  // when "status" is not a text, when a date is missing or does not parse,
  // or when "response" or "sketch" is something else or holds an element
  // that is not a map.
  static BoxUserResponsePtr fromJson(tixo::JsonView map);
  static BoxUserResponsePtr fromJson(const tixo::Json& map);

  // The stored form: "rescode", "groupcode", "sendercode", "boxcode",
  // "usercode", "response", "tcomment", "sketch", "status", "insertdate",
  // "moditydate", "del_yn"; the dates as UTC text ending in "Z".
  tixo::Json toJson() const;

  // An empty answer made on this client (the next approver's answer): no
  // entries, no sketches, "" as comment and status, both dates now (local),
  // del_yn "N", no parent link.
  static BoxUserResponsePtr reset(const QString& resCode, const QString& groupCode, const QString& senderCode,
                                  const QString& userCode, const QString& boxCode);

  // Takes userCode, response, tComment, sketch, status, the dates and delYn
  // from other; the codes that identify the answer and the parent link stay.
  void setData(const BoxUserResponse& other);

  // A new record equal to this one (the parent link included) with the
  // given teacher comment.
  BoxUserResponsePtr copyWith(const QString& newTComment) const;

  // The drawings of one page: one {"usercode", "sketch_information": page
  // image} per sketch entry that has an image of that page (the first one;
  // pages compared in text form, so 1 and "1" match).
  QList<tixo::Json> getSketchData(int pageNumber) const;

  // The box answered, as last linked (none until then). The link does not
  // keep the box alive: the pool owns a pooled box, the caller of
  // getCopiedParent owns the copy.
  BoxMainPtr parentBox() const { return parentBox_.lock(); }
  void setParentBox(const BoxMainPtr& box) { parentBox_ = box; }
  // Links this answer to the pooled box of its box code and returns it;
  // when the pool does not hold it, returns the link as it was.
  BoxMainPtr getParent();
  // Links this answer to a private copy of the pooled box (made through its
  // JSON form, its answers gathered from the pool) and returns the copy;
  // values a screen writes into the copy do not reach the pooled box. None,
  // and the link unchanged, when the pool does not hold the box.
  BoxMainPtr getCopiedParent();

  // --- fields, in declaration order ---
  QString resCode;
  QString groupCode;
  QString senderCode;  // the box's owner, or the approver who passed it on
  QString boxCode;
  QString userCode;  // the answering receiver
  QList<tixo::Json> response;
  QString tComment;
  QList<tixo::Json> sketch;
  QString status;
  tixo::DateTime insertDate;
  tixo::DateTime modifyDate;  // stored as "moditydate"
  QString delYn = QStringLiteral("N");

 private:
  std::weak_ptr<BoxMain> parentBox_;
};
