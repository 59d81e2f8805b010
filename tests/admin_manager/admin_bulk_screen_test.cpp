// The person dialog, bulk registration and the spreadsheet export on the
// screen over a scripted server, driven through the shipped dialogs: the
// function bar's buttons, the layers' buttons, the desktop's open and save
// dialogs. Each new dialog is saved into "screens/" at 390 and 1000 px.

#include "admin_screen_fixture.h"
#include "roster_files.h"

#include "admin/admin_bulk_dialog.h"
#include "admin/admin_bulk_rules.h"
#include "admin/admin_export.h"
#include "admin/admin_person_dialog.h"
#include "foundation/json_view.h"
#include "foundation/labels_locale.h"
#include "foundation/work_progress.h"
#include "models/model_invitecode.h"
#include "platform/file_picker.h"
#include "state/model_user_pool.h"
#include "support/dialogs.h"
#include "support/screen_check.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace admin_screen_test;
using namespace roster_test;

namespace {

// The records of a JSON array body, by member.
QList<QJsonObject> records(const QByteArray& body) {
  QList<QJsonObject> out;
  for (const QJsonValue& v : QJsonDocument::fromJson(body).array()) out << v.toObject();
  return out;
}

// Drives the screen as a user would and then reads what the scripted server received. Tests click
// the function bar, wait for a layer or dialog by its object name, answer it, and look at the
// request count and last body of an endpoint. Waiting is done by polling, because dialogs and
// requests may come up after the click has returned.
class BulkScreen : public AdminScreen {
 protected:
  void SetUp() override {
    AdminScreen::SetUp();
    server_.setAnswer("/recordtemporaryusers", FakeAnswer::json(R"([{"code":0}])"));
    server_.setAnswer("/resetusers", FakeAnswer::json(R"([{"code":0}])"));
  }
  void TearDown() override {
    // One test installs a picker of its own that lives on its stack, so the global pointer is
    // cleared before the next test needs the desktop's dialogs.
    tixo::platform::setFilePicker(nullptr);
    AdminScreen::TearDown();
  }
  AdminFunctionBar* bar() { return view_->findChild<AdminFunctionBar*>(); }
  template <typename T>
  T* waitForLayer(const char* name) {
    // The lookup is repeated in each poll, since the layer may not exist yet when the click
    // returns. Existing is not enough: it must also be visible before a test clicks in it.
    T* found = nullptr;
    tixo::test::waitUntil([&] {
      found = view_->window()->findChild<T*>(QLatin1String(name));
      return found && found->isVisible();
    });
    return found;
  }
  PersonAddDialog* openPersonDialog() {
    QTest::mouseClick(bar()->personAddButton(), Qt::LeftButton);
    return waitForLayer<PersonAddDialog>("admin_person_add");
  }
  BulkUploadDialog* openBulkDialog() {
    PersonAddDialog* person = openPersonDialog();
    if (!person || !person->bulkButton()) return nullptr;
    QTest::mouseClick(person->bulkButton(), Qt::LeftButton);
    return waitForLayer<BulkUploadDialog>("admin_bulk_upload");
  }
  // The dialog of that name in front; what it shows.
  std::optional<tixo::test::SeenDialog> front(const char* name) {
    // The description is taken inside the poll, while the dialog is surely in front. It holds the
    // name, title, text and buttons on its own, so a test can still read it after the dialog has
    // closed. An empty optional means that the dialog did not come up in time.
    std::optional<tixo::test::SeenDialog> seen;
    tixo::test::waitUntil([&] {
      QDialog* d = tixo::test::frontDialog();
      if (!d || d->objectName() != QLatin1String(name)) return false;
      seen = tixo::test::describe(d);
      return true;
    });
    return seen;
  }
  // The bulk dialog in front again, with its last run ended.
  bool idle(BulkUploadDialog* bulk) {
    // Both conditions are needed: a notice may have closed while the run behind it is still
    // ending, and a click on the reset button during a run starts nothing. Tests that pick several
    // files in a row wait here between them.
    return tixo::test::waitUntil([&] { return tixo::test::frontDialog() == bulk && !bulk->busy(); });
  }
  // Counts over everything the server has received in this test, not since the last call. A second
  // press is therefore awaited as 2, and a count of 0 at a test's end means that nothing was sent
  // at any time.
  int requestsTo(const QByteArray& path) {
    int n = 0;
    for (int i = 0; i < server_.requestCount(); ++i)
      if (server_.request(i).path == path) ++n;
    return n;
  }
  QByteArray lastBodyTo(const QByteArray& path) {
    for (int i = server_.requestCount() - 1; i >= 0; --i)
      if (server_.request(i).path == path) return server_.request(i).body;
    return {};
  }
  void saveLayer(const QString& name) {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
    QDir().mkpath(dir);
    for (int width : {390, 1000}) {
      view_->resize(width, 760);
      settle();
      // For the picture alone: what it shows settles (layouts, fades) in this time.
      tixo::test::runEventLoopFor(60ms);
      view_->window()->grab().save(dir + QStringLiteral("admin_bulk_%1_%2.png").arg(name).arg(width));
    }
    view_->resize(1070, 760);
    settle();
  }
  QTemporaryDir dir_;
};

// The last two lines share a name, in two departments; the confirmation names that person and
// leaves both lines out. Four lines so become two staff members, and with the two students below
// four records are sent. The grade and class column comes in two spellings, " 3-2 " with blanks
// and 45353, and both must be read as grade 3, class 2.
const QList<StaffLine> kStaff{
    {"교무부", "김교무", "교무\n기획", " 3-2 ", "국어", QString("1")},
    {"과학부", "박과학", "", "45353", "과학", std::nullopt, true},
    {"교무부", "최동훈", "", "", "수학"},
    {"과학부", "최동훈", "", "", "물리"},
};
const QList<StudentLine> kStudents{
    {"3", "2", "07", "이하나", "1", "5"},
    {"3", "2", "8", "정두리", "", ""},
};

}  // namespace

// The person dialog's labels and the search field's hint are read whole in
// either language: "Department:" is not cut by the labels' column, and each
// line of the longer English hint ends in "…" inside the field instead of
// wrapping below it (the whole hint is the field's tool tip).
TEST_F(BulkScreen, ThePersonDialogAndTheSearchHintFitInEitherLanguage) {
  for (const bool english : {false, true}) {
    const QString language = english ? QStringLiteral("en") : QStringLiteral("ko");
    SCOPED_TRACE(language.toStdString());
    // The language is set before open(), so that the screen built for this round takes its texts
    // from it.
    tixo::app_locale::set(english ? tixo::AppLocale{QStringLiteral("en"), QStringLiteral("US")}
                                  : tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
    open();
    PersonAddDialog* dialog = openPersonDialog();
    ASSERT_NE(dialog, nullptr);
    settle();
    EXPECT_TRUE(view_->window()->grab().save(tixo::test::screensDir() +
                                             QStringLiteral("admin_person_add_%1.png").arg(language)));
    EXPECT_TRUE(tixo::test::showsText(dialog->card(),
                                      english ? QStringLiteral("Department:") : QStringLiteral("부서명:")));
    TIXO_EXPECT_ALL_SHOWN(dialog->card(), "the person dialog in " + language.toStdString());
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(tixo::test::waitForNoDialog());

    QPlainTextEdit* field = bar()->searchField();
    ASSERT_TRUE(field->isVisible());
    const QString hint = state().getSearchHint(state().thisGroup->type);
    EXPECT_EQ(field->toolTip(), hint);
    const QStringList lines = field->placeholderText().split(u'\n');
    // The hint is cut line by line: each line of the full text, newlines plus one, has its own
    // line in the placeholder, so that a long example does not push the next one out.
    ASSERT_EQ(lines.size(), hint.count(u'\n') + 1);
    const QFontMetrics metrics(field->font());
    // The width left for text: the viewport less the document's margin on both sides. The margin
    // is rounded up so that a fraction of a pixel counts against the text; a margin of 4 takes 8
    // pixels.
    const int room = field->viewport()->width() - 2 * int(std::ceil(field->document()->documentMargin()));
    for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), room) << line.toStdString();
    EXPECT_LE(lines.size() * metrics.lineSpacing(), field->viewport()->height());
    // The English examples are longer than the field: cut, not wrapped.
    if (english) {
      EXPECT_TRUE(lines.first().endsWith(QChar(0x2026))) << lines.first().toStdString();
    }
  }
  // The locale is shared by the process, and the following tests compare Korean texts.
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
}

TEST_F(BulkScreen, PersonDialogSendsOneTemporaryRecordAndKeepsTheNameForTheNext) {
  open();
  PersonAddDialog* dialog = openPersonDialog();
  ASSERT_NE(dialog, nullptr);
  for (const char* label : {"이름:", "유형:", "부서명:", "업무:", "과목:", "학년:", "반:", "번호:"})
    EXPECT_NE(dialog->fieldOf(QString::fromUtf8(label)), nullptr) << label;
  ASSERT_NE(dialog->bulkButton(), nullptr);
  EXPECT_EQ(dialog->fieldOf("유형:")->field()->placeholderText(),
            QStringLiteral("유형(기본유형: 교직원, 학생, 일반) 입력 또는 선택"));
  // The grade list: picking "2" fills the field; typing selects the entry.
  VekoSeletableInputFieldWidget* grade = dialog->fieldOf("학년:");
  ASSERT_NE(grade->dropdown(), nullptr);
  EXPECT_EQ(grade->items(), (QStringList{"", "1", "2", "3"}));
  // Index 2 is the entry "2" because the list begins with an empty entry. Emitting activated()
  // stands for a pick by the user; the text must reach both the field and the state's controller,
  // which outlives the dialog.
  Q_EMIT grade->dropdown()->activated(2);
  EXPECT_EQ(grade->field()->text(), QStringLiteral("2"));
  EXPECT_EQ(state().personGradeController.text(), QStringLiteral("2"));
  // Backspace first removes the one character in the field. "4" is not in the list, so the
  // selection becomes empty; "3" is, so typing it selects the entry without a click in the list.
  QTest::keyClick(grade->field(), Qt::Key_Backspace);
  QTest::keyClicks(grade->field(), "4");
  EXPECT_EQ(grade->selected(), QString());
  QTest::keyClick(grade->field(), Qt::Key_Backspace);
  QTest::keyClicks(grade->field(), "3");
  EXPECT_EQ(grade->selected(), QStringLiteral("3"));
  typeText(dialog->fieldOf("이름:")->field(), QStringLiteral("한가람"));
  typeText(dialog->fieldOf("유형:")->field(), QStringLiteral("학생"));
  QTest::keyClicks(dialog->fieldOf("반:")->field(), "2");
  saveLayer(QStringLiteral("person_add"));

  // Taken before the press: the reload it causes is recognised by the counter having passed this
  // value. Reading it afterwards could miss a reload that was already done.
  const int loads = state().loadsFinished;
  QTest::mouseClick(dialog->continueButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return requestsTo("/recordtemporaryusers") == 1; }));
  const QList<QJsonObject> sent = records(lastBodyTo("/recordtemporaryusers"));
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0]["username"].toString(), QStringLiteral("한가람"));
  EXPECT_EQ(sent[0]["usertype"].toString(), QStringLiteral("2"));
  EXPECT_EQ(sent[0]["usergrade"].toString(), QStringLiteral("3"));
  EXPECT_EQ(sent[0]["userclass"].toString(), QStringLiteral("2"));
  EXPECT_EQ(sent[0]["usercode"].toString(), QStringLiteral("0"));
  EXPECT_EQ(sent[0]["groupcode"].toString(), QStringLiteral("31"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return state().loadsFinished > loads && ready(loads + 1); }));
  // After the record is sent and the list reloaded, the type and grade are emptied while name and
  // class stay. The emptying is waited for, since it may come after the reload has finished.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return state().personTypeController.text().isEmpty(); }));
  EXPECT_EQ(state().personNameController.text(), QStringLiteral("한가람"));
  EXPECT_EQ(state().personClassController.text(), QStringLiteral("2"));
  EXPECT_TRUE(state().personGradeController.text().isEmpty());
  EXPECT_TRUE(dialog->isVisible());

  // "만들기": the record, the reload, the alert; its "확인" closes both.
  typeText(dialog->fieldOf("유형:")->field(), QStringLiteral("교직원"));
  QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return requestsTo("/recordtemporaryusers") == 2; }));
  EXPECT_EQ(records(lastBodyTo("/recordtemporaryusers")).value(0)["usertype"].toString(),
            QStringLiteral("1"));
  const std::optional<tixo::test::SeenDialog> alert = front("admin_person_created");
  ASSERT_TRUE(alert.has_value());
  EXPECT_EQ(alert->name, QStringLiteral("admin_person_created"));
  EXPECT_EQ(alert->title, QStringLiteral("알림!"));
  ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("확인")));
  ASSERT_TRUE(tixo::test::waitForNoDialog());
  EXPECT_TRUE(state().personNameController.text().isEmpty());
}

TEST_F(BulkScreen, EscapeClosesThePersonDialogAndItsTextsStay) {
  open();
  PersonAddDialog* dialog = openPersonDialog();
  ASSERT_NE(dialog, nullptr);
  typeText(dialog->fieldOf("이름:")->field(), QStringLiteral("한가람"));
  QTest::keyClick(dialog->fieldOf("이름:")->field(), Qt::Key_Escape);
  ASSERT_TRUE(tixo::test::waitForNoDialog());
  // The closed dialog's pointer is replaced by the newly opened one. The name it shows comes from
  // the state, which keeps the text when the dialog goes away.
  dialog = openPersonDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->fieldOf("이름:")->field()->text(), QStringLiteral("한가람"));
  QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitForNoDialog());
  EXPECT_EQ(requestsTo("/recordtemporaryusers"), 0);
}

TEST_F(BulkScreen, AFailedRecordEndsThePressAndKeepsTheDialog) {
  server_.setAnswer("/recordtemporaryusers", FakeAnswer::json("{}", 500));
  open();
  PersonAddDialog* dialog = openPersonDialog();
  ASSERT_NE(dialog, nullptr);
  typeText(dialog->fieldOf("이름:")->field(), QStringLiteral("한가람"));
  const int loads = state().loadsFinished;
  QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return requestsTo("/recordtemporaryusers") == 1; }));
  // The request has arrived at the server, but its answer may still be on the way. With no press
  // running the handler has ended, so the unchanged load count and name below are final.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return dialog->pressesRunning() == 0; }));
  EXPECT_EQ(state().loadsFinished, loads);
  EXPECT_EQ(state().personNameController.text(), QStringLiteral("한가람"));
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(BulkScreen, AWorkbookIsConfirmedWithItsCountsAndSentOnlyOnOk) {
  open();
  const QString path = dir_.filePath(QStringLiteral("명단.xlsx"));
  ASSERT_TRUE(writeRosterWorkbook(path, kStaff, kStudents));
  BulkUploadDialog* bulk = openBulkDialog();
  ASSERT_NE(bulk, nullptr);
  saveLayer(QStringLiteral("dialog"));
  // The partial change is dimmed and does nothing.
  QTest::mouseClick(bulk->partialButton(), Qt::LeftButton);
  // The point: nothing may happen in this time.
  tixo::test::runEventLoopFor(50ms);
  EXPECT_EQ(tixo::test::frontDialog(), bulk);
  QTest::mouseClick(bulk->resetButton(), Qt::LeftButton);
  // The path is chosen in the desktop's dialog. The reading of the file, the load of the current
  // members and the check of the rows all come before the confirmation, so front() may have to
  // wait for it.
  ASSERT_TRUE(tixo::test::chooseInFileDialog(path));
  const std::optional<tixo::test::SeenDialog> confirm = front("admin_upload_confirm");
  ASSERT_TRUE(confirm.has_value());
  EXPECT_EQ(confirm->name, QStringLiteral("admin_upload_confirm"));
  EXPECT_EQ(confirm->title, QStringLiteral("업로드 정보를 확인하였습니다."));
  EXPECT_TRUE(confirm->text.contains(QStringLiteral("업로드 정보 (교직원 2 명), (학생 2 명)")))
      << confirm->text.toStdString();
  EXPECT_TRUE(confirm->text.contains(QStringLiteral("(1 명): 최동훈"))) << confirm->text.toStdString();
  EXPECT_EQ(confirm->buttons, (QStringList{"취소", "확인"}));
  saveLayer(QStringLiteral("confirm"));
  // Checked while the confirmation is still open: the roster has been read and counted by now, but
  // must not be sent before the user agrees.
  EXPECT_EQ(requestsTo("/resetusers"), 0);
  ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("확인")));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return requestsTo("/resetusers") == 1; }));
  const QList<QJsonObject> sent = records(lastBodyTo("/resetusers"));
  ASSERT_EQ(sent.size(), 4);
  EXPECT_EQ(sent[0]["username"].toString(), QStringLiteral("김교무"));
  // A line break inside the duty cell becomes ", ", so 교무 and 기획 on two lines are sent as one
  // line.
  EXPECT_EQ(sent[0]["userduty"].toString(), QStringLiteral("교무, 기획"));
  // The room text is put together from the department and the grade and class: 교무부 with 3-2 gives
  // the department, the class 3학년 2반 and the homeroom entry 3학년 담임, separated by commas without
  // blanks.
  EXPECT_EQ(sent[0]["userroomour"].toString(), QStringLiteral("교무부,3학년 2반,3학년 담임"));
  EXPECT_EQ(sent[0]["isnew"].toString(), QStringLiteral("1"));
  EXPECT_EQ(sent[1]["username"].toString(), QStringLiteral("박과학"));
  EXPECT_EQ(sent[1]["usergrade"].toString(), QStringLiteral("3"));
  EXPECT_EQ(sent[1]["userclass"].toString(), QStringLiteral("2"));
  EXPECT_EQ(sent[1]["isnew"].toString(), QStringLiteral("0"));
  EXPECT_EQ(sent[2]["username"].toString(), QStringLiteral("이하나"));
  EXPECT_EQ(sent[2]["usernumber"].toString(), QStringLiteral("07"));
  EXPECT_EQ(sent[2]["usertype"].toString(), QStringLiteral("2"));
  ASSERT_TRUE(tixo::test::waitForNoDialog());
}

TEST_F(BulkScreen, ARefusedResetShowsTheFailureAndKeepsTheRoster) {
  server_.setAnswer("/resetusers", FakeAnswer::json("{}", 500));
  open();
  const QString path = dir_.filePath(QStringLiteral("명단.xlsx"));
  // The student sheet stands first in this workbook, so the reader has to tell the sheets apart by
  // something other than their position. The four records expected after the refusal show that
  // both were read.
  ASSERT_TRUE(writeRosterWorkbook(path, kStaff, kStudents, /*studentsFirst=*/true));
  BulkUploadDialog* bulk = openBulkDialog();
  ASSERT_NE(bulk, nullptr);
  QTest::mouseClick(bulk->resetButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::chooseInFileDialog(path));
  ASSERT_TRUE(front("admin_upload_confirm").has_value());
  const int loads = state().loadsFinished;
  ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("확인")));
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return tixo::test::describe(tixo::test::frontDialog()).name == "admin_upload_fail"; }));
  EXPECT_EQ(tixo::test::describe(tixo::test::frontDialog()).title,
            QStringLiteral("업로드 정보 확인에 실패하였습니다."));
  ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("확인")));
  // The confirmation again, for another try; cancel empties the lists.
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return tixo::test::describe(tixo::test::frontDialog()).name == "admin_upload_confirm"; }));
  // The four records are kept after the refusal, so pressing 확인 again could send them without
  // reading the file a second time. 취소 is what empties the list.
  EXPECT_EQ(tixo::models::model_user::userListUpload().size(), 4);
  ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("취소")));
  ASSERT_TRUE(idle(bulk));
  EXPECT_TRUE(tixo::models::model_user::userListUpload().isEmpty());
  EXPECT_EQ(state().loadsFinished, loads);
  EXPECT_FALSE(state().sheetTabs.isEmpty());
}

TEST_F(BulkScreen, TheNoticesShowTheirWarningIconAndTheConfirmationKeepsItsLinesWhole) {
  // The service refuses the roster for its size.
  server_.setAnswer("/resetusers", FakeAnswer::json(R"({"error": "body too large"})", 413));
  open();
  const QString path = dir_.filePath(QStringLiteral("명단.xlsx"));
  ASSERT_TRUE(writeRosterWorkbook(path, kStaff, kStudents));
  BulkUploadDialog* bulk = openBulkDialog();
  ASSERT_NE(bulk, nullptr);
  QTest::mouseClick(bulk->resetButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::chooseInFileDialog(path));
  ASSERT_TRUE(front("admin_upload_confirm").has_value());
  // The title's first line begins with the warning sign.
  const auto iconBesideTitle = [](QDialog* dialog) {
    auto* icon = dialog->findChild<QLabel*>(QStringLiteral("dialog_title_icon"));
    auto* title = dialog->findChild<QLabel*>(QStringLiteral("dialog_title"));
    if (!icon || !title || !icon->isVisible() || icon->pixmap().isNull()) return false;
    // Both labels are mapped to the dialog's coordinates, since their own positions count from
    // whatever parent each has. The icon must end left of the title and overlap its first line in
    // height: with a title at top 20 and a line of 18, the icon's top has to be above 38 and its
    // bottom below 20.
    const QRect i(icon->mapTo(dialog, QPoint(0, 0)), icon->size());
    const QRect t(title->mapTo(dialog, QPoint(0, 0)), title->size());
    return i.right() < t.left() && i.top() < t.top() + title->fontMetrics().height() && i.bottom() > t.top();
  };
  QDialog* confirm = tixo::test::frontDialog();
  EXPECT_TRUE(iconBesideTitle(confirm));
  auto* text = confirm->findChild<QLabel*>(QStringLiteral("dialog_text"));
  ASSERT_NE(text, nullptr);
  // Without word wrap a line is not broken to fit, so a narrow window has to scroll sideways
  // instead.
  EXPECT_FALSE(text->wordWrap());
  for (int width : {1070, 1000, 720, 390}) {
    SCOPED_TRACE(width);
    view_->resize(width, 760);
    settle();
    // Every line whole: at 720 and wider in sight, narrower by scrolling sideways.
    for (const QString& line : text->text().split(QLatin1Char('\n')))
      EXPECT_LE(text->fontMetrics().horizontalAdvance(line), text->width()) << line.toStdString();
    TIXO_EXPECT_ALL_SHOWN(confirm, "the upload confirmation at " + std::to_string(width));
    if (width >= 720) {
      const QRect shown(text->mapTo(view_->window(), QPoint(0, 0)), text->size());
      EXPECT_TRUE(view_->window()->rect().contains(shown));
    }
  }
  view_->resize(1070, 760);
  settle();
  saveLayer(QStringLiteral("confirm_icon"));
  ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("확인")));
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return tixo::test::describe(tixo::test::frontDialog()).name == "admin_upload_fail"; }));
  QDialog* fail = tixo::test::frontDialog();
  EXPECT_TRUE(iconBesideTitle(fail));
  const QString said = tixo::test::describe(fail).text;
  EXPECT_TRUE(said.contains(QStringLiteral("한 번에 받을 수 있는 크기"))) << said.toStdString();
  // The expected sentence is made from the body the server really received, so it states the true
  // size of this roster and the test need not know the number.
  EXPECT_TRUE(said.contains(tixo::admin::bulk::rosterTooLargeText(lastBodyTo("/resetusers").size())))
      << said.toStdString();
  EXPECT_FALSE(said.contains(QStringLiteral("잠시 후"))) << "trying again later would not help";
  saveLayer(QStringLiteral("too_large"));
  ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("확인")));
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return tixo::test::describe(tixo::test::frontDialog()).name == "admin_upload_confirm"; }));
  ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("취소")));
  ASSERT_TRUE(idle(bulk));
}

TEST_F(BulkScreen, BadWorkbooksShowTheirNotices) {
  open();
  struct Case {
    const char* what;
    QString file;
    QByteArray bytes;
    const char* name;
    const char* starts;
  };
  const QString nothing = dir_.filePath(QStringLiteral("빈.xlsx"));
  // A proper workbook in which no line yields a person. It separates two outcomes: a file that
  // cannot be opened gives the read-error notice, while one that opens but holds nobody gives the
  // failure notice with both counts at 0.
  ASSERT_TRUE(writeRosterWorkbook(nothing, {{"교무부", "", "", "", ""}}, {{"1", "1", "1", "", "", ""}}));
  QFile f(nothing);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const Case cases[] = {
      {"not a zip", dir_.filePath("a.xlsx"), "이름,부서\r\n", "admin_upload_read_error",
       "파일을 읽을 수 없습니다. 다른 파일로 시도해 주세요.\n 내용: "},
      {"nothing usable", dir_.filePath("b.xlsx"), f.readAll(), "admin_upload_fail",
       "사용자 정보를 찾지 못했어요. (교직원 0 명), (학생 0 명)"},
  };
  BulkUploadDialog* bulk = openBulkDialog();
  ASSERT_NE(bulk, nullptr);
  for (const Case& c : cases) {
    ASSERT_TRUE(writeFile(c.file, c.bytes)) << c.what;
    QTest::mouseClick(bulk->resetButton(), Qt::LeftButton);
    ASSERT_TRUE(tixo::test::chooseInFileDialog(c.file)) << c.what;
    ASSERT_TRUE(tixo::test::waitUntil([&] {
      return tixo::test::describe(tixo::test::frontDialog()).name == c.name;
    })) << c.what;
    EXPECT_TRUE(
        tixo::test::describe(tixo::test::frontDialog()).text.contains(QString::fromUtf8(c.starts).trimmed()))
        << c.what << ": " << tixo::test::describe(tixo::test::frontDialog()).text.toStdString();
    ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("확인"))) << c.what;
    ASSERT_TRUE(idle(bulk)) << c.what;
  }
  EXPECT_EQ(requestsTo("/resetusers"), 0);
}

TEST_F(BulkScreen, CsvFilesChainAndNameTheMissingTable) {
  open();
  QList<StaffLine> twelve;
  for (int i = 0; i < 12; ++i)
    twelve << StaffLine{"교무부", QStringLiteral("교사%1").arg(i), "", i == 0 ? "45353" : "", "국어"};
  const QString staff = dir_.filePath(QStringLiteral("교직원.csv"));
  const QString students = dir_.filePath(QStringLiteral("학생.csv"));
  const QString legacy = dir_.filePath(QStringLiteral("legacy.csv"));
  const QString lfOnly = dir_.filePath(QStringLiteral("lf.csv"));
  ASSERT_TRUE(writeFile(staff, staffCsv(twelve)));
  ASSERT_TRUE(writeFile(students, studentCsv(kStudents)));
  // The bytes above 0x7F in this file do not form valid UTF-8. Such a file must be refused with a
  // hint about the encoding instead of being read with broken names.
  ASSERT_TRUE(writeFile(legacy, QByteArray(",\r\n,\xBA\xCE\xBC\xAD,\xC0\xCC\xB8\xA7\r\n")));
  // The same twelve people, but with bare line feeds: the expected outcome is the notice that
  // nobody was found, with both counts at 0.
  ASSERT_TRUE(writeFile(lfOnly, staffCsv(twelve).replace("\r\n", "\n")));
  BulkUploadDialog* bulk = openBulkDialog();
  ASSERT_NE(bulk, nullptr);

  // The staff file, then the second picker closed.
  QTest::mouseClick(bulk->resetButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::chooseInFileDialog(staff));
  // A CSV file holds one table, so after the staff file the dialog asks for a second one. Closing
  // that second picker is no error: the run goes on with twelve staff and no students, and the
  // confirmation says what is lacking.
  ASSERT_TRUE(tixo::test::cancelFileDialog());
  std::optional<tixo::test::SeenDialog> seen = front("admin_upload_confirm");
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->name, QStringLiteral("admin_upload_confirm"));
  EXPECT_TRUE(
      seen->text.contains(QStringLiteral("학생 정보를 찾을 수 없어요. (교직원 12 명), (학생 0 명) 초기 "
                                         "셋업은 모든 데이터를 입력하시는 것이 좋습니다. 이대로 "
                                         "진행하시겠어요?")))
      << seen->text.toStdString();
  // The list is filled before the question is answered, so its records can be inspected here. 취소
  // then empties it for the next file.
  EXPECT_EQ(tixo::models::model_user::userListUpload().value(0)->userGrade, QStringLiteral("3"));
  EXPECT_EQ(tixo::models::model_user::userListUpload().value(0)->userClass, QStringLiteral("2"));
  ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("취소")));
  ASSERT_TRUE(idle(bulk));

  // Student file first, then the staff file: both counts.
  QTest::mouseClick(bulk->resetButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::chooseInFileDialog(students));
  ASSERT_TRUE(tixo::test::chooseInFileDialog(staff));
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return tixo::test::describe(tixo::test::frontDialog()).name == "admin_upload_confirm"; }));
  EXPECT_TRUE(tixo::test::describe(tixo::test::frontDialog())
                  .text.contains(QStringLiteral("업로드 정보 (교직원 12 명), (학생 2 명)")));
  ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("취소")));
  ASSERT_TRUE(idle(bulk));

  struct Case {
    const char* what;
    QString path;
    const char* notice;
  };
  const Case cases[] = {
      {"legacy code page", legacy,
       "입력한 CSV 파일은 UTF-8 엔코딩된 포멧이 아닙니다. 엑셀에서 내려받기 또는 변환시 CSV (UTF-8) 을 "
       "사용해 주세요."},
      {"LF line ends", lfOnly,
       "사용자 정보를 찾지 못했어요. (교직원 0 명), (학생 0 명) 작성하신 사용자 목록을 다시 확인해주세요."},
  };
  for (const Case& c : cases) {
    QTest::mouseClick(bulk->resetButton(), Qt::LeftButton);
    ASSERT_TRUE(tixo::test::chooseInFileDialog(c.path)) << c.what;
    ASSERT_TRUE(tixo::test::waitUntil([&] {
      return tixo::test::describe(tixo::test::frontDialog()).name == "admin_upload_fail";
    })) << c.what;
    EXPECT_TRUE(tixo::test::describe(tixo::test::frontDialog()).text.contains(QString::fromUtf8(c.notice)))
        << c.what;
    ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("확인")));
    ASSERT_TRUE(idle(bulk));
  }
  EXPECT_EQ(requestsTo("/resetusers"), 0);
}

TEST_F(BulkScreen, ACsvFileThatVanishedAfterPickingShowsTheReadError) {
  // The picker hands over a file that is gone by the time it is read (a
  // moment this machine cannot bring about through the dialog itself).
  tixo::platform::FakeFilePicker picker({dir_.filePath(QStringLiteral("gone.csv"))});
  // Set before the click, so that the run asks this picker instead of the desktop. The path is in
  // the test's own folder, but no file was written there.
  tixo::platform::setFilePicker(&picker);
  open();
  BulkUploadDialog* bulk = openBulkDialog();
  ASSERT_NE(bulk, nullptr);
  QTest::mouseClick(bulk->resetButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return tixo::test::describe(tixo::test::frontDialog()).name == "admin_upload_read_error"; }));
  EXPECT_TRUE(tixo::test::describe(tixo::test::frontDialog())
                  .text.startsWith(QStringLiteral("파일을 읽을 수 없습니다.")));
  EXPECT_TRUE(picker.lastFilter().contains(QStringLiteral("*.xlsx")));
  EXPECT_TRUE(picker.lastFilter().contains(QStringLiteral("*.csv")));
  ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("확인")));
}

// While the member list loads and the rows are checked the dialog shows how
// far it got; "취소" ends the run at once (the load held by the server does
// not hold it), sends nothing and leaves the dialog for another file, with
// which the upload goes through.
TEST_F(BulkScreen, TheDialogShowsItsProgressAndCancelStopsTheWork) {
  open();
  const QString path = dir_.filePath(QStringLiteral("명단.xlsx"));
  ASSERT_TRUE(writeRosterWorkbook(path, kStaff, kStudents));
  BulkUploadDialog* bulk = openBulkDialog();
  ASSERT_NE(bulk, nullptr);
  EXPECT_FALSE(bulk->progressPanel()->isVisible());
  // The held answer stops the run at the member load for as long as the test likes. Without it the
  // load could be over before the panel is looked at.
  server_.setAnswer("/getgroupuserbulkGzip", FakeAnswer::held(FakeAnswer::gzipJson(membersAnswer())));
  QTest::mouseClick(bulk->resetButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::chooseInFileDialog(path));
  ASSERT_TRUE(
      tixo::test::waitUntil([&] { return server_.heldCount() == 1 && bulk->progressPanel()->isVisible(); }));
  EXPECT_EQ(bulk->progressLabel()->text(), QStringLiteral("현재 구성원 목록을 불러오는 중입니다…"));
  // A second tap meanwhile starts nothing.
  QTest::mouseClick(bulk->resetButton(), Qt::LeftButton);
  saveLayer(QStringLiteral("progress_members"));
  QTest::mouseClick(bulk->cancelButton(), Qt::LeftButton);
  // Idle although the answer has not come: the run is given up without waiting for the server. The
  // upload list must be empty, as the rows were not checked.
  ASSERT_TRUE(idle(bulk));
  EXPECT_TRUE(bulk->isVisible());
  EXPECT_FALSE(bulk->progressPanel()->isVisible());
  EXPECT_EQ(server_.heldCount(), 1);  // the load is still out there
  EXPECT_TRUE(tixo::models::model_user::userListUpload().isEmpty());
  // The abandoned answer now arrives late. It must not disturb the runs that follow, which begin
  // their own load.
  server_.releaseHeld();

  // The rows' stage as it shows a large list half checked.
  {
    // Sets the dialog's stage by hand instead of reading a list of 80,000 lines. The share is
    // 31,200 / 80,000 = 0.39, and as the bar counts in thousandths its value is 390. endWork()
    // closes this made-up run, so that the next click can start a real one.
    const std::shared_ptr<tixo::WorkProgress> progress = bulk->beginWork(BulkUploadDialog::checkingRows);
    bulk->setStage(BulkUploadDialog::checkingRows, 80000);
    progress->setDone(31200);
    bulk->showProgress();
    EXPECT_EQ(bulk->progressLabel()->text(), QStringLiteral("명단을 확인하는 중입니다… (31,200 / 80,000줄)"));
    EXPECT_EQ(bulk->progressBar()->value(), 390);
    saveLayer(QStringLiteral("progress_rows"));
    bulk->endWork();
  }

  server_.setAnswer("/getgroupuserbulkGzip", FakeAnswer::gzipJson(membersAnswer()));
  QTest::mouseClick(bulk->resetButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::chooseInFileDialog(path));
  const std::optional<tixo::test::SeenDialog> confirm = front("admin_upload_confirm");
  ASSERT_TRUE(confirm.has_value());
  EXPECT_TRUE(confirm->text.contains(QStringLiteral("업로드 정보 (교직원 2 명), (학생 2 명)")));
  ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("취소")));
  ASSERT_TRUE(idle(bulk));
  EXPECT_EQ(requestsTo("/resetusers"), 0);
}

// A file that cannot be read, for whatever reason, shows the read-error
// notice in the administrator's language, and nothing is sent. The honest
// roster beside them reads.
TEST_F(BulkScreen, AFileThatCannotBeReadShowsItsNoticeInTheUsersLanguage) {
  const QString roster = dir_.filePath(QStringLiteral("roster.xlsx"));
  ASSERT_TRUE(writeRosterWorkbook(roster, kStaff, kStudents));
  QFile whole(roster);
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray book = whole.readAll();
  const QString damaged = dir_.filePath(QStringLiteral("damaged.xlsx"));
  // Half of a good workbook. A zip archive keeps its directory at the end, so the cut takes away
  // what a reader needs to find the sheets, while the beginning still looks like a zip.
  ASSERT_TRUE(writeFile(damaged, book.left(book.size() / 2)));
  const QString notZip = dir_.filePath(QStringLiteral("text.xlsx"));
  ASSERT_TRUE(writeFile(notZip, "이름,부서\r\n"));
  // A terabyte that takes no room: only its size is ever looked at.
  const auto sparse = [&](const QString& name) {
    QFile f(dir_.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The shift is done in qint64 since 2 to the power of 40 does not fit into an int. The size is
    // 1,099,511,627,776 bytes, far beyond the 32 MB bound, so the refusal has to come from the
    // size before the content is read into memory.
    EXPECT_TRUE(f.resize(qint64(1) << 40));
    return f.fileName();
  };
  const QString hugeBook = sparse(QStringLiteral("huge.xlsx"));
  const QString hugeCsv = sparse(QStringLiteral("huge.csv"));

  struct Case {
    const char* what;
    QString path;
    const char* ko;
    const char* en;
  };
  const Case cases[] = {
      {"damaged zip", damaged, "xlsx 엑셀 파일이 아니거나 손상된 파일입니다.",
       "The file is not an xlsx workbook, or it is damaged."},
      {"not a zip", notZip, "xlsx 엑셀 파일이 아니거나 손상된 파일입니다.",
       "The file is not an xlsx workbook, or it is damaged."},
      {"workbook past the size bound", hugeBook, "파일이 너무 큽니다. 32 MB까지 읽을 수 있습니다.",
       "The file is too large. Files of up to 32 MB can be read."},
      {"CSV file past the size bound", hugeCsv, "파일이 너무 큽니다. 32 MB까지 읽을 수 있습니다.",
       "The file is too large. Files of up to 32 MB can be read."},
  };
  for (const bool english : {false, true}) {
    SCOPED_TRACE(english ? "en" : "ko");
    tixo::app_locale::set(english ? tixo::AppLocale{QStringLiteral("en"), QStringLiteral("US")}
                                  : tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
    open();
    BulkUploadDialog* bulk = openBulkDialog();
    ASSERT_NE(bulk, nullptr);
    const QString first =
        english ? QStringLiteral("The file cannot be read. Please try another file.\n Details: ")
                : QStringLiteral("파일을 읽을 수 없습니다. 다른 파일로 시도해 주세요.\n 내용: ");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      QTest::mouseClick(bulk->resetButton(), Qt::LeftButton);
      ASSERT_TRUE(tixo::test::chooseInFileDialog(c.path));
      const std::optional<tixo::test::SeenDialog> notice = front("admin_upload_read_error");
      ASSERT_TRUE(notice.has_value());
      EXPECT_EQ(notice->text, first + QString::fromUtf8(english ? c.en : c.ko));
      if (!english && QLatin1String(c.what) == QLatin1String("workbook past the size bound"))
        saveLayer(QStringLiteral("read_error"));
      ASSERT_TRUE(tixo::test::pressDialogButton(english ? QStringLiteral("OK") : QStringLiteral("확인")));
      ASSERT_TRUE(idle(bulk));
    }
    // After four refused files the same dialog reads the good roster, so no failure may leave
    // anything behind that spoils the next run.
    QTest::mouseClick(bulk->resetButton(), Qt::LeftButton);
    ASSERT_TRUE(tixo::test::chooseInFileDialog(roster));
    ASSERT_TRUE(front("admin_upload_confirm").has_value());
    ASSERT_TRUE(tixo::test::pressDialogButton(english ? QStringLiteral("Cancel") : QStringLiteral("취소")));
    ASSERT_TRUE(idle(bulk));
    QTest::mouseClick(bulk->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(tixo::test::waitForNoDialog());
  }
  EXPECT_EQ(requestsTo("/resetusers"), 0);
}

namespace {

// What the save dialog was asked and answers.
struct SaveAnswer {
  // Static members, so that the save functions below need no captures: they are coroutines, and a
  // coroutine lambda reads its captures from the lambda object, which may be gone when it resumes.
  // The values last from one test to the next.
  static inline QString path, title, suggested;
};

// The workbook as a spreadsheet program reads it (openpyxl).
QJsonObject readBack(const QString& path) {
  // The file is read by another library than the one that wrote it. The script prints one JSON
  // object with the sheet names, the rows with null for a missing cell, the set of cell types and
  // the column widths. Types are collected from cells that have a value, so "s" alone means that
  // each of them is text.
  const QString script = QStringLiteral(
      "import sys, json, openpyxl\n"
      "from openpyxl.utils import get_column_letter\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "ws = wb.active\n"
      "cells = [c for r in ws.iter_rows() for c in r if c.value is not None]\n"
      "print(json.dumps({'sheets': wb.sheetnames, 'active': ws.title,\n"
      "  'rows': [[c.value for c in r] for r in ws.iter_rows()],\n"
      "  'types': sorted({c.data_type for c in cells}),\n"
      "  'widths': [ws.column_dimensions[get_column_letter(i + 1)].width for i in range(ws.max_column)]},\n"
      "  ensure_ascii=False))\n");
  QProcess python;
  // The system's interpreter, which has the distribution's openpyxl.
  const QString interpreter = QFile::exists(QStringLiteral("/usr/bin/python3"))
                                  ? QStringLiteral("/usr/bin/python3")
                                  : QStringLiteral("python3");
  python.start(interpreter, {QStringLiteral("-c"), script, path});
  // If the interpreter does not start or takes more than a minute the object is empty, and the
  // callers' checks on rows and widths fail.
  if (!python.waitForFinished(60000)) return {};
  return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// A width as the spreadsheet library stores it (7-pixel digits, 5 pixels
// of padding, in 1/256 steps).
double storedWidth(double width) {
  // Example: a width of 18 gives 126 + 5 = 131 pixels; 131 / 7 * 256 = 4790.86 is cut to 4790, and
  // 4790 / 256 = 18.7109375. The stored value so differs from the 18 that was asked for.
  const double pixels = std::floor(width * 7 + 0.5) + 5;
  return std::floor(pixels / 7 * 256) / 256;
}

}  // namespace

TEST_F(BulkScreen, TheExportWritesTheTickedRowsTheSearchShows) {
  open();
  const QString title = state().sheetTabs.value(0).title;
  ASSERT_EQ(title, QStringLiteral("전체 구성원"));
  // 77 and 79 are ticked, 78 is not. The search then hides 79, so 77 is the one row that is both
  // ticked and shown; the file must have a header and that row.
  for (const QString& code : {QStringLiteral("77"), QStringLiteral("79"), QStringLiteral("78")})
    if (GridRowPtr row = rowOf(code)) row->checked = code != QStringLiteral("78");
  // The search leaves 박지훈 (79) out.
  bar()->searchField()->setPlainText(QStringLiteral("교무부"));
  // The rows may follow the typed search with a delay, so the export starts only once 79 is gone.
  // 77 is checked as well, because an empty sheet would also lack 79.
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    QStringList shown = codesOf(state().sheetRows.value(0));
    return !shown.contains(QStringLiteral("79")) && shown.contains(QStringLiteral("77"));
  }));
  // The save dialog answers with a path in a folder that does not exist
  // yet (the offscreen desktop dialog does not take a typed path here).
  const QString path = dir_.filePath(QStringLiteral("out/전체 구성원.xlsx"));
  // The shipped functions are kept and put back after use, since the dialogs are shared by the
  // process. The copy changes save alone.
  const tixo::platform::FileDialogs shipped = tixo::platform::fileDialogs();
  tixo::platform::FileDialogs answering = shipped;
  SaveAnswer::path = path;
  answering.save = [](QWidget*, QString asked, QString suggested) -> QCoro::Task<std::optional<QString>> {
    SaveAnswer::title = asked;
    SaveAnswer::suggested = suggested;
    co_return SaveAnswer::path;
  };
  tixo::platform::setFileDialogs(answering);
  QTest::mouseClick(bar()->downloadButton(), Qt::LeftButton);
  ASSERT_NE(bar()->downloadMenu(), nullptr);
  QMenu* menu = bar()->downloadMenu();
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[0]).center());
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !SaveAnswer::title.isEmpty(); }));
  EXPECT_EQ(SaveAnswer::title, QStringLiteral("전체 구성원 엑셀 파일로 저장하기"));
  EXPECT_EQ(SaveAnswer::suggested, QStringLiteral("전체 구성원.xlsx"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return QFile::exists(path); }));
  tixo::platform::setFileDialogs(shipped);
  EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));
  const QJsonObject book = readBack(path);
  EXPECT_EQ(book["sheets"].toArray(), QJsonArray{"전체 구성원"});
  EXPECT_EQ(book["active"].toString(), QStringLiteral("전체 구성원"));
  const QJsonArray rows = book["rows"].toArray();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].toArray(), (QJsonArray{"이름", "유형", "부서명", "업무", "과목", "학년", "반", "번호",
                                           "우리의 방", "등록일", "수정일"}));
  const QJsonArray kim = rows[1].toArray();
  EXPECT_EQ(kim[0].toString(), QStringLiteral("김하늘"));
  EXPECT_EQ(kim[2].toString(), QStringLiteral("교무부"));
  // The row holds room codes while the sheet shows room names, so the expected text is built with
  // the same function that the rules test checks on its own.
  EXPECT_EQ(kim[8].toString(), exportRoomNames(rowOf("77")->text(Field::room), state().adminRoomList));
  // Text is the one cell type in the book, so a spreadsheet program does not turn a number or date
  // column into something else.
  EXPECT_EQ(book["types"].toArray(), QJsonArray{"s"});
  const double widths[] = {18, 7, 15, 31, 11, 5, 3, 5, 36, 25, 25};
  const QJsonArray stored = book["widths"].toArray();
  ASSERT_EQ(stored.size(), 11);
  for (int i = 0; i < 11; ++i) EXPECT_NEAR(stored[i].toDouble(), storedWidth(widths[i]), 1e-6) << i;
}

TEST_F(BulkScreen, AnExportThatCannotBeWrittenSaysSo) {
  open();
  // The chosen folder is a file: the workbook cannot be written there.
  QFile blocker(dir_.filePath(QStringLiteral("blocker")));
  // An empty file takes the name that the path uses as a folder. The folder can then be neither
  // entered nor created, for any user, which a folder without write permission would not ensure.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const tixo::platform::FileDialogs shipped = tixo::platform::fileDialogs();
  tixo::platform::FileDialogs answering = shipped;
  SaveAnswer::path = dir_.filePath(QStringLiteral("blocker/전체 구성원.xlsx"));
  SaveAnswer::title.clear();
  answering.save = [](QWidget*, QString asked, QString suggested) -> QCoro::Task<std::optional<QString>> {
    SaveAnswer::title = asked;
    SaveAnswer::suggested = suggested;
    co_return SaveAnswer::path;
  };
  tixo::platform::setFileDialogs(answering);
  QTest::mouseClick(bar()->downloadButton(), Qt::LeftButton);
  ASSERT_NE(bar()->downloadMenu(), nullptr);
  QMenu* menu = bar()->downloadMenu();
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[0]).center());
  EXPECT_TRUE(tixo::test::waitUntil([&] {
    return tixo::test::showsText(view_->window(), QStringLiteral("엑셀 파일을 저장하지 못했습니다"));
  })) << "no notice of the failed export";
  tixo::platform::setFileDialogs(shipped);
  EXPECT_FALSE(QFile::exists(SaveAnswer::path));
}

TEST_F(BulkScreen, TheInviteCodeSheetWritesEveryCode) {
  open();
  // The sheet is built from this shared list, so clearing it first keeps codes of earlier tests
  // out. Three codes then make four rows with the header.
  QList<InviteCodePtr>& codes = tixo::models::model_invitecode::inviteCodeListResult();
  codes.clear();
  for (int i = 0; i < 3; ++i) {
    auto code = std::make_shared<InviteCode>();
    code->invitationname = QStringLiteral("학생%1").arg(i);
    code->invitationcode = QStringLiteral("CODE%1").arg(i);
    code->usergrade = QStringLiteral("2");
    code->insertdate = QStringLiteral("2026-03-02 09:00:00");
    codes << code;
  }
  state().openNewInviteCodesSheet();
  // The new sheet may be built later than the call that opens it. The table is taken from
  // currentSheetIndex, which must by then point at that sheet; the name is checked for that.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !state().rebuildPending(); }));
  const ExportTable table = exportTable(state(), state().currentSheetIndex);
  ASSERT_EQ(table.sheetName, QStringLiteral("신규 초대코드"));
  const QString path = dir_.filePath(QStringLiteral("codes.xlsx"));
  ASSERT_EQ(writeExportWorkbook(path, table), QString());
  const QJsonObject book = readBack(path);
  const QJsonArray rows = book["rows"].toArray();
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[0].toArray(), (QJsonArray{"이름", "과목", "학년", "반", "번호", "코드", "생성일"}));
  EXPECT_EQ(rows[3].toArray()[5].toString(), QStringLiteral("CODE2"));
  EXPECT_EQ(rows[3].toArray()[6].toString(), QStringLiteral("2026-03-02 09:00:00"));
  const double widths[] = {18, 11, 5, 3, 5, 25, 25};
  const QJsonArray stored = book["widths"].toArray();
  ASSERT_EQ(stored.size(), 7);
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(stored[i].toDouble(), storedWidth(widths[i]), 1e-6) << i;
}

TEST(ExportRules, EmptyValuesAreTextCellsToo) {
  QTemporaryDir dir;
  ExportTable table;
  table.sheetName = QStringLiteral("전체 구성원");
  table.header = {QStringLiteral("이름"), QStringLiteral("번호"), QStringLiteral("과목")};
  // A value that reads like the writer's own placeholder stays as it is.
  table.rows = {{QStringLiteral("김하늘"), QString(), QStringLiteral("07")},
                {QString(), QStringLiteral("tixo-empty-text"), QString()}};
  table.widths = {18, 5, 11};
  const QString path = dir.filePath(QStringLiteral("빈칸.xlsx"));
  ASSERT_EQ(writeExportWorkbook(path, table), QString());
  const QJsonObject book = readBack(path);
  const QJsonArray rows = book["rows"].toArray();
  ASSERT_EQ(rows.size(), 3);
  // Empty values come back as "" and not as null, which is what a missing cell would give. "07"
  // also keeps its zero because it is stored as text.
  EXPECT_EQ(rows[1].toArray(), (QJsonArray{"김하늘", "", "07"}));
  EXPECT_EQ(rows[2].toArray(), (QJsonArray{"", "tixo-empty-text", ""}));
  EXPECT_EQ(book["types"].toArray(), QJsonArray{"s"}) << "every cell, the empty ones too, is a text";
}

TEST(ExportRules, RoomNamesAndSheetNames) {
  auto room = [](const char* code, const char* name) {
    auto r = std::make_shared<RoomMain>();
    r->roomCode = QString::fromUtf8(code);
    r->roomName = QString::fromUtf8(name);
    return r;
  };
  const QList<RoomMainPtr> rooms{room("1", "A"), room("2", "B")};
  struct Case {
    const char* cell;
    const char* names;
  };
  // Codes are looked up in the order of the cell, not of the room list: in "2,9,1" 2 gives B, 9 is
  // unknown and dropped, 1 gives A, joined as "B ,A". Empty parts between commas are skipped, and
  // the separator has its blank before the comma.
  const Case cases[] = {{"1,2", "A ,B"}, {",1,2", "A ,B"},  {"9", ""},
                        {"", ""},        {"2,9,1", "B ,A"}, {",,1", "A"}};
  for (const Case& c : cases)
    EXPECT_EQ(exportRoomNames(QString::fromUtf8(c.cell), rooms), QString::fromUtf8(c.names)) << c.cell;
  EXPECT_EQ(exportSheetName(QStringLiteral("전체 구성원")), QStringLiteral("전체 구성원"));
  // Characters that a sheet name may not contain are replaced one by one: the slash and both
  // brackets become underscores. The blank stays.
  EXPECT_EQ(exportSheetName(QStringLiteral("1/2 [반]")), QStringLiteral("1_2 _반_"));
  // A sheet name may have at most 31 characters, so 40 are cut to the first 31.
  EXPECT_EQ(exportSheetName(QString(40, u'가')), QString(31, u'가'));
  EXPECT_EQ(exportSheetName(QString()), QStringLiteral("Sheet1"));
  // Apostrophes at the two ends are dropped, as the format does not allow a sheet name to begin or
  // end with one.
  EXPECT_EQ(exportSheetName(QStringLiteral("'방'")), QStringLiteral("방"));
}
