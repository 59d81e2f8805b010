/*
 * Turns lists of staff and student lines into roster files, either a workbook with a guide sheet
 * and a sheet for each list, or CSV bytes. Header and data rows leave the first column empty in
 * both forms, but the header is the fourth row of a sheet and the second line of a CSV. The CSV
 * functions only build bytes, which writeFile then puts on disk, while writeRosterWorkbook creates
 * its file itself.
 */
#include "roster_files.h"

#include <QFile>

#include <xlsxwriter.h>

#include <cstdlib>
#include <cstring>

namespace roster_test {

namespace {

QByteArray u8(const QString& s) { return s.toUtf8(); }

// An empty value writes no cell at all, which differs from a cell that exists without a value.
void text(lxw_worksheet* sheet, int row, int col, const QString& value) {
  if (value.isEmpty()) return;
  worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(col), u8(value).constData(), nullptr);
}

// Quotes are added only for a comma, a quote or a line break, and inner quotes are doubled: a"b
// becomes "a""b". The replace works on a copy because it changes the string in place.
QByteArray csvField(const QString& value) {
  if (value.contains(u',') || value.contains(u'"') || value.contains(u'\n') || value.contains(u'\r'))
    return '"' + u8(QString(value).replace(QStringLiteral("\""), QStringLiteral("\"\""))) + '"';
  return u8(value);
}

}  // namespace

bool writeRosterWorkbook(const QString& path, const QList<StaffLine>& staff,
                         const QList<StudentLine>& students, bool studentsFirst) {
  const QByteArray file = QFile::encodeName(path);
  lxw_workbook* book = workbook_new(file.constData());
  if (!book) return false;
  lxw_format* date = workbook_add_format(book);
  format_set_num_format(date, "m\"월\" d\"일\"");
  lxw_format* bold = workbook_add_format(book);
  format_set_bold(bold);
  lxw_worksheet* guide = workbook_add_worksheet(book, "안내");
  worksheet_write_string(guide, 0, 0, "이 파일은 구성원 명단입니다.", nullptr);
  auto addStaff = [&] {
    lxw_worksheet* s = workbook_add_worksheet(book, "전체교직원");
    worksheet_write_string(s, 0, 1, "교직원 명단", nullptr);
    const QStringList header{"부서", "이름", "담당업무", "담임반", "과목", "전년도 부서", "전년도 담당업무"};
    for (int c = 0; c < header.size(); ++c) text(s, 3, c + 1, header.at(c));
    for (int i = 0; i < staff.size(); ++i) {
      const StaffLine& l = staff.at(i);
      const int r = 4 + i;
      text(s, r, 1, l.dept);
      // The library wants at least two runs, none of them empty, so a name of one character falls
      // back to a plain cell. "김하늘" becomes a bold "김" and a plain "하늘". The tuples take non-const
      // strings, hence the strdup copies, freed once the call is done.
      if (i == 0 && !l.name.isEmpty()) {
        // The first name in two rich-text runs.
        lxw_rich_string_tuple first{bold, strdup(u8(l.name.left(1)).constData())};
        lxw_rich_string_tuple rest{nullptr, strdup(u8(l.name.mid(1)).constData())};
        lxw_rich_string_tuple* runs[] = {&first, &rest, nullptr};
        if (l.name.size() > 1)
          worksheet_write_rich_string(s, lxw_row_t(r), 2, runs, nullptr);
        else
          text(s, r, 2, l.name);
        free(first.string);
        free(rest.string);
      } else {
        text(s, r, 2, l.name);
      }
      text(s, r, 3, l.duty);
      // The homeroom must then be a serial day number: "2" is shown as 1월 2일. Text that is no
      // number would turn into 0.
      if (l.homeroomAsDate)
        worksheet_write_number(s, lxw_row_t(r), 4, l.homeroom.toDouble(), date);
      else
        text(s, r, 4, l.homeroom);
      text(s, r, 5, l.subject);
      if (l.lastDept) worksheet_write_string(s, lxw_row_t(r), 6, u8(*l.lastDept).constData(), nullptr);
      // The format is what makes the library store this cell; a blank without one is ignored.
      worksheet_write_blank(s, lxw_row_t(r), 7, bold);
    }
  };
  auto addStudents = [&] {
    lxw_worksheet* s = workbook_add_worksheet(book, "전체학생");
    const QStringList header{"학년", "반", "번호", "이름", "작년 반(2024)", "작년 번호(2024)"};
    for (int c = 0; c < header.size(); ++c) text(s, 3, c + 1, header.at(c));
    for (int i = 0; i < students.size(); ++i) {
      const StudentLine& l = students.at(i);
      const int r = 4 + i;
      const QStringList cells{l.grade, l.klass, l.number, l.name, l.classOld, l.numberOld};
      for (int c = 0; c < cells.size(); ++c) text(s, r, c + 1, cells.at(c));
    }
  };
  if (studentsFirst) {
    addStudents();
    addStaff();
  } else {
    addStaff();
    addStudents();
  }
  // Closing writes the file and frees the book with its sheets and formats, so nothing may use
  // them afterwards.
  return workbook_close(book) == LXW_NO_ERROR;
}

QByteArray staffCsv(const QList<StaffLine>& staff) {
  QByteArray out = "교직원 명단,,,,,,,\r\n,부서,이름,담당업무,담임반,과목,전년도 부서,전년도 담당업무\r\n";
  // The leading and the trailing comma stand for the empty first and last columns, giving eight
  // fields as in the header. A missing lastDept and an empty one come out the same here.
  for (const StaffLine& l : staff)
    out += ',' + csvField(l.dept) + ',' + csvField(l.name) + ',' + csvField(l.duty) + ',' +
           csvField(l.homeroom) + ',' + csvField(l.subject) + ',' + csvField(l.lastDept.value_or(QString())) +
           ",\r\n";
  return out;
}

QByteArray studentCsv(const QList<StudentLine>& students) {
  QByteArray out = "학생 명단,,,,,,\r\n,학년,반,번호,이름,작년 반,작년 번호\r\n";
  for (const StudentLine& l : students)
    out += ',' + csvField(l.grade) + ',' + csvField(l.klass) + ',' + csvField(l.number) + ',' +
           csvField(l.name) + ',' + csvField(l.classOld) + ',' + csvField(l.numberOld) + "\r\n";
  return out;
}

// An existing file is replaced. A failed open skips the write, and a short or failed write gives
// false.
bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace roster_test
