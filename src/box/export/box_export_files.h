#pragma once
// The files the check screen's exports write: a ZIP archive of files on
// disk and the answers' spreadsheet. Plain work on values and paths, so it
// runs on a worker thread; each returns an error text (empty on success)
// and leaves no half-written file behind on failure.

#include "box/export/box_export_rules.h"

#include <QList>
#include <QString>

namespace tixo::box::box_export {

struct ZipEntry {
  QString name;  // the entry's name inside the archive (no folders)
  QString path;  // the file on disk
};
// Writes the archive at path (replacing one there): one stored entry per
// file, in order, with the file's modification time in whole seconds and
// its permission bits; names in UTF-8.
QString writeZip(const QString& path, const QList<ZipEntry>& entries);

// Writes the workbook at path (replacing one there): the initial empty
// sheet, then the sheet "DATA", which is the active one. Row 1 is the
// header (bold white on 505050, centred, thin BABABA borders, columns 100
// wide), then the rows (black on F44336, top-left, wrapped, the same
// borders); every cell holds text.
// A cell longer than a workbook cell holds is cut to kMaxCellLength UTF-16
// units (one earlier where the cut would split a surrogate pair), with a log
// line naming the cell, so that one long answer never fails the sheet.
QString writeSheet(const QString& path, const SheetTable& table);

// The most characters one workbook cell holds.
constexpr qsizetype kMaxCellLength = 32767;
// The text as a cell holds it: whole, or cut to kMaxCellLength.
QString cellText(const QString& text);

}  // namespace tixo::box::box_export
