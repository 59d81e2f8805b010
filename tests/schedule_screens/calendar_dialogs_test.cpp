// The calendar-app selector and the map-app picker of the phone layout.

#include "schedule/schedule_calendar.h"
#include "schedule/schedule_option_dialog.h"
#include "screens_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace schedule_screens_test {
namespace {

// Only visible dialogs count, so a selector that has been answered but not yet deleted drops out.
// allWidgets gives no fixed order: with several selectors open, first() is an arbitrary one of
// them.
QList<QDialog*> openChoiceDialogs() {
  QList<QDialog*> out;
  for (QWidget* w : QApplication::allWidgets())
    if (auto* d = qobject_cast<QDialog*>(w);
        d && d->objectName() == QLatin1String("schedule_option_dialog") && d->isVisible())
      out << d;
  return out;
}

// Reads the buttons by their names option_0, option_1 and so on, and stops at the first missing
// number. The result is therefore in index order, and a label's position is the number the tests
// click.
QStringList optionLabels(QDialog* d) {
  QStringList out;
  for (int i = 0;; ++i) {
    auto* b = d->findChild<QPushButton*>(QStringLiteral("option_%1").arg(i));
    if (!b) break;
    out << b->text();
  }
  return out;
}

class CalendarDialogs : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // The platform is set before a test body opens its selector.
    qputenv("TIXO_PLATFORM", "android");
  }
  void TearDown() override {
    // The loop runs over a snapshot, so closing dialogs does not disturb it. Rejecting them lets
    // the detached selector tasks finish while the window and the launcher still exist, hence the
    // event loop before the base TearDown.
    for (QDialog* d : openChoiceDialogs()) d->reject();
    tixo::test::spinEventLoop();
    ScreensTest::TearDown();
  }
};

TEST_F(CalendarDialogs, WithoutCalendarAppsTheWebCalendarOpens) {
  VekoSchedulePtr s = schedule(local(2025, 3, 5, 12));
  // Detached, because the selector waits for a choice that this same thread makes further down;
  // waiting for it here would never end.
  tixo::detach(VekoScheduleCalendarService::showCalendarAppSelector(window.get(), s),
               QStringLiteral("selector"));
  ASSERT_TRUE(tixo::test::waitUntil([] { return openChoiceDialogs().size() == 1; }));
  QDialog* d = openChoiceDialogs().first();
  EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("option_title"))->text(), QStringLiteral("캘린더 앱 선택"));
  // No calendar app is installed here, so index 1 is the system calendar and index 2 the file.
  EXPECT_EQ(optionLabels(d), (QStringList{"Google 캘린더", "기본 캘린더", "ICS 파일 공유"}));
  d->findChild<QPushButton*>(QStringLiteral("option_0"))->click();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !launcher.launched.isEmpty(); }));
  EXPECT_EQ(launcher.launched.first().host(), QStringLiteral("calendar.google.com"));
  // Noon local time is 03:00 UTC, nine hours behind. %2F is the encoded slash after the start,
  // which is why the link is compared fully encoded.
  EXPECT_TRUE(
      launcher.launched.first().toString(QUrl::FullyEncoded).contains(QStringLiteral("20250305T030000Z%2F")));
}

TEST_F(CalendarDialogs, InstalledAppsAreOfferedAndTheAppLinkUsed) {
  launcher.setLaunchableSchemes(
      {QStringLiteral("https"), QStringLiteral("com.google.calendar"), QStringLiteral("navercal")});
  VekoSchedulePtr s = schedule(local(2025, 3, 5, 12));
  tixo::detach(VekoScheduleCalendarService::showCalendarAppSelector(window.get(), s),
               QStringLiteral("selector"));
  ASSERT_TRUE(tixo::test::waitUntil([] { return openChoiceDialogs().size() == 1; }));
  QDialog* d = openChoiceDialogs().first();
  // The extra app takes index 1 and moves the system calendar and the file down to 2 and 3, so a
  // click index holds only for this set of schemes.
  EXPECT_EQ(optionLabels(d),
            (QStringList{"Google 캘린더", "네이버 캘린더 앱", "기본 캘린더", "ICS 파일 공유"}));
  d->findChild<QPushButton*>(QStringLiteral("option_0"))->click();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !launcher.launched.isEmpty(); }));
  EXPECT_EQ(launcher.launched.first().scheme(), QStringLiteral("com.google.calendar"));
}

TEST_F(CalendarDialogs, SystemCalendarAndFileOptions) {
  VekoSchedulePtr s = schedule(local(2025, 3, 5, 12));
  tixo::detach(VekoScheduleCalendarService::showCalendarAppSelector(window.get(), s),
               QStringLiteral("selector"));
  ASSERT_TRUE(tixo::test::waitUntil([] { return openChoiceDialogs().size() == 1; }));
  openChoiceDialogs().first()->findChild<QPushButton*>(QStringLiteral("option_1"))->click();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return launcher.events.size() == 1; }));
  // The event goes out as all-day although the schedule starts at noon.
  EXPECT_TRUE(launcher.events.first().allDay);
  tixo::detach(VekoScheduleCalendarService::showCalendarAppSelector(window.get(), s),
               QStringLiteral("selector"));
  // The count is one again only if the first selector has closed after its choice.
  ASSERT_TRUE(tixo::test::waitUntil([] { return openChoiceDialogs().size() == 1; }));
  openChoiceDialogs().first()->findChild<QPushButton*>(QStringLiteral("option_2"))->click();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return launcher.openedFiles.size() == 1; }));
  EXPECT_TRUE(launcher.openedFiles.first().endsWith(QStringLiteral("/회의.ics")));
}

TEST_F(CalendarDialogs, ThreeSchedulesStackThreeSelectors) {
  // registerSchedules returns although no selector has been answered, so all three stand open
  // together.
  QCoro::waitFor(VekoScheduleCalendarService::registerSchedules(
      window.get(),
      {schedule(local(2025, 3, 5, 12)), schedule(local(2025, 3, 6, 12)), schedule(local(2025, 3, 7, 12))}));
  ASSERT_TRUE(tixo::test::waitUntil([] { return openChoiceDialogs().size() == 3; }));
  openChoiceDialogs().first()->reject();  // closed without a choice: nothing
  // Gives a wrong launch the time to happen; without it the empty list would prove little. The two
  // selectors left are closed by TearDown.
  tixo::test::spinEventLoop();
  EXPECT_TRUE(launcher.launched.isEmpty());
}

TEST_F(CalendarDialogs, MapPickerOffersWhatTheSystemCanOpen) {
  VekoSchedulePtr s = schedule(local(2025, 3, 5, 12));
  s->location = QStringLiteral("국립과천과학관");
  tixo::detach(showMapAppSelector(window.get(), s), QStringLiteral("maps"));
  ASSERT_TRUE(tixo::test::waitUntil([] { return openChoiceDialogs().size() == 1; }));
  QDialog* d = openChoiceDialogs().first();
  EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("option_title"))->text(), QStringLiteral("지도앱 선택"));
  EXPECT_EQ(optionLabels(d), QStringList{"구글지도"});
  // Four questions lead to one entry, so index 0 is the Google map. The count is read with the
  // picker already visible and nothing clicked.
  EXPECT_EQ(launcher.canLaunchAsked.size(), 4);  // asked one after another, before showing
  d->findChild<QPushButton*>(QStringLiteral("option_0"))->click();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return launcher.launched.size() == 1; }));
  EXPECT_EQ(launcher.launched.first().host(), QStringLiteral("www.google.com"));
}

}  // namespace
}  // namespace schedule_screens_test
