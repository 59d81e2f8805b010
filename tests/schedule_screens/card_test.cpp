// The schedule card: its origin row, buttons, look, tag refresh, gestures
// and the action sheet.

#include "models/model_group.h"
#include "schedule/schedule_item_card.h"
#include "schedule/schedule_notice.h"
#include "schedule/schedule_option_dialog.h"
#include "screens_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace schedule_screens_test {
namespace {

// Cards are built straight on the fixture's window, without a list screen around them. The group
// put into the holder gives the origin row its group name, and the callbacks in the options stand
// in for the host.
class Card : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    holder().userGroups = {std::make_shared<GroupMain>(kGroup, QStringLiteral("타익소 중학교"), QString(),
                                                       QString(), false, false)};
  }
  void TearDown() override {
    // A sheet still open belongs to a card action that is waiting for it, so it is closed before
    // the window goes.
    if (QDialog* d = tixo::schedule::schedule_dialogs::currentOptionDialog()) d->reject();
    holder().userGroups.clear();
    ScreensTest::TearDown();
  }
  // The options come by value, so a test can change its own copy and build another card from it.
  // The parent context is always replaced by the fixture's window. The caller owns the card, which
  // must go before the window that is its Qt parent; a local in the test body does.
  std::unique_ptr<VekoScheduleItem> card(VekoSchedulePtr s, VekoScheduleItem::Options o = {}) {
    o.parentContext = window.get();
    auto c = std::make_unique<VekoScheduleItem>(std::move(s), std::move(o), window.get());
    // The height is asked for through QWidget, where the method is public, whatever access the
    // card gives it. The size is set by hand for a phone-like width.
    c->resize(390, static_cast<QWidget*>(c.get())->heightForWidth(390));
    c->show();
    return c;
  }
};

TEST_F(Card, OriginRowByTheHostsBar) {
  VekoSchedulePtr s = schedule(local(2025, 3, 15, 9));
  VekoScheduleItem::Options o;
  o.appBarType = VekoAppBarType::grouplist_home;
  // Each card here is a temporary that is gone at the end of its statement. The same schedule
  // reads differently by bar alone: group and room on the group's home, the room in the chat list,
  // nothing inside the room itself.
  EXPECT_EQ(card(s, o)->originText(), QStringLiteral("타익소 중학교 | 2학년 3반"));
  o.appBarType = VekoAppBarType::chatList;
  EXPECT_EQ(card(s, o)->originText(), QStringLiteral("2학년 3반"));
  o.appBarType = VekoAppBarType::chat_room;
  EXPECT_EQ(card(s, o)->originText(), QString());
}

TEST_F(Card, ButtonsTagAndLook) {
  auto own = card(schedule(local(2025, 3, 16, 9)));
  EXPECT_TRUE(own->hasEditButton());
  // The fixture's day is 14 March, so a start on the 16th is two days off.
  EXPECT_EQ(own->shownTag()->text, QStringLiteral("D-2"));
  EXPECT_EQ(own->dateText(), QStringLiteral("날짜: 3월 16일 오전 9시"));
  // The last argument is the owner's code. With "8" in place of the user's own the edit button is
  // gone.
  auto others =
      card(schedule(local(2025, 3, 16, 9), std::nullopt, QStringLiteral("회의"), 2, QStringLiteral("8")));
  EXPECT_FALSE(others->hasEditButton());
  VekoScheduleItem::Options selected;
  selected.isSelected = true;
  auto chosen = card(schedule(local(2025, 3, 16, 9)), selected);
  // The check mark takes the place of both the tag and the edit button, even on the user's own
  // schedule.
  EXPECT_TRUE(chosen->showsCheckMark());
  EXPECT_FALSE(chosen->shownTag());
  EXPECT_FALSE(chosen->hasEditButton());

  auto past = card(schedule(local(2025, 3, 13, 9)));
  EXPECT_EQ(past->contentOpacity(), 0.5);
  // No id means the schedule was never stored, and the red border shows it.
  auto unsaved = card(schedule(local(2025, 3, 16, 9), std::nullopt, QStringLiteral("미저장"), std::nullopt));
  EXPECT_EQ(unsaved->borderColor(), QColor(Qt::red));
  VekoScheduleItem::Options focused;
  focused.isFocused = true;
  // 15:00 on the fixture's own day is still to come, so this card shows today's border rather than
  // the faded look of a past one.
  auto today = card(schedule(local(2025, 3, 14, 15)), focused);
  EXPECT_EQ(today->borderWidth(), 2);
  EXPECT_EQ(today->borderColor(), QColor::fromRgba(0xFF1E88E5u));
  // The tint of a coming schedule fades with the days to its start.
  auto soon = card(schedule(local(2025, 3, 15, 9)));
  auto later = card(schedule(local(2025, 3, 30, 9)));
  EXPECT_GT(soon->tintColor().alphaF(), later->tintColor().alphaF());
  // Sixteen days ahead the tint is down to about 0.05, faint but still there.
  EXPECT_NEAR(later->tintColor().alphaF(), 0.05, 0.01);
}

TEST_F(Card, TodaysTagFollowsTheMinute) {
  // The clock stands at 10:00:00, so 1:30:30 is left and the seconds are dropped from the tag.
  // After 61 seconds 1:29:29 is left, which reads as 29 minutes.
  auto c = card(schedule(local(2025, 3, 14, 11, 30, 30)));
  EXPECT_TRUE(c->isTicking());
  EXPECT_EQ(c->shownTag()->text, QStringLiteral("1 시간 30분 전"));
  clock_.advance(61s);
  EXPECT_EQ(c->shownTag()->text, QStringLiteral("1 시간 29분 전"));
  // A card for tomorrow counts in days and needs no minute timer.
  EXPECT_FALSE(card(schedule(local(2025, 3, 15, 9)))->isTicking());
}

TEST_F(Card, ActionSheetEntriesByWhatTheScheduleHas) {
  VekoSchedulePtr bare = schedule(local(2025, 3, 16, 9));
  // Registering, sharing and going to the message all hang on the parent code, so without it and
  // without a place the sheet is empty. A place adds copying and the map, with or without the
  // parent code.
  bare->parentCode.reset();
  EXPECT_TRUE(card(bare)->actionSheetLabels().isEmpty());
  bare->location = QStringLiteral("도서관");
  EXPECT_EQ(card(bare)->actionSheetLabels(), (QStringList{"장소 복사하기", "지도에서 보기"}));
  VekoSchedulePtr full = schedule(local(2025, 3, 16, 9));
  full->location = QStringLiteral("도서관");
  // The order matters to the tests that click by index: the place entries sit between registering
  // and sharing.
  EXPECT_EQ(card(full)->actionSheetLabels(),
            (QStringList{"일정 등록하기", "장소 복사하기", "지도에서 보기", "내용 공유하기", "메시지 보기"}));
}

TEST_F(Card, OnTheDesktopATapDoesNothingAndARightClickOpensTheSheet) {
  int selections = 0;
  VekoScheduleItem::Options o;
  o.onSelected = [&](bool) { ++selections; };
  auto c = card(schedule(local(2025, 3, 16, 9)), o);
  QTest::mouseClick(c.get(), Qt::LeftButton, {}, QPoint(60, 30));
  // Lets anything the click may have queued run before the two checks that nothing happened.
  tixo::test::spinEventLoop();
  EXPECT_EQ(selections, 0);
  EXPECT_FALSE(tixo::schedule::schedule_dialogs::currentOptionDialog());
  // The context-menu event is made by hand and sent straight to the card, with the position in
  // both card and global coordinates.
  QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(60, 30), c->mapToGlobal(QPoint(60, 30)));
  QCoreApplication::sendEvent(c.get(), &right);
  ASSERT_TRUE(tixo::test::waitUntil(
      [] { return tixo::schedule::schedule_dialogs::currentOptionDialog() != nullptr; }));
  QDialog* sheet = tixo::schedule::schedule_dialogs::currentOptionDialog();
  EXPECT_TRUE(sheet->findChild<QPushButton*>(QStringLiteral("option_cancel")));
  // "내용 공유하기": the share text goes to the system (the clipboard here).
  sheet->findChild<QPushButton*>(QStringLiteral("option_1"))->click();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !launcher.shared.isEmpty(); }));
  // The text is the title, an empty line and the date row as the card shows it.
  EXPECT_EQ(launcher.shared.first(), QStringLiteral("회의\n\n날짜: 3월 16일 오전 9시"));
}

// The sheet reads in the user's language, and an entry does what it is for
// whatever it reads: "copy the place" copies and says so in that language.
TEST_F(Card, TheSheetAndItsNoticeSpeakTheUsersLanguage) {
  struct Case {
    const char* language;
    QStringList shown;
    QString notice;
  };
  const Case cases[] = {
      {"ko", {"장소 복사하기", "지도에서 보기"}, QStringLiteral("도서관 장소를 복사했습니다.")},
      {"en", {"Copy Place", "Show on Map"}, QStringLiteral("Copied the place: 도서관")},
  };
  for (const Case& c : cases) {
    // The language is set before the card and its sheet are made, so that both are built in it.
    tixo::app_locale::set(tixo::AppLocale{QString::fromLatin1(c.language), QString()});
    // Notices of the pass before would otherwise end the wait further down at once.
    tixo::schedule::schedule_notice::clearShown();
    VekoSchedulePtr s = schedule(local(2025, 3, 16, 9));
    // Without a parent code the sheet holds just the two place entries, which makes option_0 the
    // copy entry in both languages.
    s->parentCode.reset();
    s->location = QStringLiteral("도서관");
    auto shown = card(s);
    QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(60, 30), shown->mapToGlobal(QPoint(60, 30)));
    QCoreApplication::sendEvent(shown.get(), &right);
    ASSERT_TRUE(tixo::test::waitUntil(
        [] { return tixo::schedule::schedule_dialogs::currentOptionDialog() != nullptr; }));
    QDialog* sheet = tixo::schedule::schedule_dialogs::currentOptionDialog();
    QStringList texts;
    for (int i = 0; i < c.shown.size(); ++i) {
      auto* option = sheet->findChild<QPushButton*>(QStringLiteral("option_%1").arg(i));
      // Stops the test before a missing button is used, and names the language and index that
      // failed.
      ASSERT_NE(option, nullptr) << c.language << " " << i;
      texts << option->text();
    }
    EXPECT_EQ(texts, c.shown) << c.language;
    sheet->findChild<QPushButton*>(QStringLiteral("option_0"))->click();
    ASSERT_TRUE(tixo::test::waitUntil([] {
      return !tixo::schedule::schedule_notice::shownTexts().isEmpty();
    })) << c.language;
    EXPECT_EQ(tixo::schedule::schedule_notice::shownTexts(), QStringList{c.notice}) << c.language;
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("도서관")) << c.language;
    // The old sheet must be gone before the next pass, whose wait for a sheet would otherwise find
    // this one.
    ASSERT_TRUE(tixo::test::waitUntil(
        [] { return tixo::schedule::schedule_dialogs::currentOptionDialog() == nullptr; }));
  }
}

TEST_F(Card, OnPhonesATapSelects) {
  qputenv("TIXO_PLATFORM", "android");
  QList<bool> reported;
  VekoScheduleItem::Options o;
  o.onSelected = [&](bool v) { reported << v; };
  auto c = card(schedule(local(2025, 3, 16, 9)), o);
  QTest::mouseClick(c.get(), Qt::LeftButton, {}, QPoint(60, 30));
  // Checked right after the click with no event loop between, so the card reports during the click
  // itself, and once.
  EXPECT_EQ(reported, QList<bool>{true});
  EXPECT_TRUE(c->showsCheckMark());
}

TEST_F(Card, GoingToTheMessageInItsOpenRoom) {
  FakeOpenRoom openRoom(kRoom);
  // The hook refers to a local room, so it is good only while this test body runs.
  tixo::schedule::schedule_room::hooks().openRoom = [&] { return &openRoom; };
  int closed = 0;
  VekoScheduleItem::Options o;
  o.closeHost = [&] { ++closed; };
  auto c = card(schedule(local(2025, 3, 16, 9)), o);
  QCoro::waitFor(c->goToMessage());
  tixo::test::spinEventLoop();
  // "101" is the code of the message the schedule came from. The room scrolls to it and the host
  // is asked to close once.
  EXPECT_EQ(openRoom.scrolledTo, QStringList{"101"});
  EXPECT_EQ(closed, 1);
}

TEST_F(Card, AnEditLandsInTheHostsRecord) {
  http.setResponder("/updateschedule", [](const RecordedRequest& r) { return storedAnswer(r, 1); });
  VekoSchedulePtr s = schedule(local(2025, 3, 16, 9));
  int edited = 0;
  VekoScheduleItem::Options o;
  o.onEdited = [&] { ++edited; };
  auto c = card(s, o);
  // The edit ends when the editor closes, which the lines below bring about, so it cannot be
  // waited for here.
  tixo::detach(c->_editSchedule(), QStringLiteral("edit"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return top<VekooScheduleEditScreen>() != nullptr; }));
  top<VekooScheduleEditScreen>()->titleField()->setPlainText(QStringLiteral("바뀐 회의"));
  tixo::detach(top<VekooScheduleEditScreen>()->_submit(), QStringLiteral("save"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return edited == 1; }));
  // The host and the card share one schedule object; the save writes into it, so the host's
  // pointer sees the new title without being handed a new record.
  EXPECT_EQ(s->title, QStringLiteral("바뀐 회의"));
  EXPECT_EQ(c->titleText(), QStringLiteral("바뀐 회의"));
}

}  // namespace
}  // namespace schedule_screens_test
