#pragma once
// The rules of registering members from files, as plain functions over
// values: the records made from the rows of a workbook's staff and student
// sheets or of two CSV files, the homeroom decoding, the duplicate rules,
// the sheet and header checks with their notices, and the texts of the
// confirmation and failure notices. The dialogs (admin_bulk_dialog) read the
// files and show what these return; the person dialog's record is made
// here too.
//
// Records are appended to an upload list and set aside in a warning list,
// the screen's userListUpload and userListWarning. Nothing here is sent.

#include "admin/admin_sheet_data.h"
#include "models/model_user.h"
#include "platform/csv_reader.h"
#include "platform/xlsx_reader.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tixo {
class WorkProgress;
}

namespace tixo::admin::bulk {

// What every record of one upload shares.
struct UploadContext {
  QString groupcode;
  QString timestamp;  // insert and modify time of every record
  TypeLabels labels;  // primary: the staff sheet's, member: the students'
  // The default picture addresses (withContext fills them on the UI thread,
  // so that the rows may be read on a worker).
  QString imageThumb;
  QString imageBg;
};
// The context with the default picture addresses filled in.
UploadContext withPictures(UploadContext context);

// "yyyy년 MM월 dd일 aa hh시 mm분" of the local time (오전/오후, 01-12).
QString uploadTimestamp();
QString uploadTimestamp(int year, int month, int day, int hour, int minute);

// A spreadsheet date serial as month "-" day, counted from 30 December 1899
// (45353 -> "3-2", 3 -> "1-2"); none for a serial no date has.
std::optional<QString> excelDateFixFromDateTime(qint64 serial);

struct Homeroom {
  QString grade;
  QString klass;
  bool hasClass = false;  // the text held a "-": the homeroom rooms apply
};
// Trims the text; a date serial (`serial` set: the caller knows the value is
// one) becomes "month-day"; then grade and class are the pieces around the
// first "-" ("" and, with nullPieces, "null" read as "").
Homeroom decodeHomeroom(const QString& text, std::optional<qint64> serial, bool nullPieces);

// The CSV files carry no number formats: a whole number is a date serial
// only from 367 up (a typed "3-2" becomes a serial near 45,000); a smaller
// one is a grade alone.
std::optional<qint64> csvHomeroomSerial(const QString& text);

struct StaffRow {
  QString dept, name, duty, homeroom, subject, isnew;
  std::optional<qint64> homeroomSerial;
  bool nullPieces = true;
};
struct StudentRow {
  QString grade, klass, number, name, classOld, numberOld;
};

// The duty as sent: line breaks to ", ", then one pass of "  " to " ".
QString dutyText(QString duty);
// The room names of a staff row: the department, then "<g>학년 <c>반" and
// "<g>학년 담임" when the homeroom has a class.
QString staffRooms(const QString& dept, const Homeroom& homeroom);

// A record of user code "0" with the upload's shared values.
UserPtr newUploadRecord(const UploadContext& context);

// The upload and warning lists while rows are added to them under the
// duplicate rules, each rule one look-up (an index by name and one by
// student), so that a list of any length reads in time linear in its rows.
// A staff member of the same name with equal duty, grade, class and subject
// gains the department as a room; otherwise both go to the warning list. A
// student of the same name, grade, class and number: both go to the
// warning list. The records the lists already hold take part (the second
// CSV file adds to the first's); finish() leaves the upload list as the
// rules made it.
class UploadLists {
 public:
  UploadLists(QList<UserPtr>& upload, QList<UserPtr>& warning);
  UploadLists(const UploadLists&) = delete;
  UploadLists& operator=(const UploadLists&) = delete;
  ~UploadLists();

  void addStaff(const StaffRow& row, const UploadContext& context);
  void addStudent(const StudentRow& row, const UploadContext& context);
  // The records the upload list holds now.
  qsizetype uploadCount() const { return live_; }
  // Writes the upload list back (also done when the lists go).
  void finish();

 private:
  struct Chain {
    qsizetype head = -1;
    qsizetype tail = -1;
  };
  struct StudentKey {
    QString name, grade, klass, number;
    bool operator==(const StudentKey&) const = default;
  };
  friend size_t qHash(const StudentKey& key, size_t seed) noexcept {
    return qHashMulti(seed, key.name, key.grade, key.klass, key.number);
  }
  static StudentKey keyOf(const User& u) { return {u.userName, u.userGrade, u.userClass, u.userNumber}; }

  qsizetype append(UserPtr record);
  // The first record of the chain the upload list still holds.
  qsizetype firstHeld(Chain& chain, const std::vector<qsizetype>& next) const;
  void setAside(qsizetype at, UserPtr record);

  QList<UserPtr>& upload_;
  QList<UserPtr>& warning_;
  std::vector<UserPtr> records_;  // every record added, in order
  std::vector<bool> held_;        // still in the upload list
  qsizetype live_ = 0;
  bool finished_ = false;
  QHash<QString, Chain> byName_;
  std::vector<qsizetype> nextByName_;
  QHash<StudentKey, Chain> byStudent_;
  std::vector<qsizetype> nextByStudent_;
};

// --- workbook ---
// "전체" + the Korean role word, whatever the user's language: the names
// the workbook's sheets are matched by.
QString staffSheetName(const TypeLabels& labels);
QString studentSheetName(const TypeLabels& labels);

// The notice when the workbook has neither sheet (or no sheet at all).
std::optional<QString> workbookSheetsProblem(const platform::XlsxWorkbook& book, const TypeLabels& labels);

// The cell text: missing, "" and "null" read as "".
QString cellText(const platform::XlsxSheet& sheet, int row, int column);

// The size and header checks of a staff or student sheet; the notice of the
// first failed check.
std::optional<QString> checkStaffSheet(const platform::XlsxSheet& sheet, const TypeLabels& labels);
std::optional<QString> checkStudentSheet(const platform::XlsxSheet& sheet, const TypeLabels& labels);

struct SheetsRead {
  std::optional<QString> failure;  // the notice of a failed check
  int staff = 0;
  int students = 0;
  bool stopped = false;
};
// Walks the sheets in workbook order: the first known sheet empties the
// lists, each is checked and read; a failed check ends the walk (what was
// read stays in the lists). With a progress, the rows read count in it, and
// a stop asked for ends the walk too (`stopped`).
SheetsRead readWorkbookSheets(const platform::XlsxWorkbook& book, const UploadContext& context,
                              QList<UserPtr>& upload, QList<UserPtr>& warning,
                              tixo::WorkProgress* progress = nullptr);

// --- CSV ---
enum class CsvTable { none, staff, students };
struct CoordPos {
  int row = -1;
  int column = -1;
};
struct CsvTableAt {
  CsvTable table = CsvTable::none;
  CoordPos pos;
};
// The first "부서" or "학년" field in reading order; one in the first row or
// column counts as none.
CsvTableAt findCsvTable(const QList<platform::CsvRow>& rows);
// Read the table whose header cell is at pos; the lists are emptied first
// when cntTypeCount is 0. The records the call added. With a progress, the
// rows read count in it; a stop asked for ends the reading early (the
// caller, who asked, drops what it got).
int csv_upload_teacherData(CoordPos pos, int cntTypeCount, const QList<platform::CsvRow>& rows,
                           const UploadContext& context, QList<UserPtr>& upload, QList<UserPtr>& warning,
                           tixo::WorkProgress* progress = nullptr);
int csv_upload_studentData(CoordPos pos, int cntTypeCount, const QList<platform::CsvRow>& rows,
                           const UploadContext& context, QList<UserPtr>& upload, QList<UserPtr>& warning,
                           tixo::WorkProgress* progress = nullptr);

// --- notices ---
inline constexpr char kCsvNotUtf8[] =
    "입력한 CSV 파일은 UTF-8 엔코딩된 포멧이 아닙니다. 엑셀에서 내려받기 또는 변환시 CSV (UTF-8) 을 사용해 "
    "주세요.";
inline constexpr char kFileUnreadable[] = "파일을 읽을 수 없습니다. 다른 파일로 시도해 주세요.\n 내용: ";
inline constexpr char kWorkbookUnreadable[] =
    "파일을 읽는 중 오류가 발생했습니다. 입력내용을 확인해 주세요.\n 내용: ";
inline constexpr char kConfirmTitle[] = "업로드 정보를 확인하였습니다.";
inline constexpr char kFailTitle[] = "업로드 정보 확인에 실패하였습니다.";

// "(교직원 12 명), (학생 0 명)" / "(Teacher: 12), (Student: 0)".
QString countsPart(int staff, int students, const TypeLabels& labels);
// The result of an upload: the confirmation's text, or (no record at all)
// the failure notice's.
struct ResultNotice {
  bool confirm = false;
  QString text;
};
ResultNotice uploadResult(int staff, int students, const TypeLabels& labels, const QList<UserPtr>& warning);
// The failure notice when the service refuses the roster for its size (its
// answer 413), naming the size of the list sent in B, KB or MB.
QString rosterTooLargeText(qint64 bytes);
// The distinct names of the set-aside records, in order.
QStringList setAsideNames(const QList<UserPtr>& warning);

// --- the person dialog ---
// "2" for the member label, "1" for the primary one, else "3" (exact).
QString personTypeCode(const QString& typeText, const TypeLabels& labels);
struct PersonFields {
  QString name, type, dept, duty, subject, grade, klass, number;
};
UserPtr personAddRecord(const PersonFields& fields, const TypeLabels& labels, const QString& groupcode,
                        const QString& timestamp);

// The JSON array text of the records, in list order.
QByteArray uploadJson(const QList<UserPtr>& records);

}  // namespace tixo::admin::bulk
