// Pictures of every schedule screen at 390, 700 and 1000 pixels wide, saved
// under <build>/screens/ for review, with a few checks that nothing is cut.

#include "models/model_group.h"
#include "schedule/calendar_utils.h"
#include "schedule/schedule_item_card.h"
#include "schedule/schedule_list_all_screen.h"
#include "schedule/schedule_list_screen.h"
#include "schedule/schedule_option_dialog.h"
#include "schedule/schedule_sheet.h"
#include "schedule/table_events_calendar.h"
#include "screens_fixture.h"
#include "support/screen_check.h"
#include "support/screen_language.h"
#include "support/screens.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace schedule_screens_test {
namespace {

// The width goes into the names of the pictures taken in these loops, so one width does not
// overwrite another. The language tests use 390 alone.
constexpr int kWidths[] = {390, 700, 1000};

// Adds a named group, a fixed set of schedules and a check for cut labels to the common fixture.
// The tests follow one pattern: size the window, open a screen, let the event loop settle, save a
// picture, check the labels, and close the screen again so that the next width starts from a clean
// stack.
class Render : public ScreensTest {
 protected:
  // The base set-up runs first and the group is added on top of it. The current group is the very
  // object in the list, not a copy.
  void SetUp() override {
    ScreensTest::SetUp();
    holder().userGroups = {std::make_shared<GroupMain>(kGroup, QStringLiteral("타익소 데모중학교"), QString(),
                                                       QString(), false, false)};
    holder().currentGroupInfo = holder().userGroups.first();
  }
  // Undoes SetUp in reverse: the group is taken out of the shared holder before the base is torn
  // down, so it does not carry over into the next test.
  void TearDown() override {
    holder().userGroups.clear();
    holder().currentGroupInfo.reset();
    ScreensTest::TearDown();
  }
  // The stack gets the window's rectangle by hand, and the event loop then runs so that pending
  // layout is done before a picture is taken or a size is read.
  void sizeTo(int width) {
    window->resize(width, 844);
    stack->setGeometry(window->rect());
    tixo::test::spinEventLoop();
  }
  // A set of schedules around now: running, today, soon, later, past.
  QList<VekoSchedulePtr> sample() {
    // The order matters to the callers: the first entry has a place and a description, the first
    // four serve as the major list, the cards at 2 and 4 are marked, and the last has no id. Each
    // call builds new objects, so a text range set on one set does not show up in the next.
    QList<VekoSchedulePtr> out;
    VekoSchedulePtr trip =
        schedule(local(2025, 3, 15, 8, 30), local(2025, 3, 15, 15), QStringLiteral("현장체험학습"), 1);
    trip->location = QStringLiteral("국립과천과학관");
    trip->description = QStringLiteral("도시락과 물을 준비해 주세요. 8시 30분까지 정문에 모입니다.");
    out << trip;
    // Runs from yesterday's date to three days ahead, so it is under way at the fixture's time.
    VekoSchedulePtr week =
        schedule(local(2025, 3, 13, 9), local(2025, 3, 17, 18), QStringLiteral("학부모 상담 주간"), 2);
    week->location = QStringLiteral("2학년 3반 교실");
    out << week;
    out << schedule(local(2025, 3, 14, 11, 20), std::nullopt, QStringLiteral("교무 회의"), 3);
    out << schedule(local(2025, 3, 14, 9), local(2025, 3, 14, 12), QStringLiteral("과학 실험 수업"), 4);
    out << schedule(local(2025, 3, 22, 9), local(2025, 3, 24, 12), QStringLiteral("1학기 중간고사"), 5);
    out << schedule(local(2025, 3, 11, 10), std::nullopt, QStringLiteral("과제 질문"), 6,
                    QStringLiteral("8"));
    // No id: this one stands for a schedule that has not been stored yet.
    VekoSchedulePtr unsaved =
        schedule(local(2025, 3, 18, 18), std::nullopt, QStringLiteral("과제 제출 마감"), std::nullopt);
    unsaved->description = QStringLiteral("국어 독서 감상문");
    out << unsaved;
    return out;
  }
  // The text of every label in the widget that is cut short (elided or
  // wider than its box).
  static QStringList clippedLabels(QWidget* root) {
    QStringList out;
    // Compares the width a label asks for with the width it got. Hidden and empty labels cannot
    // look cut, wrapping ones go on to another line, and rich text is left out of the comparison.
    for (QLabel* l : root->findChildren<QLabel*>()) {
      if (!l->isVisible() || l->wordWrap() || l->text().isEmpty() || l->textFormat() == Qt::RichText)
        continue;
      // One pixel of slack absorbs rounding: a label 100 wide that asks for 101 passes, one that
      // asks for 102 is reported.
      if (l->sizeHint().width() > l->width() + 1) out << l->text();
    }
    return out;
  }
};

TEST_F(Render, EditScreens) {
  for (int width : kWidths) {
    sizeTo(width);
    // An empty title and no id give the editor's new-schedule form; the stored one further down
    // has both.
    VekoSchedulePtr fresh = schedule(local(2025, 3, 14, 10), std::nullopt, QString(), std::nullopt);
    // Started without waiting for its end, because the test has to look at the editor while it is
    // open. The spin lets the screen come up before top is asked for it.
    tixo::detach(tixo::schedule::schedule_screens::editSchedule(fresh), QStringLiteral("edit"));
    tixo::test::spinEventLoop();
    ASSERT_TRUE(top<VekooScheduleEditScreen>());
    saveScreen(window.get(), QStringLiteral("schedule_edit_new_%1").arg(width));
    EXPECT_EQ(clippedLabels(window.get()), QStringList{});
    // The editor must be gone before the next one opens; otherwise top could find this one and the
    // picture would show the wrong form.
    top<VekooScheduleEditScreen>()->closeUnchanged();
    tixo::test::spinEventLoop();

    VekoSchedulePtr stored = sample().first();
    tixo::detach(tixo::schedule::schedule_screens::editSchedule(stored), QStringLiteral("edit"));
    tixo::test::spinEventLoop();
    auto* screen = top<VekooScheduleEditScreen>();
    ASSERT_TRUE(screen);
    saveScreen(window.get(), QStringLiteral("schedule_edit_stored_%1").arg(width));
    EXPECT_EQ(clippedLabels(window.get()), QStringList{});
    screen->closeUnchanged();
    tixo::test::spinEventLoop();
  }
}

TEST_F(Render, ListOfAMessage) {
  ChatMessagePtr m =
      message(QStringLiteral("내일은 현장체험학습이 있습니다. 8시 30분까지 정문으로 오세요.\n"
                             "다음 주 화요일 저녁 6시까지 감상문을 내 주세요."));
  // Built once and shared by all widths. Nothing in the loop changes the schedules themselves: the
  // selection is made on each new screen.
  QList<VekoSchedulePtr> schedules = sample();
  schedules.first()->textRange = VekoSchedule::TextRange{19, 27};
  schedules.last()->textRange = VekoSchedule::TextRange{38, 52};
  for (int width : kWidths) {
    sizeTo(width);
    tixo::schedule::schedule_screens::openScheduleListOfMessage(m, schedules);
    auto* screen = top<VekoScheduleListScreen>();
    ASSERT_TRUE(screen);
    screen->_toggleSelection(1);
    tixo::test::spinEventLoop();
    saveScreen(window.get(), QStringLiteral("schedule_list_%1").arg(width));
    // The end of the list: the past toggle, the note and the message.
    auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("schedule_list_scroll"));
    // The maximum is only right once the list has been laid out, so this comes after the spin
    // above.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    saveScreen(window.get(), QStringLiteral("schedule_list_end_%1").arg(width));
    // A label scrolled out of sight still counts as visible to Qt, so this one check covers the
    // top of the list as well as its end.
    EXPECT_EQ(clippedLabels(window.get()), QStringList{});
    nav->pop();
  }
}

TEST_F(Render, Overview) {
  for (int width : kWidths) {
    sizeTo(width);
    QList<VekoSchedulePtr> all = sample();
    // The major list holds the same objects as the first four of the full list, not copies.
    QList<VekoSchedulePtr> major = all.mid(0, 4);
    // Opened by its route name with named arguments, so the reading of those arguments is
    // exercised too, unlike in tests that construct the screen directly.
    nav->push(tixo::test::screenNamed(tixo::schedule::schedule_screens::kListAllScreen,
                                      {{QStringLiteral("appBarType"), QStringLiteral("grouplist_home")},
                                       {QStringLiteral("majorSchedules"), QVariant::fromValue(major)},
                                       {QStringLiteral("allSchedules"), QVariant::fromValue(all)}}));
    auto* screen = top<VekoScheduleListAllScreen>();
    ASSERT_TRUE(screen);
    tixo::test::spinEventLoop();
    saveScreen(window.get(), QStringLiteral("schedule_overview_%1").arg(width));
    // Switches from the major list to all schedules and unfolds the past ones, which gives the
    // longest form of the screen.
    screen->toggleShowAll();
    screen->toggleFooter();
    saveScreen(window.get(), QStringLiteral("schedule_overview_all_%1").arg(width));
    EXPECT_EQ(clippedLabels(window.get()), QStringList{});
    nav->pop();
    // No lists are passed this time, only a room, which brings up the screen without schedules.
    nav->push(tixo::test::screenNamed(tixo::schedule::schedule_screens::kListAllScreen,
                                      {{QStringLiteral("appBarType"), QStringLiteral("chat_room")},
                                       {QStringLiteral("roomcode"), QStringLiteral("77")}}));
    tixo::test::spinEventLoop();
    saveScreen(window.get(), QStringLiteral("schedule_overview_empty_%1").arg(width));
    nav->pop();
  }
}

TEST_F(Render, Cards) {
  for (int width : kWidths) {
    // The page lives on the stack and owns its cards, so each pass through the loop ends with all
    // of them destroyed.
    QWidget page;
    page.resize(width, 1100);
    page.setAutoFillBackground(true);
    QPalette pal = page.palette();
    pal.setColor(QPalette::Window, QColor(0xFC, 0xFC, 0xFE));
    page.setPalette(pal);
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(0);
    int i = 0;
    for (const VekoSchedulePtr& s : sample()) {
      VekoScheduleItem::Options o;
      o.parentContext = &page;
      o.appBarType = VekoAppBarType::grouplist_home;
      // Focus and selection go to different cards, so each mark can be seen alone. The checks
      // below use the same two indexes and must change together with these.
      o.isFocused = i == 2;
      o.isSelected = i == 4;
      column->addWidget(new VekoScheduleItem(s, o, &page));
      ++i;
    }
    // Takes up the height left over, so the cards keep their own heights and are not spread over
    // the 1100 pixels.
    column->addStretch(1);
    page.show();
    tixo::test::spinEventLoop();
    saveScreen(&page, QStringLiteral("schedule_cards_%1").arg(width));
    // One card a schedule, in order, each with its title and date, the
    // focused and the selected one marked.
    const QList<VekoScheduleItem*> cards = page.findChildren<VekoScheduleItem*>(Qt::FindDirectChildrenOnly);
    // A second, equal set: the cards were built from other objects, so titles are compared by
    // value and position.
    const QList<VekoSchedulePtr> schedules = sample();
    // Has to stop the test on a mismatch, since the loop below indexes both lists with one
    // counter.
    ASSERT_EQ(cards.size(), schedules.size());
    for (int k = 0; k < int(cards.size()); ++k) {
      SCOPED_TRACE(k);
      EXPECT_TRUE(cards[k]->isVisible());
      EXPECT_EQ(cards[k]->titleText(), schedules[k]->title);
      EXPECT_FALSE(cards[k]->dateText().isEmpty());
      EXPECT_EQ(cards[k]->isFocused(), k == 2);
      EXPECT_EQ(cards[k]->isSelected(), k == 4);
      // QRect::bottom is the last row inside the card. A card at y 8 with height 100 has its
      // bottom at 107, and the next one at 108 passes; one starting at 100 would overlap and fail.
      if (k > 0) {
        EXPECT_GE(cards[k]->y(), cards[k - 1]->geometry().bottom());
      }
    }
    EXPECT_EQ(clippedLabels(&page), QStringList{});
    TIXO_EXPECT_ALL_SHOWN(&page, "the schedule cards at " + std::to_string(width));
  }
}

TEST_F(Render, MonthPickerAndDialogs) {
  // A repeated day adds to the list under the same key: the 10th gets three entries and the 20th
  // five, one more than the four markers a day can show.
  auto events = std::make_shared<tixo::schedule::calendar_utils::EventMap>();
  for (int d : {3, 10, 10, 10, 14, 20, 20, 20, 20, 20})
    (*events)[tixo::schedule::calendar_utils::EventDay(local(2025, 3, d))].append(Event(QStringLiteral("x")));
  for (int width : kWidths) {
    sizeTo(width);
    // The window and the events are parameters of the coroutine, not captures. The lambda is a
    // temporary that ends with this statement, while parameters live on in the coroutine's frame
    // until the picker closes.
    auto done = tixo::api::test::start(
        [](QWidget* w, tixo::schedule::calendar_utils::EventMapPtr e) -> QCoro::Task<bool> {
          // The day callback is left empty; the test makes no plain choice of a day and closes the
          // picker with its button.
          co_await showTableEventsCalendar(w, local(2025, 3, 14), e, {});
          co_return true;
        }(window.get(), events));
    tixo::test::spinEventLoop();
    ASSERT_TRUE(currentTableEventsCalendar());
    saveScreen(window.get(), QStringLiteral("schedule_month_picker_%1").arg(width));
    // The long press turns range marking on with the 18th as its start, so the tap on the 21st
    // completes the range. Without it that tap would choose the day and close the picker before
    // the picture.
    currentTableEventsCalendar()->longPressDay(local(2025, 3, 18));
    currentTableEventsCalendar()->tapDay(local(2025, 3, 21));
    saveScreen(window.get(), QStringLiteral("schedule_month_picker_range_%1").arg(width));
    currentTableEventsCalendar()
        ->findChild<VekoNavigationBar*>()
        ->button(QStringLiteral("nav_close"))
        ->click();
    // The picker has to be closed completely before the next width, where
    // currentTableEventsCalendar must return the new one.
    ASSERT_TRUE(tixo::test::waitUntil([&] { return done->done(); }));
  }
  VekoSchedulePtr s = sample().first();
  // The task stays pending until the sheet is answered, so it is started here and its value read
  // at the end.
  auto chosen = tixo::api::test::start(tixo::schedule::schedule_dialogs::chooseOption(
      window.get(), s->title,
      {QStringLiteral("일정 등록하기"), QStringLiteral("장소 복사하기"), QStringLiteral("지도에서 보기"),
       QStringLiteral("내용 공유하기"), QStringLiteral("메시지 보기")},
      QStringLiteral("취소")));
  ASSERT_TRUE(tixo::test::waitUntil(
      [] { return tixo::schedule::schedule_dialogs::currentOptionDialog() != nullptr; }));
  QDialog* sheet = tixo::schedule::schedule_dialogs::currentOptionDialog();
  // Gives the sheet the size its content asks for before it is saved as a picture of its own.
  sheet->adjustSize();
  saveScreen(sheet, QStringLiteral("schedule_action_sheet"));
  sheet->reject();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return chosen->done(); }));
  // A sheet dismissed without a choice answers -1, which cannot be mistaken for the first option
  // at index 0.
  EXPECT_EQ(*chosen->value, -1);
}

// The action sheet shows the fixed texts it is handed in the user's
// language; the answer is still the index of the text chosen.
TEST_F(Render, TheActionSheetReadsInEnglishForAnEnglishUser) {
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("en"), QStringLiteral("US")});
  // A window of its own that hides the fixture's member of the same name within this test.
  auto window = std::make_unique<QWidget>();
  window->resize(390, 820);
  window->show();
  // The texts are handed over in Korean even for an English user; the sheet does the translation,
  // so callers need not.
  auto chosen = tixo::api::test::start(tixo::schedule::schedule_dialogs::chooseOption(
      window.get(), QStringLiteral("과제 질문"),
      {QStringLiteral("장소 복사하기"), QStringLiteral("지도에서 보기")}, QStringLiteral("취소")));
  ASSERT_TRUE(tixo::test::waitUntil(
      [] { return tixo::schedule::schedule_dialogs::currentOptionDialog() != nullptr; }));
  QDialog* sheet = tixo::schedule::schedule_dialogs::currentOptionDialog();
  QStringList shown;
  // The option buttons are named by their index, and the cancel button has a name of its own
  // outside that count.
  for (const char* name : {"option_0", "option_1", "option_cancel"})
    shown << sheet->findChild<QPushButton*>(QString::fromLatin1(name))->text();
  EXPECT_EQ(shown, (QStringList{"Copy Place", "Show on Map", "Cancel"}));
  // The second button answers 1, its place in the list handed over, whatever text it shows.
  sheet->findChild<QPushButton*>(QStringLiteral("option_1"))->click();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return chosen->done(); }));
  EXPECT_EQ(*chosen->value, 1);
}

// The schedule screens at the phone width in English and in Korean: no
// screen shows a text of the other script beside the schedules' own texts,
// the message and the group name. The pictures carry the language before
// their names.
class RenderLanguage : public Render, public ::testing::WithParamInterface<const char*> {
 protected:
  // The locale is set after the base set-up and before a test builds any screen, so the screens'
  // texts are made in the language under test.
  void SetUp() override {
    Render::SetUp();
    language_ = QString::fromLatin1(GetParam());
    tixo::app_locale::set(tixo::AppLocale{
        language_, language_ == QLatin1String("ko") ? QStringLiteral("KR") : QStringLiteral("US")});
    sizeTo(390);
  }
  // The schedules' own texts and the message's lines.
  QStringList data() {
    // Lists what may appear in Korean on an English screen because it is content and not interface
    // text. A new text in sample or in the message is picked up by itself; other content has to be
    // added here.
    QStringList out = tixo::test::heldDataTexts();
    out << QStringLiteral("타익소 데모중학교") << QStringLiteral("김하늘") << room->roomName
        << room->roomMainTitle;
    // Blank entries, such as an unset room title, are dropped because an empty text is contained
    // in every string.
    out.removeAll(QString());
    for (const VekoSchedulePtr& s : sample()) {
      out << s->title;
      if (s->location) out << *s->location;
      if (s->description) out << *s->description;
    }
    // The message goes in line by line, so a line shown apart from the other is still recognised.
    out << kMessage.split(QLatin1Char('\n'));
    // Longest first, so a text contained in another is not taken before it: the title 현장체험학습 is
    // part of the message's first line, and matching it first would leave the rest of that line
    // unexplained.
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return out;
  }
  // The picture is saved before the checks, so it is there to look at when they fail. Both checks
  // are non-fatal, and the test goes on to its next screen.
  void look(QWidget* screen, const QString& name) {
    saveScreen(screen, QStringLiteral("%1_%2_390").arg(language_, name));
    const QStringList wrong =
        tixo::test::otherScriptTexts(tixo::test::readableTexts(screen), language_, data());
    EXPECT_TRUE(wrong.isEmpty()) << name.toStdString() << " in " << language_.toStdString() << " shows:\n"
                                 << wrong.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(clippedLabels(screen), QStringList{}) << name.toStdString();
  }

  // Shared by the tests and data(), so the text put on the screen and the text excused by the
  // check cannot drift apart.
  const QString kMessage = QStringLiteral(
      "내일은 현장체험학습이 있습니다. 8시 30분까지 정문으로 오세요.\n"
      "다음 주 화요일 저녁 6시까지 감상문을 내 주세요.");
  QString language_;
};

TEST_P(RenderLanguage, TheOverviewTheListOfAMessageAndTheEditScreen) {
  QList<VekoSchedulePtr> all = sample();
  nav->push(tixo::test::screenNamed(tixo::schedule::schedule_screens::kListAllScreen,
                                    {{QStringLiteral("appBarType"), QStringLiteral("grouplist_home")},
                                     {QStringLiteral("majorSchedules"), QVariant::fromValue(all.mid(0, 4))},
                                     {QStringLiteral("allSchedules"), QVariant::fromValue(all)}}));
  auto* overview = top<VekoScheduleListAllScreen>();
  ASSERT_TRUE(overview);
  tixo::test::spinEventLoop();
  look(window.get(), QStringLiteral("schedule_overview"));
  // The second look covers texts the first cannot reach, such as the past rows and the footer's
  // other wording.
  overview->toggleShowAll();
  overview->toggleFooter();
  look(window.get(), QStringLiteral("schedule_overview_all"));
  // Each screen is closed before the next opens, because look reads the texts of the whole window.
  nav->pop();

  QList<VekoSchedulePtr> schedules = sample();
  schedules.first()->textRange = VekoSchedule::TextRange{19, 27};
  tixo::schedule::schedule_screens::openScheduleListOfMessage(message(kMessage), schedules);
  auto* list = top<VekoScheduleListScreen>();
  ASSERT_TRUE(list);
  // A selected entry brings the calendar button.
  list->_toggleSelection(1);
  tixo::test::spinEventLoop();
  look(window.get(), QStringLiteral("schedule_list"));
  auto* scroll = list->findChild<QScrollArea*>(QStringLiteral("schedule_list_scroll"));
  // Brings the end of the list into the second picture; the scroll range is known after the spin
  // above.
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  look(window.get(), QStringLiteral("schedule_list_end"));
  nav->pop();

  tixo::detach(tixo::schedule::schedule_screens::editSchedule(sample().first()), QStringLiteral("edit"));
  tixo::test::spinEventLoop();
  auto* edit = top<VekooScheduleEditScreen>();
  ASSERT_TRUE(edit);
  look(window.get(), QStringLiteral("schedule_edit"));
  edit->closeUnchanged();
  tixo::test::spinEventLoop();
}

TEST_P(RenderLanguage, TheCardsAndTheirActionSheet) {
  QWidget page;
  page.resize(390, 1100);
  auto* column = new QVBoxLayout(&page);
  VekoScheduleItem* withPlace = nullptr;
  for (const VekoSchedulePtr& s : sample()) {
    VekoScheduleItem::Options o;
    o.parentContext = &page;
    o.appBarType = VekoAppBarType::grouplist_home;
    auto* card = new VekoScheduleItem(s, o, &page);
    // Keeps the first card whose schedule has a place, since the sheet opened below is the one for
    // a location.
    if (!withPlace && s->location) withPlace = card;
    column->addWidget(card);
  }
  page.show();
  tixo::test::spinEventLoop();
  look(&page, QStringLiteral("schedule_cards"));
  ASSERT_NE(withPlace, nullptr);
  // The sheet waits for an answer, so its task is detached and the test goes on to look at it
  // while it is open.
  tixo::detach(withPlace->showLocationActionSheet(), QStringLiteral("sheet"));
  ASSERT_TRUE(tixo::test::waitUntil(
      [] { return tixo::schedule::schedule_dialogs::currentOptionDialog() != nullptr; }));
  QDialog* sheet = tixo::schedule::schedule_dialogs::currentOptionDialog();
  look(sheet, QStringLiteral("schedule_action_sheet"));
  sheet->reject();
  // Waits until the sheet is gone, because the page and the card that opened it are destroyed when
  // the test returns.
  ASSERT_TRUE(tixo::test::waitUntil(
      [] { return tixo::schedule::schedule_dialogs::currentOptionDialog() == nullptr; }));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, RenderLanguage, ::testing::Values("en", "ko"),
                         [](const ::testing::TestParamInfo<const char*>& language) {
                           // The language becomes the end of the test's name, as in
                           // TheCardsAndTheirActionSheet/en. GoogleTest takes only letters, digits
                           // and underscores there, so a value such as en-US would need converting
                           // first.
                           return std::string(language.param);
                         });

}  // namespace
}  // namespace schedule_screens_test
