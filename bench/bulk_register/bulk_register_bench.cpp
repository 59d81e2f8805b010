// Bulk registration over a large roster: a generated workbook of 3,000
// staff and student rows (shared strings, rich-text names, date-formatted
// homerooms) and the same roster as two CSV files.
//
//   bulk_register_bench           1,000 staff and 2,000 students
//   bulk_register_bench --smoke   a tenth of that (CI)
//
// Prints, each the median of five runs: the time from the file to the
// filled upload lists on the worker (read, unpack, parse, rows), the part
// of it spent on the rows and duplicate rules (also on the worker), the same
// for the two CSV files, the longest stall of the UI thread while the
// worker reads, and the export of a 3,000-row sheet; then the targets
// (Release: 500 ms each on its worker, no UI stall above 16 ms) and
// "ratio read / 500 ms: X" for the slower of the two reads.

#include "admin/admin_bulk_rules.h"
#include "admin/admin_export.h"
#include "platform/csv_reader.h"
#include "platform/xlsx_reader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using namespace tixo::admin;
constexpr double kTargetMs = 500;
constexpr double kStallTargetMs = 16;

const char* const kDepts[] = {"교무부", "연구부", "과학부", "체육부", "정보부", "학생부"};
const char* const kSubjects[] = {"국어", "수학", "영어", "과학", "사회", "체육", "음악"};
const char* const kFamily[] = {"김", "이", "박", "최", "정", "강", "조", "윤", "장", "임"};

QString nameOf(int i) { return QString::fromUtf8(kFamily[i % 10]) + QStringLiteral("하늘%1").arg(i); }

void writeWorkbook(const QString& path, int staff, int students) {
  const QByteArray file = QFile::encodeName(path);
  lxw_workbook* book = workbook_new(file.constData());
  lxw_format* date = workbook_add_format(book);
  format_set_num_format(date, "m\"월\" d\"일\"");
  lxw_format* bold = workbook_add_format(book);
  format_set_bold(bold);
  lxw_worksheet* s = workbook_add_worksheet(book, "전체교직원");
  const char* staffHeader[] = {"부서", "이름",        "담당업무",       "담임반",
                               "과목", "전년도 부서", "전년도 담당업무"};
  for (int c = 0; c < 7; ++c) worksheet_write_string(s, 3, lxw_col_t(c + 1), staffHeader[c], nullptr);
  for (int i = 0; i < staff; ++i) {
    const lxw_row_t r = lxw_row_t(4 + i);
    worksheet_write_string(s, r, 1, kDepts[i % 6], nullptr);
    const QByteArray name = nameOf(i).toUtf8();
    if (i % 100 == 0) {
      lxw_rich_string_tuple first{bold, strdup(name.left(3).constData())};
      lxw_rich_string_tuple rest{nullptr, strdup(name.mid(3).constData())};
      lxw_rich_string_tuple* runs[] = {&first, &rest, nullptr};
      worksheet_write_rich_string(s, r, 2, runs, nullptr);
      free(first.string);
      free(rest.string);
    } else {
      worksheet_write_string(s, r, 2, name.constData(), nullptr);
    }
    worksheet_write_string(s, r, 3, "수업\n상담", nullptr);
    // Homerooms 1-1 to 3-9 as the spreadsheet keeps a typed "3-2": a date.
    const int grade = 1 + i % 3, klass = 1 + i % 9;
    const double serial = QDate(1899, 12, 30).daysTo(QDate(2024, grade, klass));
    worksheet_write_number(s, r, 4, serial, date);
    worksheet_write_string(s, r, 5, kSubjects[i % 7], nullptr);
    worksheet_write_string(s, r, 6, kDepts[(i + 1) % 6], nullptr);
  }
  lxw_worksheet* t = workbook_add_worksheet(book, "전체학생");
  const char* studentHeader[] = {"학년", "반", "번호", "이름", "작년 반", "작년 번호"};
  for (int c = 0; c < 6; ++c) worksheet_write_string(t, 3, lxw_col_t(c + 1), studentHeader[c], nullptr);
  for (int i = 0; i < students; ++i) {
    const lxw_row_t r = lxw_row_t(4 + i);
    worksheet_write_number(t, r, 1, 1 + i % 3, nullptr);
    worksheet_write_number(t, r, 2, 1 + (i / 3) % 9, nullptr);
    worksheet_write_number(t, r, 3, 1 + i / 27, nullptr);
    worksheet_write_string(t, r, 4, nameOf(100000 + i).toUtf8().constData(), nullptr);
    worksheet_write_number(t, r, 5, 1 + i % 7, nullptr);
    worksheet_write_number(t, r, 6, 1 + i % 30, nullptr);
  }
  workbook_close(book);
}

void writeCsv(const QString& staffPath, const QString& studentPath, int staff, int students) {
  QByteArray a = "명단,,,,,,,\r\n,부서,이름,담당업무,담임반,과목,전년도 부서,전년도 담당업무\r\n";
  for (int i = 0; i < staff; ++i)
    a += QStringLiteral(",%1,%2,\"수업\r\n상담\",%3-%4,%5,%6,\r\n")
             .arg(QString::fromUtf8(kDepts[i % 6]), nameOf(i))
             .arg(1 + i % 3)
             .arg(1 + i % 9)
             .arg(QString::fromUtf8(kSubjects[i % 7]), QString::fromUtf8(kDepts[(i + 1) % 6]))
             .toUtf8();
  QByteArray b = "명단,,,,,,\r\n,학년,반,번호,이름,작년 반,작년 번호\r\n";
  for (int i = 0; i < students; ++i)
    b += QStringLiteral(",%1,%2,%3,%4,%5,%6\r\n")
             .arg(1 + i % 3)
             .arg(1 + (i / 3) % 9)
             .arg(1 + i / 27)
             .arg(nameOf(100000 + i))
             .arg(1 + i % 7)
             .arg(1 + i % 30)
             .toUtf8();
  QFile fa(staffPath), fb(studentPath);
  fa.open(QIODevice::WriteOnly);
  fa.write(a);
  fb.open(QIODevice::WriteOnly);
  fb.write(b);
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

bulk::UploadContext context() {
  return bulk::withPictures(
      {QStringLiteral("9"),
       QStringLiteral("2026년 03월 02일 오전 09시 00분"),
       TypeLabels{QStringLiteral("교직원"), QStringLiteral("학생"), QStringLiteral("일반"), {}, {}},
       {},
       {}});
}

struct Timing {
  double totalMs = 0;
  double rulesMs = 0;
  int records = 0;
};

Timing readWorkbookOnce(const QString& path, const bulk::UploadContext& ctx) {
  QElapsedTimer all;
  all.start();
  const tixo::platform::XlsxResult book = tixo::platform::readXlsx(readAll(path));
  QList<UserPtr> upload, warning;
  QElapsedTimer rules;
  rules.start();
  const bulk::SheetsRead read = bulk::readWorkbookSheets(*book.workbook, ctx, upload, warning);
  Timing t;
  t.rulesMs = double(rules.nsecsElapsed()) / 1e6;
  t.totalMs = double(all.nsecsElapsed()) / 1e6;
  t.records = read.staff + read.students;
  return t;
}

Timing readCsvOnce(const QString& staffPath, const QString& studentPath, const bulk::UploadContext& ctx) {
  QElapsedTimer all;
  all.start();
  const tixo::platform::CsvResult a = tixo::platform::readCsv(readAll(staffPath));
  const tixo::platform::CsvResult b = tixo::platform::readCsv(readAll(studentPath));
  QList<UserPtr> upload, warning;
  QElapsedTimer rules;
  rules.start();
  const bulk::CsvTableAt ta = bulk::findCsvTable(*a.rows);
  const int staff = bulk::csv_upload_teacherData(ta.pos, 0, *a.rows, ctx, upload, warning);
  const bulk::CsvTableAt tb = bulk::findCsvTable(*b.rows);
  const int students = bulk::csv_upload_studentData(tb.pos, staff, *b.rows, ctx, upload, warning);
  Timing t;
  t.rulesMs = double(rules.nsecsElapsed()) / 1e6;
  t.totalMs = double(all.nsecsElapsed()) / 1e6;
  t.records = staff + students;
  return t;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The longest the UI thread went without turning its loop while the work
// ran on a worker.
double stallWhile(const std::function<void()>& work) {
  QFuture<void> running = QtConcurrent::run(work);
  QElapsedTimer gap;
  gap.start();
  double worst = 0;
  while (!running.isFinished()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    worst = std::max(worst, double(gap.nsecsElapsed()) / 1e6);
    gap.restart();
  }
  running.waitForFinished();
  return worst;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  bool smoke = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--smoke") == 0) smoke = true;
  const int staff = smoke ? 100 : 1000;
  const int students = smoke ? 200 : 2000;
  QTemporaryDir dir;
  const QString book = dir.filePath(QStringLiteral("roster.xlsx"));
  const QString staffCsv = dir.filePath(QStringLiteral("staff.csv"));
  const QString studentCsv = dir.filePath(QStringLiteral("students.csv"));
  writeWorkbook(book, staff, students);
  writeCsv(staffCsv, studentCsv, staff, students);

  const bulk::UploadContext ctx = context();
  std::vector<double> xlsx, xlsxRules, csv, csvRules;
  int xlsxRecords = 0, csvRecords = 0;
  for (int run = 0; run < 5; ++run) {
    const Timing a = readWorkbookOnce(book, ctx);
    xlsx.push_back(a.totalMs);
    xlsxRules.push_back(a.rulesMs);
    xlsxRecords = a.records;
    const Timing b = readCsvOnce(staffCsv, studentCsv, ctx);
    csv.push_back(b.totalMs);
    csvRules.push_back(b.rulesMs);
    csvRecords = b.records;
  }
  const double stall = stallWhile([&] { readWorkbookOnce(book, ctx); });

  // The export of a sheet of every record.
  ExportTable table;
  table.sheetName = QStringLiteral("전체 구성원");
  table.header = {"이름", "유형", "부서명",    "업무",   "과목",  "학년",
                  "반",   "번호", "우리의 방", "등록일", "수정일"};
  table.widths = {18, 7, 15, 31, 11, 5, 3, 5, 36, 25, 25};
  for (int i = 0; i < staff + students; ++i)
    table.rows.append({nameOf(i), "교직원", kDepts[i % 6], "수업, 상담", kSubjects[i % 7], "3", "2", "7",
                       "교무부 ,3학년 2반 ,3학년 담임", "2026년 3월 2일 오전 9시00분",
                       "2026년 3월 2일 오전 9시00분"});
  std::vector<double> exports;
  for (int run = 0; run < 5; ++run) {
    QElapsedTimer t;
    t.start();
    writeExportWorkbook(dir.filePath(QStringLiteral("export.xlsx")), table);
    exports.push_back(double(t.nsecsElapsed()) / 1e6);
  }

  std::printf("bulk registration, %d staff and %d students%s\n", staff, students, smoke ? " (smoke)" : "");
  std::printf("workbook to upload lists: %.1f ms (rows and rules %.1f ms; %d records)  target %.0f ms\n",
              median(xlsx), median(xlsxRules), xlsxRecords, kTargetMs);
  std::printf("two CSV files to upload lists: %.1f ms (rows and rules %.1f ms; %d records)  target %.0f ms\n",
              median(csv), median(csvRules), csvRecords, kTargetMs);
  std::printf("longest UI-thread stall while the worker reads: %.2f ms  target %.0f ms\n", stall,
              kStallTargetMs);
  std::printf("export of %d rows: %.1f ms  target %.0f ms\n", int(table.rows.size()), median(exports),
              kTargetMs);
  std::printf("ratio read / 500 ms: %.3f\n", std::max(median(xlsx), median(csv)) / kTargetMs);
  return 0;
}
