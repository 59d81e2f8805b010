#pragma once
// A small reader of .xlsx workbooks (Office Open XML spreadsheets) over
// libzip and QXmlStreamReader: the sheets in workbook order, each cell's
// value as text (shared and inline strings with their rich-text runs
// joined, numbers in their shortest form, booleans, formulas by their
// cached value) and whether the cell's number format shows a date.
//
// Untrusted files are read defensively: the archive's entry count and every
// unpacked part are capped (counted while unpacking, whatever sizes the
// archive declares), a part with a document type declaration is refused
// (no entity is ever expanded or fetched), and any part that does not read
// is an error rather than a half-read workbook. What the read keeps is
// bounded too: a sheet keeps only the cells that hold a value (a row with
// one cell at column XFD holds one cell, not 16,384), the cells of the
// whole workbook are counted against a cell budget and what they and the
// shared strings hold against a memory budget, and the parts are unpacked
// into the XML reader as they are read, never held whole. Plain work on
// bytes, so it runs on a worker thread; a WorkProgress, when given, shows
// how far it got and can stop it.

#include "platform/bounded_read.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace tixo {
class WorkProgress;
}

namespace tixo::platform {

struct XlsxCell {
  enum class Kind { empty, text, number, boolean, error };
  Kind kind = Kind::empty;
  // The value as text: the string, the number's shortest form ("45353",
  // "2.5"), "TRUE"/"FALSE", or the error ("#DIV/0!").
  QString text;
  double number = 0;
  // The cell's number format shows a date or a time.
  bool dateFormatted = false;

  bool isWholeNumber() const;
};

// One row of a sheet: the cells that hold a value, in column order.
struct XlsxRow {
  struct Entry {
    int column = 0;
    XlsxCell cell;
  };
  int index = 0;  // zero-based
  QList<Entry> cells;

  // The cell at the column, or none when the row holds no value there.
  const XlsxCell* cell(int column) const;
};

struct XlsxSheet {
  QString name;
  // The rows that hold a value, in order; rows and cells the file leaves out
  // or lists without a value are not kept.
  QList<XlsxRow> rows;
  // Rows through the last one the file lists; columns through the last
  // cell any row lists (with or without a value).
  int rowCount = 0;
  int columnCount = 0;

  // The row, or none when it holds no value.
  const XlsxRow* row(int index) const;
  // The cell, or none when nothing is held there.
  const XlsxCell* cell(int row, int column) const;
  // Adds a cell after every one held (rows, and columns within a row, in
  // ascending order) and widens the counts to take it.
  void append(int row, int column, XlsxCell cell);
};

struct XlsxWorkbook {
  QList<XlsxSheet> sheets;  // in workbook order
};

struct XlsxLimits {
  // The file itself, checked before it is read (readXlsxFile).
  qint64 maxFileSize = qint64(32) << 20;
  int maxEntries = 2000;
  qint64 maxPartSize = qint64(96) << 20;    // one unpacked part
  qint64 maxTotalSize = qint64(256) << 20;  // all parts read together
  int maxSheets = 256;
  int maxRows = 1048576;
  int maxColumns = 16384;
  // Cells holding a value, all sheets together: forty times a school of
  // 3,000 people with their eight columns.
  qint64 maxCells = 1000000;
  // What the read keeps: the cells, their texts and the shared strings.
  qint64 maxHeldBytes = qint64(128) << 20;
  // One text (a cell, a shared string); a spreadsheet program writes at most
  // 32,767 characters into a cell.
  qsizetype maxTextLength = 1 << 20;
};

struct XlsxResult {
  std::optional<XlsxWorkbook> workbook;
  ReadFailure failure = ReadFailure::none;
  QString error;  // why it could not be read (empty when it was)
  // What the read kept, as counted against the budgets.
  qint64 cellsHeld = 0;
  qint64 bytesHeld = 0;
};

// Reads the workbook in the bytes.
XlsxResult readXlsx(const QByteArray& bytes, const XlsxLimits& limits = {},
                    tixo::WorkProgress* progress = nullptr);
// Reads the workbook file: its size checked first, then the file read (at
// most the bound, whatever it grows to meanwhile) and decoded.
XlsxResult readXlsxFile(const QString& path, const XlsxLimits& limits = {},
                        tixo::WorkProgress* progress = nullptr);

// Whether a number format (built-in id, or a custom format code) shows a
// date or time.
bool isDateFormat(int numFmtId, const QString& formatCode);

// "A1" -> column 0, row 0; false when the reference does not read.
bool parseCellReference(QStringView reference, int& row, int& column);

}  // namespace tixo::platform
