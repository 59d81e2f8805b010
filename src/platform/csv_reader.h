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
// "2.50" -> "2.5"). A row keeps its fields up to the last one that holds
// something: the empty fields a spreadsheet program writes after it (every
// row padded to the widest one) are not kept, and read as "" as any field
// beyond the row does. The fields kept and what they hold are counted
// against a budget. Plain work on bytes, so it may run on any thread; a
// WorkProgress, when given, shows how far it got and can stop it.

#include "platform/bounded_read.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace tixo {
class WorkProgress;
}

namespace tixo::platform {

struct CsvField {
  QString text;  // the field, or the number's shortest text
  bool isNumber = false;
  bool quoted = false;
  double number = 0;
  bool isWholeNumber() const;
};

using CsvRow = QList<CsvField>;

struct CsvLimits {
  // The file itself, checked before it is read (readCsvFile).
  qint64 maxFileSize = qint64(32) << 20;
  // Fields kept, all rows together: forty times a school of 3,000 people
  // with their eight columns.
  qint64 maxFields = 1000000;
  // What the fields hold, their texts included.
  qint64 maxHeldBytes = qint64(128) << 20;
};

struct CsvResult {
  std::optional<QList<CsvRow>> rows;
  // damaged: the bytes are not UTF-8 ("not UTF-8 ..."); tooLarge: past a
  // bound; unreadable, stopped.
  ReadFailure failure = ReadFailure::none;
  QString error;
};

CsvResult readCsv(const QByteArray& bytes, const CsvLimits& limits = {},
                  tixo::WorkProgress* progress = nullptr);
// Reads the file: its size checked first, then the file read (at most the
// bound) and parsed.
CsvResult readCsvFile(const QString& path, const CsvLimits& limits = {},
                      tixo::WorkProgress* progress = nullptr);

// The text of the field at the column; "" beyond the row's end.
QString csvText(const CsvRow& row, int column);

}  // namespace tixo::platform
