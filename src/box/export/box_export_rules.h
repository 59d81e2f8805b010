#pragma once
// What the check screen's exports decide, apart from files and widgets:
// the names of exported files and archive entries, which answers a
// selection in the response list picks, and the spreadsheet's table (its
// header and one row of text cells per submitted answer). Pure functions
// over the box records, so each is tested alone.

#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"
#include "foundation/json.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tixo::box::box_export {

// --- names ---

// The base name (no extension) of one answer's PDF: the title, with
// "[" + author + "]" in front unless there is no author (a form box, or
// no answer) or the title already holds that bracketed name. In composed
// Unicode form and reduced to a safe file name.
QString pdfBaseName(const QString& title, const std::optional<QString>& authorName);
// Names made unique within one batch: the second of two equal names gets
// " (2)" before its extension, the third " (3)", ...; the comparison
// ignores case (a case-blind file system keeps only one of them).
QStringList uniqueNames(const QStringList& names);
// The archive's name: title + "_" + yyyyMMdd + ".zip", composed and safe.
QString zipName(const QString& title, QDate today);
// The spreadsheet's name: title + ".xlsx", composed and safe.
QString sheetName(const QString& title);

// --- the response list's selection ---

// The user code of a selection entry "group_user_box": the part between
// the first and the second "_" (empty when there is none).
QString selectedUserCode(const QString& entry);
// The last answer of the box by that user (none when there is none).
BoxUserResponsePtr lastResponseOf(const BoxMain& box, const QString& userCode);

// --- the spreadsheet ---

struct SheetTable {
  QStringList header;
  QList<QStringList> rows;  // each as long as the header
};
// One column per item map of the box except approval and radio items and
// items whose page index lies beyond int, the header the item's name with
// ".p" + page from page 2 on; one row per
// answer whose status, upper-cased, is "DONE" and whose answer list is not
// empty, in the box's order. A cell takes the value of the answer entry at
// its item's position; an answer list shorter than the items gives empty
// cells at its end.
SheetTable sheetTable(const BoxMain& box);
// One cell: dates as "yyyy년 M월 d일" (a text that is not a date: empty),
// signatures "완료" when signed, checkboxes "V" for true, others the
// value's text form; nothing (empty) for a missing value, null, the
// unanswered list's "..." and the text "null".
QString sheetCell(const QString& itemType, const tixo::Json& value);

}  // namespace tixo::box::box_export
