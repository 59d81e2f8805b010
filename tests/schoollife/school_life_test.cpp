// The school-life tab against the real localservice (in Seoul time): the
// week's timetable of the viewer's class, the teacher's own timetable, the
// meals of a day with their allergens, a day without meals, the heart, a
// meal admin's photos, and the meals kept for the next visit.

#include "schoollife_fixture.h"
#include "support/state_writer.h"

#include "foundation/json_write.h"
#include "platform/picture_picker_fake.h"
#include "schoollife/meal_card.h"
#include "schoollife/meal_page.h"
#include "schoollife/school_life_view.h"
#include "schoollife/schoollife_hooks.h"
#include "schoollife/timetable_page.h"
#include "state/emotion_interface_provider.h"
#include "support/local_service_process.h"
#include "support/service_credentials.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/profile_thumbnail_picture.h"
#include "widgets/veko_tab_bar.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace schoollife_test;
using namespace std::chrono_literals;
using tixo::schoollife::MealCard;
using tixo::schoollife::MealPage;
using tixo::schoollife::TimetablePage;

// A picker double that answers the day the test names.
class ChosenDay final : public tixo::schoollife::MealDayPicker {
 public:
  // The body never suspends and a QCoro task starts at once, so the day is already chosen when
  // show returns to the page that asked.
  QCoro::Task<> show(QWidget*, QDate initialDay, tixo::schoollife::MealMarkers markers,
                     std::function<void(QDate day)> onDaySelected) override {
    ++opened;
    shownOn = initialDay;
    lastMarkers = markers;
    // With no day named, the QDate is invalid and the callback is not called, as when a user
    // closes the picker without choosing.
    if (day.isValid()) onDaySelected(day);
    co_return;
  }
  QDate day;
  // The day the page offered as the starting point, kept so a test can check it.
  QDate shownOn;
  tixo::schoollife::MealMarkers lastMarkers;
  int opened = 0;
};

// Gives each test its own localservice on its own data directory, and puts doubles in place of the
// navigator and the day picker. Tests sign a member in first, then build a page or the whole view
// and wait on its read counter.
class SchoolLife : public ::testing::Test {
 protected:
  void SetUp() override {
    service_ = std::make_unique<tixo::test::LocalServiceProcess>(data_.path());
    // Port 0 means the service did not come up. Stopping here shows the service's own errors
    // instead of a row of timeouts later.
    ASSERT_NE(service_->port(), 0) << service_->errors().toStdString();
    pointApiAt(service_->port());
    tixo::shell::setNavigator(&nav_);
    tixo::schoollife::setMealDayPicker(&picker_);
    // The interface holder outlives a single test. Meals or weeks kept by an earlier one would be
    // shown before the first answer and change what the pages display.
    VEKO_INTERFACE_INSTANCE().mealDataBuffer.clear();
    VEKO_INTERFACE_INSTANCE().classInfoBuffer.clear();
  }
  // The hooks hold plain pointers to members of this fixture or to doubles local to a test, so
  // they are reset before the fixture is destroyed.
  void TearDown() override {
    tixo::platform::setPicturePicker(nullptr);
    tixo::schoollife::setMealDayPicker(nullptr);
    tixo::shell::setNavigator(nullptr);
    signOut();
  }
  // The meal page on the day (the picker's choice, as a user makes it).
  static void chooseDay(MealPage& page, ChosenDay& picker, const QDate& day) {
    // The day must be set before the click, because the double answers while the click is being
    // handled.
    picker.day = day;
    // The read count is taken before the click and must then grow. Waiting for "not loading" alone
    // could succeed on the old day, before the new read has begun.
    const int reads = page.reads();
    QTest::mouseClick(page.calendarButton(), Qt::LeftButton);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return page.reads() > reads && !page.loading(); }));
  }
  // The member is the signed-in one, her login credential presented; the
  // service knows her as a member of the group (her type and subject).
  void signIn(const UserPtr& user) {
    // Signs in on the client, then writes the same member into the service's data. Type and
    // subject are copied from the user at this moment, so they must be set before the call.
    schoollife_test::signIn(user);
    EXPECT_TRUE(tixo::test::StateWriter(data_.path())
                    .seatMember(user->groupCode, user->userCode, user->userType, user->userSubject));
    EXPECT_FALSE(tixo::test::actAs(data_.path(), user->userCode).isEmpty());
  }
  std::unique_ptr<SchoolLifeView> open(const GroupMainPtr& group) {
    auto view = std::make_unique<SchoolLifeView>(group);
    view->resize(390, 820);
    view->show();
    return view;
  }

  // Members are destroyed in reverse order, so the service process goes before the directory it
  // works in. Keep data_ declared above service_.
  QTemporaryDir data_;
  std::unique_ptr<tixo::test::LocalServiceProcess> service_;
  tixo::shell::RecordingNavigator nav_;
  ChosenDay picker_;
};

TEST_F(SchoolLife, AStudentSeesTheClassesWeekByPeriodAfterTheChosenDay) {
  signIn(member("7", "2", "2", "3"));
  auto view = open(school());
  // Tab 0 is the timetable and tab 1 the meals.
  view->tabs()->setIndex(1);
  MealPage* meals = view->meals();
  // The page's own first read has to end before chooseDay takes its count, or that read could be
  // mistaken for the chosen day's.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return meals->reads() == 1 && !meals->loading(); }));
  chooseDay(*meals, picker_, QDate(2024, 3, 5));
  view->tabs()->setIndex(0);
  TimetablePage* timetable = view->timetable();
  // The day chosen among the meals moved the timetable too: 5 March lies in the week of Monday the
  // 4th.
  EXPECT_EQ(timetable->monday(), QDate(2024, 3, 4));
  // Waiting for the Monday of the loaded week as well makes sure that the data belongs to this
  // week and not to the one shown before.
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return !timetable->loading() && timetable->week().monday == QDate(2024, 3, 4); }));
  ASSERT_FALSE(timetable->showsNoInfo());
  EXPECT_EQ(timetable->week().days[0],
            (QStringList{"국어", "수학", "영어", "체육"}));  // Monday, of 2-3 alone
  EXPECT_EQ(timetable->week().days[1], (QStringList{"과학", "사회", "음악", "국어"}));
  // The cell is addressed by day and then period, both from 0, so (0, 2) is Monday's third period,
  // 영어.
  EXPECT_EQ(timetable->classGrid()->cellText(0, 2), QStringLiteral("영어"));
  // isVisibleTo asks whether the widget would show inside the timetable, so the answer does not
  // depend on the state of the window around it.
  EXPECT_FALSE(timetable->teacherGrid()->isVisibleTo(timetable));
  EXPECT_TRUE(timetable->helpLabel()->isVisibleTo(timetable));
  EXPECT_EQ(timetable->helpLabel()->text(),
            QStringLiteral("시간표는 학교에서 제공하는 정보로, 실제와 다를 수 있습니다."));
  EXPECT_EQ(timetable->rangeLabel()->text(), QStringLiteral("3월 4일 ~ 3월 8일"));
  saveScreen(*view, QStringLiteral("schoollife_timetable_390"));
  view->resize(800, 820);
  saveScreen(*view, QStringLiteral("schoollife_timetable_800"));

  // "다음 주" and "지난 주" move a week; "이번 주" is the school's today.
  const int reads = timetable->reads();
  QTest::mouseClick(timetable->nextWeekButton(), Qt::LeftButton);
  // The week changes with the click itself; the read that fills it ends later.
  EXPECT_EQ(timetable->monday(), QDate(2024, 3, 11));
  ASSERT_TRUE(
      tixo::test::waitUntil([&] { return timetable->reads() == reads + 1 && !timetable->loading(); }));
  // Two steps back from 11 March pass 4 March and reach 26 February. The second click does not
  // wait for the first one's data.
  QTest::mouseClick(timetable->lastWeekButton(), Qt::LeftButton);
  QTest::mouseClick(timetable->lastWeekButton(), Qt::LeftButton);
  EXPECT_EQ(timetable->monday(), QDate(2024, 2, 26));
  QTest::mouseClick(timetable->thisWeekButton(), Qt::LeftButton);
  // The expected Monday is worked out from the clock by the same rules, so the check does not
  // depend on the date of the run.
  EXPECT_EQ(timetable->monday(),
            tixo::schoollife::mondayOf(tixo::schoollife::schoolDayOf(tixo::DateTime::now())));
  EXPECT_TRUE(timetable->thisWeekButton()->isChecked());
}

TEST_F(SchoolLife, AGuardianSeesTheLinkedStudentsClassAndATeacherAlsoTheirOwnLessons) {
  // The guardian carries only the code "21". The student's class is looked up in the user pool, so
  // the record has to be there before the page opens.
  VEKO_INTERFACE_INSTANCE().userPool.append(member("21", "2", "2", "1"));
  signIn(member("8", "3", "", "", {"21"}));
  {
    // The block ends this page before another member signs in below.
    TimetablePage page(school());
    // The week is chosen before the page is shown, so the first read is already for 4 March and
    // one read is enough to wait for.
    page.showWeekOf(QDate(2024, 3, 4));
    page.resize(390, 700);
    page.show();
    ASSERT_TRUE(tixo::test::waitUntil([&] { return page.reads() == 1 && !page.loading(); }));
    ASSERT_TRUE(page.schoolClass());
    EXPECT_EQ(page.schoolClass()->classNumber, QStringLiteral("1"));
    EXPECT_EQ(page.week().days[0], (QStringList{"수학", "국어", "체육", "영어"}));  // 2-1's Monday
  }
  // The teacher of 국어: her own lessons are that subject's periods of the
  // demo classes.
  UserPtr teacher = member("9", "1", "2", "3");
  // The subject is set before signIn because signIn passes it on to the service, which needs it to
  // find her lessons.
  teacher->userSubject = QStringLiteral("국어");
  signIn(teacher);
  TimetablePage page(school());
  page.showWeekOf(QDate(2024, 3, 4));
  page.resize(390, 900);
  page.show();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return page.reads() == 1 && !page.loading(); }));
  EXPECT_TRUE(page.isTeacher());
  // Her homeroom 2-3 still fills the class timetable, beside the lessons she teaches.
  EXPECT_EQ(page.week().days[0].first(), QStringLiteral("국어"));
  ASSERT_EQ(page.teacherWeek().size(), 5);
  // Monday starts with 국어 in 2-3, while 2-1 has 수학 first and 국어 second. Her first period is
  // therefore 2-3 and her second 2-1.
  EXPECT_EQ(page.teacherWeek()[0].first().className, QStringLiteral("2-3"));
  // Monday: 국어 in 2-3, then in 2-1, then two free periods; no other
  // subject anywhere in her week.
  ASSERT_EQ(page.teacherWeek()[0].size(), 4);
  EXPECT_EQ(page.teacherWeek()[0][1].className, QStringLiteral("2-1"));
  // A free period keeps its slot with empty texts, so the periods of the day stay in their places.
  EXPECT_TRUE(page.teacherWeek()[0][2].className.isEmpty());
  for (const auto& day : page.teacherWeek())
    for (const auto& slot : day)
      EXPECT_TRUE(slot.subject.isEmpty() || slot.subject == QStringLiteral("국어"))
          << slot.subject.toStdString();
  EXPECT_TRUE(page.teacherGrid()->isVisibleTo(&page));
  saveScreen(page, QStringLiteral("schoollife_teacher_timetable_390"));
}

TEST_F(SchoolLife, AViewerWithoutAClassHasNoTimetable) {
  signIn(member("8", "3"));
  TimetablePage page(school());
  page.resize(390, 700);
  page.show();
  // A viewer without a class still completes one read, so the same wait works here and the page
  // settles on its notice.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return page.reads() == 1 && !page.loading(); }));
  EXPECT_TRUE(page.showsNoInfo());
}

TEST_F(SchoolLife, TheMealsOfTheChosenDayWithTheirAllergensAndADayWithoutMeals) {
  signIn(member("7", "2", "2", "3"));
  MealPage page(school());
  page.resize(390, 820);
  page.show();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return page.reads() == 1 && !page.loading(); }));
  // Opening the page must not open the picker by itself.
  EXPECT_EQ(picker_.opened, 0);
  chooseDay(page, picker_, QDate(2024, 3, 5));
  // The picker was offered the school's today, the day the page stood on before the choice, and
  // not the day that was then chosen.
  EXPECT_EQ(picker_.shownOn, tixo::schoollife::schoolDayOf(tixo::DateTime::now()));
  EXPECT_EQ(page.day(), QDate(2024, 3, 5));
  EXPECT_EQ(page.dayLabel()->text(), QStringLiteral("3월 5일 (화)"));
  ASSERT_EQ(page.cards().size(), 1);
  MealCard* lunch = page.cards().first();
  EXPECT_EQ(tixo::valueText(lunch->article(), "mealcode"), QStringLiteral("202403051"));
  const QList<tixo::schoollife::Dish> dishes = lunch->dishList()->dishes();
  ASSERT_EQ(dishes.size(), 4);
  // The numbers have been taken out of the name. 단무지무침 below has none and keeps an empty list.
  EXPECT_EQ(dishes[0], (tixo::schoollife::Dish{"카레라이스", {2, 5, 6, 10}}));
  EXPECT_EQ(dishes[2], (tixo::schoollife::Dish{"단무지무침", {}}));
  // The legend covers the whole meal. 2, 5, 6 and 10 are in 카레라이스, while 1 and 9 can only come
  // from the second or fourth dish, as 단무지무침 has none.
  EXPECT_EQ(lunch->allergenLabel()->text(),
            QStringLiteral("알레르기 정보: 1 난류 · 2 우유 · 5 대두 · 6 밀 · 9 새우 · 10 돼지고기"));
  EXPECT_EQ(lunch->caloriesLabel()->text(), QStringLiteral("689.0 kcal"));
  EXPECT_TRUE(lunch->originLabel()->text().contains(QStringLiteral("쌀 국내산")));
  EXPECT_TRUE(lunch->nutritionLabel()->text().contains(QStringLiteral("단백질(g) 31.5")));
  // The button is not created for a student, rather than created and hidden, so code using it must
  // expect a null pointer.
  EXPECT_EQ(lunch->addPhotoButton(), nullptr);  // a student sees no photo action
  EXPECT_EQ(lunch->removePhotosButton(), nullptr);
  saveScreen(page, QStringLiteral("schoollife_meals_390"));

  // Saturday: no meals.
  QTest::mouseClick(page.nextDayButton(), Qt::LeftButton);
  // The wait names the new day as well, because the page may not be loading yet when it is first
  // asked.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return page.day() == QDate(2024, 3, 6) && !page.loading(); }));
  chooseDay(page, picker_, QDate(2024, 3, 9));
  EXPECT_TRUE(page.showsNoMeal());
  EXPECT_TRUE(page.cards().isEmpty());
  saveScreen(page, QStringLiteral("schoollife_no_meals_390"));
}

TEST_F(SchoolLife, AHeartPostsOneMealReactionUnderTheArticlesCodeAndShowsAtOnce) {
  signIn(member("7", "2", "2", "3"));
  MealPage page(school());
  // Choosing the day before show keeps the first read on 4 March, which the read counts 2 and 3
  // further down rely on.
  page.showDay(QDate(2024, 3, 4));
  page.resize(390, 820);
  page.show();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !page.loading() && page.cards().size() == 1; }));
  MealCard* lunch = page.cards().first();
  const QString code = lunch->articleCode();
  // Hearts are filed under the article's own code. An article without one takes no heart, and the
  // rest of the test would prove nothing.
  ASSERT_FALSE(code.isEmpty());
  EXPECT_EQ(lunch->heartButton()->text(), QStringLiteral("0"));
  QTest::mouseClick(lunch->heartButton(), Qt::LeftButton);
  EXPECT_EQ(lunch->heartButton()->text(), QStringLiteral("1"));  // before any answer
  // The button already counts the tap; hearts() says "mine" only once the reaction itself has
  // arrived in the pool.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return lunch->hearts().mine; }));
  const auto& pool = EMOTION_INTERFACE_INSTANCE().emotionPool();
  ASSERT_EQ(pool.size(), 1);
  EXPECT_EQ(pool.first()->parenttype, QStringLiteral("SCH_MEAL"));
  EXPECT_EQ(pool.first()->parentcode, code);
  EXPECT_EQ(pool.first()->usercode, QStringLiteral("7"));
  EXPECT_EQ(lunch->heartButton()->text(), QStringLiteral("1"));

  // The server files it under the article: the day read again shows it.
  page.showDay(QDate(2024, 3, 4));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !page.loading() && page.reads() == 2; }));
  // The card is taken from the page again after each read, so the checks look at the newly read
  // article and not at an earlier card.
  lunch = page.cards().first();
  ASSERT_EQ(lunch->article()["emotion"].size(), 1u);
  // The same reaction is now both in the article and in the pool. It is matched by its code and
  // counted once, not twice.
  EXPECT_EQ(lunch->hearts().count, 1);

  // A second tap takes the same reaction back.
  QTest::mouseClick(lunch->heartButton(), Qt::LeftButton);
  EXPECT_EQ(lunch->heartButton()->text(), QStringLiteral("0"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !lunch->hearts().mine; }));
  // Taking the heart back changes the existing record to del_yn "Y". No second record is added and
  // none is removed.
  ASSERT_EQ(pool.size(), 1);
  EXPECT_EQ(pool.first()->del_yn, QStringLiteral("Y"));
  page.showDay(QDate(2024, 3, 4));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !page.loading() && page.reads() == 3; }));
  // Read once more, the day shows no heart, so the withdrawal holds beyond the card that was
  // tapped.
  EXPECT_EQ(page.cards().first()->hearts().count, 0);
}

TEST_F(SchoolLife, AMealAdminAddsAPhotoThatShowsAsAThumbnailAndTakesItAway) {
  signIn(member("9", "1", "2", "3"));
  QTemporaryDir pictures;
  const QString photo = pictures.filePath(QStringLiteral("점심.png"));
  QImage image(640, 480, QImage::Format_RGB32);
  image.fill(QColor(0xF5, 0xC2, 0x42));
  ASSERT_TRUE(image.save(photo));
  tixo::platform::FakePicturePicker chooser;
  // The double answers the add button with this file, so no system dialog opens.
  chooser.setStanding(QStringList{photo});
  tixo::platform::setPicturePicker(&chooser);

  // The school's admin flag is off. Member 9 has the photo actions only because her code is in the
  // list.
  MealPage page(school(false, tixo::Json{{"meal_admin_codes", tixo::Json::array({"9"})}}));
  page.showDay(QDate(2024, 3, 4));
  page.resize(390, 820);
  page.show();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !page.loading() && page.cards().size() == 1; }));
  EXPECT_TRUE(page.mealAdmin());
  MealCard* lunch = page.cards().first();
  ASSERT_NE(lunch->addPhotoButton(), nullptr);
  EXPECT_EQ(lunch->removePhotosButton(), nullptr);  // nothing to take away yet
  const int reads = page.reads();
  QTest::mouseClick(lunch->addPhotoButton(), Qt::LeftButton);
  // The card list is checked for being empty before first() is called on it, because the wait also
  // runs while the page is between two readings.
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    return page.reads() > reads && !page.loading() && !page.cards().isEmpty() &&
           page.cards().first()->photoWidgets().size() == 1;
  }));
  lunch = page.cards().first();
  const QString thumb = lunch->photoWidgets().first()->picture().address();
  // Only the fixed part of the address is compared, since the test does not know the code the
  // photo is stored under. The .png ending is checked on its own.
  EXPECT_TRUE(thumb.contains(QStringLiteral("type=meal_thumb&code="))) << thumb.toStdString();
  EXPECT_TRUE(thumb.endsWith(QStringLiteral(".png")));
  // An address alone does not prove that the picture can be fetched. This waits until the widget
  // really shows it.
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    return lunch->photoWidgets().first()->showing() == tixo::widgets::NetworkPictureWidget::Showing::picture;
  }));
  saveScreen(page, QStringLiteral("schoollife_meal_photo_390"));
  // A tap shows the photo itself over the window.
  lunch->showPhoto(0);
  auto* layer = tixo::schoollife::MealPhotoLayer::current();
  ASSERT_NE(layer, nullptr);
  // The layer asks for type=meal, the full picture, where the card used meal_thumb.
  EXPECT_TRUE(layer->picture()->picture().address().contains(QStringLiteral("type=meal&code=")));
  QTest::keyClick(layer, Qt::Key_Escape);
  // The layer goes away through the event loop, so it has to run before current() is checked.
  tixo::test::spinEventLoop();
  EXPECT_EQ(tixo::schoollife::MealPhotoLayer::current(), nullptr);

  // The remove button exists now that the meal has a photo; the same card type had none before.
  ASSERT_NE(lunch->removePhotosButton(), nullptr);
  const int before = page.reads();
  QTest::mouseClick(lunch->removePhotosButton(), Qt::LeftButton);
  // Success is a new read whose card has no photo left, so the removal is seen in what the service
  // answers and not just on the old card.
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    return page.reads() > before && !page.loading() && !page.cards().isEmpty() &&
           page.cards().first()->photoWidgets().isEmpty();
  }));
}

// A picked file that is no picture by its content (a text file named like a
// photo) is left out with a notice; a picture beside it still goes up.
TEST_F(SchoolLife, AFileThatIsNoPictureIsNotAddedAsAMealPhoto) {
  signIn(member("9", "1", "2", "3"));
  QTemporaryDir pictures;
  const QString photo = pictures.filePath(QStringLiteral("점심.png"));
  QImage image(320, 240, QImage::Format_RGB32);
  image.fill(QColor(0x7C, 0xB3, 0x42));
  ASSERT_TRUE(image.save(photo));
  const QString menu = pictures.filePath(QStringLiteral("메뉴.jpg"));
  {
    // The inner block closes the file, so its text is on disk before the picker hands out the
    // path.
    QFile text(menu);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("오늘의 급식: 제육볶음, 미역국\n");
  }
  tixo::platform::FakePicturePicker chooser;
  tixo::platform::setPicturePicker(&chooser);

  MealPage page(school(false, tixo::Json{{"meal_admin_codes", tixo::Json::array({"9"})}}));
  page.showDay(QDate(2024, 3, 4));
  page.resize(390, 820);
  page.show();
  // Notices are placed on this page, where the search below finds them. The provider refers to a
  // local page, so it is emptied again at the end of the test.
  tixo::widgets::setSnackContextProvider([&page] { return &page; });
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !page.loading() && page.cards().size() == 1; }));
  // Collects the texts of the notices on show and removes them, so a later call sees only new
  // ones. deleteLater takes effect in the event loop, which is why it is run before returning.
  const auto notices = [&page] {
    QStringList out;
    for (QLabel* toast : page.findChildren<QLabel*>(QStringLiteral("toastInfo"))) {
      out << toast->text();
      toast->deleteLater();
    }
    tixo::test::spinEventLoop();
    return out;
  };
  const QString refused = QStringLiteral("사진 파일만 올릴 수 있습니다.");

  // The text file alone: nothing goes up, and the card takes taps again.
  chooser.setStanding(QStringList{menu});
  const int reads = page.reads();
  QTest::mouseClick(page.cards().first()->addPhotoButton(), Qt::LeftButton);
  // Each poll clears what it found, so the check for the refusal has to be part of the wait;
  // asking again afterwards would find nothing.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return notices().contains(refused); }));
  // A few more turns of the event loop give an unwanted upload or read the chance to start before
  // the count is compared.
  tixo::test::spinEventLoop(4);
  EXPECT_EQ(page.reads(), reads);
  EXPECT_TRUE(page.cards().first()->photoWidgets().isEmpty());

  // Beside a picture: the picture alone is stored and shown.
  chooser.setStanding(QStringList{menu, photo});
  // The same button is used again, which works only if the card left its busy state after the
  // refusal.
  QTest::mouseClick(page.cards().first()->addPhotoButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    return page.reads() > reads && !page.loading() && !page.cards().isEmpty() &&
           page.cards().first()->photoWidgets().size() == 1;
  }));
  // The one photo ends in .png, so it is the picture and not the text file, which was named .jpg.
  EXPECT_TRUE(
      page.cards().first()->photoWidgets().first()->picture().address().endsWith(QStringLiteral(".png")));
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    return page.cards().first()->photoWidgets().first()->showing() ==
           tixo::widgets::NetworkPictureWidget::Showing::picture;
  }));
  saveScreen(page, QStringLiteral("schoollife_meal_photo_refused_390"));
  tixo::widgets::setSnackContextProvider({});
}

TEST_F(SchoolLife, ComingBackToTheTabShowsTheKeptMealsAtOnceThenTheFreshOnes) {
  signIn(member("7", "2", "2", "3"));
  const QDate monday(2024, 3, 4);
  {
    MealPage first(school());
    first.showDay(monday);
    first.resize(390, 820);
    first.show();
    // Once this read has ended the block destroys the page. What remains for the next one is only
    // what the shared holder kept.
    ASSERT_TRUE(tixo::test::waitUntil([&] { return first.reads() == 1 && !first.loading(); }));
  }
  const auto kept = tixo::schoollife::bufferedMeals(VEKO_INTERFACE_INSTANCE().mealDataBuffer, "3", monday);
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->size(), 1);
  // What the page kept is what shows before the service answers again (a
  // kept meal marked here, to tell it from the fresh one).
  tixo::Json marked = kept->first();
  // The service's own description is 중식, so this text can only come from the kept entry.
  marked["description"] = "보관된 점심";
  // There is one entry per group, so this replaces the one the first page left.
  VEKO_INTERFACE_INSTANCE().setMealDataBuffer(tixo::schoollife::mealBufferEntry("3", monday, {marked}));
  MealPage again(school());
  again.showDay(monday);
  again.resize(390, 820);
  again.show();
  // Nothing is waited for between show() and this check: the kept meal must be there at once,
  // while the read is still under way.
  ASSERT_EQ(again.cards().size(), 1);
  EXPECT_EQ(tixo::valueText(again.cards().first()->article(), "description"), QStringLiteral("보관된 점심"));
  EXPECT_TRUE(again.loading());
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !again.loading(); }));
  // The fresh meal replaces the kept one and is not added beside it, so there is still one card.
  ASSERT_EQ(again.cards().size(), 1);
  EXPECT_EQ(tixo::valueText(again.cards().first()->article(), "description"), QStringLiteral("중식"));
}

}  // namespace
