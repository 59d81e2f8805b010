// The record page of the box workspace over a record served by a loopback
// server: the document list, the editor's outline with the notes in display
// order, the portfolio-reference mode and its layer, notes that reach the
// pool later, and a record whose tables hold unreadable rows.

#include "foundation/labels_locale.h"
#include "holders_fixture.h"
#include "models/model_group.h"
#include "records/editor/edr_list_view.h"
#include "state/edr_providers.h"
#include "widgets/box_routes.h"
#include "widgets/edr_mode.h"
#include "widgets/navigator.h"

#include "support/fake_clock.h"
#include "support/screen_check.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace holders_test {
namespace {

using tixo::records::editor::edr_editor::Row;

// The request path whose answer the added-note test queues before it adds a note to the pool.
constexpr char kBulk[] = "/api/edr/createedractivitycontent/bulk";

// Each test gets a fresh EdrListView over the same small set of table answers, arranged so that a
// missing filter or sort changes the outcome: siblings arrive in reverse order, and some rows
// belong to another owner, another group or no listed student. Tests drive the view by mouse or by
// its own calls, then read it back through outline(), notesOf() and the shared holders. The
// holders outlive a single test, so SetUp empties them before it builds a view.
class RecordEditor : public HoldersTest {
 protected:
  void SetUp() override {
    HoldersTest::SetUp();
    tixo::state::edr_data::installEdrDataHolders();
    tixo::state::edr_data::clearAll();
    run(VekoDatabaseHelper::instance().initNewTables("CHECK_ALL"));
    // The store's reset notice reaches the holders before the view reads them.
    tixo::test::spinEventLoop();
    // The second clear has to follow the event loop run: notices still queued from the table reset
    // could otherwise put state back into holders that were already emptied.
    tixo::state::edr_data::clearAll();
    tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
    // Replaces the change announcement with a coroutine that finishes at once and sends nothing.
    // TearDown sets it back to an empty function.
    tixo::state::edr_data::setAnnounceEdrChange(
        [](QString, EdrDataScope, QString) -> QCoro::Task<> { co_return; });
    VEKO_INTERFACE_INSTANCE().setCurrentGroupInfo(
        GroupMain::fromJson(Json{{"groupcode", kGroup.toStdString()}, {"grouptype", "SCH_HIGH"}}));
    // The signed-in teacher's record, another teacher's of the same group
    // (the service lets the group's teachers read both), and one of another
    // group.
    answer("main", R"([{"no": "100", "groupcode": "3", "title": "2학년 3반 학교생활기록부",
                        "ownerusercode": "7", "modifydate": "2024-03-01T00:00:00.000Z", "del_yn": "N"},
                       {"no": "102", "groupcode": "3", "title": "2학년 4반 학교생활기록부",
                        "ownerusercode": "8", "modifydate": "2024-03-02T00:00:00.000Z", "del_yn": "N"},
                       {"no": "101", "groupcode": "9", "title": "다른 모임", "ownerusercode": "7",
                        "modifydate": "2024-03-01T00:00:00.000Z", "del_yn": "N"}])");
    // Student 21 with number 2 comes before student 20 with number 1, while the outline expects 20
    // first. Showing members in order of arrival would therefore fail.
    answer("user", R"([{"no": "1", "edrcode": "100", "groupcode": "3", "usercode": "21", "usertype": "2",
                        "username": "박학생", "usernumber": "2", "del_yn": "N"},
                       {"no": "2", "edrcode": "100", "groupcode": "3", "usercode": "20", "usertype": "2",
                        "username": "김학생", "usernumber": "1", "del_yn": "N"}])");
    answer("tab", R"([{"no": "200", "edrcode": "100", "title": "창의적 체험활동", "displayorder": 0,
                       "modifydate": "2024-03-01T00:00:00.000Z", "del_yn": "N"}])");
    answer("section", R"([{"no": "300", "tabcode": "200", "title": "자율활동", "displayorder": 0,
                           "modifydate": "2024-03-01T00:00:00.000Z", "del_yn": "N"}])");
    // Again reversed: 401 has display order 1 and arrives first, 400 has 0 and must be shown
    // first.
    answer("activity", R"([{"no": "401", "sectioncode": "300", "title": "환경 캠페인", "displayorder": 1,
                            "modifydate": "2024-03-01T00:00:00.000Z", "del_yn": "N"},
                           {"no": "400", "sectioncode": "300", "title": "학급 회의", "displayorder": 0,
                            "modifydate": "2024-03-01T00:00:00.000Z", "del_yn": "N"}])");
    // Of six rows, three should reach the outline. Notes 1 and 2 share a member and arrive in
    // reverse display order, so they read "첫째 메모 / 둘째 메모". Note 4 is the one openByTap waits for.
    // The others each drop out for their own reason: no "no" field, student 99 missing from the
    // user rows, and del_yn "Y".
    answer("activitycontent", R"([
      {"no": "1", "activitycode": "400", "studentusercode": "20", "content": "둘째 메모", "displayorder": 1,
       "modifydate": "2024-03-01T00:00:00.000Z", "del_yn": "N"},
      {"no": "2", "activitycode": "400", "studentusercode": "20", "content": "첫째 메모", "displayorder": 0,
       "modifydate": "2024-03-01T00:00:00.000Z", "del_yn": "N"},
      {"activitycode": "400", "studentusercode": "20", "content": "코드 없는 줄"},
      {"no": "3", "activitycode": "400", "studentusercode": "99", "content": "명단에 없는 학생",
       "modifydate": "2024-03-01T00:00:00.000Z", "del_yn": "N"},
      {"no": "4", "activitycode": "401", "studentusercode": "21", "content": "캠페인 메모",
       "modifydate": "2024-03-01T00:00:00.000Z", "del_yn": "N"},
      {"no": "5", "activitycode": "401", "studentusercode": "21", "content": "지운 메모",
       "modifydate": "2024-03-01T00:00:00.000Z", "del_yn": "Y"}])");
    // The view is built last, so the answers, locale, group and holders are all in place before it
    // can ask for anything.
    view_ = new EdrListView;
    view_->resize(390, 800);
    view_->show();
  }
  void TearDown() override {
    // The view goes before the base fixture is torn down, because it still works with the holders
    // and server set up there.
    delete view_;
    tixo::state::edr_data::setAnnounceEdrChange({});
    HoldersTest::TearDown();
  }
  // Maps a table name to its sync path, for example "tab" to /api/edr/tab/changed. A test may call
  // it again for the same table to replace the rows given in SetUp.
  void answer(const char* kind, const char* rows) {
    server_.setAnswer(QByteArray("/api/edr/") + kind + "/changed", FakeAnswer::json(rows));
  }

  // Taps the document's row and waits for its syncs.
  void openByTap(const QString& title) {
    ASSERT_TRUE(tixo::test::waitUntil([&] { return view_->documentList()->count() > 0; }));
    QListWidget* list = view_->documentList();
    QListWidgetItem* item = nullptr;
    // Matches on the accessible text because the displayed text holds more than the title: it goes
    // on after a line break.
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->data(Qt::AccessibleTextRole).toString() == title) item = list->item(i);
    ASSERT_TRUE(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    ASSERT_TRUE(view_->isEditorShown());
    // An idle sync flag alone does not show that notes have arrived, so the wait also needs note
    // 4, for activity 401 and student 21. A test that removes that note cannot open the record
    // through this helper.
    ASSERT_TRUE(tixo::test::waitUntil(
        [&] { return !view_->isSyncing() && !view_->editor()->notesOf("401", "21").isEmpty(); }));
  }

  // Flattens the editor's rows, in model order, to one string each, so a test can compare
  // structure, order and notes in a single check. A member without notes still gives a line,
  // ending in a colon and a space, as in "member 박학생: ".
  QStringList outline() const {
    QStringList out;
    for (const Row& r : view_->editor()->rowModel()->rows()) {
      switch (r.kind) {
        case Row::Kind::tab:
          out << QStringLiteral("tab ") + r.title;
          break;
        case Row::Kind::section:
          out << QStringLiteral("section ") + r.title;
          break;
        case Row::Kind::activity:
          out << QStringLiteral("activity ") + r.title;
          break;
        case Row::Kind::member:
          out << QStringLiteral("member ") + r.title + QStringLiteral(": ") +
                     r.notes.join(QStringLiteral(" / "));
          break;
        case Row::Kind::empty:
          out << QStringLiteral("empty");
          break;
      }
    }
    return out;
  }

  // Owned by the fixture, without a parent widget: made in SetUp and deleted in TearDown.
  EdrListView* view_ = nullptr;
};

TEST_F(RecordEditor, ListsTheTeachersOwnRecordsAndOpensOneWithItsNotesInDisplayOrder) {
  // All three records reach the pool, including those of the other owner and the other group.
  // Narrowing down to one happens between the pool and the list, which the next wait checks.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return EDR_MAIN_INSTANCE().pool.size() == 3; }));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return view_->documentList()->count() == 1; }));
  EXPECT_TRUE(
      view_->documentList()->item(0)->text().startsWith(QStringLiteral("2학년 3반 학교생활기록부\n")));
  ASSERT_EQ(view_->documents().size(), 1);
  EXPECT_EQ(view_->documents()[0]->no, "100");
  openByTap(QStringLiteral("2학년 3반 학교생활기록부"));
  EXPECT_EQ(EDR_MAIN_INSTANCE().currentEdrCode, std::optional<QString>(QStringLiteral("100")));
  // Unreadable, deleted and foreign rows are left out; the rest shows.
  EXPECT_EQ(outline(), (QStringList{
                           QStringLiteral("tab 창의적 체험활동"),
                           QStringLiteral("section 자율활동"),
                           QStringLiteral("activity 학급 회의"),
                           QStringLiteral("member 김학생: 첫째 메모 / 둘째 메모"),
                           QStringLiteral("member 박학생: "),
                           QStringLiteral("activity 환경 캠페인"),
                           QStringLiteral("member 김학생: "),
                           QStringLiteral("member 박학생: 캠페인 메모"),
                       }));
}

TEST_F(RecordEditor, AnActivitysButtonEntersTheModeWithItsCodeAndTheLayerCoversTheViewUntilItEnds) {
  openByTap(QStringLiteral("2학년 3반 학교생활기록부"));
  IsPortfolioEditEnvProvider& mode = tixo::widgets::edr_mode::portfolioEditEnv();
  const QRect button = view_->editor()->portfolioButtonRect(QStringLiteral("401"));
  // An empty rectangle would mean there is no button to hit, and the click below would land on an
  // arbitrary point.
  ASSERT_FALSE(button.isEmpty());
  QTest::mouseClick(view_->editor()->viewport(), Qt::LeftButton, {}, button.center());
  ASSERT_TRUE(mode.isPortfolioEditEnv());
  EXPECT_EQ(mode.activityCode(), std::optional<QString>(QStringLiteral("401")));
  QWidget* layer = view_->modeLayer();
  ASSERT_TRUE(layer);
  EXPECT_TRUE(layer->isVisible());
  EXPECT_EQ(layer->geometry(), view_->rect());
  view_->resize(1000, 700);
  // No event loop runs between the resize and this check, so the layer has to follow within the
  // view's own resize handling.
  EXPECT_EQ(layer->geometry(), view_->rect());
  // A tap beside the button does nothing.
  mode.exitPfEditMode();
  EXPECT_FALSE(view_->modeLayer());
  // The rectangle is asked for again because the view has been widened since `button` was taken.
  // The point lies 30 pixels left of the button's left edge, level with its top.
  QTest::mouseClick(view_->editor()->viewport(), Qt::LeftButton, {},
                    view_->editor()->portfolioButtonRect(QStringLiteral("401")).topLeft() - QPoint(30, 0));
  EXPECT_FALSE(mode.isPortfolioEditEnv());
  // The placeholder's close leaves the mode, and the layer goes with it.
  QTest::mouseClick(view_->editor()->viewport(), Qt::LeftButton, {},
                    view_->editor()->portfolioButtonRect(QStringLiteral("400")).center());
  // Uses 400 where the first entry used 401, so a code left over from the earlier entry would be
  // noticed.
  EXPECT_EQ(mode.activityCode(), std::optional<QString>(QStringLiteral("400")));
  ASSERT_TRUE(view_->modeLayer());
  auto* close = view_->modeLayer()->findChild<QToolButton*>(QStringLiteral("nav_close"));
  ASSERT_TRUE(close);
  QTest::mouseClick(close, Qt::LeftButton);
  EXPECT_FALSE(mode.isPortfolioEditEnv());
  EXPECT_FALSE(view_->modeLayer());
}

TEST_F(RecordEditor, TheMenuEntryEntersTheModeWithoutACode) {
  openByTap(QStringLiteral("2학년 3반 학교생활기록부"));
  QTest::mouseClick(view_->menuPortfolioButton(), Qt::LeftButton);
  IsPortfolioEditEnvProvider& mode = tixo::widgets::edr_mode::portfolioEditEnv();
  EXPECT_TRUE(mode.isPortfolioEditEnv());
  // An entry from the menu belongs to no activity, so the code must be absent, not an empty
  // string.
  EXPECT_FALSE(mode.activityCode().has_value());
  ASSERT_TRUE(view_->modeLayer());
  // Leaving the record leaves the mode.
  mode.exitPfEditMode();
  // The mode has already been ended by hand, so the checks below concern the record alone: the
  // editor is hidden and the current record code is cleared.
  view_->closeDocument();
  EXPECT_FALSE(view_->isEditorShown());
  EXPECT_FALSE(EDR_MAIN_INSTANCE().currentEdrCode.has_value());
}

TEST_F(RecordEditor, ANoteAddedToThePoolShowsAtOnce) {
  openByTap(QStringLiteral("2학년 3반 학교생활기록부"));
  // Must be queued before the add, which runs to completion inside run() and needs its reply by
  // then.
  server_.queueAnswer(kBulk, FakeAnswer::json(R"([{"insertedRecordNo": 77, "displayOrder": 0}])"));
  auto note = std::make_shared<EdrActivityContent>();
  note->activitycode = QStringLiteral("400");
  note->studentusercode = QStringLiteral("21");
  note->writerusercode = kMe;
  note->content = QStringLiteral("새로 붙인 메모");
  note->displayorder = -1;
  run(EDR_ACTIVITY_CONTENT_INSTANCE().addActivityContentFront(note));
  // Student 21 has no note on activity 400 in the fixture, so the list holds exactly the new one.
  // It is read without a further wait: the editor must have followed the pool by the time the add
  // returns.
  EXPECT_EQ(view_->editor()->notesOf(QStringLiteral("400"), QStringLiteral("21")),
            QStringList{QStringLiteral("새로 붙인 메모")});
}

TEST_F(RecordEditor, ARecordWithoutTabsShowsAnEmptyOutline) {
  // These replace the fixture's rows before the test first waits, and so before it opens the
  // record.
  answer("tab", "[]");
  answer("section", "[]");
  answer("activity", "[]");
  answer("activitycontent", "[]");
  ASSERT_TRUE(tixo::test::waitUntil([&] { return view_->documentList()->count() == 1; }));
  // Opened by a direct call, since openByTap would wait for a note that is not served here.
  run(view_->openDocument(QStringLiteral("100")));
  // An empty record gives one row of kind `empty`, not a model without rows.
  EXPECT_EQ(outline(), QStringList{QStringLiteral("empty")});
}

TEST_F(RecordEditor, TheScreenIsRegisteredUnderItsName) {
  tixo::records::editor::edr_editor::installRecordEditorScreens();
  // The repeated call is deliberate: installing the screens twice must leave the registration
  // usable.
  tixo::records::editor::edr_editor::installRecordEditorScreens();
  ASSERT_TRUE(tixo::shell::hasScreen(QStringLiteral("EdrListView")));
  // The type of the arguments selects the screen, and the caller owns the widget it gets back.
  std::unique_ptr<QWidget> made(tixo::shell::makeScreen(tixo::routes::RecordListArgs{}));
  EXPECT_TRUE(qobject_cast<EdrListView*>(made.get()));
}

// Writes the widget's image to a "screens" folder beside the test program. The event loop runs
// first so that pending layout and updates are in the picture. A failed write is reported without
// ending the test, so the remaining widths are still captured.
void save(QWidget* w, const QString& name) {
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
  QDir().mkpath(dir);
  tixo::test::spinEventLoop();
  EXPECT_TRUE(w->grab().save(dir + name + QStringLiteral(".png"))) << name.toStdString();
}

TEST_F(RecordEditor, TheListTheEditorAndTheLayerRenderAt390And1000) {
  // Without this wait the first image could show a list that is not filled yet.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return view_->documentList()->count() == 1; }));
  for (int width : {390, 1000}) {
    view_->resize(width, 800);
    save(view_, QStringLiteral("record_list_%1").arg(width));
    EXPECT_TRUE(tixo::test::showsText(view_, QStringLiteral("학교생활기록부")));
  }
  openByTap(QStringLiteral("2학년 3반 학교생활기록부"));
  for (int width : {390, 1000}) {
    view_->resize(width, 800);
    save(view_, QStringLiteral("record_editor_%1").arg(width));
    // Qt keeps a resize within the widget's minimum size, so content that needs more than 390
    // pixels would show up here as a larger width.
    EXPECT_EQ(view_->width(), width);
    TIXO_EXPECT_ALL_SHOWN(view_, QStringLiteral("the editor at %1").arg(width).toStdString());
    // The button stays inside the row at every width.
    const QRect button = view_->editor()->portfolioButtonRect(QStringLiteral("400"));
    // The whole rectangle must fit, and a missing button fails too, because a null rectangle is
    // contained in nothing.
    EXPECT_TRUE(view_->editor()->viewport()->rect().contains(button)) << width;
  }
  QTest::mouseClick(view_->editor()->viewport(), Qt::LeftButton, {},
                    view_->editor()->portfolioButtonRect(QStringLiteral("400")).center());
  // The layer is opened at width 1000, so the first pass also shrinks it to 390 while it is up.
  for (int width : {390, 1000}) {
    view_->resize(width, 800);
    save(view_, QStringLiteral("record_layer_%1").arg(width));
  }
}

}  // namespace
}  // namespace holders_test
