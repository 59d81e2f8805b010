// The reference box view over seeded box pools, with the record holders
// against a loopback server: which boxes and answers it lists, the search
// row, opening and closing an answer, and the two header pastes.

#include "records/portfolio/ref_box_view.h"
#include "foundation/labels_locale.h"
#include "holders_fixture.h"
#include "records/portfolio/ref_box_rules.h"
#include "state/box_interface_provider.h"
#include "state/edr_providers.h"
#include "support/dialogs.h"
#include "support/screen_check.h"
#include "widgets/box_routes.h"
#include "widgets/edr_mode.h"
#include "widgets/edr_response_cards.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include "box/lists/box_card_widget.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace holders_test {
namespace {

using tixo::records::portfolio::RefBoxView;
namespace ref_box = tixo::records::portfolio::ref_box;

// Both pastes are recognised by their calls to this path: the tests queue the server's answers
// under it and count the requests that reached it.
constexpr char kBulk[] = "/api/edr/createedractivitycontent/bulk";
const QString kRecord = QStringLiteral("E1");

// With its defaults the box is one the view offers: sent by kMe, in kGroup, a box message. A test
// that wants a box left out changes one of these, or sets a field on the returned object before
// seeding it.
BoxMainPtr makeBox(const QString& code, const QString& title, const QString& owner = kMe,
                   const QString& group = kGroup, const QString& type = QStringLiteral("BOXMESSAGE")) {
  auto b = std::make_shared<BoxMain>();
  b->boxCode = code;
  b->groupCode = group;
  b->userCode = owner;
  b->type = type;
  b->title = title;
  // Every box gets the same instant, so an expected order of boxes can't come from their dates.
  b->modifyDate = *tixo::DateTime::utc(2024, 5, 2, 1, 30);
  return b;
}

// Here userCode is the one who answered and kMe is the sender. The code is built from box and
// user, "RB1_20" for user 20 on B1, so it is unique only while a user has one answer per box.
BoxUserResponsePtr makeResponse(const QString& box, const QString& user, const QString& memo,
                                const QString& status = QStringLiteral("DONE")) {
  auto r = std::make_shared<BoxUserResponse>();
  r->resCode = QStringLiteral("R") + box + QStringLiteral("_") + user;
  r->groupCode = kGroup;
  r->boxCode = box;
  r->senderCode = kMe;
  r->userCode = user;
  r->tComment = memo;
  r->status = status;
  r->modifyDate = *tixo::DateTime::utc(2024, 5, 3, 1, 30);
  return r;
}

// Keeps the order of the list, so comparing its result checks the order of the answers as well as
// who is listed.
QStringList codesOf(const QList<BoxUserResponsePtr>& list) {
  QStringList out;
  for (const auto& r : list) out << r->userCode;
  return out;
}

// Holds a real window with one view at a time inside it. A test seeds the pools, builds the view
// with show(), picks a box with select() and then reads the view, the holders or the requests the
// server recorded.
class RefBoxViewTest : public HoldersTest {
 protected:
  // The base set-up comes first. The holders are cleared before the tables are set up and again
  // once the event loop has run, so each test starts with empty holders even if that step filled
  // them.
  void SetUp() override {
    HoldersTest::SetUp();
    tixo::state::edr_data::installEdrDataHolders();
    tixo::state::edr_data::clearAll();
    run(VekoDatabaseHelper::instance().initNewTables("CHECK_ALL"));
    tixo::test::spinEventLoop();
    tixo::state::edr_data::clearAll();
    tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
    // Replaces the announcement of a record change with a coroutine that ends at once, so a paste
    // can finish without another client to tell. TearDown takes it out again.
    tixo::state::edr_data::setAnnounceEdrChange(
        [](QString, EdrDataScope, QString) -> QCoro::Task<> { co_return; });
    tixo::widgets::snackBarTexts().clear();
    BOX_INTERFACE_PROVIDER::instance().clearPools();
    // The record's members: 9, 12 and 20 (not 30).
    EDR_MAIN_INSTANCE().setCurrentEdrCode(kRecord);
    // In paste mode an answer is listed only if its user is a member of the open record, so
    // without these members the paste tests would have nothing to select from.
    for (const char* code : {"9", "12", "20"}) {
      auto m = std::make_shared<EdrUser>();
      m->no = QStringLiteral("M") + QString::fromLatin1(code);
      m->edrcode = kRecord;
      m->groupcode = kGroup;
      m->usercode = QString::fromLatin1(code);
      m->username = QStringLiteral("학생") + QString::fromLatin1(code);
      EDR_USER_INSTANCE().append(m);
    }
    window_.resize(1000, 700);
    // The window has to be shown: isVisible() is true for a child only while its parents are
    // shown, and several tests ask it of the view's parts.
    window_.show();
  }
  void TearDown() override {
    // The view goes before the pools are cleared and the base is torn down, not later with its
    // parent window. If a test never built a view, the pointer is null and the delete does
    // nothing.
    delete view_;
    BOX_INTERFACE_PROVIDER::instance().clearPools();
    tixo::state::edr_data::setAnnounceEdrChange({});
    HoldersTest::TearDown();
  }

  // Replaces both pools whole, so a test that seeds again in a loop keeps nothing from the round
  // before. The tests call it before show().
  void seed(QList<BoxMainPtr> boxes, QList<BoxUserResponsePtr> responses) {
    BOX_INTERFACE_PROVIDER::instance().userBoxPool.replaceAll(std::move(boxes));
    BOX_INTERFACE_PROVIDER::instance().userRCVBoxPool.replaceAll(std::move(responses));
  }
  // No activity gives browse mode, an activity code gives paste mode. The earlier view is deleted
  // first, and the event loop runs so that the cards are laid out before a test clicks on them.
  RefBoxView* show(std::optional<QString> activity) {
    delete view_;
    view_ = new RefBoxView(std::move(activity), &window_);
    view_->setGeometry(window_.rect());
    view_->show();
    tixo::test::spinEventLoop();
    return view_;
  }
  // Selects by a real click on the card, which must be listed at that moment. A failed ASSERT here
  // leaves only this helper; the calling test goes on.
  void select(const QString& boxCode) {
    auto* card = view_->findChild<BoxCardWidget*>(QStringLiteral("ref_box_card_") + boxCode);
    ASSERT_TRUE(card);
    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
    ASSERT_TRUE(tixo::test::waitUntil(
        [&] { return view_->selectedBox() && view_->selectedBox()->boxCode == boxCode; }));
    // One more turn of the loop after the selection, so that the answers' cards are in place when
    // a test looks for them.
    tixo::test::spinEventLoop();
  }
  // Null when the view has no such button, which is how the browse-mode test sees that the pastes
  // are absent and not merely hidden.
  QPushButton* button(const char* name) { return view_->findChild<QPushButton*>(QString::fromLatin1(name)); }

  QWidget window_;
  // Turns null by itself when the view is deleted, so show() and TearDown can both delete through
  // it without freeing a view twice.
  QPointer<RefBoxView> view_;
};

// Asks the rule itself, without a view. B2 has another owner, B3 another group, B4 an approval, B5
// is deleted and B6 has another type; each differs from B1 in that one point. B7, a form message,
// is offered too.
TEST_F(RefBoxViewTest, OffersOnlyTheUsersSentBoxMessagesOfTheGroupInPoolOrder) {
  auto approval = makeBox(QStringLiteral("B4"), QStringLiteral("결재"));
  approval->hasApproval = true;
  auto deleted = makeBox(QStringLiteral("B5"), QStringLiteral("지움"));
  deleted->delYn = QStringLiteral("Y");
  const QList<BoxMainPtr> pool{
      makeBox(QStringLiteral("B1"), QStringLiteral("첫째")),
      makeBox(QStringLiteral("B2"), QStringLiteral("다른 사람"), QStringLiteral("8")),
      makeBox(QStringLiteral("B3"), QStringLiteral("다른 그룹"), kMe, QStringLiteral("4")),
      approval,
      deleted,
      makeBox(QStringLiteral("B6"), QStringLiteral("문서"), kMe, kGroup, QStringLiteral("PRIVATE")),
      makeBox(QStringLiteral("B7"), QStringLiteral("양식"), kMe, kGroup, QStringLiteral("FORM_BOXMESSAGE")),
  };
  QStringList codes;
  for (const auto& b : ref_box::offeredBoxes(pool, kGroup, kMe)) codes << b->boxCode;
  EXPECT_EQ(codes, (QStringList{QStringLiteral("B1"), QStringLiteral("B7")}));
}

TEST_F(RefBoxViewTest, BrowseModeListsEveryResponderWithoutPasteButtonsAndPasteModeOnlyMembers) {
  seed({makeBox(QStringLiteral("B1"), QStringLiteral("수련회 참가 동의서"))},
       {makeResponse(QStringLiteral("B1"), QStringLiteral("20"), QStringLiteral("a")),
        makeResponse(QStringLiteral("B1"), QStringLiteral("30"), QStringLiteral("b"))});
  struct Case {
    std::optional<QString> activity;
    bool pasteButtons;
    QStringList listed;
  };
  // The same two answers in both modes: 20 is a member of the record and 30 is not, so browsing
  // lists both and pasting lists 20 alone.
  for (const Case& c : {Case{std::nullopt, false, {QStringLiteral("20"), QStringLiteral("30")}},
                        Case{QStringLiteral("A1"), true, {QStringLiteral("20")}}}) {
    SCOPED_TRACE(c.activity.value_or(QStringLiteral("browse")).toStdString());
    show(c.activity);
    EXPECT_EQ(button("paste_all_front") != nullptr, c.pasteButtons);
    EXPECT_EQ(button("paste_all_end") != nullptr, c.pasteButtons);
    select(QStringLiteral("B1"));
    EXPECT_EQ(codesOf(view_->responseList()), c.listed);
    for (const QString& code : c.listed)
      EXPECT_TRUE(
          view_->findChild<ActivityContentsBoxUserWidget*>(QStringLiteral("ref_box_response_") + code));
  }
}

// The answers are seeded as 12, 9. Pool order would give 12 first, and so would a sort by text,
// since "12" comes before "9"; only a sort by number gives 9, 12.
TEST_F(RefBoxViewTest, RespondersAreInNumericOrderAndTheSelectedCardIsMarked) {
  seed({makeBox(QStringLiteral("B1"), QStringLiteral("가")),
        makeBox(QStringLiteral("B2"), QStringLiteral("나"))},
       {makeResponse(QStringLiteral("B1"), QStringLiteral("12"), QStringLiteral("a")),
        makeResponse(QStringLiteral("B1"), QStringLiteral("9"), QStringLiteral("b"))});
  show(std::nullopt);
  select(QStringLiteral("B1"));
  EXPECT_EQ(codesOf(view_->responseList()), (QStringList{QStringLiteral("9"), QStringLiteral("12")}));
  // Gathers every selected card, so the comparison also fails if B2 is marked along with B1.
  QStringList selected;
  for (BoxCardWidget* card : view_->boxCards())
    if (card->isSelected()) selected << card->box()->boxCode;
  EXPECT_EQ(selected, QStringList{QStringLiteral("B1")});
}

TEST_F(RefBoxViewTest, ABoxWithOnlySavedAnswersShowsTheEmptyText) {
  // User 20 is a member, so in paste mode it is the SAVE status alone that keeps this answer off
  // the list.
  seed({makeBox(QStringLiteral("B1"), QStringLiteral("가"))},
       {makeResponse(QStringLiteral("B1"), QStringLiteral("20"), QStringLiteral("a"),
                     QStringLiteral("SAVE"))});
  show(QStringLiteral("A1"));
  // Before a box is chosen the empty text must not show; it speaks of the chosen box.
  EXPECT_FALSE(tixo::test::showsText(view_, QString::fromUtf8(ref_box::kNoResponses)));
  select(QStringLiteral("B1"));
  EXPECT_TRUE(view_->responseList().isEmpty());
  EXPECT_TRUE(tixo::test::showsText(view_, QString::fromUtf8(ref_box::kNoResponses)));
}

TEST_F(RefBoxViewTest, PasteWithNoMemoOrNoSelectionDoesNothing) {
  // Two forms of a missing memo: a null string, and the literal text "null". Neither may become a
  // note.
  seed({makeBox(QStringLiteral("B1"), QStringLiteral("가"))},
       {makeResponse(QStringLiteral("B1"), QStringLiteral("20"), QString()),
        makeResponse(QStringLiteral("B1"), QStringLiteral("9"), QStringLiteral("null"))});
  show(QStringLiteral("A1"));
  // The first press comes with no box selected, the later ones with a box whose answers have no
  // memo.
  QTest::mouseClick(button("paste_all_end"), Qt::LeftButton);
  tixo::test::spinEventLoop();
  select(QStringLiteral("B1"));
  QTest::mouseClick(button("paste_all_end"), Qt::LeftButton);
  QTest::mouseClick(button("paste_all_front"), Qt::LeftButton);
  tixo::test::spinEventLoop();
  EXPECT_TRUE(tixo::test::openDialogs().isEmpty());
  EXPECT_TRUE(server_.requestsTo(kBulk).isEmpty());
  // A paste that had nothing to send keeps the selection, unlike one that succeeded.
  EXPECT_TRUE(view_->selectedBox());
}

TEST_F(RefBoxViewTest, PastesSendEveryMemoInOneCallWithItsOrderAndClearTheSelection) {
  struct Case {
    const char* button;
    int order;
  };
  // The button decides the display order sent with every note: -1 for the front, 0 for the end.
  for (const Case& c : {Case{"paste_all_front", -1}, Case{"paste_all_end", 0}}) {
    SCOPED_TRACE(c.button);
    // Drops the notes pasted in the round before, so the pool size checked below counts this round
    // only. It also drops the open record and its members, which are therefore set again.
    tixo::state::edr_data::clearAll();
    EDR_MAIN_INSTANCE().setCurrentEdrCode(kRecord);
    // Without this the second round would find the first round's call as well, and the count of
    // one would fail.
    server_.clearRequests();
    seed({makeBox(QStringLiteral("B1"), QStringLiteral("가"))},
         {makeResponse(QStringLiteral("B1"), QStringLiteral("12"), QStringLiteral("발표를 잘함")),
          makeResponse(QStringLiteral("B1"), QStringLiteral("9"), QStringLiteral("성실함")),
          makeResponse(QStringLiteral("B1"), QStringLiteral("20"), QStringLiteral("null"))});
    // userList() reads the open record's members, cleared above.
    for (const char* code : {"9", "12", "20"}) {
      auto m = std::make_shared<EdrUser>();
      m->no = QStringLiteral("M") + QString::fromLatin1(code);
      m->edrcode = kRecord;
      m->usercode = QString::fromLatin1(code);
      EDR_USER_INSTANCE().append(m);
    }
    // Queued before the click, with one inserted record for each note expected: three answers are
    // seeded, but the memo of 20 is "null", so two notes are sent.
    server_.queueAnswer(kBulk, FakeAnswer::json(R"([{"insertedRecordNo": 91, "displayOrder": 0},
                                                   {"insertedRecordNo": 92, "displayOrder": 0}])"));
    show(QStringLiteral("A1"));
    select(QStringLiteral("B1"));
    QTest::mouseClick(button(c.button), Qt::LeftButton);
    // The paste goes on after the click returns. Its end is seen by both signs together, the
    // selection dropped and the pasting flag off.
    ASSERT_TRUE(tixo::test::waitUntil([&] { return !view_->selectedBox() && !view_->isPasting(); }));
    const QList<tixo::test::RecordedRequest> sent = server_.requestsTo(kBulk);
    ASSERT_EQ(sent.size(), 1);
    const Json body = jsonOf(sent.first());
    ASSERT_EQ(body["activityContentLst"].size(), 2u);
    QStringList students;
    for (const Json& note : body["activityContentLst"]) {
      // Read with a default, so a missing field shows up as a wrong value in the comparison
      // instead of throwing.
      students << QString::fromStdString(note.value("studentusercode", std::string()));
      EXPECT_EQ(note.value("activitycode", Json()), Json("A1"));
      EXPECT_EQ(note.value("writerusercode", Json()), Json(kMe.toStdString()));
      EXPECT_EQ(note.value("displayorder", Json()), Json(c.order));
    }
    // The notes follow the listed order, 9 then 12, not the seeded order, 12 then 9.
    EXPECT_EQ(students, (QStringList{QStringLiteral("9"), QStringLiteral("12")}));
    EXPECT_EQ(EDR_ACTIVITY_CONTENT_INSTANCE().pool.size(), 2);
    EXPECT_TRUE(view_->responseList().isEmpty());
    for (BoxCardWidget* card : view_->boxCards()) EXPECT_FALSE(card->isSelected());
    EXPECT_TRUE(tixo::test::waitForNoDialog());
    EXPECT_TRUE(tixo::widgets::snackBarTexts().isEmpty());
  }
}

TEST_F(RefBoxViewTest, ARefusedPasteKeepsTheSelectionAndShowsTheFailure) {
  // Two ways to fail: an answer that names no inserted record, and a server error. Both must end
  // in the same message.
  for (const FakeAnswer& answer : {FakeAnswer::json("[]"), FakeAnswer::json("{}", 500)}) {
    // The wait below ends as soon as a text is there, so one left from the first round would end
    // it before the second paste was answered.
    tixo::widgets::snackBarTexts().clear();
    seed({makeBox(QStringLiteral("B1"), QStringLiteral("가"))},
         {makeResponse(QStringLiteral("B1"), QStringLiteral("20"), QStringLiteral("메모"))});
    server_.queueAnswer(kBulk, answer);
    show(QStringLiteral("A1"));
    select(QStringLiteral("B1"));
    QTest::mouseClick(button("paste_all_end"), Qt::LeftButton);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return !tixo::widgets::snackBarTexts().isEmpty(); }));
    EXPECT_EQ(tixo::widgets::snackBarTexts(), QStringList{QString::fromUtf8(ref_box::kPasteFailed)});
    ASSERT_TRUE(view_->selectedBox());
    EXPECT_EQ(codesOf(view_->responseList()), QStringList{QStringLiteral("20")});
    // No note may be kept in the holder when the server stored none.
    EXPECT_TRUE(EDR_ACTIVITY_CONTENT_INSTANCE().pool.isEmpty());
    EXPECT_TRUE(tixo::test::waitForNoDialog());
    EXPECT_FALSE(view_->isPasting());
  }
}

TEST_F(RefBoxViewTest, TheSearchFiltersTheCardsByTitleWithInitialConsonants) {
  struct Case {
    const char* query;
    QStringList shown;
  };
  seed({makeBox(QStringLiteral("B1"), QStringLiteral("수련회 참가 동의서")),
        makeBox(QStringLiteral("B2"), QStringLiteral("Field Trip"))},
       {});
  show(std::nullopt);
  // "ㅅㄹ" stands for the initials of 수련, and "trip" finds "Trip" whatever the case. In "ㅅㄹ 참가" the
  // title has 회 between the two parts, so the words of a query are matched each on its own. An
  // empty query lists every card.
  for (const Case& c : {Case{"ㅅㄹ", {QStringLiteral("B1")}}, Case{"동의", {QStringLiteral("B1")}},
                        Case{"trip", {QStringLiteral("B2")}}, Case{"ㅅㄹ 참가", {QStringLiteral("B1")}},
                        Case{"ㅋ", {}}, Case{"", {QStringLiteral("B1"), QStringLiteral("B2")}}}) {
    SCOPED_TRACE(c.query);
    view_->searchField()->setText(QString::fromUtf8(c.query));
    QStringList shown;
    // Read straight after setText() with no wait, so the cards have to be filtered while the text
    // is being set.
    for (BoxCardWidget* card : view_->boxCards()) shown << card->box()->boxCode;
    EXPECT_EQ(shown, c.shown);
    auto* clear = view_->findChild<QPushButton*>(QStringLiteral("ref_box_search_clear"));
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->isVisible(), !QString::fromUtf8(c.query).isEmpty());
  }
  // Starts from a query that matches no card, so the two cards at the end can only come from the
  // clear button.
  view_->searchField()->setText(QStringLiteral("ㅋ"));
  QTest::mouseClick(view_->findChild<QPushButton*>(QStringLiteral("ref_box_search_clear")), Qt::LeftButton);
  EXPECT_TRUE(view_->searchField()->text().isEmpty());
  EXPECT_EQ(view_->boxCards().size(), 2);
}

TEST_F(RefBoxViewTest, ASearchThatHidesTheSelectedBoxDropsItsSelectionAndItsAnswers) {
  seed({makeBox(QStringLiteral("B1"), QStringLiteral("수련회 참가 동의서")),
        makeBox(QStringLiteral("B2"), QStringLiteral("Field Trip"))},
       {makeResponse(QStringLiteral("B1"), QStringLiteral("20"), QStringLiteral("성실히 참여함"))});
  show(QStringLiteral("A1"));
  select(QStringLiteral("B1"));
  ASSERT_EQ(codesOf(view_->responseList()), QStringList{QStringLiteral("20")});
  // A search that keeps the box keeps the selection.
  view_->searchField()->setText(QStringLiteral("ㅅㄹ"));
  ASSERT_TRUE(view_->selectedBox());
  EXPECT_EQ(view_->responseList().size(), 1);
  // One that hides it leaves nothing selected and no answer listed.
  view_->searchField()->setText(QStringLiteral("trip"));
  EXPECT_FALSE(view_->selectedBox());
  EXPECT_TRUE(view_->responseList().isEmpty());
  tixo::test::spinEventLoop();
  // findChildren() returns hidden cards too, so the check is that none is visible, not that none
  // exists.
  for (const ActivityContentsBoxUserWidget* card : view_->findChildren<ActivityContentsBoxUserWidget*>())
    EXPECT_FALSE(card->isVisible()) << "an answer of the hidden box is still shown";
  // The header's pastes have nothing to paste.
  QTest::mouseClick(button("paste_all_end"), Qt::LeftButton);
  tixo::test::spinEventLoop();
  EXPECT_TRUE(tixo::test::openDialogs().isEmpty());
  EXPECT_TRUE(server_.requestsTo(kBulk).isEmpty());
  // Clearing the search brings the card back, not selected.
  view_->searchField()->clear();
  ASSERT_EQ(view_->boxCards().size(), 2);
  EXPECT_FALSE(view_->selectedBox());
}

TEST_F(RefBoxViewTest, OpeningAnAnswerCoversTheListsAndClosingBringsThemBackWithTheSelection) {
  seed({makeBox(QStringLiteral("B1"), QStringLiteral("가"))},
       {makeResponse(QStringLiteral("B1"), QStringLiteral("20"), QStringLiteral("메모"))});
  // Turned on beforehand so the test can see that opening an answer turns it off.
  BOX_INTERFACE_PROVIDER::instance().setPreviewMode(true);
  show(QStringLiteral("A1"));
  select(QStringLiteral("B1"));
  auto* card = view_->findChild<ActivityContentsBoxUserWidget*>(QStringLiteral("ref_box_response_20"));
  ASSERT_TRUE(card);
  QTest::mouseClick(card->findChild<QPushButton*>(QStringLiteral("view_response")), Qt::LeftButton);
  ASSERT_TRUE(view_->openedResponse());
  EXPECT_EQ(view_->openedResponse()->userCode, QStringLiteral("20"));
  ASSERT_TRUE(view_->openedView());
  EXPECT_TRUE(view_->openedView()->isVisible());
  EXPECT_FALSE(view_->findChild<QWidget*>(QStringLiteral("ref_box_header"))->isVisible());
  EXPECT_FALSE(BOX_INTERFACE_PROVIDER::instance().previewMode);
  auto* close = view_->openedView()->findChild<QAbstractButton*>(QStringLiteral("portfolio_close"));
  ASSERT_TRUE(close);
  // Closing is checked right after the click without a wait, so it has to be done within the click
  // itself.
  QTest::mouseClick(close, Qt::LeftButton);
  EXPECT_FALSE(view_->openedResponse());
  EXPECT_TRUE(view_->findChild<QWidget*>(QStringLiteral("ref_box_header"))->isVisible());
  ASSERT_TRUE(view_->selectedBox());
  EXPECT_EQ(codesOf(view_->responseList()), QStringList{QStringLiteral("20")});
  tixo::test::spinEventLoop();
}

TEST_F(RefBoxViewTest, TheCloseButtonLeavesTheModeAndTheScreenIsRegisteredUnderItsName) {
  // Has to come before makeScreen(), which finds the screen by the type of its arguments.
  tixo::records::portfolio::installPortfolioScreens();
  tixo::routes::RefBoxViewArgs args;
  args.activityCode = QStringLiteral("A1");
  QWidget* made = tixo::shell::makeScreen(args);
  ASSERT_TRUE(qobject_cast<RefBoxView*>(made));
  EXPECT_TRUE(qobject_cast<RefBoxView*>(made)->isPasteMode());
  // Made without a parent, so the test has to delete it.
  delete made;

  // The mode is shared state outside the view. It is entered by hand here because the test builds
  // the view directly, and the close button must be seen to leave it.
  IsPortfolioEditEnvProvider& mode = tixo::widgets::edr_mode::portfolioEditEnv();
  mode.enterPfEditMode(QStringLiteral("A1"));
  show(QStringLiteral("A1"));
  auto* close = view_->findChild<QAbstractButton*>(QStringLiteral("ref_box_close"));
  ASSERT_TRUE(close);
  QTest::mouseClick(close, Qt::LeftButton);
  EXPECT_FALSE(mode.isPortfolioEditEnv());
}

TEST_F(RefBoxViewTest, RendersAt390And1000) {
  auto form = makeBox(QStringLiteral("B1"), QStringLiteral("수련회 참가 동의서"));
  seed({form, makeBox(QStringLiteral("B2"), QStringLiteral("현장체험학습 설문"))},
       {makeResponse(QStringLiteral("B1"), QStringLiteral("20"), QStringLiteral("안전 수칙을 잘 지킴")),
        makeResponse(QStringLiteral("B1"), QStringLiteral("9"), QStringLiteral("친구들을 도와줌"))});
  show(QStringLiteral("A1"));
  select(QStringLiteral("B1"));
  for (int width : {390, 1000}) {
    window_.resize(width, 700);
    // The view is in no layout, so it doesn't follow the window's new size by itself.
    view_->setGeometry(window_.rect());
    tixo::test::spinEventLoop();
    const QString dir = tixo::test::screensDir();
    // Checks that the picture could be written, not what it shows.
    EXPECT_TRUE(view_->grab().save(dir + QStringLiteral("ref_box_view_%1.png").arg(width)));
  }
}

}  // namespace
}  // namespace holders_test
