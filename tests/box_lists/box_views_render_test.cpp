// The box workspace drawn at a phone's, narrow, middle, a desktop's and the
// sub window's widths (480, 720 and 1070 are where the box window's layouts
// switch), saved as pictures to look at (screens/ beside the test
// program): the cards, the message and document pages with their sections,
// panels and empty screens, the navigation frame and the phones' list.

#include "box_views_support.h"

#include "box/lists/box_card_widget.h"
#include "box/lists/box_list_parts.h"
#include "box/lists/box_rcv_card_widget.h"
#include "box/lists/layout_box_all_list_view_mobile.h"
#include "box/lists/layout_box_document_list_view.h"
#include "box/lists/layout_box_message_list_view.h"
#include "box/lists/layout_navigation_frame.h"
#include "state/admin_central_provider.h"
#include "support/screen_check.h"

#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

#include <gmock/gmock.h>

using namespace box_views_test;
using ::testing::UnorderedElementsAre;

namespace {

// The title a card shows: its box's, or for a received answer the box it answers.
QString cardTitle(const QWidget* w) {
  // The two card classes are tried in turn. A null pointer fails both casts, as a widget of
  // another class does, and gives an empty title.
  if (const auto* card = qobject_cast<const BoxCardWidget*>(w)) return card->box()->title;
  if (const auto* rcv = qobject_cast<const BoxRCVCardWidget*>(w)) return rcv->parentBox()->title;
  return QString();
}
// A template because sentCards() holds QPointers while findChildren() returns plain pointers.
// Order and count are kept, so a card that is gone leaves an empty entry that a title check
// notices.
template <typename List>
QStringList cardTitles(const List& cards) {
  QStringList out;
  for (const auto& w : cards) out << cardTitle(w);
  return out;
}
template <typename List>
bool allShown(const List& cards) {
  for (const auto& w : cards) {
    // A QPointer turns null when its widget is deleted, so that is tested before the call.
    // isVisible() also needs every parent to be shown, which makes cards on a hidden tab count as
    // not shown.
    if (!w || !w->isVisible()) return false;
  }
  // An empty list is a failure; otherwise a page that built no cards would pass.
  return !cards.isEmpty();
}

// The test parameter is the window width. It sets the size in showAt() and goes into the picture
// names and the failure labels.
class BoxViewsRender : public BoxViewsFixture, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    BoxViewsFixture::SetUp();
    app().issubwindow = true;
    // The admin flag is set before the group is handed over, so the admin holder sees it whether
    // it keeps a copy or not.
    group->isGroupAdmin = true;
    ADMIN_CENTRAL_INSTANCE().setCurrentGroupInfo(*group);
    ADMIN_CENTRAL_INSTANCE().userinfo = me;
  }
  void TearDown() override {
    // The flag sits in the application-wide holder, so it is put back here, which also happens
    // when an ASSERT ends the test body early.
    app().issubwindow = false;
    BoxViewsFixture::TearDown();
  }

  // Gives each page something to show: three sent messages (11 to 13), two received ones (21 and
  // 22), two documents (31 and 32) and two forms (33 and 34). Box 35 is expected on none of the
  // pages and serves the card sheet alone. TheCardsInTheirModes picks boxes and answers by
  // position, so adding or moving a call here shifts what it draws.
  void seed() {
    // Four receivers with an answer each, one of them DONE, give the card a partly answered state.
    // Together with box 12's WORKING answer, four different answer states occur in the seed.
    BoxMainPtr guide = addBox("11", "BOXMESSAGE", kMe, "박스 안내", {"20", "21", "22", "23"}, {"101"}, 2, 1);
    addAnswer("111", guide, "20", "DONE");
    addAnswer("112", guide, "21", "UNREAD");
    addAnswer("113", guide, "22", "READ");
    addAnswer("114", guide, "23", "UNREAD");
    BoxMainPtr one =
        addBox("12", "FORM_BOXMESSAGE", kMe, "방과후 학교 수강 신청서 (2학기)", {"22"}, {}, 1, 2);
    addAnswer("121", one, "22", "WORKING");
    BoxMainPtr all = addBox("13", "BOXMESSAGE", kMe, "학부모 상담 주간 안내", {"20"}, {}, 1, 3);
    addAnswer("131", all, "20", "DONE");
    // Sent by teacher 8 with an answer of the signed-in user, which is what puts this box and the
    // next among the received cards.
    BoxMainPtr consent = addBox("21", "BOXMESSAGE", "8", "현장체험학습 동의서", {kMe}, {}, 1, 4);
    addAnswer("211", consent, kMe, "UNREAD");
    BoxMainPtr minutes = addBox("22", "BOXMESSAGE", "8", "교과 협의회 회의록 확인", {kMe}, {}, 1, 5);
    addAnswer("221", minutes, kMe, "DONE");
    addBox("31", "PRIVATE", kMe, "가정통신문 초안", {}, {}, 1, 6);
    addBox("32", "PUBLIC", "8", "학년 공용 안내문", {}, {}, 1, 7);
    addBox("33", "PUBLIC_FORM", "8", "결석계", {}, {}, 1, 8);
    addBox("34", "PRIVATE_FORM", kMe, "상담 기록지", {}, {}, 1, 9);
    addBox("35", "STUDENT_HISTORY", kMe, "학생 활동 기록", {}, {}, 0, 10);
  }

  // The size is set before show(), so the first layout already happens at the tested width.
  // resize() can't go below a widget's minimum size, which is why the frame test compares its
  // width with the parameter afterwards.
  void showAt(QWidget* w, int height) {
    w->resize(GetParam(), height);
    w->show();
    // Laid out, its lists built (on a posted call of their own).
    tixo::test::processReadyEvents();
  }
  // For example, name("messages") at width 390 gives "box_messages_390". The width keeps the runs
  // from overwriting each other's pictures.
  QString name(const char* what) const {
    return QStringLiteral("box_%1_%2").arg(QLatin1String(what)).arg(GetParam());
  }
  std::string at(const char* what) const { return std::string(what) + " at " + std::to_string(GetParam()); }
};

TEST_P(BoxViewsRender, TheMessagePage) {
  seed();
  LayoutBoxMessageListView page(BoxPageType::boxMessage);
  showAt(&page, 760);
  // With no sent card the selection is skipped, so the picture is still saved and the checks below
  // report the failure instead of [0] reading an empty list.
  if (!page.sentCards().isEmpty())
    page.selectBox(qobject_cast<BoxCardWidget*>(page.sentCards()[0].data())->box());
  EXPECT_TRUE(savePng(&page, name("messages")));
  EXPECT_FALSE(page.isEmpty());
  EXPECT_EQ(page.sectionTitles(), (QStringList{"보낸 박스", "받은 박스"}));
  // Compares the titles in any order, so this test says nothing about how the cards are sorted.
  EXPECT_THAT(cardTitles(page.sentCards()),
              UnorderedElementsAre("박스 안내", "방과후 학교 수강 신청서 (2학기)", "학부모 상담 주간 안내"));
  EXPECT_THAT(cardTitles(page.receivedCards()),
              UnorderedElementsAre("현장체험학습 동의서", "교과 협의회 회의록 확인"));
  EXPECT_TRUE(allShown(page.sentCards()));
  EXPECT_TRUE(allShown(page.receivedCards()));
  ASSERT_FALSE(page.sentCards().isEmpty());
  EXPECT_EQ(page.selectedBox(), qobject_cast<BoxCardWidget*>(page.sentCards()[0].data())->box());
  TIXO_EXPECT_ALL_SHOWN(&page, at("the message page"));
}

// seed() is left out on purpose: a single box message would bring up a section in place of the
// empty screen.
TEST_P(BoxViewsRender, TheEmptyMessagePage) {
  LayoutBoxMessageListView page(BoxPageType::boxMessage);
  showAt(&page, 640);
  EXPECT_TRUE(savePng(&page, name("messages_empty")));
  EXPECT_TRUE(page.isEmpty());
  EXPECT_TRUE(page.sectionTitles().isEmpty());
  ASSERT_TRUE(page.emptyScreen());
  EXPECT_TRUE(page.emptyScreen()->isVisible());
  // Two checks in a chain: the drawn text equals the page's text, and the page's text equals the
  // exact wording.
  EXPECT_EQ(page.emptyScreen()->text(), page.emptyText());
  EXPECT_EQ(page.emptyText(), "박스 메시지로 응답 수신 확인을 편리하게.\n 아직 보내고 받은 박스가 없습니다.");
  TIXO_EXPECT_ALL_SHOWN(&page, at("the empty message page"));
}

TEST_P(BoxViewsRender, TheDocumentPageBothTabs) {
  seed();
  LayoutBoxDocumentListView page(BoxPageType::boxDocument);
  showAt(&page, 760);
  EXPECT_TRUE(savePng(&page, name("documents")));
  EXPECT_EQ(page.sectionTitles(0), (QStringList{"나만의 박스", "우리의 박스"}));
  EXPECT_THAT(cardTitles(page.cards(0)), UnorderedElementsAre("가정통신문 초안", "학년 공용 안내문"));
  EXPECT_TRUE(allShown(page.cards(0)));
  EXPECT_TRUE(page.emptyTextOf(0).isEmpty());
  TIXO_EXPECT_ALL_SHOWN(&page, at("the documents tab"));
  // The documents tab has to be checked before this call, since its cards stop being visible once
  // the other tab is shown. The savePng() after it runs the pending events before the forms are
  // examined.
  page.setTabIndex(1);
  EXPECT_TRUE(savePng(&page, name("forms")));
  EXPECT_EQ(page.tabIndex(), 1);
  // This comparison is ordered: forms list the shared section first, while documents list the
  // user's own section first.
  EXPECT_EQ(page.sectionTitles(1), (QStringList{"공유 서식", "나만의 서식"}));
  EXPECT_THAT(cardTitles(page.cards(1)), UnorderedElementsAre("결석계", "상담 기록지"));
  EXPECT_TRUE(allShown(page.cards(1)));
  EXPECT_FALSE(page.tabPage(0)->isVisible());
  TIXO_EXPECT_ALL_SHOWN(&page, at("the forms tab"));
}

TEST_P(BoxViewsRender, TheEmptyDocumentPage) {
  LayoutBoxDocumentListView page(BoxPageType::boxDocument);
  showAt(&page, 640);
  EXPECT_TRUE(savePng(&page, name("documents_empty")));
  EXPECT_TRUE(page.cards(0).isEmpty());
  EXPECT_EQ(page.emptyTextOf(0), "아직 만든 박스가 없습니다.\n박스 문서를 만들어보세요.");
  // Read while tab 0 is still showing, so the text of a tab is available without switching to it.
  EXPECT_EQ(page.emptyTextOf(1),
            "박스문서를 공유 서식으로 지정하면\n모두 함께 사용하는 입력 서식을 만들 수 있어요.");
  TIXO_EXPECT_ALL_SHOWN(&page, at("the empty documents page"));
}

TEST_P(BoxViewsRender, TheNavigationFrame) {
  seed();
  LayoutNavigationFrame frame;
  showAt(&frame, 800);
  EXPECT_EQ(frame.width(), GetParam()) << "the frame fits the window";
  EXPECT_TRUE(savePng(&frame, name("frame_documents")));
  // An ASSERT, because the lambda below takes the first rail button without checking for an empty
  // list.
  ASSERT_EQ(frame.railButtons().size(), 4);
  for (QToolButton* b : frame.railButtons()) EXPECT_TRUE(b->isVisible());
  // The page takes the rest of the window beside the rail.
  const auto pageBesideTheRail = [&] {
    QWidget* page = frame.currentPage();
    if (!page || !page->isVisible()) return false;
    // Both positions are mapped into the frame's coordinates, as the page and the button may have
    // different parents. QRect::right() is left + width - 1, so in a frame 390 wide a page that
    // reaches the edge ends at 389. On the left, the page may start at the button's right side or
    // beyond it.
    const QRect r(page->mapTo(&frame, QPoint(0, 0)), page->size());
    return r.left() >= frame.railButtons().first()->mapTo(&frame, QPoint(0, 0)).x() +
                           frame.railButtons().first()->width() &&
           r.right() == frame.width() - 1;
  };
  ASSERT_TRUE(qobject_cast<LayoutBoxDocumentListView*>(frame.currentPage()));
  EXPECT_TRUE(pageBesideTheRail());
  EXPECT_EQ(qobject_cast<LayoutBoxDocumentListView*>(frame.currentPage())->sectionTitles(0),
            (QStringList{"나만의 박스", "우리의 박스"}));
  TIXO_EXPECT_ALL_SHOWN(&frame, at("the frame's documents"));

  frame.setPageIndex(1);
  tixo::test::processReadyEvents();  // the page built and laid out
  EXPECT_TRUE(savePng(&frame, name("frame_messages")));
  EXPECT_EQ(frame.width(), GetParam()) << "the messages page fits the window";
  ASSERT_TRUE(qobject_cast<LayoutBoxMessageListView*>(frame.currentPage()));
  EXPECT_TRUE(pageBesideTheRail());
  EXPECT_EQ(qobject_cast<LayoutBoxMessageListView*>(frame.currentPage())->sectionTitles(),
            (QStringList{"보낸 박스", "받은 박스"}));
  TIXO_EXPECT_ALL_SHOWN(&frame, at("the frame's messages"));

  frame.setPageIndex(2);
  tixo::test::processReadyEvents();  // the page built and laid out
  EXPECT_TRUE(savePng(&frame, name("frame_records")));
  ASSERT_TRUE(frame.currentPage());
  EXPECT_EQ(frame.currentPage()->objectName(), "EdrListView");
  EXPECT_TRUE(pageBesideTheRail());
  TIXO_EXPECT_ALL_SHOWN(&frame, at("the frame's records"));

  group->enable_edr = false;
  // The flag was changed while the records page was current, so the test goes to page 0 and enters
  // page 2 again before it expects the placeholder.
  frame.setPageIndex(0);
  frame.setPageIndex(2);
  tixo::test::processReadyEvents();  // the page built and laid out
  EXPECT_TRUE(savePng(&frame, name("frame_records_off")));
  auto* placeholder = qobject_cast<tixo::box::box_list_parts::EmptyScreen*>(frame.currentPage());
  ASSERT_TRUE(placeholder);
  // Compared with the frame's own text, so rewording the placeholder doesn't break this test.
  EXPECT_EQ(placeholder->text(), LayoutNavigationFrame::recordPlaceholderText());
  EXPECT_TRUE(pageBesideTheRail());

  frame.setPageIndex(3);
  tixo::test::processReadyEvents();  // the page built and laid out
  EXPECT_TRUE(savePng(&frame, name("frame_organisation")));
  ASSERT_TRUE(frame.currentPage());
  EXPECT_EQ(frame.currentPage()->objectName(), "LayoutAdminManagerView");
  EXPECT_TRUE(pageBesideTheRail());
  TIXO_EXPECT_ALL_SHOWN(&frame, at("the frame's organisation"));
}

TEST_P(BoxViewsRender, TheCheckViewPlaceholderOverTheList) {
  seed();
  LayoutBoxMessageListView page(BoxPageType::boxMessage);
  showAt(&page, 640);
  // Keeps its own pointer to the box, so the check below compares the very same object and not
  // just an equal code.
  const BoxMainPtr box = qobject_cast<BoxCardWidget*>(page.sentCards()[0].data())->box();
  page.openCheckView(box);
  tixo::test::processReadyEvents();  // the page built and laid out
  EXPECT_TRUE(savePng(&page, name("check_placeholder")));
  // The check view covers the list (not yet built here: its placeholder).
  EXPECT_TRUE(page.isCheckOpen());
  EXPECT_EQ(page.checkBox(), box);
  ASSERT_TRUE(page.coverView());
  EXPECT_TRUE(page.coverView()->isVisible());
  // With everything in the page's coordinates, the cover is bounded from both sides: it must
  // contain the whole content area and must itself lie within the page.
  const QRect cover(page.coverView()->mapTo(&page, QPoint(0, 0)), page.coverView()->size());
  EXPECT_TRUE(
      cover.contains(QRect(page.contentArea()->mapTo(&page, QPoint(0, 0)), page.contentArea()->size())));
  EXPECT_TRUE(page.rect().contains(cover));
  TIXO_EXPECT_ALL_SHOWN(&page, at("the check view over the list"));
}

TEST_P(BoxViewsRender, TheCardsInTheirModes) {
  seed();
  QWidget sheet;
  sheet.setStyleSheet(QStringLiteral("background: #f4f5f7;"));
  // The layout is installed on the sheet, so each card added becomes the sheet's child and is
  // deleted with it.
  auto* flow = new tixo::box::box_list_parts::FlowLayout(&sheet, 12);
  const QList<BoxMainPtr>& pool = holder().userBoxPool.list();
  const QList<BoxUserResponsePtr>& answers = holder().userRCVBoxPool.list();
  flow->addWidget(new BoxCardWidget(QString(), pool[0], {}, {}, {}, 1.0));
  BoxCardWidget::Options chat;
  chat.isChatItem = true;
  chat.flexiable_width = 260;
  flow->addWidget(new BoxCardWidget(QString(), pool[0], {}, {}, {}, 1.0, chat));
  BoxCardWidget::Options review;
  review.isReview = true;
  review.flexiable_width = 321;
  flow->addWidget(new BoxCardWidget(QString(), pool[1], {}, {}, {}, 1.0, review));
  // Counting the addAnswer() calls in seed() from zero, answers[6] is 211, the unread answer to
  // box 21. It is drawn twice, with different widths and with the last flag off and on, so
  // titles[3] and titles[4] must match.
  flow->addWidget(new BoxRCVCardWidget(QString(), {}, {}, {}, {}, 250, 1.0, answers[6]));
  flow->addWidget(new BoxRCVCardWidget(QString(), {}, {}, {}, {}, 260, 1.0, answers[6], true));
  // Counted the same way, pool[9] is box 35, the one without receivers.
  flow->addWidget(new BoxCardWidget(QString(), pool[9], {}, {}, {}, 1.0));
  // As tall as the cards need at this width (they wrap into more rows when narrow).
  showAt(&sheet, std::max(1100, flow->heightForWidth(GetParam())));
  EXPECT_TRUE(savePng(&sheet, name("cards")));
  // Direct children only, because the widgets inside the cards would be counted too. They come in
  // the order they were added, and the title checks below rely on that.
  const QList<QWidget*> cards = sheet.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_EQ(cards.size(), 6);
  const QStringList titles = cardTitles(cards);
  EXPECT_EQ(titles.mid(0, 3), (QStringList{pool[0]->title, pool[0]->title, pool[1]->title}));
  EXPECT_EQ(titles[3], titles[4]);  // the same answer's box, twice
  EXPECT_FALSE(titles[3].isEmpty());
  EXPECT_EQ(titles[5], pool[9]->title);
  // Each card shows whole, in rows that wrap inside the sheet.
  EXPECT_TRUE(allShown(cards));
  TIXO_EXPECT_ALL_SHOWN(&sheet, at("the cards"));
}

TEST_P(BoxViewsRender, ThePhonesAllBoxesList) {
  // The platform and the window flag are both set before the screen is constructed, so its
  // constructor already sees them. The flag undoes the true that SetUp() stored.
  qputenv("TIXO_PLATFORM", "android");
  app().issubwindow = false;
  seed();
  LayoutBoxAllListViewMobile screen;
  showAt(&screen, 820);
  EXPECT_TRUE(savePng(&screen, name("all_messages")));
  EXPECT_EQ(screen.bandTitles(0), (QStringList{"보낸 박스", "받은 박스"}));
  // The first index is the tab and the second the band: boxes 11 to 13 were sent, 21 and 22
  // received.
  EXPECT_EQ(screen.cardsOf(0, 0).size(), 3);
  EXPECT_EQ(screen.cardsOf(0, 1).size(), 2);
  const QScrollArea* list = nullptr;  // a tab's page: a scroll area in the page stack
  // Requiring a QStackedWidget as direct parent leaves out scroll areas nested elsewhere in the
  // screen.
  for (const QScrollArea* area : screen.findChildren<QScrollArea*>())
    if (qobject_cast<const QStackedWidget*>(area->parentWidget())) list = area;
  ASSERT_TRUE(list);
  // Measured on the viewport, not the scroll area, so a scroll bar that takes up room is already
  // subtracted. A viewport 390 wide means cards of 358.
  EXPECT_EQ(screen.cardWidth(), list->viewport()->width() - 32);  // the list less its margins
  TIXO_EXPECT_ALL_SHOWN(&screen, at("the phone's messages tab"));
  screen.setTabIndex(1);
  EXPECT_TRUE(savePng(&screen, name("all_documents")));
  EXPECT_EQ(screen.tabIndex(), 1);
  EXPECT_EQ(screen.bandTitles(1), (QStringList{"나만의 박스", "우리의 박스"}));
  EXPECT_THAT(cardTitles(screen.cardsOf(1, 0)), UnorderedElementsAre("가정통신문 초안"));
  EXPECT_THAT(cardTitles(screen.cardsOf(1, 1)), UnorderedElementsAre("학년 공용 안내문"));
  TIXO_EXPECT_ALL_SHOWN(&screen, at("the phone's documents tab"));
  qunsetenv("TIXO_PLATFORM");
}

// Eight tests at seven widths make 56 runs. 480 and 1070 are the last widths below their switches:
// the message page hides its search field up to 480 and its properties panel up to 1070, so only
// 1440 shows the panel. A width added here also adds a set of pictures.
INSTANTIATE_TEST_SUITE_P(Widths, BoxViewsRender, ::testing::Values(390, 480, 700, 720, 1000, 1070, 1440));

}  // namespace
