#pragma once
// The spreadsheet export of the current sheet (exportCurrentSheetToExcel):
// the save dialog proposes the sheet's title as the file name, and the
// workbook, written on a worker (as "<path>.part", then renamed over the
// chosen path), holds one sheet named after the sheet (made valid only when
// the title is not a valid sheet name), a header row and the rows as text
// cells: every issued code on "신규 초대코드", else the ticked rows among
// those the search shows, with the rooms' names in place of their codes.

#include "admin/admin_manager_state.h"

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace tixo::admin {

struct ExportTable {
  QString sheetName;
  QStringList header;
  QList<QStringList> rows;
  QList<double> widths;  // per column, in the spreadsheet's character units
};

// What the export of the sheet writes.
ExportTable exportTable(const _LayoutAdminManagerViewState& state, int sheetIndex);
// A room cell's codes as the rooms' names, each followed by " ," and the
// last two characters cut; codes without a room are left out.
QString exportRoomNames(const QString& roomCell, const QList<RoomMainPtr>& rooms);
// The title when it is a valid sheet name (1-31 characters, none of
// []:*?/\, not beginning or ending with '); otherwise those characters
// become "_", it is cut to 31 and an empty one becomes "Sheet1".
QString exportSheetName(const QString& title);
// Writes the workbook (replacing a file there), every value a text cell,
// an empty value an empty text; an error text, empty on success. Plain work
// on values, for a worker.
QString writeExportWorkbook(const QString& path, const ExportTable& table);

// The menu entry: the save dialog, then the workbook; the menu closes.
void exportCurrentSheetToExcel(_LayoutAdminManagerViewState& state, QWidget* context);

}  // namespace tixo::admin
