// The record screens' shared cards and dialogs on the offscreen platform
// with the landed record holders against a loopback server: the response
// card's buttons and pastes, the memo card, the memo dialog, the loading
// dialog and the error snack.

#include "foundation/labels_locale.h"
#include "holders_fixture.h"
#include "state/edr_providers.h"
#include "support/dialogs.h"
#include "support/fake_clock.h"
#include "widgets/edr_dialogs.h"
#include "widgets/edr_list_card.h"
#include "widgets/edr_response_cards.h"
#include "widgets/snack_bar.h"

#include "support/screen_check.h"
#include "support/work_in_flight.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace holders_test {
namespace {

constexpr char kBulk[] = "/api/edr/createedractivitycontent/bulk";

// Fixture for the cards and dialogs over the real record holders. A paste goes from the button
// through the holder to the server, which takes the answer the test has queued; its outcome is
// read from the Counts and from the list of snack texts. Holders and snack texts belong to the
// process, so SetUp() empties them.
class RecordCards : public HoldersTest {
 protected:
  void SetUp() override {
    HoldersTest::SetUp();
    tixo::state::edr_data::installEdrDataHolders();
    tixo::state::edr_data::clearAll();
    // The order counts: the tables are made, the event loop then delivers what that set off, and
    // only after it are the holders cleared again, so that a test starts with empty ones.
    run(VekoDatabaseHelper::instance().initNewTables("CHECK_ALL"));
    tixo::test::spinEventLoop();
    tixo::state::edr_data::clearAll();
    tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
    // Replaced by a coroutine that does nothing, so a paste does not go on to announce its change.
    // TearDown() takes it out again, since it would stay in force for later tests.
    tixo::state::edr_data::setAnnounceEdrChange(
        [](QString, EdrDataScope, QString) -> QCoro::Task<> { co_return; });
    tixo::widgets::snackBarTexts().clear();
    window_.resize(390, 800);
    window_.show();
  }
  void TearDown() override {
    tixo::state::edr_data::setAnnounceEdrChange({});
    HoldersTest::TearDown();
  }

  // The memo is the only thing that differs between the tests' answers. The text "null" is a valid
  // argument and stands for a memo that was never written.
  static BoxUserResponsePtr response(const QString& memo) {
    auto r = std::make_shared<BoxUserResponse>();
    r->resCode = QStringLiteral("R1");
    r->groupCode = kGroup;
    r->boxCode = QStringLiteral("B1");
    r->userCode = QStringLiteral("20");
    r->tComment = memo;
    r->modifyDate = *tixo::DateTime::utc(2024, 5, 2, 1, 30);
    return r;
  }
  static BoxMainPtr box() {
    auto b = std::make_shared<BoxMain>();
    b->boxCode = QStringLiteral("B1");
    b->groupCode = kGroup;
    b->userCode = kMe;
    return b;
  }

  // One counter for each action a card can report. The card's callbacks hold references to it, so
  // it must live as long as the card is clicked.
  struct Counts {
    int open = 0;
    int front = 0;
    int end = 0;
  };
  // Builds a shown card on the window, which owns it. Without an activity code the card has no
  // paste buttons. The three callbacks are given in the order open, front, end; swapping two of
  // them would make the paste tests count the wrong side.
  ActivityContentsBoxUserWidget* card(const QString& memo, std::optional<QString> activity, Counts& counts) {
    auto* c = new ActivityContentsBoxUserWidget(
        box(), response(memo), std::move(activity),
        {[&counts] { ++counts.open; }, [&counts] { ++counts.front; }, [&counts] { ++counts.end; }}, &window_);
    c->setGeometry(0, 0, 390, 160);
    c->show();
    return c;
  }
  // Gives null when the card has no such button, so a click on the result needs a card that was
  // built with it.
  static QPushButton* button(QWidget* in, const char* name) {
    return in->findChild<QPushButton*>(QString::fromLatin1(name));
  }

  QWidget window_;
};

TEST_F(RecordCards, PasteButtonsShowOnlyWithAnActivityCode) {
  struct Case {
    std::optional<QString> activity;
    bool shown;
  };
  for (const Case& c : {Case{QStringLiteral("A1"), true}, Case{std::nullopt, false}}) {
    Counts counts;
    ActivityContentsBoxUserWidget* w = card(QStringLiteral("메모"), c.activity, counts);
    QStringList texts;
    for (QPushButton* b : w->findChildren<QPushButton*>()) texts << b->text();
    // contains() on a list compares whole texts. The longer label "앞에붙이기" therefore can't satisfy
    // the check for "붙이기", though it ends in it.
    EXPECT_EQ(texts.contains(QStringLiteral("앞에붙이기")), c.shown);
    EXPECT_EQ(texts.contains(QStringLiteral("붙이기")), c.shown);
    EXPECT_TRUE(texts.contains(QStringLiteral("응답보기")));
    const QStringList labels = [&] {
      QStringList out;
      for (QLabel* l : w->findChildren<QLabel*>()) out << l->text();
      return out;
    }();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](const QString& t) { return t.startsWith(QStringLiteral("작성자: ")); }));
    // Deleted at once, so the next round doesn't stack its card on this one.
    delete w;
  }
}

// The word "null" is treated as no memo. The box must still be there, only empty.
TEST_F(RecordCards, MemoNullShowsAnEmptyBox) {
  Counts counts;
  ActivityContentsBoxUserWidget* w = card(QStringLiteral("null"), QStringLiteral("A1"), counts);
  auto* memo = w->findChild<QLabel*>(QStringLiteral("memo"));
  ASSERT_TRUE(memo);
  EXPECT_TRUE(memo->isVisible());
  EXPECT_EQ(memo->text(), QString());
}

// The two buttons differ in the display order they send, -1 for the front and 0 for the end, and
// in the action they run. Everything else in the request must be the same.
TEST_F(RecordCards, PasteStoresOneNoteThroughTheFrontOrEndCallAndRunsItsActionOnce) {
  struct Case {
    const char* button;
    int order;
    int front;
    int end;
  };
  for (const Case& c : {Case{"paste_front", -1, 1, 0}, Case{"paste_end", 0, 0, 1}}) {
    SCOPED_TRACE(c.button);
    server_.clearRequests();
    server_.queueAnswer(kBulk, FakeAnswer::json(R"([{"insertedRecordNo": 91, "displayOrder": 0}])"));
    Counts counts;
    ActivityContentsBoxUserWidget* w = card(QStringLiteral("발표를 잘함"), QStringLiteral("A1"), counts);
    QTest::mouseClick(button(w, c.button), Qt::LeftButton);
    // Waits for either action and checks afterwards which one it was, so a mix-up fails on the
    // counts instead of running into the time limit.
    ASSERT_TRUE(tixo::test::waitUntil([&] { return counts.front + counts.end > 0; }));
    EXPECT_EQ(counts.front, c.front);
    EXPECT_EQ(counts.end, c.end);
    EXPECT_EQ(counts.open, 0);
    const QList<tixo::test::RecordedRequest> sent = server_.requestsTo(kBulk);
    ASSERT_EQ(sent.size(), 1);
    const Json body = jsonOf(sent.first());
    ASSERT_EQ(body["activityContentLst"].size(), 1u);
    const Json& note = body["activityContentLst"][0];
    // The default "x" is returned when the field is missing, so this passes only for a field that
    // is there and empty. The checks below do the same with null as the default.
    EXPECT_EQ(note.value("no", Json("x")), Json(""));
    EXPECT_EQ(note.value("activitycode", Json()), Json("A1"));
    EXPECT_EQ(note.value("studentusercode", Json()), Json("20"));
    EXPECT_EQ(note.value("writerusercode", Json()), Json(kMe.toStdString()));
    EXPECT_EQ(note.value("content", Json()), Json("발표를 잘함"));
    EXPECT_EQ(note.value("displayorder", Json()), Json(c.order));
    // No second run later: one would start before the work it left ends.
    ASSERT_TRUE(tixo::test::waitForBackgroundWorkToEnd());
    tixo::test::processReadyEvents();
    EXPECT_EQ(counts.front + counts.end, 1);
    EXPECT_TRUE(tixo::widgets::snackBarTexts().isEmpty());
    delete w;
  }
}

// Two refusals: a normal reply that lists no stored note, and status 500. Both must count as
// failures, with the same message, no action and nothing left in the holder.
TEST_F(RecordCards, RefusedPasteShowsTheSnackAndRunsNoAction) {
  struct Case {
    const char* button;
    FakeAnswer answer;
  };
  for (const Case& c :
       {Case{"paste_front", FakeAnswer::json("[]")}, Case{"paste_end", FakeAnswer::json("{}", 500)}}) {
    SCOPED_TRACE(c.button);
    // Emptied in each round, or the first round's message would end the second round's wait too
    // early.
    tixo::widgets::snackBarTexts().clear();
    server_.queueAnswer(kBulk, c.answer);
    Counts counts;
    ActivityContentsBoxUserWidget* w = card(QStringLiteral("메모"), QStringLiteral("A1"), counts);
    QTest::mouseClick(button(w, c.button), Qt::LeftButton);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return !tixo::widgets::snackBarTexts().isEmpty(); }));
    EXPECT_EQ(tixo::widgets::snackBarTexts(),
              QStringList{QStringLiteral("붙이기에 실패했습니다. 다시 시도해주세요.")});
    EXPECT_EQ(counts.front + counts.end, 0);
    // A refused note must not stay in the local pool, where it would look as if it had been
    // stored.
    EXPECT_TRUE(EDR_ACTIVITY_CONTENT_INSTANCE().pool.isEmpty());
    // The error bar has its close icon, and the buttons work again.
    QLabel* bar = tixo::widgets::currentSnackBar(&window_);
    ASSERT_TRUE(bar);
    auto* close = bar->findChild<QPushButton*>(QStringLiteral("snack_action"));
    ASSERT_TRUE(close);
    EXPECT_FALSE(close->icon().isNull());
    // The buttons must come back after a failure, otherwise the message's advice to try again
    // could not be followed.
    EXPECT_TRUE(button(w, c.button)->isEnabled());
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(tixo::widgets::currentSnackBar(&window_));
    delete w;
  }
}

// Uses a card without an activity code, since opening the response does not depend on one. Both
// ways add to the same counter: 1 after the button, 2 after the double click.
TEST_F(RecordCards, ViewResponseAndDoubleTapOnTheMemoOpen) {
  Counts counts;
  ActivityContentsBoxUserWidget* w = card(QStringLiteral("메모"), std::nullopt, counts);
  QTest::mouseClick(button(w, "view_response"), Qt::LeftButton);
  EXPECT_EQ(counts.open, 1);
  auto* memo = w->findChild<QLabel*>(QStringLiteral("memo"));
  QTest::mouseDClick(memo, Qt::LeftButton);
  EXPECT_EQ(counts.open, 2);
}

// The length counts the memo as shown: "발표를잘함" has 5 characters, and both the empty memo and
// "null" have 0. Copying follows the same rule.
TEST_F(RecordCards, MemoCardShowsDateHeadingLengthAndCopies) {
  struct Case {
    const char* memo;
    const char* length;
  };
  for (const Case& c : {Case{"발표를잘함", "5자"}, Case{"", "0자"}, Case{"null", "0자"}}) {
    SCOPED_TRACE(c.memo);
    auto user = std::make_shared<User>();
    user->groupCode = kGroup;
    user->userCode = QStringLiteral("20");
    user->userName = QStringLiteral("이학생");
    auto* w = new EachStudentTComment(user, response(QString::fromUtf8(c.memo)), &window_);
    w->show();
    auto* date = w->findChild<QLabel*>(QStringLiteral("answered_date"));
    ASSERT_TRUE(date);
    EXPECT_TRUE(date->text().startsWith(QStringLiteral("응답일 : ")));
    // Longer than the bare heading, so a date really follows. Its exact text is left open here.
    EXPECT_GT(date->text().size(), QStringLiteral("응답일 : ").size());
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("memo_heading"))->text(), QStringLiteral("선생님 메모"));
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("memo_length"))->text(), QString::fromUtf8(c.length));
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("student_name"))->text(), QStringLiteral("이학생"));
    auto* icon = w->findChild<QToolButton*>(QStringLiteral("copy_all"));
    EXPECT_EQ(icon->toolTip(), QStringLiteral("내용 전체 복사"));
    // A known text goes in first. For an empty memo the copy has to replace it with nothing, which
    // could not be told from a copy that did nothing if the clipboard were empty already.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    auto* copy = w->findChild<QPushButton*>(QStringLiteral("copy"));
    EXPECT_EQ(copy->text(), QStringLiteral("복사"));
    QTest::mouseClick(copy, Qt::LeftButton);
    const QString expected =
        QString::fromUtf8(c.memo) == QLatin1String("null") ? QString() : QString::fromUtf8(c.memo);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
    // Set anew, so that the icon is tested on its own and does not pass on what the button copied.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::mouseClick(icon, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
    delete w;
  }
}

// Turns a task without a result into one that gives true, the form the tests start and then ask
// whether it is done. The task is taken by value and so lives in this coroutine's frame until it
// has ended.
QCoro::Task<bool> finished(QCoro::Task<> task) {
  co_await std::move(task);
  co_return true;
}

// A save that succeeds without waiting, for tests that only look at the dialog.
QCoro::Task<bool> answerAtOnce() { co_return true; }

// The save function's answer, given by the test while the dialog waits.
struct PendingSave {
  bool called = false;
  QString text;
  // Empty means that the save is still running. Setting a value is what ends the wait, in the
  // error case too.
  std::optional<bool> answer;
  // Read only after an answer has been given; on its own it ends nothing.
  bool throws = false;
};
// Plays the save function: it notes the call and its text, then waits until the test sets an
// answer. The test owns the PendingSave and must keep it alive until the task has ended, as only a
// pointer is held here. The text is taken by value because the coroutine outlives the call.
QCoro::Task<bool> waitForAnswer(PendingSave* pending, QString text) {
  pending->called = true;
  pending->text = text;
  // A save function cannot run a nested wait: it looks for the test's answer
  // between short pauses and ends at the first look after it is given.
  while (!pending->answer) co_await tixo::sleepFor(tixo::Millis(5));
  // Thrown after the wait, so the error reaches the dialog while it is already showing that it
  // saves, not during the call itself.
  if (pending->throws) throw std::runtime_error("save failed");
  co_return *pending->answer;
}

// Follows one save through its stages: the edited text reaches the save function, the notice
// appears while that waits, and a refusal or an exception then brings back the same dialog with
// the text still in it. The user can so try again without typing the memo a second time.
TEST_F(RecordCards, MemoDialogShowsSavingAndStaysOpenWithItsTextWhenTheSaveFails) {
  struct Case {
    const char* name;
    bool answer;
    bool throws;
  };
  for (const Case& c : {Case{"refused", false, false}, Case{"error", false, true}}) {
    SCOPED_TRACE(c.name);
    PendingSave pending;
    auto user = std::make_shared<User>();
    user->userName = QStringLiteral("이학생");
    // Started and not awaited, because the dialog's task ends only when the dialog closes and the
    // test has to act before that. The small lambda is no coroutine itself; it only passes the
    // pointer on.
    auto shown = tixo::api::test::start(finished(showEditTcommentModal(
        &window_, [&pending](QString text) { return waitForAnswer(&pending, text); },
        QStringLiteral("처음 메모"), user)));
    const std::optional<tixo::test::SeenDialog> seen = tixo::test::waitForDialog();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->title, QStringLiteral("선생님 메모 수정하기"));
    EXPECT_TRUE(seen->buttons.contains(QStringLiteral("×")));
    QDialog* dialog = tixo::test::frontDialog();
    auto* field = dialog->findChild<QPlainTextEdit*>(QStringLiteral("tcomment_field"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->toPlainText(), QStringLiteral("처음 메모"));
    field->setPlainText(QStringLiteral("고친 메모"));
    ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("저장하기")));
    ASSERT_TRUE(tixo::test::waitUntil([&] { return pending.called; }));
    EXPECT_EQ(pending.text, QStringLiteral("고친 메모"));
    // Asks for the front dialog on each look, since the notice may stand in a dialog of its own
    // above the memo dialog.
    ASSERT_TRUE(tixo::test::waitUntil([] {
      QDialog* front = tixo::test::frontDialog();
      return front && tixo::test::describe(front).text.contains(QStringLiteral("변경사항을 저장 중 입니다"));
    }));
    // The kind of failure is set before the answer, which lets the waiting save go on.
    pending.throws = c.throws;
    pending.answer = c.answer;
    // The label is searched for on each look, so it may also be made only when the failure comes.
    ASSERT_TRUE(tixo::test::waitUntil([&] {
      auto* error = dialog->findChild<QLabel*>(QStringLiteral("dialog_error"));
      return error && error->isVisible();
    }));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialog_error"))->text(),
              QStringLiteral("저장에 실패했습니다. 다시 시도해주세요."));
    // Whatever showed the saving notice must be gone, with the memo dialog in front again.
    EXPECT_EQ(tixo::test::frontDialog(), dialog);
    EXPECT_EQ(field->toPlainText(), QStringLiteral("고친 메모"));
    // The dialog's task is still running: a failed save does not count as the end of the edit.
    EXPECT_FALSE(shown->done());
    // Closing with "×" ends the dialog.
    ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("×")));
    ASSERT_TRUE(tixo::test::waitUntil([&] { return shown->done(); }));
    EXPECT_TRUE(tixo::test::waitForNoDialog());
  }
}

// The answer is there from the start, so the save ends at its first look. An empty memo and no
// user must be accepted as well.
TEST_F(RecordCards, MemoDialogClosesOnceSaved) {
  PendingSave pending;
  pending.answer = true;
  auto shown = tixo::api::test::start(finished(showEditTcommentModal(
      &window_, [&pending](QString text) { return waitForAnswer(&pending, text); }, QString(), nullptr)));
  ASSERT_TRUE(tixo::test::waitForDialog());
  ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("저장하기")));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shown->done(); }));
  EXPECT_TRUE(pending.called);
  EXPECT_TRUE(tixo::test::waitForNoDialog());
}

TEST_F(RecordCards, LoadingDialogCannotBeDismissedAndClosesItselfNotTheOneAbove) {
  // Held in a QPointer, which turns null if the dialog deletes itself on closing; the checks below
  // allow for both outcomes.
  QPointer<tixo::widgets::DialogLayer> loading = tixo::widgets::loading_dialog::showLoadingDialog(
      &window_, QStringLiteral("활동 내용들을 추가하고 있습니다."));
  ASSERT_TRUE(loading);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return loading->isVisible(); }));
  EXPECT_TRUE(
      tixo::test::describe(loading).text.contains(QStringLiteral("활동 내용들을 추가하고 있습니다.")));
  // Tries the two usual ways out, the Escape key and a click near the corner, away from the panel.
  // Neither may end a dialog that stands for work in progress.
  QTest::keyClick(loading, Qt::Key_Escape);
  QTest::mouseClick(loading, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_TRUE(loading->isVisible());
  // A dialog opened above it stays when the loading dialog closes.
  auto above = tixo::api::test::start(
      finished(tixo::widgets::showMessage(&window_, QStringLiteral("위"), QStringLiteral("본문"))));
  // The loading dialog is already open, so waiting for any dialog would end at once. The wait is
  // for one in front that is not the loading dialog.
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    QDialog* front = tixo::test::frontDialog();
    return front && front != loading.data();
  }));
  QDialog* message = tixo::test::frontDialog();
  tixo::widgets::loading_dialog::closeLoadingDialog(loading);
  // Either way of closing is accepted, being deleted or only being hidden.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !loading || !loading->isVisible(); }));
  EXPECT_EQ(tixo::test::frontDialog(), message);
  EXPECT_FALSE(above->done());
  // Takes the first button whatever its text, so the test does not depend on the message's
  // wording.
  ASSERT_TRUE(tixo::test::pressDialogButton(tixo::test::describe(message).buttons.value(0)));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return above->done(); }));
  // Closing it again does nothing.
  tixo::widgets::loading_dialog::closeLoadingDialog(loading);
}

// The member holder decides whenever there is one, even when it says unticked and the model says
// ticked. The model counts only without a holder, and without both the card is unticked.
TEST_F(RecordCards, TheMemberCardTicksFromTheMemberHolderElseTheCheckModelAndReportsTaps) {
  EdrUserProvider members;
  VekoListCardModel model;
  const QString key = QStringLiteral("3_20");
  struct Case {
    const char* name;
    EdrUserProvider* holder;
    VekoListCardModel* checks;
    bool holderTick;
    bool modelTick;
    bool shown;
  };
  // In the last row both sources are ticked but neither is given to the card, so a tick could only
  // come from state that the card should not know.
  const Case cases[] = {
      {"holder ticked", &members, &model, true, false, true},
      {"holder unticked wins over the model", &members, &model, false, true, false},
      {"model only", nullptr, &model, false, true, true},
      {"neither", nullptr, nullptr, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both sources are written in each round, so no tick is carried over from the row before.
    members.checkState[key] = c.holderTick;
    model.updateCheckState(key, c.modelTick);
    int taps = 0;
    auto* card = new VekoEdrListCardWidget(
        QStringLiteral("2학년 3반\n"), c.holder, QString(), c.checks, [&taps] { ++taps; }, key, QString(),
        QStringLiteral("이학생"), QColor(Qt::black), &window_);
    card->resize(360, VekoEdrListCardWidget::kHeight);
    card->show();
    EXPECT_EQ(card->cardType(), VekoListCardType::selectitem);
    EXPECT_EQ(tixo::models::model_veko_list_card_model::toString(card->cardType()),
              QStringLiteral("VekoListCardType.selectitem"));
    EXPECT_EQ(card->isChecked(), c.shown);
    EXPECT_EQ(card->title(), QStringLiteral("이학생"));
    QTest::mouseClick(card, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    delete card;
  }
}

// The link has no space to break at. If a label asked for its full width, the layout would push
// the window wider than it was set and move the buttons out of reach.
TEST_F(RecordCards, AMemoOfOneLongWordBreaksInsideItsCardAndKeepsTheButtonsInTheWindow) {
  const QString link = QStringLiteral(
      "https://school.example.org/portfolio/2024/2-3/environment-campaign/report-of-the-class-meeting-"
      "and-the-poster-contest/0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
  auto user = std::make_shared<User>();
  user->groupCode = kGroup;
  user->userCode = QStringLiteral("20");
  user->userName = QStringLiteral("이학생");
  auto* column = new QVBoxLayout(&window_);
  // No callbacks are passed, as this test looks only at the layout.
  auto* answer = new ActivityContentsBoxUserWidget(box(), response(link), QStringLiteral("A1"), {}, &window_);
  auto* memoCard = new EachStudentTComment(user, response(link + QStringLiteral("\n두 번째 줄")), &window_);
  column->addWidget(answer);
  column->addWidget(memoCard);
  column->addStretch(1);
  for (int width : {390, 800}) {
    SCOPED_TRACE(width);
    window_.resize(width, 800);
    tixo::test::spinEventLoop();
    // A layout's minimum width can override resize(), so the window's own width is the first thing
    // to check.
    EXPECT_EQ(window_.width(), width) << "the memo widens the window";
    for (QWidget* card : {static_cast<QWidget*>(answer), static_cast<QWidget*>(memoCard)}) {
      auto* memo = card->findChild<QLabel*>(QStringLiteral("memo"));
      ASSERT_TRUE(memo);
      EXPECT_LE(card->width(), width);
      // The right edge is mapped into the window's coordinates, because the memo's own position is
      // relative to the widget that holds it.
      EXPECT_LE(memo->mapTo(&window_, QPoint(memo->width(), 0)).x(), width);
      // Broken into lines, the memo is taller than one line of its text.
      EXPECT_GT(memo->height(), 2 * memo->fontMetrics().height());
    }
    // The first three belong to the answer's card and the last to the memo card. The search starts
    // at the window, which finds them in either.
    for (const char* name : {"view_response", "paste_front", "paste_end", "copy"}) {
      QWidget* button = window_.findChild<QPushButton*>(QString::fromLatin1(name));
      ASSERT_TRUE(button) << name;
      EXPECT_LE(button->mapTo(&window_, QPoint(button->width(), 0)).x(), width) << name;
    }
    TIXO_EXPECT_ALL_SHOWN(&window_, QStringLiteral("the long memo at %1").arg(width).toStdString());
    EXPECT_TRUE(window_.grab().save(tixo::test::screensDir() +
                                    QStringLiteral("record_cards_long_memo_%1.png").arg(width)));
  }
}

// Draws a card with paste buttons, one without them and with a "null" memo, and the memo card, so
// the pictures cover each form a card can take.
TEST_F(RecordCards, TheCardsAndTheMemoDialogRenderAt390And1000) {
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
  // Saving an image does not create its folder, so the folder is made first.
  QDir().mkpath(dir);
  auto user = std::make_shared<User>();
  user->groupCode = kGroup;
  user->userCode = QStringLiteral("20");
  user->userName = QStringLiteral("이학생");
  Counts counts;
  auto* column = new QVBoxLayout(&window_);
  column->addWidget(new ActivityContentsBoxUserWidget(
      box(), response(QStringLiteral("모둠 토의에서 근거를 들어 의견을 말하고 친구의 생각을 정리해 발표함.")),
      QStringLiteral("A1"), {}, &window_));
  column->addWidget(
      new ActivityContentsBoxUserWidget(box(), response(QStringLiteral("null")), std::nullopt, {}, &window_));
  column->addWidget(new EachStudentTComment(user, response(QStringLiteral("발표를 잘함")), &window_));
  column->addStretch(1);
  for (int width : {390, 1000}) {
    window_.resize(width, 800);
    tixo::test::spinEventLoop();
    EXPECT_TRUE(window_.grab().save(dir + QStringLiteral("record_cards_%1.png").arg(width)));
    // The cards must fit even at 390; content that needs more would have widened the window.
    EXPECT_EQ(window_.width(), width);
    TIXO_EXPECT_ALL_SHOWN(&window_, QStringLiteral("the cards at %1").arg(width).toStdString());
  }
  auto shown = tixo::api::test::start(finished(showEditTcommentModal(
      &window_, [](QString) { return answerAtOnce(); }, QStringLiteral("발표를 잘함"), user)));
  ASSERT_TRUE(tixo::test::waitForDialog());
  for (int width : {390, 1000}) {
    window_.resize(width, 800);
    tixo::test::spinEventLoop();
    EXPECT_TRUE(window_.grab().save(dir + QStringLiteral("record_memo_dialog_%1.png").arg(width)));
  }
  // The dialog is closed and its task awaited before the test ends, since it still uses the
  // window.
  ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("×")));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shown->done(); }));
}

// In English the cards, the memo card and the memo dialog are English:
// with the people and the memo named in Latin letters, no Hangul is left on
// them (tooltips and the paste failure included).
TEST_F(RecordCards, TheCardsAndTheMemoDialogInEnglishShowNoKorean) {
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("en"), QStringLiteral("US")});
  // The card finds names through the pool by user code. Both the answer's author, 20, and the
  // box's owner are entered with Latin names, so Hangul found later can come only from the app's
  // own labels.
  for (const auto& [code, name] : {std::pair{QStringLiteral("20"), QStringLiteral("Mina Park")},
                                   std::pair{kMe, QStringLiteral("Jisoo Lee")}}) {
    auto member = std::make_shared<User>();
    member->groupCode = kGroup;
    member->userCode = code;
    member->userName = name;
    VEKO_INTERFACE_INSTANCE().userPool.append(member);
  }
  // Covers the composed syllables and the compatibility letters, so a single letter such as "ㄱ" is
  // caught as well.
  const QRegularExpression hangul(QStringLiteral("[\\x{AC00}-\\x{D7A3}\\x{3131}-\\x{318E}]"));
  // Returns the offending texts instead of a yes or no, so a failing comparison with the empty
  // list prints what was left in Korean.
  const auto korean = [&](const QStringList& texts) {
    QStringList found;
    for (const QString& text : texts)
      if (text.contains(hangul)) found << text;
    return found;
  };
  auto user = std::make_shared<User>();
  user->groupCode = kGroup;
  user->userCode = QStringLiteral("20");
  user->userName = QStringLiteral("Mina Park");
  Counts counts;
  auto* column = new QVBoxLayout(&window_);
  auto* card = new ActivityContentsBoxUserWidget(box(), response(QStringLiteral("Led the group discussion.")),
                                                 QStringLiteral("A1"), {}, &window_);
  column->addWidget(card);
  auto* memo = new EachStudentTComment(user, response(QStringLiteral("Presented well")), &window_);
  column->addWidget(memo);
  column->addStretch(1);
  for (int width : {390, 1000}) {
    window_.resize(width, 800);
    tixo::test::spinEventLoop();
    EXPECT_EQ(korean(tixo::test::shownTexts(&window_)), QStringList{}) << width;
    TIXO_EXPECT_ALL_SHOWN(&window_, QStringLiteral("the English cards at %1").arg(width).toStdString());
    EXPECT_TRUE(
        window_.grab().save(tixo::test::screensDir() + QStringLiteral("record_cards_en_%1.png").arg(width)));
  }
  QStringList tips;
  for (QWidget* w : window_.findChildren<QWidget*>())
    if (!w->toolTip().isEmpty()) tips << w->toolTip();
  // Without any tooltip the next check would pass with nothing looked at.
  EXPECT_FALSE(tips.isEmpty());
  EXPECT_EQ(korean(tips), QStringList{});
  // "Presented well" is 9 letters, a space and 4 letters, which makes 14.
  EXPECT_EQ(memo->findChild<QLabel*>(QStringLiteral("memo_length"))->text(), QStringLiteral("14 characters"));

  // A paste the server refuses: its snack in English too.
  server_.queueAnswer(kBulk, FakeAnswer::json("{}", 500));
  QTest::mouseClick(button(card, "paste_end"), Qt::LeftButton);
  // The message comes only after the server's refusal, so the list is read once something is in
  // it.
  ASSERT_TRUE(tixo::test::waitUntil([] { return !tixo::widgets::snackBarTexts().isEmpty(); }));
  EXPECT_EQ(korean(tixo::widgets::snackBarTexts()), QStringList{});

  auto shown = tixo::api::test::start(finished(showEditTcommentModal(
      &window_, [](QString) { return answerAtOnce(); }, QStringLiteral("Presented well"), user)));
  ASSERT_TRUE(tixo::test::waitForDialog());
  QDialog* dialog = tixo::test::frontDialog();
  ASSERT_NE(dialog, nullptr);
  const tixo::test::SeenDialog seen = tixo::test::describe(dialog);
  EXPECT_EQ(seen.title, QStringLiteral("Edit teacher's note"));
  // Title, text, buttons and the texts shown on the dialog's widgets are joined into one list, so
  // one comparison covers all of it.
  EXPECT_EQ(korean(QStringList{seen.title, seen.text} + seen.buttons + tixo::test::shownTexts(dialog)),
            QStringList{});
  EXPECT_TRUE(window_.grab().save(tixo::test::screensDir() + QStringLiteral("record_memo_dialog_en.png")));
  // The close button bears the same sign in both languages, so it can be pressed by its text here
  // too.
  ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("×")));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shown->done(); }));
}

}  // namespace
}  // namespace holders_test
