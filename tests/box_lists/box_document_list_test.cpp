// The box document page: its sections by the signed-in user's type, the
// empty screens and the slider, opening boxes and forms by name, creating a
// new box, and the card menu's type change and deletion, refused or
// accepted by the server.

#include "box_views_support.h"

#include "box/lists/box_card_actions.h"
#include "box/lists/box_card_widget.h"
#include "box/lists/box_list_parts.h"
#include "box/lists/layout_box_document_list_view.h"

#include <QTest>
#include <QToolButton>

using namespace box_views_test;
using tixo::box::box_card::MenuAction;

namespace {

// Adds screen recording to the shared fixture: a screen opened by name lands in the opened list
// with its arguments, where the tests inspect it and run its close action themselves.
class DocumentList : public BoxViewsFixture {
 protected:
  void SetUp() override {
    BoxViewsFixture::SetUp();
    recordScreens();
  }

  // Mine: a private box, a private form, a box message (not on this page);
  // teacher 8's: a public box, a shared form, a private box (never listed);
  // a deleted public box and one of another group (never listed).
  void seed() {
    addBox("1", "PRIVATE", kMe, "가정통신문 초안", {}, {}, 1, 1);
    addBox("2", "PRIVATE_FORM", kMe, "상담 기록지", {}, {}, 1, 2);
    addBox("3", "BOXMESSAGE", kMe, "보낸 안내", {}, {}, 1, 3);
    addBox("4", "PUBLIC", "8", "학년 공용 안내문", {}, {}, 1, 4);
    addBox("5", "PUBLIC_FORM", "8", "결석계", {}, {}, 1, 5);
    addBox("6", "PRIVATE", "8", "다른 선생님 초안", {}, {}, 1, 6);
    // The box returned is the one the page will read, so changing a field here, before a page is
    // built, is enough to make it deleted or foreign.
    addBox("7", "PUBLIC", "8", "지운 공용 문서", {}, {}, 1, 7)->delYn = "Y";
    addBox("8", "PUBLIC", "8", "다른 학교 문서", {}, {}, 1, 8)->groupCode = "G2";
  }

  // Keeps the cards' order, so comparing titles checks the sorting as well as the selection.
  static QStringList titles(const QList<BoxCardWidget*>& cards) {
    QStringList out;
    for (BoxCardWidget* c : cards) out << c->box()->title;
    return out;
  }

  // Changes the signed-in user in place; the tests call it before they build the page.
  void signInAs(const QString& type) { me->userType = type; }
};

TEST_F(DocumentList, ATeacherSeesOurBoxesAndAStudentDoesNot) {
  seed();
  struct Case {
    const char* userType;
    QStringList docSections;
    QStringList docs;
    QStringList formSections;
    QStringList forms;
  };
  // The cards of a tab are listed across its sections: for type 1 the first document comes from
  // "나만의 박스", the second from "우리의 박스". Shared forms come before private ones although the private
  // form was added first. Types 2 and 3 lose only the shared documents, and type 4 sees nothing.
  const Case cases[] = {
      {"1",
       {"나만의 박스", "우리의 박스"},
       {"가정통신문 초안", "학년 공용 안내문"},
       {"공유 서식", "나만의 서식"},
       {"결석계", "상담 기록지"}},
      {"2", {"나만의 박스"}, {"가정통신문 초안"}, {"공유 서식", "나만의 서식"}, {"결석계", "상담 기록지"}},
      {"3", {"나만의 박스"}, {"가정통신문 초안"}, {"공유 서식", "나만의 서식"}, {"결석계", "상담 기록지"}},
      {"4", {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.userType);
    signInAs(QString::fromLatin1(c.userType));
    LayoutBoxDocumentListView page(BoxPageType::boxDocument);
    page.resize(1200, 800);
    EXPECT_EQ(page.sectionTitles(0), c.docSections);
    EXPECT_EQ(titles(page.cards(0)), c.docs);
    EXPECT_EQ(page.sectionTitles(1), c.formSections);
    EXPECT_EQ(titles(page.cards(1)), c.forms);
  }
  // Any other user type sees the empty screens on both tabs.
  LayoutBoxDocumentListView page(BoxPageType::boxDocument);
  // This page depends on the loop's last case: the signed-in user is still of type 4, so the
  // seeded boxes are there but none is shown.
  EXPECT_EQ(page.emptyTextOf(0), "아직 만든 박스가 없습니다.\n박스 문서를 만들어보세요.");
  EXPECT_EQ(page.emptyTextOf(1),
            "박스문서를 공유 서식으로 지정하면\n모두 함께 사용하는 입력 서식을 만들 수 있어요.");
  EXPECT_FALSE(page.bottomBar()->isSliderShown());
}

TEST_F(DocumentList, WithOnlyPrivateFormsTheFormsTabShowsThemAndTheSlider) {
  addBox("2", "PRIVATE_FORM", kMe, "상담 기록지");
  LayoutBoxDocumentListView page(BoxPageType::boxDocument);
  page.resize(900, 700);
  page.show();
  EXPECT_FALSE(page.emptyTextOf(0).isEmpty());
  // The slider goes with the tab in front: hidden over the empty documents tab, shown once the
  // forms tab is chosen, with no box added in between.
  EXPECT_FALSE(page.bottomBar()->isSliderShown());
  page.setTabIndex(1);
  EXPECT_EQ(page.sectionTitles(1), QStringList{"나만의 서식"});
  EXPECT_TRUE(page.emptyTextOf(1).isEmpty());
  EXPECT_TRUE(page.bottomBar()->isSliderShown());
  ASSERT_TRUE(tixo::test::waitUntil([&] { return announced.contains("boxlistview"); }));
}

TEST_F(DocumentList, AFormOpensTheFormViewAndADocumentTheEditor) {
  seed();
  LayoutBoxDocumentListView page(BoxPageType::boxDocument);
  page.resize(1200, 800);
  page.show();
  // Index 0 is the shared form because that section comes first; in the same way, index 1 on the
  // documents tab below is the public box, after the private one.
  QTest::mouseDClick(page.cards(1)[0], Qt::LeftButton);  // 결석계, a shared form
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].name, "LayoutBoxFormView");
  EXPECT_EQ(tixo::box::box_list_screens::boxOf(opened[0].args)->title, "결석계");
  EXPECT_TRUE(page.isEditing());
  // The recorded screen cannot close itself, so the test calls the action the page handed over.
  // That must end the editing and leave no cover view before the next box is opened.
  tixo::box::box_list_screens::closeActionOf(opened[0].args)();
  EXPECT_FALSE(page.isEditing());
  EXPECT_EQ(page.coverView(), nullptr);

  QTest::mouseDClick(page.cards(0)[1], Qt::LeftButton);  // 학년 공용 안내문, public
  ASSERT_EQ(opened.size(), 2);
  EXPECT_EQ(opened[1].name, "LayoutBoxEditView");
  EXPECT_EQ(tixo::box::box_list_screens::boxOf(opened[1].args)->title, "학년 공용 안내문");
  EXPECT_EQ(page.editedBox()->title, "학년 공용 안내문");
}

TEST_F(DocumentList, CreatingABoxOpensTheEditorOnANewEmptyBox) {
  // Gives the check for an empty holder something to prove: opening a new box must drop the parts
  // of the one before.
  holder().boxes.append(std::make_shared<MovableBoxData>());  // left over from an earlier box
  LayoutBoxDocumentListView page(BoxPageType::boxDocument);
  page.resize(900, 700);
  page.show();
  QTest::mouseClick(page.createButton(), Qt::LeftButton);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].name, "LayoutBoxEditView");
  // No box travels in the arguments; the new one is handed over through holder().boxDocument, with
  // the code "0" and the signed-in user as its owner. The page's edited box is null for the same
  // reason.
  EXPECT_EQ(tixo::box::box_list_screens::boxOf(opened[0].args), nullptr);
  EXPECT_TRUE(holder().boxes.isEmpty());
  ASSERT_NE(holder().boxDocument, nullptr);
  EXPECT_EQ(holder().boxDocument->boxCode, "0");
  EXPECT_EQ(holder().boxDocument->type, "PRIVATE");
  EXPECT_EQ(holder().boxDocument->userCode, kMe);
  EXPECT_EQ(page.editedBox(), nullptr);
}

TEST_F(DocumentList, ARefusedTypeChangeOrDeletionLeavesTheBoxShownAndResynced) {
  BoxMainPtr draft = addBox("51", "PRIVATE", kMe, "학부모 총회 안내");
  // The refusal stands in the result field of the answer's body. The same answer serves both
  // passes of the loop, the type change and the deletion.
  server_.setAnswer("/updatebox", FakeAnswer::json(R"([{"boxcode": "51", "result": "not_found"}])"));
  LayoutBoxDocumentListView page(BoxPageType::boxDocument);
  page.resize(900, 700);
  page.show();
  ASSERT_EQ(page.cards(0).size(), 1);

  for (MenuAction action : {MenuAction::makePublic, MenuAction::remove}) {
    SCOPED_TRACE(int(action));
    // Cleared in each pass, or the second wait would end on the first pass's notice and resyncs
    // would hold two entries.
    notices.clear();
    resyncs.clear();
    // Fetched anew in each pass, since the cards may have been rebuilt after the resync.
    BoxCardWidget* card = page.cards(0)[0];
    const auto entries = card->menuFor(false);
    const auto it =
        std::find_if(entries.cbegin(), entries.cend(),
                     [action](const tixo::box::box_card::MenuEntry& e) { return e.action == action; });
    ASSERT_NE(it, entries.cend());
    card->runMenuEntry(*it);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(draft->type, "PRIVATE");
    EXPECT_EQ(draft->delYn, "N");
    EXPECT_EQ(resyncs, QStringList{"G1/7"});
    // No task may go out for a change the server refused.
    EXPECT_TRUE(tasks.isEmpty());
    ASSERT_TRUE(tixo::test::waitUntil([&] { return page.cards(0).size() == 1; }));
    // The very same object, not an equal copy, must still be behind the card.
    EXPECT_EQ(page.cards(0)[0]->box(), draft);
  }
  // Only the last pass's notices are left, so the first one belongs to the deletion.
  EXPECT_EQ(notices.first(), tixo::box::box_card_actions::kDeleteRefused);

  // Accepted: the box becomes public, and the task goes out.
  server_.setAnswer("/updatebox", FakeAnswer::json(R"([{"boxcode": "51", "result": "updated"}])"));
  EXPECT_TRUE(run(tixo::box::box_card_actions::changeType(draft, "PUBLIC")));
  EXPECT_EQ(draft->type, "PUBLIC");
  ASSERT_EQ(tasks.size(), 1);
  EXPECT_EQ(tasks[0], R"({"method":"TYPE","type":"PUBLIC"})");
  // The box has moved from "나만의 박스" to "우리의 박스". The list holds one title only, so a section left
  // without boxes must disappear.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return page.sectionTitles(0) == QStringList{"우리의 박스"}; }));
}

}  // namespace
