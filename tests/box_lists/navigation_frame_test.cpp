// The desktop navigation frame's rail by group and user, the pages behind
// its indexes and their placeholders with a way back, its close button, and
// the phones' all-boxes list (run under the platform override).

#include "box_views_support.h"

#include "box/lists/box_card_widget.h"
#include "box/lists/box_list_parts.h"
#include "box/lists/box_rcv_card_widget.h"
#include "box/lists/layout_box_all_list_view_mobile.h"
#include "box/lists/layout_box_document_list_view.h"
#include "box/lists/layout_box_message_list_view.h"
#include "box/lists/layout_navigation_frame.h"
#include "records/editor/edr_list_view.h"
#include "state/admin_central_provider.h"
#include "support/screens.h"
#include "widgets/veko_nav_bar.h"

#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using namespace box_views_test;
using Destination = LayoutNavigationFrame::Destination;
using PageKind = LayoutNavigationFrame::PageKind;

namespace {

// Drives the desktop frame and the phone's all-boxes screen with real mouse clicks and checks
// which page or screen results. The rail rules are first checked as a table on static functions,
// without a window. The frame cases then set the group's switches and the sub window flag before
// constructing a frame, and click or set an index. The phone cases fill the box pools, tap cards
// and read the recording navigator's stack to see what was pushed and with which arguments.
class NavigationFrame : public BoxViewsFixture {};

// The admin and record switches are set on the object after parsing, so they hold whatever the
// JSON defaults are. Records default to on, which lets the table leave them out and the
// switched-off case stand alone.
GroupMainPtr groupOfType(const char* type, bool admin, bool records = true) {
  GroupMainPtr g = GroupMain::fromJson(tixo::Json{{"groupcode", kGroup.toStdString()}, {"grouptype", type}});
  g->isGroupAdmin = admin;
  g->enable_edr = records;
  return g;
}

// A plain TEST without the school fixture: destinationsFor and pageFor take the group and user as
// arguments, so nothing has to be installed or shown.
TEST(NavigationRail, TheDestinationsAndPagesByGroupAndUser) {
  struct Case {
    const char* name;
    const char* groupType;
    bool admin;
    const char* userType;
    // The buttons shown and the pages reachable by index are separate rules. A company member has
    // no organisation button, yet index 2 still maps to the organisation page.
    QList<Destination> rail;
    QList<std::optional<PageKind>> pages;  // indexes 0..3
  };
  // An index with no page behind it gives an empty optional. That is index 3 wherever there is no
  // record page to push the organisation page from 2 to 3.
  const std::optional<PageKind> none;
  const Case cases[] = {
      {"company, member",
       "CORP",
       false,
       "1",
       {Destination::documents, Destination::messages},
       {PageKind::documents, PageKind::messages, PageKind::organisation, none}},
      {"company, admin",
       "CORP",
       true,
       "2",
       {Destination::documents, Destination::messages, Destination::organisation},
       {PageKind::documents, PageKind::messages, PageKind::organisation, none}},
      {"school, teacher",
       "SCH_HIGH",
       false,
       "1",
       {Destination::documents, Destination::messages, Destination::records},
       {PageKind::documents, PageKind::messages, PageKind::records, PageKind::organisation}},
      {"school, teacher and admin",
       "SCH_MIDDLE",
       true,
       "1",
       {Destination::documents, Destination::messages, Destination::records, Destination::organisation},
       {PageKind::documents, PageKind::messages, PageKind::records, PageKind::organisation}},
      {"school, admin student",
       "SCH_ELEMENTARY",
       true,
       "2",
       {Destination::documents, Destination::messages, Destination::organisation},
       {PageKind::documents, PageKind::messages, PageKind::organisation, none}},
      {"unknown type",
       "UNDEFINED",
       false,
       "1",
       {Destination::documents, Destination::messages},
       {PageKind::documents, PageKind::messages, PageKind::organisation, none}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GroupMainPtr g = groupOfType(c.groupType, c.admin);
    User u(User::Init{.groupCode = kGroup, .userCode = kMe, .userType = QString::fromLatin1(c.userType)});
    // The last argument marks staff of the service; it is off for the whole table so that the
    // organisation button depends on the admin flag.
    EXPECT_EQ(LayoutNavigationFrame::destinationsFor(*g, u, false), c.rail);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(LayoutNavigationFrame::pageFor(i, *g, u), c.pages[i]) << i;
  }
  // Staff of the service see the organisation page in any group.
  User member(User::Init{.groupCode = kGroup, .userCode = kMe, .userType = QStringLiteral("2")});
  // The same company group and plain member as in the table's first row, with the staff argument
  // on: the organisation button now ends the rail.
  EXPECT_EQ(LayoutNavigationFrame::destinationsFor(*groupOfType("CORP", false), member, true).last(),
            Destination::organisation);
  // A school whose record switch is off shows the placeholder picture.
  User teacher(User::Init{.groupCode = kGroup, .userCode = kMe, .userType = QStringLiteral("1")});
  // With the switch on, index 2 for a school teacher is the record page. Switching it off changes
  // the page kind but keeps the index occupied, so organisation does not slide down to 2.
  EXPECT_EQ(LayoutNavigationFrame::pageFor(2, *groupOfType("SCH_HIGH", false, false), teacher),
            PageKind::recordsPlaceholder);
}

// A teacher who is also group admin gets the full rail, so indexes 0 to 3 are documents, messages,
// records and organisation.
TEST_F(NavigationFrame, TheRailSwitchesPagesAndMakesThemAnew) {
  group->isGroupAdmin = true;
  app().issubwindow = true;
  // The admin provider keeps its own group and user, apart from the fixture's, so both are filled
  // before the frame is constructed.
  ADMIN_CENTRAL_INSTANCE().setCurrentGroupInfo(*group);
  ADMIN_CENTRAL_INSTANCE().userinfo = me;
  LayoutNavigationFrame frame;
  frame.resize(1440, 900);
  frame.show();
  // One sync of the window's group and user, and every page's own.
  EXPECT_EQ(syncs.first(), "G1/7");
  // In a sub window without the debug switch there is no close button.
  EXPECT_EQ(frame.closeButton(), nullptr);
  // Tooltips are compared as one ordered list, which checks the number of buttons and their order
  // together.
  QStringList tips;
  for (QToolButton* b : frame.railButtons()) tips << b->toolTip();
  EXPECT_EQ(tips, (QStringList{"박스 만들기 / 보내기 / 서식", "응답 확인 / 결재협업", "학교생활기록부",
                               "조직관리"}));
  EXPECT_NE(qobject_cast<LayoutBoxDocumentListView*>(frame.currentPage()), nullptr);

  QTest::mouseClick(frame.railButtons()[1], Qt::LeftButton);
  auto* messages = qobject_cast<LayoutBoxMessageListView*>(frame.currentPage());
  ASSERT_NE(messages, nullptr);
  // The search text serves as a marker: had the frame kept the page, the text would still be there
  // on return. Comparing the two pointers would prove less, since a new page may be allocated at a
  // deleted one's address.
  messages->setSearchText("안내");
  QTest::mouseClick(frame.railButtons()[0], Qt::LeftButton);
  QTest::mouseClick(frame.railButtons()[1], Qt::LeftButton);
  auto* again = qobject_cast<LayoutBoxMessageListView*>(frame.currentPage());
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->searchText().isEmpty());

  // The record list and the admin manager are not built here: their
  // placeholders lead back to the documents page.
  for (int index : {2, 3}) {
    SCOPED_TRACE(index);
    // Set by index rather than by a click. Each pass starts from the documents page, because the
    // back button of the pass before returned to index 0.
    frame.setPageIndex(index);
    ASSERT_NE(frame.currentPage(), nullptr);
    EXPECT_EQ(frame.currentPage()->objectName(), index == 2 ? "EdrListView" : "LayoutAdminManagerView");
    // The placeholder carries its own navigation bar; its back button has to reach the frame that
    // holds the page, which shows as page index 0.
    auto* bar = frame.currentPage()->findChild<VekoNavigationBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->button(QStringLiteral("nav_back")), nullptr);
    QTest::mouseClick(bar->button(QStringLiteral("nav_back")), Qt::LeftButton);
    EXPECT_EQ(frame.pageIndex(), 0);
  }
  // The flag sits in the application state and not in the frame, so it is put back by hand.
  app().issubwindow = false;
}

// The counterpart of the sub window case: with the flag off a close button exists. Turning records
// off before construction also lets index 2 show the empty picture.
TEST_F(NavigationFrame, OutsideASubWindowTheRailHasACloseButton) {
  app().issubwindow = false;
  group->enable_edr = false;
  LayoutNavigationFrame frame;
  ASSERT_NE(frame.closeButton(), nullptr);
  frame.setPageIndex(2);
  // The page kind and the widget are checked separately, as the first is the frame's decision and
  // the second what it built from it.
  EXPECT_EQ(frame.currentPageKind(), PageKind::recordsPlaceholder);
  auto* empty = qobject_cast<tixo::box::box_list_parts::EmptyScreen*>(frame.currentPage());
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->text(), LayoutNavigationFrame::recordPlaceholderText());
}

// With the record screens installed, the record button opens the real list; the group's switch
// still wins over the registration and leads to the empty screen.
TEST_F(NavigationFrame, TheRegisteredRecordPageOpensUnlessTheGroupsRecordSwitchIsOff) {
  tixo::records::editor::edr_editor::installRecordEditorScreens();
  for (const bool records : {true, false}) {
    SCOPED_TRACE(records);
    // Changed before each pass constructs its own frame, so neither pass sees a page or rail made
    // under the other setting.
    group->enable_edr = records;
    LayoutNavigationFrame frame;
    frame.resize(1000, 700);
    frame.show();
    QToolButton* recordsButton = nullptr;
    // Found by accessible name instead of position. The button has to exist in both passes, since
    // switching records off changes the page and not the rail.
    for (QToolButton* b : frame.railButtons())
      if (b->accessibleName() == QStringLiteral("학교생활기록부")) recordsButton = b;
    ASSERT_NE(recordsButton, nullptr);
    QTest::mouseClick(recordsButton, Qt::LeftButton);
    ASSERT_NE(frame.currentPage(), nullptr);
    if (records) {
      EXPECT_NE(qobject_cast<EdrListView*>(frame.currentPage()), nullptr);
    } else {
      EXPECT_EQ(frame.currentPage()->objectName(), QStringLiteral("emptyEDRScreen"));
    }
  }
}

// Runs the box fixture as a phone, with a navigator that records pushes instead of showing
// screens.
class AllBoxes : public BoxViewsFixture {
 protected:
  void SetUp() override {
    // Put in place before the base SetUp, which reloads the settings; a later change would miss
    // that reload.
    qputenv("TIXO_PLATFORM", "android");
    BoxViewsFixture::SetUp();
    recordScreens();
    nav_ = std::make_unique<tixo::shell::RecordingNavigator>();
    // A root screen lies under what the tests open, so closing or popping a pushed screen has
    // something to return to and the stack can be compared by name.
    nav_->push(tixo::test::screenNamed("VekoChatListView"));
    // The shell gets a raw pointer while the fixture keeps ownership.
    tixo::shell::setNavigator(nav_.get());
  }
  // The base goes first: it takes the navigator out of the shell while nav_ still exists. The
  // platform variable belongs to the process, so it is unset here or later cases would also run as
  // a phone.
  void TearDown() override {
    BoxViewsFixture::TearDown();
    qunsetenv("TIXO_PLATFORM");
  }
  std::unique_ptr<tixo::shell::RecordingNavigator> nav_;
};

TEST_F(AllBoxes, ThreeTabsOfTwoSectionsWhoseCardsOpenOnATap) {
  // Type and owner decide where a box lands. Messages of user "7" go under sent, the one from "8"
  // under received, and documents and forms fill the two other tabs. The last argument is the age
  // in minutes: 61 is newer than 62 and also earlier in the pool, so it is card 0 of its section.
  BoxMainPtr sent = addBox("61", "BOXMESSAGE", kMe, "보낸 안내", {"20"}, {"101"}, 1, 1);
  BoxMainPtr stored = addBox("62", "RCV_BOXMESSAGE", kMe, "수신형으로 저장된 내 안내", {}, {}, 1, 2);
  BoxMainPtr received = addBox("63", "BOXMESSAGE", "8", "받은 안내", {kMe}, {}, 1, 3);
  BoxUserResponsePtr answer = addAnswer("631", received, kMe, "UNREAD");
  addBox("64", "PRIVATE", kMe, "내 문서", {}, {}, 0, 4);
  addBox("65", "PUBLIC", "8", "공용 문서", {}, {}, 0, 5);
  addBox("66", "PUBLIC_FORM", "8", "공유 서식 하나", {}, {}, 0, 6);
  addBox("67", "PRIVATE_FORM", kMe, "내 서식", {}, {}, 0, 7);

  LayoutBoxAllListViewMobile screen;
  screen.resize(390, 800);
  screen.show();
  // The received list announces itself on the event loop, so the cards and widths are read after
  // that.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return announced.contains("received_boxlistview"); }));
  // The list's width (the page less its scroll bar) less 32.
  const QScrollArea* list = nullptr;  // a tab's page: a scroll area in the page stack
  // Other scroll areas may sit inside the screen; one whose parent is the page stack is a tab's
  // page.
  for (const QScrollArea* area : screen.findChildren<QScrollArea*>())
    if (qobject_cast<const QStackedWidget*>(area->parentWidget())) list = area;
  ASSERT_TRUE(list);
  EXPECT_EQ(screen.cardWidth(), list->viewport()->width() - 32);
  // 390 less 32 is 358. A strictly smaller width shows that the scroll bar's room was taken off
  // too, so the viewport and not the window is the base.
  EXPECT_LT(screen.cardWidth(), 390 - 32);
  EXPECT_EQ(screen.bandTitles(0), (QStringList{"보낸 박스", "받은 박스"}));
  EXPECT_EQ(screen.bandTitles(1), (QStringList{"나만의 박스", "우리의 박스"}));
  EXPECT_EQ(screen.bandTitles(2), (QStringList{"공유 서식", "나만의 서식"}));
  ASSERT_EQ(screen.cardsOf(0, 0).size(), 2);
  // My box held with a received type shows as sent; the pool keeps its type.
  auto* storedCard = qobject_cast<BoxCardWidget*>(screen.cardsOf(0, 0)[1]);
  ASSERT_NE(storedCard, nullptr);
  EXPECT_EQ(storedCard->displayType(), "BOXMESSAGE");
  EXPECT_EQ(stored->type, "RCV_BOXMESSAGE");
  ASSERT_EQ(screen.cardsOf(0, 1).size(), 1);
  EXPECT_NE(qobject_cast<BoxRCVCardWidget*>(screen.cardsOf(0, 1)[0]), nullptr);
  EXPECT_EQ(screen.cardsOf(1, 0).size(), 1);
  EXPECT_EQ(screen.cardsOf(1, 1).size(), 1);
  EXPECT_EQ(screen.cardsOf(2, 0).size(), 1);
  EXPECT_EQ(screen.cardsOf(2, 1).size(), 1);

  // On a phone a single tap opens: the check screen is pushed with its tabs.
  QTest::mouseClick(screen.cardsOf(0, 0)[0], Qt::LeftButton);
  EXPECT_EQ(nav_->current().name, "LayoutBoxResponseCheckView");
  EXPECT_EQ(nav_->current().args.value("treeTabs").toStringList(), (QStringList{"우리의 방", "친구"}));
  // The pushed arguments carry a close action. Calling it as the opened screen would must take
  // that screen off again, leaving the root.
  tixo::box::box_list_screens::closeActionOf(nav_->current().args)();
  EXPECT_EQ(nav_->stackNames(), QStringList{"VekoChatListView"});
  QTest::mouseClick(screen.cardsOf(0, 1)[0], Qt::LeftButton);
  EXPECT_EQ(nav_->current().name, "LayoutBoxResponseView");
  // Compared as pointers: the response screen works on the very answer held in the pool, not on a
  // copy.
  EXPECT_EQ(tixo::box::box_list_screens::responseOf(nav_->current().args), answer);
  nav_->pop();
  // Tab 2, section 1 holds the user's own form (67), which opens the form view; tab 1, section 1
  // holds the public document (65), which opens the editor.
  QTest::mouseClick(screen.cardsOf(2, 1)[0], Qt::LeftButton);
  EXPECT_EQ(nav_->current().name, "LayoutBoxFormView");
  nav_->pop();
  QTest::mouseClick(screen.cardsOf(1, 1)[0], Qt::LeftButton);
  EXPECT_EQ(nav_->current().name, "LayoutBoxEditView");
  nav_->pop();

  // The top bar's settings button names this screen to the settings screen;
  // its add button opens the editor on a new box.
  QTest::mouseClick(screen.navigationBar()->button(QStringLiteral("nav_settings")), Qt::LeftButton);
  EXPECT_EQ(nav_->current().name, "SettingScreen");
  EXPECT_EQ(nav_->current().args.value("caller").toString(), "box_message");
  nav_->pop();
  QTest::mouseClick(screen.navigationBar()->button(QStringLiteral("nav_new_box")), Qt::LeftButton);
  EXPECT_EQ(nav_->current().name, "LayoutBoxEditView");
  // A null box in the arguments is how the editor is told to start a new one.
  EXPECT_EQ(tixo::box::box_list_screens::boxOf(nav_->current().args), nullptr);
}

TEST_F(AllBoxes, TheSliderSetsBothScalesAndWideScreensTakeNarrowerCards) {
  addBox("61", "BOXMESSAGE", kMe, "보낸 안내", {}, {}, 1);
  LayoutBoxAllListViewMobile screen;
  screen.setScalePosition(1);
  // Position 1 gives a scale of 0.333, written both to this screen and to the shared box state.
  EXPECT_DOUBLE_EQ(screen.cardScale(), 0.333);
  EXPECT_DOUBLE_EQ(holder().boxCardScale, 0.333);
  // 390 is the last width whose card takes it whole. At 391 the card is 358 wide, one less than
  // 391 - 32 would give, so the card is no longer sized from the width passed in.
  screen.setCardWidth(390);
  auto* card = qobject_cast<BoxCardWidget*>(screen.cardsOf(0, 0)[0]);
  ASSERT_NE(card, nullptr);
  EXPECT_DOUBLE_EQ(card->cardWidth(), 390);
  screen.setCardWidth(391);
  // Looked up again after the width change, so the check does not depend on the earlier card still
  // existing.
  card = qobject_cast<BoxCardWidget*>(screen.cardsOf(0, 0)[0]);
  EXPECT_DOUBLE_EQ(card->cardWidth(), 358);
  // Collapsing "보낸 박스" keeps "받은 박스" in place.
  QTest::mouseClick(screen.bands(0)[0], Qt::LeftButton);
  EXPECT_EQ(screen.bandTitles(0), (QStringList{"보낸 박스", "받은 박스"}));
  EXPECT_FALSE(screen.bands(0)[0]->isExpanded());
  EXPECT_TRUE(screen.bands(0)[1]->isExpanded());
}

}  // namespace
