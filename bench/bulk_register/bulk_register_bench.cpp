// Bulk registration over a large roster: a generated workbook of 3,000
// staff and student rows (shared strings, rich-text names, date-formatted
// homerooms) and the same roster as two CSV files; then the bounds of the
// readers and the rules.
//
//   bulk_register_bench           1,000 staff and 2,000 students; 80,000 rows
//   bulk_register_bench --smoke   a tenth of that (CI)
//
// Prints, each the median of five runs: the time from the file to the
// filled upload lists on the worker (read, unpack, parse, rows), the part
// of it spent on the rows and duplicate rules (also on the worker), the same
// for the two CSV files, the longest stall of the UI thread while the
// worker reads, and the export of a 3,000-row sheet; then the targets
// (Release: 500 ms each on its worker, no UI stall above 16 ms) and
// "ratio read / 500 ms: X" for the slower of the two reads.
//
// Then the bounds: the growth of the peak resident memory (VmHWM) while the
// reader takes a workbook of 1,000 rows (and 10,000) each with a cell at
// column XFD, target under 20 MB ("ratio peak / 20 MB: X"); and 80,000 rows
// (8,000 in smoke) read through the admin rules, as a CSV file and as a
// workbook, target under 2 s each ("ratio 80,000 rows / 2 s: X"), each also
// printed as a ratio to a plain pass over the same file (read, decoded, its
// rows counted).

#include "admin/admin_bulk_rules.h"
#include "admin/admin_export.h"
#include "bench_arguments.h"
#include "platform/csv_reader.h"
#include "platform/xlsx_reader.h"
#include "process_memory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <QFileInfo>

#include <xlsxwriter.h>
#include <zip.h>

#include <malloc.h>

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

// The staff sheet as the school's roster lays it out: its header on the
// fourth row, from column B.
lxw_worksheet* addStaffSheet(lxw_workbook* book) {
  lxw_worksheet* s = workbook_add_worksheet(book, "전체교직원");
  const char* staffHeader[] = {"부서", "이름",        "담당업무",       "담임반",
                               "과목", "전년도 부서", "전년도 담당업무"};
  for (int c = 0; c < 7; ++c) worksheet_write_string(s, 3, lxw_col_t(c + 1), staffHeader[c], nullptr);
  return s;
}

// The staff table's CSV head: a title line, then the header from column B.
constexpr char kStaffCsvHead[] =
    "명단,,,,,,,\r\n,부서,이름,담당업무,담임반,과목,전년도 부서,전년도 담당업무\r\n";

void writeWorkbook(const QString& path, int staff, int students) {
  const QByteArray file = QFile::encodeName(path);
  lxw_workbook* book = workbook_new(file.constData());
  lxw_format* date = workbook_add_format(book);
  format_set_num_format(date, "m\"월\" d\"일\"");
  lxw_format* bold = workbook_add_format(book);
  format_set_bold(bold);
  lxw_worksheet* s = addStaffSheet(book);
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
  QByteArray a = kStaffCsvHead;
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

// The workbook as `read` takes it in, then through the rules: the time of
// both, and of the rules alone.
template <class Read>
Timing workbookOnce(Read read, const bulk::UploadContext& ctx) {
  QElapsedTimer all;
  all.start();
  const tixo::platform::XlsxResult book = read();
  QList<UserPtr> upload, warning;
  QElapsedTimer rules;
  rules.start();
  const bulk::SheetsRead sheets = bulk::readWorkbookSheets(*book.workbook, ctx, upload, warning);
  Timing t;
  t.rulesMs = double(rules.nsecsElapsed()) / 1e6;
  t.totalMs = double(all.nsecsElapsed()) / 1e6;
  t.records = sheets.staff + sheets.students;
  return t;
}

// The file read whole into memory first, then parsed.
Timing readWorkbookOnce(const QString& path, const bulk::UploadContext& ctx) {
  return workbookOnce([&path] { return tixo::platform::readXlsx(readAll(path)); }, ctx);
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

// The peak resident set of the process (VmHWM) and what it holds now
// (VmRSS), read around one read of a workbook.
using tixo::bench::resetPeak;
using tixo::bench::statusKiB;

// The report's workbook: every row a name in column A and a number in
// column XFD, the last a sheet has.
void writeFarColumnWorkbook(const QString& path, int rows) {
  const QByteArray file = QFile::encodeName(path);
  lxw_workbook* book = workbook_new(file.constData());
  lxw_worksheet* s = workbook_add_worksheet(book, "전체학생");
  for (int r = 0; r < rows; ++r) {
    worksheet_write_string(s, lxw_row_t(r), 0, nameOf(r).toUtf8().constData(), nullptr);
    worksheet_write_number(s, lxw_row_t(r), 16383, r, nullptr);
  }
  workbook_close(book);
}

struct PeakRead {
  long growthKiB = 0;
  qint64 cells = 0;
  qint64 fileBytes = 0;
  bool read = false;
};

PeakRead peakOfRead(const QString& path) {
  PeakRead out;
  out.fileBytes = QFileInfo(path).size();
  // What earlier work freed goes back to the system first, so that the read
  // cannot hide in pages the process already holds.
  malloc_trim(0);
  resetPeak();
  const long before = statusKiB("VmRSS:");
  {
    const tixo::platform::XlsxResult book = tixo::platform::readXlsxFile(path);
    out.read = book.workbook.has_value();
    out.cells = book.cellsHeld;
  }
  out.growthKiB = statusKiB("VmHWM:") - before;
  return out;
}

// One staff table of n people with distinct names, as a CSV file and as a
// workbook.
void writeLargeStaff(const QString& csvPath, const QString& bookPath, int n) {
  QByteArray a = kStaffCsvHead;
  for (int i = 0; i < n; ++i)
    a += QStringLiteral(",%1,%2,수업,%3-%4,%5,%6,\r\n")
             .arg(QString::fromUtf8(kDepts[i % 6]), nameOf(i))
             .arg(1 + i % 3)
             .arg(1 + i % 9)
             .arg(QString::fromUtf8(kSubjects[i % 7]), QString::fromUtf8(kDepts[(i + 1) % 6]))
             .toUtf8();
  QFile f(csvPath);
  f.open(QIODevice::WriteOnly);
  f.write(a);
  f.close();
  const QByteArray file = QFile::encodeName(bookPath);
  lxw_workbook* book = workbook_new(file.constData());
  lxw_worksheet* s = addStaffSheet(book);
  for (int i = 0; i < n; ++i) {
    const lxw_row_t r = lxw_row_t(4 + i);
    worksheet_write_string(s, r, 1, kDepts[i % 6], nullptr);
    worksheet_write_string(s, r, 2, nameOf(i).toUtf8().constData(), nullptr);
    worksheet_write_string(s, r, 3, "수업", nullptr);
    worksheet_write_string(
        s, r, 4, QStringLiteral("%1-%2").arg(1 + i % 3).arg(1 + i % 9).toUtf8().constData(), nullptr);
    worksheet_write_string(s, r, 5, kSubjects[i % 7], nullptr);
    worksheet_write_string(s, r, 6, kDepts[(i + 1) % 6], nullptr);
  }
  workbook_close(book);
}

// What any reader of the file must do at least: read it, decode it, count
// its rows.
double plainPassMs(const QString& path) {
  QElapsedTimer t;
  t.start();
  const QByteArray bytes = readAll(path);
  QStringDecoder decoder(QStringConverter::Utf8);
  const QString text = decoder.decode(bytes);
  volatile qsizetype rows = text.count(QStringLiteral("\r\n"));
  (void)rows;
  return double(t.nsecsElapsed()) / 1e6;
}

// The workbook's plain pass: read and unpack every part (what its reader
// cannot do less than).
double plainUnpackMs(const QString& path) {
  QElapsedTimer t;
  t.start();
  const QByteArray bytes = readAll(path);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (archive) {
    char buffer[64 * 1024];
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
      zip_file_t* f = zip_fopen_index(archive, zip_uint64_t(i), 0);
      if (!f) continue;
      while (zip_fread(f, buffer, sizeof buffer) > 0) {
      }
      zip_fclose(f);
    }
    zip_discard(archive);
  } else if (source) {
    zip_source_free(source);
  }
  zip_error_fini(&error);
  return double(t.nsecsElapsed()) / 1e6;
}

Timing largeCsvOnce(const QString& path, const bulk::UploadContext& ctx) {
  QElapsedTimer all;
  all.start();
  const tixo::platform::CsvResult rows = tixo::platform::readCsvFile(path);
  QList<UserPtr> upload, warning;
  QElapsedTimer rules;
  rules.start();
  const bulk::CsvTableAt at = bulk::findCsvTable(*rows.rows);
  Timing t;
  t.records = bulk::csv_upload_teacherData(at.pos, 0, *rows.rows, ctx, upload, warning);
  t.rulesMs = double(rules.nsecsElapsed()) / 1e6;
  t.totalMs = double(all.nsecsElapsed()) / 1e6;
  return t;
}

Timing largeBookOnce(const QString& path, const bulk::UploadContext& ctx) {
  return workbookOnce([&path] { return tixo::platform::readXlsxFile(path); }, ctx);
}

constexpr double kPeakTargetMiB = 20;
constexpr double kLargeTargetMs = 2000;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const bool smoke = tixo::bench::BenchArguments(argc, argv).smoke();
  const int staff = smoke ? 100 : 1000;
  const int students = smoke ? 200 : 2000;
  QTemporaryDir dir;
  // The workbook reader's peak memory over cells far to the right, measured
  // before anything else has grown the heap.
  QStringList peakLines;
  double worstPeakMiB = 0;
  for (const int rows : {1000, 10000}) {
    const QString far = dir.filePath(QStringLiteral("far_%1.xlsx").arg(rows));
    writeFarColumnWorkbook(far, rows);
    const PeakRead peak = peakOfRead(far);
    const double mib = double(peak.growthKiB) / 1024.0;
    if (rows == 1000) worstPeakMiB = mib;
    peakLines << QString::asprintf(
        "workbook of %d rows with a cell at XFD (%lld bytes): %s, %lld cells kept, peak memory +%.1f MiB%s",
        rows, static_cast<long long>(peak.fileBytes), peak.read ? "read" : "NOT READ",
        static_cast<long long>(peak.cells), mib, rows == 1000 ? "  target 20 MiB" : "");
  }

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

  for (const QString& line : peakLines) std::printf("%s\n", line.toUtf8().constData());
  std::printf("ratio peak / 20 MB: %.3f\n", worstPeakMiB / kPeakTargetMiB);

  // 80,000 rows through the admin rules.
  const int large = smoke ? 8000 : 80000;
  const QString largeCsv = dir.filePath(QStringLiteral("large.csv"));
  const QString largeBook = dir.filePath(QStringLiteral("large.xlsx"));
  writeLargeStaff(largeCsv, largeBook, large);
  std::vector<double> csvLarge, csvLargeRules, csvPlain, bookLarge, bookLargeRules, bookPlain;
  int csvLargeRecords = 0, bookLargeRecords = 0;
  for (int run = 0; run < 3; ++run) {
    const Timing a = largeCsvOnce(largeCsv, ctx);
    csvLarge.push_back(a.totalMs);
    csvLargeRules.push_back(a.rulesMs);
    csvLargeRecords = a.records;
    csvPlain.push_back(plainPassMs(largeCsv));
    const Timing b = largeBookOnce(largeBook, ctx);
    bookLarge.push_back(b.totalMs);
    bookLargeRules.push_back(b.rulesMs);
    bookLargeRecords = b.records;
    bookPlain.push_back(plainUnpackMs(largeBook));
  }
  std::printf(
      "%d rows of CSV through the rules: %.1f ms (rules %.1f ms; %d records)  target %.0f ms; "
      "plain pass %.1f ms, ratio to it %.1f\n",
      large, median(csvLarge), median(csvLargeRules), csvLargeRecords, kLargeTargetMs, median(csvPlain),
      median(csvLarge) / std::max(0.001, median(csvPlain)));
  std::printf(
      "%d rows of workbook through the rules: %.1f ms (rules %.1f ms; %d records)  target %.0f ms; "
      "plain unpack %.1f ms, ratio to it %.1f\n",
      large, median(bookLarge), median(bookLargeRules), bookLargeRecords, kLargeTargetMs, median(bookPlain),
      median(bookLarge) / std::max(0.001, median(bookPlain)));
  std::printf("ratio %d rows / 2 s: %.3f\n", large,
              std::max(median(csvLarge), median(bookLarge)) / kLargeTargetMs);
  return 0;
}
