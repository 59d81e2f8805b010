// The rules of registering members from a workbook or two CSV files, and
// the person dialog's record.

#include "admin/admin_bulk_rules.h"
#include "foundation/json_write.h"
#include "foundation/labels_locale.h"
#include "foundation/work_progress.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tixo::admin;
using namespace tixo::admin::bulk;
using tixo::platform::CsvRow;
using tixo::platform::XlsxCell;
using tixo::platform::XlsxSheet;
using tixo::platform::XlsxWorkbook;

namespace {

// The order is staff, student, general; the person dialog test turns these into type codes 1, 2
// and 3. The last two places hold the Korean names by which sheets are matched, and may stay empty
// while the first labels are Korean themselves.
TypeLabels school() {
  return {QStringLiteral("교직원"), QStringLiteral("학생"), QStringLiteral("일반"), {}, {}};
}
// The group code comes back as both groupcode and resultcode, the time text as userinserttime.
// Both are fixed, so two reads of one workbook give equal records.
UploadContext context() {
  return {QStringLiteral("g7"), QStringLiteral("2026년 03월 02일 오전 09시 05분"), school(), {}, {}};
}

// An empty string still makes a cell of kind text. sheet() drops only cells of kind empty, so
// text("") reaches the reader as a cell that is there but blank.
XlsxCell text(const QString& t) {
  XlsxCell c;
  c.kind = XlsxCell::Kind::text;
  c.text = t;
  return c;
}
// The date flag decides how a homeroom is read: 3 is grade 3 as a plain number, but with a date
// format it is a day and gives 1-2.
XlsxCell number(double n, bool date = false) {
  XlsxCell c;
  c.kind = XlsxCell::Kind::number;
  c.number = n;
  c.text = QString::number(qint64(n));
  c.dateFormatted = date;
  return c;
}

// A sheet with three blank rows, the header on row 4 and the data rows;
// cells from column B (column A left empty), kept as the reader keeps them
// (only those that hold a value).
XlsxSheet sheet(const QString& name, const QStringList& header, const QList<QList<XlsxCell>>& data) {
  XlsxSheet s;
  s.name = name;
  // Row indexes count from 0, so three blank rows put the header at index 3 and the first data row
  // at index 4.
  QList<QList<XlsxCell>> rows{{}, {}, {}};
  QList<XlsxCell> head{XlsxCell{}};
  for (const QString& h : header) head.append(text(h));
  rows.append(head);
  for (const auto& row : data) {
    QList<XlsxCell> cells{XlsxCell{}};
    cells.append(row);
    rows.append(cells);
  }
  for (int r = 0; r < rows.size(); ++r) {
    // Blank places are skipped but c still counts them, so each kept cell has its true column: the
    // first caption lands in column 1, not 0.
    for (int c = 0; c < rows.at(r).size(); ++c)
      if (rows.at(r).at(c).kind != XlsxCell::Kind::empty) s.append(r, c, rows.at(r).at(c));
    // The width includes the empty column A: seven captions give a columnCount of 8. It is taken
    // from the built row, not from the cells kept.
    s.columnCount = std::max(s.columnCount, int(rows.at(r).size()));
  }
  // Blank rows count too, so a sheet with a header and no data has a rowCount of 4, the case that
  // SheetChecks expects to be refused.
  s.rowCount = int(rows.size());
  return s;
}

const QStringList kStaffHeader{"부서", "이름",        "담당업무",       "담임반",
                               "과목", "전년도 부서", "전년도 담당업무"};
// Last year's captions carry a year, so they pass only because the check looks for the words "작년
// 반" and "작년 번호" inside the caption.
const QStringList kStudentHeader{"학년", "반", "번호", "이름", "작년 반(2024)", "작년 번호(2024)"};

// The default for lastDept writes a blank text cell, while std::nullopt leaves the cell out and
// makes the row one shorter. The rules tell the two apart. The seventh caption, last year's duty,
// gets no cell either way.
QList<XlsxCell> staff(const QString& dept, const QString& name, const QString& duty, XlsxCell homeroom,
                      const QString& subject = {}, std::optional<QString> lastDept = QString()) {
  QList<XlsxCell> row{text(dept), text(name), text(duty), homeroom, text(subject)};
  if (lastDept) row.append(text(*lastDept));
  return row;
}

struct Upload {
  QList<UserPtr> upload, warning;
  SheetsRead read;
};
// Both lists start empty on each call, so duplicates are found only among the rows of this one
// workbook, across its sheets.
Upload readBook(const XlsxWorkbook& book) {
  Upload u;
  u.read = readWorkbookSheets(book, context(), u.upload, u.warning);
  return u;
}

}  // namespace

TEST(BulkRules, StaffRowBecomesItsRecord) {
  XlsxWorkbook book;
  // Traced through: the line break in the duty becomes ", ", the blanks around 3-2 are dropped,
  // and the last argument, last year's department "1", comes out as isnew. The department leads
  // the room list, then come the class and the homeroom teachers' room of the grade.
  book.sheets.append(
      sheet("전체교직원", kStaffHeader,
            {staff("교무부", "김", "교무\n기획", text(" 3-2 "), "국어", QStringLiteral("1"))}));
  const Upload u = readBook(book);
  ASSERT_FALSE(u.read.failure.has_value());
  // An ASSERT, because at(0) below needs a record to be there.
  ASSERT_EQ(u.upload.size(), 1);
  EXPECT_EQ(u.read.staff, 1);
  const tixo::Json json = u.upload.at(0)->toJson();
  EXPECT_EQ(tixo::valueText(json, "username"), QStringLiteral("김"));
  EXPECT_EQ(tixo::valueText(json, "userduty"), QStringLiteral("교무, 기획"));
  EXPECT_EQ(tixo::valueText(json, "usergrade"), QStringLiteral("3"));
  EXPECT_EQ(tixo::valueText(json, "userclass"), QStringLiteral("2"));
  EXPECT_EQ(tixo::valueText(json, "userroomour"), QStringLiteral("교무부,3학년 2반,3학년 담임"));
  EXPECT_EQ(tixo::valueText(json, "usertype"), QStringLiteral("1"));
  EXPECT_EQ(tixo::valueText(json, "usercode"), QStringLiteral("0"));
  EXPECT_EQ(tixo::valueText(json, "groupcode"), QStringLiteral("g7"));
  EXPECT_EQ(tixo::valueText(json, "resultcode"), QStringLiteral("g7"));
  EXPECT_EQ(tixo::valueText(json, "subject"), QStringLiteral("국어"));
  EXPECT_EQ(tixo::valueText(json, "isnew"), QStringLiteral("1"));
  EXPECT_EQ(tixo::valueText(json, "userimage"), QStringLiteral("0"));
  EXPECT_EQ(tixo::valueText(json, "userimagebg"), QStringLiteral("0"));
  EXPECT_EQ(tixo::valueText(json, "del_yn"), QStringLiteral("N"));
  EXPECT_EQ(tixo::valueText(json, "userinserttime"), context().timestamp);
}

TEST(BulkRules, HomeroomDecoding) {
  struct Case {
    const char* what;
    XlsxCell cell;
    const char* grade;
    const char* klass;
    const char* rooms;
  };
  // A homeroom needs both pieces of "grade-class" to add rooms. Without a dash the whole text is
  // the grade, the class stays empty and only the department remains as a room, as with 3 or
  // "3학년".
  const Case cases[] = {
      {"text with blanks", text(" 3-2 "), "3", "2", "교무부,3학년 2반,3학년 담임"},
      {"date serial in a date format", number(45353, true), "3", "2", "교무부,3학년 2반,3학년 담임"},
      {"plain whole number", number(3), "3", "", "교무부"},
      {"small serial in a date format", number(3, true), "1", "2", "교무부,1학년 2반,1학년 담임"},
      {"no dash", text("3학년"), "3학년", "", "교무부"},
      {"null piece", text("null-2"), "", "2", "교무부,학년 2반,학년 담임"},
      {"empty", text(""), "", "", "교무부"},
  };
  for (const Case& c : cases) {
    XlsxWorkbook book;
    book.sheets.append(sheet("전체교직원", kStaffHeader, {staff("교무부", "김", "", c.cell)}));
    const Upload u = readBook(book);
    ASSERT_EQ(u.upload.size(), 1) << c.what;
    EXPECT_EQ(u.upload.at(0)->userGrade, QString::fromUtf8(c.grade)) << c.what;
    EXPECT_EQ(u.upload.at(0)->userClass, QString::fromUtf8(c.klass)) << c.what;
    EXPECT_EQ(u.upload.at(0)->userRoomOur, QString::fromUtf8(c.rooms)) << c.what;
  }
  // Both results fit a count of days from 30 December 1899: 45353 is 2 March 2024, so 3-2, and 3
  // is 2 January 1900, so 1-2. This undoes a spreadsheet's habit of turning a typed 3-2 into a
  // date.
  EXPECT_EQ(excelDateFixFromDateTime(45353), QStringLiteral("3-2"));
  EXPECT_EQ(excelDateFixFromDateTime(3), QStringLiteral("1-2"));
}

TEST(BulkRules, SheetChecks) {
  struct Case {
    const char* what;
    XlsxWorkbook book;
    const char* notice;
  };
  XlsxSheet four = sheet("전체교직원", kStaffHeader, {});
  XlsxSheet noName =
      sheet("전체교직원", {"부서", "성명", "담당업무", "담임반", "과목", "전년도 부서", "전년도 담당업무"},
            {staff("a", "b", "", text(""))});
  // Six captions make the sheet 7 columns wide, so the seventh caption is looked for past the last
  // column. That must end in the notice for a missing caption, not in a read out of range.
  XlsxSheet shortHeader = sheet("전체교직원", {"부서", "이름", "담당업무", "담임반", "과목", "전년도 부서"},
                                {staff("a", "b", "", text(""))});
  // "반 (작년)" holds both words but in the wrong order, so it does not count as "작년 반".
  XlsxSheet oldClass = sheet("전체학생", {"학년", "반", "번호", "이름", "반 (작년)", "작년 번호"},
                             {{text("1"), text("1"), text("1"), text("이")}});
  // One blank inside the sheet name is enough to miss the match; the name has to be exact.
  XlsxSheet blankName = sheet("전체 교직원", kStaffHeader, {staff("a", "b", "", text(""))});
  const Case cases[] = {
      {"four rows", XlsxWorkbook{{four}}, "'전체교직원' 시트에 정보가 존재하지 않습니다."},
      {"wrong caption", XlsxWorkbook{{noName}}, "'전체교직원' 시트에 '이름' 정보가 존재하지 않습니다."},
      {"caption beyond the last column", XlsxWorkbook{{shortHeader}},
       "'전체교직원' 시트에 '전년도 담당업무' 정보가 존재하지 않습니다."},
      {"last year's class", XlsxWorkbook{{oldClass}},
       "'전체학생' 시트에 '작년 반' 정보가 존재하지 않습니다."},
  };
  for (const Case& c : cases) {
    const Upload u = readBook(c.book);
    ASSERT_TRUE(u.read.failure.has_value()) << c.what;
    EXPECT_EQ(*u.read.failure, QString::fromUtf8(c.notice)) << c.what;
  }
  // Two separate checks run here: workbookSheetsProblem asks only whether a known sheet exists,
  // and readWorkbookSheets looks into its captions and rows. The sheet of four rows therefore
  // passes the first and fails the second.
  EXPECT_EQ(workbookSheetsProblem(XlsxWorkbook{{blankName}}, school()),
            QStringLiteral("'전체교직원' 또는 '전체학생' 시트가 존재하지 않습니다."));
  // The arrow needs a problem to be there; a workbook without sheets must give one, with its own
  // wording about the format.
  EXPECT_TRUE(workbookSheetsProblem(XlsxWorkbook{}, school())
                  ->startsWith(QStringLiteral("입력 형식에 맞지 않는 엑셀파일입니다.")));
  EXPECT_FALSE(workbookSheetsProblem(XlsxWorkbook{{four}}, school()).has_value());
  // A student caption that holds the words passes; five rows make one data row.
  XlsxSheet five = sheet("전체학생", kStudentHeader,
                         {{text("3"), text("2"), text("7"), text("이"), text("1"), text("5")}});
  const Upload u = readBook(XlsxWorkbook{{five}});
  EXPECT_FALSE(u.read.failure.has_value());
  ASSERT_EQ(u.upload.size(), 1);
  // A student gets the class room alone. The homeroom teachers' room, "3학년 담임", is for staff.
  EXPECT_EQ(u.upload.at(0)->userRoomOur, QStringLiteral("3학년 2반"));
  EXPECT_EQ(u.upload.at(0)->userClassOld, QStringLiteral("1"));
  EXPECT_EQ(u.upload.at(0)->userNumberOld, QStringLiteral("5"));
  EXPECT_EQ(u.upload.at(0)->userType, QStringLiteral("2"));
  EXPECT_EQ(u.upload.at(0)->userIsNew, QStringLiteral("0"));
}

TEST(BulkRules, DuplicateTeachers) {
  // Name, duty, homeroom and subject agree and only the department differs, so the second row is
  // merged: its department is added to the first record's rooms and one record remains.
  XlsxWorkbook merged{{sheet("전체교직원", kStaffHeader,
                             {staff("교무부", "김", "교무", text("3-2"), "국어"),
                              staff("과학부", "김", "교무", text("3-2"), "국어")})}};
  Upload u = readBook(merged);
  ASSERT_EQ(u.upload.size(), 1);
  EXPECT_TRUE(u.upload.at(0)->userRoomOur.endsWith(QStringLiteral(",과학부")));
  EXPECT_EQ(u.read.staff, 1);

  // Here the subject differs as well, so the two rows contradict each other. Both leave the upload
  // for the warning list, and only 박 is sent and counted.
  XlsxWorkbook conflict{{sheet(
      "전체교직원", kStaffHeader,
      {staff("교무부", "김", "교무", text("3-2"), "국어"), staff("과학부", "김", "교무", text("3-2"), "과학"),
       staff("과학부", "박", "", text(""), "과학")})}};
  u = readBook(conflict);
  ASSERT_EQ(u.upload.size(), 1);
  EXPECT_EQ(u.upload.at(0)->userName, QStringLiteral("박"));
  EXPECT_EQ(u.warning.size(), 2);
  EXPECT_EQ(u.read.staff, 1);
  const ResultNotice notice = uploadResult(u.read.staff, 0, school(), u.warning);
  EXPECT_TRUE(notice.confirm);
  // Two records were set aside but the notice counts 1, since it counts names and both are 김. The
  // upload may still go ahead after the question.
  EXPECT_TRUE(notice.text.contains(QStringLiteral("제외된 사용자 (1 명): 김"))) << notice.text.toStdString();
  // The wire holds only what is sent.
  EXPECT_FALSE(QString::fromUtf8(uploadJson(u.upload)).contains(QStringLiteral("\"김\"")));
}

TEST(BulkRules, DuplicateStudents) {
  // Students are compared by name, grade, class and number, and are not merged. The two equal rows
  // of 이 both go to the warnings, while the two 최 sit in classes 3 and 4 and both stay.
  XlsxWorkbook book{{sheet("전체학생", kStudentHeader,
                           {{text("3"), text("2"), text("7"), text("이")},
                            {text("3"), text("2"), text("7"), text("이")},
                            {text("3"), text("3"), text("7"), text("최")},
                            {text("3"), text("4"), text("7"), text("최")}})}};
  const Upload u = readBook(book);
  EXPECT_EQ(u.upload.size(), 2);
  EXPECT_EQ(u.warning.size(), 2);
  EXPECT_EQ(u.read.students, 2);
}

TEST(BulkRules, MissingLastYearsDepartmentIsZero) {
  // The first row has no cell for last year's department and gets "0"; the second has a blank cell
  // and keeps the blank. The names differ so that the duplicate rules stay out of it.
  XlsxWorkbook book{{sheet(
      "전체교직원", kStaffHeader,
      {staff("a", "김", "", text(""), "", std::nullopt), staff("a", "박", "", text(""), "", QString())})}};
  const Upload u = readBook(book);
  ASSERT_EQ(u.upload.size(), 2);
  EXPECT_EQ(u.upload.at(0)->userIsNew, QStringLiteral("0"));
  EXPECT_EQ(u.upload.at(1)->userIsNew, QString());
}

TEST(BulkRules, SheetOrderDoesNotMatter) {
  const XlsxSheet staffSheet =
      sheet("전체교직원", kStaffHeader, {staff("교무부", "김", "교무", text("3-2"))});
  const XlsxSheet studentSheet =
      sheet("전체학생", kStudentHeader, {{text("3"), text("2"), text("7"), text("이")}});
  // A sheet with another name is passed over, even though it has no captions that a check would
  // accept.
  const XlsxSheet other = sheet("안내", {}, {});
  Upload a = readBook(XlsxWorkbook{{other, staffSheet, studentSheet}});
  Upload b = readBook(XlsxWorkbook{{studentSheet, other, staffSheet}});
  EXPECT_EQ(a.read.staff, b.read.staff);
  EXPECT_EQ(a.read.students, b.read.students);
  // Whole records are compared as JSON text, sorted first, so that the place of a record in the
  // list does not count, only its content.
  auto names = [](const QList<UserPtr>& list) {
    QStringList out;
    for (const auto& u : list) out.append(QString::fromUtf8(tixo::jsonText(u->toJson())));
    out.sort();
    return out;
  };
  EXPECT_EQ(names(a.upload), names(b.upload));
  EXPECT_EQ(uploadResult(a.read.staff, a.read.students, school(), {}).text,
            QStringLiteral("새로운 우리의 방이 생성되고 기존 우리의 방은 나만의 방으로 이동합니다.\n업로드 "
                           "정보 (교직원 1 명), (학생 1 명)"));
}

TEST(BulkRules, NothingUsableIsAFailure) {
  // The row has a department but no name, so it yields no record. Reading it is not a failure; the
  // refusal comes later, from uploadResult, when both counts are 0.
  const XlsxSheet empty = sheet("전체교직원", kStaffHeader, {staff("a", "", "", text(""))});
  const Upload u = readBook(XlsxWorkbook{{empty}});
  EXPECT_FALSE(u.read.failure.has_value());
  const ResultNotice notice = uploadResult(u.read.staff, u.read.students, school(), u.warning);
  // With nothing to send there is nothing to agree to, so the notice is a plain message and not a
  // question.
  EXPECT_FALSE(notice.confirm);
  EXPECT_EQ(notice.text, QStringLiteral("사용자 정보를 찾지 못했어요. (교직원 0 명), (학생 0 명) 작성하신 "
                                        "사용자 목록을 다시 확인해주세요."));
}

namespace {

// The duplicate rules read one row at a time against the whole list, as
// they are written: the first record of the same name (staff) or the same
// student, looked for from the front. The indexed rules must give exactly
// what this gives.
void referenceStaff(const StaffRow& row, QList<UserPtr>& upload, QList<UserPtr>& warning) {
  // Decoding, duty text and rooms come from the same functions that the rules offer, so this walk
  // is an independent check of the duplicate decisions only.
  const Homeroom homeroom = decodeHomeroom(row.homeroom, row.homeroomSerial, row.nullPieces);
  UserPtr record = newUploadRecord(context());
  record->userType = QStringLiteral("1");
  record->userName = row.name;
  record->userDept = row.dept;
  record->userDuty = dutyText(row.duty);
  record->userSubject = row.subject;
  record->userGrade = homeroom.grade;
  record->userClass = homeroom.klass;
  record->userRoomOur = staffRooms(row.dept, homeroom);
  for (qsizetype i = 0; i < upload.size(); ++i) {
    const UserPtr found = upload.at(i);
    // The type is not compared, so a staff row can also meet a student's record of the same name.
    // The student walk below does ask for type 2, which is why the order of the two files changes
    // the outcome.
    if (found->userName != record->userName) continue;
    // The department is left out of the comparison on purpose of the merge: it is the one value
    // that may differ and is then added to the rooms.
    if (found->userDuty == record->userDuty && found->userGrade == record->userGrade &&
        found->userClass == record->userClass && found->userSubject == record->userSubject) {
      // The comma is written only after existing text, so a record with neither department nor
      // homeroom does not get a list that starts with one.
      if (!found->userRoomOur.isEmpty()) found->userRoomOur += u',';
      found->userRoomOur += row.dept;
    } else {
      // The earlier record goes first, then the new row, and neither stays in the upload. A third
      // row of that name finds nothing and is added afresh, and a fourth can merge with it or
      // conflict again.
      warning << found << record;
      upload.removeAt(i);
    }
    // Only the first record of the name is judged, even if students of that name follow further
    // down the list.
    return;
  }
  upload.append(record);
}

void referenceStudent(const StudentRow& row, QList<UserPtr>& upload, QList<UserPtr>& warning) {
  UserPtr record = newUploadRecord(context());
  record->userType = QStringLiteral("2");
  record->userName = row.name;
  record->userGrade = row.grade;
  record->userClass = row.klass;
  record->userNumber = row.number;
  // The room needs both grade and class; with one of them empty the student gets no room.
  if (!row.grade.isEmpty() && !row.klass.isEmpty())
    record->userRoomOur = row.grade + QStringLiteral("학년 ") + row.klass + QStringLiteral("반");
  for (qsizetype i = 0; i < upload.size(); ++i) {
    const UserPtr found = upload.at(i);
    if (found->userName == record->userName && found->userType == u"2" && found->userGrade == row.grade &&
        found->userClass == row.klass && found->userNumber == row.number) {
      // An equal row takes out the earlier record as well as itself, so a third equal row is added
      // again.
      warning << found << record;
      upload.removeAt(i);
      return;
    }
  }
  upload.append(record);
}

// The order of the list is kept, so comparing two results also compares the order of their
// records. Last year's values and userIsNew are left out because the walks above do not fill them.
QStringList linesOf(const QList<UserPtr>& list) {
  QStringList out;
  for (const UserPtr& u : list)
    out << QStringList{u->userType,  u->userName,   u->userDuty,    u->userGrade,
                       u->userClass, u->userNumber, u->userSubject, u->userRoomOur}
               .join(u'|');
  return out;
}

// A roster drawn from few names, so that every rule meets its cases many
// times over: merges, conflicts, a third row after a conflict, students of
// one name in several classes, staff who share a student's name.
struct Roster {
  QList<StaffRow> staff;
  QList<StudentRow> students;
};
Roster crowdedRoster(int staffRows, int studentRows) {
  Roster r;
  // A fixed seed gives the same roster on every run, so a difference between the two sides can be
  // repeated.
  quint32 seed = 20260302;
  const auto next = [&seed](quint32 n) {
    // The product wraps at 32 bits, which is defined for unsigned numbers. The lowest bits of such
    // a sequence repeat after a few steps, so the shift drops eight of them before the remainder
    // is taken.
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  const QStringList depts{"교무부", "과학부", ""};
  const QStringList duties{"교무", "기획", ""};
  // "2" has no dash, so it gives a grade without a class, and the empty text gives neither.
  const QStringList homerooms{"3-2", "1-1", "", "2"};
  for (int i = 0; i < staffRows; ++i) {
    StaffRow row;
    // 1500 rows over 40 names give each name about 37 rows. Students draw from 60 names of the
    // same form, so the numbers 0 to 39 can occur in both files.
    row.name = QStringLiteral("이름%1").arg(next(40));
    row.dept = depts.at(int(next(3)));
    row.duty = duties.at(int(next(3)));
    row.homeroom = homerooms.at(int(next(4)));
    row.subject = next(4) == 0 ? QStringLiteral("과학") : QStringLiteral("국어");
    r.staff << row;
  }
  for (int i = 0; i < studentRows; ++i) {
    StudentRow row;
    row.name = QStringLiteral("이름%1").arg(next(60));
    // 60 names, 2 grades, 2 classes and 3 numbers make 720 different students, so 1500 rows repeat
    // many of them.
    row.grade = QString::number(1 + next(2));
    row.klass = QString::number(1 + next(2));
    row.number = QString::number(1 + next(3));
    r.students << row;
  }
  return r;
}

QByteArray staffCsvOf(const QList<StaffRow>& rows) {
  // The title line is needed, since a header in the first row is not found, and so is the empty
  // first column. Values are joined without quotes, which works only while no value holds a comma,
  // a quote or a line break.
  QByteArray out = "명단\r\n,부서,이름,담당업무,담임반,과목,전년도 부서\r\n";
  for (const StaffRow& r : rows)
    out +=
        QStringList{QString(), r.dept, r.name, r.duty, r.homeroom, r.subject, QString()}.join(u',').toUtf8() +
        "\r\n";
  return out;
}
// The rows stop after the name, so the two columns for last year have captions but no cells.
QByteArray studentCsvOf(const QList<StudentRow>& rows) {
  QByteArray out = "명단\r\n,학년,반,번호,이름,작년 반,작년 번호\r\n";
  for (const StudentRow& r : rows)
    out += QStringList{QString(), r.grade, r.klass, r.number, r.name}.join(u',').toUtf8() + "\r\n";
  return out;
}

QList<CsvRow> csv(const QByteArray& bytes) { return tixo::platform::readCsv(bytes).rows.value(); }

}  // namespace

// The rules look a name or a student up in an index instead of walking the
// list for every row (80,000 rows took 92 s that way); they must decide
// every row as the walk does, also when the second file adds to the first.
TEST(BulkRules, TheIndexedRulesDecideEveryRowAsTheWalkDoes) {
  // Both orders are run because they are not alike: staff rows that come second can take out
  // students already listed, while students that come second leave staff records alone.
  for (const bool staffFirst : {true, false}) {
    SCOPED_TRACE(staffFirst ? "staff file first" : "student file first");
    const Roster roster = crowdedRoster(1500, 1500);
    QList<UserPtr> upload, warning, refUpload, refWarning;
    const QList<CsvRow> staffRows = csv(staffCsvOf(roster.staff));
    const QList<CsvRow> studentRows = csv(studentCsvOf(roster.students));
    const CsvTableAt staffAt = findCsvTable(staffRows);
    const CsvTableAt studentAt = findCsvTable(studentRows);
    ASSERT_EQ(staffAt.table, CsvTable::staff);
    ASSERT_EQ(studentAt.table, CsvTable::students);
    int staff = 0;
    int students = 0;
    if (staffFirst) {
      // The second argument is the count from the file read before, 0 for the first one. Both
      // calls share the same lists, so the second must find the records that the first one left.
      staff = csv_upload_teacherData(staffAt.pos, 0, staffRows, context(), upload, warning);
      students = csv_upload_studentData(studentAt.pos, staff, studentRows, context(), upload, warning);
      for (const StaffRow& r : roster.staff) referenceStaff(r, refUpload, refWarning);
      for (const StudentRow& r : roster.students) referenceStudent(r, refUpload, refWarning);
    } else {
      students = csv_upload_studentData(studentAt.pos, 0, studentRows, context(), upload, warning);
      staff = csv_upload_teacherData(staffAt.pos, students, staffRows, context(), upload, warning);
      for (const StudentRow& r : roster.students) referenceStudent(r, refUpload, refWarning);
      for (const StaffRow& r : roster.staff) referenceStaff(r, refUpload, refWarning);
    }
    // Every rule met its cases.
    ASSERT_GT(refWarning.size(), 100);
    ASSERT_GT(refUpload.size(), 40);
    EXPECT_EQ(linesOf(upload), linesOf(refUpload));
    EXPECT_EQ(linesOf(warning), linesOf(refWarning));
    EXPECT_GT(staff + students, 0);
    // The two counts must add up to the list even when a staff row has taken out a student who was
    // counted in the first call.
    EXPECT_EQ(qsizetype(staff + students), upload.size());
  }
}

// A row's cell at column XFD costs that row one cell: the sheet reads as the
// same sheet without it.
TEST(BulkRules, AFarColumnChangesNothingInTheRows) {
  XlsxSheet plain = sheet("전체교직원", kStaffHeader, {staff("교무부", "김", "교무", text("3-2"), "국어")});
  XlsxSheet far = plain;
  // Index 3 is the header and the data follow, so both get the extra cell. 16383 is column XFD
  // counted from 0, and appending it keeps the cells in column order.
  for (tixo::platform::XlsxRow& row : far.rows)
    if (row.index >= 3) row.cells.append({16383, text("x")});
  // The width has to grow with the cell, to one more than its index.
  far.columnCount = 16384;
  const Upload a = readBook(XlsxWorkbook{{plain}});
  const Upload b = readBook(XlsxWorkbook{{far}});
  ASSERT_FALSE(b.read.failure.has_value());
  EXPECT_EQ(linesOf(a.upload), linesOf(b.upload));
  EXPECT_EQ(b.read.staff, 1);
}

TEST(BulkRules, TheRowsCountInTheProgressAndAStopEndsThem) {
  QList<QList<XlsxCell>> rows;
  // The names all differ, so no row is merged or set aside and the count must equal the number of
  // rows.
  for (int i = 0; i < 5000; ++i) rows << staff("교무부", QStringLiteral("교사%1").arg(i), "", text(""));
  const XlsxWorkbook book{{sheet("전체교직원", kStaffHeader, rows)}};
  {
    tixo::WorkProgress progress;
    QList<UserPtr> upload, warning;
    const SheetsRead read = readWorkbookSheets(book, context(), upload, warning, &progress);
    EXPECT_FALSE(read.stopped);
    EXPECT_EQ(read.staff, 5000);
    // The total counts data rows only; the blank rows and the header are not part of it.
    EXPECT_EQ(progress.total(), 5000);
    EXPECT_EQ(progress.done(), 5000);
  }
  {
    tixo::WorkProgress progress;
    // The stop is asked for before reading begins. The check below wants fewer than 5000 records
    // and no exact number, so the reader is free in how often it looks.
    progress.requestStop();
    QList<UserPtr> upload, warning;
    const SheetsRead read = readWorkbookSheets(book, context(), upload, warning, &progress);
    EXPECT_TRUE(read.stopped);
    EXPECT_LT(read.staff, 5000);
  }
  const QList<CsvRow> staffRows = csv(staffCsvOf(crowdedRoster(5000, 0).staff));
  tixo::WorkProgress progress;
  progress.requestStop();
  QList<UserPtr> upload, warning;
  // The returned count does not say whether the reading was stopped. That shows in the progress,
  // where done stays below a total that must have been set already.
  csv_upload_teacherData(findCsvTable(staffRows).pos, 0, staffRows, context(), upload, warning, &progress);
  EXPECT_LT(progress.done(), progress.total());
}

TEST(BulkCsv, FindsTheFirstTable) {
  struct Case {
    const char* what;
    QByteArray bytes;
    CsvTable table;
  };
  // A table is found by "부서" or "학년" from the second row on and from column B on. In "first wins",
  // 학년 in row 2 comes before 부서 in row 3, so the table is one of students. Rows must end in CR LF;
  // with LF alone no table is found.
  const Case cases[] = {
      {"staff", ",,\r\n,부서,이름\r\n", CsvTable::staff},
      {"students", ",,\r\n,학년,반\r\n", CsvTable::students},
      {"first wins", ",,\r\n,x,학년\r\n,부서\r\n", CsvTable::students},
      {"column A", ",,\r\n부서,이름\r\n", CsvTable::none},
      {"first row", ",부서,이름\r\n,a,b\r\n", CsvTable::none},
      {"LF only", ",,\n,부서,이름\n,a,b\n", CsvTable::none},
  };
  for (const Case& c : cases) EXPECT_EQ(findCsvTable(csv(c.bytes)).table, c.table) << c.what;
}

TEST(BulkCsv, StaffAndStudentFields) {
  // Quotes matter in the last column: a bare 07 is read as a number and becomes 7, while "07" in
  // quotes stays as written. The homeroom 45353 is a date serial for 3-2, the homeroom 3 is a
  // grade, and the row of commas yields no record.
  const QList<CsvRow> staffRows = csv(
      "제목\r\n,부서,이름,담당업무,담임반,과목,전년도 부서\r\n,교무부,김,\"교무\r\n기획\",45353,국어,07\r\n"
      ",과학부,박,,3,과학,\"07\"\r\n,,,,,,\r\n");
  const CsvTableAt at = findCsvTable(staffRows);
  ASSERT_EQ(at.table, CsvTable::staff);
  QList<UserPtr> upload, warning;
  EXPECT_EQ(csv_upload_teacherData(at.pos, 0, staffRows, context(), upload, warning), 2);
  ASSERT_EQ(upload.size(), 2);
  EXPECT_EQ(upload.at(0)->userDuty, QStringLiteral("교무, 기획"));
  EXPECT_EQ(upload.at(0)->userGrade, QStringLiteral("3"));
  EXPECT_EQ(upload.at(0)->userClass, QStringLiteral("2"));
  EXPECT_EQ(upload.at(0)->userIsNew, QStringLiteral("7"));
  EXPECT_EQ(upload.at(1)->userGrade, QStringLiteral("3"));
  EXPECT_EQ(upload.at(1)->userClass, QString());
  EXPECT_EQ(upload.at(1)->userRoomOur, QStringLiteral("과학부"));
  EXPECT_EQ(upload.at(1)->userIsNew, QStringLiteral("07"));

  const QList<CsvRow> studentRows =
      csv(",\r\n,학년,반,번호,이름,작년 반,작년 번호\r\n,3,2,07,이,1,\"07\"\r\n");
  const CsvTableAt st = findCsvTable(studentRows);
  ASSERT_EQ(st.table, CsvTable::students);
  // The list still holds the two staff records, so 2 is passed in and the student lands at index
  // 2. The result counts only the new one.
  EXPECT_EQ(csv_upload_studentData(st.pos, 2, studentRows, context(), upload, warning), 1);
  ASSERT_EQ(upload.size(), 3);
  EXPECT_EQ(upload.at(2)->userNumber, QStringLiteral("7"));
  EXPECT_EQ(upload.at(2)->userNumberOld, QStringLiteral("07"));
  EXPECT_EQ(upload.at(2)->userRoomOur, QStringLiteral("3학년 2반"));
}

TEST(BulkCsv, ResultTexts) {
  // One empty side is still a question the administrator may accept; only when both are empty does
  // confirm turn false.
  EXPECT_EQ(uploadResult(12, 0, school(), {}).text,
            QStringLiteral("학생 정보를 찾을 수 없어요. (교직원 12 명), (학생 0 명) 초기 셋업은 모든 "
                           "데이터를 입력하시는 것이 좋습니다. 이대로 진행하시겠어요?"));
  EXPECT_EQ(uploadResult(0, 4, school(), {}).text,
            QStringLiteral("교직원 정보를 찾을 수 없어요. (교직원 0 명), (학생 4 명) 초기 셋업은 모든 "
                           "데이터를 입력하시는 것이 좋습니다. 이대로 진행하시겠어요?"));
  EXPECT_FALSE(uploadResult(0, 0, school(), {}).confirm);
  EXPECT_EQ(csvHomeroomSerial(QStringLiteral("45353")), 45353);
  // A CSV cell carries no date format, so the size of the number has to tell a date from a grade:
  // 45353 is taken as a serial, 366 is not.
  EXPECT_EQ(csvHomeroomSerial(QStringLiteral("366")), std::nullopt);
  EXPECT_EQ(csvHomeroomSerial(QStringLiteral("3-2")), std::nullopt);
}

TEST(BulkRules, ARosterTooLargeForTheServiceNamesItsSize) {
  struct Case {
    qint64 bytes;
    const char* size;
  };
  // Units step by 1024 with one decimal: 1536 / 1024 is 1.5 KB, and 33 MB plus 300 KB is 33.29 MB,
  // shown as 33.3.
  const Case cases[] = {
      {900, "(900 B)"}, {1536, "(1.5 KB)"}, {qint64(33) * 1024 * 1024 + 300 * 1024, "(33.3 MB)"}};
  for (const Case& c : cases) {
    const QString text = rosterTooLargeText(c.bytes);
    EXPECT_TRUE(text.contains(QString::fromLatin1(c.size))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("기존 사용자 목록은 그대로입니다"))) << text.toStdString();
    // The text must not advise waiting a little, since the same roster would be just as large
    // later.
    EXPECT_FALSE(text.contains(QStringLiteral("잠시 후"))) << text.toStdString();
  }
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("en"), QStringLiteral("US")});
  // EXPECT and not ASSERT, so that a mismatch still lets the line run that sets the language back.
  EXPECT_EQ(
      rosterTooLargeText(1536),
      QStringLiteral("The roster (1.5 KB) is larger than the service takes at once, so it was not sent. "
                     "The existing user list is unchanged. Shorten the roster and try again."));
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
}

// An English administrator reads the notices in English; the sheets are
// still matched by their Korean names, which the notices quote as they stand.
TEST(BulkRules, AnEnglishAdministratorReadsTheNoticesInEnglish) {
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("en"), QStringLiteral("US")});
  // The first three labels are what the notices show. The last two keep the Korean names, from
  // which the sheet names are matched and quoted, so a sheet called "Staff" is not recognised.
  const TypeLabels english{QStringLiteral("Teacher"), QStringLiteral("Student"), QStringLiteral("General"),
                           QStringLiteral("교직원"), QStringLiteral("학생")};
  UploadContext shown = context();
  shown.labels = english;
  XlsxSheet four = sheet("전체교직원", kStaffHeader, {});
  QList<UserPtr> upload, warning;
  const SheetsRead read = readWorkbookSheets(XlsxWorkbook{{four}}, shown, upload, warning);
  ASSERT_TRUE(read.failure.has_value());
  EXPECT_EQ(*read.failure, QStringLiteral("The '전체교직원' sheet holds no information."));
  EXPECT_EQ(workbookSheetsProblem(XlsxWorkbook{{sheet("Staff", kStaffHeader, {})}}, english),
            QStringLiteral("The workbook has no '전체교직원' or '전체학생' sheet."));
  EXPECT_EQ(uploadResult(12, 0, english, {}).text,
            QStringLiteral("No student information was found. (Teacher: 12), (Student: 0) For the first "
                           "setup it is best to enter all the data. Go on as it is?"));
  EXPECT_EQ(uploadResult(0, 0, english, {}).text,
            QStringLiteral("No user information was found. (Teacher: 0), (Student: 0) Please check the user "
                           "list you wrote."));
  EXPECT_EQ(uploadResult(0, 1, english, {}).text,
            QStringLiteral("No Teacher information was found. (Teacher: 0), (Student: 1) For the first "
                           "setup it is best to enter all the data. Go on as it is?"));
}

TEST(PersonAdd, TypeCodesAndKeyOrder) {
  struct Case {
    const char* type;
    const char* code;
  };
  // The label must match exactly: a leading blank, an unknown word or an empty text all fall to 3,
  // the general type.
  const Case cases[] = {{"학생", "2"}, {"교직원", "1"}, {"일반", "3"},
                        {"", "3"},     {" 학생", "3"},  {"선생님", "3"}};
  for (const Case& c : cases)
    EXPECT_EQ(personTypeCode(QString::fromUtf8(c.type), school()), QString::fromUtf8(c.code)) << c.type;

  // All eight fields are texts, so the compiler would not notice two of them swapped; their order
  // here has to follow the struct.
  PersonFields f{"김", "학생", "교무부", "기획", "국어", "3", "2", "7"};
  const UserPtr record = personAddRecord(f, school(), QStringLiteral("g7"), QStringLiteral("t"));
  const QString json = QString::fromUtf8(uploadJson({record}));
  const QStringList keys{"resultcode",
                         "message",
                         "groupcode",
                         "provider",
                         "email",
                         "haspassword",
                         "usercode",
                         "username",
                         "userdesc",
                         "usergrade",
                         "userclass",
                         "usernumber",
                         "userimage",
                         "userimagebg",
                         "usertype",
                         "userdept",
                         "userduty",
                         "subject",
                         "isnew",
                         "userclassold",
                         "usernumberold",
                         "relationusercodes",
                         "blockedusercodes",
                         "blockersusercodes",
                         "userroomour",
                         "del_yn",
                         "userinserttime",
                         "usermodifytime"};
  qsizetype at = -1;
  for (const QString& key : keys) {
    // The quotes and the colon keep userclass from matching userclassold. A missing key gives -1,
    // which fails even for the first key because at starts at -1, and a key out of order gives a
    // place before the last one.
    const qsizetype next = json.indexOf(u'"' + key + QStringLiteral("\":"));
    ASSERT_GT(next, at) << key.toStdString() << " in " << json.toStdString();
    at = next;
  }
  // Three kinds of "nothing" are kept apart on the wire: null for haspassword, an empty text for
  // isnew, and an empty list for the related users.
  EXPECT_TRUE(json.contains(QStringLiteral("\"haspassword\":null")));
  EXPECT_TRUE(json.contains(QStringLiteral("\"usertype\":\"2\"")));
  EXPECT_TRUE(json.contains(QStringLiteral("\"isnew\":\"\"")));
  EXPECT_TRUE(json.contains(QStringLiteral("\"userimage\":\"0\"")));
  EXPECT_TRUE(json.contains(QStringLiteral("\"relationusercodes\":[]")));
  // Hours follow the 12-hour clock with two digits: 13 becomes 오후 01, and midnight becomes 오전 12,
  // not 00.
  EXPECT_EQ(uploadTimestamp(2026, 3, 2, 13, 5), QStringLiteral("2026년 03월 02일 오후 01시 05분"));
  EXPECT_EQ(uploadTimestamp(2026, 3, 2, 0, 5), QStringLiteral("2026년 03월 02일 오전 12시 05분"));
}

TEST(BulkRules, TheDemoRosterReadsAsTheSchoolsNewYear) {
  // Made by scripts/make-demo-roster at build time with openpyxl.
  QFile file(QStringLiteral(TIXO_BINARY_DIR "/demo_media/demo_roster.xlsx"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
  const tixo::platform::XlsxResult book = tixo::platform::readXlsx(file.readAll());
  ASSERT_TRUE(book.workbook.has_value()) << book.error.toStdString();
  EXPECT_FALSE(workbookSheetsProblem(*book.workbook, school()).has_value());
  QList<UserPtr> upload, warning;
  const SheetsRead read = readWorkbookSheets(*book.workbook, context(), upload, warning);
  // The streamed text is evaluated only when the assertion fails, and then failure holds a value,
  // so the arrow is allowed here.
  ASSERT_FALSE(read.failure.has_value()) << read.failure->toStdString();
  EXPECT_EQ(read.staff, 4);
  EXPECT_EQ(read.students, 8);
  EXPECT_TRUE(warning.isEmpty());
  ASSERT_FALSE(upload.isEmpty());
  EXPECT_EQ(upload.at(0)->userName, QStringLiteral("데모 한결"));
  EXPECT_EQ(upload.at(0)->userDuty, QStringLiteral("교무, 기획"));
  EXPECT_EQ(upload.at(0)->userRoomOur, QStringLiteral("교무부,2학년 4반,2학년 담임"));
  EXPECT_EQ(uploadResult(read.staff, read.students, school(), warning).text,
            QStringLiteral("새로운 우리의 방이 생성되고 기존 우리의 방은 나만의 방으로 이동합니다.\n업로드 "
                           "정보 (교직원 4 명), (학생 8 명)"));
}
