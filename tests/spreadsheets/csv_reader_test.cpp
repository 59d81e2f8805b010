// The strict CSV reader: UTF-8 only, CR LF rows, numbers, quoting.

#include "platform/csv_reader.h"

#include "foundation/work_progress.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tixo::platform;

namespace {

// Reduces a parse to its field texts, dropping the number and quote marks. Helpers that return a
// value can't use ASSERT, so a failed read is recorded by EXPECT and yields an empty list, which
// then also differs from any non-empty expectation.
QList<QStringList> texts(const QByteArray& bytes) {
  const CsvResult result = readCsv(bytes);
  EXPECT_TRUE(result.rows.has_value()) << result.error.toStdString();
  QList<QStringList> out;
  for (const CsvRow& row : result.rows.value_or(QList<CsvRow>{})) {
    QStringList line;
    for (const CsvField& f : row) line.append(f.text);
    out.append(line);
  }
  return out;
}

}  // namespace

TEST(CsvReader, ReadsRowsAndFields) {
  struct Case {
    const char* what;
    QByteArray bytes;
    QList<QStringList> rows;
  };
  // Only an unquoted CR LF ends a row; a lone LF or CR is field content. An open quote swallows
  // everything up to the end of input, commas and line ends included. An unquoted field that is
  // wholly a number is rewritten, so 1e3 becomes 1000 and .5 becomes 0.5, but a blank beside the
  // digits (" 7") or a missing mantissa ("e5") keeps it as text.
  const Case cases[] = {
      {"two rows", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"no final line end", "a,b\r\nc", {{"a", "b"}, {"c"}}},
      {"LF only is one row", "a,b\nc,d\n", {{"a", "b\nc", "d\n"}}},
      {"bare CR stays", "a\rb,c", {{"a\rb", "c"}}},
      // A row keeps its fields up to the last that holds something.
      {"empty fields", ",,\r\n\r\n", {{}, {}}},
      {"empty fields before a value", ",,x,,\r\n", {{"", "", "x"}}},
      {"quoted comma and line end", "\"a,b\",\"c\r\nd\"\r\n", {{"a,b", "c\r\nd"}}},
      {"doubled quote", "\"say \"\"hi\"\"\"\r\n", {{"say \"hi\""}}},
      {"text after a closing quote", "\"ab\"cd,e\r\n", {{"abcd", "e"}}},
      {"quote inside unquoted", "ab\"c,d\r\n", {{"ab\"c", "d"}}},
      {"quote left open", "\"abc,d\r\ne", {{"abc,d\r\ne"}}},
      {"byte-order mark dropped", "\xEF\xBB\xBF부서,이름\r\n", {{"부서", "이름"}}},
      {"numbers in shortest form", "07,2.50,-3,1e3,+4,.5\r\n", {{"7", "2.5", "-3", "1000", "4", "0.5"}}},
      {"not numbers", "3-2, 7,7 ,1.2.3,e5,\r\n", {{"3-2", " 7", "7 ", "1.2.3", "e5"}}},
      {"quoted number stays text", "\"07\",07\r\n", {{"07", "7"}}},
  };
  for (const Case& c : cases) {
    QList<QStringList> expected;
    for (const QStringList& row : c.rows) {
      QStringList line;
      for (const QString& f : row) line.append(f);
      expected.append(line);
    }
    EXPECT_EQ(texts(c.bytes), expected) << c.what;
  }
}

TEST(CsvReader, MarksNumbersAndQuotes) {
  const CsvResult result = readCsv("45353,\"45353\",3-2\r\n");
  ASSERT_TRUE(result.rows.has_value());
  const CsvRow& row = result.rows->at(0);
  EXPECT_TRUE(row.at(0).isNumber);
  EXPECT_TRUE(row.at(0).isWholeNumber());
  // The value is compared as a number here, apart from the text form that the table above checks.
  EXPECT_EQ(row.at(0).number, 45353);
  EXPECT_FALSE(row.at(1).isNumber);
  EXPECT_TRUE(row.at(1).quoted);
  EXPECT_FALSE(row.at(2).isNumber);
  // The row has three fields, so index 9 lies past its end and reads as empty text instead of
  // failing.
  EXPECT_EQ(csvText(row, 9), QString());
}

// A file saved with one value far to the right pads every row to that
// column: the padding is not kept, and the fields kept count against the
// budget.
TEST(CsvReader, KeepsRowsUpToTheirLastValueWithinItsBudget) {
  QByteArray padded;
  // Each of these rows has 16,384 fields, of which only the first holds text, so one field should
  // remain. In the final row the 16,383 commas come first, which puts its value at index 16383.
  for (int r = 0; r < 1000; ++r) padded += "이름" + QByteArray::number(r) + QByteArray(16383, ',') + "\r\n";
  padded += QByteArray(16383, ',') + "끝\r\n";
  const CsvResult result = readCsv(padded);
  ASSERT_TRUE(result.rows.has_value()) << result.error.toStdString();
  ASSERT_EQ(result.rows->size(), 1001);
  EXPECT_EQ(result.rows->at(0).size(), 1);
  EXPECT_EQ(csvText(result.rows->at(0), 0), QStringLiteral("이름0"));
  EXPECT_EQ(csvText(result.rows->at(0), 16383), QString());
  EXPECT_EQ(result.rows->at(1000).size(), 16384);  // the one value out there keeps its column
  EXPECT_EQ(csvText(result.rows->at(1000), 16383), QStringLiteral("끝"));

  struct Case {
    const char* what;
    CsvLimits limits;
  };
  CsvLimits fields;
  // The fields kept are 1,000 single ones plus 16,384 in the last row, 17,384 in all. This bound
  // is 17,383, one too few; `exact` below allows 17,384 and passes, so the bound itself is
  // included.
  fields.maxFields = 1000 + 16383;
  CsvLimits memory;
  // 64 KiB spread over the last row's 16,384 fields is 4 bytes each, less than a QString object
  // alone takes.
  memory.maxHeldBytes = 64 * 1024;
  for (const Case& c : {Case{"fields", fields}, Case{"memory", memory}}) {
    const CsvResult past = readCsv(padded, c.limits);
    EXPECT_FALSE(past.rows.has_value()) << c.what;
    EXPECT_EQ(past.failure, ReadFailure::tooLarge) << c.what;
  }
  CsvLimits exact;
  exact.maxFields = 1000 + 16384;
  EXPECT_TRUE(readCsv(padded, exact).rows.has_value());
}

TEST(CsvReader, ChecksTheFileSizeBeforeReadingAndStopsWhenAsked) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile huge(dir.filePath(QStringLiteral("huge.csv")));
  ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
  huge.write("부서,이름\r\n");
  ASSERT_TRUE(huge.resize(qint64(1) << 40));  // sparse: a terabyte that takes no room
  huge.close();
  // fileTooLarge is a different answer from the tooLarge that the field and memory budgets give,
  // so callers can tell the two apart.
  EXPECT_EQ(readCsvFile(huge.fileName()).failure, ReadFailure::fileTooLarge);
  EXPECT_EQ(readCsvFile(dir.filePath(QStringLiteral("gone.csv"))).failure, ReadFailure::unreadable);

  QByteArray rows;
  for (int r = 0; r < 50000; ++r) rows += ",교무부,교사" + QByteArray::number(r) + ",,3-2,국어\r\n";
  tixo::WorkProgress progress;
  ASSERT_TRUE(readCsv(rows, {}, &progress).rows.has_value());
  EXPECT_EQ(progress.done(), progress.total());
  // The stop is requested before the read begins, so the outcome doesn't depend on timing and no
  // second thread is needed.
  tixo::WorkProgress stopping;
  stopping.requestStop();
  EXPECT_EQ(readCsv(rows, {}, &stopping).failure, ReadFailure::stopped);
}

TEST(CsvReader, RefusesWhatIsNotUtf8) {
  // "부서,이름" in the legacy Korean code page (CP949).
  const QByteArray cp949("\xBA\xCE\xBC\xAD,\xC0\xCC\xB8\xA7\r\n");
  // Besides the legacy text, C3 opens a two-byte sequence but is followed by CR, and ED A0 80
  // would encode the surrogate U+D800, which UTF-8 forbids. A reader that replaced bad bytes
  // instead of refusing them would fail here.
  for (const QByteArray& bytes : {cp949, QByteArray("ok,\xC3\r\n"), QByteArray("\xED\xA0\x80")}) {
    const CsvResult result = readCsv(bytes);
    EXPECT_FALSE(result.rows.has_value());
    EXPECT_EQ(result.failure, ReadFailure::damaged);
    EXPECT_FALSE(result.error.isEmpty());
  }
}
