// The portfolio's memo panel against a loopback server (the memo dialog is
// the real one), and the response view's own rules: the sketch controls,
// the page shown for a reported page, and answers laid on a cleared copy.

#include "foundation/labels_locale.h"
#include "holders_fixture.h"
#include "records/portfolio/portfolio_view_rules.h"
#include "records/portfolio/tcomment_wrapper.h"
#include "state/box_interface_provider.h"
#include "support/dialogs.h"
#include "widgets/edr_response_cards.h"

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace holders_test {
namespace {

using tixo::records::portfolio::TCommentWrapper;
namespace pv = tixo::records::portfolio::portfolio_view;

constexpr char kUpdate[] = "/updateuserboxresponses";

// The code is fixed at R1 because the tests compare the card's key, which is the code, a dash and
// the memo: "R1-" for an empty memo.
BoxUserResponsePtr answer(const QString& memo) {
  auto r = std::make_shared<BoxUserResponse>();
  r->resCode = QStringLiteral("R1");
  r->groupCode = kGroup;
  r->boxCode = QStringLiteral("B1");
  r->userCode = QStringLiteral("20");
  r->tComment = memo;
  r->status = QStringLiteral("DONE");
  r->modifyDate = *tixo::DateTime::utc(2024, 5, 2, 1, 30);
  return r;
}

// Fixture for the memo panel. A test builds a TCommentWrapper on window_, presses its edit button
// and finishes the edit through saveInDialog(), which works on the real dialog; the server's
// queued answer decides how the save ends.
class PortfolioMemo : public HoldersTest {
 protected:
  void SetUp() override {
    HoldersTest::SetUp();
    tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
    window_.resize(390, 700);
    window_.show();
  }

  // Finds the dialog by its object name, so another open dialog is not taken for it. Gives null
  // when it is not open, which callers must wait for or check.
  static QDialog* memoDialog() {
    for (QDialog* d : tixo::test::openDialogs())
      if (d->objectName() == QLatin1String("edit_tcomment_dialog")) return d;
    return nullptr;
  }
  // Types the text into the open memo dialog and presses "저장하기".
  void saveInDialog(const QString& text) {
    // The dialog may open only after some turns of the event loop. A failed ASSERT here leaves
    // this helper only; the calling test goes on and stops at its own next check.
    ASSERT_TRUE(tixo::test::waitUntil([] { return memoDialog() != nullptr; }));
    QDialog* dialog = memoDialog();
    auto* field = dialog->findChild<QPlainTextEdit*>(QStringLiteral("tcomment_field"));
    ASSERT_TRUE(field);
    field->setPlainText(text);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("dialog_save")), Qt::LeftButton);
  }

  QWidget window_;
};

TEST_F(PortfolioMemo, AnEmptyMemoShowsZeroCharactersAndTheEditButton) {
  TCommentWrapper panel(answer(QString()), {}, &window_);
  panel.resize(331, 400);
  panel.show();
  ASSERT_TRUE(panel.card());
  auto* length = panel.card()->findChild<QLabel*>(QStringLiteral("memo_length"));
  ASSERT_TRUE(length);
  EXPECT_EQ(length->text(), QStringLiteral("0자"));
  EXPECT_EQ(panel.editButton()->text(), QStringLiteral("메모 편집"));
  EXPECT_EQ(panel.cardKey(), QStringLiteral("R1-"));
}

// Two rounds with the same text: the second save changes nothing, yet it must still send its
// request and call back. The list of updates therefore grows to 1 and then to 2, and the server
// sees two requests.
TEST_F(PortfolioMemo, ASavedMemoReachesTheCallbackAsACopyAndTheSameTextCallsBackAgain) {
  BoxUserResponsePtr shown = answer(QStringLiteral("처음 메모"));
  QList<BoxUserResponsePtr> updates;
  TCommentWrapper panel(
      shown, [&](BoxUserResponsePtr r) { updates << r; }, &window_);
  panel.show();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // One answer is queued for each round, to be used by the save of that round.
    server_.queueAnswer(kUpdate, FakeAnswer::json(R"([{"result": "updated"}])"));
    QTest::mouseClick(panel.editButton(), Qt::LeftButton);
    saveInDialog(QStringLiteral("발표를 잘함"));
    ASSERT_TRUE(tixo::test::waitUntil([&] { return updates.size() == round + 1; }));
    ASSERT_TRUE(tixo::test::waitForNoDialog());
    EXPECT_EQ(updates.last()->tComment, QStringLiteral("발표를 잘함"));
    // The callback gets another object than the one shown, though the shown one carries the new
    // text as well, as the next line checks.
    EXPECT_NE(updates.last().get(), shown.get());
    EXPECT_EQ(shown->tComment, QStringLiteral("발표를 잘함"));
    // Hands the copy back to the panel as its owner would; the key and the card must then follow
    // the new memo.
    panel.setResponse(updates.last());
    EXPECT_EQ(panel.cardKey(), QStringLiteral("R1-발표를 잘함"));
    EXPECT_EQ(panel.card()->memo(), QStringLiteral("발표를 잘함"));
    // The panel now shows the copy, so the next round has to compare against that one.
    shown = updates.last();
  }
  EXPECT_EQ(server_.requestsTo(kUpdate).size(), 2);
}

// A save can be refused in two ways, by a normal reply whose result is "failed" and by status 500.
// Both must leave the dialog open with its error, the answer unchanged and the callback unused.
TEST_F(PortfolioMemo, ARefusedSaveKeepsTheOldMemoAndShowsTheFailure) {
  for (const FakeAnswer& refusal :
       {FakeAnswer::json(R"([{"result": "failed"}])"), FakeAnswer::json("{}", 500)}) {
    BoxUserResponsePtr shown = answer(QStringLiteral("처음 메모"));
    int updates = 0;
    TCommentWrapper panel(
        shown, [&](BoxUserResponsePtr) { ++updates; }, &window_);
    panel.show();
    server_.queueAnswer(kUpdate, refusal);
    QTest::mouseClick(panel.editButton(), Qt::LeftButton);
    saveInDialog(QStringLiteral("바뀐 메모"));
    QDialog* dialog = memoDialog();
    ASSERT_TRUE(dialog);
    auto* error = dialog->findChild<QLabel*>(QStringLiteral("dialog_error"));
    ASSERT_TRUE(error);
    // The label is already found while nothing has failed yet, so the wait is for its visibility
    // and not for its existence.
    ASSERT_TRUE(tixo::test::waitUntil([&] { return error->isVisible(); }));
    EXPECT_EQ(error->text(), QStringLiteral("저장에 실패했습니다. 다시 시도해주세요."));
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(shown->tComment, QStringLiteral("처음 메모"));
    EXPECT_EQ(panel.card()->memo(), QStringLiteral("처음 메모"));
    // The dialog is closed within the round, since the panel and the counter it calls back into
    // end with the round, and the next round must find only its own dialog.
    QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("dialog_close")), Qt::LeftButton);
    ASSERT_TRUE(tixo::test::waitForNoDialog());
  }
}

// The label counts from one, so index 1 reads "스케치 2". The number button needs more than one
// sketch and visible sketches; the author line needs visible sketches and an author other than
// "0". Count 2, index 1 and hidden gives the label, no number button, "첨삭 보기" and no author line.
TEST(PortfolioViewRules, SketchControlsFollowTheCountTheVisibilityAndTheAuthor) {
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
  struct Case {
    int count;
    int index;
    bool visible;
    const char* author;
    bool shown;
    bool number;
    const char* numberLabel;
    const char* toggle;
    bool authorLine;
    bool mine;
  };
  const Case cases[] = {
      {0, -1, true, "7", false, false, "", "", false, false},
      {1, 0, true, "7", true, false, "스케치 1", "가리기", true, true},
      {2, 0, true, "8", true, true, "스케치 1", "가리기", true, false},
      {2, 1, true, "8", true, true, "스케치 2", "가리기", true, false},
      {2, 1, false, "8", true, false, "스케치 2", "첨삭 보기", false, false},
      {1, 0, true, "0", true, false, "스케치 1", "가리기", false, false},
      {1, -1, true, "7", false, false, "", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " " << c.index << " " << c.visible << " " << c.author);
    const pv::SketchControls got =
        pv::sketchControls(c.count, c.index, c.visible, QString::fromUtf8(c.author), kMe);
    EXPECT_EQ(got.shown, c.shown);
    // With nothing shown the other fields have no agreed value, so they are not compared.
    if (!c.shown) continue;
    EXPECT_EQ(got.numberButton, c.number);
    EXPECT_EQ(got.numberLabel, QString::fromUtf8(c.numberLabel));
    EXPECT_EQ(got.toggleLabel, QString::fromUtf8(c.toggle));
    EXPECT_EQ(got.authorLine, c.authorLine);
    EXPECT_EQ(got.authorIsMe, c.mine);
  }
}

// The count itself is still a valid page: 3 of 3 stays 3. A page outside 1 to the count is not
// moved to the nearest end but to the start, so 4 of 3 gives 1, not 3.
TEST(PortfolioViewRules, AReportedPageBeyondTheCountIsPageOne) {
  EXPECT_EQ(pv::shownPage(2, 3), 2);
  EXPECT_EQ(pv::shownPage(3, 3), 3);
  EXPECT_EQ(pv::shownPage(4, 3), 1);
  EXPECT_EQ(pv::shownPage(0, 3), 1);
}

// Serves both as a box's item and as an answer's entry. The two match when page, index and parent
// index all agree.
tixo::Json item(int page, int index, int parent, tixo::Json value) {
  return tixo::Json{
      {"type", "text"}, {"pageindex", page}, {"index", index}, {"parentindex", parent}, {"value", value}};
}

TEST(PortfolioViewRules, AnswersLieOnAClearedCopyAndThePooledBoxStaysAsItWas) {
  BoxMain pooled;
  pooled.boxCode = QStringLiteral("B1");
  // The first item already holds a value, which must show up in neither copy.
  pooled.contents = {item(1, 0, -1, "남은 값"), item(1, 1, -1, nullptr), item(2, 0, -1, nullptr)};
  // A copy of the values, taken before the calls, to prove at the end that the pooled box was not
  // written to.
  const QList<tixo::Json> before = pooled.contents;
  BoxUserResponse a;
  // The first entry of an item wins; an entry of another page or parent
  // matches nothing.
  a.response = {item(1, 0, -1, "가"), item(1, 0, -1, "두 번째"), item(1, 1, -1, "나"),
                item(1, 1, 0, "다른 부모"), item(2, 0, -1, "다")};
  BoxUserResponse b;
  b.response = {item(1, 1, -1, "라")};
  const BoxMainPtr first = pv::answersOnClearedCopy(pooled, a);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->contents[0]["value"], tixo::Json("가"));
  EXPECT_EQ(first->contents[1]["value"], tixo::Json("나"));
  EXPECT_EQ(first->contents[2]["value"], tixo::Json("다"));
  // The second copy starts from the pooled box again. Item 0 is null here although the pool holds
  // a value for it and the first answer filled it, so neither the old value nor the previous
  // answer shines through.
  const BoxMainPtr second = pv::answersOnClearedCopy(pooled, b);
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->contents[0]["value"].is_null());
  EXPECT_EQ(second->contents[1]["value"], tixo::Json("라"));
  EXPECT_TRUE(second->contents[2]["value"].is_null());
  EXPECT_EQ(pooled.contents, before);
}

}  // namespace
}  // namespace holders_test
