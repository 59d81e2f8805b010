// The friend picker over a seeded school: who is listed in which order, how
// rows describe users, and how picks are reported.

#include "box_lists_support.h"

#include "box/lists/box_friend_list.h"
#include "domain/display_names.h"

#include <QLineEdit>
#include <QPushButton>

using namespace box_lists_test;

namespace {

// Opens the picker widget over the seeded school and reads back its user list, its row texts and
// the selections it hands to its callback. Cases that need a widget call open(), which waits for
// the list to load and returns the view with the reports it has made; row texts and search are
// also checked through free functions. The mark model belongs to the fixture, so two pickers
// opened in one case share it. User codes appear bare ("20") in lists but with the group in front
// ("G1_20") in reports, selections and marks.
class FriendPicker : public SchoolFixture {
 protected:
  // Lives on the heap behind a unique_ptr, so the address the callback holds stays valid while
  // open() returns the picker to the test.
  struct Picker {
    std::unique_ptr<BoxShareToFriendView> view;
    QList<QStringList> reports;
  };
  std::unique_ptr<Picker> open(bool embedded, bool doneOnly, bool single, QStringList excluded = {},
                               QStringList filtered = {}) {
    // Made before the view because the callback passed to the view's constructor needs somewhere
    // to write; a report can arrive while the picker is still loading.
    auto p = std::make_unique<Picker>();
    Picker* raw = p.get();
    BoxShareToFriendView::Options options;
    options.filteredUserTypeCodeList = std::move(filtered);
    // The view gets a pointer, not a model of its own. The fixture outlives the pickers local to a
    // test body, so the pointer stays good for their whole life.
    options.checkModel = &checks;
    p->view = std::make_unique<BoxShareToFriendView>(
        embedded, std::move(excluded),
        [raw](const tixo::Json& result) {
          // Turns one JSON report into one list of codes. An empty "usercodes" array still appends
          // an empty list, so "reported nothing picked" can be told from "did not report".
          QStringList codes;
          for (const auto& c : result["usercodes"]) codes << QString::fromStdString(c.get<std::string>());
          raw->reports << codes;
        },
        QStringLiteral("결재대상 선택"), doneOnly, single, options);
    // Loading needs the event loop, so the wait comes before handing the view out; tests index
    // wholeData() at once.
    EXPECT_TRUE(tixo::test::waitUntil([raw] { return raw->view->isStarted(); }));
    return p;
  }
  static QStringList codes(const QList<UserPtr>& users) {
    QStringList out;
    for (const auto& u : users) out << u->userCode;
    return out;
  }
  VekoListCardModel checks;
};

// The order checked here is what the fixed indexes in the later cases stand on: 0 is "7", 1 is
// "20", 2 is "21", 3 is "30", 4 is "8", 5 is "22".
TEST_F(FriendPicker, ATeacherSeesThemselvesFirstThenRoomsThenTheGroup) {
  auto p = open(true, false, false);
  EXPECT_EQ(codes(p->view->wholeData()), (QStringList{"7", "20", "21", "30", "8", "22", "23"}));
  const tixo::box::friend_picker::RowTexts mine =
      tixo::box::friend_picker::rowTexts(p->view->wholeData().first());
  EXPECT_EQ(mine.title, QStringLiteral("(본인) ") + getUserNameFromInfomation(me));
  EXPECT_EQ(p->view->rows().size(), 7);
  // The embedded picker reports an empty selection once its list is ready.
  ASSERT_FALSE(p->reports.isEmpty());
  EXPECT_TRUE(p->reports.first().isEmpty());
}

// Row texts are computed from the user and the pools without a widget, so no picker is opened.
TEST_F(FriendPicker, RowsDescribeStudentsAndGuardians) {
  const UserPtr guardian = app().PickUserFromPool(kGroup, QStringLiteral("30"));
  const tixo::box::friend_picker::RowTexts row = tixo::box::friend_picker::rowTexts(guardian);
  const QString first = getUserNameFromInfomation(app().PickUserFromPool(kGroup, QStringLiteral("20")));
  EXPECT_EQ(row.description, first + QStringLiteral(" 외 2명 학생 의 보호자"));
  EXPECT_EQ(row.title, getUserNameFromInfomation(guardian) + QStringLiteral(" - 보호자"));
  EXPECT_EQ(row.titleColor, QColor::fromRgba(0xFFFF8A00));

  const tixo::box::friend_picker::RowTexts student =
      tixo::box::friend_picker::rowTexts(app().PickUserFromPool(kGroup, QStringLiteral("20")));
  EXPECT_EQ(student.description, QStringLiteral("보호자: 1명"));
  EXPECT_EQ(student.titleColor, QColor(Qt::black));
  EXPECT_EQ(
      tixo::box::friend_picker::rowTexts(app().PickUserFromPool(kGroup, QStringLiteral("23"))).description,
      QStringLiteral("연계사용자 정보"));
  EXPECT_EQ(
      tixo::box::friend_picker::rowTexts(app().PickUserFromPool(kGroup, QStringLiteral("8"))).description,
      QStringLiteral("desc 다른선생"));
  // One student: "<name> 의 보호자".
  guardian->relationUserCodes = {QStringLiteral("21")};
  // The guardian's link list was replaced just above on the pooled user itself, so the checks that
  // need the seeded links have to run before it.
  EXPECT_EQ(tixo::box::friend_picker::rowTexts(guardian).description,
            getUserNameFromInfomation(app().PickUserFromPool(kGroup, QStringLiteral("21"))) +
                QStringLiteral(" 의 보호자"));
}

// Excluding "7" and filtering user types "2" and "3" works on the same seven users; the other
// teacher, "8", is what remains.
TEST_F(FriendPicker, FiltersAndExclusionsComeLast) {
  auto p = open(true, false, false, {QStringLiteral("7")}, {QStringLiteral("2"), QStringLiteral("3")});
  EXPECT_EQ(codes(p->view->wholeData()), QStringList{"8"});
}

TEST_F(FriendPicker, SearchNeedsEveryWordAndKnowsInitialConsonants) {
  const QList<UserPtr> whole = tixo::box::friend_picker::pickableUsers({}, {});
  EXPECT_EQ(codes(tixo::box::friend_picker::searchUsers(whole, QStringLiteral("ㄱㅇ"))), QStringList{"20"});
  // Both words must match the same user: the name part and "2-3" together leave "23".
  EXPECT_EQ(codes(tixo::box::friend_picker::searchUsers(whole, QStringLiteral("라온 2-3"))),
            QStringList{"23"});
  EXPECT_EQ(tixo::box::friend_picker::searchUsers(whole, QString()).size(), whole.size());
  auto p = open(true, false, false);
  p->view->searchField()->setText(QStringLiteral("나래"));
  EXPECT_EQ(codes(p->view->searchedData()), QStringList{"21"});
  p->view->searchField()->clear();
  EXPECT_EQ(p->view->searchedData().size(), 7);
}

// A second pick replaces the first: the earlier user's mark in the shared model must go off as the
// new one goes on, or rows would show two choices.
TEST_F(FriendPicker, SingleChoiceReportsOnlyTheLastPick) {
  auto p = open(true, false, true);
  EXPECT_FALSE(p->view->selectAllButton());
  // Drops the empty report an embedded picker makes when its list is ready, so last() below can
  // come from a pick.
  p->reports.clear();
  p->view->pick(p->view->wholeData()[1]);
  EXPECT_EQ(p->reports.last(), QStringList{"G1_20"});
  p->view->pick(p->view->wholeData()[2]);
  EXPECT_EQ(p->reports.last(), QStringList{"G1_21"});
  EXPECT_EQ(p->view->selectionCodes(), QStringList{"G1_21"});
  EXPECT_FALSE(checks.getCheckState(QStringLiteral("G1_20")));
  EXPECT_TRUE(checks.getCheckState(QStringLiteral("G1_21")));
}

// With embedded off and doneOnly on, picks change the count and the marks but stay unreported
// until complete().
TEST_F(FriendPicker, ASheetReportsOnlyOnCompletion) {
  auto p = open(false, true, false);
  ASSERT_TRUE(p->view->bar());
  EXPECT_TRUE(p->reports.isEmpty());
  // Index 4 is "8" and index 5 is "22", which complete() later reports as "G1_8" and "G1_22".
  p->view->pick(p->view->wholeData()[4]);
  p->view->pick(p->view->wholeData()[5]);
  EXPECT_TRUE(p->reports.isEmpty());
  EXPECT_EQ(p->view->selectedCount(), 2);
  bool closed = false;
  QObject::connect(p->view.get(), &BoxShareToFriendView::closeRequested, [&] { closed = true; });
  p->view->complete();
  ASSERT_EQ(p->reports.size(), 1);
  EXPECT_EQ(p->reports.first(), (QStringList{"G1_8", "G1_22"}));
  EXPECT_TRUE(closed);

  // The close button reports nothing and clears the marks.
  auto q = open(false, true, false);
  q->view->pick(q->view->wholeData()[1]);
  q->view->closePicker();
  EXPECT_TRUE(q->reports.isEmpty());
  EXPECT_FALSE(checks.getCheckState(QStringLiteral("G1_20")));
}

// The same button works both ways: after the first toggle it reads "해제" and seven codes are
// reported, after the second an empty list is.
TEST_F(FriendPicker, SelectAllPicksEveryShownUserAndReleaseUnpicks) {
  auto p = open(true, false, false);
  p->view->toggleSelectAll();
  EXPECT_EQ(p->view->selectionCodes().size(), 7);
  EXPECT_EQ(p->view->selectAllButton()->text(), QStringLiteral("해제"));
  EXPECT_EQ(p->reports.last().size(), 7);
  p->view->toggleSelectAll();
  EXPECT_TRUE(p->view->selectionCodes().isEmpty());
  EXPECT_TRUE(p->reports.last().isEmpty());
}

}  // namespace
