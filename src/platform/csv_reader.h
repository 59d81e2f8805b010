#pragma once
// A strict CSV reader for member lists saved from a spreadsheet: the bytes
// must be UTF-8 (a leading byte-order mark is dropped; any malformed
// sequence fails the whole file), fields are separated by "," and rows end
// in CR LF only (a bare LF or CR is part of its field, so a file written
// with LF endings reads as one row). A field that begins with '"' is quoted
// up to the next lone '"' ("" stands for one '"'; CR LF and "," inside
// belong to the field). Malformed quoting is tolerated: text after a closing
// quote joins the field, a quote inside an unquoted field is kept, and a
// quote left open runs to the end of the file. An unquoted field that reads
// as a number is a number, whose text is its shortest form ("07" -> "7",
// "2.50" -> "2.5"). Plain work on bytes, so it may run on any thread.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace tixo::platform {

struct CsvField {
  QString text;  // the field, or the number's shortest text
  bool isNumber = false;
  bool quoted = false;
  double number = 0;
  bool isWholeNumber() const;
};

using CsvRow = QList<CsvField>;

struct CsvResult {
  std::optional<QList<CsvRow>> rows;
  QString error;  // "not UTF-8 ..." when the bytes do not decode
};

CsvResult readCsv(const QByteArray& bytes);

// The text of the field at the column; "" beyond the row's end.
QString csvText(const CsvRow& row, int column);

}  // namespace tixo::platform
