// The check screen's rules: the access rule, the tabs by role, the page fit
// and navigation, the chart's bars, the data sheet's columns and cells, the
// receiver trees' lines and the sketch choice.

#include "box_check_support.h"

#include "box/check/check_rules.h"

#include <cmath>
#include <limits>

using namespace tixo::box::box_check;
using namespace box_check_test;

namespace {

// A row names just the facts it sets and leaves the rest at their defaults, so a lone fact with an
// expected true is enough to grant access by itself.
TEST(CheckAccess, WhoMaySeeAnAnswer) {
  struct Case {
    const char* what;
    AccessFacts facts;
    bool allowed;
  };
  // Some rows work in pairs. Family may look until the owner is a teacher. A teacher may see a
  // student's answer but not another teacher's, unless the box is a FORM_BOXMESSAGE. A form type
  // alone does not let a student in.
  const Case cases[] = {
      {"own answer", {.responderIsMe = true}, true},
      {"owner", {.isMyBox = true}, true},
      {"family, box of a non-teacher", {.responderIsFamily = true}, true},
      {"family, box of a teacher", {.responderIsFamily = true, .ownerIsTeacher = true}, false},
      {"teacher sees a student", {.iAmTeacher = true}, true},
      {"teacher sees a teacher", {.iAmTeacher = true, .responderIsTeacher = true}, false},
      {"current approver", {.isMyApprovalTurn = true}, true},
      {"forward target", {.isForwardTarget = true}, true},
      {"approver done", {.isApprovalViewer = true}, true},
      {"teacher, filled form of a teacher",
       {.iAmTeacher = true, .responderIsTeacher = true, .boxType = QStringLiteral("FORM_BOXMESSAGE")},
       true},
      {"student sees another student", {}, false},
      {"student, form box", {.boxType = QStringLiteral("RCV_FORM_BOXMESSAGE")}, false},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the row's text
  // tells which one it was.
  for (const Case& c : cases) EXPECT_EQ(mayViewResponse(c.facts), c.allowed) << c.what;
}

TEST(CheckTabs, ContentTabsByRoleAndTreeTabsByReceivers) {
  const QStringList offered{QStringLiteral("우리의 방"), QStringLiteral("나만의 방"), QStringLiteral("친구")};
  auto box = messageBox();
  User owner = *teacher();
  // The last three flags are true, false, true, and the first and third of the offered names
  // remain, in the order offered.
  TabChoice c = chooseTabs(*box, owner, offered, false, true, false, true);
  EXPECT_EQ(c.treeTabs, (QStringList{QStringLiteral("우리의 방"), QStringLiteral("친구")}));
  EXPECT_EQ(c.contentTabs,
            (QList<ContentTab>{ContentTab::ResponseList, ContentTab::DataSheet, ContentTab::Page}));

  User otherTeacher = *teacher();
  // Same user type but another code than the owner's: the data sheet goes, while the list and the
  // page stay.
  otherTeacher.userCode = QStringLiteral("99");
  EXPECT_EQ(chooseTabs(*box, otherTeacher, offered, false, true, true, true).contentTabs,
            (QList<ContentTab>{ContentTab::ResponseList, ContentTab::Page}));
  // The two pupil calls differ in the fourth argument alone: false leaves no content tabs, true
  // gives two. A guardian, type 3, gets none even with true.
  User pupil = *student(QStringLiteral("21"), QStringLiteral("김하늘"));
  EXPECT_TRUE(chooseTabs(*box, pupil, offered, false, true, true, true).contentTabs.isEmpty());
  EXPECT_EQ(chooseTabs(*box, pupil, offered, true, true, true, true).contentTabs.size(), 2);
  User guardian = pupil;
  guardian.userType = QStringLiteral("3");
  EXPECT_TRUE(chooseTabs(*box, guardian, offered, true, true, true, true).contentTabs.isEmpty());

  // From here the same box is changed step by step, so the later expectations depend on the
  // earlier edits. Without items there is nothing to list or tabulate, and Page alone is left.
  box->contents.clear();
  EXPECT_EQ(chooseTabs(*box, owner, offered, false, true, true, true).contentTabs,
            QList<ContentTab>{ContentTab::Page});

  // As a form box it loses its tree tabs although the last three flags are true. The approval tab
  // appears once hasApproval is set and the sequence holds the owner's code, 7.
  box->type = QStringLiteral("FORM_BOXMESSAGE");
  c = chooseTabs(*box, owner, offered, false, true, true, true);
  EXPECT_TRUE(c.isFormBox);
  EXPECT_TRUE(c.treeTabs.isEmpty());
  box->hasApproval = true;
  box->approvalSequence = {QStringLiteral("7")};
  EXPECT_EQ(chooseTabs(*box, owner, offered, false, true, true, true).treeTabs,
            QStringList{QStringLiteral("결재 대상 선택")});

  // With false the result is the second argument minus one: 3 gives 2, which is where Page stands
  // among the owner's three tabs above.
  EXPECT_EQ(pageTabIndexAfterOpen(true, 1), 0);
  EXPECT_EQ(pageTabIndexAfterOpen(false, 3), 2);
  EXPECT_EQ(pageTabIndexAfterOpen(false, 2), 1);
  EXPECT_EQ(pageTabIndexAfterOpen(false, 1), 0);
}

TEST(CheckPage, FitsByWidthOrHeightAndCentres) {
  // An A4 page (595 x 842) in a wide area fills the height, centred across.
  std::optional<PageFit> f = fitPage(1000, 600, 595, 842);
  ASSERT_TRUE(f);
  EXPECT_DOUBLE_EQ(f->pageHeight, 600);
  // The height sets the size here: 600 * 595 / 842 is about 424 wide, which leaves about 288 on
  // either side of the page in an area of 1000.
  EXPECT_NEAR(f->pageWidth, 600 * 595.0 / 842, 1e-9);
  EXPECT_NEAR(f->offset.x(), (1000 - f->pageWidth) / 2, 1e-9);
  EXPECT_DOUBLE_EQ(f->offset.y(), 0);
  // The scale is the shown width over 1280, about 0.331 here; the height does not enter it.
  EXPECT_NEAR(f->scaleratio, f->pageWidth / 1280, 1e-12);
  // In a narrow area it fills the width, centred down.
  f = fitPage(300, 900, 595, 842);
  ASSERT_TRUE(f);
  EXPECT_DOUBLE_EQ(f->pageWidth, 300);
  // The page is now 300 * 842 / 595, about 424.5 high, so the gap above it is about 237.7.
  EXPECT_NEAR(f->offset.y(), (900 - 300 * 842.0 / 595) / 2, 1e-9);
  // An area without width or a page size that is not a number gives no fit instead of a zero or
  // NaN scale, so callers must test the optional before using it.
  EXPECT_FALSE(fitPage(0, 600, 595, 842));
  EXPECT_FALSE(fitPage(100, 600, std::numeric_limits<double>::quiet_NaN(), 842));

  // Pages count from 1 and wrap at both ends: after 3 of 3 comes 1, before 1 comes 3.
  EXPECT_EQ(nextPage(3, 3), 1);
  EXPECT_EQ(nextPage(1, 3), 2);
  EXPECT_EQ(previousPage(1, 3), 3);
  EXPECT_EQ(previousPage(2, 3), 1);
}

// A bar is 1.4 units high per percent, so 100 gives 140, with 32 as the least height. A share of 1
// percent or less, or one that is not a number, gets no bar at all.
TEST(CheckChart, BarHeights) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(barHeight(nan));
  EXPECT_FALSE(barHeight(1.0));
  EXPECT_FALSE(barHeight(0.5));
  EXPECT_FALSE(barHeight(0));
  EXPECT_EQ(barHeight(1.0001), 32.0);
  // 22.85 * 1.4 is 31.99, just under the minimum, and is raised to exactly 32; that is why an
  // exact comparison works here while the computed heights below need a tolerance.
  EXPECT_EQ(barHeight(22.85), 32.0);
  EXPECT_NEAR(*barHeight(32 / 1.4), 32.0, 1e-9);  // about 22.86: the last share at the minimum
  EXPECT_NEAR(*barHeight(40), 56.0, 1e-9);
  EXPECT_NEAR(*barHeight(50), 70.0, 1e-9);
  EXPECT_NEAR(*barHeight(100), 140.0, 1e-9);
}

TEST(CheckChart, TheFeedCountsTheStatuses) {
  auto box = messageBox();
  // One DONE, one WORKING and two UNREAD. Code 24 is not among the box's three receivers and still
  // counts: the feed goes by responseList, so the total is 4.
  box->responseList = {answer(box, QStringLiteral("21"), QStringLiteral("DONE")),
                       answer(box, QStringLiteral("22"), QStringLiteral("WORKING")),
                       answer(box, QStringLiteral("23"), QStringLiteral("UNREAD")),
                       answer(box, QStringLiteral("24"), QStringLiteral("UNREAD"))};
  const QList<ChartData> feed = statusChartFeed(*box);
  ASSERT_EQ(feed.size(), 4);
  EXPECT_EQ(feed[0].label, "전체");
  EXPECT_EQ(feed[0].count, 4);
  // Values are percentages of the total: 1 of 4 is 25 and 2 of 4 is 50.
  EXPECT_DOUBLE_EQ(feed[0].value, 100);
  EXPECT_EQ(feed[1].count, 1);
  EXPECT_DOUBLE_EQ(feed[1].value, 25);
  EXPECT_EQ(feed[3].label, "미수신");
  EXPECT_DOUBLE_EQ(feed[3].value, 50);
  // With no answers there is no total to divide by, and the shares become NaN, which barHeight
  // turns into no bar.
  box->responseList.clear();
  for (const ChartData& d : statusChartFeed(*box)) EXPECT_TRUE(std::isnan(d.value)) << d.label.toStdString();
}

TEST(CheckOverview, OnlySubmittedAnswers) {
  auto box = messageBox();
  box->responseList = {answer(box, QStringLiteral("21"), QStringLiteral("WORKING")),
                       answer(box, QStringLiteral("22"), QStringLiteral("DONE")),
                       answer(box, QStringLiteral("23"), QStringLiteral("UNREAD")),
                       answer(box, QStringLiteral("24"), QStringLiteral("DONE"))};
  // DONE answers are kept in list order, 22 before 24; WORKING and UNREAD ones are dropped.
  const QList<BoxUserResponsePtr> shown = submittedResponses(*box);
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown[0]->userCode, "22");
  EXPECT_EQ(shown[1]->userCode, "24");
  EXPECT_EQ(overviewTitle(QStringLiteral("김하늘"), box), "[김하늘] 현장체험학습 신청서");
  // A null box is accepted: the title part is empty and the bracketed name with its space remains.
  EXPECT_EQ(overviewTitle(QStringLiteral("김하늘"), nullptr), "[김하늘] ");

  BoxUserResponse many;
  // Twenty values are too many to show in full. The text keeps the beginning and the last two
  // values and puts dots between, so a search by this text does not see the values in the middle.
  for (int i = 0; i < 20; ++i) many.response << tixo::Json{{"value", "value number " + std::to_string(i)}};
  const QString text = responseSearchText(many);
  EXPECT_TRUE(text.startsWith("(value number 0, value number 1, value number 2")) << text.toStdString();
  EXPECT_TRUE(text.endsWith("..., value number 18, value number 19)")) << text.toStdString();
}

TEST(CheckDataSheet, ColumnsSkipSignaturesAndNameLaterPages) {
  auto box = messageBox();
  auto done = answer(box, QStringLiteral("21"), QStringLiteral("DONE"));
  // The writer's column comes first, then the items in answer order. The signature has no column,
  // and the Name on page 2 becomes Name.p2, which keeps it apart from the one on page 1.
  const QStringList columns = dataSheetColumns({done});
  EXPECT_EQ(columns, (QStringList{QStringLiteral("작성자"), QStringLiteral("Name"), QStringLiteral("Day"),
                                  QStringLiteral("Agree"), QStringLiteral("Name.p2")}));
  EXPECT_EQ(dataSheetColumns({}), QStringList{QStringLiteral("작성자")});

  // The row must skip the same items as the columns do, or cells would slide under the wrong
  // heading. The fifth cell is empty because its value is the text "null".
  const QStringList row = dataSheetRow(*done, QStringLiteral("김하늘"));
  EXPECT_EQ(row, (QStringList{QStringLiteral("김하늘"), QStringLiteral("김하늘"),
                              QStringLiteral("2024년 3월 5일"), QStringLiteral("✓"), QString()}));
}

TEST(CheckDataSheet, Cells) {
  struct Case {
    const char* type;
    tixo::Json value;
    const char* shown;
  };
  // The JSON value matters as much as the item type. A true shows the check mark even under date,
  // while false and null show nothing. A date must be text that parses: the number 20240305 gives
  // an empty cell, though 12 under number is printed.
  const Case cases[] = {
      {"date", "2024-03-05 00:00:00.000", "2024년 3월 5일"},
      {"date", "not a date", ""},
      {"date", 20240305, ""},
      {"date", true, "✓"},
      {"text", "null", ""},
      {"text", nullptr, ""},
      {"text", true, "✓"},
      {"text", false, ""},
      {"number", 12, "12"},
      {"list", "...", ""},
      {"text", "안녕", "안녕"},
  };
  for (const Case& c : cases) {
    const tixo::Json entry{{"value", c.value}};
    EXPECT_EQ(dataSheetCell(QString::fromLatin1(c.type), &entry), QString::fromUtf8(c.shown)) << c.type;
  }
  // A null pointer stands for an item with no entry. Qt treats null and empty strings as equal, so
  // this accepts either.
  EXPECT_EQ(dataSheetCell(QStringLiteral("text"), nullptr), QString());
}

TEST(CheckTrees, MemberLinesRoomTitlesAndRings) {
  User t = *teacher();
  EXPECT_EQ(memberLines(t).subtitle, "3학년부");
  User s = *student(QStringLiteral("21"), QStringLiteral("김하늘"));
  EXPECT_EQ(memberLines(s).subtitle, "3-2-15");
  User odd = s;
  odd.userType = QStringLiteral("9");
  EXPECT_EQ(memberLines(odd).title, "김하늘 (기타))");
  User lonelyGuardian = s;
  // The copy keeps the student's grade, class and number, yet its subtitle is empty: the user type
  // picks what is shown, not which fields are filled.
  lonelyGuardian.userType = QStringLiteral("3");
  EXPECT_EQ(memberLines(lonelyGuardian).subtitle, "");

  EXPECT_EQ(roomTitle(QStringLiteral("3학년 2반"), 2), "3학년 2반");
  // A room of 3 has its member count added, while a room of 2 shows its bare name.
  EXPECT_EQ(roomTitle(QStringLiteral("3학년 2반"), 3), "3학년 2반 (3명)");

  // The result has three states: no value means no ring, true marks an answer not yet opened, and
  // false one that is opened but not submitted, so READ and WORKING look alike.
  EXPECT_EQ(statusRing(QStringLiteral("DONE")), std::nullopt);
  EXPECT_EQ(statusRing(QStringLiteral("UNREAD")), true);
  EXPECT_EQ(statusRing(QStringLiteral("WORKING")), false);
  EXPECT_EQ(statusRing(QStringLiteral("READ")), false);

  auto box = messageBox();
  auto other = answer(box, QStringLiteral("21"), QStringLiteral("DONE"));
  // Same user code, other group: this answer must be left out, because a member is matched by
  // group and code together.
  other->groupCode = QStringLiteral("4");
  box->responseList = {other, answer(box, QStringLiteral("21"), QStringLiteral("WORKING"))};
  const QList<BoxUserResponsePtr> hers = responsesOfMember(*box, s);
  ASSERT_EQ(hers.size(), 1);
  EXPECT_EQ(hers[0]->status, "WORKING");
}

TEST(CheckMenu, LeadingGap) {
  // With the first flag set, the gap jumps from 16 to 331 just above a width of 1070. Without it,
  // 1200 stays at 16 unless the second flag is set, and the third flag cancels that again.
  EXPECT_EQ(menuLeadingGap(1070, true, false, false), 16);
  EXPECT_EQ(menuLeadingGap(1071, true, false, false), 331);
  EXPECT_EQ(menuLeadingGap(1200, false, false, false), 16);
  EXPECT_EQ(menuLeadingGap(1200, false, true, false), 331);
  EXPECT_EQ(menuLeadingGap(1200, false, true, true), 16);
}

TEST(CheckSketches, ChoiceAndAddress) {
  // The page number comes as a number in one entry and as text in the other, so code that reads it
  // has to cope with both.
  const QList<tixo::Json> page2{
      tixo::Json{{"usercode", "7"}, {"sketch_information", {{"pageindex", 2}, {"filename", "a.png"}}}},
      tixo::Json{{"usercode", "8"}, {"sketch_information", {{"pageindex", "2"}, {"filename", "b.png"}}}}};
  EXPECT_EQ(chooseSketchIndex(-1, page2, 2), 0);
  EXPECT_EQ(chooseSketchIndex(1, page2, 2), 1);  // kept while inside the list
  // An index past the end falls back to the first sketch; a page that has no sketch gives -1.
  EXPECT_EQ(chooseSketchIndex(5, page2, 2), 0);
  EXPECT_EQ(chooseSketchIndex(-1, page2, 3), -1);
  // The file name must be percent-encoded. A raw & would start a new query parameter and cut the
  // code off at "a b".
  EXPECT_EQ(
      sketchAddress(QStringLiteral("api.example"), 22319, QStringLiteral("7"), QStringLiteral("a b&c.png")),
      "https://api.example:22319/getimage?usercode=7&type=box&code=a%20b%26c.png");
}

}  // namespace

namespace {

TEST(CheckApproval, TheBadgeByStatus) {
  using tixo::box::box_check::approvalBadge;
  // The name in the last argument appears in the text while the status is WORKING. For REJECTED
  // the second argument alone switches between the two wordings, and no status gives an empty
  // text.
  EXPECT_EQ(approvalBadge(QStringLiteral("WORKING"), false, false, QStringLiteral("박선생")).text,
            "박선생 결재 중");
  EXPECT_EQ(approvalBadge(QStringLiteral("DONE"), true, false, QString()).text, "승인 되었습니다. ");
  EXPECT_EQ(approvalBadge(QStringLiteral("APPROVED"), false, false, QString()).text, "결재 완료");
  EXPECT_EQ(approvalBadge(QStringLiteral("REJECTED"), true, false, QString()).text, "반려 되었습니다.");
  EXPECT_EQ(approvalBadge(QStringLiteral("REJECTED"), false, false, QString()).text, "반려 완료");
  EXPECT_EQ(approvalBadge(std::nullopt, false, false, QString()).text, "");
  // Above the approve panel while it is the viewer's turn.
  EXPECT_EQ(approvalBadge(QStringLiteral("WORKING"), false, true, QString()).bottom, 60);
  // The raised position, 60, needs WORKING, a false second argument and a true third one together;
  // changing the status or the second argument brings the badge back down to 5.
  EXPECT_EQ(approvalBadge(QStringLiteral("WORKING"), true, true, QString()).bottom, 5);
  EXPECT_EQ(approvalBadge(QStringLiteral("DONE"), false, true, QString()).bottom, 5);
}

}  // namespace
