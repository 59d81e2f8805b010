// The strict CSV reader: UTF-8 only, CR LF rows, numbers, quoting.

#include "platform/csv_reader.h"

#include <gtest/gtest.h>

using namespace tixo::platform;

namespace {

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
  const Case cases[] = {
      {"two rows", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"no final line end", "a,b\r\nc", {{"a", "b"}, {"c"}}},
      {"LF only is one row", "a,b\nc,d\n", {{"a", "b\nc", "d\n"}}},
      {"bare CR stays", "a\rb,c", {{"a\rb", "c"}}},
      {"empty fields", ",,\r\n\r\n", {{"", "", ""}, {""}}},
      {"quoted comma and line end", "\"a,b\",\"c\r\nd\"\r\n", {{"a,b", "c\r\nd"}}},
      {"doubled quote", "\"say \"\"hi\"\"\"\r\n", {{"say \"hi\""}}},
      {"text after a closing quote", "\"ab\"cd,e\r\n", {{"abcd", "e"}}},
      {"quote inside unquoted", "ab\"c,d\r\n", {{"ab\"c", "d"}}},
      {"quote left open", "\"abc,d\r\ne", {{"abc,d\r\ne"}}},
      {"byte-order mark dropped", "\xEF\xBB\xBF부서,이름\r\n", {{"부서", "이름"}}},
      {"numbers in shortest form", "07,2.50,-3,1e3,+4,.5\r\n", {{"7", "2.5", "-3", "1000", "4", "0.5"}}},
      {"not numbers", "3-2, 7,7 ,1.2.3,e5,\r\n", {{"3-2", " 7", "7 ", "1.2.3", "e5", ""}}},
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
  EXPECT_EQ(row.at(0).number, 45353);
  EXPECT_FALSE(row.at(1).isNumber);
  EXPECT_TRUE(row.at(1).quoted);
  EXPECT_FALSE(row.at(2).isNumber);
  EXPECT_EQ(csvText(row, 9), QString());
}

TEST(CsvReader, RefusesWhatIsNotUtf8) {
  // "부서,이름" in the legacy Korean code page (CP949).
  const QByteArray cp949("\xBA\xCE\xBC\xAD,\xC0\xCC\xB8\xA7\r\n");
  for (const QByteArray& bytes : {cp949, QByteArray("ok,\xC3\r\n"), QByteArray("\xED\xA0\x80")}) {
    const CsvResult result = readCsv(bytes);
    EXPECT_FALSE(result.rows.has_value());
    EXPECT_FALSE(result.error.isEmpty());
  }
}
