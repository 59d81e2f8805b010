// The room member list: grid and list forms, the fetch of the member codes
// (kept when it fails), the search, the header and the profile taps.
#include "pickers_fixture.h"

#include "support/screens.h"
#include "widgets/group_separator.h"
#include "widgets/veko_nav_bar.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QToolButton>

namespace pickers_test {
namespace {

using namespace std::chrono_literals;

// Opens the member list through the navigator against a fake server. The room and its chat are
// kept as fields so that a test can look at the codes held after a fetch. A test sets the server's
// answer first and then calls open(), because opening a room that is not new starts a fetch by
// itself.
class RoomMemberList : public PickersTest {
 protected:
  // A room of the given members (codes), as the chat list opens it.
  VekoChatMemberList* open(const QStringList& codes, bool isNew = false) {
    // The code must match the room code 700 in the answer built by serveCodes, which is a number
    // there and a string here.
    room_ = room({.code = "700", .type = "2"});
    room_->memberCodes = codes;
    room_->memberSetupCompletion();
    chat_ = chatOf(room_);
    nav_->push(tixo::test::screenNamed(QStringLiteral("VekoChatMemberList"),
                                       {{QStringLiteral("chatData"), QVariant::fromValue(chat_)},
                                        {QStringLiteral("title"), QStringLiteral("chat_partner")},
                                        {QStringLiteral("isNew"), isNew}}));
    // Gives null when the navigator's top widget is of another type, so a screen that failed to
    // open shows up as a null list.
    return qobject_cast<VekoChatMemberList*>(nav_->currentWidget());
  }
  // The answer is an array with one object for the room: codes "7" and "8" become
  // [{"roomcode":700,"membercodes":["7","8"]}].
  void serveCodes(const QStringList& codes) {
    Json list = Json::array();
    for (const QString& c : codes) list.push_back(c.toStdString());
    server_.setAnswer("/getcodelistofroommember",
                      FakeAnswer::json(QByteArray::fromStdString(
                          tixo::jsonText(Json::array({Json{{"roomcode", 700}, {"membercodes", list}}})))));
  }
  // n is the total since the list was opened, not the number of new fetches. A test therefore
  // counts on: 1 for opening, 2 after the first search, and so on.
  bool fetched(VekoChatMemberList* list, int n) {
    return until([&] { return list->fetches() >= n; });
  }
  // Twelve more members of the group.
  QStringList twelve() {
    QStringList codes;
    for (int i = 0; i < 12; ++i) {
      const QString code = QString::number(200 + i);
      // The members must be in the user pool, since the server sends bare codes. The codes run
      // from 200 to 211 and the names are padded to two digits, so 02 sorts before 10 as text.
      holder().userPool.append(
          schoolMember(code, QStringLiteral("학생%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("2")));
      codes << code;
    }
    return codes;
  }
  RoomMainPtr room_;
  VekoChatDataPtr chat_;
};

TEST_F(RoomMemberList, TwelveMembersAreThreeGridRowsOrTwelveCardsOrNone) {
  const QStringList codes = twelve();
  serveCodes(codes);
  VekoChatMemberList* list = open(codes);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(fetched(list, 1));
  EXPECT_EQ(list->bar()->title(), QStringLiteral("대화상대"));
  MemberListModel* model = list->model();
  // A grid row holds up to five members, so 12 make rows of 5, 5 and 2. The count is asserted
  // first because the rows are then read by index.
  ASSERT_EQ(model->rowCount(), 3);
  EXPECT_EQ(model->membersOfRow(0).size(), 5);
  EXPECT_EQ(model->membersOfRow(1).size(), 5);
  EXPECT_EQ(model->membersOfRow(2).size(), 2);
  ASSERT_NE(list->separator()->countLabel(), nullptr);
  EXPECT_TRUE(list->separator()->countLabel()->text().contains(QStringLiteral("12")));
  saveWidths(QStringLiteral("members_grid"));

  // The same model serves both forms: 12 rows with one member each in the list, 3 rows in the
  // grid. Hiding gives 0 rows, and showing the group again brings the rows back.
  list->clickViewChangeList();
  EXPECT_EQ(model->rowCount(), 12);
  saveWidths(QStringLiteral("members_list"));
  list->groupListHide();
  EXPECT_EQ(model->rowCount(), 0);
  list->groupListShow();
  list->clickViewChangeGrid();
  EXPECT_EQ(model->rowCount(), 3);
}

TEST_F(RoomMemberList, TheHeadersButtonsSwitchTheFormAndFoldTheRows) {
  serveCodes({kMe, kStudent1});
  VekoChatMemberList* list = open({kMe, kStudent1});
  ASSERT_TRUE(fetched(list, 1));
  ASSERT_TRUE(list->separator()->viewButton());
  QTest::mouseClick(list->separator()->viewButton(), Qt::LeftButton);
  // A click is followed by a wait, so the test does not depend on the switch being finished when
  // mouseClick returns.
  ASSERT_TRUE(until([&] { return !list->memberGridMode(); }));
  QTest::mouseClick(list->separator()->expandButton(), Qt::LeftButton);
  ASSERT_TRUE(until([&] { return !list->membersExpanded(); }));
  EXPECT_EQ(list->model()->rowCount(), 0);
}

TEST_F(RoomMemberList, AFailedFetchKeepsTheMembersHeld) {
  // The body is a valid empty list, so code that ignored the status 500 would empty the room. A
  // failed fetch counts in fetches() too, which is what lets the wait below end.
  server_.setAnswer("/getcodelistofroommember", FakeAnswer::json("[]", 500));
  VekoChatMemberList* list = open({kMe, kStudent1, kGuardian1});
  ASSERT_TRUE(fetched(list, 1));
  EXPECT_EQ(room_->memberCodes, (QStringList{kMe, kStudent1, kGuardian1}));
  EXPECT_EQ(list->shownMembers().size(), 3);
}

TEST_F(RoomMemberList, TheServersCodesReplaceTheHeldOnesInMemberOrder) {
  serveCodes({kMe, kTeacher2, kGuardian1, kStudent2});
  // The room starts with one code and must end up with the server's four. Their order in the
  // answer, with kStudent2 last, differs from the order shown, with kStudent2 first.
  VekoChatMemberList* list = open({kMe});
  ASSERT_TRUE(fetched(list, 1));
  // Students first, then teachers, then guardians.
  EXPECT_EQ(codesOf(list->shownMembers()), (QStringList{kStudent2, kMe, kTeacher2, kGuardian1}));
}

TEST_F(RoomMemberList, ANewRoomAsksTheServerOnlyWhenSearched) {
  serveCodes({kMe, kStudent1, kStudent2});
  VekoChatMemberList* list = open({kMe, kStudent1, kStudent2}, /*isNew=*/true);
  // Gives a fetch time to go out, so that the empty request list below means something.
  settle();
  EXPECT_TRUE(requestsTo("getcodelistofroommember").isEmpty());
  EXPECT_EQ(list->shownMembers().size(), 3);
  list->seatchShow();
  // The first search text triggers the one fetch. The filter then leaves one of the three members.
  list->searchField()->setText(QStringLiteral("최"));
  ASSERT_TRUE(fetched(list, 1));
  EXPECT_EQ(requestsTo("getcodelistofroommember").size(), 1);
  EXPECT_EQ(codesOf(list->shownMembers()), QStringList{kStudent2});
}

TEST_F(RoomMemberList, SearchByWordsAndInitialsTheClearButtonAndHiding) {
  // Six members are held and served alike, so a shorter list later in the test is due to the
  // search and not to a changed membership.
  const QStringList codes{kMe, kTeacher2, kStudent1, kStudent2, kGuardian1, kGuardian2};
  serveCodes(codes);
  VekoChatMemberList* list = open(codes);
  ASSERT_TRUE(fetched(list, 1));
  // The bar's search button shows the row and goes while it shows.
  ASSERT_NE(list->bar()->button(QStringLiteral("nav_search")), nullptr);
  QTest::mouseClick(list->bar()->button(QStringLiteral("nav_search")), Qt::LeftButton);
  ASSERT_TRUE(list->memberSearchVisible());
  EXPECT_EQ(list->bar()->button(QStringLiteral("nav_search")), nullptr);

  // Both words belong to one query: the room has two guardians, and kGuardian1 alone passes. Each
  // change of the text also fetches again, hence the count of 2.
  list->searchField()->setText(QStringLiteral("보호 강"));
  ASSERT_TRUE(fetched(list, 2));
  EXPECT_EQ(codesOf(list->shownMembers()), QStringList{kGuardian1});
  // Initial consonants match as well: ㅊ is the initial of 최, the text that finds the same student
  // in the test for a new room.
  list->searchField()->setText(QStringLiteral("ㅊㅈ"));
  ASSERT_TRUE(fetched(list, 3));
  EXPECT_EQ(codesOf(list->shownMembers()), QStringList{kStudent2});
  EXPECT_TRUE(list->clearAction()->isVisible());
  saveWidths(QStringLiteral("members_search"));

  // Hiding the row keeps the text and the filter.
  QTest::mouseClick(list->findChild<QToolButton*>(QStringLiteral("memberSearchClose")), Qt::LeftButton);
  EXPECT_FALSE(list->memberSearchVisible());
  EXPECT_NE(list->bar()->button(QStringLiteral("nav_search")), nullptr);
  EXPECT_EQ(codesOf(list->shownMembers()), QStringList{kStudent2});
  EXPECT_EQ(list->searchField()->text(), QStringLiteral("ㅊㅈ"));

  // The clear button brings every member back.
  list->seatchShow();
  list->clearAction()->trigger();
  // All six must be back at once, before the fetch started by clearing has been waited for. The
  // same check after fetch 4 shows that the answer does not bring the old filter back.
  EXPECT_EQ(list->shownMembers().size(), 6);
  EXPECT_TRUE(list->searchField()->text().isEmpty());
  ASSERT_TRUE(fetched(list, 4));
  EXPECT_EQ(list->shownMembers().size(), 6);
  EXPECT_TRUE(list->lastMemberSearchText().isEmpty());
}

TEST_F(RoomMemberList, ATapOnAMemberOpensTheProfile) {
  serveCodes({kMe, kStudent1});
  VekoChatMemberList* list = open({kMe, kStudent1});
  ASSERT_TRUE(fetched(list, 1));
  // Row rectangles are valid only after the layout has run, and the click positions below are
  // computed from them.
  ASSERT_TRUE(laidOut());
  QListView* rows = list->listView();
  // In grid form index 0 is a whole row of tiles, not one member, so the tile has to be chosen by
  // its x position.
  const QRect first = rows->visualRect(list->model()->index(0));
  ASSERT_TRUE(first.isValid());
  // The grid's first tile is the student (students come first).
  const int cell = int(MemberRowDelegate::cellWidth(first.width()));
  // Tiles start 8 pixels from the left, so 8 + cell / 2 is the middle of the first one; with a
  // cell of 70 that is x = 43.
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(8 + cell / 2, first.center().y()));
  // Asserted because the arguments read next belong to the profile screen; on another screen they
  // would yield null pointers.
  ASSERT_EQ(nav_->current().name, QStringLiteral("VekoProfileView"));
  EXPECT_EQ(nav_->current().args.value(QStringLiteral("user")).value<UserPtr>()->userCode, kStudent1);
  EXPECT_EQ(nav_->current().args.value(QStringLiteral("room")).value<RoomMainPtr>()->roomCode,
            QStringLiteral("700"));
  // The profile has to be gone before the second click, so that the screen name checked at the end
  // tells whether that click opened anything.
  ASSERT_TRUE(popAndWaitGone());
  // Past the last tile of the row: nobody.
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(8 + cell * 3, first.center().y()));
  // With a cell of 70 the click lands at x = 8 + 210 = 218, while the two tiles end at 148. The
  // member list must still be on top.
  EXPECT_EQ(nav_->current().name, QStringLiteral("VekoChatMemberList"));
}

}  // namespace
}  // namespace pickers_test
