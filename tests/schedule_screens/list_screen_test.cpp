// The schedule list of a message: order, the red note, the kept unsaved
// schedules, selection, past schedules, text highlights, deleting and
// registering.

#include "schedule/schedule_list_screen.h"
#include "screens_fixture.h"

#include <QSignalSpy>
#include <QToolButton>

namespace schedule_screens_test {
namespace {

using Span = VekoScheduleListScreen::Span;

// Lists are opened through the navigator with schedules made in the test. Results are read from
// the screen (messageSchedules for the full order, shownSchedules for what is visible) and from
// the separately kept unsaved list, which has to follow the screen.
class ListScreen : public ScreensTest {
 protected:
  // The screen shown through the navigator, as the chat bubble opens it.
  VekoScheduleListScreen* open(QList<VekoSchedulePtr> schedules, ChatMessagePtr m = message()) {
    tixo::schedule::schedule_screens::openScheduleListOfMessage(std::move(m), std::move(schedules));
    return top<VekoScheduleListScreen>();
  }
  // Reads the unsaved schedules back by room and message code instead of asking the screen, so the
  // tests see what would be there on the next opening.
  static QStringList kept() {
    return titlesOf(tixo::schedule::schedule_screens::readUnsavedSchedules(kRoom, QStringLiteral("101")));
  }
};

TEST_F(ListScreen, SavedComeFirstAndTheNoteCountsTheUnsaved) {
  VekoScheduleListScreen* screen =
      open({schedule(local(2025, 3, 16, 9), std::nullopt, QStringLiteral("나중"), std::nullopt),
            schedule(local(2025, 3, 17, 9), std::nullopt, QStringLiteral("둘째"), 2),
            schedule(local(2025, 3, 15, 9), std::nullopt, QStringLiteral("나"), std::nullopt),
            schedule(local(2025, 3, 15, 9), std::nullopt, QStringLiteral("가"), std::nullopt),
            schedule(local(2025, 3, 15, 8), std::nullopt, QStringLiteral("첫째"), 1)});
  ASSERT_TRUE(screen);
  // Stored schedules come first by start, then the unsaved ones by start. "가" and "나" start
  // together and were passed in the other order, so the title settles a tie.
  EXPECT_EQ(titlesOf(screen->messageSchedules()), (QStringList{"첫째", "둘째", "가", "나", "나중"}));
  EXPECT_EQ(screen->unsavedNoteText(), QStringLiteral("저장되지 않은 일정(3개)은 친구들이 볼 수 없어요. "));
  EXPECT_EQ(kept(), (QStringList{"가", "나", "나중"}));
  EXPECT_EQ(screen->entries().size(), 5);
  EXPECT_TRUE(screen->canAdd());
  EXPECT_TRUE(screen->pastToggleText().isEmpty());  // nothing is past
}

TEST_F(ListScreen, TheKeptListFollowsEveryChange) {
  http.setResponder("/setschedule", [](const RecordedRequest& r) { return storedAnswer(r, 77); });
  VekoSchedulePtr found =
      schedule(local(2025, 3, 15, 9), std::nullopt, QStringLiteral("찾은 일정"), std::nullopt);
  VekoScheduleListScreen* screen =
      open({found, schedule(local(2025, 3, 15, 8), std::nullopt, QStringLiteral("저장됨"), 1)});
  ASSERT_TRUE(screen);
  EXPECT_EQ(kept(), QStringList{"찾은 일정"});

  // Added: kept at once, and still kept when the editor closes unsaved.
  screen->addSchedule();
  auto* editor = top<VekooScheduleEditScreen>();
  ASSERT_TRUE(editor);
  // The clock is at 14 March and the found schedule starts on the 15th. The added one has no title
  // yet and shows up as an empty string.
  EXPECT_EQ(kept(), (QStringList{"", "찾은 일정"}));  // the new one starts now, before the found one
  editor->closeUnchanged();
  // Closing the editor and the list taking over again are separate steps. The wait covers the page
  // change, and the event loop after it lets the rest of addSchedule run.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return top<VekoScheduleListScreen>() == screen; }));
  tixo::test::spinEventLoop();
  EXPECT_EQ(kept(), (QStringList{"", "찾은 일정"}));

  // Swiped away: gone from the kept list, no request, the holder notifies.
  QSignalSpy notified(&SCHEDULE_INTERFACE_INSTANCE(), &SCHEDULE_INTERFACE_PROVIDER::changed);
  // deleteAt takes a position in the shown list, where the stored schedule comes first: the added
  // one is first among the unsaved but has index 1 here.
  const int added = int(screen->shownSchedules().indexOf(screen->unsavedSchedules().first()));
  QCoro::waitFor(screen->deleteAt(added));
  EXPECT_EQ(kept(), QStringList{"찾은 일정"});
  EXPECT_EQ(notified.count(), 1);
  // A schedule without an id is unknown to the server, so there is nothing to delete there.
  EXPECT_TRUE(http.requests().isEmpty());

  // Saved through the editor: it leaves the kept list and joins the stored.
  tixo::detach(screen->_editSchedule(found), QStringLiteral("edit"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return top<VekooScheduleEditScreen>() != nullptr; }));
  tixo::detach(top<VekooScheduleEditScreen>()->_submit(), QStringLiteral("save"));
  // Both conditions are needed: the id arrives with the answer, but the list is refreshed once the
  // editor is off the screen.
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return found->id.has_value() && top<VekoScheduleListScreen>() == screen; }));
  tixo::test::spinEventLoop();
  EXPECT_EQ(kept(), QStringList{});
  // Now that both are stored they sort by start alone, 8:00 before 9:00.
  EXPECT_EQ(titlesOf(screen->messageSchedules()), (QStringList{"저장됨", "찾은 일정"}));
  EXPECT_TRUE(screen->unsavedNoteText().isEmpty());
}

TEST_F(ListScreen, HidingPastSchedulesShowsTheRestByStart) {
  VekoScheduleListScreen* screen =
      open({schedule(local(2025, 3, 13, 9), std::nullopt, QStringLiteral("지난"), 1),
            schedule(local(2025, 3, 16, 9), std::nullopt, QStringLiteral("셋"), 2),
            schedule(local(2025, 3, 15, 9), std::nullopt, QStringLiteral("하나"), std::nullopt),
            schedule(local(2025, 3, 15, 12), std::nullopt, QStringLiteral("둘"), 4)});
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->pastCount(), 1);
  EXPECT_EQ(screen->pastToggleText(), QStringLiteral("지난 일정 가리기"));
  // Before the toggle the order is 지난, 둘, 셋 and then the unsaved 하나, so index 2 is 셋.
  screen->_toggleSelection(2);
  screen->togglePastSchedules();
  EXPECT_TRUE(screen->selectedIndexes().isEmpty());  // it would name another entry now
  // With past schedules hidden, stored and unsaved are mixed by start alone. The unsaved 하나 moves
  // from last to first, ahead of both stored ones.
  EXPECT_EQ(titlesOf(screen->shownSchedules()), (QStringList{"하나", "둘", "셋"}));
  EXPECT_EQ(screen->pastToggleText(), QStringLiteral("지난 일정이 1개 있습니다. 펼쳐 보기"));
  // The note stays away in this view although 하나 is still unsaved.
  EXPECT_TRUE(screen->unsavedNoteText().isEmpty());
}

TEST_F(ListScreen, OneSelectionAtATime) {
  VekoScheduleListScreen* screen =
      open({schedule(local(2025, 3, 15, 9), std::nullopt, QStringLiteral("A"), 1),
            schedule(local(2025, 3, 16, 9), std::nullopt, QStringLiteral("B"), 2)});
  ASSERT_TRUE(screen);
  EXPECT_FALSE(screen->registerButtonShown());
  screen->_toggleSelection(0);
  screen->_toggleSelection(1);
  // Selecting B drops A instead of adding to it. A second tap on the same entry clears the
  // selection, and the register button goes with it.
  EXPECT_EQ(screen->selectedIndexes(), QSet<int>{1});
  EXPECT_TRUE(screen->registerButtonShown());
  screen->_toggleSelection(1);
  EXPECT_TRUE(screen->selectedIndexes().isEmpty());
  EXPECT_FALSE(screen->registerButtonShown());
}

TEST_F(ListScreen, DeletedAtOpeningIsNeitherListedNorTheEarliest) {
  VekoSchedulePtr gone =
      schedule(local(2025, 3, 15, 7), std::nullopt, QStringLiteral("지움"), 9, QStringLiteral("8"));
  // Marked before the list opens. It belongs to someone else and starts before the user's own
  // schedule, so it would block adding if it still counted.
  gone->isDeleted = true;
  VekoScheduleListScreen* screen = open({gone, schedule(local(2025, 3, 15, 9))});
  ASSERT_TRUE(screen);
  EXPECT_EQ(titlesOf(screen->messageSchedules()), QStringList{"회의"});
  EXPECT_TRUE(screen->canAdd());
  // The same pair of owners, but with nothing deleted: the earliest schedule is now another
  // user's, and adding is refused. The owner of the earliest one left decides.
  VekoScheduleListScreen* other =
      open({schedule(local(2025, 3, 15, 7), std::nullopt, QStringLiteral("남의 것"), 3, QStringLiteral("8")),
            schedule(local(2025, 3, 15, 9))});
  EXPECT_FALSE(other->canAdd());
}

TEST_F(ListScreen, HighlightsAreTheUnionOfTheRangesInsideTheText) {
  const QString text = QStringLiteral("0123456789abcdefghij");  // 20 units
  QList<VekoSchedulePtr> schedules;
  // Ends are exclusive, so {2, 7} marks units 2 to 6. The four ranges cover a partial overlap, one
  // inside another, and one that runs past the text.
  for (auto [start, end] : {std::pair{2, 7}, {4, 10}, {5, 6}, {15, 30}}) {
    VekoSchedulePtr s = schedule(local(2025, 3, 15, 9));
    s->textRange = VekoSchedule::TextRange{start, end};
    schedules << s;
  }
  // {4, 10} adds just its part from 7 on, as a span of its own next to the first, and {5, 6} adds
  // nothing. {15, 30} ends beyond the 20 units and is left out whole rather than cut, so 10 to 20
  // stays plain. Together the spans cover the text without gaps.
  EXPECT_EQ(VekoScheduleListScreen::buildMessageSpans(text, schedules),
            (QList<Span>{{0, 2, false}, {2, 7, true}, {7, 10, true}, {10, 20, false}}));
  EXPECT_EQ(VekoScheduleListScreen::buildMessageSpans(text, {}), (QList<Span>{{0, 20, false}}));
}

TEST_F(ListScreen, ASwipedStoredScheduleIsSentDeletedAndTheRoomTold) {
  http.setResponder("/updateschedule", [](const RecordedRequest& r) { return storedAnswer(r, 5); });
  VekoScheduleListScreen* screen =
      open({schedule(local(2025, 3, 15, 9), std::nullopt, QStringLiteral("회의"), 5),
            schedule(local(2025, 3, 16, 9), std::nullopt, QStringLiteral("소풍"), 6)});
  ASSERT_TRUE(screen);
  QCoro::waitFor(screen->deleteAt(0));
  ASSERT_EQ(http.requestsTo("/updateschedule").size(), 1);
  const Json body = Json::parse(http.requestsTo("/updateschedule")[0].decodedBody().toStdString());
  EXPECT_EQ(body["id"], 5);
  // Deleting a stored schedule is an update that sets a flag, which is why it goes to the same
  // address as an edit.
  EXPECT_EQ(body["schedule"]["is_deleted"], true);
  EXPECT_EQ(titlesOf(screen->messageSchedules()), QStringList{"소풍"});
  ASSERT_TRUE(tixo::test::waitUntil([&] { return socketTasks().size() == 1; }));
}

TEST_F(ListScreen, ARefusedDeletionBringsTheEntryBack) {
  http.setAnswer("/updateschedule", FakeAnswer::json("{}", 500));
  VekoSchedulePtr kept = schedule(local(2025, 3, 15, 9), std::nullopt, QStringLiteral("회의"), 5);
  VekoScheduleListScreen* screen = open({kept});
  ASSERT_TRUE(screen);
  QCoro::waitFor(screen->deleteAt(0));
  // The flag has to be taken back on the shared object too, or the entry would stay hidden the
  // next time the list is built.
  EXPECT_FALSE(kept->isDeleted);
  EXPECT_EQ(titlesOf(screen->messageSchedules()), QStringList{"회의"});
  EXPECT_EQ(tixo::schedule::schedule_notice::shownTexts(),
            QStringList{QStringLiteral("일정을 삭제하지 못했습니다. 잠시 후 다시 시도해 주세요.")});
  // The marker comes after anything sent earlier, so an empty list behind it shows that the room
  // was not told of a deletion that failed.
  ASSERT_TRUE(tixo::test::socketMarkerArrives(tcp));
  EXPECT_TRUE(socketTasks().isEmpty());
}

TEST_F(ListScreen, OnTheDesktopTheSelectionBecomesOneCalendarFile) {
  VekoScheduleListScreen* screen =
      open({schedule(local(2025, 3, 15, 9), std::nullopt, QStringLiteral("첫째"), 1),
            schedule(local(2025, 3, 16, 9), std::nullopt, QStringLiteral("둘째"), 2)});
  ASSERT_TRUE(screen);
  screen->_toggleSelection(1);
  QCoro::waitFor(screen->_registerSelectedSchedules());
  ASSERT_EQ(launcher.openedFiles.size(), 1);
  // Only 둘째 was selected, at index 1; its title in the contents shows that the selection, not the
  // first entry, was written.
  EXPECT_TRUE(launcher.openedContents[0].contains("SUMMARY:둘째\n"));
  EXPECT_EQ(screen->selectedIndexes(), QSet<int>{1});  // the selection stays
}

TEST_F(ListScreen, APictureMessageShowsThePictureAndNoCopyButton) {
  ChatMessagePtr m = message();
  // The attached image alone turns the message into a picture message; the schedule is an ordinary
  // one.
  m->editExtras().attachedImages.push_back(
      Json{{"content_type", "IMAGE"}, {"file", "https://127.0.0.1:1/none.png"}, {"filename", "a.png"}});
  VekoScheduleListScreen* screen = open({schedule(local(2025, 3, 15, 9))}, m);
  ASSERT_TRUE(screen);
  EXPECT_FALSE(screen->isTextOnly());
  EXPECT_FALSE(screen->findChild<QToolButton*>(QStringLiteral("schedule_copy_message")));
  EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("schedule_message_picture")));
  // The same lookup on a plain message finds the button, so its absence above is not just a wrong
  // object name.
  VekoScheduleListScreen* text = open({schedule(local(2025, 3, 15, 9))});
  EXPECT_TRUE(text->findChild<QToolButton*>(QStringLiteral("schedule_copy_message")));
}

}  // namespace
}  // namespace schedule_screens_test
