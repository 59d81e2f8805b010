// The three pickers on screen: picking, "all", search, the completions and
// what each hands over, the marks they leave (none), and their looks.
#include "pickers_fixture.h"

#include "widgets/veko_nav_bar.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace pickers_test {
namespace {

using namespace std::chrono_literals;

// Runs the pickers on the real navigation stack with a fake server behind them. A test opens a
// picker, taps rows, completes or closes it, and then looks at what the callback received, which
// requests went out, and the jumps and alerts recorded. Check marks live in a store outside the
// picker, reached through marks(), so the tests also look at what a picker leaves there after
// closing or a failure. Opening and completing are coroutines: results are read after closed() or
// until() has seen them finish, and a server answer is set before the completion that asks for it.
class PickerSheets : public PickersTest {
 protected:
  // Opens the new-chat picker; what it hands over lands in created_.
  VekoCreateChatView* openNewChat() {
    // Showing the picker is a coroutine, detached so that the test can go on and act on the sheet.
    // Callers check the returned pointer for null before they use it.
    tixo::detach(
        tixo::widgets::chat_pickers::showNewChatPicker(group_,
                                                       [this](VekoChatDataPtr chat) -> QCoro::Task<> {
                                                         created_ << chat;
                                                         // Without a co_ keyword the lambda would not be a
                                                         // coroutine and could not return its Task this way.
                                                         co_return;
                                                       }),
        QStringLiteral("test new chat"));
    return shownPicker<VekoCreateChatView>();
  }
  // Waits until nothing but the root page is left on the stack. It says nothing about work that
  // ends later, such as a recorded jump.
  bool closed() {
    return until([&] { return nav_->stackNames() == QStringList{"root"}; });
  }
  // The endpoint answers with a list, so the one room is wrapped in an array.
  void answerPrivateRoom(const Json& room) {
    server_.setAnswer("/getprivateroom",
                      FakeAnswer::json(QByteArray::fromStdString(tixo::jsonText(Json::array({room})))));
  }
  // One entry for each time the callback ran; it stays empty when the picker jumps into a room or
  // is dismissed.
  QList<VekoChatDataPtr> created_;
};

// The whole one-to-one path through the real button: one pick, a request naming the other person,
// code 0 in the answer, and a new room handed over with the marks cleared and no jump.
TEST_F(PickerSheets, OneOtherPersonAndNoRoomYetPreparesANewOneToOneRoom) {
  answerPrivateRoom(Json{{"roomcode", "0"}});
  VekoCreateChatView* picker = openNewChat();
  ASSERT_NE(picker, nullptr);
  // The bar's completion stays grey until somebody is picked.
  ASSERT_NE(picker->bar()->findChild<QPushButton*>(QStringLiteral("nav_complete")), nullptr);
  EXPECT_TRUE(picker->bar()
                  ->findChild<QPushButton*>(QStringLiteral("nav_complete"))
                  ->property("disabledLook")
                  .toBool());
  saveWidths(QStringLiteral("new_chat"));
  tap(picker, kStudent1);
  EXPECT_EQ(picker->selectedCount(), 1);
  EXPECT_TRUE(marks().getCheckState(kStudent1));
  EXPECT_FALSE(picker->bar()
                   ->findChild<QPushButton*>(QStringLiteral("nav_complete"))
                   ->property("disabledLook")
                   .toBool());
  saveWidths(QStringLiteral("new_chat_picked"));

  QTest::mouseClick(picker->bar()->findChild<QPushButton*>(QStringLiteral("nav_complete")), Qt::LeftButton);
  ASSERT_TRUE(closed());
  // Also guards the first() below, which must not be called on an empty list.
  ASSERT_EQ(created_.size(), 1);
  const RoomMainPtr r = created_.first()->storedRoomInfo();
  EXPECT_EQ(r->roomCode, QStringLiteral("0"));
  EXPECT_EQ(r->privateType, QStringLiteral("3"));
  EXPECT_EQ(r->memberCodes, (QStringList{kMe, kStudent1}));
  // The request names the other participant by code, 21 for the tapped student.
  const RecordedRequest asked = requestsTo("getprivateroom").first();
  EXPECT_TRUE(asked.body.contains("otherusercode=21")) << asked.body.toStdString();
  EXPECT_FALSE(marks().getCheckState(kStudent1));
  EXPECT_TRUE(jumps_.isEmpty());
}

// Needs both halves of the jump condition: the client holds room 55, and the viewer has not left
// it. The viewer is usercode2, so his flag is urdelyn2, N; the Y in urdelyn1 belongs to 21 and
// must not matter.
TEST_F(PickerSheets, AHeldRoomTheViewerIsInIsJumpedInto) {
  RoomMainPtr held = room({.code = "55", .type = "2", .members = {"7", "21"}});
  held->privateType = QStringLiteral("3");
  // Without this the client would not hold room 55, and the picker would prepare a conversation
  // instead of jumping.
  holder().chatDataPersonal.append(chatOf(held));
  answerPrivateRoom(Json{{"roomcode", "55"},
                         {"groupcode", "3"},
                         {"roomtype", "2"},
                         {"private", "3"},
                         {"private_information",
                          {{"usercode1", "21"}, {"usercode2", "7"}, {"urdelyn1", "Y"}, {"urdelyn2", "N"}}}});
  VekoCreateChatView* picker = openNewChat();
  ASSERT_NE(picker, nullptr);
  tap(picker, kStudent1);
  tixo::detach(picker->complete(), QStringLiteral("test"));
  ASSERT_TRUE(closed());
  // Waited for separately, because an emptied stack does not prove that the jump has already been
  // recorded.
  ASSERT_TRUE(until([&] { return jumps_.size() == 1; }));
  EXPECT_EQ(jumps_.first(), tixo::chatlist::picker_rules::jumpPayload(kGroup, QStringLiteral("55")) +
                                QStringLiteral("|_complete_makeChat()"));
  EXPECT_TRUE(created_.isEmpty());
}

TEST_F(PickerSheets, TwoOthersMakeARoomOfSeveralWithoutAskingTheServer) {
  VekoCreateChatView* picker = openNewChat();
  ASSERT_NE(picker, nullptr);
  // Tapped against the name order, 22 before 11, so the expected 11, 22 cannot come from the
  // picking order.
  tap(picker, kStudent2);
  tap(picker, kTeacher2);
  tixo::detach(picker->complete(), QStringLiteral("test"));
  ASSERT_TRUE(closed());
  ASSERT_EQ(created_.size(), 1);
  const RoomMainPtr r = created_.first()->storedRoomInfo();
  EXPECT_EQ(r->privateType, QStringLiteral("0"));
  EXPECT_EQ(r->roomCode, QStringLiteral("0"));
  // The viewer first, then the shown checked rows in their (name) order.
  EXPECT_EQ(r->memberCodes, (QStringList{kMe, kTeacher2, kStudent2}));
  // With more than one other person there is no one-to-one room to look up; this test sets no
  // answer for that request either.
  EXPECT_TRUE(requestsTo("getprivateroom").isEmpty());
}

// The new-chat picker completes with the rows that are both shown and checked. Here 21 is checked
// but hidden and 11 is shown but unchecked, so nobody counts and the caution appears. The invite
// and user pickers differ: they hand over hidden picks too.
TEST_F(PickerSheets, APickHiddenByTheSearchDoesNotCountAndAloneGivesTheCaution) {
  VekoCreateChatView* picker = openNewChat();
  ASSERT_NE(picker, nullptr);
  tap(picker, kStudent1);
  picker->searchField()->setText(QStringLiteral("박지훈"));
  ASSERT_EQ(codesOf(picker->shownEntries()), QStringList{kTeacher2});
  auto completing = picker->complete();
  ASSERT_TRUE(until([&] { return !alerts_.isEmpty(); }));
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());  // a second alert's request would be in
  ASSERT_EQ(alerts_.size(), 1);
  EXPECT_EQ(alerts_.first(),
            QStringLiteral("잠깐만요!|선택 된 대화 상대가 적절히 추가되지 않았습니다. 다시 시도해 주세요."));
  // The picker stays with its pick.
  EXPECT_EQ(nav_->currentWidget(), picker);
  // The search hides the row but does not unpick it, so clearing the field would bring it back
  // checked.
  EXPECT_EQ(picker->selectedCodes(), QStringList{kStudent1});
  EXPECT_TRUE(marks().getCheckState(kStudent1));

  // With B shown and checked, the conversation is with B alone.
  answerPrivateRoom(Json{{"roomcode", "0"}});
  // 21 is still marked but hidden, so this makes exactly one counted person, and the one-to-one
  // path with its server request applies.
  tap(picker, kTeacher2);
  tixo::detach(picker->complete(), QStringLiteral("test"));
  ASSERT_TRUE(closed());
  ASSERT_EQ(created_.size(), 1);
  EXPECT_EQ(created_.first()->storedRoomInfo()->memberCodes, (QStringList{kMe, kTeacher2}));
}

// An error answer must leave the picker as it was: still open, its pick marked, and ready to
// complete again. It passes without an alert, unlike the caution for an empty choice.
TEST_F(PickerSheets, AFailedRoomRequestKeepsThePickForAnotherTry) {
  server_.setAnswer("/getprivateroom", FakeAnswer::json("{}", 500));
  VekoCreateChatView* picker = openNewChat();
  ASSERT_NE(picker, nullptr);
  tap(picker, kStudent3);
  auto first = picker->complete();
  // Both conditions are needed: "not completing" alone would also hold for a completion that never
  // sent its request.
  ASSERT_TRUE(until([&] { return !picker->isCompleting() && !requestsTo("getprivateroom").isEmpty(); }));
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
  EXPECT_EQ(nav_->currentWidget(), picker);
  EXPECT_TRUE(marks().getCheckState(kStudent3));
  EXPECT_TRUE(alerts_.isEmpty());
  // The second try finds the pick and gets its room.
  answerPrivateRoom(Json{{"roomcode", "0"}});
  // This works only if the failed try has released the completing state and kept the pick, since
  // nothing is tapped again.
  tixo::detach(picker->complete(), QStringLiteral("test"));
  ASSERT_TRUE(closed());
  ASSERT_EQ(created_.size(), 1);
  EXPECT_EQ(created_.first()->storedRoomInfo()->memberCodes, (QStringList{kMe, kStudent3}));
}

// The "all" button acts on the shown rows alone. 11 is picked and then hidden by the search, so it
// stays checked through both clicks, while 31 and 32 go on and then off.
TEST_F(PickerSheets, AllChecksThenUnchecksTheShownRowsAndHiddenRowsKeepTheirMarks) {
  VekoCreateChatView* picker = openNewChat();
  ASSERT_NE(picker, nullptr);
  tap(picker, kTeacher2);
  picker->searchField()->setText(QStringLiteral("보호"));
  ASSERT_EQ(sorted(codesOf(picker->shownEntries())), (QStringList{kGuardian1, kGuardian2}));
  tap(picker, kGuardian1);  // checked before "all": "all" checks it all the same
  // One shown row is checked and one is not; the button sets both instead of flipping each, which
  // would have unchecked 31.
  QTest::mouseClick(picker->allButton(), Qt::LeftButton);
  EXPECT_TRUE(marks().getCheckState(kGuardian1));
  EXPECT_TRUE(marks().getCheckState(kGuardian2));
  // The count includes the hidden pick: 11, 31 and 32.
  EXPECT_EQ(picker->selectedCount(), 3);
  QTest::mouseClick(picker->allButton(), Qt::LeftButton);
  EXPECT_FALSE(marks().getCheckState(kGuardian1));
  EXPECT_FALSE(marks().getCheckState(kGuardian2));
  EXPECT_TRUE(marks().getCheckState(kTeacher2));
  EXPECT_EQ(picker->selectedCodes(), QStringList{kTeacher2});
  EXPECT_EQ(picker->selectedCount(), 1);
}

// Marks outlive the widget that set them, so each way out has to clear them, or the next picker
// would open with old picks. Both the back key and the close control are tried.
TEST_F(PickerSheets, APickerClosedByTheBackKeyLeavesNoMarks) {
  VekoCreateChatView* picker = openNewChat();
  ASSERT_NE(picker, nullptr);
  tap(picker, kStudent1);
  tap(picker, kStudent2);
  nav_->pop();
  ASSERT_TRUE(closed());
  // After a plain pop the clearing may follow the change of the stack, so it is waited for; after
  // the close control, further down, the mark must be gone once the stack is.
  ASSERT_TRUE(until([&] { return !marks().getCheckState(kStudent1); }));
  EXPECT_FALSE(marks().getCheckState(kStudent2));
  EXPECT_TRUE(created_.isEmpty());

  // The next picker starts clean: nothing checked, a count of 0.
  VekoCreateChatView* again = openNewChat();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->selectedCount(), 0);
  // The rows are checked as well as the count, since a row could still show a mark that the count
  // does not include.
  for (int row = 0; row < again->model()->rowCount(); ++row) EXPECT_FALSE(again->model()->isChecked(row));
  // Its close control clears too.
  tap(again, kGuardian2);
  QToolButton* close = again->bar()->button(QStringLiteral("nav_close"));
  ASSERT_NE(close, nullptr);
  QTest::mouseClick(close, Qt::LeftButton);
  ASSERT_TRUE(closed());
  EXPECT_FALSE(marks().getCheckState(kGuardian2));
}

// The room's members are passed as the people to leave out, so 11 and 22 get no row, which rowOf
// reports as -1. The callback receives plain codes.
TEST_F(PickerSheets, TheInvitePickerOffersNobodyPresentAndHandsCodesInPickingOrder) {
  RoomMainPtr r = room({.code = "300", .type = "2", .members = {"7", "11", "22"}});
  VekoChatDataPtr chat = chatOf(r);
  QList<QStringList> invited;
  tixo::detach(tixo::widgets::chat_pickers::showInvitePicker(group_, chat, r->memberCodes,
                                                             [&invited](QStringList codes) -> QCoro::Task<> {
                                                               invited << codes;
                                                               co_return;
                                                             }),
               QStringLiteral("test invite"));
  auto* picker = shownPicker<VekoChatInviteMembersView>();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(rowOf(picker, kTeacher2), -1);
  EXPECT_EQ(rowOf(picker, kStudent2), -1);
  EXPECT_EQ(picker->bar()->title(), QStringLiteral("초대하기"));
  // A teacher reaches the invitation page from the bar.
  ASSERT_NE(picker->bar()->button(QStringLiteral("nav_invite")), nullptr);
  saveWidths(QStringLiteral("invite"));

  // Picking order 23, 31, 21 matches neither the code order 21, 23, 31 nor the name order 31, 21,
  // 23, so the result can only come from the taps.
  tap(picker, kStudent3);
  tap(picker, kGuardian1);
  tap(picker, kStudent1);
  picker->searchField()->setText(QStringLiteral("정민서"));  // hides two of the picks
  EXPECT_EQ(picker->selectedCount(), 3);
  // The log texts are checked word for word: one line with the tapped code and its new state, and
  // one with the picks so far in tapping order. Changing either format breaks this test.
  EXPECT_TRUE(logLines(QStringLiteral("touchCard : 23 true")).size() == 1);
  EXPECT_FALSE(logLines(QStringLiteral("----- [23, 31, 21]")).isEmpty());
  tixo::detach(picker->complete(), QStringLiteral("test"));
  ASSERT_TRUE(closed());
  // Two hidden picks are still handed over, and the callback ran once.
  ASSERT_EQ(invited.size(), 1);
  EXPECT_EQ(invited.first(), (QStringList{kStudent3, kGuardian1, kStudent1}));
  EXPECT_FALSE(marks().getCheckState(kGuardian1));
}

// Tries the rule as a static call first, with no picker open: being an administrator or having
// type 1 is enough. A student who administers the group gets the control, one who does not is
// refused. A picker is then opened to see that its bar follows the rule.
TEST_F(PickerSheets, TheInvitationControlIsForAdministratorsAndTeachersOnly) {
  struct Case {
    const char* type;
    bool admin;
    bool shown;
  };
  for (const Case& c :
       {Case{"1", false, true}, Case{"2", true, true}, Case{"2", false, false}, Case{"3", false, false}}) {
    me_->userType = QString::fromLatin1(c.type);
    group_->isGroupAdmin = c.admin;
    EXPECT_EQ(VekoChatInviteMembersView::offersInvitation(*group_, *me_), c.shown) << c.type << c.admin;
  }
  // The loop changed both values, so they are set again before the picker builds its bar.
  me_->userType = QStringLiteral("2");
  group_->isGroupAdmin = false;
  RoomMainPtr r = room({.code = "300", .type = "2", .members = {"7"}});
  tixo::detach(tixo::widgets::chat_pickers::showInvitePicker(group_, chatOf(r), r->memberCodes,
                                                             [](QStringList) -> QCoro::Task<> { co_return; }),
               QStringLiteral("test invite"));
  auto* picker = shownPicker<VekoChatInviteMembersView>();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->bar()->button(QStringLiteral("nav_invite")), nullptr);
}

TEST_F(PickerSheets, TheInvitationControlOpensTheRoomsInvitationPage) {
  // The page receives the group type by its name as text, so the value set here comes back as
  // "SCH_HIGH" below.
  group_->type = GroupType::SCH_HIGH;
  RoomMainPtr r = room({.code = "300", .type = "2", .members = {"7"}});
  tixo::detach(tixo::widgets::chat_pickers::showInvitePicker(group_, chatOf(r), r->memberCodes,
                                                             [](QStringList) -> QCoro::Task<> { co_return; }),
               QStringLiteral("test invite"));
  auto* picker = shownPicker<VekoChatInviteMembersView>();
  ASSERT_NE(picker, nullptr);
  // Picked before leaving, to show that a page laid over the picker does not clear the marks; only
  // the picker's own closing does that.
  tap(picker, kStudent1);
  QTest::mouseClick(picker->bar()->button(QStringLiteral("nav_invite")), Qt::LeftButton);
  ASSERT_EQ(nav_->current().name, QStringLiteral("RoomInvitationPage"));
  EXPECT_EQ(nav_->current().args.value(QStringLiteral("groupcode")).toString(), kGroup);
  EXPECT_EQ(nav_->current().args.value(QStringLiteral("groupType")).toString(), QStringLiteral("SCH_HIGH"));
  EXPECT_EQ(nav_->current().args.value(QStringLiteral("roomcode")).toString(), QStringLiteral("300"));
  // Back on the picker, its pick is still there.
  ASSERT_TRUE(popAndWaitGone());
  EXPECT_EQ(picker->selectedCodes(), QStringList{kStudent1});
  EXPECT_TRUE(marks().getCheckState(kStudent1));
}

// The picker may close and clear its marks only after the callback has finished without an error.
// Here it throws, so the sheet and its pick must remain for another try.
TEST_F(PickerSheets, AFailedInvitationKeepsTheSheetOpenWithItsPicks) {
  RoomMainPtr r = room({.code = "300", .type = "2", .members = {"7"}});
  int calls = 0;
  tixo::detach(tixo::widgets::chat_pickers::showInvitePicker(group_, chatOf(r), r->memberCodes,
                                                             [&calls](QStringList) -> QCoro::Task<> {
                                                               ++calls;
                                                               throw std::runtime_error("refused");
                                                               // Never reached, but its presence makes the lambda a
                                                               // coroutine, so the exception travels through the
                                                               // Task and is not thrown straight at the call.
                                                               co_return;
                                                             }),
               QStringLiteral("test invite"));
  auto* picker = shownPicker<VekoChatInviteMembersView>();
  ASSERT_NE(picker, nullptr);
  tap(picker, kStudent1);
  auto completing = picker->complete();
  // Waits for the call and for the end of the completion, so the checks below see the state after
  // the error was handled.
  ASSERT_TRUE(until([&] { return calls == 1 && !picker->isCompleting(); }));
  EXPECT_EQ(nav_->currentWidget(), picker);
  EXPECT_TRUE(marks().getCheckState(kStudent1));
}

TEST_F(PickerSheets, TheUserPickerStartsUncheckedAndHandsOverInNameOrder) {
  // Marks an earlier list left behind.
  marks().updateCheckState(kTeacher2, true);
  QList<QList<UserPtr>> handed;
  // This picker's callback is a plain function that takes users, not codes. The last argument
  // leaves out type 2, which is why the student has no row below.
  tixo::detach(tixo::widgets::chat_pickers::showUserPicker(
                   group_, [&handed](QList<UserPtr> users) { handed << users; }, {}, {QStringLiteral("2")}),
               QStringLiteral("test pick"));
  auto* picker = shownPicker<VekoPickUserView>();
  ASSERT_NE(picker, nullptr);
  EXPECT_FALSE(marks().getCheckState(kTeacher2));
  EXPECT_EQ(picker->selectedCount(), 0);
  EXPECT_EQ(picker->bar()->title(), QStringLiteral("사용자 선택"));
  EXPECT_EQ(rowOf(picker, kStudent1), -1);
  saveWidths(QStringLiteral("pick_user"));
  // Picked as 홍기타, 강보호, 박지훈; the last hidden by the search.
  tap(picker, kOddType);
  tap(picker, kGuardian1);
  tap(picker, kTeacher2);
  // Of the three picks this leaves only 강보호 on screen; 홍기타 and 박지훈 are handed over even so, and
  // the order becomes 31, 11, 41 by name.
  picker->searchField()->setText(QStringLiteral("보호"));
  tixo::detach(picker->complete(), QStringLiteral("test"));
  ASSERT_TRUE(closed());
  ASSERT_EQ(handed.size(), 1);
  EXPECT_EQ(codesOf(handed.first()), (QStringList{kGuardian1, kTeacher2, kOddType}));
  EXPECT_FALSE(marks().getCheckState(kGuardian1));
}

}  // namespace
}  // namespace pickers_test
