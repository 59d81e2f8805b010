// The schedule editor: the pick rules, saving a new schedule (one insert,
// then one "SCHEDULE" task), updating, a failed save, and closing.

#include "schedule/schedule_edit_rules.h"
#include "screens_fixture.h"

#include <QPlainTextEdit>

namespace schedule_screens_test {
namespace {

using namespace tixo::schedule::schedule_edit_rules;

// A test opens the editor as a pending task, drives the page through its fields and _submit, then
// looks at three places: what the task returned, what the schedule object now holds, and what went
// out by HTTP and socket. The page works on its own copy, so the schedule passed in stays as it
// was until a save succeeds.
class EditScreen : public ScreensTest {
 protected:
  // Opens the editor for the schedule through the navigator.
  std::shared_ptr<tixo::api::test::Pending<std::optional<VekoSchedulePtr>>> open(VekoSchedulePtr s) {
    // The result has two layers. The outer one is filled when the task ends; the inner one is
    // empty when the page was left without a result, as by the system's back, and holds the
    // schedule after a save or the close button.
    auto pending = tixo::api::test::start(tixo::schedule::schedule_screens::editSchedule(std::move(s)));
    // Lets the page reach the navigator, so that editor() finds it right after open().
    tixo::test::spinEventLoop();
    return pending;
  }
  VekooScheduleEditScreen* editor() const { return top<VekooScheduleEditScreen>(); }
};

// One row of the rule table: a start and an end, the pick applied to them, and both values
// afterwards. An empty expectedEnd demands that no end is left.
struct RuleCase {
  const char* what;
  tixo::DateTime start;
  std::optional<tixo::DateTime> end;
  std::function<void(VekoSchedule&)> pick;
  tixo::DateTime expectedStart;
  std::optional<tixo::DateTime> expectedEnd;
};

// With a start at 14:00, picking 13:00 as the end gives 15:00, an hour after the start; with a
// start at 23:30, picking 1:00 gives 1:00 the next day. Picking the start's own day as the end day
// also gives start plus one hour, while a later day begins at midnight.
TEST(EditRules, PickedDaysAndTimes) {
  // An end is not always after the start. An end day before the start is raised to the start's day
  // but keeps its 9:00, though the start is at 14:00, and moving the start past the end leaves the
  // end alone. Removing from the start row turns the end into the new start: 10:00 to 12:00
  // becomes a single 12:00. A picked start time also clears the seconds, 10:00:42 becoming
  // 9:05:00.
  const RuleCase cases[] = {
      {"end time before the start on its day", local(2025, 5, 10, 14), std::nullopt,
       [](VekoSchedule& s) { applyEndTime(s, 13, 0); }, local(2025, 5, 10, 14), local(2025, 5, 10, 15)},
      {"end time after a late start", local(2025, 5, 10, 23, 30), std::nullopt,
       [](VekoSchedule& s) { applyEndTime(s, 1, 0); }, local(2025, 5, 10, 23, 30), local(2025, 5, 11, 1)},
      {"end day later than the start", local(2025, 5, 10, 14), std::nullopt,
       [](VekoSchedule& s) { applyEndDate(s, local(2025, 5, 12)); }, local(2025, 5, 10, 14),
       local(2025, 5, 12)},
      {"end day on the start's day", local(2025, 5, 10, 14), std::nullopt,
       [](VekoSchedule& s) { applyEndDate(s, local(2025, 5, 10)); }, local(2025, 5, 10, 14),
       local(2025, 5, 10, 15)},
      {"end day before the start keeps the end's time", local(2025, 5, 10, 14), local(2025, 5, 12, 9),
       [](VekoSchedule& s) { applyEndDate(s, local(2025, 5, 8)); }, local(2025, 5, 10, 14),
       local(2025, 5, 10, 9)},
      {"start moved after the end leaves the end", local(2025, 5, 10, 10), local(2025, 5, 10, 12),
       [](VekoSchedule& s) { applyStartDate(s, local(2025, 5, 20)); }, local(2025, 5, 20, 10),
       local(2025, 5, 10, 12)},
      {"start time", local(2025, 5, 10, 10, 0, 42), local(2025, 5, 10, 12),
       [](VekoSchedule& s) { applyStartTime(s, 9, 5); }, local(2025, 5, 10, 9, 5), local(2025, 5, 10, 12)},
      {"the start row's remove", local(2025, 5, 10, 10), local(2025, 5, 10, 12),
       [](VekoSchedule& s) { removeFromStartRow(s); }, local(2025, 5, 10, 12), std::nullopt},
      {"the end row's remove", local(2025, 5, 10, 10), local(2025, 5, 10, 12),
       [](VekoSchedule& s) { removeFromEndRow(s); }, local(2025, 5, 10, 10), std::nullopt},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.what);
    VekoSchedule s;
    s.start = c.start;
    s.end = c.end;
    c.pick(s);
    EXPECT_EQ(s.start.toString(), c.expectedStart.toString());
    // Must hold before the end is read below: a row with an end on one side only would dereference
    // an empty optional. Failing here leaves the remaining rows unrun.
    ASSERT_EQ(s.end.has_value(), c.expectedEnd.has_value());
    if (s.end) {
      EXPECT_EQ(s.end->toString(), c.expectedEnd->toString());
    }
  }
}

TEST(EditRules, TheDateAndTimeReadWhollyInTheUsersLanguage) {
  struct Case {
    const char* language;
    tixo::DateTime at;
    const char* date;
    const char* time;
  };
  // Full hours drop their minutes in Korean and English, so 15:00 reads "3 PM" but 9:05 keeps both
  // digits. Midnight is 12 AM, not 0. Vietnamese puts the day first and uses the 24-hour clock.
  const Case cases[] = {
      {"ko", local(2025, 5, 10, 15), "2025년 5월 10일", "오후 3시"},
      {"ko", local(2025, 5, 10, 9, 5), "2025년 5월 10일", "오전 9시 5분"},
      {"ko", local(2025, 5, 12), "2025년 5월 12일", "오전 12시"},
      {"en", local(2025, 5, 10, 15), "May 10, 2025", "3 PM"},
      {"en", local(2025, 5, 10, 9, 5), "May 10, 2025", "9:05 AM"},
      {"en", local(2025, 5, 12), "May 12, 2025", "12 AM"},
      {"ja", local(2025, 5, 10, 15, 30), "2025年5月10日", "午後3時30分"},
      {"vi", local(2025, 5, 10, 15, 30), "10/5/2025", "15:30"},
      // A language without a table of its own reads English.
      {"fr", local(2025, 5, 10, 15, 30), "May 10, 2025", "3:30 PM"},
  };
  for (const Case& c : cases) {
    tixo::app_locale::set(tixo::AppLocale{QString::fromLatin1(c.language), QString()});
    // The checks in this loop do not stop the test, so the locale reset after it is reached even
    // when a row fails.
    EXPECT_EQ(formatDate(c.at), QString::fromUtf8(c.date)) << c.language;
    EXPECT_EQ(_formatTime(c.at), QString::fromUtf8(c.time)) << c.language;
  }
  // The locale is shared beyond this test; without the reset the last row's French would carry
  // over.
  tixo::app_locale::resetForTests();
}

TEST_F(EditScreen, NewScheduleIsInsertedOnceThenTheRoomIsToldOnce) {
  room->memberCodes = {QStringLiteral("8"), QStringLiteral("9")};
  http.setResponder("/setschedule", [](const RecordedRequest& r) { return storedAnswer(r, 900); });
  // The missing id is what makes this an insert and gives the button its save-and-share label.
  VekoSchedulePtr s = schedule(local(2025, 3, 15, 9), std::nullopt, QString(), std::nullopt);
  auto pending = open(s);
  VekooScheduleEditScreen* screen = editor();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->saveLabel(), QStringLiteral("저장 및 공유"));
  // With no end the row is headed as a plain date; the heading changes to a start once there is an
  // end.
  EXPECT_EQ(screen->startLabel(), QStringLiteral("날짜: "));
  EXPECT_EQ(screen->endDateText(), QStringLiteral("날짜"));
  EXPECT_EQ(screen->endTimeText(), QStringLiteral("시간"));
  EXPECT_FALSE(screen->removeButtonsShown());
  screen->titleField()->setPlainText(QStringLiteral("  현장체험학습 "));
  screen->locationField()->setPlainText(QStringLiteral("과학관"));

  // Pressed twice: the second press finds the save under way.
  tixo::detach(screen->_submit(), QStringLiteral("save"));
  // Read straight after the first press with no event loop between, so the save must block a
  // second one before it first waits for the network.
  EXPECT_FALSE(screen->saveEnabled());
  // Calls the method itself, past the disabled button, so the guard has to sit in _submit too.
  tixo::detach(screen->_submit(), QStringLiteral("save again"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return pending->done(); }));
  // Both layers are checked, since the next line reads through them.
  ASSERT_TRUE(pending->value && *pending->value);
  EXPECT_EQ(pending->value->value().get(), s.get());  // the same object comes back
  EXPECT_EQ(s->id, 900);
  // The spaces around the typed title are cut off before saving.
  EXPECT_EQ(s->title, QStringLiteral("현장체험학습"));
  EXPECT_EQ(s->location, QStringLiteral("과학관"));
  EXPECT_EQ(s->description, QString());  // an empty field is an empty text

  ASSERT_EQ(http.requestsTo("/setschedule").size(), 1);
  const Json body = Json::parse(http.requestsTo("/setschedule")[0].decodedBody().toStdString());
  EXPECT_EQ(body["sendercode"], "7");
  EXPECT_EQ(body["method"], "insert");
  EXPECT_EQ(body["usercode"], "7");
  EXPECT_EQ(body["parent_type"], "CHAT");
  // The message and room codes travel as numbers here while the user codes are strings. JSON
  // comparison tells 101 from "101", so the types are checked as well as the values.
  EXPECT_EQ(body["parent_code"], 101);
  EXPECT_EQ(body["origin_code"], 55);
  EXPECT_EQ(body["schedules"][0]["title"], "현장체험학습");

  ASSERT_TRUE(tixo::test::waitUntil([&] { return socketTasks().size() == 1; }));
  ASSERT_TRUE(tixo::test::socketMarkerArrives(tcp));  // a second task would come before it
  const QList<Json> tasks = socketTasks();
  ASSERT_EQ(tasks.size(), 1);
  EXPECT_EQ(tasks[0]["task"]["data"],
            (Json{{"method", "SCHEDULE"}, {"groupcode", "3"}, {"roomcode", "55"}, {"usercode", "7"}}));
  EXPECT_EQ(tasks[0]["target_roomcodes"], Json::array({"55"}));
  // The sender is added after the members, so the user's own other devices can be reached by the
  // same task.
  EXPECT_EQ(tasks[0]["receivers"], Json::array({"8", "9", "7"}));
  // The sender went onto a copy of the member list.
  EXPECT_EQ(room->memberCodes, (QStringList{QStringLiteral("8"), QStringLiteral("9")}));
  // Counted again after the socket has settled, in case the second press had sent its insert late.
  EXPECT_EQ(http.requestsTo("/setschedule").size(), 1);
  EXPECT_NE(nav->currentWidget(), screen);  // closed
}

TEST_F(EditScreen, FailedSaveKeepsThePageAndAnnouncesNothing) {
  http.setAnswer("/setschedule", FakeAnswer::json(R"({"error":"down"})", 500));
  VekoSchedulePtr s = schedule(local(2025, 3, 15, 9), std::nullopt, QString(), std::nullopt);
  auto pending = open(s);
  VekooScheduleEditScreen* screen = editor();
  ASSERT_TRUE(screen);
  screen->titleField()->setPlainText(QStringLiteral("소풍"));
  tixo::detach(screen->_submit(), QStringLiteral("save"));
  // The failure text is the sign that the answer has been handled; a fixed delay would be a guess.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !screen->failureText().isEmpty(); }));
  // Any task sent by mistake would be on its way by the end of this, which gives the empty socket
  // list below its meaning.
  ASSERT_TRUE(tixo::test::waitForBackgroundWorkToEnd());
  EXPECT_EQ(nav->currentWidget(), screen);
  EXPECT_FALSE(pending->done());
  EXPECT_TRUE(screen->saveEnabled());
  // Still without an id, so another try is an insert again and not an update.
  EXPECT_FALSE(s->id);
  EXPECT_EQ(s->title, QString());  // nothing was written into the schedule
  EXPECT_TRUE(socketTasks().isEmpty());
  // The typed title is still there for another try; the close button
  // returns the schedule as it came.
  EXPECT_EQ(screen->titleField()->toPlainText(), QStringLiteral("소풍"));
  screen->closeUnchanged();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return pending->done(); }));
  EXPECT_EQ(pending->value->value().get(), s.get());
  EXPECT_EQ(s->title, QString());
}

TEST_F(EditScreen, StoredScheduleIsUpdatedAndTheOpenRoomSendsTheTask) {
  FakeOpenRoom openRoom(kRoom);
  tixo::schedule::schedule_room::hooks().openRoom = [&] { return &openRoom; };
  http.setResponder("/updateschedule", [](const RecordedRequest& r) { return storedAnswer(r, 31); });
  VekoSchedulePtr s = schedule(local(2025, 3, 15, 9), local(2025, 3, 15, 10), QStringLiteral("회의"), 31);
  // Replaces the time dialog with a fixed answer of 16:30, so no dialog has to be driven.
  tixo::schedule::schedule_edit::pickers().pickTime =
      [](QWidget*, int, int) -> QCoro::Task<std::optional<std::pair<int, int>>> {
    co_return std::pair<int, int>{16, 30};
  };
  auto pending = open(s);
  VekooScheduleEditScreen* screen = editor();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->saveLabel(), QStringLiteral("저장하기"));
  EXPECT_EQ(screen->startLabel(), QStringLiteral("시작: "));
  EXPECT_EQ(screen->startDateText(), QStringLiteral("2025년 3월 15일"));
  EXPECT_EQ(screen->startTimeText(), QStringLiteral("오전 9시"));
  // False picks for the end row; the start row keeps its 9:00.
  QCoro::waitFor(screen->_pickTime(false));
  EXPECT_EQ(screen->endTimeText(), QStringLiteral("오후 4시 30분"));
  EXPECT_EQ(s->end, local(2025, 3, 15, 10));  // the working copy only
  tixo::detach(screen->_submit(), QStringLiteral("save"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return pending->done(); }));
  ASSERT_EQ(http.requestsTo("/updateschedule").size(), 1);
  const Json body = Json::parse(http.requestsTo("/updateschedule")[0].decodedBody().toStdString());
  EXPECT_EQ(body["sendercode"], "7");
  EXPECT_EQ(body["id"], 31);
  // A stored schedule goes out as one object under "schedule", not as a list. The time is written
  // as local time, without a zone.
  EXPECT_EQ(body["schedule"]["end"], "2025-03-15T16:30:00.000");
  EXPECT_EQ(s->end, local(2025, 3, 15, 16, 30));
  // With the room open the room object sends the task itself. The editor must then stay silent, or
  // the members would be told twice.
  EXPECT_EQ(openRoom.tasks, 1);
  ASSERT_TRUE(tixo::test::socketMarkerArrives(tcp));
  EXPECT_TRUE(socketTasks().isEmpty());  // the room sent it, not the editor
}

TEST_F(EditScreen, CloseButtonReturnsTheScheduleWithoutTheEdits) {
  VekoSchedulePtr s = schedule(local(2025, 3, 15, 9), local(2025, 3, 15, 10));
  auto pending = open(s);
  VekooScheduleEditScreen* screen = editor();
  ASSERT_TRUE(screen);
  screen->titleField()->setPlainText(QStringLiteral("바뀐 제목"));
  screen->removeFromEndRow();
  // Removing the end changes the heading at once, on the page's copy; the schedule itself still
  // has its end below.
  EXPECT_EQ(screen->startLabel(), QStringLiteral("날짜: "));
  screen->closeUnchanged();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return pending->done(); }));
  EXPECT_EQ(pending->value->value().get(), s.get());
  EXPECT_EQ(s->title, QStringLiteral("회의"));
  EXPECT_TRUE(s->end);
  // Closing is purely local and nothing is sent.
  EXPECT_TRUE(http.requests().isEmpty());
}

TEST_F(EditScreen, ClosingWhileASaveIsOutEndsCleanly) {
  // The answer is held back so that the page can be closed while the save is waiting for it.
  http.setAnswer("/setschedule", FakeAnswer::held(FakeAnswer::json("{}")));
  VekoSchedulePtr s = schedule(local(2025, 3, 15, 9), std::nullopt, QString(), std::nullopt);
  auto pending = open(s);
  VekooScheduleEditScreen* screen = editor();
  ASSERT_TRUE(screen);
  tixo::detach(screen->_submit(), QStringLiteral("save"));
  // The request must have arrived before the page is popped; otherwise the test could close the
  // page before any save was out.
  ASSERT_TRUE(http.waitForRequests(1));
  nav->pop();  // the system's back: no result
  // Runs the pending deleteLater calls now, so the page is really destroyed before the answer
  // comes. The screen pointer must not be used from here on.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return pending->done(); }));
  EXPECT_FALSE(pending->value->has_value());
  // The save now resumes with its page gone and has to end without touching it.
  http.releaseHeld();
  ASSERT_TRUE(tixo::test::waitForBackgroundWorkToEnd());  // the answer has come and gone
  EXPECT_FALSE(s->id);
}

}  // namespace
}  // namespace schedule_screens_test
