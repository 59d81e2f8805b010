// A newcomer's walk through the school tabs against the real localservice
// with its demo data: the demo teacher logs in, opens the demo school's
// group home, reads a notice in "학교 소식", then a home letter and its PDF
// attachment; in "학교생활" she sees this week's timetable, picks a school
// day in the month calendar, reads that lunch with its allergens, puts a
// heart on it and, as the school's meal admin, adds a photo of it. Each
// screen is saved at 390, 700 and 1000 pixels wide into "screens/".

#include "two_clients_support.h"

#include "accounts/signup_alerts.h"
#include "announcements/announcement_collection_view.h"
#include "announcements/announcement_detail_view.h"
#include "announcements/board_view.h"
#include "chatlist/group_list.h"
#include "foundation/clock.h"
#include "foundation/debug_channels.h"
#include "foundation/json.h"
#include "foundation/json_write.h"
#include "foundation/labels_locale.h"
#include "foundation/settings.h"
#include "platform/connectivity.h"
#include "platform/device_info.h"
#include "platform/picture_picker_fake.h"
#include "platform/qt_translations.h"
#include "platform/tray_fake.h"
#include "schedule/month_calendar_view.h"
#include "schedule/table_events_calendar.h"
#include "schoollife/meal_card.h"
#include "schoollife/meal_page.h"
#include "schoollife/meal_rules.h"
#include "schoollife/school_life_view.h"
#include "schoollife/timetable_page.h"
#include "shell/app_wiring.h"
#include "shell/group_home.h"
#include "shell/group_home_nav.h"
#include "shell/route_table.h"
#include "socket/veko_socketservice_provider.h"
#include "state/veko_interface_provider.h"
#include "support/demo_walk.h"
#include "support/fake_clock.h"
#include "support/screen_check.h"
#include "support/screens.h"
#include "support/socket_service.h"
#include "support/test_connectivity.h"
#include "support/wait.h"
#include "support/work_in_flight.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/pdf_viewer_page.h"
#include "widgets/profile_thumbnail_picture.h"
#include "widgets/veko_nav_bar.h"
#include "widgets/veko_tab_bar.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace two_clients;
using namespace std::chrono_literals;
using tixo::announcements::Board;
using tixo::announcements::BoardView;

// The address, password and school name have to match the demo data the service creates.
const QString kTeacherEmail = QStringLiteral("teacher@demo.tixo");
const QString kPassword = QStringLiteral("demo1234");
const QString kSchool = QStringLiteral("타익소 데모중학교");
// The waits of the walk take the suite's default bound.
constexpr std::chrono::milliseconds kBound = tixo::test::kWaitBound;

// SetUp starts the service and places the substitutes, but builds no window: frame_ and nav_ stay
// null until the test calls startShippedProgram. The helpers that use nav_ may be called only
// after that.
class SchoolWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    DEBUGFLAG = true;
    tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
    qputenv("TIXO_PLATFORM", "linux");
    service_ = std::make_unique<DemoService>(data_.path());
    // Checked before the client is pointed at the service. A failure here skips the test body, yet
    // TearDown still runs, so it has to cope with a frame that was never made.
    ASSERT_TRUE(service_->started()) << service_->diagnostics();
    pointClientAt(*service_);
    tixo::platform::setConnectivity(&connectivity_);
    device_.info.deviceId = QStringLiteral("walk-school");
    tixo::platform::setDeviceInfoPlugin(&device_);
    // The same substitute is registered in two places, the platform hook and the holder's own
    // pointer, so that both lead to the same device id.
    VEKO_INTERFACE_INSTANCE().deviceInfoPlugin = &device_;
    // Alerts are collected, since nobody is there to close them, and a failed login prints them.
    // The callback is ignored, so code that continues from an alert does not go on.
    tixo::accounts::setAlertPresenter([this](QWidget*, const tixo::accounts::AlertRequest& request,
                                             std::function<void()>) { alerts_ << request.text; });
  }
  void TearDown() override {
    // The chooser is a local of the test body and is gone by now, so its pointer is dropped before
    // the widgets are torn down.
    tixo::platform::setPicturePicker(nullptr);
    tixo::platform::setSystemTrayFactory({});
    tixo::shell::setNavigator(nullptr);
    // The widgets go before the socket service, so that no screen is left to react while it shuts
    // down.
    frame_.reset();
    EXPECT_TRUE(tixo::test::disposeSocketService());
    tixo::accounts::setAlertPresenter({});
    tixo::platform::setDeviceInfoPlugin(nullptr);
    tixo::test::restoreTestConnectivity();
  }

  template <typename W>
  W* top() const {
    // Null when the current screen is of another class, so callers check it before use.
    return qobject_cast<W*>(nav_->currentWidget());
  }
  // Compares the route name, not the widget's class, with the page on top.
  bool shows(const char* name) const { return nav_->current().name == QLatin1String(name); }
  void saveWidths(const QString& name) {
    tixo::test::saveAtWidths(frame_.get(), QStringLiteral("walk_school_") + name);
  }
  // Presses the first button found in the page's navigation bars, trying "nav_back" before
  // "nav_close" in each bar. It does not wait for the page to leave, so callers follow it with a
  // wait on shows(). A failed ASSERT here ends just this helper; the caller's wait then fails in
  // turn.
  void pressBack() {
    QToolButton* back = nullptr;
    for (auto* bar : nav_->currentWidget()->findChildren<VekoNavigationBar*>()) {
      for (const char* name : {"nav_back", "nav_close"})
        if (!back) back = bar->button(QString::fromLatin1(name));
    }
    ASSERT_NE(back, nullptr) << nav_->current().name.toStdString();
    QTest::mouseClick(back, Qt::LeftButton);
    tixo::test::spinEventLoop();
  }
  // Clicks the middle of the tab's rectangle on the strip, so the tab bar's own mouse handling is
  // tested too. The index counts from 0: on the news page 1 is the letters and 2 the calendar.
  static void tapTab(CustomTabBar* bar, int index) {
    const auto rects = bar->tabRects();
    ASSERT_GT(rects.size(), index);
    QTest::mouseClick(bar->strip(), Qt::LeftButton, {}, rects[index].center().toPoint());
  }
  // Looks the position up by kind, because it depends on which tabs the group has. A missing tab
  // gives -1 and stops at the ASSERT.
  static void tapHomeTab(Veko_GroupHome* home, TabKind kind) {
    const int index = int(home->tabs().indexOf(kind));
    ASSERT_GE(index, 0);
    QTest::mouseClick(home->navigationBar(), Qt::LeftButton, {},
                      home->navigationBar()->itemRect(index).center());
  }
  // Taps the list's row as a user does.
  static void tapRow(BoardView* board, int row) {
    // visualRect is in viewport coordinates, so the click goes to the viewport and not to the list
    // itself. Nothing is scrolled, so the row has to be in view already.
    QListView* list = board->list();
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    ASSERT_TRUE(rect.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  }
  // True for a failed board as well, so that a failure ends the wait at once and not after the
  // full bound. Callers check afterwards that the state is `shown`.
  static bool settled(BoardView* board) {
    return tixo::test::waitUntil(
        [&] {
          return board->state() == BoardView::State::shown || board->state() == BoardView::State::failed;
        },
        kBound);
  }

  static constexpr int kWidth = 390;
  static constexpr int kHeight = 820;
  // Declared before the service that works in it, so the directory outlives the process.
  QTemporaryDir data_;
  std::unique_ptr<DemoService> service_;
  tixo::platform::FakeConnectivity connectivity_{{tixo::platform::ConnectivityKind::ethernet}};
  tixo::platform::FakeDeviceInfo device_;
  std::unique_ptr<QStackedWidget> frame_;
  std::unique_ptr<tixo::shell::StackNavigator> nav_;
  QStringList alerts_;
};

// One login and one window serve the whole walk, and each step starts on the page the last one
// left. ASSERT guards what a later step needs, while EXPECT marks findings that the walk can
// continue past.
TEST_F(SchoolWalk, TheTeacherReadsTheNewsSeesTheWeekAndHeartsAndPhotographsTheLunch) {
  tixo::test::FailOnPlaceholder placeholders;
  ASSERT_TRUE(tixo::test::walk::startShippedProgram(frame_, nav_, QSize(kWidth, kHeight)));

  nav_->push(tixo::test::screenNamed(QStringLiteral("TixoForDesktop")));
  ASSERT_TRUE(tixo::test::walk::logInByEmail(*nav_, kTeacherEmail, kPassword))
      << alerts_.join('|').toStdString();
  ASSERT_TRUE(tixo::test::walk::openGroup(*nav_, kSchool, kBound));
  auto* home = top<Veko_GroupHome>();
  ASSERT_NE(home, nullptr);
  // The group home can be on top before its tabs are known, so the tab is awaited before it is
  // tapped.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return home->tabs().contains(TabKind::announce); }, kBound));

  // "학교 소식": the notice board, a notice read.
  tapHomeTab(home, TabKind::announce);
  Announcement_Collection_View* news = nullptr;
  // The body is read again at each poll and the assignment stays in `news`, which is therefore set
  // when the wait succeeds. The same pattern is used for the school life page and the day picker.
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return (news = qobject_cast<Announcement_Collection_View*>(home->body())) != nullptr; }, kBound));
  BoardView* notices = news->boardView(Board::notice);
  ASSERT_TRUE(settled(notices));
  ASSERT_EQ(notices->state(), BoardView::State::shown);
  ASSERT_GT(notices->model()->rowCount(), 1);
  saveWidths(QStringLiteral("news_notices"));
  // Looks for the first notice that has a link, since a row without one has no post to open. The
  // loop stops as soon as `readable` is no longer -1.
  int readable = -1;
  for (int r = 0; r < notices->model()->rowCount() && readable < 0; ++r)
    if (!notices->model()->rowAt(r).link.isEmpty()) readable = r;
  ASSERT_GE(readable, 0);
  // Copied before the tap, so the comparison with the opened post does not depend on the model
  // staying unchanged.
  const QString noticeTitle = notices->model()->rowAt(readable).title;
  tapRow(notices, readable);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("AnnouncementDetailView"); }, kBound));
  auto* notice = top<tixo::announcements::AnnouncementDetailView>();
  ASSERT_NE(notice, nullptr);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !notice->loading(); }, kBound));
  // The end of loading does not tell success from an empty result, so that is checked separately.
  ASSERT_FALSE(notice->showsNoInfo());
  EXPECT_EQ(notice->titleLabel()->text(), noticeTitle);
  saveWidths(QStringLiteral("news_notice_post"));
  pressBack();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("Veko_GroupHome"); }));

  // A home letter and its PDF.
  tapTab(news->tabBar(), 1);
  BoardView* letters = news->boardView(Board::newsletter);
  ASSERT_TRUE(settled(letters));
  ASSERT_EQ(letters->state(), BoardView::State::shown);
  // U+FFFD is what a decoder puts in place of bytes it cannot read, so one in a title means the
  // text was decoded wrongly. An empty list would pass here but fails in tapRow below, which needs
  // a valid row 0.
  for (const auto& row : letters->allRows()) EXPECT_FALSE(row.title.contains(QChar(0xFFFD)));
  saveWidths(QStringLiteral("news_letters"));
  tapRow(letters, 0);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("AnnouncementDetailView"); }, kBound));
  auto* letter = top<tixo::announcements::AnnouncementDetailView>();
  ASSERT_NE(letter, nullptr);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !letter->loading(); }, kBound));
  // Exactly one attachment is expected, the PDF that is tapped next.
  ASSERT_EQ(letter->attachmentButtons().size(), 1);
  saveWidths(QStringLiteral("news_letter_post"));
  QTest::mouseClick(letter->attachmentButtons().first(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("pdf_viewer"); }, kBound));
  auto* pdf = top<pdf_viewer>();
  ASSERT_NE(pdf, nullptr);
  saveWidths(QStringLiteral("news_letter_pdf"));
  // The viewer is left by its own back button, and pressBack then leaves the letter: two steps
  // back to the group home.
  QTest::mouseClick(pdf->backButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("AnnouncementDetailView"); }));
  pressBack();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("Veko_GroupHome"); }));

  // The academic calendar on this month.
  tapTab(news->tabBar(), 2);
  BoardView* calendar = news->boardView(Board::calendar);
  ASSERT_TRUE(settled(calendar));
  EXPECT_EQ(calendar->state(), BoardView::State::shown);
  saveWidths(QStringLiteral("news_calendar"));

  // "학교생활": this week's timetable of her homeroom, and her own lessons.
  tapHomeTab(home, TabKind::schoolLife);
  SchoolLifeView* life = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return (life = qobject_cast<SchoolLifeView*>(home->body())) != nullptr; }, kBound));
  tixo::schoollife::TimetablePage* timetable = life->timetable();
  // A page that has not begun reading is not loading either, so the wait asks for at least one
  // read as well.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return timetable->reads() > 0 && !timetable->loading(); }, kBound));
  ASSERT_FALSE(timetable->showsNoInfo());
  // Compared as a whole list, so a missing, extra or reordered lesson on the first day fails.
  EXPECT_EQ(timetable->week().days[0], (QStringList{"국어", "수학", "영어", "체육"}));
  EXPECT_TRUE(timetable->isTeacher());
  saveWidths(QStringLiteral("life_timetable"));

  // The meals: a school day picked in the month calendar.
  tapTab(life->tabBar(), 1);
  tixo::schoollife::MealPage* meals = life->meals();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return meals->reads() > 0 && !meals->loading(); }, kBound));
  // Today, or the nearest school day of this month when today is a weekend.
  const QDate today = meals->day();
  // dayOfWeek runs from 1 for Monday to 7 for Sunday, so values above 5 are the weekend. On a
  // school day neither loop moves and both dates stay today.
  QDate before = today, after = today;
  while (before.dayOfWeek() > 5) before = before.addDays(-1);
  while (after.dayOfWeek() > 5) after = after.addDays(1);
  // The earlier day wins unless it falls in another month. Sunday 16 March 2025 gives Friday the
  // 14th; Saturday 1 March 2025 would give 28 February, so Monday the 3rd is taken.
  const QDate schoolDay = before.month() == today.month() ? before : after;
  // Taken before the picker opens. When the chosen day is today, meals->day() matches from the
  // start, and only a higher count proves that the tap caused a new read.
  const int reads = meals->reads();
  QTest::mouseClick(meals->calendarButton(), Qt::LeftButton);
  TableEventsCalendar* picker = nullptr;
  ASSERT_TRUE(
      tixo::test::waitUntil([&] { return (picker = currentTableEventsCalendar()) != nullptr; }, kBound));
  saveWidths(QStringLiteral("life_meal_picker"));
  const auto pickedDay = tixo::DateTime::local(schoolDay.year(), schoolDay.month(), schoolDay.day());
  ASSERT_TRUE(pickedDay.has_value());
  const QRect cell = picker->calendar()->dayRect(*pickedDay);
  // A day without a cell in the calendar would leave nothing to click.
  ASSERT_TRUE(cell.isValid());
  QTest::mouseClick(picker->calendar(), Qt::LeftButton, {}, cell.center());
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return meals->day() == schoolDay && meals->reads() > reads && !meals->loading(); }, kBound));
  ASSERT_TRUE(tixo::test::waitUntil([] { return currentTableEventsCalendar() == nullptr; }, kBound));
  // One card is expected for the day, so first() below is the lunch without any search.
  ASSERT_EQ(meals->cards().size(), 1);
  tixo::schoollife::MealCard* lunch = meals->cards().first();
  EXPECT_FALSE(lunch->allergenLabel()->text().isEmpty());
  // Korean school meal data writes allergen numbers with dots after the dish, such as "5.6.". A
  // dot left in a name would mean they were not split off.
  for (const auto& dish : lunch->dishList()->dishes()) EXPECT_FALSE(dish.name.contains(QLatin1Char('.')));
  saveWidths(QStringLiteral("life_meal"));

  // A heart, shown at once.
  // The page settles on its fresh read.
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
  // A read can replace the cards, so `lunch` is fetched again after each wait that may include
  // one; an older pointer must not be used past that point.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !meals->loading() && !meals->cards().isEmpty(); }, kBound));
  lunch = meals->cards().first();
  // The heart must not be set yet, or the click below would not show the step from 0 to 1.
  ASSERT_FALSE(lunch->hearts().mine);
  ASSERT_FALSE(lunch->articleCode().isEmpty()) << tixo::jsonText(lunch->article());
  EXPECT_EQ(lunch->heartButton()->text(), QStringLiteral("0"));
  // No wait stands between this click and the next check, so the count has to change in the
  // click's own handling.
  QTest::mouseClick(lunch->heartButton(), Qt::LeftButton);
  EXPECT_EQ(lunch->heartButton()->text(), QStringLiteral("1"));  // before any answer
  // The click alone may already mark the heart as hers, so the wait also asks for the emotion
  // code, and the walk goes on only when both are there.
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        // Looked up afresh at each poll, because the list may be empty or hold new cards while the
        // page reads.
        tixo::schoollife::MealCard* shown = meals->cards().isEmpty() ? nullptr : meals->cards().first();
        return shown && shown->hearts().mine && !shown->hearts().myEmotionCode.isEmpty();
      },
      kBound));
  lunch = meals->cards().first();

  // The meal admin's photo of the lunch (the file chooser is the one
  // substitute: this machine has no desktop to pick from).
  QTemporaryDir pictures;
  // A name outside ASCII, so the upload has to carry a Korean file name.
  const QString photo = pictures.filePath(QStringLiteral("점심.png"));
  QImage image(320, 240, QImage::Format_RGB32);
  image.fill(QColor(0xF2, 0xB1, 0x4C));
  // The format follows from the ".png" ending. A failed save stops here, before the upload can
  // fail for want of a file.
  ASSERT_TRUE(image.save(photo));
  // Registered by address, so it has to live until the upload is over; the end of the test body is
  // late enough.
  tixo::platform::FakePicturePicker chooser;
  chooser.setStanding(QStringList{photo});
  tixo::platform::setPicturePicker(&chooser);
  // The card can lack this button, so it is checked before the click; the teacher has it as the
  // meal admin.
  ASSERT_NE(lunch->addPhotoButton(), nullptr);
  QTest::mouseClick(lunch->addPhotoButton(), Qt::LeftButton);
  // Waits until the page has finished loading and its card holds exactly one photo, which shows
  // that the new photo reached the meal.
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        return !meals->loading() && !meals->cards().isEmpty() &&
               meals->cards().first()->photoWidgets().size() == 1;
      },
      kBound));
  lunch = meals->cards().first();
  EXPECT_TRUE(lunch->hearts().mine);  // the fresh read keeps the heart
  // The photo's widget exists before its picture has loaded. Waiting for the picture itself keeps
  // a half-loaded card out of the saved screens and shows that the photo can be displayed.
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        return lunch->photoWidgets().first()->showing() ==
               tixo::widgets::NetworkPictureWidget::Showing::picture;
      },
      kBound));
  saveWidths(QStringLiteral("life_meal_photo"));
}

}  // namespace
