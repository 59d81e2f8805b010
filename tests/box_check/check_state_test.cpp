// The check screen's state alone: the start-up choices, opening an answer
// onto the page under the access rule, the page fit and navigation, the
// sketches, and closing from the menu bar.

#include "box_check_support.h"

#include "box/check/response_check_state.h"

using namespace box_check_test;
using tixo::box::box_check::ContentTab;

namespace {

// Lets a plain test body wait for a coroutine. The factory is called once, here, so the task
// starts inside this call and its lambda may capture the test's locals by reference.
template <typename F>
void runTask(F makeTask) {
  bool done = false;
  // Task and flag come in as parameters because the coroutine frame keeps its own copies of those
  // across a suspension; captures would live in the lambda object instead.
  auto wrapper = [](auto task, bool* flag) -> QCoro::Task<> {
    // The flag is set only once the awaited task has returned. A task that throws never reaches
    // it, so the test fails at the wait below.
    co_await std::move(task);
    *flag = true;
  }(makeTask(), &done);
  // A failed ASSERT leaves only this helper. The calling test goes on with its next line, so later
  // checks may fail as a consequence.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return done; }, tixo::test::kWaitBound));
}

// Each test keeps the state from open() as a local, so it is destroyed before the window and the
// counter it points to.
class CheckState : public ::testing::Test {
 protected:
  void SetUp() override {
    installBackground();
    // The state's alerts stand in this window, closed through their button.
    window.resize(1000, 700);
    window.show();
    // The provider is one instance for the whole process, so the document is set to null before
    // each test rather than left from the one before.
    BOX_INTERFACE_PROVIDER::instance().setDocument(nullptr, false, false);
  }
  // The hooks are set for the process, not for this fixture, and would otherwise stay in force for
  // the tests that follow.
  void TearDown() override {
    tixo::box::box_check_hooks::setDownloadBackground({});
    tixo::box::box_check_hooks::setMarkResponseStatus({});
    tixo::box::box_check_hooks::setFetchResponses({});
    tixo::box::box_check_hooks::setSyncBoxPools({});
  }

  // Builds the state in the order the tests rely on: dialog window and main-window mode first,
  // then initState() for the start-up choices, then the page area. Loading the document is left to
  // the test, through afterFirstFrame().
  std::unique_ptr<ResponseCheckState> open(const BoxMainPtr& box, bool allowResponseList = false) {
    ResponseCheckState::Params p;
    p.boxMain = box;
    p.treeTabs = {QStringLiteral("우리의 방"), QStringLiteral("나만의 방"), QStringLiteral("친구")};
    p.allowResponseList = allowResponseList;
    p.onClose = [this] { ++closes; };
    auto s = std::make_unique<ResponseCheckState>(p);
    s->setDialogContext(&window);
    s->setSubWindow(false);
    s->initState();
    s->setPageArea(QSizeF(1000, 600));
    return s;
  }

  QStringList alerts() const { return answerer.texts(); }
  QWidget window;
  tixo::test::DialogAnswerer answerer;
  int closes = 0;
};

TEST_F(CheckState, AFixtureBoxOpensFittedAndCentredWithItsAnswers) {
  installPool(teacher());
  auto box = messageBox();
  poolAnswers(box, {answer(box, QStringLiteral("21"), QStringLiteral("DONE")),
                    answer(box, QStringLiteral("22"), QStringLiteral("WORKING"))});
  auto s = open(box);
  EXPECT_TRUE(s->isMyBox);
  EXPECT_TRUE(s->isStatusView);  // the main window starts on the receivers
  // open() handed in three tab names; only this one is left after initState().
  EXPECT_EQ(s->treeTabs, QStringList{QStringLiteral("친구")});
  // The owner gets the list tab although open() passed allowResponseList as false. Page stands at
  // index 2 here, which the contentTabIndex check below depends on.
  EXPECT_EQ(s->contentTabs,
            (QList<ContentTab>{ContentTab::ResponseList, ContentTab::DataSheet, ContentTab::Page}));
  runTask([&] { return s->afterFirstFrame(); });
  ASSERT_TRUE(s->pdfDocument());
  EXPECT_EQ(s->pageCount(), 2);
  EXPECT_EQ(s->current_PageNumber, 1);
  // A4 in 1000 x 600: as high as the area, centred across.
  EXPECT_DOUBLE_EQ(s->pageHeight, 600);
  // With a height of 600 an A4 page is about 424 wide, so the left margin is about (1000 - 424) /
  // 2 = 288 and the scale about 424 / 1280 = 0.33.
  EXPECT_NEAR(s->pdfOffset.x(), (1000 - s->pageWidth) / 2, 1e-6);
  EXPECT_NEAR(s->scaleratio, s->pageWidth / 1280, 1e-9);
  EXPECT_TRUE(s->boxInterface().previewMode);

  runTask([&] { return s->openBoxUserResponse({box->responseList[0]}); });
  EXPECT_TRUE(alerts().isEmpty());
  EXPECT_EQ(s->selectedResponse, box->responseList[0]);
  EXPECT_EQ(s->selectedResponseUser->userName, "김하늘");
  EXPECT_EQ(s->pageTabLabel, "김하늘");
  EXPECT_EQ(s->contentTabIndex, 2);
  EXPECT_FALSE(s->isStatusView);
  const auto& items = s->boxInterface().boxes;
  // ASSERT rather than EXPECT, since the lines below index into the list.
  ASSERT_EQ(items.size(), 5);
  EXPECT_EQ(items[0]->value, "김하늘");
  EXPECT_EQ(items[2]->value, true);
  // The pooled box keeps no answer: the values went onto the open copy.
  EXPECT_TRUE(box->contents[0]["value"].is_null());

  // A WORKING answer shows no items and none of the answer before.
  runTask([&] { return s->openBoxUserResponse({box->responseList[1]}); });
  EXPECT_TRUE(s->boxInterface().boxes.isEmpty());
  EXPECT_EQ(s->pageTabLabel, "이서준");

  // With two pages the steps run 1, 2, 1 and then back to 2, so wrapping is checked in both
  // directions.
  s->goNextPage();
  EXPECT_EQ(s->current_PageNumber, 2);
  s->goNextPage();
  EXPECT_EQ(s->current_PageNumber, 1);  // the last page wraps to the first
  s->goPreviousPage();
  EXPECT_EQ(s->current_PageNumber, 2);
}

TEST_F(CheckState, AnotherStudentsAnswerIsRefused) {
  auto me = student(QStringLiteral("22"), QStringLiteral("이서준"));
  installPool(me);
  auto box = messageBox();
  poolAnswers(box, {answer(box, QStringLiteral("21"), QStringLiteral("DONE")),
                    answer(box, QStringLiteral("22"), QStringLiteral("DONE"))});
  auto s = open(box, true);
  EXPECT_FALSE(s->isMyBox);
  // Without ownership there is no DataSheet tab, even with allowResponseList true.
  EXPECT_EQ(s->contentTabs, (QList<ContentTab>{ContentTab::ResponseList, ContentTab::Page}));
  runTask([&] { return s->afterFirstFrame(); });

  // Her own answer is opened first so that the refusal below has a page to clear and a selection
  // to keep; otherwise an untouched state would look the same.
  runTask([&] { return s->openBoxUserResponse({box->responseList[1]}); });
  EXPECT_TRUE(alerts().isEmpty());
  EXPECT_EQ(s->selectedResponse, box->responseList[1]);

  runTask([&] { return s->openBoxUserResponse({box->responseList[0]}); });
  EXPECT_EQ(alerts(), QStringList{QStringLiteral("다른 사람의 응답은 확인할 수 없습니다.")});
  EXPECT_EQ(s->pageTabLabel, QStringLiteral("    . . .    "));
  EXPECT_TRUE(s->boxInterface().boxes.isEmpty());
  EXPECT_EQ(s->selectedResponse, box->responseList[1]);  // kept, as the rule says
}

TEST_F(CheckState, AnEmptyListOnlyClosesTheAnswerOnScreen) {
  installPool(teacher());
  auto box = messageBox();
  poolAnswers(box, {answer(box, QStringLiteral("21"), QStringLiteral("DONE"))});
  auto s = open(box);
  runTask([&] { return s->afterFirstFrame(); });
  runTask([&] { return s->openBoxUserResponse({box->responseList[0]}); });
  // An answer is open at this point, so the placeholder label and the empty item list show that it
  // was closed, and without an alert.
  runTask([&] { return s->openBoxUserResponse({}); });
  EXPECT_EQ(s->pageTabLabel, QStringLiteral("    . . .    "));
  EXPECT_TRUE(s->boxInterface().boxes.isEmpty());
  EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(CheckState, SketchesCycleAndHide) {
  installPool(teacher());
  auto box = messageBox();
  auto done = answer(box, QStringLiteral("21"), QStringLiteral("DONE"));
  // Two sketches by different users, both for page 1, so switching changes the sketch and its
  // author while the page stays the same.
  done->sketch = {
      tixo::Json{{"usercode", "7"}, {"content_data", {{{"pageindex", 1}, {"filename", "s1.png"}}}}},
      tixo::Json{{"usercode", "22"}, {"content_data", {{{"pageindex", 1}, {"filename", "s2.png"}}}}}};
  poolAnswers(box, {done});
  auto s = open(box);
  runTask([&] { return s->afterFirstFrame(); });
  runTask([&] { return s->openBoxUserResponse({done}); });
  ASSERT_EQ(s->boxInterface().sketches.size(), 2);
  EXPECT_EQ(s->sketchIndex, 0);
  EXPECT_EQ(s->sketchUser->userCode, "7");
  // Viewer and sketch author are both 7 here, so this line can't tell whose code is in the
  // address. The second sketch, by 22, can.
  EXPECT_TRUE(s->sketchUrl().contains("usercode=7&type=box&code=s1.png"));
  s->sketch_switch();
  EXPECT_EQ(s->sketchIndex, 1);
  EXPECT_EQ(s->sketchUser->userCode, "22");
  EXPECT_TRUE(s->sketchUrl().contains("usercode=7&type=box&code=s2.png"));  // the viewer's code
  // From index 1 of two sketches the switch wraps to 0.
  s->sketch_switch();
  EXPECT_EQ(s->sketchIndex, 0);
  s->sketchshow_switch();
  EXPECT_TRUE(s->sketchUrl().isEmpty());
}

TEST_F(CheckState, ClosingFromTheMenuBarEmptiesTheSelectionAndTheSketches) {
  installPool(teacher());
  auto box = messageBox();
  auto done = answer(box, QStringLiteral("21"), QStringLiteral("DONE"));
  done->sketch = {
      tixo::Json{{"usercode", "7"}, {"content_data", {{{"pageindex", 1}, {"filename", "s1.png"}}}}}};
  poolAnswers(box, {done});
  auto s = open(box);
  runTask([&] { return s->afterFirstFrame(); });
  runTask([&] { return s->openBoxUserResponse({done}); });
  // Filled by hand so that the check after closing has a selection to see emptied.
  ADMIN_CENTRAL_PROVIDER::instance().currentSelectionRTreeNodes = {
      tixo::Json{{"groupcode", "3"}, {"roomcode", nullptr}, {"checked", false}, {"userlist", {"3_21"}}}};
  ASSERT_FALSE(s->boxInterface().sketches.isEmpty());

  // Closing needs no runTask: everything checked below, the onClose count of one included, has
  // happened by the time the call returns.
  s->exitEditEnvironment();
  EXPECT_TRUE(ADMIN_CENTRAL_PROVIDER::instance().currentSelectionRTreeNodes.isEmpty());
  EXPECT_TRUE(s->boxInterface().sketches.isEmpty());
  EXPECT_TRUE(s->boxInterface().boxes.isEmpty());
  EXPECT_FALSE(s->pdfDocument());
  EXPECT_FALSE(s->current_page);
  EXPECT_EQ(closes, 1);
}

TEST_F(CheckState, TheViewSwitchFlipsTheStatusView) {
  installPool(teacher());
  auto s = open(messageBox());
  ASSERT_TRUE(s->isStatusView);
  s->toggleStatusView();
  EXPECT_FALSE(s->isStatusView);
  s->boxInterface().setPaintingMode(true);
  // The view is already off the status side, so a switch that was obeyed would turn it back to
  // true. Staying false shows that it was ignored.
  s->toggleStatusView();  // ignored while painting
  EXPECT_FALSE(s->isStatusView);
  s->boxInterface().setPaintingMode(false);
}

}  // namespace
