// The all-schedules screen: its sections around now, chips and buttons, the
// focus rules, the minute redraw and the refresh.

#include "foundation/labels.h"
#include "schedule/schedule_item_card.h"
#include "schedule/schedule_list_all_screen.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include "screens_fixture.h"

namespace schedule_screens_test {
namespace {

using namespace tixo::schedule::schedule_overview;

// Tests build the screen directly from two lists, or call the section and focus functions on plain
// lists, instead of going through the navigator. The unique_ptr owns the screen, so each one ends
// with its test body or loop pass. Expected values rest on the fixture's clock, which stands at
// 10:00 on 14 March 2025; moving that start would change which rows count as past, today or
// closest.
class Overview : public ScreensTest {
 protected:
  // The major list comes first and the full list second; with an empty major list the screen draws
  // from the full one. kRoom is the opening room, and the refresh test relies on it to keep one
  // room's rows out of two.
  std::unique_ptr<VekoScheduleListAllScreen> make(QList<VekoSchedulePtr> major, QList<VekoSchedulePtr> all,
                                                  VekoAppBarType type = VekoAppBarType::chat_room) {
    return std::make_unique<VekoScheduleListAllScreen>(std::move(major), std::move(all), type, kRoom);
  }
};

// The card's pencil, the editor's save: the screen's card shows the new
// title and description as soon as the editor has closed.
TEST_F(Overview, AnEditSavedFromTheScreenShowsAtOnce) {
  // The answer is built from the request itself, so the saved title comes back as it was sent. It
  // has to be in place before the save button is clicked.
  http.setResponder("/updateschedule", [](const RecordedRequest& r) { return storedAnswer(r, 1); });
  // One shared object sits in both lists, so an edit written into it is seen whichever list the
  // card is drawn from.
  VekoSchedulePtr s = schedule(local(2025, 3, 16, 9), std::nullopt, QStringLiteral("회의"), 1, kMe);
  auto screen = make({s}, {s});
  screen->resize(390, 844);
  screen->show();
  // Searches the screen's children afresh on each call, so no card pointer is held across a redraw
  // that may replace the cards. The null result while no card matches lets it serve as a wait
  // condition.
  const auto cardTitled = [&](const QString& title) -> VekoScheduleItem* {
    for (VekoScheduleItem* card : screen->findChildren<VekoScheduleItem*>())
      if (card->titleText() == title) return card;
    return nullptr;
  };
  ASSERT_TRUE(tixo::test::waitUntil([&] { return cardTitled(QStringLiteral("회의")) != nullptr; }));
  auto* pencil =
      cardTitled(QStringLiteral("회의"))->findChild<QToolButton*>(QStringLiteral("schedule_edit_button"));
  ASSERT_NE(pencil, nullptr);
  // isVisibleTo asks whether the pencil would show together with the screen, so a pencil hidden on
  // its own fails here.
  ASSERT_TRUE(pencil->isVisibleTo(screen.get()));
  QTest::mouseClick(pencil, Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return top<VekooScheduleEditScreen>() != nullptr; }));
  VekooScheduleEditScreen* editor = top<VekooScheduleEditScreen>();
  editor->titleField()->setPlainText(QStringLiteral("바뀐 회의"));
  auto* save = editor->findChild<QWidget*>(QStringLiteral("schedule_save"));
  ASSERT_NE(save, nullptr);
  QTest::mouseClick(save, Qt::LeftButton);
  // The save finishes asynchronously; reading the title before the editor has left the top could
  // still give the old one.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return top<VekooScheduleEditScreen>() == nullptr; }));
  // The shared object is checked before the card, which tells a lost save apart from a card that
  // was not redrawn.
  EXPECT_EQ(s->title, QStringLiteral("바뀐 회의"));
  EXPECT_TRUE(tixo::test::waitUntil([&] { return cardTitled(QStringLiteral("바뀐 회의")) != nullptr; }))
      << "the card keeps the old title";
  // Without this check a stale card left beside the new one would go unnoticed.
  EXPECT_EQ(cardTitled(QStringLiteral("회의")), nullptr);
}

TEST_F(Overview, EmptyListsShowTheEmptyState) {
  auto screen = make({}, {});
  EXPECT_TRUE(screen->emptyStateShown());
  EXPECT_EQ(screen->chipLabels(), QStringList{"해제"});  // every section is on at the start
  EXPECT_EQ(screen->floatingButton(), QString());
  EXPECT_EQ(screen->footerText(), QString());
  EXPECT_FALSE(screen->headerSwitchesShown());
  // Turning the last section off leaves no section on, so the same chip now offers to turn them
  // all on.
  screen->toggleChip(QStringLiteral("해제"));
  EXPECT_EQ(screen->chipLabels(), QStringList{"전체"});
}

// A tapped chip acts by what it is, in any language: in English the last
// chip reads "Clear", a tap turns every section off and it then reads "All".
TEST_F(Overview, TheChipsActByWhatTheyAreInEveryLanguage) {
  // Korean comes last on purpose: the first check after the loop reads the Korean label without
  // setting the locale again.
  for (const char* language : {"en", "ko"}) {
    tixo::app_locale::set(tixo::AppLocale{QString::fromLatin1(language), QString()});
    // Made after the locale is set, so that its chips are built in that language.
    auto screen = make({}, {});
    const QString off = getLocalizedLabel(QStringLiteral("schedule_chips_off"));
    ASSERT_EQ(screen->chipLabels(), QStringList{off}) << language;
    // The chip is found by its chipLabel property and then really clicked, so the button's own
    // handler is tested and not just toggleChip.
    QPushButton* chip = nullptr;
    for (QPushButton* b : screen->findChildren<QPushButton*>(QStringLiteral("schedule_chip")))
      if (b->property("chipLabel").toString() == off) chip = b;
    ASSERT_NE(chip, nullptr) << language;
    chip->click();
    EXPECT_FALSE(screen->showToday() || screen->showUpcoming() || screen->showEndingSoon()) << language;
    EXPECT_EQ(screen->chipLabels(), QStringList{getLocalizedLabel(QStringLiteral("schedule_chips_on"))})
        << language;
  }
  EXPECT_EQ(getLocalizedLabel(QStringLiteral("schedule_chips_off")), QStringLiteral("해제"));
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("en"), QString()});
  EXPECT_EQ(getLocalizedLabel(QStringLiteral("schedule_chips_off")), QStringLiteral("Clear"));
  // The checks above leave English set, while other tests here look for Korean texts.
  tixo::app_locale::set(tixo::AppLocale::fromName(u"ko_KR"));
}

TEST_F(Overview, FloatingButtonByRowsAndSelection) {
  QList<VekoSchedulePtr> five;
  // Starts run from 16 to 20 March with ids 1 to 5. The ids must differ, because a second schedule
  // with the same id is dropped from the sections.
  for (int i = 0; i < 5; ++i)
    five << schedule(local(2025, 3, 16 + i, 9), std::nullopt, QStringLiteral("일정"), i + 1);
  auto screen = make(five, five);
  EXPECT_EQ(screen->displayedSchedules().size(), 5);
  // Five rows bring no button; the sixth row below is what makes the focus button appear.
  EXPECT_EQ(screen->floatingButton(), QString());
  QList<VekoSchedulePtr> six = five;
  six << schedule(local(2025, 3, 25, 9), std::nullopt, QStringLiteral("여섯째"), 6);
  auto more = make(six, six);
  EXPECT_EQ(more->floatingButton(), QStringLiteral("focus"));
  // Index 2 counts from zero, so this selects the schedule of 18 March. A selection takes
  // precedence over the focus button.
  more->_toggleSelection(2);
  EXPECT_EQ(more->floatingButton(), QStringLiteral("register"));
  // Runs the registration to its end, so the opened file can be read right after. 09:00 local on
  // 18 March is 00:00 UTC, hence the T000000Z in the expected text.
  QCoro::waitFor(more->_registerSelectedSchedules());
  ASSERT_EQ(launcher.openedFiles.size(), 1);
  EXPECT_TRUE(launcher.openedContents[0].contains("DTSTART:20250318T000000Z"));
}

TEST_F(Overview, SectionsAroundNow) {
  // Began yesterday and ends tomorrow, so it belongs to the ending-soon section and not to
  // today's.
  VekoSchedulePtr running =
      schedule(local(2025, 3, 13, 9), local(2025, 3, 15, 18), QStringLiteral("어제부터 내일까지"), 1);
  VekoSchedulePtr endedThisMorning =
      schedule(local(2025, 3, 13, 9), local(2025, 3, 14, 8), QStringLiteral("오늘 아침 종료"), 2);
  // Without an end the start decides: 09:00 is already past at 10:00.
  VekoSchedulePtr pastToday = schedule(local(2025, 3, 14, 9), std::nullopt, QStringLiteral("오늘 9시"), 3);
  VekoSchedulePtr lastWeek = schedule(local(2025, 3, 7, 9), std::nullopt, QStringLiteral("지난주"), 4);
  // A start at 00:00 without an end stands for the whole day, so it stays in today's section
  // although midnight has passed.
  VekoSchedulePtr wholeDay = schedule(local(2025, 3, 14, 0), std::nullopt, QStringLiteral("오늘 하루"), 5);
  // Shares id 5 with the schedule before it. The earlier one in the list wins, and this title
  // appears in no section.
  VekoSchedulePtr sameId = schedule(local(2025, 3, 15, 9), std::nullopt, QStringLiteral("같은 id"), 5);
  VekoSchedulePtr tomorrow = schedule(local(2025, 3, 15, 10), std::nullopt, QStringLiteral("내일"), 7);
  const QList<VekoSchedulePtr> all{running,  endedThisMorning, pastToday, lastWeek,
                                   wholeDay, sameId,           tomorrow};

  // With past ones hidden, the two that ended today appear in no list at all, not even in the past
  // one; only last week's is counted there.
  const Sections hidden = computeSections(all, false);
  EXPECT_EQ(titlesOf(hidden.endingSoon), QStringList{"어제부터 내일까지"});
  EXPECT_EQ(titlesOf(hidden.today), QStringList{"오늘 하루"});
  EXPECT_EQ(titlesOf(hidden.upcoming), QStringList{"내일"});
  EXPECT_EQ(titlesOf(hidden.past), QStringList{"지난주"});

  const Sections shown = computeSections(all, true);
  EXPECT_EQ(titlesOf(shown.endingSoon), (QStringList{"어제부터 내일까지", "지난주"}));
  // Those that ended today, the later start first, then today's running ones.
  EXPECT_EQ(titlesOf(shown.today), (QStringList{"오늘 9시", "오늘 아침 종료", "오늘 하루"}));

  // Without a major list the screen lists all (and opens without past ones:
  // only a major list with a past schedule shows them from the start).
  auto screen = make({}, all);
  EXPECT_FALSE(screen->showPast());
  // The count is the size of the past section, so the two that ended this morning are not part of
  // it.
  EXPECT_EQ(screen->footerText(), QStringLiteral("지난 일정이 1개 있습니다. 펼쳐 보기"));
  // The ending-soon section is shown reversed, before today's.
  screen->toggleFooter();
  EXPECT_EQ(titlesOf(screen->displayedSchedules()),
            (QStringList{"지난주", "어제부터 내일까지", "오늘 9시", "오늘 아침 종료", "오늘 하루", "내일"}));
  EXPECT_EQ(screen->footerText(), QStringLiteral("지난 일정 가리기"));
  // Switching today's section off removes its three rows and leaves the others in their order.
  screen->toggleChip(QStringLiteral("오늘"));
  EXPECT_EQ(titlesOf(screen->displayedSchedules()), (QStringList{"지난주", "어제부터 내일까지", "내일"}));
}

TEST_F(Overview, ARoomWithAPastScheduleOfTodayOpensWithPastShown) {
  // At 08:00 without an end it is already past at 10:00, and it is in the major list: both are
  // needed for the screen to open with past rows.
  VekoSchedulePtr morning = schedule(local(2025, 3, 14, 8), std::nullopt, QStringLiteral("아침 조회"), 1);
  auto screen = make({morning}, {morning, schedule(local(2025, 3, 20, 9))});
  EXPECT_TRUE(screen->showPast());
  EXPECT_EQ(titlesOf(screen->displayedSchedules()).first(), QStringLiteral("아침 조회"));
  EXPECT_TRUE(screen->headerSwitchesShown());
  screen->toggleShowAll();
  EXPECT_TRUE(screen->showAll());
}

TEST_F(Overview, FocusRules) {
  QList<VekoSchedulePtr> ties{schedule(local(2025, 3, 14, 10, 30)), schedule(local(2025, 3, 14, 10, 30))};
  // Both are 30 minutes away; on a tie the first index stays.
  EXPECT_EQ(findClosestTodayIndex(ties), 0);
  QList<VekoSchedulePtr> keys{schedule(local(2025, 3, 14, 10, 31)), schedule(local(2025, 3, 14, 10, 29))};
  // 10:31 is 31 minutes away and 10:29 is 29, so the second wins although it is later in the list.
  EXPECT_EQ(findClosestTodayIndex(keys), 1);
  // Tomorrow's schedule is no candidate for today, and -1 tells that there is none.
  EXPECT_EQ(findClosestTodayIndex({schedule(local(2025, 3, 15, 9))}), -1);
  // Running since yesterday and ending today: never chosen.
  QList<VekoSchedulePtr> endsToday{schedule(local(2025, 3, 13, 9), local(2025, 3, 14, 10, 1)),
                                   schedule(local(2025, 3, 20, 9))};
  EXPECT_EQ(findClosestIndex(endsToday, false), 1);
  // Ending the day after tomorrow scores 2 x 1440 and loses to a start 2 days
  // minus a minute away.
  QList<VekoSchedulePtr> longRun{schedule(local(2025, 3, 13, 9), local(2025, 3, 16, 9)),
                                 schedule(local(2025, 3, 16, 9, 59))};
  // From 10:00 on the 14th to 09:59 on the 16th is 2879 minutes, one less than the 2880 of the
  // long run.
  EXPECT_EQ(findClosestIndex(longRun, false), 1);
  EXPECT_EQ(findClosestIndex({schedule(local(2025, 3, 1, 9))}, false), -1);  // past rows never count
}

TEST_F(Overview, RedrawsWhenTheMinuteTurns) {
  // The start at 10:01:30 is still ahead at both looks below, so the redraw can only come from the
  // turn of the minute.
  auto screen = make({schedule(local(2025, 3, 14, 10, 1, 30))}, {});
  const int before = screen->buildCount();
  clock_.advance(30s);
  EXPECT_EQ(screen->buildCount(), before);
  // 30 s and 31 s make 10:01:01, past one minute boundary; exactly one redraw is expected, not one
  // for each advance.
  clock_.advance(31s);
  EXPECT_EQ(screen->buildCount(), before + 1);
}

TEST_F(Overview, ARefreshKeepsTheOpenersRoom) {
  Json list = Json::array();
  // Two entries that differ only in id and room, so nothing but the room can decide which one the
  // screen keeps.
  for (auto [id, room] : {std::pair{11, 55}, {12, 99}}) {
    list.push_back(Json{{"id", id},
                        {"usercode", "7"},
                        {"paren_type", "CHAT"},
                        {"parent_code", 101},
                        {"origin_code", room},
                        {"title", "새 일정"},
                        {"start", "2025-03-16T09:00:00"},
                        {"updated_at", "2025-03-14T00:00:00Z"},
                        {"is_deleted", false}});
  }
  http.setAnswer("/getchatschedule2Gzip",
                 FakeAnswer::gzipJson(QByteArray::fromStdString(tixo::jsonText(list))));
  auto screen = make({}, {});
  QCoro::waitFor(screen->updateSchedulePool());
  EXPECT_EQ(screen->displayedSchedules().size(), 1);
  EXPECT_EQ(screen->displayedSchedules().first()->originCode, 55);
  // Both entries reach the shared pool: the room filter belongs to the screen and must not thin
  // out what other screens read.
  EXPECT_EQ(SCHEDULE_INTERFACE_INSTANCE().schedulePool().size(), 2);
}

}  // namespace
}  // namespace schedule_screens_test
