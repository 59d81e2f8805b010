// The exports' names, the response list's selection and the spreadsheet's
// table, as pure rules.

#include "box_export_support.h"

#include "box/check/check_rules.h"
#include "box/export/box_export_files.h"
#include "box/export/box_export_rules.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"

#include <cmath>
#include <cstdint>
#include <limits>

using namespace box_export_test;
using namespace tixo::box::box_export;

namespace {

TEST(ExportNames, PdfNamesCarryTheAuthorOnceAndStayInTheirFolder) {
  struct Case {
    QString title;
    std::optional<QString> author;
    QString expected;
  } cases[] = {
      {QStringLiteral("동의서"), QStringLiteral("김하늘"), QStringLiteral("[김하늘]동의서")},
      // Already named in the title: not a second time.
      {QStringLiteral("[김하늘]동의서"), QStringLiteral("김하늘"), QStringLiteral("[김하늘]동의서")},
      // A form box, or no answer: the title alone.
      {QStringLiteral("동의서"), std::nullopt, QStringLiteral("동의서")},
      // A title with folders never leaves the documents folder.
      {QStringLiteral("../../etc/passwd"), std::nullopt, QStringLiteral("_.._etc_passwd")},
      // Nor is it a hidden file.
      {QStringLiteral(".hidden"), std::nullopt, QStringLiteral("hidden")},
      // Decomposed Hangul comes out composed.
      {QStringLiteral("동의서").normalized(QString::NormalizationForm_D), std::nullopt,
       QStringLiteral("동의서")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    const QString name = pdfBaseName(c.title, c.author);
    EXPECT_FALSE(name.contains(QLatin1Char('/')));
    if (!c.title.contains(QLatin1Char('/'))) {
      EXPECT_EQ(name, c.expected);
    }
  }
}

TEST(ExportNames, EqualNamesInOneBatchGetNumbers) {
  EXPECT_EQ(uniqueNames({QStringLiteral("[김하늘]동의서.pdf"), QStringLiteral("[김하늘]동의서.pdf"),
                         QStringLiteral("[이서준]동의서.pdf"), QStringLiteral("[김하늘]동의서.pdf")}),
            (QStringList{QStringLiteral("[김하늘]동의서.pdf"), QStringLiteral("[김하늘]동의서 (2).pdf"),
                         QStringLiteral("[이서준]동의서.pdf"), QStringLiteral("[김하늘]동의서 (3).pdf")}));
  // A case-blind file system keeps one of "A.pdf" and "a.pdf".
  EXPECT_EQ(uniqueNames({QStringLiteral("A.pdf"), QStringLiteral("a.pdf")}),
            (QStringList{QStringLiteral("A.pdf"), QStringLiteral("a (2).pdf")}));
}

TEST(ExportNames, ArchiveAndSheetNames) {
  EXPECT_EQ(zipName(QStringLiteral("수련회 참가 동의서"), QDate(2024, 3, 5)),
            QStringLiteral("수련회 참가 동의서_20240305.zip"));
  EXPECT_EQ(zipName(QStringLiteral("a/b"), QDate(2024, 12, 25)), QStringLiteral("a_b_20241225.zip"));
  EXPECT_EQ(sheetName(QStringLiteral("동의서")), QStringLiteral("동의서.xlsx"));
  // Titles with leading dots give no hidden files.
  EXPECT_EQ(zipName(QStringLiteral("../../상담"), QDate(2025, 3, 5)),
            QStringLiteral("_.._상담_20250305.zip"));
  EXPECT_EQ(zipName(QStringLiteral(".hidden"), QDate(2025, 3, 5)), QStringLiteral("hidden_20250305.zip"));
  EXPECT_EQ(sheetName(QStringLiteral(" .상담")), QStringLiteral("상담.xlsx"));
}

TEST(ExportSelection, TheUserCodeIsTheSecondPart) {
  EXPECT_EQ(selectedUserCode(QStringLiteral("3_21_601")), QStringLiteral("21"));
  EXPECT_EQ(selectedUserCode(QStringLiteral("3_21")), QStringLiteral("21"));
  EXPECT_EQ(selectedUserCode(QStringLiteral("321")), QString());
  installPool(teacher());
  BoxMainPtr box = consentBox();
  BoxUserResponsePtr first =
      consentAnswer(box, QStringLiteral("21"), QStringLiteral("WORKING"), QStringLiteral("a"));
  BoxUserResponsePtr second =
      consentAnswer(box, QStringLiteral("21"), QStringLiteral("DONE"), QStringLiteral("b"));
  box->responseList = {first, second};
  EXPECT_EQ(lastResponseOf(*box, QStringLiteral("21")), second);
  EXPECT_EQ(lastResponseOf(*box, QStringLiteral("22")), nullptr);
}

TEST(ExportSheet, CellsByItemKind) {
  struct Case {
    const char* type;
    tixo::Json value;
    QString expected;
  } cases[] = {
      {"text", "김하늘", QStringLiteral("김하늘")},
      {"text", nullptr, QString()},
      {"text", "null", QString()},
      {"number", 12, QStringLiteral("12")},
      {"date", "2024-03-05 00:00:00.000", QStringLiteral("2024년 3월 5일")},
      {"date", "2024-03-05T00:00:00.000", QStringLiteral("2024년 3월 5일")},
      {"date", "not a date", QString()},  // never a failure half-way
      {"signature", kSignature, QStringLiteral("완료")},
      {"signature", "", QString()},
      {"signature", nullptr, QString()},
      {"checkbox", true, QStringLiteral("V")},
      {"checkbox", false, QString()},
      {"checkbox", "true", QString()},  // not a boolean: no mark, no failure
      {"list", "...", QString()},       // the unanswered list
      {"list", "버스", QStringLiteral("버스")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + tixo::valueTextUtf8(c.value));
    EXPECT_EQ(sheetCell(QString::fromUtf8(c.type), c.value), c.expected);
  }
}

TEST(ExportSheet, ColumnsRowsAndShortAnswerLists) {
  installPool(teacher());
  BoxMainPtr box = consentBox();
  BoxUserResponsePtr done =
      consentAnswer(box, QStringLiteral("21"), QStringLiteral("DONE"), QStringLiteral("김하늘"));
  BoxUserResponsePtr lower =
      consentAnswer(box, QStringLiteral("22"), QStringLiteral("done"), QStringLiteral("이서준"), false);
  BoxUserResponsePtr short_ =
      consentAnswer(box, QStringLiteral("23"), QStringLiteral("DONE"), QStringLiteral("최유나"));
  short_->response = short_->response.mid(0, 2);
  BoxUserResponsePtr working =
      consentAnswer(box, QStringLiteral("24"), QStringLiteral("WORKING"), QStringLiteral("x"));
  BoxUserResponsePtr rejected =
      consentAnswer(box, QStringLiteral("25"), QStringLiteral("REJECT"), QStringLiteral("y"));
  BoxUserResponsePtr empty =
      consentAnswer(box, QStringLiteral("26"), QStringLiteral("DONE"), QStringLiteral("z"));
  empty->response.clear();
  box->responseList = {done, working, lower, rejected, empty, short_};

  const SheetTable t = sheetTable(*box);
  // No column for the radio group and the approval box; their children
  // have columns; page 3 carries its suffix.
  EXPECT_EQ(t.header, (QStringList{QStringLiteral("이름"), QStringLiteral("날짜"), QStringLiteral("동의"),
                                   QStringLiteral("서명"), QStringLiteral("탑승"), QStringLiteral("미탑승"),
                                   QString(), QStringLiteral("이름.p3")}));
  ASSERT_EQ(t.rows.size(), 3);
  EXPECT_EQ(t.rows[0], (QStringList{QStringLiteral("김하늘"), QStringLiteral("2024년 3월 5일"),
                                    QStringLiteral("V"), QStringLiteral("완료"), QStringLiteral("V"),
                                    QString(), QString(), QStringLiteral("김하늘")}));
  EXPECT_EQ(t.rows[1][0], QStringLiteral("이서준"));
  EXPECT_EQ(t.rows[1][3], QString());  // not signed
  // The short answer list: its two cells, then empty ones.
  EXPECT_EQ(t.rows[2], (QStringList{QStringLiteral("최유나"), QStringLiteral("2024년 3월 5일"), QString(),
                                    QString(), QString(), QString(), QString(), QString()}));
}

}  // namespace

namespace {

// An item whose page index lies beyond int (1e300 was undefined behaviour
// when cut to int) is on no page the sheet can name: it gets no column, and
// the columns after it keep their answers. An honest page index beside it
// names its page as before.
TEST(ExportSheet, AnItemWithAPageIndexBeyondIntIsSkipped) {
  installPool(teacher());
  struct Case {
    const char* what;
    tixo::Json pageindex;
    bool kept;
    const char* header;
  };
  const Case cases[] = {
      {"1e300", 1e300, false, ""},
      {"-1e300", -1e300, false, ""},
      {"NaN", std::nan(""), false, ""},
      {"2^31", std::int64_t(1) << 31, false, ""},
      {"2^64 - 1", std::numeric_limits<std::uint64_t>::max(), false, ""},
      {"digits beyond int", "99999999999", false, ""},
      {"-2^31, the lowest int", -(std::int64_t(1) << 31), true, "날짜"},
      {"2 as a float", 2.0, true, "날짜.p2"},
      {"2", 2, true, "날짜.p2"},
      {"a text that is no number", "둘", true, "날짜"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoxMainPtr box = consentBox();
    box->contents[1]["pageindex"] = c.pageindex;
    box->responseList = {
        consentAnswer(box, QStringLiteral("21"), QStringLiteral("DONE"), QStringLiteral("김하늘"))};
    const SheetTable t = sheetTable(*box);
    QStringList header{QStringLiteral("이름"),   QStringLiteral("동의"),   QStringLiteral("서명"),
                       QStringLiteral("탑승"),   QStringLiteral("미탑승"), QString(),
                       QStringLiteral("이름.p3")};
    QStringList row{QStringLiteral("김하늘"), QStringLiteral("V"), QStringLiteral("완료"),
                    QStringLiteral("V"),      QString(),           QString(),
                    QStringLiteral("김하늘")};
    if (c.kept) {
      header.insert(1, QString::fromUtf8(c.header));
      row.insert(1, QStringLiteral("2024년 3월 5일"));
    }
    EXPECT_EQ(t.header, header);
    ASSERT_EQ(t.rows.size(), 1);
    EXPECT_EQ(t.rows[0], row);
  }
  // The check screen's data sheet keeps the item's column under its bare
  // name (its cells are placed by position).
  BoxMainPtr box = consentBox();
  box->contents[1]["pageindex"] = std::int64_t(1) << 32 | 2;  // wrapped to int, it read as page 2
  const QList<BoxUserResponsePtr> answers{
      consentAnswer(box, QStringLiteral("21"), QStringLiteral("DONE"), QStringLiteral("김하늘"))};
  EXPECT_TRUE(tixo::box::box_check::dataSheetColumns(answers).contains(QStringLiteral("날짜")));
}

TEST(ExportSheet, AnAnswerBeyondTheCellLimitIsCutAndTheSheetIsWritten) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("answers.xlsx"));
  tixo::box::box_export::SheetTable table;
  table.header = {QStringLiteral("이름"), QStringLiteral("의견")};
  const QString longAnswer = QString(40000, QLatin1Char('a'));
  table.rows = {{QStringLiteral("김하늘"), longAnswer},
                {QStringLiteral("이서준"), QStringLiteral("짧은 의견")}};
  DEBUGFLAG = true;  // the report keeps the lines
  debugReportsNotifier().clear();
  ASSERT_EQ(tixo::box::box_export::writeSheet(path, table), QString());
  const QStringList facts = readWorkbook(path);
  EXPECT_TRUE(facts.contains(QStringLiteral("cell B2=") +
                             QString(tixo::box::box_export::kMaxCellLength, QLatin1Char('a'))));
  EXPECT_TRUE(facts.contains(QStringLiteral("cell A3=이서준")));
  EXPECT_TRUE(facts.contains(QStringLiteral("cell B3=짧은 의견")));
  QStringList cuts;
  for (const QString& line : debugReportsNotifier().lines())
    if (line.contains(QStringLiteral("writeSheet() cell"))) cuts << line;
  ASSERT_EQ(cuts.size(), 1);
  EXPECT_TRUE(cuts[0].contains(QStringLiteral("R2C2 cut from 40000 to 32767"))) << cuts[0].toStdString();
}

TEST(ExportSheet, TheCellCutNeverSplitsASurrogatePair) {
  using tixo::box::box_export::cellText;
  using tixo::box::box_export::kMaxCellLength;
  EXPECT_EQ(cellText(QStringLiteral("짧다")), QStringLiteral("짧다"));
  EXPECT_EQ(cellText(QString(kMaxCellLength, QLatin1Char('x'))).size(), kMaxCellLength);
  // A pair across the limit goes whole.
  const QString pair = QStringLiteral("😀");
  const QString across = QString(kMaxCellLength - 1, QLatin1Char('x')) + pair + QStringLiteral("tail");
  const QString cut = cellText(across);
  EXPECT_EQ(cut.size(), kMaxCellLength - 1);
  EXPECT_FALSE(cut.back().isHighSurrogate());
}

}  // namespace

namespace {

TEST(ExportSheet, ADateShowsTheSameDayOnScreenAndInTheSheet) {
  // Local time is Asia/Seoul: 15:30 UTC is half past midnight of the next day.
  ASSERT_STREQ(getenv("TZ"), "Asia/Seoul");
  const char* values[] = {"2024-03-04 15:30:00.000Z", "2024-03-05 00:30:00.000", "2024-03-05T00:30:00+09:00"};
  for (const char* v : values) {
    SCOPED_TRACE(v);
    const tixo::Json entry{{"value", v}};
    EXPECT_EQ(tixo::box::box_check::dataSheetCell(QStringLiteral("date"), &entry),
              QStringLiteral("2024년 3월 5일"));
    EXPECT_EQ(tixo::box::box_export::sheetCell(QStringLiteral("date"), tixo::Json(v)),
              QStringLiteral("2024년 3월 5일"));
  }
}

}  // namespace
