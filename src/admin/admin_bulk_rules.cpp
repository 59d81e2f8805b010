#include "admin/admin_bulk_rules.h"

#include "foundation/date_time.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"

#include <QDate>
#include <QSet>

namespace tixo::admin::bulk {

namespace {

// Workbook layout: header on row 4, data from row 5 (zero-based 3 and 4);
// columns B to H are 1 to 7.
constexpr int kHeaderRow = 3;
constexpr int kFirstDataRow = 4;
constexpr int kMinimumRows = 5;

QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QString blankNull(const QString& text) { return text == u"null" ? QString() : text; }

bool isIntegerText(const QString& text, qint64& value) {
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (!(c.isDigit() && c.unicode() < 128) && c != u'-' && c != u'+') return false;
  bool ok = false;
  value = text.toLongLong(&ok);
  return ok;
}

// A label of the table with its "{name}" places filled in.
QString filled(const char* key, std::initializer_list<std::pair<const char*, QString>> values) {
  QString text = getLocalizedLabel(QString::fromLatin1(key));
  for (const auto& [name, value] : values)
    text.replace(QLatin1Char('{') + QString::fromLatin1(name) + QLatin1Char('}'), value);
  return text;
}

// The sheet's name and the caption stay as the workbook has to hold them.
QString sheetNotice(const QString& sheetName, const QString& caption) {
  if (caption.isEmpty()) return filled("upload_sheet_empty", {{"sheet", sheetName}});
  return filled("upload_sheet_lacks_caption", {{"sheet", sheetName}, {"caption", caption}});
}

// Header cells from column B: equal to the caption, or containing it.
struct Caption {
  const char16_t* text;
  bool contains;
};

std::optional<QString> checkSheet(const platform::XlsxSheet& sheet, const QString& sheetName,
                                  std::initializer_list<Caption> captions) {
  if (sheet.rowCount() < kMinimumRows) return sheetNotice(sheetName, QString());
  int column = 1;
  for (const Caption& c : captions) {
    const QString caption = QString::fromUtf16(c.text);
    const platform::XlsxCell* cell = column < sheet.columnCount ? sheet.cell(kHeaderRow, column) : nullptr;
    const QString text = cell ? cell->text : QString();
    const bool ok = cell && (c.contains ? text.contains(caption) : text == caption);
    if (!ok) return sheetNotice(sheetName, caption);
    ++column;
  }
  return std::nullopt;
}

std::optional<qint64> workbookSerial(const platform::XlsxSheet& sheet, int row, int column) {
  const platform::XlsxCell* cell = sheet.cell(row, column);
  if (!cell || !cell->dateFormatted || !cell->isWholeNumber()) return std::nullopt;
  return qint64(cell->number);
}

int readStaff(const platform::XlsxSheet& sheet, const UploadContext& context, QList<UserPtr>& upload,
              QList<UserPtr>& warning) {
  const qsizetype before = upload.size();
  for (int r = kFirstDataRow; r < sheet.rowCount(); ++r) {
    StaffRow row;
    row.name = cellText(sheet, r, 2);
    if (row.name.isEmpty()) continue;
    row.dept = cellText(sheet, r, 1);
    row.duty = cellText(sheet, r, 3);
    row.homeroom = cellText(sheet, r, 4);
    row.homeroomSerial = workbookSerial(sheet, r, 4);
    row.subject = cellText(sheet, r, 5);
    // A cell the file leaves out (or holds without a value) is "0"; an
    // empty text is "".
    const platform::XlsxCell* lastDept = sheet.cell(r, 6);
    row.isnew = lastDept && lastDept->kind != platform::XlsxCell::Kind::empty ? cellText(sheet, r, 6)
                                                                              : QStringLiteral("0");
    addStaffRow(row, context, upload, warning);
  }
  return int(upload.size() - before);
}

int readStudents(const platform::XlsxSheet& sheet, const UploadContext& context, QList<UserPtr>& upload,
                 QList<UserPtr>& warning) {
  const qsizetype before = upload.size();
  for (int r = kFirstDataRow; r < sheet.rowCount(); ++r) {
    StudentRow row;
    row.name = cellText(sheet, r, 4);
    if (row.name.isEmpty()) continue;
    row.grade = cellText(sheet, r, 1);
    row.klass = cellText(sheet, r, 2);
    row.number = cellText(sheet, r, 3);
    row.classOld = cellText(sheet, r, 5);
    row.numberOld = cellText(sheet, r, 6);
    addStudentRow(row, context, upload, warning);
  }
  return int(upload.size() - before);
}

}  // namespace

QString uploadTimestamp(int year, int month, int day, int hour, int minute) {
  const int h12 = hour % 12 == 0 ? 12 : hour % 12;
  return QStringLiteral("%1년 %2월 %3일 %4 %5시 %6분")
      .arg(year)
      .arg(two(month), two(day), hour < 12 ? QStringLiteral("오전") : QStringLiteral("오후"), two(h12),
           two(minute));
}

QString uploadTimestamp() {
  const tixo::DateTime now = tixo::DateTime::now();
  return uploadTimestamp(now.year(), now.month(), now.day(), now.hour(), now.minute());
}

std::optional<QString> excelDateFixFromDateTime(qint64 serial) {
  tixoDebugPrint(QStringLiteral("excelDateFixFromDateTime(%1)").arg(serial));
  // Korean time keeps no daylight saving: whole days from the epoch.
  const QDate date = QDate(1899, 12, 30).addDays(serial);
  if (!date.isValid()) return std::nullopt;
  return QString::number(date.month()) + u'-' + QString::number(date.day());
}

Homeroom decodeHomeroom(const QString& text, std::optional<qint64> serial, bool nullPieces) {
  QString value = text.trimmed();
  if (serial) {
    if (std::optional<QString> date = excelDateFixFromDateTime(*serial)) value = *date;
  }
  Homeroom out;
  if (value.isEmpty()) return out;
  const qsizetype dash = value.indexOf(u'-');
  auto piece = [nullPieces](const QString& p) { return nullPieces ? blankNull(p) : p; };
  if (dash < 0) {
    out.grade = piece(value);
    return out;
  }
  out.grade = piece(value.left(dash));
  const QString rest = value.mid(dash + 1);
  const qsizetype next = rest.indexOf(u'-');
  out.klass = piece(next < 0 ? rest : rest.left(next));
  out.hasClass = true;
  return out;
}

std::optional<qint64> csvHomeroomSerial(const QString& text) {
  qint64 value = 0;
  if (!isIntegerText(text.trimmed(), value) || value < 367) return std::nullopt;
  return value;
}

QString dutyText(QString duty) {
  duty.replace(QStringLiteral("\r\n"), QStringLiteral(", "));
  duty.replace(u'\n', QStringLiteral(", "));
  duty.replace(u'\r', QStringLiteral(", "));
  duty.replace(QStringLiteral("  "), QStringLiteral(" "));
  return duty;
}

QString staffRooms(const QString& dept, const Homeroom& homeroom) {
  QString rooms = dept;
  if (homeroom.hasClass) {
    if (!rooms.isEmpty()) rooms += u',';
    rooms += homeroom.grade + QStringLiteral("학년 ") + homeroom.klass + QStringLiteral("반,");
    rooms += homeroom.grade + QStringLiteral("학년 담임");
  }
  return rooms;
}

UploadContext withPictures(UploadContext context) {
  context.imageThumb = models::model_user::imageAddress(QStringLiteral("userthumb"), QStringLiteral("0"));
  context.imageBg = models::model_user::imageAddress(QStringLiteral("user_bg"), QStringLiteral("0"));
  return context;
}

UserPtr newUploadRecord(const UploadContext& context) {
  User::Init init;
  init.resultCode = context.groupcode;
  init.groupCode = context.groupcode;
  init.userCode = QStringLiteral("0");
  init.userImage = context.imageThumb.isEmpty()
                       ? models::model_user::imageAddress(QStringLiteral("userthumb"), QStringLiteral("0"))
                       : context.imageThumb;
  init.userImageThumb = init.userImage;
  init.userImageBg = context.imageBg.isEmpty()
                         ? models::model_user::imageAddress(QStringLiteral("user_bg"), QStringLiteral("0"))
                         : context.imageBg;
  init.userInsertTime = context.timestamp;
  init.userModifyTime = context.timestamp;
  init.del_yn = QStringLiteral("N");
  return std::make_shared<User>(std::move(init));
}

void addStaffRow(const StaffRow& row, const UploadContext& context, QList<UserPtr>& upload,
                 QList<UserPtr>& warning) {
  const Homeroom homeroom = decodeHomeroom(row.homeroom, row.homeroomSerial, row.nullPieces);
  UserPtr record = newUploadRecord(context);
  record->userType = QStringLiteral("1");
  record->userName = row.name;
  record->userDept = row.dept;
  record->userDuty = dutyText(row.duty);
  record->userSubject = row.subject;
  record->userGrade = homeroom.grade;
  record->userClass = homeroom.klass;
  record->userIsNew = row.isnew;
  record->userRoomOur = staffRooms(row.dept, homeroom);
  for (qsizetype i = 0; i < upload.size(); ++i) {
    const UserPtr& found = upload.at(i);
    if (found->userName != record->userName) continue;
    if (found->userDuty == record->userDuty && found->userGrade == record->userGrade &&
        found->userClass == record->userClass && found->userSubject == record->userSubject) {
      if (!found->userRoomOur.isEmpty()) found->userRoomOur += u',';
      if (!row.dept.isEmpty()) found->userRoomOur += row.dept;
    } else {
      warning.append(found);
      warning.append(record);
      upload.removeAt(i);
    }
    return;
  }
  upload.append(record);
}

void addStudentRow(const StudentRow& row, const UploadContext& context, QList<UserPtr>& upload,
                   QList<UserPtr>& warning) {
  UserPtr record = newUploadRecord(context);
  record->userType = QStringLiteral("2");
  record->userName = row.name;
  record->userGrade = row.grade;
  record->userClass = row.klass;
  record->userNumber = row.number;
  record->userClassOld = row.classOld;
  record->userNumberOld = row.numberOld;
  record->userIsNew = QStringLiteral("0");
  if (!row.grade.isEmpty() && !row.klass.isEmpty())
    record->userRoomOur = row.grade + QStringLiteral("학년 ") + row.klass + QStringLiteral("반");
  for (qsizetype i = 0; i < upload.size(); ++i) {
    const UserPtr& found = upload.at(i);
    if (found->userName == record->userName && found->userType == u"2" &&
        found->userGrade == record->userGrade && found->userClass == record->userClass &&
        found->userNumber == record->userNumber) {
      warning.append(found);
      warning.append(record);
      upload.removeAt(i);
      return;
    }
  }
  upload.append(record);
}

QString staffSheetName(const TypeLabels& labels) {
  return QStringLiteral("전체") + (labels.sheetPrimary.isEmpty() ? labels.primary : labels.sheetPrimary);
}
QString studentSheetName(const TypeLabels& labels) {
  return QStringLiteral("전체") + (labels.sheetMember.isEmpty() ? labels.member : labels.sheetMember);
}

std::optional<QString> workbookSheetsProblem(const platform::XlsxWorkbook& book, const TypeLabels& labels) {
  const std::initializer_list<std::pair<const char*, QString>> names = {
      {"staff", staffSheetName(labels)}, {"students", studentSheetName(labels)}};
  if (book.sheets.isEmpty()) return filled("upload_workbook_unfit", names);
  for (const platform::XlsxSheet& sheet : book.sheets)
    if (sheet.name == staffSheetName(labels) || sheet.name == studentSheetName(labels)) return std::nullopt;
  return filled("upload_sheets_missing", names);
}

QString cellText(const platform::XlsxSheet& sheet, int row, int column) {
  const platform::XlsxCell* cell = sheet.cell(row, column);
  return cell ? blankNull(cell->text) : QString();
}

std::optional<QString> checkStaffSheet(const platform::XlsxSheet& sheet, const TypeLabels& labels) {
  return checkSheet(sheet, staffSheetName(labels),
                    {{u"부서", false},
                     {u"이름", false},
                     {u"담당업무", false},
                     {u"담임반", false},
                     {u"과목", false},
                     {u"전년도 부서", false},
                     {u"전년도 담당업무", false}});
}

std::optional<QString> checkStudentSheet(const platform::XlsxSheet& sheet, const TypeLabels& labels) {
  return checkSheet(sheet, studentSheetName(labels),
                    {{u"학년", false},
                     {u"반", false},
                     {u"번호", false},
                     {u"이름", false},
                     {u"작년 반", true},
                     {u"작년 번호", true}});
}

SheetsRead readWorkbookSheets(const platform::XlsxWorkbook& book, const UploadContext& context,
                              QList<UserPtr>& upload, QList<UserPtr>& warning) {
  SheetsRead out;
  bool first = true;
  for (const platform::XlsxSheet& sheet : book.sheets) {
    tixoDebugPrint(QStringLiteral("table ") + sheet.name);
    const bool staff = sheet.name == staffSheetName(context.labels);
    const bool students = sheet.name == studentSheetName(context.labels);
    if (!staff && !students) continue;
    if (first) {
      upload.clear();
      warning.clear();
      first = false;
    }
    out.failure = staff ? checkStaffSheet(sheet, context.labels) : checkStudentSheet(sheet, context.labels);
    if (out.failure) return out;
    if (staff)
      out.staff += readStaff(sheet, context, upload, warning);
    else
      out.students += readStudents(sheet, context, upload, warning);
  }
  return out;
}

CsvTableAt findCsvTable(const QList<platform::CsvRow>& rows) {
  CsvTableAt out;
  for (int r = 0; r < rows.size(); ++r) {
    const platform::CsvRow& row = rows.at(r);
    for (int c = 0; c < row.size(); ++c) {
      const QString& text = row.at(c).text;
      CsvTable table = CsvTable::none;
      if (text == u"부서")
        table = CsvTable::staff;
      else if (text == u"학년")
        table = CsvTable::students;
      if (table == CsvTable::none) continue;
      if (r == 0 || c == 0) return out;
      out.table = table;
      out.pos = {r, c};
      return out;
    }
  }
  return out;
}

int csv_upload_teacherData(CoordPos pos, int cntTypeCount, const QList<platform::CsvRow>& rows,
                           const UploadContext& context, QList<UserPtr>& upload, QList<UserPtr>& warning) {
  if (cntTypeCount == 0) {
    upload.clear();
    warning.clear();
  }
  const int n = pos.column;
  for (int r = pos.row + 1; r < rows.size(); ++r) {
    const platform::CsvRow& fields = rows.at(r);
    StaffRow row;
    row.name = platform::csvText(fields, n + 1);
    if (row.name.isEmpty() || row.name == u"null") continue;
    row.dept = platform::csvText(fields, n);
    row.duty = platform::csvText(fields, n + 2);
    row.homeroom = platform::csvText(fields, n + 3);
    row.homeroomSerial = csvHomeroomSerial(row.homeroom);
    row.subject = platform::csvText(fields, n + 4);
    row.isnew = platform::csvText(fields, n + 5);
    row.nullPieces = false;
    addStaffRow(row, context, upload, warning);
  }
  return int(upload.size()) - cntTypeCount;
}

int csv_upload_studentData(CoordPos pos, int cntTypeCount, const QList<platform::CsvRow>& rows,
                           const UploadContext& context, QList<UserPtr>& upload, QList<UserPtr>& warning) {
  if (cntTypeCount == 0) {
    upload.clear();
    warning.clear();
  }
  const int n = pos.column;
  for (int r = pos.row + 1; r < rows.size(); ++r) {
    const platform::CsvRow& fields = rows.at(r);
    StudentRow row;
    row.name = platform::csvText(fields, n + 3);
    if (row.name.isEmpty() || row.name == u"null") continue;
    row.grade = platform::csvText(fields, n);
    row.klass = platform::csvText(fields, n + 1);
    row.number = platform::csvText(fields, n + 2);
    row.classOld = platform::csvText(fields, n + 4);
    row.numberOld = platform::csvText(fields, n + 5);
    addStudentRow(row, context, upload, warning);
  }
  return int(upload.size()) - cntTypeCount;
}

QString countsPart(int staff, int students, const TypeLabels& labels) {
  const auto item = [](const QString& label, int n) {
    return filled("upload_count_item", {{"label", label}, {"n", QString::number(n)}});
  };
  return item(labels.primary, staff) + QStringLiteral(", ") +
         item(getLocalizedLabel(QStringLiteral("group_role_student")), students);
}

QStringList setAsideNames(const QList<UserPtr>& warning) {
  QStringList names;
  for (const UserPtr& u : warning)
    if (u && !names.contains(u->userName)) names.append(u->userName);
  return names;
}

ResultNotice uploadResult(int staff, int students, const TypeLabels& labels, const QList<UserPtr>& warning) {
  ResultNotice out;
  const QString counts = countsPart(staff, students, labels);
  if (staff < 1 && students < 1) {
    out.text = filled("upload_nobody_found", {{"counts", counts}});
    return out;
  }
  out.confirm = true;
  if (staff >= 1 && students >= 1)
    out.text = filled("upload_both_found", {{"counts", counts}});
  else if (staff >= 1)
    out.text = filled("upload_no_students_found", {{"counts", counts}});
  else
    out.text = filled("upload_no_staff_found", {{"label", labels.primary}, {"counts", counts}});
  const QStringList names = setAsideNames(warning);
  if (!names.isEmpty())
    out.text += QStringLiteral("\n\n") + filled("upload_set_aside", {{"n", QString::number(names.size())}}) +
                names.join(QStringLiteral(", "));
  return out;
}

QString rosterTooLargeText(qint64 bytes) {
  // B, KB, MB as the program's file sizes read (1 KB = 1024 B).
  QString size;
  if (bytes >= 1024 * 1024) {
    size = QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
  } else if (bytes >= 1024) {
    size = QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
  } else {
    size = QString::number(bytes) + QStringLiteral(" B");
  }
  return filled("upload_roster_too_large", {{"size", size}});
}

QString personTypeCode(const QString& typeText, const TypeLabels& labels) {
  if (typeText == labels.member) return QStringLiteral("2");
  if (typeText == labels.primary) return QStringLiteral("1");
  return QStringLiteral("3");
}

UserPtr personAddRecord(const PersonFields& fields, const TypeLabels& labels, const QString& groupcode,
                        const QString& timestamp) {
  UploadContext context{groupcode, timestamp, labels, {}, {}};
  UserPtr record = newUploadRecord(context);
  record->userName = fields.name;
  record->userGrade = fields.grade;
  record->userClass = fields.klass;
  record->userNumber = fields.number;
  record->userType = personTypeCode(fields.type, labels);
  record->userDept = fields.dept;
  record->userDuty = fields.duty;
  record->userSubject = fields.subject;
  record->userIsNew = QString();
  return record;
}

QByteArray uploadJson(const QList<UserPtr>& records) {
  tixo::Json list = tixo::Json::array();
  for (const UserPtr& record : records)
    if (record) list.push_back(record->toJson());
  return QByteArray::fromStdString(tixo::jsonText(list));
}

}  // namespace tixo::admin::bulk
