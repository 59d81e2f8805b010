// The workbook reader: values of every cell kind, number formats, sheet
// order, and the archives and parts it refuses.

#include "platform/xlsx_reader.h"
#include "workbook_builder.h"

#include "foundation/work_progress.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tixo::platform;
using namespace spreadsheet_test;

namespace {

// A cell's s attribute counts into cellXfs: 1 is built-in date format 14, 2 the custom month and
// day format, 3 a number format whose only "d" sits in [Red], and 4 the text format 49. The xf
// under cellStyleXfs must not be counted: it would shift every index by one, and a cell with s="1"
// would then get format 0 and lose its date mark.
const QByteArray kStyles =
    "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"m&quot;월&quot; d&quot;일&quot;\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"0.00_);[Red]\\(0.00\\)\"/></numFmts>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>"
    "<cellXfs count=\"5\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>"
    "<xf numFmtId=\"165\"/><xf numFmtId=\"49\"/></cellXfs>";

// For reads that should succeed. On failure it records the error and returns an empty workbook, so
// callers assert the number of sheets before they index into them.
XlsxWorkbook read(const QByteArray& bytes) {
  XlsxResult result = readXlsx(bytes);
  EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
  return result.workbook.value_or(XlsxWorkbook{});
}

}  // namespace

TEST(XlsxReader, ReadsEveryKindOfCell) {
  // String 1 is split into two runs with a phonetic reading beside them; only the runs make up its
  // text. String 2 holds _x000D_, the spreadsheet escape for a carriage return, which has to come
  // back as the character itself.
  const QByteArray sst =
      "<si><t>교무부</t></si>"
      "<si><r><t>교무</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">\n기획</t></r>"
      "<rPh sb=\"0\" eb=\"1\"><t>きょうむ</t></rPh></si>"
      "<si><t>a_x000D_b</t></si>";
  // The t attribute decides how v is read: s is an index into the shared strings, b a boolean, str
  // the text result of a formula, e an error, and no t a number. H2 and I2 hold a formula beside
  // its stored result, and the result is what should be read.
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
  EXPECT_EQ(sheet.rowCount, 2);
  EXPECT_EQ(sheet.columnCount, 11);
  // cell() takes row and column from zero, so cell(0, 0) is A1 and cell(1, 6) is G2.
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
  // Numbers come back in shortest form, so the stored "2.50" reads as "2.5" even though its format
  // shows two decimals.
  EXPECT_EQ(sheet.cell(1, 4)->text, QStringLiteral("2.5"));
  EXPECT_FALSE(sheet.cell(1, 4)->dateFormatted);
  EXPECT_FALSE(sheet.cell(1, 5)->dateFormatted);  // "@" text format
  EXPECT_EQ(sheet.cell(1, 6)->text, QStringLiteral("TRUE"));
  EXPECT_EQ(sheet.cell(1, 7)->text, QStringLiteral("교무부x"));
  EXPECT_EQ(sheet.cell(1, 8)->text, QStringLiteral("2"));
  EXPECT_EQ(sheet.cell(1, 9)->text, QStringLiteral("#DIV/0!"));
  // A styled cell without a value counts for the width and is not kept.
  EXPECT_EQ(sheet.cell(1, 10), nullptr);
  // A2 to J2 are ten cells, one fewer than columnCount, because K2 only widens the sheet.
  EXPECT_EQ(sheet.rows.at(1).cells.size(), 10);
  // Column 11 and row 2 lie just outside the sheet; asking for them gives null, the same answer as
  // for an empty cell.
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
  // The empty element for row 7 still raises rowCount to 7, although it adds nothing to `rows`. A
  // position in `rows` is therefore not a row number: the single entry carries index 3, for row 4,
  // and cell(3, 2) has to find it by that index.
  EXPECT_EQ(students.rowCount, 7);
  ASSERT_EQ(students.rows.size(), 1);  // rows 1 to 3 and 5 to 7 hold nothing
  EXPECT_EQ(students.rows.at(0).index, 3);
  EXPECT_EQ(students.cell(3, 2)->text, QStringLiteral("반"));
  EXPECT_EQ(students.cell(0, 0), nullptr);
  EXPECT_EQ(book.sheets.at(2).rowCount, 0);
}

TEST(XlsxReader, RefusesWhatIsNotAWorkbook) {
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  // Only the part itself is removed, so the relationships still point to a workbook, or below to a
  // sheet, that the archive doesn't hold.
  Parts noBook = workbookParts({{QStringLiteral("s"), QByteArray()}});
  noBook.removeIf([](const auto& p) { return p.first == QStringLiteral("xl/workbook.xml"); });
  Parts noSheet = workbookParts({{QStringLiteral("s"), QByteArray()}});
  noSheet.removeIf([](const auto& p) { return p.first.startsWith(QStringLiteral("xl/worksheets/")); });
  // The c element is never closed, which makes this sheet malformed XML. The next one is well
  // formed but asks for shared string 3 in a table of one.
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
    EXPECT_EQ(result.failure, ReadFailure::damaged) << c.what;
    EXPECT_FALSE(result.error.isEmpty()) << c.what;
  }
}

TEST(XlsxReader, RefusesAZipBombWhateverItDeclares) {
  // 100 MiB of zeros packs into about 100 KB.
  Parts parts = workbookParts({{QStringLiteral("전체교직원"), QByteArray()}});
  // A reference, so the insertion below changes the list that gets packed. The assertion on the
  // name guards the assumption that the first sheet is at index 2.
  QByteArray& sheet = parts[2].second;
  ASSERT_TRUE(parts[2].first.startsWith(QStringLiteral("xl/worksheets/")));
  // The 104,857,600 blanks go in before the sheetData element, where white space is allowed. The
  // XML stays well formed, so the refusal must come from the size.
  sheet.insert(sheet.indexOf("<sheetData>"), QByteArray(100 << 20, ' '));
  const QByteArray bomb = zipParts(parts);
  // The packed file stays under 1 MiB, so a check of the file size alone wouldn't show what it
  // unpacks to.
  ASSERT_LT(bomb.size(), 1 << 20);
  const XlsxResult result = readXlsx(bomb);
  EXPECT_FALSE(result.workbook.has_value());
  EXPECT_TRUE(result.error.contains(QStringLiteral("more than"))) << result.error.toStdString();
}

TEST(XlsxReader, CapsTheTotalAndTheEntryCount) {
  XlsxLimits limits;
  // Each sheet has 3,000 blanks plus a short wrapper and fits into 4,096 bytes by itself. Together
  // they exceed it, so it's the sum over the parts that is refused.
  limits.maxTotalSize = 4096;
  Parts parts = workbookParts(
      {{QStringLiteral("a"), QByteArray(3000, ' ')}, {QStringLiteral("b"), QByteArray(3000, ' ')}});
  EXPECT_FALSE(readXlsx(zipParts(parts), limits).workbook.has_value());
  Parts many = workbookParts({{QStringLiteral("a"), QByteArray()}});
  // One-byte entries add just 2,100 bytes of content, which leaves their number as the reason; the
  // error text is checked for that.
  for (int i = 0; i < 2100; ++i) many.append({QStringLiteral("pad/%1").arg(i), QByteArray("x")});
  const XlsxResult result = readXlsx(zipParts(many));
  EXPECT_FALSE(result.workbook.has_value());
  EXPECT_TRUE(result.error.contains(QStringLiteral("entries"))) << result.error.toStdString();
}

TEST(XlsxReader, NeverExpandsEntities) {
  // The first text names a local file as an entity, the second nests entities. The nested one
  // would expand to only 6 × 10 = 60 characters, so it has to be refused for the declaration and
  // not for its size.
  const QByteArray external =
      "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
      "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>&x;</t></si></sst>";
  const QByteArray laughs =
      "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
      "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>&b;</t></si></sst>";
  for (const QByteArray& sst : {external, laughs}) {
    // The one-string table makes workbookParts write the part and its relationship. The loop then
    // replaces the whole part, because a DOCTYPE must stand before the root element and the
    // builder puts its own root around the strings it's given.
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
  // Rows with an empty code are decided by the id of a built-in format alone; id 164 is a custom
  // format, so there the code decides. Letters in quotes ("day ") or in a colour like [Red] don't
  // make a date, and neither does the locale tag [$-412], but the bracketed [h] of elapsed hours
  // goes with a date or time format.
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
  // Column letters count in base 26 with A as 1: AB is 1 × 26 + 2 = 28, which is 27 from zero. Row
  // 12 becomes 11.
  ASSERT_TRUE(parseCellReference(u"AB12", row, column));
  EXPECT_EQ(row, 11);
  EXPECT_EQ(column, 27);
  // Refused in turn: a reference without letters, row 0 (rows count from 1), and one without
  // digits.
  EXPECT_FALSE(parseCellReference(u"12", row, column));
  EXPECT_FALSE(parseCellReference(u"A0", row, column));
  EXPECT_FALSE(parseCellReference(u"B", row, column));
}

namespace {

// The workbook of the report: every row a name in column A and a number in
// column XFD, the last one a sheet has. A thousand such rows pack into about
// twelve kilobytes.
QByteArray farColumnWorkbook(int rows) {
  // XFD is 24 × 676 + 6 × 26 + 4 = 16,384, so index 16383 from zero. The columns between are left
  // out of the XML altogether, and all rows share string 0, so the file grows by two short cells
  // per row.
  QByteArray data;
  data.reserve(rows * 64);
  for (int r = 1; r <= rows; ++r) {
    const QByteArray n = QByteArray::number(r);
    data += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>0</v></c><c r=\"XFD" + n + "\"><v>" + n +
            "</v></c></row>";
  }
  return zipParts(workbookParts({{QStringLiteral("전체학생"), data}}, "<si><t>이름</t></si>"));
}

}  // namespace

// What a workbook costs is bounded by the cells that hold a value, whatever
// columns they sit in: a row with one cell at XFD keeps two cells, not
// 16,384 (the 1,000 rows of the report held 764 MiB, 10,000 rows 7.5 GB).
TEST(XlsxReader, KeepsOnlyTheCellsThatHoldAValue) {
  struct Case {
    const char* what;
    int rows;
    qint64 packedBelow;  // the file's size
  };
  const Case cases[] = {
      {"1,000 rows", 1000, 16 * 1024},
      {"10,000 rows", 10000, 128 * 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray bytes = farColumnWorkbook(c.rows);
    EXPECT_LT(bytes.size(), c.packedBelow);
    const XlsxResult result = readXlsx(bytes);
    ASSERT_TRUE(result.workbook.has_value()) << result.error.toStdString();
    const XlsxSheet& sheet = result.workbook->sheets.at(0);
    EXPECT_EQ(sheet.rowCount, c.rows);
    EXPECT_EQ(sheet.columnCount, 16384);
    EXPECT_EQ(sheet.rows.size(), c.rows);
    // Two cells per row, 2,000 and 20,000 for the two cases. Any padding between A and XFD would
    // multiply this count.
    EXPECT_EQ(result.cellsHeld, 2 * c.rows);
    // Under 200 bytes a row, the number's text included (padded to XFD, a
    // row held 16,384 cells of 48 bytes).
    EXPECT_LT(result.bytesHeld, qint64(c.rows) * 200);
    // Fatal on null, since the next line reads through the pointer.
    ASSERT_NE(sheet.cell(c.rows - 1, 16383), nullptr);
    EXPECT_EQ(sheet.cell(c.rows - 1, 16383)->text, QString::number(c.rows));
    // The neighbour on the left, XFC, was never written and must read as null, not as an empty
    // cell.
    EXPECT_EQ(sheet.cell(c.rows - 1, 16382), nullptr);
    EXPECT_EQ(sheet.cell(0, 0)->text, QStringLiteral("이름"));
  }
}

// Past a budget the read fails as too large, whatever the archive declares;
// beside each case, the same workbook within the bound reads.
TEST(XlsxReader, FailsPastItsBudgets) {
  const QByteArray hundredRows = farColumnWorkbook(100);  // 200 cells
  struct Case {
    const char* what;
    XlsxLimits limits;
    const char* says;
  };
  XlsxLimits cells;
  // One below the 200 cells of the workbook; `exact` further down allows 200 and must pass, so a
  // budget may be used up in full.
  cells.maxCells = 199;
  XlsxLimits memory;
  // 4,096 bytes leave about 20 for each of the 200 cells, too little for a cell with its text.
  memory.maxHeldBytes = 4096;
  XlsxLimits text;
  text.maxTextLength = 1;  // the shared string "이름" has two characters
  XlsxLimits part;
  // The sheet part alone unpacks to some 7,000 bytes.
  part.maxPartSize = 1024;
  const Case cases[] = {
      {"cells", cells, "cells"},
      {"memory", memory, "bytes of cells"},
      {"one text", text, "a text of more than"},
      {"one part", part, "unpacks to more than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const XlsxResult past = readXlsx(hundredRows, c.limits);
    EXPECT_FALSE(past.workbook.has_value());
    EXPECT_EQ(past.failure, ReadFailure::tooLarge);
    // All four cases share the same failure value, so only the message shows which budget stopped
    // the read.
    EXPECT_TRUE(past.error.contains(QString::fromUtf8(c.says))) << past.error.toStdString();
  }
  EXPECT_TRUE(readXlsx(hundredRows, XlsxLimits{}).workbook.has_value());
  XlsxLimits exact;
  exact.maxCells = 200;
  EXPECT_TRUE(readXlsx(hundredRows, exact).workbook.has_value());
}

TEST(XlsxReader, RefusesDamagedArchivesAndCellsOutOfOrder) {
  const QByteArray good = farColumnWorkbook(50);
  // The directory of a zip archive stands at its end, so cutting the file in half loses it.
  QByteArray truncated = good.left(good.size() / 2);
  // Every seventh byte is altered while the first and last 200 stay as they are. XOR with a
  // nonzero value changes each byte it touches, and the length remains the same.
  QByteArray scrambled = good;
  // The packed bytes of the parts, past the first local header.
  for (qsizetype i = 200; i < scrambled.size() - 200; i += 7) scrambled[i] = char(scrambled[i] ^ 0x5A);
  // This archive and the next are intact and their XML is well formed. Only the order is wrong: C1
  // comes before B1 in one row, and row 3 before row 2.
  const QByteArray backwards = zipParts(workbookParts(
      {{QStringLiteral("s"), "<row r=\"1\">" + numberCell("C1", "1") + numberCell("B1", "2") + "</row>"}}));
  const QByteArray rowsBackwards = zipParts(
      workbookParts({{QStringLiteral("s"), "<row r=\"3\">" + numberCell("A3", "1") + "</row><row r=\"2\">" +
                                               numberCell("A2", "1") + "</row>"}}));
  for (const QByteArray& bytes : {truncated, scrambled, backwards, rowsBackwards}) {
    const XlsxResult result = readXlsx(bytes);
    EXPECT_FALSE(result.workbook.has_value());
    EXPECT_EQ(result.failure, ReadFailure::damaged) << result.error.toStdString();
  }
  // The unaltered bytes read, so the first two refusals come from the changes made to them.
  EXPECT_TRUE(readXlsx(good).workbook.has_value());
}

// The file's size is looked at before a byte is read: a file of a terabyte
// (sparse, so it takes no room) fails at once, as does one a byte past the
// bound; one at the bound reads.
TEST(XlsxReader, ChecksTheFileSizeBeforeReading) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray book = farColumnWorkbook(10);
  // Writes the workbook and, for a larger size, extends the file past it. The start is thus a
  // valid workbook in every file, and only the length differs.
  const auto write = [&](const QString& name, qint64 size) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(book);
    if (size > book.size()) {
      EXPECT_TRUE(f.resize(size));
    }
    return f.fileName();
  };
  XlsxLimits limits;
  // The bound is exactly the length of the workbook, so `over` exceeds it by a single byte and
  // `fits` meets it.
  limits.maxFileSize = book.size();
  const QString huge = write(QStringLiteral("huge.xlsx"), qint64(1) << 40);
  const QString over = write(QStringLiteral("over.xlsx"), book.size() + 1);
  const QString fits = write(QStringLiteral("fits.xlsx"), book.size());
  for (const QString& path : {huge, over}) {
    const XlsxResult result = readXlsxFile(path, limits);
    EXPECT_FALSE(result.workbook.has_value());
    EXPECT_EQ(result.failure, ReadFailure::fileTooLarge) << result.error.toStdString();
  }
  EXPECT_TRUE(readXlsxFile(fits, limits).workbook.has_value());
  // A path that was never created gives unreadable, which keeps a missing file apart from an
  // oversized one.
  const XlsxResult gone = readXlsxFile(dir.filePath(QStringLiteral("gone.xlsx")), limits);
  EXPECT_EQ(gone.failure, ReadFailure::unreadable);
}

TEST(XlsxReader, ShowsItsProgressAndStopsWhenAsked) {
  const QByteArray bytes = farColumnWorkbook(5000);
  tixo::WorkProgress progress;
  const XlsxResult whole = readXlsx(bytes, {}, &progress);
  ASSERT_TRUE(whole.workbook.has_value());
  // Without this check the next comparison would also hold for a progress that was never touched,
  // with 0 of 0 done.
  EXPECT_GT(progress.total(), 0);
  EXPECT_EQ(progress.done(), progress.total());
  EXPECT_DOUBLE_EQ(progress.fraction(), 1.0);

  tixo::WorkProgress stopping;
  // Set before the read starts, so the reader must notice it during its own work, and the result
  // doesn't hang on how fast it runs.
  stopping.requestStop();
  const XlsxResult stopped = readXlsx(bytes, {}, &stopping);
  EXPECT_FALSE(stopped.workbook.has_value());
  EXPECT_EQ(stopped.failure, ReadFailure::stopped);
}
