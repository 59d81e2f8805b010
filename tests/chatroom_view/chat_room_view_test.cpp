// The room screen over its state, on the offscreen platform against the
// state's fakes: the bottom area of notice-only rooms, dropped files, the
// prompt chip, the clear button and the stored draft, the reply bar, the
// scroll-to-bottom button, the position kept while older messages load, and
// the ways to screens that land later. Each screen is saved at 390, 700
// and 1000 pixels wide into "screens/" beside the test program.

#include "chat_room_fixture.h"

#include "bubble/bubble_layout.h"
#include "bubble/bubble_schedule.h"
#include "chatroom/chat_room_list_view.h"
#include "chatroom/chat_room_view.h"
#include "chatroom/chat_room_view_bars.h"
#include "chatroom/chat_room_view_sheets.h"
#include "chatroom/room_notice_list.h"
#include "chatroom/room_settings_page.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/preferences.h"
#include "foundation/preferences_store.h"
#include "foundation/settings.h"
#include "profile/bottom_sheet.h"
#include "profile/profile_install.h"
#include "profile/profile_routes.h"
#include "schedule/schedule_screens.h"
#include "support/screens.h"
#include "widgets/chatlist_routes.h"
#include "widgets/veko_nav_bar.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace chatroom_test {
namespace {

using tixo::chatroom::VekoChatInterface;

// Holds one room screen at a time in view and drives it with real Qt events. Time moves by
// advance(), which steps the room's clock by a given amount, or by settle(), which waits until a
// condition holds and returns false if it does not. Network waits need settle(), because the fake
// server answers in real time.
class ChatRoomView : public ChatRoomTest {
 protected:
  // The base fixture goes first, since the answers are registered on what it prepares. The upload
  // counter sits in a shared_ptr because the responder outlives this function. The first upload is
  // answered with stored_0, the next with stored_1, so two uploads in one test never share a
  // stored name.
  void SetUp() override {
    ChatRoomTest::SetUp();
    answerStores(700);
    auto next = std::make_shared<int>(0);
    http.setResponder("/upload_multiple_content", [next](const RecordedRequest&) {
      return FakeAnswer::json("[{\"filename\":\"stored_" + QByteArray::number((*next)++) + "\"}]");
    });
  }
  // The screen goes first, while the fakes it talks to still stand, and the event loop then runs
  // what its destruction left posted. DEBUGFLAG is global and one test turns it on, so it is put
  // back here, where a failed assertion in that test cannot skip it.
  void TearDown() override {
    view.reset();
    tixo::test::spinEventLoop();
    DEBUGFLAG = false;
    ChatRoomTest::TearDown();
  }

  // Returns once the first load has completed, so callers start from a settled list. The reference
  // is valid until view is reset or replaced. The new screen is built before the assignment drops
  // the old one, so a test that opens a second room resets view first and keeps the two from
  // living side by side.
  VekoChatInterface& openScreen(VekoChatDataPtr chat, int width = 390) {
    VekoChatInterfaceState::Args args;
    args.chatData = std::move(chat);
    args.roomType = VEKOROOMTYPE::public_;
    view = std::make_unique<VekoChatInterface>(std::move(args));
    view->resize(width, kHeight);
    view->show();
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
    // stand in a function that returns a reference.
    EXPECT_TRUE(settleFirstLoad());
    advance(400ms);
    return *view;
  }
  // Leaves the screen 390 wide whatever width it was opened with, so clicks and geometry checks
  // after a save run at the narrow layout. The pictures are written and not compared with
  // anything. The name "talk" gives room_talk_390.png, room_talk_700.png and room_talk_1000.png.
  void saveWidths(const QString& name) {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
    QDir().mkpath(dir);
    for (int width : {390, 700, 1000}) {
      view->resize(width, kHeight);
      // Lets the new width reach the layout before the picture is taken.
      advance(20ms);
      view->grab().save(dir + QStringLiteral("room_%1_%2.png").arg(name).arg(width));
    }
    view->resize(390, kHeight);
    advance(20ms);
  }
  // The first load's completion: it is scheduled when the room's answer
  // has come in (real time, however long the machine takes) and runs its
  // delay later on the room's clock, which each step gives its own time.
  bool settleFirstLoad() {
    // Two waits, because the completion is first scheduled and then runs after a delay. The second
    // half of the condition covers a completion that has already run by the time this is called;
    // without it the first wait could miss it.
    if (!settle([&] {
          return view->state()->completeInitCount() > 0 || !view->state()->isWaitingCompleteInit();
        }))
      return false;
    return settle([&] { return !view->state()->isWaitingCompleteInit(); });
  }
  QString inputText() const { return view->inputBar()->field()->toPlainText(); }
  // Sends one key press for each UTF-16 unit, with the character as the event's text and no real
  // key code, so Hangul goes in without an input method. A character outside the basic plane would
  // be split into two halves, so the emoji test sends its own events.
  void type(const QString& text) {
    tixo::chatroom::ChatInputField* field = view->inputBar()->field();
    field->setFocus();
    for (const QChar ch : text) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
      QCoreApplication::sendEvent(field, &press);
    }
    advance(10ms);
  }

  static constexpr int kHeight = 820;
  // Owns the screen. References and widget pointers taken from it die with reset().
  std::unique_ptr<VekoChatInterface> view;
};

TEST_F(ChatRoomView, ARoomOfTalkWithItsHeaderListAndInput) {
  poolMessages(40);
  const VekoChatDataPtr chat = makeRoom();
  VekoChatInterface& room = openScreen(chat);
  ASSERT_NE(room.header(), nullptr);
  EXPECT_EQ(room.header()->type(), VekoAppBarType::chat_room);
  EXPECT_TRUE(room.inputBar()->isVisible());
  EXPECT_FALSE(room.teacherNoticeStrip()->isVisible());
  EXPECT_FALSE(room.noticeOnlyStrip()->isVisible());
  // Row 0 is the newest message, so the room opens at its latest talk and higher rows lie further
  // back.
  EXPECT_EQ(room.list()->visibleItems().first().index, 0);
  EXPECT_EQ(room.inputBar()->field()->placeholderText(), QStringLiteral("바른 말, 고운 말"));
  saveWidths(QStringLiteral("talk"));
  // Scrolled to the top: the welcome block names the group.
  room.list()->jumpToIndex(int(room.state()->messages().size()), 0);
  advance(20ms);
  saveWidths(QStringLiteral("welcome"));
}

// Runs the same check for both roles in one test. userType is set before the room is made and
// opened, so the screen is built for that role from the start.
TEST_F(ChatRoomView, NoticeOnlyRoomsGiveMembersTheCommentAndTeachersTheInputToo) {
  for (const bool teacher : {false, true}) {
    me->userType = teacher ? QStringLiteral("1") : QStringLiteral("2");
    const VekoChatDataPtr chat = makeRoom(teacher ? QStringLiteral("901") : kRoom);
    // Switched off before the screen exists, so this covers the first build. The change while the
    // room is open is covered by the settings page test.
    chat->roomInfo()->allowChat = false;
    VekoChatInterface& room = openScreen(chat);
    if (teacher) {
      EXPECT_TRUE(room.teacherNoticeStrip()->isVisible());
      // The teacher's strip is the lower one, 36 against 48, as it shares the bottom area with the
      // input bar, while the member's strip takes the input's place.
      EXPECT_EQ(room.teacherNoticeStrip()->height(), 36);
      EXPECT_FALSE(room.noticeOnlyStrip()->isVisible());
      EXPECT_TRUE(room.inputBar()->isVisible());
      EXPECT_EQ(room.teacherNoticeStrip()->comment(),
                QStringLiteral("공지 전용방: 이 방은 운영진만 메시지를 보낼 수 있습니다."));
    } else {
      EXPECT_TRUE(room.noticeOnlyStrip()->isVisible());
      EXPECT_EQ(room.noticeOnlyStrip()->height(), 48);
      EXPECT_FALSE(room.teacherNoticeStrip()->isVisible());
      EXPECT_FALSE(room.inputBar()->isVisible());
      EXPECT_EQ(room.noticeOnlyStrip()->comment(),
                QStringLiteral("공지 전용방: 이 방은 메시지를 보낼 수 없습니다."));
    }
    saveWidths(teacher ? QStringLiteral("notice_teacher") : QStringLiteral("notice_member"));
    // Ends this round's screen before the next one is built, and with it the room reference above.
    view.reset();
    advance(20ms);
  }
}

TEST_F(ChatRoomView, DroppingTwoFilesOfWhichOneVanishedSendsOneAndLogsTheMissingOne) {
  // The missing file is looked for in the debug reports, so reporting is turned on and earlier
  // lines are dropped before the room opens.
  DEBUGFLAG = true;
  debugReportsNotifier().clear();
  VekoChatInterface& room = openScreen(makeRoom());
  QTemporaryDir dir;
  const QString kept = dir.filePath(QStringLiteral("가정통신문.txt"));
  {
    // The inner block closes the file at its end, so the text is on disk before the drop reads it.
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("준비물: 실내화\n");
  }
  // A path that is never created stands for the file that vanished between the drag and the drop.
  const QString gone = dir.filePath(QStringLiteral("지워진파일.txt"));
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(kept), QUrl::fromLocalFile(gone)});
  // The events go straight to the room, since the offscreen platform runs no drag of its own. A
  // widget has to accept the enter event before Qt would offer it a drop, so that is checked
  // first. Both events borrow mime, which must outlive them.
  QDragEnterEvent enter(QPoint(100, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&room, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(100, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&room, &drop);
  // The message store is the last request waited for, so the upload can be counted without a wait
  // of its own.
  ASSERT_TRUE(settle([&] { return requestsTo("/setchatonly").size() == 1; }));
  ASSERT_EQ(requestsTo("/upload_multiple_content").size(), 1);
  EXPECT_TRUE(requestsTo("/upload_multiple_content").first().readBody().contains("가정통신문"));
  EXPECT_FALSE(
      debugReportsNotifier().lines().filter(QStringLiteral("파일이 존재하지 않습니다: ") + gone).isEmpty())
      << debugReportsNotifier().lines().join(u'\n').toStdString();
  // A wrong second send would come later than the first, so the test gives it time to start before
  // counting the stores again.
  advance(300ms);
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());  // a second store would be under way or in
  EXPECT_EQ(requestsTo("/setchatonly").size(), 1);
}

// The own room is the one whose member list holds just the user. The same "@" in a group room must
// not bring the chip, and in the own room it goes as soon as the text is more than the sign alone:
// "@" shows it, "@a" hides it.
TEST_F(ChatRoomView, AnAtSignAloneInTheOwnRoomShowsThePromptChip) {
  VekoChatInterface& own = openScreen(makeRoom(QStringLiteral("902"), QStringLiteral("1"), {kMe}));
  type(QStringLiteral("@"));
  EXPECT_TRUE(own.promptButton()->isVisible());
  saveWidths(QStringLiteral("prompt"));
  type(QStringLiteral("a"));
  EXPECT_FALSE(own.promptButton()->isVisible());
  // own refers to the screen that ends here and must not be used below.
  view.reset();
  advance(20ms);
  VekoChatInterface& group = openScreen(makeRoom(QStringLiteral("903")));
  type(QStringLiteral("@"));
  EXPECT_FALSE(group.promptButton()->isVisible());
}

TEST_F(ChatRoomView, TheClearButtonEmptiesTheFieldAndTheStoredDraft) {
  // The draft is kept in the preferences, so they have to be loaded before anything is typed.
  ASSERT_TRUE(settle([] { return holder().prefs != nullptr; }));
  // Reads the store anew on each call, so every check sees what is saved at that moment and not
  // what the field shows. The draft is filed under the group and the room together.
  const auto draft = [] {
    return tixo::foundation::lib_veko_data_shared_preference::getVekoPreferString(
        QStringLiteral("recent_input"), kGroup, kRoom);
  };
  const VekoChatDataPtr chat = makeRoom();
  VekoChatInterface& room = openScreen(chat);
  type(QStringLiteral("보내지 않은 글"));
  EXPECT_EQ(inputText(), QStringLiteral("보내지 않은 글"));
  EXPECT_EQ(draft(), QStringLiteral("보내지 않은 글"));
  EXPECT_TRUE(room.inputBar()->clearButton()->isVisible());
  saveWidths(QStringLiteral("draft"));
  QTest::mouseClick(room.inputBar()->clearButton(), Qt::LeftButton);
  advance(10ms);
  EXPECT_EQ(inputText(), QString());
  EXPECT_EQ(draft(), QString());
  EXPECT_FALSE(room.inputBar()->clearButton()->isVisible());
  // Opened again, the room shows an empty input.
  view.reset();
  advance(20ms);
  // The same chat data is used again, so the check covers both places a draft could come back
  // from: the store and the data the room was opened with.
  openScreen(chat);
  EXPECT_EQ(inputText(), QString());
}

TEST_F(ChatRoomView, TheReplyBarNamesOneOwnMessageAndClosingItKeepsTheText) {
  holder().messagePool.append(
      message(QStringLiteral("1"), QStringLiteral("8"), QStringLiteral("내일 준비물 알려주세요")));
  holder().messagePool.append(
      message(QStringLiteral("2"), kMe, QStringLiteral("실내화와 물병입니다.\n잊지 마세요!")));
  VekoChatInterface& room = openScreen(makeRoom());
  // Position 0 is the newest message, here the user's own with code 2. Position 1 is the other
  // member's.
  const ChatMessagePtr own = room.state()->messages().at(0);
  room.onReplyEvent(own);
  advance(10ms);
  ASSERT_TRUE(room.replyStrip()->isVisible());
  EXPECT_EQ(room.replyStrip()->senderLine(), QStringLiteral("내가 보낸 메시지"));
  // The strip is a single line, so the line break in the message is shown as a space.
  EXPECT_EQ(room.replyStrip()->text(), QStringLiteral("실내화와 물병입니다. 잊지 마세요!"));
  EXPECT_TRUE(room.inputBar()->isVisible());
  saveWidths(QStringLiteral("reply_own"));
  // A second reply while one is open replaces the target without closing the bar first.
  room.onReplyEvent(room.state()->messages().at(1));
  advance(10ms);
  EXPECT_EQ(room.replyStrip()->senderLine(), QStringLiteral("박하나 에게 답장하기."));
  type(QStringLiteral("네"));
  saveWidths(QStringLiteral("reply_other"));
  // The closing cross is an area within the strip and not a widget of its own, so the click goes
  // to the strip at the centre of that area.
  QTest::mouseClick(room.replyStrip(), Qt::LeftButton, Qt::NoModifier,
                    room.replyStrip()->closeRect().center().toPoint());
  advance(10ms);
  EXPECT_FALSE(room.replyStrip()->isVisible());
  // Both are checked, since a strip that is merely hidden would still send the next message as a
  // reply.
  EXPECT_FALSE(room.state()->isReplyMode());
  EXPECT_EQ(inputText(), QStringLiteral("네"));
}

TEST_F(ChatRoomView, ScrollingAwayFromTheNewestTenShowsTheScrollButtonAndItBringsThemBack) {
  poolMessages(80);
  VekoChatInterface& room = openScreen(makeRoom());
  EXPECT_FALSE(room.scrollToBottomButton()->isVisible());
  room.list()->scrollByPixels(3000);
  advance(20ms);
  // Makes sure the scroll went past the tenth row. With fewer rows passed, the button check below
  // would say nothing.
  ASSERT_GT(room.list()->visibleItems().first().index, 10);
  EXPECT_TRUE(room.scrollToBottomButton()->isVisible());
  saveWidths(QStringLiteral("scrolled_back"));
  QTest::mouseClick(room.scrollToBottomButton(), Qt::LeftButton);
  // Gives the way back to row 0 time to finish before the position is read.
  advance(600ms);
  EXPECT_EQ(room.list()->visibleItems().first().index, 0);
  EXPECT_FALSE(room.scrollToBottomButton()->isVisible());
}

// Rows are counted from the newest message, so older ones are added behind the last index. Row 40
// must therefore stay the same message at the same rectangle while the list grows from 500 to 700.
TEST_F(ChatRoomView, TheListKeepsItsPlaceWhenOlderMessagesLoadAbove) {
  // More than the first load holds: the rest arrive with the completion.
  poolMessages(700);
  const VekoChatDataPtr chat = makeRoom(
      kRoom, QStringLiteral("0"), {kMe, QStringLiteral("8"), QStringLiteral("9")}, QStringLiteral("700"));
  // Built by hand because openScreen() returns after the completion, and this test has to act
  // before it.
  VekoChatInterfaceState::Args args;
  args.chatData = chat;
  args.roomType = VEKOROOMTYPE::public_;
  view = std::make_unique<VekoChatInterface>(std::move(args));
  view->resize(390, kHeight);
  view->show();
  advance(20ms);
  // If the completion had already run, all messages would be in and the later comparison would
  // prove nothing.
  ASSERT_TRUE(view->state()->isWaitingCompleteInit());
  ASSERT_EQ(view->state()->messages().size(), 500);
  view->list()->jumpToIndex(40, 0.5);
  advance(10ms);
  // Kept as a pointer, so the later check asks for the very same message object and not for one
  // with equal text.
  const ChatMessagePtr anchor = view->state()->messages().at(40);
  const QRectF before = view->list()->rowRect(40);
  ASSERT_TRUE(settleFirstLoad());
  advance(50ms);
  ASSERT_EQ(view->state()->messages().size(), 700);
  EXPECT_EQ(view->state()->messages().at(40), anchor);
  // Compares the exact rectangle, so even a shift of one pixel counts as a jump.
  EXPECT_EQ(view->list()->rowRect(40), before);
}

TEST_F(ChatRoomView, HeaderActionsOpenTheirScreensByName) {
  poolMessages(5);
  VekoChatInterface& room = openScreen(makeRoom());
  // The screens are not built here. The fixture's navigator keeps the route's name and arguments,
  // and these are what is checked.
  room.onTapTitleEvent();
  EXPECT_EQ(navigator.current().name, QStringLiteral("VekoChatMemberList"));
  room.onSettingEvent();
  EXPECT_EQ(navigator.current().name, QStringLiteral("ChatInterfaceSettingPage"));
  // The sender's own profile page, with the room and its group.
  room.onProfileTap(room.state()->messages().at(0));
  EXPECT_EQ(navigator.current().name, QStringLiteral("VekoProfileView"));
  const auto profile = tixo::shell::readArgs<tixo::routes::ProfileViewArgs>(navigator.current().args);
  // The arguments are empty when they are not of the asked type, so this must hold before they are
  // read.
  ASSERT_TRUE(profile);
  ASSERT_NE(profile->user, nullptr);
  EXPECT_EQ(profile->user->userCode, room.state()->messages().at(0)->usercode);
  EXPECT_EQ(profile->room, room.state()->room());
  EXPECT_EQ(profile->profileType, ProfileItemWidgetType::group_userprofile);
  // The invitation is not offered to a member of a public room.
  ASSERT_NE(room.header(), nullptr);
  // The header gives a null pointer for an action it does not offer, so null is the expected
  // answer here.
  EXPECT_EQ(room.header()->button(QStringLiteral("nav_invite")), nullptr);
  // Search toggles the bar; closing it empties the hits.
  room.onSearchEvent();
  advance(10ms);
  EXPECT_TRUE(room.searchBar()->isVisible());
  saveWidths(QStringLiteral("search"));
  // The same call closes the bar, as onSearchEvent() switches between the two states.
  room.onSearchEvent();
  advance(10ms);
  EXPECT_FALSE(room.searchBar()->isVisible());
}

TEST_F(ChatRoomView, TheHeadersInvitationOpensThePickerWithTheRoomsCompletion) {
  poolMessages(3);
  // A personal group room offers the invitation to every member.
  VekoChatInterface& room =
      openScreen(makeRoom(kRoom, QStringLiteral("0"), {kMe, QStringLiteral("8"), QStringLiteral("9")},
                          QStringLiteral("0"), QStringLiteral("2")));
  ASSERT_NE(room.header(), nullptr);
  QToolButton* invite = room.header()->button(QStringLiteral("nav_invite"));
  ASSERT_NE(invite, nullptr);
  invite->click();
  advance(10ms);
  ASSERT_EQ(navigator.current().name, QStringLiteral("VekoChatInviteMembersView"));
  const auto picker = tixo::shell::readArgs<tixo::routes::InvitePickerArgs>(navigator.current().args);
  ASSERT_TRUE(picker) << "the picker's arguments do not read";
  // The picker gets the open room's own data and not a copy, so both work on the same room.
  EXPECT_EQ(picker->chatData, room.state()->chatData());
  EXPECT_EQ(picker->memberCodes, room.state()->room()->memberCodes);
  // "확인" hands the picked codes to the room, which invites them.
  ASSERT_TRUE(picker->onInvited);
}

TEST_F(ChatRoomView, ALongTextOpensTheArticleViewAndAPictureTheMediaViewer) {
  QStringList lines;
  for (int i = 1; i <= 30; ++i) lines << QStringLiteral("%1번째 안내 줄").arg(i);
  holder().messagePool.append(message(QStringLiteral("1"), QStringLiteral("8"), lines.join(u'\n')));
  VekoChatInterface& room = openScreen(makeRoom());
  const tixo::bubble::BubbleLayout& layout = room.list()->layoutOf(0);
  // Thirty lines are more than a bubble shows, which is what makes the text a case for the article
  // view.
  EXPECT_TRUE(layout.isExceedMaxLines);
  saveWidths(QStringLiteral("long_text"));
  // "전체보기": the article sheet over the room, with the whole text, its
  // sender and the room.
  tixo::profile::installProfileScreens();
  // The sheet has to be really built for its page to be examined, so a navigator with a widget
  // stack takes the place of the recording one. frame is declared first and so outlives the
  // navigator that works on it.
  QStackedWidget frame;
  tixo::shell::StackNavigator stack(&frame);
  tixo::shell::setNavigator(&stack);
  stack.push(tixo::test::screenNamed(QStringLiteral("Host")));
  // Detached, so the test goes on and looks at the sheet while the room's task is still under way.
  tixo::detach(room.onFullView(room.state()->messages().at(0)), QStringLiteral("test"));
  advance(300ms);
  EXPECT_EQ(stack.current().name, QStringLiteral("VekoBottomSheet"));
  auto* sheet = qobject_cast<VekoBottomSheet*>(stack.currentWidget());
  ASSERT_NE(sheet, nullptr);
  auto* article = qobject_cast<tixo::chatroom::VekoArticleView*>(sheet->page());
  ASSERT_NE(article, nullptr);
  EXPECT_EQ(article->args().type, tixo::chatroom::Articletype::message);
  // The sheet must get all thirty lines and not the shortened text of the bubble.
  EXPECT_EQ(article->args().text, lines.join(u'\n'));
  ASSERT_NE(article->args().author, nullptr);
  EXPECT_EQ(article->args().author->userCode, QStringLiteral("8"));
  EXPECT_EQ(article->args().chatDriver, room.state()->chatData());
  // The navigator is global, and stack ends with this test, so the fixture's one is put back
  // first.
  tixo::shell::setNavigator(&navigator);
}

TEST_F(ChatRoomView, TheOpenRoomShowsItsNewTitleAndNoticeOnlyOnceTheSettingsPageCloses) {
  // The preferences are loaded to the end before the room and the settings page are opened.
  auto loading = tixo::PreferencesStore::getInstance();
  run(std::move(loading));
  me->userType = QStringLiteral("1");  // a teacher edits the room and has the switches
  holder().userinfo = me;
  http.setResponder("/updateroominfo",
                    [](const RecordedRequest&) { return FakeAnswer::json("[{\"result\":\"success\"}]"); });
  http.setResponder("/updateuserroominformation",
                    [](const RecordedRequest&) { return FakeAnswer::json("[{\"result\":\"success\"}]"); });
  tixo::chatroom::installRoomPages();
  QStackedWidget stack;
  stack.resize(390, kHeight);
  tixo::shell::StackNavigator nav(&stack);
  tixo::shell::setNavigator(&nav);
  // Declared after stack and nav, so it runs before they are destroyed, and it also runs when an
  // assertion ends the test early.
  const auto restore = qScopeGuard([&] { tixo::shell::setNavigator(&navigator); });
  const tixo::test::FailOnPlaceholder failOnPlaceholder;
  nav.push(tixo::routes::NoticeViewArgs{});  // a screen below the page, as the app's home is
  poolMessages(5);
  VekoChatInterface& room = openScreen(makeRoom());
  ASSERT_NE(room.header(), nullptr);
  const QString before = room.header()->title();
  EXPECT_FALSE(room.teacherNoticeStrip()->isVisible());

  // The header's settings button opens the page.
  QToolButton* settings = room.header()->button(QStringLiteral("nav_settings"));
  ASSERT_NE(settings, nullptr);
  settings->click();
  advance(10ms);
  ASSERT_EQ(nav.current().name, QStringLiteral("ChatInterfaceSettingPage"));
  // A QPointer turns null when the page is deleted, which is how the check after the pop knows
  // that the page is gone.
  QPointer<QWidget> page = nav.currentWidget();
  stack.show();
  advance(10ms);

  // "편집", a new title, "적용".
  const auto editButton = [&] { return page->findChild<QPushButton*>(QStringLiteral("edit_button")); };
  ASSERT_NE(editButton(), nullptr);
  editButton()->click();
  advance(10ms);
  auto* title = page->findChild<QLineEdit*>(QStringLiteral("title_field"));
  ASSERT_NE(title, nullptr);
  // With everything selected, the first typed character replaces the old title instead of adding
  // to it.
  title->selectAll();
  for (const QChar ch : QStringLiteral("체험학습 안내방")) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(title, &press);
  }
  // The same button now applies the edit.
  editButton()->click();
  ASSERT_TRUE(settle([&] { return !requestsTo("/updateuserroominformation").isEmpty(); }));
  advance(100ms);

  // The notice-only switch.
  QWidget* noticeRow = page->findChild<QWidget*>(QStringLiteral("notice_only_row"));
  ASSERT_NE(noticeRow, nullptr);
  QWidget* noticeSwitch = nullptr;
  // The switch is looked for by its size of 44 by 26 within the row, so a change of that size has
  // to be made here too.
  for (QWidget* w : noticeRow->findChildren<QWidget*>())
    if (w->size() == QSize(44, 26)) noticeSwitch = w;
  ASSERT_NE(noticeSwitch, nullptr);
  QTest::mouseClick(noticeSwitch, Qt::LeftButton);
  // The count runs over the whole test, so it includes the request made for the title before the
  // switch was touched.
  ASSERT_TRUE(settle([&] { return requestsTo("/updateroominfo").size() == 2; }));
  advance(100ms);

  // Back to the room: it shows both without being opened again.
  nav.pop();
  // The page goes as the app's event loop deletes it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(page.isNull());
  advance(700ms);
  ASSERT_NE(room.header(), nullptr);
  EXPECT_NE(room.header()->title(), before);
  // The room object is the one opened before the page, so the title can only have come through an
  // update of the live screen.
  EXPECT_EQ(room.header()->title(), QStringLiteral("체험학습 안내방"));
  EXPECT_TRUE(room.teacherNoticeStrip()->isVisible());
  EXPECT_TRUE(room.inputBar()->isVisible());
  saveWidths(QStringLiteral("after_settings"));
}

// A text of emoji alone is written larger in the field. Sending must take the size back at once,
// and the handling of the answer must not bring it in again.
TEST_F(ChatRoomView, EmojiSentWithEnterLeaveTheFieldAtItsNormalSize) {
  poolMessages(3);
  VekoChatInterface& room = openScreen(makeRoom());
  tixo::chatroom::ChatInputField* field = room.inputBar()->field();
  // Measured before anything is typed, so the test does not depend on what the normal size is.
  const int normal = field->font().pixelSize();
  const int normalHeight = field->height();
  field->setFocus();
  for (const QString& emoji : {QStringLiteral("😀"), QStringLiteral("😃")}) {
    // Each emoji is a surrogate pair and goes in as the text of a single event, which type() would
    // split.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, emoji);
    QCoreApplication::sendEvent(field, &press);
  }
  advance(10ms);
  ASSERT_EQ(room.state()->inputFontSize(), 42.0);
  EXPECT_EQ(field->font().pixelSize(), 42);
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_TRUE(inputText().isEmpty());
  // inputFontSize() is an optional, and empty means the field's normal size.
  EXPECT_FALSE(room.state()->inputFontSize());
  EXPECT_EQ(field->font().pixelSize(), normal);
  EXPECT_EQ(field->height(), normalHeight);
  // And after the send's answer.
  ASSERT_TRUE(settle([&] { return !requestsTo("/setchatonly").isEmpty() && !room.state()->isSending(); }));
  advance(100ms);
  EXPECT_EQ(field->font().pixelSize(), normal);
}

// The element of the row's layout of that kind, with its place in the
// viewport.
std::optional<QPoint> elementCentre(tixo::chatroom::ChatMessageListView& list, int row,
                                    tixo::bubble::ElementKind kind) {
  // Takes the first element of the kind; a row without one gives an empty result, so callers must
  // check before clicking.
  const tixo::bubble::BubbleLayout& layout = list.layoutOf(row);
  for (const tixo::bubble::Element& e : layout.elements) {
    if (e.kind != kind) continue;
    QPointF at = e.rect.center();
    // Element places are laid out unscaled, so the row's scale is applied around its origin first.
    // With an origin at x 100, a centre at 140 and a scale of 0.5, the drawn centre is at 100 + 40
    // * 0.5 = 120. The row's top left corner is then added to reach viewport coordinates.
    if (layout.rowScale != 1) at = layout.scaleOrigin + (at - layout.scaleOrigin) * layout.rowScale;
    return (at + list.rowRect(row).topLeft()).toPoint();
  }
  return std::nullopt;
}

// Empty when the row has no marker at all, which differs from a marker whose face is none: that
// one is the hint before any schedule was looked up.
std::optional<tixo::schedule::schedule_marker::Face> markerFace(tixo::chatroom::ChatMessageListView& list,
                                                                int row) {
  for (const tixo::bubble::Element& e : list.layoutOf(row).elements)
    if (e.kind == tixo::bubble::ElementKind::scheduleMarker) return tixo::bubble::scheduleFaceOf(e);
  return std::nullopt;
}

TEST_F(ChatRoomView, AnOwnDateShowsTheScheduleHintWhoseTapFindsTheScheduleAndShowsItsCount) {
  // The service's address is read from the environment into the settings, so the reload has to
  // follow the change. The guard below undoes both in the same order, so later tests do not reach
  // this server.
  qputenv("TIXO_CHAT_COMPLETIONS_URL", http.url(QStringLiteral("/v1/chat/completions")).toString().toUtf8());
  tixo::settings().reload();
  const auto unset = qScopeGuard([] {
    qunsetenv("TIXO_CHAT_COMPLETIONS_URL");
    tixo::settings().reload();
  });
  // The answer is held back until releaseHeld(), so the spinner can be observed without a race.
  // Its content is itself JSON in a string, a list with one schedule, and that is where the count
  // of 1 at the end comes from.
  http.setAnswer(
      "/v1/chat/completions",
      FakeAnswer::held(FakeAnswer::json(
          R"({"choices":[{"index":0,"message":{"role":"assistant","content":"[{\"title\": \"학부모 회의\", \"start\": \"2024-05-03T14:00:00\", \"textrange\": {\"text\": \"5월 3일 오후 2시\"}}]"}}]})")));
  tixo::schedule::schedule_screens::installScheduleScreens();
  QStackedWidget stack;
  stack.resize(390, kHeight);
  tixo::shell::StackNavigator nav(&stack);
  tixo::shell::setNavigator(&nav);
  const auto restore = qScopeGuard([&] { tixo::shell::setNavigator(&navigator); });
  nav.push(tixo::test::screenNamed(QStringLiteral("Host")));

  poolMessages(3, 1);
  holder().messagePool.prepend(
      message(QStringLiteral("4"), kMe, QStringLiteral("5월 3일 오후 2시 학부모 회의")));
  VekoChatInterface& room = openScreen(makeRoom());
  tixo::chatroom::ChatMessageListView& list = *room.list();
  const ChatMessagePtr own = room.state()->messages().at(0);
  ASSERT_EQ(own->code, QStringLiteral("4"));
  // The bubble's start found the date: the hint with its check face.
  EXPECT_EQ(own->hasSchedule, std::optional<bool>(true));
  // The hint appears without any request to the service: its face is none and its count 0.
  ASSERT_EQ(markerFace(list, 0), (tixo::schedule::schedule_marker::Face{
                                     tixo::schedule::schedule_marker::FaceKind::none, 0, false}));
  EXPECT_FALSE(markerFace(list, 1)) << "another member's message shows no hint";
  saveWidths(QStringLiteral("schedule_hint"));

  // The tap: the spinner while the service answers, then the list screen.
  const std::optional<QPoint> hint = elementCentre(list, 0, tixo::bubble::ElementKind::scheduleMarker);
  ASSERT_TRUE(hint);
  // The click goes to the viewport because elementCentre() gives viewport coordinates.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, *hint);
  ASSERT_TRUE(settle([&] { return !requestsTo("/v1/chat/completions").isEmpty(); }));
  // Holds for as long as the answer is withheld, so these checks cannot come too late.
  EXPECT_TRUE(own->isProcessing);
  ASSERT_TRUE(markerFace(list, 0));
  EXPECT_EQ(markerFace(list, 0)->kind, tixo::schedule::schedule_marker::FaceKind::processing);
  http.releaseHeld();
  ASSERT_TRUE(settle([&] { return nav.current().name == tixo::schedule::schedule_screens::kListScreen; }));
  // The list screen is closed before the wait, and the message must then leave its processing
  // state.
  nav.pop();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(settle([&] { return !own->isProcessing; }));
  advance(50ms);
  // The count under the bubble.
  EXPECT_EQ(markerFace(list, 0), (tixo::schedule::schedule_marker::Face{
                                     tixo::schedule::schedule_marker::FaceKind::count, 1, false}));
  saveWidths(QStringLiteral("schedule_count"));
}

TEST_F(ChatRoomView, AnOwnPdfsSavedCopyIsCheckedForDatesOffTheScreensThread) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("현장체험학습 안내.pdf"));
  {
    // At 72 dots per inch one painter unit is one point. The painter is declared after the writer
    // and ends before it, and the block's end completes the PDF before the room opens it.
    QPdfWriter writer(path);
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("Noto Sans CJK KR"), 14));
    painter.drawText(60, 80, QStringLiteral("5월 7일 오전 9시 현장체험학습 출발"));
  }
  // The message has no text of its own, so a date can only be found in the document.
  ChatMessagePtr own = message(QStringLiteral("5"), kMe, QString());
  own->editExtras().attachedDocuments.push_back(tixo::Json{
      {"content_type", "DOCUMENT"},
      {"file", "https://127.0.0.1:1/getfile?code=d1.pdf"},
      {"infomation", {{"content_type", "DOCUMENT"}, {"extension", "pdf"}, {"filename", "안내.pdf"}}}});
  // Points the message at the file written above, so the check needs no download.
  own->editExtras().cachedFilePath = path;
  poolMessages(2, 1);
  holder().messagePool.prepend(own);
  VekoChatInterface& room = openScreen(makeRoom());
  ASSERT_EQ(room.state()->messages().at(0), own);
  // Asks for the row's layout so that the row has been laid out before the wait; the result itself
  // is not needed.
  room.list()->layoutOf(0);
  // The answer arrives from the worker and lays the row out with the hint.
  ASSERT_TRUE(settle([&] { return own->hasSchedule.has_value(); }));
  // hasSchedule has three states: empty until the check has answered, then false or true. The wait
  // above ends on either answer, so the value still has to be checked.
  EXPECT_EQ(own->hasSchedule, std::optional<bool>(true));
  ASSERT_TRUE(markerFace(*room.list(), 0));
  EXPECT_EQ(markerFace(*room.list(), 0)->kind, tixo::schedule::schedule_marker::FaceKind::none);
  saveWidths(QStringLiteral("schedule_pdf"));
}

}  // namespace
}  // namespace chatroom_test
