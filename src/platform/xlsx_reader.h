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
// is an error rather than a half-read workbook. Plain work on bytes, so it
// runs on a worker thread.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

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

struct XlsxSheet {
  QString name;
  // Row by row from the first; a row holds cells from column A up to its
  // last cell. Rows and cells the file leaves out are empty.
  QList<QList<XlsxCell>> rows;
  // Rows through the last one the file lists; columns through the last
  // cell of any row.
  int rowCount() const { return int(rows.size()); }
  int columnCount = 0;
  // The cell, or none beyond the sheet or its row.
  const XlsxCell* cell(int row, int column) const;
};

struct XlsxWorkbook {
  QList<XlsxSheet> sheets;  // in workbook order
};

struct XlsxLimits {
  int maxEntries = 2000;
  qint64 maxPartSize = qint64(96) << 20;    // one unpacked part
  qint64 maxTotalSize = qint64(256) << 20;  // all parts read together
  int maxSheets = 256;
  int maxRows = 1048576;
  int maxColumns = 16384;
};

struct XlsxResult {
  std::optional<XlsxWorkbook> workbook;
  QString error;  // why it could not be read (empty when it was)
};

// Reads the workbook in the bytes.
XlsxResult readXlsx(const QByteArray& bytes, const XlsxLimits& limits = {});

// Whether a number format (built-in id, or a custom format code) shows a
// date or time.
bool isDateFormat(int numFmtId, const QString& formatCode);

// "A1" -> column 0, row 0; false when the reference does not read.
bool parseCellReference(QStringView reference, int& row, int& column);

}  // namespace tixo::platform
