// The box message page over seeded pools: its sections and cards, the
// search with Korean initial consonants, the width rules, opening a sent
// box in the check view (by name, with its receiver tabs) and a received
// one in the fill-in view, closing them again, and the empty screen.

#include "box_views_support.h"

#include "box/lists/box_card_widget.h"
#include "box/lists/box_list_parts.h"
#include "box/lists/box_rcv_card_widget.h"
#include "box/lists/layout_box_message_list_view.h"

#include <QLineEdit>
#include <QTest>

using namespace box_views_test;

namespace {

class MessageList : public BoxViewsFixture {
 protected:
  void SetUp() override {
    BoxViewsFixture::SetUp();
    app().issubwindow = true;
    recordScreens();
  }
  void TearDown() override {
    app().issubwindow = false;
    BoxViewsFixture::TearDown();
  }

  // Sent: "박스 안내" and a form; a private box of mine (not listed); a
  // message of another group (not listed); a deleted message (not listed).
  // Received: "현장체험학습 동의서" from teacher 8 (two answers of mine: one card),
  // and a form message teacher 8 sent me (a box card).
  void seed() {
    guide = addBox("11", "BOXMESSAGE", kMe, "박스 안내", {"20", "21"}, {"101"}, 2, 1);
    addAnswer("111", guide, "20", "DONE");
    addAnswer("112", guide, "21", "UNREAD");
    form = addBox("12", "FORM_BOXMESSAGE", kMe, "방과후 신청서", {"22"}, {}, 1, 2);
    addBox("13", "PRIVATE", kMe, "내 초안", {}, {}, 0, 3);
    BoxMainPtr otherGroup = addBox("14", "BOXMESSAGE", kMe, "다른 학교 안내", {}, {}, 0, 4);
    otherGroup->groupCode = "G2";
    BoxMainPtr deleted = addBox("15", "BOXMESSAGE", kMe, "지운 안내", {}, {}, 0, 5);
    deleted->delYn = "Y";
    consent = addBox("21", "BOXMESSAGE", "8", "현장체험학습 동의서", {kMe}, {}, 1, 6);
    newest = addAnswer("211", consent, kMe, "UNREAD");
    addAnswer("212", consent, kMe, "READ");
    theirForm = addBox("22", "FORM_BOXMESSAGE", "8", "교과 협의록", {kMe}, {}, 1, 7);
    addAnswer("221", theirForm, kMe, "UNREAD");
  }

  static QStringList titles(const QList<QPointer<QWidget>>& cards) {
    QStringList out;
    for (const auto& w : cards) {
      if (auto* c = qobject_cast<BoxCardWidget*>(w.data())) out << "box:" + c->box()->title;
      if (auto* r = qobject_cast<BoxRCVCardWidget*>(w.data())) out << "rcv:" + r->parentBox()->title;
    }
    return out;
  }

  BoxMainPtr guide, form, consent, theirForm;
  BoxUserResponsePtr newest;
};

TEST_F(MessageList, TheSeededPoolsShowSentAndReceivedBoxesWithTheRightCards) {
  seed();
  LayoutBoxMessageListView page(BoxPageType::boxMessage);
  page.resize(1200, 800);
  page.show();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return announced.contains("received_boxlistview"); }));
  EXPECT_EQ(page.sectionTitles(), (QStringList{"보낸 박스", "받은 박스"}));
  EXPECT_EQ(titles(page.sentCards()), (QStringList{"box:박스 안내", "box:방과후 신청서"}));
  EXPECT_EQ(titles(page.receivedCards()), (QStringList{"rcv:현장체험학습 동의서", "box:교과 협의록"}));
  // The received card is made from the first answer in pool order.
  auto* rcv = qobject_cast<BoxRCVCardWidget*>(page.receivedCards()[0].data());
  ASSERT_NE(rcv, nullptr);
  EXPECT_EQ(rcv->response(), newest);
  // The pages's start: one sync of the user's group; the preview flag flipped.
  EXPECT_EQ(syncs, QStringList{"G1/7"});
  EXPECT_TRUE(holder().previewMode);
  EXPECT_FALSE(page.isEmpty());
  EXPECT_TRUE(page.bottomBar()->isSliderShown());
}

TEST_F(MessageList, InitialConsonantsNameCaseAndBlanksFind) {
  seed();
  LayoutBoxMessageListView page(BoxPageType::boxMessage);
  page.resize(1200, 800);
  page.show();
  struct Case {
    QString query;
    QStringList sent;
    QStringList received;
  };
  const Case cases[] = {
      {"ㅂㅅ", {"box:박스 안내"}, {}},
      {"  박스  ", {"box:박스 안내"}, {}},
      {"ㅎㅈㅊㅎ", {}, {"rcv:현장체험학습 동의서"}},
      // The sender's name finds the sender's boxes.
      {"다른선생", {}, {"rcv:현장체험학습 동의서", "box:교과 협의록"}},
      {"(", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query.toStdString());
    page.searchField()->edit()->setText(c.query);
    EXPECT_EQ(page.searchText(), c.query.trimmed());
    EXPECT_EQ(titles(page.sentCards()), c.sent);
    EXPECT_EQ(titles(page.receivedCards()), c.received);
  }
  page.searchField()->clear();
  EXPECT_EQ(page.sentCards().size(), 2);
}

TEST_F(MessageList, ThePropertiesPanelAndTheSearchFieldFollowTheWidth) {
  seed();
  LayoutBoxMessageListView page(BoxPageType::boxMessage);
  page.show();
  struct Case {
    int width;
    bool panel;
    bool search;
  };
  for (const Case c :
       {Case{1440, true, true}, Case{1071, true, true}, Case{1070, false, true}, Case{700, false, true},
        Case{481, false, true}, Case{480, false, false}, Case{390, false, false}}) {
    SCOPED_TRACE(c.width);
    page.resize(c.width, 700);
    QApplication::processEvents();
    EXPECT_EQ(page.propertiesPanel()->isVisible(), c.panel);
    EXPECT_EQ(page.searchField()->isVisible(), c.search);
  }
  // A tap selects a box: the panel shows its card in review mode.
  page.resize(1200, 700);
  auto* card = qobject_cast<BoxCardWidget*>(page.sentCards()[0].data());
  card->tap();
  EXPECT_EQ(page.selectedBox(), guide);
  EXPECT_TRUE(card->isSelected());
  ASSERT_NE(page.propertiesPanel()->card(), nullptr);
  EXPECT_TRUE(page.propertiesPanel()->card()->options().isReview);
  EXPECT_EQ(page.propertiesPanel()->card()->box(), guide);
}

TEST_F(MessageList, ASentBoxToTwoPersonalRoomsAndOneUserOpensTheCheckViewWithItsTabs) {
  BoxMainPtr box = addBox("31", "BOXMESSAGE", kMe, "상담 일정", {"30"}, {"201", "202"}, 1);
  addAnswer("311", box, "30", "UNREAD");
  // And a box whose rooms and users resolve to nothing.
  BoxMainPtr lost = addBox("32", "BOXMESSAGE", kMe, "주소 없음", {}, {"999"}, 1);
  holder().setPreviewMode(true);
  holder().setSelectMode(true);
  LayoutBoxMessageListView page(BoxPageType::boxMessage);
  page.resize(1200, 800);
  page.show();
  ASSERT_EQ(page.sentCards().size(), 2);

  QTest::mouseDClick(page.sentCards()[0].data(), Qt::LeftButton);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].name, "LayoutBoxResponseCheckView");
  EXPECT_EQ(tixo::box::box_list_screens::boxOf(opened[0].args), box);
  EXPECT_EQ(opened[0].args.value("treeTabs").toStringList(), (QStringList{"나만의 방", "친구"}));
  EXPECT_TRUE(opened[0].args.value("allowResponseList").toBool());
  EXPECT_TRUE(page.isCheckOpen());
  EXPECT_EQ(page.checkBox(), box);
  EXPECT_EQ(page.selectedBox(), box);
  EXPECT_EQ(box->receivers.roomList.size(), 2);
  EXPECT_EQ(box->responseList.size(), 1);
  // The box state holder's editing modes are off and its items gone.
  EXPECT_FALSE(holder().previewMode);
  EXPECT_FALSE(holder().selectMode);
  ASSERT_NE(page.coverView(), nullptr);
  EXPECT_TRUE(page.coverView()->isVisible());

  // The view's close action: back to the list (same search), then a sync.
  syncs.clear();
  tixo::box::box_list_screens::closeActionOf(opened[0].args)();
  EXPECT_FALSE(page.isCheckOpen());
  EXPECT_EQ(page.coverView(), nullptr);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return syncs.size() == 1; }));

  page.openCheckView(lost);
  ASSERT_EQ(opened.size(), 2);
  EXPECT_EQ(opened[1].args.value("treeTabs").toStringList(), (QStringList{"우리의 방", "나만의 방", "친구"}));
}

TEST_F(MessageList, AReceivedBoxOpensTheFillInView) {
  seed();
  LayoutBoxMessageListView page(BoxPageType::boxMessage);
  page.resize(900, 800);
  page.show();
  QTest::mouseDClick(page.receivedCards()[0].data(), Qt::LeftButton);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].name, "LayoutBoxResponseView");
  EXPECT_EQ(tixo::box::box_list_screens::responseOf(opened[0].args), newest);
  EXPECT_FALSE(opened[0].args.value("isFromList").toBool());
  EXPECT_TRUE(page.isFillInOpen());
  EXPECT_EQ(page.openedResponse(), newest);
  // A form message another user sent opens the check view.
  QTest::mouseDClick(page.receivedCards()[1].data(), Qt::LeftButton);
  ASSERT_EQ(opened.size(), 2);
  EXPECT_EQ(opened[1].name, "LayoutBoxResponseCheckView");
  EXPECT_EQ(tixo::box::box_list_screens::boxOf(opened[1].args)->boxCode, theirForm->boxCode);
  EXPECT_TRUE(page.isCheckOpen());
  EXPECT_FALSE(page.isFillInOpen());
}

TEST_F(MessageList, WithoutBoxMessagesThePageShowsItsEmptyScreen) {
  addBox("41", "PRIVATE", kMe, "문서");
  addBox("42", "PUBLIC", kMe, "공유 문서");
  LayoutBoxMessageListView page(BoxPageType::boxMessage);
  page.resize(900, 700);
  page.show();
  EXPECT_TRUE(page.isEmpty());
  EXPECT_EQ(page.contentArea(), page.emptyScreen());
  EXPECT_EQ(page.emptyText(), "박스 메시지로 응답 수신 확인을 편리하게.\n 아직 보내고 받은 박스가 없습니다.");
  EXPECT_FALSE(page.bottomBar()->isSliderShown());
  EXPECT_TRUE(page.sectionTitles().isEmpty());
  // A box message arriving in the pool shows after the holder's notification.
  addBox("43", "BOXMESSAGE", kMe, "새 안내");
  holder().boxRedraw();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !page.isEmpty(); }));
  EXPECT_EQ(page.sectionTitles(), QStringList{"보낸 박스"});
}

TEST_F(MessageList, CollapsingASectionKeepsTheOther) {
  seed();
  LayoutBoxMessageListView page(BoxPageType::boxMessage);
  page.resize(900, 700);
  page.show();
  auto* header = page.findChild<tixo::box::box_list_parts::SectionHeader*>();
  ASSERT_NE(header, nullptr);
  QTest::mouseClick(header, Qt::LeftButton);
  EXPECT_FALSE(page.isSentExpanded());
  EXPECT_TRUE(page.isReceivedExpanded());
  EXPECT_EQ(page.sectionTitles(), (QStringList{"보낸 박스", "받은 박스"}));
  EXPECT_FALSE(page.sentCards()[0]->isVisible());
  EXPECT_TRUE(page.receivedCards()[0]->isVisible());
}

}  // namespace
