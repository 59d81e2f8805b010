// The box workspace drawn at a phone's, a narrow, a desktop's and the sub
// window's width, saved as pictures to look at (screens/ beside the test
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

using namespace box_views_test;

namespace {

class BoxViewsRender : public BoxViewsFixture, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    BoxViewsFixture::SetUp();
    app().issubwindow = true;
    group->isGroupAdmin = true;
    ADMIN_CENTRAL_INSTANCE().setCurrentGroupInfo(*group);
    ADMIN_CENTRAL_INSTANCE().userinfo = me;
  }
  void TearDown() override {
    app().issubwindow = false;
    BoxViewsFixture::TearDown();
  }

  void seed() {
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

  void showAt(QWidget* w, int height) {
    w->resize(GetParam(), height);
    w->show();
    tixo::test::runEventLoopFor(std::chrono::milliseconds(200));
  }
  QString name(const char* what) const {
    return QStringLiteral("box_%1_%2").arg(QLatin1String(what)).arg(GetParam());
  }
};

TEST_P(BoxViewsRender, TheMessagePage) {
  seed();
  LayoutBoxMessageListView page(BoxPageType::boxMessage);
  showAt(&page, 760);
  if (!page.sentCards().isEmpty())
    page.selectBox(qobject_cast<BoxCardWidget*>(page.sentCards()[0].data())->box());
  EXPECT_TRUE(savePng(&page, name("messages")));
}

TEST_P(BoxViewsRender, TheEmptyMessagePage) {
  LayoutBoxMessageListView page(BoxPageType::boxMessage);
  showAt(&page, 640);
  EXPECT_TRUE(savePng(&page, name("messages_empty")));
}

TEST_P(BoxViewsRender, TheDocumentPageBothTabs) {
  seed();
  LayoutBoxDocumentListView page(BoxPageType::boxDocument);
  showAt(&page, 760);
  EXPECT_TRUE(savePng(&page, name("documents")));
  page.setTabIndex(1);
  EXPECT_TRUE(savePng(&page, name("forms")));
}

TEST_P(BoxViewsRender, TheEmptyDocumentPage) {
  LayoutBoxDocumentListView page(BoxPageType::boxDocument);
  showAt(&page, 640);
  EXPECT_TRUE(savePng(&page, name("documents_empty")));
}

TEST_P(BoxViewsRender, TheNavigationFrame) {
  seed();
  LayoutNavigationFrame frame;
  showAt(&frame, 800);
  EXPECT_TRUE(savePng(&frame, name("frame_documents")));
  frame.setPageIndex(1);
  tixo::test::runEventLoopFor(std::chrono::milliseconds(100));
  EXPECT_TRUE(savePng(&frame, name("frame_messages")));
  frame.setPageIndex(2);
  tixo::test::runEventLoopFor(std::chrono::milliseconds(100));
  EXPECT_TRUE(savePng(&frame, name("frame_records")));
  group->enable_edr = false;
  frame.setPageIndex(0);
  frame.setPageIndex(2);
  tixo::test::runEventLoopFor(std::chrono::milliseconds(100));
  EXPECT_TRUE(savePng(&frame, name("frame_records_off")));
  frame.setPageIndex(3);
  tixo::test::runEventLoopFor(std::chrono::milliseconds(100));
  EXPECT_TRUE(savePng(&frame, name("frame_organisation")));
}

TEST_P(BoxViewsRender, TheCheckViewPlaceholderOverTheList) {
  seed();
  LayoutBoxMessageListView page(BoxPageType::boxMessage);
  showAt(&page, 640);
  page.openCheckView(qobject_cast<BoxCardWidget*>(page.sentCards()[0].data())->box());
  tixo::test::runEventLoopFor(std::chrono::milliseconds(100));
  EXPECT_TRUE(savePng(&page, name("check_placeholder")));
}

TEST_P(BoxViewsRender, TheCardsInTheirModes) {
  seed();
  QWidget sheet;
  sheet.setStyleSheet(QStringLiteral("background: #f4f5f7;"));
  auto* flow = new box_list_parts::FlowLayout(&sheet, 12);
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
  flow->addWidget(new BoxRCVCardWidget(QString(), {}, {}, {}, {}, 250, 1.0, answers[6]));
  flow->addWidget(new BoxRCVCardWidget(QString(), {}, {}, {}, {}, 260, 1.0, answers[6], true));
  flow->addWidget(new BoxCardWidget(QString(), pool[9], {}, {}, {}, 1.0));
  showAt(&sheet, 1100);
  EXPECT_TRUE(savePng(&sheet, name("cards")));
}

TEST_P(BoxViewsRender, ThePhonesAllBoxesList) {
  qputenv("TIXO_PLATFORM", "android");
  app().issubwindow = false;
  seed();
  LayoutBoxAllListViewMobile screen;
  showAt(&screen, 820);
  EXPECT_TRUE(savePng(&screen, name("all_messages")));
  screen.setTabIndex(1);
  EXPECT_TRUE(savePng(&screen, name("all_documents")));
  qunsetenv("TIXO_PLATFORM");
}

INSTANTIATE_TEST_SUITE_P(Widths, BoxViewsRender, ::testing::Values(390, 700, 1000, 1440));

}  // namespace
