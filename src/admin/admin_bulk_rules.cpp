/*
 * Turns the rows of a parsed workbook or CSV file into user records for upload and words the
 * notices about the outcome. The readers copy a row into a StaffRow or StudentRow and hand it to
 * UploadLists, which builds the record and then adds it, merges it or sets it aside with its
 * namesake. UploadLists works on its own vectors and rewrites the caller's upload list in
 * finish(), which its destructor runs, while the warning list grows at once. An optional
 * WorkProgress receives the row counts and can stop the row loops between rows.
 */
#include "admin/admin_bulk_rules.h"

#include "foundation/date_time.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/work_progress.h"

#include <QDate>
#include <QSet>

namespace tixo::admin::bulk {

namespace {

// Workbook layout: header on row 4, data from row 5 (zero-based 3 and 4);
// columns B to H are 1 to 7.
constexpr int kHeaderRow = 3;
constexpr int kFirstDataRow = 4;
// Four rows up to and including the header plus one data row; a sheet with fewer is reported as
// empty before its captions are looked at.
constexpr int kMinimumRows = 5;

QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QString blankNull(const QString& text) { return text == u"null" ? QString() : text; }

// The character test comes first because toLongLong() alone would accept surrounding whitespace. A
// class such as "3-2" passes that test but fails the conversion, so it stays text.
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
  // An empty caption stands for a sheet with too few rows.
  if (caption.isEmpty()) return filled("upload_sheet_empty", {{"sheet", sheetName}});
  return filled("upload_sheet_lacks_caption", {{"sheet", sheetName}, {"caption", caption}});
}

// Header cells from column B: equal to the caption, or containing it.
struct Caption {
  const char16_t* text;
  bool contains;
};

// Returns nothing when the sheet fits, otherwise the notice for the first caption that does not
// match. Captions are compared by position from column B, so the order of the list is the column
// order the row readers rely on.
std::optional<QString> checkSheet(const platform::XlsxSheet& sheet, const QString& sheetName,
                                  std::initializer_list<Caption> captions) {
  if (sheet.rowCount < kMinimumRows) return sheetNotice(sheetName, QString());
  const platform::XlsxRow* header = sheet.row(kHeaderRow);
  int column = 1;
  for (const Caption& c : captions) {
    const QString caption = QString::fromUtf16(c.text);
    // A header row without values may be absent altogether; the cell is then null and the first
    // caption is the one reported.
    const platform::XlsxCell* cell = header && column < sheet.columnCount ? header->cell(column) : nullptr;
    const QString text = cell ? cell->text : QString();
    const bool ok = cell && (c.contains ? text.contains(caption) : text == caption);
    if (!ok) return sheetNotice(sheetName, caption);
    ++column;
  }
  return std::nullopt;
}

// Spreadsheets turn a typed "3-2" into a date. Only a whole number with a date format is taken for
// such a cell; a plain 3 stays text and means a grade.
std::optional<qint64> workbookSerial(const platform::XlsxCell* cell) {
  if (!cell || !cell->dateFormatted || !cell->isWholeNumber()) return std::nullopt;
  return qint64(cell->number);
}

QString textOf(const platform::XlsxCell* cell) { return cell ? blankNull(cell->text) : QString(); }

// How often the row loops look at the progress: often enough that a stop
// takes effect at once, rarely enough to cost nothing.
constexpr int kRowsPerLook = 256;

// Counts the row in the progress; true when a stop was asked for.
bool countRow(tixo::WorkProgress* progress, qint64& sinceLook) {
  // Without a progress object the loops cannot be stopped and run to the end.
  if (!progress) return false;
  if (++sinceLook < kRowsPerLook) return false;
  progress->advance(sinceLook);
  sinceLook = 0;
  return progress->stopRequested();
}

// The data rows that hold a value, in order (the sheet keeps no others).
template <typename F>
bool forDataRows(const platform::XlsxSheet& sheet, tixo::WorkProgress* progress, F&& read) {
  qint64 sinceLook = 0;
  for (const platform::XlsxRow& row : sheet.rows) {
    if (row.index < kFirstDataRow) continue;
    // The row is read before the progress is asked, so a stop falls between rows and leaves no
    // half-built record.
    read(row);
    if (countRow(progress, sinceLook)) return false;
  }
  // Reports the rows since the last look: of 600 rows, two looks count 512 and this adds the other
  // 88.
  if (progress) progress->advance(sinceLook);
  return true;
}

// Has to apply the same row test as forDataRows, or the announced total and the counted rows would
// drift apart.
qint64 dataRowsOf(const platform::XlsxSheet& sheet) {
  qint64 n = 0;
  for (const platform::XlsxRow& row : sheet.rows) n += row.index >= kFirstDataRow ? 1 : 0;
  return n;
}

bool readStaff(const platform::XlsxSheet& sheet, const UploadContext& context, UploadLists& lists,
               tixo::WorkProgress* progress) {
  return forDataRows(sheet, progress, [&](const platform::XlsxRow& cells) {
    StaffRow row;
    row.name = textOf(cells.cell(2));
    // Leaves only the lambda: a row without a name gives no record but still counts in the
    // progress.
    if (row.name.isEmpty()) return;
    row.dept = textOf(cells.cell(1));
    row.duty = textOf(cells.cell(3));
    const platform::XlsxCell* homeroom = cells.cell(4);
    row.homeroom = textOf(homeroom);
    row.homeroomSerial = workbookSerial(homeroom);
    row.subject = textOf(cells.cell(5));
    // A cell the file leaves out (or holds without a value) is "0"; an
    // empty text is "".
    const platform::XlsxCell* lastDept = cells.cell(6);
    row.isnew = lastDept && lastDept->kind != platform::XlsxCell::Kind::empty ? textOf(lastDept)
                                                                              : QStringLiteral("0");
    lists.addStaff(row, context);
  });
}

bool readStudents(const platform::XlsxSheet& sheet, const UploadContext& context, UploadLists& lists,
                  tixo::WorkProgress* progress) {
  return forDataRows(sheet, progress, [&](const platform::XlsxRow& cells) {
    StudentRow row;
    row.name = textOf(cells.cell(4));
    if (row.name.isEmpty()) return;
    row.grade = textOf(cells.cell(1));
    row.klass = textOf(cells.cell(2));
    row.number = textOf(cells.cell(3));
    row.classOld = textOf(cells.cell(5));
    row.numberOld = textOf(cells.cell(6));
    lists.addStudent(row, context);
  });
}

}  // namespace

// Twelve-hour clock with padded parts: hour 0 minute 5 gives "오전 12시 05분", hour 13 minute 7 gives
// "오후 01시 07분".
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

// Recovers the "month-day" text a spreadsheet took for a date, dropping the year: 45353 is 2 March
// 2024 and gives "3-2". The day zero of 30 December 1899 fits spreadsheet serials from March 1900
// on. Nothing is returned when the date is out of range.
std::optional<QString> excelDateFixFromDateTime(qint64 serial) {
  tixoDebugPrint(QStringLiteral("excelDateFixFromDateTime(%1)").arg(serial));
  // Korean time keeps no daylight saving: whole days from the epoch.
  const QDate date = QDate(1899, 12, 30).addDays(serial);
  if (!date.isValid()) return std::nullopt;
  return QString::number(date.month()) + u'-' + QString::number(date.day());
}

// Splits a homeroom into grade and class. "3-2" gives grade 3 and class 2, "3" gives the grade
// alone with hasClass left unset, and in "3-2-1" the part after the second dash is dropped. A
// serial that yields a date wins over the text; otherwise the text is used.
Homeroom decodeHomeroom(const QString& text, std::optional<qint64> serial, bool nullPieces) {
  QString value = text.trimmed();
  if (serial) {
    if (std::optional<QString> date = excelDateFixFromDateTime(*serial)) value = *date;
  }
  Homeroom out;
  if (value.isEmpty()) return out;
  const qsizetype dash = value.indexOf(u'-');
  // With nullPieces set, a piece reading "null" becomes blank; the CSV reader switches this off
  // and keeps such a piece as written.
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

// A CSV field carries no date format, so the size of the number decides: "3" stays a grade, while
// "45353" is taken as a serial and later becomes "3-2".
std::optional<qint64> csvHomeroomSerial(const QString& text) {
  qint64 value = 0;
  if (!isIntegerText(text.trimmed(), value) || value < 367) return std::nullopt;
  return value;
}

QString dutyText(QString duty) {
  // The pair "\r\n" must go first; replaced one by one, its two characters would leave ", , "
  // between the lines. The last replacement removes the double space that arises when a line began
  // with a space.
  duty.replace(QStringLiteral("\r\n"), QStringLiteral(", "));
  duty.replace(u'\n', QStringLiteral(", "));
  duty.replace(u'\r', QStringLiteral(", "));
  duty.replace(QStringLiteral("  "), QStringLiteral(" "));
  return duty;
}

// Builds the comma-separated room list. Department "A" with homeroom 3-2 gives "A,3학년 2반,3학년 담임";
// a homeroom with a grade but no class adds no room.
QString staffRooms(const QString& dept, const Homeroom& homeroom) {
  QString rooms = dept;
  if (homeroom.hasClass) {
    if (!rooms.isEmpty()) rooms += u',';
    rooms += homeroom.grade + QStringLiteral("학년 ") + homeroom.klass + QStringLiteral("반,");
    rooms += homeroom.grade + QStringLiteral("학년 담임");
  }
  return rooms;
}

// Works out the default picture addresses once for a whole run, so that newUploadRecord need not
// build them again for each row.
UploadContext withPictures(UploadContext context) {
  context.imageThumb = models::model_user::imageAddress(QStringLiteral("userthumb"), QStringLiteral("0"));
  context.imageBg = models::model_user::imageAddress(QStringLiteral("user_bg"), QStringLiteral("0"));
  return context;
}

// Fills what all new records share; the caller still has to set type, name and the other personal
// fields. Empty picture addresses in the context are replaced by the defaults here, so a context
// that skipped withPictures() works too.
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

// Indexes the records already in the list, so people from a second CSV file are compared with
// those of the first. The entries must not be null, and both lists must outlive this object
// because it keeps references to them.
UploadLists::UploadLists(QList<UserPtr>& upload, QList<UserPtr>& warning)
    : upload_(upload), warning_(warning) {
  records_.reserve(size_t(upload.size()));
  for (const UserPtr& record : upload) append(record);
}

UploadLists::~UploadLists() { finish(); }

// One index addresses a record in records_, held_ and both next vectors, so each append must grow
// all four by one. That is why a record that is not a student still gets a -1 in nextByStudent_.
// The key is taken before the record is moved away.
qsizetype UploadLists::append(UserPtr record) {
  const qsizetype at = qsizetype(records_.size());
  const StudentKey key = keyOf(*record);
  const bool student = record->userType == u"2";
  records_.push_back(std::move(record));
  held_.push_back(true);
  ++live_;
  const auto link = [at](Chain& chain, std::vector<qsizetype>& next) {
    next.push_back(-1);
    // New entries join at the tail, so walking from the head meets the earliest record first.
    if (chain.tail >= 0) next[size_t(chain.tail)] = at;
    if (chain.head < 0) chain.head = at;
    chain.tail = at;
  };
  link(byName_[key.name], nextByName_);
  if (student)
    link(byStudent_[key], nextByStudent_);
  else
    nextByStudent_.push_back(-1);
  return at;
}

qsizetype UploadLists::firstHeld(Chain& chain, const std::vector<qsizetype>& next) const {
  // Records leave the upload list for good: the chain forgets them as it
  // meets them, so each is stepped over once.
  while (chain.head >= 0 && !held_[size_t(chain.head)]) chain.head = next[size_t(chain.head)];
  // An exhausted chain must also lose its tail; otherwise the next append would link behind a
  // record that has left and the head would be set apart from it.
  if (chain.head < 0) chain.tail = -1;
  return chain.head;
}

// Moves both namesakes to the warning list, the earlier one first. The newcomer never enters
// records_, so a later row with the same key finds neither of the two and is judged against
// whoever is still held.
void UploadLists::setAside(qsizetype at, UserPtr record) {
  held_[size_t(at)] = false;
  --live_;
  warning_.append(records_[size_t(at)]);
  warning_.append(std::move(record));
}

// A row whose name is new is appended. If the name is held with the same duty, grade, class and
// subject, it counts as the same person in a further department; any difference sets both records
// aside.
void UploadLists::addStaff(const StaffRow& row, const UploadContext& context) {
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
  // The first record of the same name, of any kind.
  const auto chain = byName_.find(record->userName);
  const qsizetype at = chain == byName_.end() ? -1 : firstHeld(*chain, nextByName_);
  if (at < 0) {
    append(std::move(record));
    return;
  }
  const UserPtr& found = records_[size_t(at)];
  if (found->userDuty == record->userDuty && found->userGrade == record->userGrade &&
      found->userClass == record->userClass && found->userSubject == record->userSubject) {
    // Only the room list grows on a merge: rows for departments "A" and "B" leave one record with
    // rooms "A,B" and userDept "A". The upload count does not change.
    if (!found->userRoomOur.isEmpty()) found->userRoomOur += u',';
    if (!row.dept.isEmpty()) found->userRoomOur += row.dept;
    return;
  }
  setAside(at, std::move(record));
}

// Compares students with students only, by keyOf(), and has no merge: a repeated key sets both
// records aside. The room is filled in only when grade and class are both present.
void UploadLists::addStudent(const StudentRow& row, const UploadContext& context) {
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
  const auto chain = byStudent_.find(keyOf(*record));
  const qsizetype at = chain == byStudent_.end() ? -1 : firstHeld(*chain, nextByStudent_);
  if (at < 0) {
    append(std::move(record));
    return;
  }
  setAside(at, std::move(record));
}

// Writes the records still held back to the caller's list in their original order. It takes effect
// once, so the destructor does nothing after an explicit call, and records added after that call
// would not reach the list.
void UploadLists::finish() {
  if (finished_) return;
  finished_ = true;
  QList<UserPtr> held;
  held.reserve(live_);
  for (size_t i = 0; i < records_.size(); ++i)
    if (held_[i]) held.append(records_[i]);
  upload_ = std::move(held);
}

// A label meant for the sheet name takes precedence over the general one; readers, checks and
// notices all use this name, so they agree on it.
QString staffSheetName(const TypeLabels& labels) {
  return QStringLiteral("전체") + (labels.sheetPrimary.isEmpty() ? labels.primary : labels.sheetPrimary);
}
QString studentSheetName(const TypeLabels& labels) {
  return QStringLiteral("전체") + (labels.sheetMember.isEmpty() ? labels.member : labels.sheetMember);
}

// One of the two sheets is enough to go on, so a workbook with staff alone or students alone is
// accepted. A result with text is the notice to show.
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

// The captions stand for columns 1 to 7 in the order readStaff uses. The seventh is required in
// the header although its cells are not read.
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

// The last two captions need only be contained in the cell, so a header with extra text around
// them still passes.
std::optional<QString> checkStudentSheet(const platform::XlsxSheet& sheet, const TypeLabels& labels) {
  return checkSheet(sheet, studentSheetName(labels),
                    {{u"학년", false},
                     {u"반", false},
                     {u"번호", false},
                     {u"이름", false},
                     {u"작년 반", true},
                     {u"작년 번호", true}});
}

// Reads the matching sheets in workbook order into one shared UploadLists, so names are compared
// across sheets. On a failed check or a stop, the records read so far still reach the upload list
// when the function returns, so the caller must look at failure and stopped before using it.
SheetsRead readWorkbookSheets(const platform::XlsxWorkbook& book, const UploadContext& context,
                              QList<UserPtr>& upload, QList<UserPtr>& warning, tixo::WorkProgress* progress) {
  SheetsRead out;
  const QString staffName = staffSheetName(context.labels);
  const QString studentName = studentSheetName(context.labels);
  if (progress) {
    qint64 rows = 0;
    for (const platform::XlsxSheet& sheet : book.sheets)
      if (sheet.name == staffName || sheet.name == studentName) rows += dataRowsOf(sheet);
    progress->beginStage(progress->stage(), rows);
  }
  std::optional<UploadLists> lists;
  for (const platform::XlsxSheet& sheet : book.sheets) {
    tixoDebugPrint(QStringLiteral("table ") + sheet.name);
    const bool staff = sheet.name == staffName;
    const bool students = sheet.name == studentName;
    if (!staff && !students) continue;
    // The old contents are cleared at the first matching sheet; a workbook without one leaves both
    // lists untouched.
    if (!lists) {
      upload.clear();
      warning.clear();
      lists.emplace(upload, warning);
    }
    out.failure = staff ? checkStaffSheet(sheet, context.labels) : checkStudentSheet(sheet, context.labels);
    if (out.failure) return out;
    // The count is a net change: of ten new people, two who clash add one and take one away, which
    // leaves eight.
    const qsizetype before = lists->uploadCount();
    const bool whole =
        staff ? readStaff(sheet, context, *lists, progress) : readStudents(sheet, context, *lists, progress);
    (staff ? out.staff : out.students) += int(lists->uploadCount() - before);
    if (!whole) {
      out.stopped = true;
      return out;
    }
  }
  return out;
}

// Searches row by row, left to right, for the first cell that is exactly "부서" or "학년". Its
// position is the anchor from which the CSV readers count their columns.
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
      // A caption in the first row or first column ends the search with no table, even if another
      // caption follows further on.
      if (r == 0 || c == 0) return out;
      out.table = table;
      out.pos = {r, c};
      return out;
    }
  }
  return out;
}

namespace {

// The rows after the header, each read by `read`, with the progress.
template <typename F>
void forCsvRows(CoordPos pos, const QList<platform::CsvRow>& rows, tixo::WorkProgress* progress, F&& read) {
  // The total leaves out the header and what precedes it: ten rows with the header at index 3 give
  // six.
  if (progress) progress->beginStage(progress->stage(), std::max<qint64>(0, rows.size() - pos.row - 1));
  qint64 sinceLook = 0;
  for (qsizetype r = pos.row + 1; r < rows.size(); ++r) {
    read(rows.at(r));
    // The stop is not passed on as a result, so the CSV readers return the count up to that row
    // and the caller learns of the stop from the progress.
    if (countRow(progress, sinceLook)) return;
  }
  if (progress) progress->advance(sinceLook);
}

}  // namespace

// A cntTypeCount of 0 marks the first file and empties both lists. For a second file it must be
// the number of records already in the upload list, because the result is the new total minus it:
// 30 before and 35 after gives 5. Setting aside a person of the first file lowers the result.
int csv_upload_teacherData(CoordPos pos, int cntTypeCount, const QList<platform::CsvRow>& rows,
                           const UploadContext& context, QList<UserPtr>& upload, QList<UserPtr>& warning,
                           tixo::WorkProgress* progress) {
  if (cntTypeCount == 0) {
    upload.clear();
    warning.clear();
  }
  // Must come after the clearing, since the constructor takes over whatever the upload list holds.
  UploadLists lists(upload, warning);
  const int n = pos.column;
  forCsvRows(pos, rows, progress, [&](const platform::CsvRow& fields) {
    StaffRow row;
    row.name = platform::csvText(fields, n + 1);
    if (row.name.isEmpty() || row.name == u"null") return;
    row.dept = platform::csvText(fields, n);
    row.duty = platform::csvText(fields, n + 2);
    row.homeroom = platform::csvText(fields, n + 3);
    // The text is passed along as well, because decodeHomeroom falls back to it when there is no
    // serial.
    row.homeroomSerial = csvHomeroomSerial(row.homeroom);
    row.subject = platform::csvText(fields, n + 4);
    row.isnew = platform::csvText(fields, n + 5);
    row.nullPieces = false;
    lists.addStaff(row, context);
  });
  return int(lists.uploadCount()) - cntTypeCount;
}

// Follows the same counting and clearing rule as csv_upload_teacherData. The anchor column is the
// grade here, so the name stands three columns to its right.
int csv_upload_studentData(CoordPos pos, int cntTypeCount, const QList<platform::CsvRow>& rows,
                           const UploadContext& context, QList<UserPtr>& upload, QList<UserPtr>& warning,
                           tixo::WorkProgress* progress) {
  if (cntTypeCount == 0) {
    upload.clear();
    warning.clear();
  }
  UploadLists lists(upload, warning);
  const int n = pos.column;
  forCsvRows(pos, rows, progress, [&](const platform::CsvRow& fields) {
    StudentRow row;
    row.name = platform::csvText(fields, n + 3);
    if (row.name.isEmpty() || row.name == u"null") return;
    row.grade = platform::csvText(fields, n);
    row.klass = platform::csvText(fields, n + 1);
    row.number = platform::csvText(fields, n + 2);
    row.classOld = platform::csvText(fields, n + 4);
    row.numberOld = platform::csvText(fields, n + 5);
    lists.addStudent(row, context);
  });
  return int(lists.uploadCount()) - cntTypeCount;
}

QString countsPart(int staff, int students, const TypeLabels& labels) {
  const auto item = [](const QString& label, int n) {
    return filled("upload_count_item", {{"label", label}, {"n", QString::number(n)}});
  };
  return item(labels.primary, staff) + QStringLiteral(", ") +
         item(getLocalizedLabel(QStringLiteral("group_role_student")), students);
}

// People are set aside in pairs of one name, so each name is listed once, in order of first
// appearance. The number in the notice therefore counts names, not records.
QStringList setAsideNames(const QList<UserPtr>& warning) {
  QStringList names;
  QSet<QString> seen;
  for (const UserPtr& u : warning)
    if (u && !seen.contains(u->userName)) {
      seen.insert(u->userName);
      names.append(u->userName);
    }
  return names;
}

// Asks for confirmation when at least one kind of person was found, and the wording names the kind
// that is absent. The tests use "less than 1" because the net counts can drop below zero when
// people are set aside.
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

// Examples: 1023 gives "1023 B", 1536 gives "1.5 KB" and 5242880 gives "5.0 MB".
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

// The member label is tested first, so it wins if both labels read the same; text that matches
// neither gets "3".
QString personTypeCode(const QString& typeText, const TypeLabels& labels) {
  if (typeText == labels.member) return QStringLiteral("2");
  if (typeText == labels.primary) return QStringLiteral("1");
  return QStringLiteral("3");
}

// Builds the record for one person entered by hand, without the duplicate check or the room list
// of the bulk path. The empty picture addresses in the context make newUploadRecord supply the
// defaults.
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

// Null entries are skipped, and a list without records gives an empty array.
QByteArray uploadJson(const QList<UserPtr>& records) {
  tixo::Json list = tixo::Json::array();
  for (const UserPtr& record : records)
    if (record) list.push_back(record->toJson());
  return QByteArray::fromStdString(tixo::jsonText(list));
}

}  // namespace tixo::admin::bulk
