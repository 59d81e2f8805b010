#pragma once
// Member lists as an administrator saves them: workbooks written with the
// spreadsheet library (shared strings, a rich-text cell, date-formatted
// homerooms) and CSV files, for the bulk registration tests.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace roster_test {

struct StaffLine {
  QString dept, name, duty, homeroom, subject;
  std::optional<QString> lastDept = QString();
  bool homeroomAsDate = false;  // homeroom is a serial in a date format
};
struct StudentLine {
  QString grade, klass, number, name, classOld, numberOld;
};

// "전체교직원" and "전체학생" (in that order, or students first), with
// three title rows, the header on row 4 and the lines from row 5; a
// sheet "안내" before them. False when the file could not be written.
bool writeRosterWorkbook(const QString& path, const QList<StaffLine>& staff,
                         const QList<StudentLine>& students, bool studentsFirst = false);

// The staff table as CSV (header in row 2, column B), CR LF rows.
QByteArray staffCsv(const QList<StaffLine>& staff);
QByteArray studentCsv(const QList<StudentLine>& students);

bool writeFile(const QString& path, const QByteArray& bytes);

}  // namespace roster_test
