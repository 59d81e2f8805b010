#pragma once
// The school-record family: record documents, tabs, sections, activities,
// per-student notes, finals, permissions and members, one table of rows for
// all kinds, each row stamped when it changes (a deleted row keeps its code
// with del_yn "Y", so that changed-since reads tell clients to drop it).
//
//   POST /api/edr/<kind>/changed {usercode, groupcode, parentcodes,
//        modifydate}: the rows of the kind under the parents (the group's
//        documents and permissions take none) stamped after modifydate
//        ("" for every row), as record maps
//   POST /api/edr/createedractivitycontent/bulk {activityContentLst}: the
//        caller's notes stored in order, [{insertedRecordNo, displayOrder}, ...]; a
//        note sent at display order -1 takes 0 and moves the student's
//        other notes of the activity down by one, any other takes the
//        highest order + 1
//   POST /api/edr/removeedruser {editor, edrcode, groupcode, usercode}:
//        {"success": bool}; only a teacher of the record removes
//   POST /api/edr/ai/analyze {usercode, groupcode, model, title, tags,
//        request, text} and /api/edr/ai/analyzeimages (images in place of
//        text): {"result": memo}, composed from the inputs alone (no
//        outside service)
//   POST /pdfpagestoimages {usercode, code}: {"result": {"result": [page
//        image addresses]}}, the pages of a stored PDF rendered with QtPdf
//        once and kept beside the stored files
// The caller is the user of the request's credential (families/callers.h;
// "usercode", "editor" and each note's "writerusercode" name her). The
// records are read by the teachers of the group they name; a note is written
// and a member removed only by a teacher of the record: a teacher of its
// group who owns the document ("ownerusercode") or whom one of the
// document's permissions names ({"usercode", "permission"}).
// The AI calls answer joined members of the group. Others get 403.

#include "families/service_context.h"

#include <QHash>
#include <QString>

namespace tixo::service {

bool registerRecordsFamily(ServiceContext& context, QString* error);

namespace records {

// The demo teacher's record of her class: its students as members, a tab,
// a section, two activities and one note per student in each; the other
// teacher holds a permission to write in it.
bool loadDemo(StateStore& store, qint64 groupcode, const QHash<QString, qint64>& codes, QString* error);

}  // namespace records
}  // namespace tixo::service
