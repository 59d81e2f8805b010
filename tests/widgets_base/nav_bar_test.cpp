/*
 * Builds navigation bars for the different types and options and checks what they show and do:
 * buttons, labels, callbacks, badges, title room, subtitle, background and rebuilding. The bar
 * helper makes an unshown bar 600 wide, and parts are looked up by object name, most of them
 * starting with "nav_". The platform comes from the TIXO_PLATFORM variable, set for a scope, and
 * navigation goes through a globally installed recorder; both are state outside the bar that a
 * test has to undo. Tests about cut text or drawn positions also show the bar and run the event
 * loop, since layout happens there.
 */
#include "foundation/labels.h"
#include "models/model_veko_list_card_model.h"
#include "support/fake_clock.h"
#include "support/screen_check.h"
#include "support/screens.h"
#include "widgets/navigator.h"
#include "widgets/veko_nav_bar.h"
#include "widgets/veko_nav_bar_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using T = VekoAppBarType;

// Sets the platform for as long as the object lives, so bars have to be built inside its scope.
// The destructor clears the variable and does not bring back an earlier value: after a nested
// scope ends, the outer platform no longer applies. Nested scopes therefore stand last in their
// tests.
class PlatformScope {
 public:
  explicit PlatformScope(const char* name) { qputenv("TIXO_PLATFORM", name); }
  ~PlatformScope() { qunsetenv("TIXO_PLATFORM"); }
};

// Adds the "nav_" prefix and keeps the order. The lists are compared as a whole, so an extra,
// missing or moved button fails the test.
QStringList names(std::initializer_list<const char*> list) {
  QStringList out;
  for (const char* n : list) out << QStringLiteral("nav_") + QString::fromUtf8(n);
  return out;
}

// Builds a bar and gives it its hinted height without showing it. That is enough for checks on
// names, labels, colours and clicks; the title and subtitle tests show the bar as well.
std::unique_ptr<VekoNavigationBar> bar(T type, VekoNavigationBarOptions options = {},
                                       QString title = QStringLiteral("제목")) {
  auto b = std::make_unique<VekoNavigationBar>(type, std::move(title), std::move(options));
  b->resize(600, b->sizeHint().height());
  return b;
}

// The options are left at their defaults, so these are the buttons a type has by itself. Some,
// such as search in a chat room, are there even though no callback was given.
TEST(VekoNavigationBar, EachTypeShowsItsLeadingAndRightButtons) {
  PlatformScope desktop("linux");
  const struct {
    T type;
    QStringList buttons;
  } cases[] = {
      {T::grouplist_home, names({"search", "qr_scan", "settings"})},
      {T::publicchatlist_home, names({"door", "search", "box_message", "settings"})},
      {T::personalchatlist_home, names({"door", "search", "box_message", "make_chatroom", "settings"})},
      {T::schoolLife_home, names({"door", "settings"})},
      {T::shopping, names({"door", "search", "settings"})},
      {T::box, names({"door", "new_box", "settings"})},
      {T::invite, names({"close", "complete"})},
      {T::chat_room, names({"door", "search", "settings"})},
      {T::chatList, names({"search", "settings"})},
      {T::memberlist, names({"door", "search"})},
      {T::exit, names({"close"})},
      {T::arrow, names({"back", "search", "settings"})},
      {T::setting, names({"back"})},
      {T::profileview, names({"close"})},
      {T::edit, names({"close", "confirm"})},
  };
  for (const auto& c : cases)
    EXPECT_EQ(bar(c.type)->buttonNames(), c.buttons)
        << tixo::widgets::veko_nav_bar::toString(c.type).toStdString();
}

TEST(VekoNavigationBar, OptionalButtonsAppearWhenTheirCallbackOrFlagIsGiven) {
  PlatformScope desktop("windows");
  // Does nothing on purpose: what makes the button appear is that a callback is set, not what it
  // does.
  const auto noop = [] {};
  VekoNavigationBarOptions room;
  room.onTapInvitePersonEvent = noop;
  room.onScheduleEvent = noop;
  room.onRefresh = noop;
  EXPECT_EQ(bar(T::chat_room, room)->buttonNames(),
            names({"door", "search", "refresh", "schedule", "invite", "settings"}));

  VekoNavigationBarOptions list;
  // The custom menu and the complete button are asked for by flags, without any callback, and come
  // after the type's own buttons.
  list.useCustomTap = true;
  list.visible_complete = true;
  EXPECT_EQ(bar(T::chatList, list)->buttonNames(), names({"search", "settings", "custom_menu", "complete"}));

  VekoNavigationBarOptions setting;
  setting.visible_complete = true;
  // A setting bar has no search button of its own; the callback brings one, placed after the
  // complete button.
  setting.onSearchEvent = noop;
  EXPECT_EQ(bar(T::setting, setting)->buttonNames(), names({"back", "complete", "search"}));

  {
    // Same options as the first bar of this test, so the platform alone accounts for the missing
    // refresh button.
    PlatformScope phone("android");
    EXPECT_EQ(bar(T::chat_room, room)->buttonNames(),
              names({"door", "search", "schedule", "invite", "settings"}))
        << "refresh is a desktop button";
  }
}

// Expected texts go through getLocalizedLabel, so the test does not depend on the active language.
// The same button can have a different label by type: nav_invite reads "invite" in a chat room and
// "invitation_creation" in the personal chat list.
TEST(VekoNavigationBar, ButtonsCarryTheirLabels) {
  VekoNavigationBarOptions o;
  o.onTapInvitePersonEvent = [] {};
  auto room = bar(T::chat_room, o);
  EXPECT_EQ(room->button(QStringLiteral("nav_door"))->accessibleName(),
            getLocalizedLabel(QStringLiteral("leave")));
  EXPECT_EQ(room->button(QStringLiteral("nav_search"))->accessibleName(),
            getLocalizedLabel(QStringLiteral("search_input_hint")));
  EXPECT_EQ(room->button(QStringLiteral("nav_invite"))->accessibleName(),
            getLocalizedLabel(QStringLiteral("invite")));
  EXPECT_EQ(room->button(QStringLiteral("nav_settings"))->accessibleName(),
            getLocalizedLabel(QStringLiteral("control")));
  auto home = bar(T::personalchatlist_home, o);
  EXPECT_EQ(home->button(QStringLiteral("nav_invite"))->accessibleName(),
            getLocalizedLabel(QStringLiteral("invitation_creation")));
  EXPECT_EQ(home->button(QStringLiteral("nav_box_message"))->accessibleName(),
            getLocalizedLabel(QStringLiteral("box_message_short")));
  EXPECT_EQ(home->button(QStringLiteral("nav_make_chatroom"))->accessibleName(),
            getLocalizedLabel(QStringLiteral("create_room")));
  auto edit = bar(T::edit);
  EXPECT_EQ(edit->button(QStringLiteral("nav_confirm"))->accessibleName(),
            getLocalizedLabel(QStringLiteral("confirm_label")));
  for (auto* b : home->findChildren<QToolButton*>()) {
    EXPECT_EQ(b->size(), QSize(36, 36)) << b->objectName().toStdString();
    EXPECT_EQ(b->iconSize(), QSize(24, 24));
    // A glyph that cannot be loaded would leave an empty button of the right size, which the two
    // size checks alone would let through.
    EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
  }
}

TEST(VekoNavigationBar, ButtonsCallTheirCallbacksAndTheCloseButtonPopsByDefault) {
  tixo::shell::RecordingNavigator rec;
  // The navigator is installed globally as a plain pointer to a local object, so it has to be
  // taken out before this function returns. The test uses only EXPECT checks for that reason: a
  // failing ASSERT would return early and leave the pointer dangling.
  tixo::shell::setNavigator(&rec);
  rec.push(tixo::test::screenNamed(QStringLiteral("MainHome")));
  // A second screen on the stack gives the default back action something to pop while MainHome
  // remains.
  rec.push(tixo::test::screenNamed(QStringLiteral("SettingScreen")));

  int searches = 0;
  VekoNavigationBarOptions o;
  o.onSearchEvent = [&] { ++searches; };
  auto home = bar(T::grouplist_home, o);
  QTest::mouseClick(home->button(QStringLiteral("nav_search")), Qt::LeftButton);
  EXPECT_EQ(searches, 1);
  // No callback was given for this button, so its built-in action runs and pushes the scan route.
  // The pop below returns the stack to two entries for the next step.
  QTest::mouseClick(home->button(QStringLiteral("nav_qr_scan")), Qt::LeftButton);
  EXPECT_EQ(rec.current().name, QStringLiteral("/invite_qr_scan"));
  rec.pop();

  auto back = bar(T::arrow);
  // The bar has no callback either; the click pops SettingScreen and leaves MainHome alone on the
  // stack.
  QTest::mouseClick(back->button(QStringLiteral("nav_back")), Qt::LeftButton);
  EXPECT_EQ(rec.stackNames(), QStringList{QStringLiteral("MainHome")});

  int closes = 0;
  VekoNavigationBarOptions own;
  own.onCloseEvent = [&] { ++closes; };
  // Brings the stack back to two entries, so a pop that still happened beside the callback would
  // show as a size of 1.
  rec.push(tixo::test::screenNamed(QStringLiteral("Detail")));
  auto exit = bar(T::exit, own);
  QTest::mouseClick(exit->button(QStringLiteral("nav_close")), Qt::LeftButton);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(rec.stackNames().size(), 2) << "a given close action replaces the pop";

  // A button without its action is there and does nothing.
  auto list = bar(T::chatList);
  QTest::mouseClick(list->button(QStringLiteral("nav_settings")), Qt::LeftButton);
  EXPECT_EQ(rec.stackNames().size(), 2);
  tixo::shell::setNavigator(nullptr);
}

TEST(VekoNavigationBar, CompleteGroupShowsCountAndHonoursDisable) {
  int completes = 0;
  VekoNavigationBarOptions o;
  o.onTapCompleteEvent = [&] { ++completes; };
  auto invite = bar(T::invite, o);
  // At 0 the label exists but is not shown, unlike the door badge and the member count, which are
  // not created at all when there is nothing to show.
  auto* count = invite->findChild<VekoCountLabel*>(QStringLiteral("nav_complete_count"));
  ASSERT_NE(count, nullptr);
  EXPECT_FALSE(count->isShown()) << "label_number 0: an empty badge";
  auto* complete = invite->findChild<QPushButton*>(QStringLiteral("nav_complete"));
  ASSERT_NE(complete, nullptr);
  EXPECT_EQ(complete->text(), getLocalizedLabel(getLocalizedLabel(QStringLiteral("ok"))));
  QTest::mouseClick(complete, Qt::LeftButton);
  EXPECT_EQ(completes, 1);

  // The options still hold the callback that counts in completes, so a click that got through the
  // disabled button would raise it to 2.
  o.label_number = 1;
  o.disable_complete = true;
  o.customCompleteTapLabel = QStringLiteral("다음");
  auto disabled = bar(T::invite, o);
  // Seeing "1" here means that this badge counts from one; a VekoCountLabel without that setting
  // stays empty at 1.
  EXPECT_EQ(disabled->findChild<VekoCountLabel*>(QStringLiteral("nav_complete_count"))->text(),
            QStringLiteral("1"));
  auto* grey = disabled->findChild<QPushButton*>(QStringLiteral("nav_complete"));
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(grey->text(), QStringLiteral("다음"));
  EXPECT_TRUE(grey->styleSheet().contains(QStringLiteral("#ffd0d0d0")));
  QTest::mouseClick(grey, Qt::LeftButton);
  EXPECT_EQ(completes, 1);
}

TEST(VekoNavigationBar, DoorBadgeAndMemberCountFollowTheirCounts) {
  const struct {
    int unread;
    // Null means that no badge may exist for this count. The loop checks for that and moves on
    // before it touches the badge.
    const char* text;
  } doors[] = {{0, nullptr}, {1, "1"}, {12, "12"}, {1000, "+999"}};
  for (const auto& c : doors) {
    VekoNavigationBarOptions o;
    o.addtional_unread_count = c.unread;
    auto b = bar(T::publicchatlist_home, o);
    auto* badge = b->findChild<VekoCountLabel*>(QStringLiteral("nav_door_badge"));
    if (!c.text) {
      EXPECT_EQ(badge, nullptr);
      continue;
    }
    ASSERT_NE(badge, nullptr) << c.unread;
    EXPECT_EQ(badge->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(badge->color().rgba(), 0xFFD71010u);
    EXPECT_DOUBLE_EQ(badge->scale(), 0.8);
    // The badge sits inside the door button, so it moves with the button.
    EXPECT_EQ(badge->parentWidget()->objectName(), QStringLiteral("nav_door"));
  }

  const struct {
    int label;
    bool visible;
    const char* text;
  } rooms[] = {{1, true, nullptr}, {2, true, "2"}, {2, false, nullptr}, {150, true, "150"}};
  // The member count needs both the flag and at least 2 members: 1 shows nothing although the flag
  // is on, and 2 shows nothing when it is off.
  for (const auto& c : rooms) {
    VekoNavigationBarOptions o;
    o.label_number = c.label;
    o.visible_memberCount = c.visible;
    auto b = bar(T::chat_room, o);
    auto* count = b->findChild<VekoCountLabel*>(QStringLiteral("nav_member_count"));
    if (!c.text) {
      EXPECT_EQ(count, nullptr) << c.label << " " << c.visible;
      continue;
    }
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(count->color().rgba(), 0xFF6EA9E6u);
  }
}

// A count shows from 2 upwards, or from 1 with useOne; zero and negative counts stay hidden. One
// digit makes a 24 by 24 circle and more digits a capsule. The font drops from 14 to 13 at three
// digits, and from 1000 on the text is capped at "+999".
TEST(VekoCountLabel, BadgeRulesByCount) {
  const struct {
    int count;
    bool useOne;
    bool shown;
    const char* text;
    bool circle;
    int font;
  } cases[] = {
      {0, false, false, "", false, 14},        {1, false, false, "", false, 14},
      {2, false, true, "2", true, 14},         {0, true, false, "", false, 14},
      {1, true, true, "1", true, 14},          {-3, true, false, "", false, 14},
      {9, false, true, "9", true, 14},         {10, false, true, "10", false, 14},
      {99, false, true, "99", false, 14},      {100, false, true, "100", false, 13},
      {999, true, true, "999", false, 13},     {1000, false, true, "+999", false, 13},
      {123456, true, true, "+999", false, 13},
  };
  for (const auto& c : cases) {
    VekoCountLabel label(c.count, Qt::red, c.useOne);
    EXPECT_EQ(label.isShown(), c.shown) << c.count << " useOne " << c.useOne;
    EXPECT_EQ(label.text(), QString::fromUtf8(c.text)) << c.count;
    EXPECT_EQ(label.isCircle(), c.circle) << c.count;
    if (c.shown) {
      EXPECT_EQ(VekoCountLabel::fontSizeFor(c.count), c.font) << c.count;
    } else {
      // A hidden label must take no room in the bar. The font column is not checked for such rows,
      // so its value there has no meaning.
      EXPECT_EQ(label.size(), QSize(0, 0));
    }
    if (c.circle) {
      EXPECT_EQ(label.size(), QSize(24, 24));
    }
    if (c.shown && !c.circle) {
      EXPECT_GE(label.width(), label.height()) << "a capsule";
      EXPECT_GE(label.height(), 2 * 2 + 1);
    }
  }
  // The function returns a plain QWidget that the caller owns. The cast relies on it being a
  // VekoCountLabel underneath.
  std::unique_ptr<QWidget> w(VekoCountLabelWidget(5));
  EXPECT_EQ(static_cast<VekoCountLabel*>(w.get())->color().rgba(), 0xFF6EA9E6u);
}

TEST(VekoNavigationBar, ReservedTitleWidthDependsOnTheSlotWidth) {
  {
    PlatformScope desktop("windows");
    EXPECT_EQ(tixo::widgets::veko_nav_bar::iconSlotWidth(), 34);
    EXPECT_EQ(tixo::widgets::veko_nav_bar::reservedWidth(T::grouplist_home), 120);
    // The width is a number of icon slots plus a fixed part. Here it is 5 * 34 + 72 = 242 and,
    // with the 44 pixel slots of the phone below, 5 * 44 + 72 = 292. For grouplist_home two slots
    // fit both: 2 * 34 + 52 = 120 and 2 * 44 + 52 = 140.
    EXPECT_EQ(tixo::widgets::veko_nav_bar::reservedWidth(T::personalchatlist_home), 242);
    EXPECT_EQ(tixo::widgets::veko_nav_bar::reservedWidth(T::chat_room), 3 * 34 + 52);
    // The second argument adds one slot and 10 more pixels: 154 becomes 198.
    EXPECT_EQ(tixo::widgets::veko_nav_bar::reservedWidth(T::chat_room, true), 4 * 34 + 62);
    EXPECT_EQ(tixo::widgets::veko_nav_bar::reservedWidth(T::profileview), 3 * 34 + 52);
    EXPECT_EQ(tixo::widgets::veko_nav_bar::reservedWidth(T::setting), 2 * 34 + 42);
  }
  {
    PlatformScope phone("ios");
    EXPECT_EQ(tixo::widgets::veko_nav_bar::reservedWidth(T::grouplist_home), 140);
    EXPECT_EQ(tixo::widgets::veko_nav_bar::reservedWidth(T::personalchatlist_home), 292);
    EXPECT_EQ(tixo::widgets::veko_nav_bar::reservedWidth(T::box), 4 * 44 + 62);
  }
  const struct {
    T type;
    int size;
  } sizes[] = {{T::grouplist_home, 30}, {T::exit, 30},    {T::chat_room, 18},
               {T::arrow, 20},          {T::setting, 24}, {T::box, 24}};
  for (const auto& c : sizes) EXPECT_EQ(tixo::widgets::veko_nav_bar::titleSize(c.type), c.size);
}

TEST(VekoNavigationBar, LongTitlesEndWithAnEllipsisButTheLogoIsNeverCut) {
  const QString longTitle = QStringLiteral("아주 긴 제목이 이어집니다 ").repeated(6);
  auto exit = std::make_unique<VekoNavigationBar>(T::exit, longTitle);
  exit->resize(320, exit->sizeHint().height());
  exit->show();
  // Showing the bar and running the event loop lets the layout settle; before that the title has
  // no final width to be cut to.
  QCoreApplication::processEvents();
  EXPECT_TRUE(exit->titleTooWide());
  auto* text = exit->findChild<VekoElidedText*>(QStringLiteral("nav_title"));
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->isElided());
  // value(0) gives an empty string when there are no lines, so that case fails the check instead
  // of crashing.
  EXPECT_TRUE(text->shownLines().value(0).endsWith(QStringLiteral("…")));

  auto shortBar = std::make_unique<VekoNavigationBar>(T::exit, QStringLiteral("짧은 제목"));
  shortBar->resize(600, shortBar->sizeHint().height());
  shortBar->show();
  QCoreApplication::processEvents();
  EXPECT_FALSE(shortBar->titleTooWide());
  EXPECT_FALSE(shortBar->findChild<VekoElidedText*>(QStringLiteral("nav_title"))->isElided());

  // In a chat room the unread prefix takes room from the title as well.
  VekoNavigationBarOptions o;
  o.addtional_unread_count = 12;
  auto room = std::make_unique<VekoNavigationBar>(T::chat_room, longTitle, o);
  room->resize(400, room->sizeHint().height());
  room->show();
  QCoreApplication::processEvents();
  EXPECT_GT(room->unreadPrefixWidth(), 0);
  EXPECT_TRUE(room->titleTooWide());
  auto* roomTitle = room->findChild<VekoElidedText*>(QStringLiteral("nav_title"));
  ASSERT_NE(roomTitle, nullptr);
  // The title gets what is left after the unread prefix and a gap of 5. The cast rounds down,
  // because a widget's width is a whole number.
  EXPECT_LE(roomTitle->width(), int(room->availableTitleWidth() - room->unreadPrefixWidth() - 5));
  EXPECT_TRUE(roomTitle->isElided());

  auto home = std::make_unique<VekoNavigationBar>(T::grouplist_home, longTitle);
  // At 200 the bar is far too narrow for the long title. This type shows the logo in place of the
  // title, so the logo must keep its height of 26 and no title text may exist.
  home->resize(200, home->sizeHint().height());
  home->show();
  QCoreApplication::processEvents();
  auto* logo = home->findChild<QLabel*>(QStringLiteral("nav_logo"));
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(qRound(logo->pixmap().deviceIndependentSize().height()), 26);
  EXPECT_EQ(home->findChild<VekoElidedText*>(QStringLiteral("nav_title")), nullptr);
}

TEST(VekoNavigationBar, SubtitleShowsOnlyWhenGivenAndWrapsToTwoLines) {
  auto none = bar(T::setting);
  // Without a subtitle not even the empty area is created.
  EXPECT_EQ(none->findChild<QWidget*>(QStringLiteral("nav_subtitle_area")), nullptr);

  VekoNavigationBarOptions o;
  // Repeated so that it cannot fit on two lines at the maximum width of 250; both the line limit
  // and the ellipsis then have to take effect.
  o.appbarSubtitle =
      QStringLiteral("부제목이 아주 길어서 두 줄을 넘어가는 경우에는 끝에 말줄임표가 붙어야 합니다 ")
          .repeated(3);
  o.appbarSubtitle_desc = QStringLiteral("설명");
  o.appbarSubtitleColor = QColor::fromRgba(0xFF102030u);
  auto b = bar(T::setting, o);
  b->show();
  QCoreApplication::processEvents();
  auto* subtitle = b->findChild<VekoElidedText*>(QStringLiteral("nav_subtitle"));
  ASSERT_NE(subtitle, nullptr);
  EXPECT_LE(subtitle->width(), 250);
  EXPECT_EQ(subtitle->shownLines().size(), 2);
  EXPECT_TRUE(subtitle->isElided());
  EXPECT_EQ(subtitle->textFont().pixelSize(), 12);
  auto* desc = b->findChild<VekoElidedText*>(QStringLiteral("nav_subtitle_desc"));
  ASSERT_NE(desc, nullptr);
  EXPECT_EQ(desc->textFont().pixelSize(), 11);
  // The colour given above is opaque, so the 0.7 comes from the bar. The tolerance leaves room for
  // alpha kept in 8 bits, where 0.7 * 255 = 178.5 has to be rounded.
  EXPECT_NEAR(desc->color().alphaF(), 0.7, 0.01);
}

// The background is chosen in order: a colour of one's own wins, then the translucent flag gives
// black at alpha 0x50, then the type decides. A chat room has its own tint and a blur of 5, while
// a setting bar is fully transparent and has no blur.
TEST(VekoNavigationBar, BackgroundBlurAndTopStripFollowTheirRules) {
  PlatformScope desktop("linux");
  auto room = bar(T::chat_room);
  EXPECT_EQ(room->backgroundColor().rgba(), 0xCCC9D8EAu);
  EXPECT_DOUBLE_EQ(room->blurSize(), 5);
  VekoNavigationBarOptions translucent;
  translucent.isVisibleTranslucentBG = true;
  translucent.appbarBlurSize = 9;
  auto t = bar(T::setting, translucent);
  EXPECT_EQ(t->backgroundColor().rgba(), 0x50000000u);
  EXPECT_DOUBLE_EQ(t->blurSize(), 9);
  VekoNavigationBarOptions own;
  own.appbarBgcolor = QColor::fromRgba(0xFF112233u);
  // Set together with the own colour to show that the flag gives way to it.
  own.isVisibleTranslucentBG = true;
  EXPECT_EQ(bar(T::chat_room, own)->backgroundColor().rgba(), 0xFF112233u);
  auto plain = bar(T::setting);
  EXPECT_EQ(plain->backgroundColor().alpha(), 0);
  EXPECT_DOUBLE_EQ(plain->blurSize(), 0);

  // The top strip is on by default on the desktop and goes away with its flag. The status bar
  // blank is separate and still appears, as high as the option says.
  EXPECT_NE(plain->findChild<QWidget*>(QStringLiteral("top_blank_widget")), nullptr);
  VekoNavigationBarOptions noBlank;
  noBlank.isUseTopBlank = false;
  noBlank.additional_statusbar_height = 20;
  auto b = bar(T::setting, noBlank);
  EXPECT_EQ(b->findChild<QWidget*>(QStringLiteral("top_blank_widget")), nullptr);
  ASSERT_NE(b->findChild<QWidget*>(QStringLiteral("statusbar_blank")), nullptr);
  EXPECT_EQ(b->findChild<QWidget*>(QStringLiteral("statusbar_blank"))->height(), 20);
  {
    PlatformScope phone("android");
    // The default options still ask for the strip, so on the phone it is the platform that leaves
    // it out.
    EXPECT_EQ(bar(T::setting)->findChild<QWidget*>(QStringLiteral("top_blank_widget")), nullptr);
  }
}

TEST(VekoNavigationBar, ExtraWidgetsSurviveARebuild) {
  // Declared before the bar, which holds a pointer to it, so that the bar is destroyed first.
  VekoListCardModel model;
  VekoNavigationBarOptions o;
  // Created without a parent and handed over through the options. The bar has to take both widgets
  // in as children, or findChild would not see them.
  auto* extra = new QPushButton(QStringLiteral("extra"));
  extra->setObjectName(QStringLiteral("extra"));
  auto* below = new QWidget();
  below->setObjectName(QStringLiteral("below"));
  o.customButtonWidget = extra;
  o.bottomAddtionalMenuWidget = below;
  o.listCardModel = &model;
  auto b = bar(T::setting, o);
  model.updateCheckState(QStringLiteral("g_u"), true);  // rebuilds
  QCoreApplication::processEvents();
  // The pointers are compared, not only the names: a rebuild must put the same objects back and
  // may neither delete nor replace them. In buttonNames the extra button appears under its own
  // object name, without the prefix.
  EXPECT_EQ(b->findChild<QPushButton*>(QStringLiteral("extra")), extra);
  EXPECT_EQ(b->findChild<QWidget*>(QStringLiteral("below")), below);
  EXPECT_EQ(b->buttonNames(), QStringList({QStringLiteral("nav_back"), QStringLiteral("extra")}));
}

// Puts six bars into one page of 390 by 560, saves a picture of it beside the test program and
// then checks the same page by code. No platform is forced here, so the buttons follow the one the
// test runs on.
TEST(VekoNavigationBar, RenderedBarsForReview) {
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
  QDir().mkpath(dir);
  QWidget page;
  page.setStyleSheet(QStringLiteral("QWidget#page { background: white; }"));
  page.setObjectName(QStringLiteral("page"));
  auto* column = new QVBoxLayout(&page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  VekoNavigationBarOptions unread;
  unread.addtional_unread_count = 7;
  VekoNavigationBarOptions room;
  room.label_number = 23;
  room.onTapInvitePersonEvent = [] {};
  room.appbarSubtitle = QStringLiteral("3학년 2반");
  room.appbarSubtitle_desc = QStringLiteral("담임 선생님");
  VekoNavigationBarOptions invite;
  invite.label_number = 3;
  column->addWidget(new VekoNavigationBar(T::grouplist_home, QString(), {}, &page));
  column->addWidget(
      new VekoNavigationBar(T::personalchatlist_home, QStringLiteral("개인 채팅"), unread, &page));
  column->addWidget(new VekoNavigationBar(T::chat_room, QStringLiteral("학부모 공지방"), room, &page));
  column->addWidget(new VekoNavigationBar(T::invite, QStringLiteral("멤버 초대"), invite, &page));
  column->addWidget(new VekoNavigationBar(T::setting, QStringLiteral("설정"), {}, &page));
  column->addWidget(new VekoNavigationBar(
      T::exit, QStringLiteral("아주 긴 제목이 이어지는 상세 화면의 제목입니다"), {}, &page));
  // Takes up the spare height, so that the bars keep their own heights at the top instead of being
  // spread over the page.
  column->addStretch(1);
  page.resize(390, 560);
  page.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(page.grab().save(dir + QStringLiteral("nav_bars.png")));
  // Every bar across the phone's width with its title and buttons inside
  // it; the long title ends in an ellipsis instead of running out.
  const QList<VekoNavigationBar*> bars = page.findChildren<VekoNavigationBar*>(Qt::FindDirectChildrenOnly);
  // Asserted, because the checks below reach the bars by index, in the order in which they were
  // added.
  ASSERT_EQ(bars.size(), 6);
  for (VekoNavigationBar* bar : bars) {
    SCOPED_TRACE(bar->title().toStdString());
    EXPECT_EQ(bar->width(), 390);
    for (QToolButton* b : bar->findChildren<QToolButton*>()) {
      // A hidden button has no meaningful place, so it is left out. Buttons may sit in nested
      // widgets, hence the mapping to the bar's own coordinates.
      if (b->isVisible()) {
        EXPECT_TRUE(bar->rect().contains(QRect(b->mapTo(bar, QPoint(0, 0)), b->size())));
      }
    }
  }
  // Starts at 1 because bar 0 shows the logo and has no title text. Joining the shown lines and
  // comparing them with the title proves that nothing was dropped.
  for (int i = 1; i < 5; ++i) {
    auto* title = bars[i]->findChild<VekoElidedText*>(QStringLiteral("nav_title"));
    ASSERT_NE(title, nullptr) << i;
    EXPECT_FALSE(title->isElided()) << i;
    EXPECT_EQ(title->shownLines().join(QString()), bars[i]->title()) << i;
  }
  auto* longTitle = bars[5]->findChild<VekoElidedText*>(QStringLiteral("nav_title"));
  ASSERT_NE(longTitle, nullptr);
  // Text width depends on the installed font, so the long title may also fit. What must not happen
  // is a title that is too wide and yet not cut.
  EXPECT_TRUE(longTitle->isElided() || !bars[5]->titleTooWide());
  TIXO_EXPECT_ALL_SHOWN(&page, "the navigation bars at 390");
}

}  // namespace
