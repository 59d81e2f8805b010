// The workbook reader: values of every cell kind, number formats, sheet
// order, and the archives and parts it refuses.

#include "platform/xlsx_reader.h"
#include "workbook_builder.h"

#include <gtest/gtest.h>

using namespace tixo::platform;
using namespace spreadsheet_test;

namespace {

const QByteArray kStyles =
    "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"m&quot;월&quot; d&quot;일&quot;\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"0.00_);[Red]\\(0.00\\)\"/></numFmts>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>"
    "<cellXfs count=\"5\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>"
    "<xf numFmtId=\"165\"/><xf numFmtId=\"49\"/></cellXfs>";

XlsxWorkbook read(const QByteArray& bytes) {
  XlsxResult result = readXlsx(bytes);
  EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
  return result.workbook.value_or(XlsxWorkbook{});
}

}  // namespace

TEST(XlsxReader, ReadsEveryKindOfCell) {
  const QByteArray sst =
      "<si><t>교무부</t></si>"
      "<si><r><t>교무</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">\n기획</t></r>"
      "<rPh sb=\"0\" eb=\"1\"><t>きょうむ</t></rPh></si>"
      "<si><t>a_x000D_b</t></si>";
  const QByteArray data =
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
      "<c r=\"C1\" t=\"s\"><v>2</v></c></row>"
      "<row r=\"2\">" +
      inlineCell("A2", " 3-2 ") + numberCell("B2", "45353", 1) + numberCell("C2", "45353", 2) +
      numberCell("D2", "3") + numberCell("E2", "2.50", 3) + numberCell("F2", "7", 4) +
      "<c r=\"G2\" t=\"b\"><v>1</v></c><c r=\"H2\" t=\"str\"><f>A1&amp;\"x\"</f><v>교무부x</v></c>"
      "<c r=\"I2\"><f>1+1</f><v>2</v></c><c r=\"J2\" t=\"e\"><v>#DIV/0!</v></c>"
      "<c r=\"K2\" s=\"1\"/></row>";
  const XlsxWorkbook book =
      read(zipParts(workbookParts({{QStringLiteral("전체교직원"), data}}, sst, kStyles)));
  ASSERT_EQ(book.sheets.size(), 1);
  const XlsxSheet& sheet = book.sheets.at(0);
  EXPECT_EQ(sheet.name, QStringLiteral("전체교직원"));
  EXPECT_EQ(sheet.rowCount(), 2);
  EXPECT_EQ(sheet.columnCount, 11);
  EXPECT_EQ(sheet.cell(0, 0)->text, QStringLiteral("교무부"));
  EXPECT_EQ(sheet.cell(0, 1)->text, QStringLiteral("교무\n기획"));  // runs joined, phonetic left out
  EXPECT_EQ(sheet.cell(0, 2)->text, QStringLiteral("a\rb"));
  EXPECT_EQ(sheet.cell(1, 0)->text, QStringLiteral(" 3-2 "));
  EXPECT_EQ(sheet.cell(1, 0)->kind, XlsxCell::Kind::text);
  EXPECT_EQ(sheet.cell(1, 1)->text, QStringLiteral("45353"));
  EXPECT_TRUE(sheet.cell(1, 1)->dateFormatted);
  EXPECT_TRUE(sheet.cell(1, 1)->isWholeNumber());
  EXPECT_TRUE(sheet.cell(1, 2)->dateFormatted);
  EXPECT_EQ(sheet.cell(1, 3)->text, QStringLiteral("3"));
  EXPECT_FALSE(sheet.cell(1, 3)->dateFormatted);
  EXPECT_EQ(sheet.cell(1, 4)->text, QStringLiteral("2.5"));
  EXPECT_FALSE(sheet.cell(1, 4)->dateFormatted);
  EXPECT_FALSE(sheet.cell(1, 5)->dateFormatted);  // "@" text format
  EXPECT_EQ(sheet.cell(1, 6)->text, QStringLiteral("TRUE"));
  EXPECT_EQ(sheet.cell(1, 7)->text, QStringLiteral("교무부x"));
  EXPECT_EQ(sheet.cell(1, 8)->text, QStringLiteral("2"));
  EXPECT_EQ(sheet.cell(1, 9)->text, QStringLiteral("#DIV/0!"));
  EXPECT_EQ(sheet.cell(1, 10)->kind, XlsxCell::Kind::empty);
  EXPECT_EQ(sheet.cell(1, 11), nullptr);
  EXPECT_EQ(sheet.cell(2, 0), nullptr);
}

TEST(XlsxReader, KeepsWorkbookOrderAndGaps) {
  const XlsxWorkbook book = read(zipParts(workbookParts({
      {QStringLiteral("안내"), inlineCell("A1", "x")},
      {QStringLiteral("전체학생"), "<row r=\"4\">" + inlineCell("C4", "반") + "</row><row r=\"7\"/>"},
      {QStringLiteral("전체교직원"), QByteArray()},
  })));
  ASSERT_EQ(book.sheets.size(), 3);
  EXPECT_EQ(book.sheets.at(0).name, QStringLiteral("안내"));
  EXPECT_EQ(book.sheets.at(1).name, QStringLiteral("전체학생"));
  EXPECT_EQ(book.sheets.at(2).name, QStringLiteral("전체교직원"));
  const XlsxSheet& students = book.sheets.at(1);
  EXPECT_EQ(students.rowCount(), 7);
  EXPECT_EQ(students.cell(3, 2)->text, QStringLiteral("반"));
  EXPECT_EQ(students.cell(0, 0), nullptr);
  EXPECT_EQ(book.sheets.at(2).rowCount(), 0);
}

TEST(XlsxReader, RefusesWhatIsNotAWorkbook) {
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  Parts noBook = workbookParts({{QStringLiteral("s"), QByteArray()}});
  noBook.removeIf([](const auto& p) { return p.first == QStringLiteral("xl/workbook.xml"); });
  Parts noSheet = workbookParts({{QStringLiteral("s"), QByteArray()}});
  noSheet.removeIf([](const auto& p) { return p.first.startsWith(QStringLiteral("xl/worksheets/")); });
  Parts brokenXml = workbookParts({{QStringLiteral("s"), "<row><c r=\"A1\"><v>1</v></row>"}});
  Parts badString = workbookParts({{QStringLiteral("s"), "<row><c r=\"A1\" t=\"s\"><v>3</v></c></row>"}},
                                  "<si><t>x</t></si>");
  const Case cases[] = {
      {"plain text", QByteArray("이름,부서\r\n")}, {"empty file", QByteArray()},
      {"no workbook part", zipParts(noBook)},      {"no sheet part", zipParts(noSheet)},
      {"broken sheet XML", zipParts(brokenXml)},   {"missing shared string", zipParts(badString)},
  };
  for (const Case& c : cases) {
    const XlsxResult result = readXlsx(c.bytes);
    EXPECT_FALSE(result.workbook.has_value()) << c.what;
    EXPECT_FALSE(result.error.isEmpty()) << c.what;
  }
}

TEST(XlsxReader, RefusesAZipBombWhateverItDeclares) {
  // 100 MiB of zeros packs into about 100 KB.
  Parts parts = workbookParts({{QStringLiteral("전체교직원"), QByteArray()}});
  QByteArray& sheet = parts[2].second;
  ASSERT_TRUE(parts[2].first.startsWith(QStringLiteral("xl/worksheets/")));
  sheet.insert(sheet.indexOf("<sheetData>"), QByteArray(100 << 20, ' '));
  const QByteArray bomb = zipParts(parts);
  ASSERT_LT(bomb.size(), 1 << 20);
  const XlsxResult result = readXlsx(bomb);
  EXPECT_FALSE(result.workbook.has_value());
  EXPECT_TRUE(result.error.contains(QStringLiteral("more than"))) << result.error.toStdString();
}

TEST(XlsxReader, CapsTheTotalAndTheEntryCount) {
  XlsxLimits limits;
  limits.maxTotalSize = 4096;
  Parts parts = workbookParts(
      {{QStringLiteral("a"), QByteArray(3000, ' ')}, {QStringLiteral("b"), QByteArray(3000, ' ')}});
  EXPECT_FALSE(readXlsx(zipParts(parts), limits).workbook.has_value());
  Parts many = workbookParts({{QStringLiteral("a"), QByteArray()}});
  for (int i = 0; i < 2100; ++i) many.append({QStringLiteral("pad/%1").arg(i), QByteArray("x")});
  const XlsxResult result = readXlsx(zipParts(many));
  EXPECT_FALSE(result.workbook.has_value());
  EXPECT_TRUE(result.error.contains(QStringLiteral("entries"))) << result.error.toStdString();
}

TEST(XlsxReader, NeverExpandsEntities) {
  const QByteArray external =
      "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
      "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>&x;</t></si></sst>";
  const QByteArray laughs =
      "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
      "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>&b;</t></si></sst>";
  for (const QByteArray& sst : {external, laughs}) {
    Parts parts = workbookParts({{QStringLiteral("s"), "<row><c r=\"A1\" t=\"s\"><v>0</v></c></row>"}},
                                "<si><t>x</t></si>");
    for (auto& part : parts)
      if (part.first == QStringLiteral("xl/sharedStrings.xml")) part.second = sst;
    const XlsxResult result = readXlsx(zipParts(parts));
    EXPECT_FALSE(result.workbook.has_value());
    EXPECT_TRUE(result.error.contains(QStringLiteral("not accepted"))) << result.error.toStdString();
  }
}

TEST(XlsxReader, TellsDateFormats) {
  struct Case {
    int id;
    const char* code;
    bool date;
  };
  const Case cases[] = {
      {0, "", false},
      {1, "", false},
      {14, "", true},
      {22, "", true},
      {49, "", false},
      {57, "", true},
      {164, "General", false},
      {164, "0.00E+00", false},
      {164, "yyyy-mm-dd", true},
      {164, "m\"월\" d\"일\"", true},
      {164, "[Red]0.00", false},
      {164, "\"day \"0", false},
      {164, "[h]:mm", true},
      {164, "#,##0_);(#,##0)", false},
      {164, "[$-412]mmmm d", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isDateFormat(c.id, QString::fromUtf8(c.code)), c.date) << c.id << " " << c.code;
}

TEST(XlsxReader, ReadsCellReferences) {
  int row = -1, column = -1;
  ASSERT_TRUE(parseCellReference(u"A1", row, column));
  EXPECT_EQ(row, 0);
  EXPECT_EQ(column, 0);
  ASSERT_TRUE(parseCellReference(u"AB12", row, column));
  EXPECT_EQ(row, 11);
  EXPECT_EQ(column, 27);
  EXPECT_FALSE(parseCellReference(u"12", row, column));
  EXPECT_FALSE(parseCellReference(u"A0", row, column));
  EXPECT_FALSE(parseCellReference(u"B", row, column));
}
