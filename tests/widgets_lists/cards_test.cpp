// The list card at the widths where its parts come and go, its check mark
// and taps; the section header; the profile card's taps and its memo-room
// shortcut; the member tile and the empty panel.

#include "widgets_lists_support.h"

#include "domain/staff_checks.h"
#include "foundation/settings.h"
#include "models/model_user_hooks.h"
#include "state/veko_interface_hooks.h"
#include "state/veko_interface_provider.h"
#include "support/fake_clock.h"
#include "support/wait.h"
#include "widgets/group_separator.h"
#include "widgets/list_card.h"
#include "widgets/list_card_panels.h"
#include "widgets/list_card_text.h"
#include "widgets/profile_card.h"
#include "widgets/profile_card_conversation.h"
#include "widgets/profile_card_multiple.h"
#include "widgets/profile_thumbnail.h"
#include "widgets/user_item.h"
#include "widgets/user_item_hooks.h"
#include "widgets/veko_nav_bar.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using namespace widgets_lists_test;
using namespace std::chrono_literals;

// Builds a room in the group kGroup. The private type defaults to "0"; the conversation tests rely
// on that to see it change to "1".
RoomMainPtr roomOf(const QString& code, const QString& type, QStringList members,
                   const QString& privateType = QStringLiteral("0")) {
  auto room = std::make_shared<RoomMain>();
  room->roomCode = code;
  room->roomType = type;
  room->groupCode = kGroup;
  room->privateType = privateType;
  room->memberCodes = std::move(members);
  return room;
}

// Signs a user in and prepares pictures for four other members before each test, so that a card
// built from multiCard has a picture address for each member besides the signed-in user.
class ListCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    signIn();
    const QColor colors[] = {Qt::red, Qt::blue, Qt::green, Qt::magenta};
    // i runs from 0 to 3, so the codes "21" to "24" get red, blue, green and magenta. They must
    // match the member codes that multiCard puts in its room.
    for (int i = 0; i < 4; ++i) pooled(QString::number(21 + i), pictures.address(colors[i]));
  }
  // Builds a card with all its optional parts in use: time, badge, pin, mute and member count. The
  // count of 5 is the signed-in user plus the four pooled members. The parent owns the card, so
  // callers do not delete it.
  VekoListCardWidget* multiCard(QWidget* parent) {
    VekoListCardWidget::Options o;
    o.member_count = 5;
    o.roomInfo = roomOf("55", "2", {kMe, "21", "22", "23", "24"});
    o.updatetime = QStringLiteral("오후 3:12");
    o.badge = 12;
    o.pined = true;
    o.mute = true;
    return new VekoListCardWidget(QStringLiteral("마지막 메시지가 여기에 두 줄까지 보입니다"), {}, QString(),
                                  QStringLiteral("3학년 2반 학부모 방"), VekoListCardType::multichatitem, o,
                                  parent);
  }
  // As a fixture member it lives through SetUp and the test body, so the addresses handed out in
  // SetUp and those asked for later come from one server.
  PictureServer pictures;
};

TEST_F(ListCardTest, MultiChatCardAtTheThreeWidths) {
  struct Case {
    int width;
    bool time, box;
  };
  // The time text appears somewhere above 250 and no later than 270, the member box above 270 and
  // no later than 300. A change to either breakpoint that crosses one of these widths shows up
  // here.
  const Case cases[] = {{250, false, false}, {270, true, false}, {300, true, true}};
  QWidget column;
  auto* v = new QVBoxLayout(&column);
  v->setContentsMargins(0, 0, 0, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    QWidget frame;
    auto* card = multiCard(&frame);
    showAt(&frame, c.width, 70);
    // The frame has no layout, so the card needs its geometry set by hand. The events are
    // processed next so that the visibility read below belongs to this width.
    card->setGeometry(0, 0, c.width, 70);
    QApplication::processEvents();
    EXPECT_EQ(card->timeText()->isVisible(), c.time);
    EXPECT_EQ(card->memberCountBox()->isVisible(), c.box);
    ASSERT_NE(card->badgeLabel(), nullptr);
    EXPECT_TRUE(card->badgeLabel()->isVisible());
    EXPECT_DOUBLE_EQ(card->badgeLabel()->scale(), 0.8);
    // One mark for the pin and one for the mute, both switched on in multiCard.
    EXPECT_EQ(card->markCount(), 2);
    EXPECT_NE(qobject_cast<MultipleProfile*>(card->picture()), nullptr);
    auto* collage = static_cast<MultipleProfile*>(card->picture());
    // Pictures arrive asynchronously. Waiting until none of them is still a placeholder keeps the
    // saved image from depending on load time.
    settle([&] {
      for (auto* p : collage->pictures())
        if (p->showing() == tixo::widgets::NetworkPictureWidget::Showing::placeholder) return false;
      return true;
    });
    EXPECT_TRUE(savePng(&frame, QStringLiteral("list_card_%1").arg(c.width)));
    // Everything stays inside the card.
    const QList<QWidget*> parts{card->badgeLabel(), card->timeText()};
    // The right edge of each part is mapped into card coordinates and must not pass the card's
    // width. The time text is hidden at 250, so only visible parts are measured.
    for (QWidget* part : parts) {
      if (part->isVisible()) {
        EXPECT_LE(part->mapTo(card, QPoint(part->width(), 0)).x(), c.width);
      }
    }
  }
}

TEST_F(ListCardTest, GroupCardHasNoTimeNoBoxAndABlankForNoBadge) {
  VekoListCardWidget::Options o;
  // A count of zero creates no badge at all. The card puts an 18 by 16 blank in its place, which
  // is why badgeLabel() is null while badgeBlank() is not.
  o.badge = 0;
  QWidget frame;
  auto* card = new VekoListCardWidget(QString(), {}, pictures.address(Qt::red),
                                      QStringLiteral("한빛초등학교"), VekoListCardType::groupitem, o, &frame);
  showAt(&frame, 320, 60);
  card->setGeometry(0, 0, 320, 60);
  // A null pointer here means that the part was never built for this card type. That differs from
  // the multi-chat card, where the part exists and is only hidden when the width is too small.
  EXPECT_EQ(card->timeText(), nullptr);
  EXPECT_EQ(card->memberCountBox(), nullptr);
  EXPECT_EQ(card->badgeLabel(), nullptr);
  ASSERT_NE(card->badgeBlank(), nullptr);
  EXPECT_EQ(card->badgeBlank()->size(), QSize(18, 16));
  EXPECT_EQ(card->descriptionLine(), nullptr);  // no description: no line
  savePng(&frame, QStringLiteral("list_card_group"));
}

// The card is offered three sources: five members for a collage, a red picture and a yellow
// override. The override wins, and picture() is then a single thumbnail with a side of 50 instead
// of a MultipleProfile.
TEST_F(ListCardTest, OverridePictureReplacesTheCollage) {
  VekoListCardWidget::Options o;
  o.member_count = 5;
  o.roomInfo = roomOf("56", "2", {kMe, "21", "22", "23", "24"});
  o.overridedimageUrl = pictures.address(Qt::yellow);
  VekoListCardWidget card(QString(), {}, pictures.address(Qt::red), QStringLiteral("방"),
                          VekoListCardType::chatitem, o);
  auto* thumb = qobject_cast<CommonProfileThumbImage*>(card.picture());
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(thumb->picture().address(), o.overridedimageUrl);
  EXPECT_EQ(thumb->side(), 50);
}

TEST_F(ListCardTest, CheckMarkFollowsTheModel) {
  // Declared before the card so that it is destroyed after it; the card is given only a pointer to
  // the model.
  VekoListCardModel model;
  VekoListCardWidget::Options o;
  o.use_checkbutton = true;
  o.model = &model;
  o.selectionCode = QStringLiteral("G1_21");
  VekoListCardWidget card(QString(), {}, QString(), QStringLiteral("민수"), VekoListCardType::selectitem, o);
  EXPECT_EQ(card.checkGlyph(), VekoListCardWidget::CheckGlyph::unchecked);
  // The glyph is read right after the update with no events processed in between, so the card must
  // reflect the model at once.
  model.updateCheckState(QStringLiteral("G1_21"), true);
  EXPECT_EQ(card.checkGlyph(), VekoListCardWidget::CheckGlyph::checked);
  // Another code is checked in the same model. The card goes by its own selectionCode, so its mark
  // must stay as it was.
  model.updateCheckState(QStringLiteral("G1_22"), true);
  EXPECT_EQ(card.checkGlyph(), VekoListCardWidget::CheckGlyph::checked);

  // With the check button on but no model there is no state to follow, and the card shows
  // outlineBlank, a glyph distinct from unchecked.
  VekoListCardWidget::Options noModel;
  noModel.use_checkbutton = true;
  VekoListCardWidget plain(QString(), {}, QString(), QStringLiteral("지아"), VekoListCardType::selectitem,
                           noModel);
  EXPECT_EQ(plain.checkGlyph(), VekoListCardWidget::CheckGlyph::outlineBlank);
  EXPECT_EQ(plain.checkMark()->size(), QSize(24, 24));
}

// The card's two callbacks must stay apart. Clicks on the card body and on its picture both reach
// the card's tap function, which gives 2, while the click on the member box goes only to
// onUserListPressed and leaves that count alone.
TEST_F(ListCardTest, TapsReachTheCardAndTheMemberBox) {
  int taps = 0;
  int memberTaps = 0;
  VekoListCardWidget::Options o;
  o.member_count = 2;
  o.roomInfo = roomOf("57", "1", {kMe, "21"});
  o.onUserListPressed = [&memberTaps] { ++memberTaps; };
  QWidget frame;
  auto* card = new VekoListCardWidget(
      QString(), [&taps] { ++taps; }, QString(), QStringLiteral("방"), VekoListCardType::chatitem, o, &frame);
  showAt(&frame, 320, 60);
  card->setGeometry(0, 0, 320, 60);
  QApplication::processEvents();
  QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(150, 30));
  QTest::mouseClick(card->picture(), Qt::LeftButton, {}, QPoint(25, 25));
  // The box is shown only on a wide enough card, so its visibility is required before it is
  // clicked. The width of 320 lies above the 300 at which the multi-chat card shows its box.
  ASSERT_TRUE(card->memberCountBox()->isVisible());
  QTest::mouseClick(card->memberCountBox(), Qt::LeftButton, {}, QPoint(12, 17));
  EXPECT_EQ(taps, 2);
  EXPECT_EQ(memberTaps, 1);
}

TEST(GroupSeparatorWidget, PartsFollowTheWidth) {
  int expands = 0;
  int views = 0;
  // Created without a parent because the separator takes it in. The check on the grandparent below
  // shows that it ends up in a holder widget inside the separator, whose parent chain then deletes
  // it.
  auto* option = new QLabel(QStringLiteral("+"));
  QWidget frame;
  auto* sep = new VekoGroupSeparater({.count = 12,
                                      .expanded = true,
                                      .grid = true,
                                      .onExpand = [&expands] { ++expands; },
                                      .onView = [&views] { ++views; },
                                      .kind = GroupSeparatorType::defalut,
                                      .optionWidget = option,
                                      .group_name = {}},
                                     &frame);
  showAt(&frame, 390, 40);
  // The height comes from the separator's own size hint, and the later resizes keep it, so only
  // the width differs between the three stages.
  sep->setGeometry(0, 0, 390, sep->sizeHint().height());
  QApplication::processEvents();
  EXPECT_TRUE(sep->countLabel()->isVisible());
  EXPECT_EQ(sep->countLabel()->text(), QStringLiteral("12"));
  EXPECT_TRUE(sep->viewButton()->isVisible());
  EXPECT_EQ(option->parentWidget()->parentWidget(), sep);
  sep->viewButton()->click();
  sep->expandButton()->click();
  EXPECT_EQ(views, 1);
  EXPECT_EQ(expands, 1);
  savePng(&frame, QStringLiteral("group_separator_390"));
  // Parts drop out in steps as the row narrows. At 230 the gap and the view button are gone but
  // the count remains; at 220 the count goes too. The expand button is still there at 230.
  sep->setGeometry(0, 0, 230, sep->height());
  QApplication::processEvents();
  EXPECT_TRUE(sep->countLabel()->isVisible());
  EXPECT_FALSE(sep->countGap()->isVisible());
  EXPECT_FALSE(sep->viewButton()->isVisible());
  EXPECT_TRUE(sep->expandButton()->isVisible());
  sep->setGeometry(0, 0, 220, sep->height());
  QApplication::processEvents();
  EXPECT_FALSE(sep->countLabel()->isVisible());
}

// Signs a user in and keeps the pointer, since the staff test has to hand the same user back
// through a hook. ConversationTest builds on this fixture.
class ProfileCardTest : public ::testing::Test {
 protected:
  void SetUp() override { me = signIn(); }
  UserPtr me;
};

TEST_F(ProfileCardTest, TapWaitsOutTheDoubleTapAndADoubleTapOpensTheMemoRoom) {
  // Time moves only through advance() in this test, so the wait for a possible second tap costs no
  // real time and cannot run out early on a slow machine.
  tixo::test::FakeClock clock;
  int taps = 0;
  int conversations = 0;
  QWidget frame;
  auto* card = new VekoUserProfileCard(
      QStringLiteral("홍길동\n선생님"), QStringLiteral("상태\n메시지"), QString(), [&taps] { ++taps; },
      &frame);
  card->setConversationAction([&conversations] { ++conversations; });
  showAt(&frame, 390, 80);
  card->setGeometry(0, 0, 390, 80);
  QApplication::processEvents();
  // The line break in each input becomes a space, so both texts stay on a single line.
  EXPECT_EQ(card->titleLine()->text(), QStringLiteral("홍길동 선생님"));
  EXPECT_EQ(card->descriptionLine()->text(), QStringLiteral("상태 메시지"));
  EXPECT_EQ(card->texts()->width(), 290);
  EXPECT_EQ(card->avatar()->side(), 58);
  // The avatar stands at the right edge, 16 in.
  EXPECT_EQ(card->avatar()->geometry().right() + 1, 390 - 16);

  QTest::mouseClick(card->texts(), Qt::LeftButton, {}, QPoint(10, 10));
  // A single tap cannot be reported yet, because a second one may still turn it into a double tap.
  EXPECT_EQ(taps, 0);
  // One millisecond past the interval, so the wait has certainly ended: with an interval of 400
  // the clock moves on by 401.
  clock.advance(tixo::Millis(QApplication::doubleClickInterval() + 1));
  EXPECT_EQ(taps, 1);

  // The first click starts the wait again and the double click must cancel it. Advancing the clock
  // afterwards proves that no late tap follows: conversations reaches 1 and taps stays at 1.
  QTest::mouseClick(card->texts(), Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseDClick(card->texts(), Qt::LeftButton, {}, QPoint(10, 10));
  clock.advance(tixo::Millis(QApplication::doubleClickInterval() + 1));
  EXPECT_EQ(conversations, 1);
  EXPECT_EQ(taps, 1);  // the double tap is no tap

  QTest::mouseClick(card->avatar(), Qt::LeftButton, {}, QPoint(29, 29));
  // No time has passed since the click, so a tap on the avatar is reported at once, unlike one on
  // the texts.
  EXPECT_EQ(taps, 2);
  EXPECT_EQ(card->staffDot(), nullptr);
  savePng(&frame, QStringLiteral("profile_card"));
}

TEST_F(ProfileCardTest, StaffSeeTheSocketDot) {
  // The variable has to be set before reload(), and both before isCORVEX_CREW() is asked. That
  // answer also needs a logged-in user whose code is in the list.
  qputenv("TIXO_STAFF_CODES", kMe.toUtf8());
  tixo::settings().reload();
  // The init-capture copies the shared pointer, so the hook does not refer back to the fixture.
  tixo::models::model_hooks::setLoggedInUser([me = me] { return me; });
  ASSERT_TRUE(isCORVEX_CREW());
  VekoUserProfileCard card(QStringLiteral("직원"), QString(), QString(), {});
  ASSERT_NE(card.staffDot(), nullptr);
  EXPECT_EQ(card.staffDotColor(), QColor::fromRgba(0xFFBABABAu));  // not connected
  // Undone in full, with the reload last, so that later tests see settings without this staff
  // code.
  tixo::models::model_hooks::setLoggedInUser({});
  qunsetenv("TIXO_STAFF_CODES");
  tixo::settings().reload();
}

// Test doubles of the holder hooks: coroutines with parameters, reached
// through plain capturing lambdas (a capturing lambda must not itself be the
// coroutine).
QCoro::Task<ChatMessageList> recordSync(QStringList* syncedFor, QString usercode) {
  *syncedFor << usercode;
  co_return ChatMessageList{};
}
// The parameters are taken by value and therefore live in the coroutine's own frame. Each call is
// logged as three parts joined by bars, such as "7|G1|7", so that a test can check the arguments
// and the number of calls with one comparison.
QCoro::Task<QList<RoomMainPtr>> answerRooms(QStringList* asked, QList<RoomMainPtr> rooms, QString u,
                                            QString g, QString o) {
  *asked << (u + QLatin1Char('|') + g + QLatin1Char('|') + o);
  co_return rooms;
}
// The deletion happens inside the awaited call, so the caller resumes with its screen already gone
// and must notice that before it uses the pointer again.
QCoro::Task<ChatMessageList> closeScreen(QObject* screen) {
  delete screen;  // the card's screen closes while the sync is out
  co_return ChatMessageList{};
}
// Logs only the user's code. The shared pointer is taken by value, which keeps the user alive
// while the task exists.
QCoro::Task<> recordOpen(QStringList* opened, UserPtr user) {
  *opened << user->userCode;
  co_return;
}

// One recorded call of the push hook. The screen argument is not kept, so tests can judge what was
// opened but not on which screen.
struct Pushed {
  VekoChatDataPtr chatData;
  VEKOROOMTYPE type;
  bool isNew;
  bool isPrivate;
};

// Replaces the calls around opening a memo room with recorders. answer() sets the server's reply,
// tap() runs the flow to its end, and the test then reads three logs: asked for the room query,
// syncedFor for the message sync and pushed for the opened chats.
class ConversationTest : public ProfileCardTest {
 protected:
  void SetUp() override {
    // The base fixture signs the user in, which the flow needs for its query.
    ProfileCardTest::SetUp();
    tixo::state::holder_hooks::setPushVekoChatInterface(
        [this](QObject*, VekoChatDataPtr chatData, VEKOROOMTYPE type, bool isNew, bool isPrivate) {
          pushed.push_back({std::move(chatData), type, isNew, isPrivate});
        });
    tixo::state::holder_hooks::setUpdateChatMessagePool(
        [this](QString usercode, QString) { return recordSync(&syncedFor, std::move(usercode)); });
  }
  // The installed lambdas capture this fixture, so they must be removed before it is destroyed.
  // The room hook is cleared as well, although it is answer() and not SetUp that installs it.
  void TearDown() override {
    tixo::state::holder_hooks::setPushVekoChatInterface({});
    tixo::state::holder_hooks::setUpdateChatMessagePool({});
    tixo::state::holder_hooks::setGetPrivateRoom({});
  }
  // Sets the reply for every following room query until the next call replaces it. The list is
  // copied into the lambda, so a test may pass a temporary.
  void answer(QList<RoomMainPtr> rooms) {
    tixo::state::holder_hooks::setGetPrivateRoom([this, rooms](QString u, QString g, QString o) {
      return answerRooms(&asked, rooms, std::move(u), std::move(g), std::move(o));
    });
  }
  // waitFor blocks until the coroutine has finished, so the logs are complete when this returns. A
  // null screen is accepted: the flow still opens rooms with it.
  void tap() { QCoro::waitFor(tixo::widgets::profile_card::onTapConversation(nullptr)); }
  std::vector<Pushed> pushed;
  QStringList asked;
  QStringList syncedFor;
};

TEST_F(ConversationTest, NoRoomOnTheServerOpensANewLocalMemoRoom) {
  // A room with code "0" stands for "no such room"; an empty list is a different reply, tested
  // further down.
  answer({roomOf("0", "", {})});
  tap();
  // Asked once, with the signed-in user as both the first and the last argument: a memo room is a
  // chat with oneself.
  EXPECT_EQ(asked, QStringList{QStringLiteral("7|G1|7")});
  ASSERT_EQ(pushed.size(), 1u);
  const auto& p = pushed[0];
  EXPECT_TRUE(p.isNew);
  EXPECT_TRUE(p.isPrivate);
  EXPECT_EQ(p.type, VEKOROOMTYPE::personal);
  const RoomMainPtr room = p.chatData->storedRoomInfo();
  // The reply carried an empty type and no members, so these values come from the flow itself:
  // type "2", private type "1" and the user as sole member.
  EXPECT_EQ(room->roomType, QStringLiteral("2"));
  EXPECT_EQ(room->privateType, QStringLiteral("1"));
  EXPECT_EQ(room->memberCodes, QStringList{kMe});
  EXPECT_EQ(p.chatData->groupCode, kGroup);
  EXPECT_EQ(syncedFor, QStringList{kMe});
}

TEST_F(ConversationTest, AKnownRoomOpensOnItsOwnChatDataEntry) {
  auto held = roomOf("77", "2", {kMe});
  auto entry = std::make_shared<VekoChatData>(VekoChatData::Init{
      .groupCode = kGroup, .messages = {}, .roomInfo = held, .roomType = QStringLiteral("2")});
  // The flow finds the room through this shared list. The entry is not removed here, and the
  // unknown-room test uses code "78" so that it does not match this one.
  VEKO_INTERFACE_INSTANCE().chatDataPersonal.append(entry);
  answer({roomOf("77", "2", {kMe})});  // the server's copy, not the held one
  tap();
  ASSERT_EQ(pushed.size(), 1u);
  // Shared pointers compare by address, so this demands the very entry in the list and not one
  // rebuilt from the reply.
  EXPECT_EQ(pushed[0].chatData, entry);
  EXPECT_FALSE(pushed[0].isNew);
  EXPECT_TRUE(pushed[0].isPrivate);
  // The held room started with "0" from roomOf; opening it as a memo room changed the stored
  // object itself.
  EXPECT_EQ(held->privateType, QStringLiteral("1"));
}

TEST_F(ConversationTest, NothingOpensWhenTheRoomIsUnknownOrTheCallFails) {
  // The server names a room that the holder has no entry for, so there is nothing to open. The
  // second round covers an empty list.
  answer({roomOf("78", "2", {kMe})});
  tap();
  answer({});
  tap();
  EXPECT_TRUE(pushed.empty());
  // The flow stops before the sync, not merely before the push.
  EXPECT_TRUE(syncedFor.isEmpty());
}

TEST_F(ConversationTest, AClosedScreenOpensNothing) {
  // The same reply opens a new room in the first conversation test, so the missing push can only
  // come from the screen being deleted.
  answer({roomOf("0", "", {})});
  // closeScreen deletes this object during the flow, so the test must neither delete it nor use it
  // afterwards.
  auto* screen = new QObject();
  tixo::state::holder_hooks::setUpdateChatMessagePool(
      [screen](QString, QString) { return closeScreen(screen); });
  QCoro::waitFor(tixo::widgets::profile_card::onTapConversation(screen));
  EXPECT_TRUE(pushed.empty());
}

TEST(TinyUserItemWidget, TileSizesAndTheProfileHook) {
  auto me = signIn(QStringLiteral("1"));
  auto guardian = std::make_shared<User>(User::Init{.groupCode = kGroup,
                                                    .userCode = QStringLiteral("30"),
                                                    .userName = QStringLiteral("보호자"),
                                                    .userType = QStringLiteral("3")});
  // The facts are worked out before the tile is built, with a name function that simply returns
  // userName.
  const auto facts =
      tixo::widgets::tinyUserFacts(*guardian, {}, *me, {}, [](const User& u) { return u.userName; });
  QStringList opened;
  tixo::widgets::user_item_hooks::setOpenUserProfile(
      [&opened](QObject*, GroupMainPtr, RoomMainPtr, UserPtr user) {
        return recordOpen(&opened, std::move(user));
      });
  QWidget frame;
  // The 390 is passed separately from the tile's own width. The photo is sized from it, 46.8
  // rounded to 47, even though the tile is only 80 wide.
  auto* tile = new VekoTinyUserItem(nullptr, guardian, facts, 390, &frame);
  showAt(&frame, 80, 100);
  tile->setGeometry(0, 0, 80, 100);
  EXPECT_EQ(tile->photo()->size(), QSize(47, 47));  // 0.12 x 390
  EXPECT_EQ(tile->descriptionLine()->color(), QColor::fromRgba(0xFFFF2A20u));
  QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(40, 20));
  // The profile opens through a coroutine hook, so the test waits for the log instead of reading
  // it right after the click.
  tixo::test::waitUntil([&] { return !opened.isEmpty(); });
  EXPECT_EQ(opened, QStringList{QStringLiteral("30")});
  savePng(&frame, QStringLiteral("tiny_user_item"));
  // The hook refers to the local list and must not outlive it.
  tixo::widgets::user_item_hooks::setOpenUserProfile({});
}

TEST(EmptyPanelAndBadgeIcon, SizesAndBadge) {
  std::unique_ptr<VekoEmptyInformation> plain(
      tixo::widgets::lib_veko_ui::vekoEmptyInformationWidget(QStringLiteral("비어 있음")));
  EXPECT_EQ(plain->picture()->size(), QSize(250, 250));
  EXPECT_EQ(plain->indicator(), nullptr);
  // The first panel shows the defaults, a picture of 250 and no indicator. Here the optional
  // arguments replace both: the last one sets the side to 120, and an indicator is present.
  std::unique_ptr<VekoEmptyInformation> tinted(tixo::widgets::lib_veko_ui::vekoEmptyInformationWidget(
      QStringLiteral("로딩"), QColor(Qt::blue), true, 120));
  EXPECT_EQ(tinted->picture()->size(), QSize(120, 120));
  EXPECT_NE(tinted->indicator(), nullptr);
  showAt(plain.get(), 300, 320);
  savePng(plain.get(), QStringLiteral("empty_panel"));

  std::unique_ptr<TixoBadgeIcon> none(tixo::widgets::lib_veko_ui::tixo_badgeIcon_Widget(0, QIcon()));
  // A count of zero builds no badge, yet the icon still has its width of 50.
  EXPECT_EQ(none->badge(), nullptr);
  EXPECT_EQ(none->width(), 50);
  std::unique_ptr<TixoBadgeIcon> three(tixo::widgets::lib_veko_ui::tixo_badgeIcon_Widget(3, QIcon()));
  ASSERT_NE(three->badge(), nullptr);
  EXPECT_DOUBLE_EQ(three->badge()->scale(), 0.7);
  EXPECT_EQ(three->badge()->text(), QStringLiteral("3"));  // useOne: one counts
}

}  // namespace
