// The school-record page walked against the real localservice with its demo
// school: the demo teacher opens the box window from the box button of her
// class room list's top bar, chooses "학교생활기록부" in the rail, opens her
// class's record, reads the notes under "학급 회의", presses the activity's
// "포트폴리오 참조하기" and closes the layer again. The second teacher's
// client, a process of its own signed in on the socket, stores a note for a
// student under that activity through the bulk call; the note appears under
// the activity in the teacher's open record without a reload. The pages are
// saved at 390 and 1000 pixels wide into "screens/" beside the test program.
// A second case checks that the box window's start-up alone leaves the
// record in the holders.

#include "two_clients_support.h"

#include "accounts/login_processing.h"
#include "admin/main_frame.h"
#include "api/http_helper.h"
#include "box/lists/box_card_widget.h"
#include "box/lists/layout_navigation_frame.h"
#include "box/portfolio/ai_analysis_modal.h"
#include "chatlist/box_sub_window.h"
#include "chatlist/chat_list_view.h"
#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "foundation/labels_locale.h"
#include "models/model_group.h"
#include "records/editor/edr_list_view.h"
#include "records/portfolio/portfolio_page_items.h"
#include "records/portfolio/portfolio_response_view.h"
#include "records/portfolio/ref_box_view.h"
#include "shell/app_wiring.h"
#include "socket/api_chat_drive.h"
#include "socket/veko_socketservice_provider.h"
#include "state/edr_providers.h"
#include "state/veko_interface_provider.h"
#include "support/box_window_walk.h"
#include "support/demo_walk.h"
#include "support/dialogs.h"
#include "support/fake_clock.h"
#include "support/screen_check.h"
#include "support/screens.h"
#include "support/second_process.h"
#include "support/service_credentials.h"
#include "support/sign_in.h"
#include "support/wait.h"
#include "widgets/edr_mode.h"
#include "widgets/edr_response_cards.h"
#include "widgets/navigator.h"
#include "widgets/veko_nav_bar.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace two_clients;
namespace peer = tixo::test::peer;
using tixo::Json;

namespace {

const QString kTeacherEmail = QStringLiteral("teacher@demo.tixo");
const QString kTeacherPassword = QStringLiteral("demo1234");
const QString kSecondTeacherName = QStringLiteral("박지훈");
const QString kStudentName = QStringLiteral("이서준");
const QString kRecordTitle = QStringLiteral("2학년 3반 학교생활기록부");
const QString kActivityTitle = QStringLiteral("학급 회의");
const QString kNewNote = QStringLiteral("과학 시간에 학급 회의 결과를 실험 계획으로 옮김.");

constexpr std::chrono::milliseconds kPeerReadyBound = 60s;
constexpr std::chrono::milliseconds kWalkBound = 150s;

std::string utf8(const QString& text) { return text.toStdString(); }

// --- the second teacher's client ---

// Signs in as the second teacher, goes online in the school, and when told
// stores one note through the bulk call for the open record (which
// announces it on the socket).
TEST(RecordWalkPeer, StoresANoteForTheOpenRecord) {
  TIXO_PEER_CASE();
  pointClientAt(quint16(peer::arg("api").get<int>()), quint16(peer::arg("socket").get<int>()));
  tixo::shell::wireApplicationServices();
  const QString school = peer::argText("school");
  const QString myCode = peer::argText("usercode");
  std::string error;
  // The second teacher's client, signed in with her own credential.
  ASSERT_FALSE(tixo::test::actAs(peer::argText("serviceData"), myCode).isEmpty());
  const auto account = std::make_shared<User>(
      User::Init{.groupCode = QStringLiteral("0"), .userCode = myCode, .userName = QString()});
  signInAccount(account);
  tixo::api::HttpHelper helper;
  const auto members =
      runStep(helper.getGroupUsers(school, QStringLiteral("record walk"), QString()), &error);
  ASSERT_TRUE(members) << error;
  UserPtr me;
  for (const UserPtr& m : *members)
    if (m && m->userCode == myCode) me = m;
  ASSERT_TRUE(me);
  const auto groups = runStep(helper.getGroup(myCode), &error);
  ASSERT_TRUE(groups && !groups->isEmpty()) << error;
  account->userName = me->userName;
  const QString loaded = signInAndLoad(me, account, *groups);
  ASSERT_TRUE(loaded.isEmpty()) << utf8(loaded);
  auto& service = VEKO_SOCKETSERVICE_INSTANCE();
  ASSERT_TRUE(runStep(service.sendInitialSignalToServer(school, QStringLiteral("record walk")), &error))
      << error;
  ASSERT_TRUE(tixo::test::waitUntil([] { return VEKO_SOCKETSERVICE_INSTANCE().isConnected(); }, kStepBound));
  peer::report("ready", true);

  const std::optional<Json> add = peer::waitFor("add", kWalkBound);
  ASSERT_TRUE(add);
  EDR_MAIN_INSTANCE().setCurrentEdrCode(QString::fromStdString((*add)["edrcode"].get<std::string>()));
  auto note = std::make_shared<EdrActivityContent>();
  note->activitycode = QString::fromStdString((*add)["activitycode"].get<std::string>());
  note->studentusercode = QString::fromStdString((*add)["student"].get<std::string>());
  note->writerusercode = myCode;
  note->content = kNewNote;
  note->displayorder = 0;
  note->insertdate = tixo::DateTime::now();
  note->modifydate = note->insertdate;
  ASSERT_TRUE(runStep(EDR_ACTIVITY_CONTENT_INSTANCE().addActivityContentBulk({note}), &error)) << error;
  peer::report("added", true);
  EXPECT_TRUE(peer::waitFor("done", kStepBound));
  VEKO_SOCKETSERVICE_INSTANCE().dispose();
}

// --- the teacher's client ---

class RecordWalk : public tixo::test::walk::BoxWindowWalk {
 protected:
  // The box window as the box button of the room list's top bar asks for
  // it, once its start-up load has ended; null on failure.
  tixo::admin::MainFrame* openBoxWindow(const GroupMainPtr& schoolGroup) {
    return BoxWindowWalk::openBoxWindow(schoolGroup, QSize(1000, 800));
  }

  void saveWidths(const QString& name) {
    tixo::test::saveAtWidths(window_.get(), QStringLiteral("record_walk_") + name, {390, 1000});
  }
};

// The activity's code by its title in the open record's outline.
QString activityCodeOf(EdrListView* view, const QString& title) {
  for (const tixo::records::editor::edr_editor::Row& r : view->editor()->rowModel()->rows())
    if (r.kind == tixo::records::editor::edr_editor::Row::Kind::activity && r.title == title) return r.code;
  return {};
}

TEST_F(RecordWalk, TheTeacherReadsHerClassRecordAndSeesTheSecondTeachersNoteArrive) {
  std::string error;
  tixo::api::HttpHelper helper;
  const QList<UserPtr> login = tixo::test::signInByEmail(kTeacherEmail, kTeacherPassword);
  ASSERT_FALSE(login.isEmpty());
  const UserPtr account = login.first();
  signInAccount(account);
  const auto groups = runStep(helper.getGroup(account->userCode), &error);
  ASSERT_TRUE(groups && !groups->isEmpty()) << error;
  const GroupMainPtr schoolGroup = groups->first();
  const QString school = schoolGroup->groupCode;
  const auto members =
      runStep(helper.getGroupUsers(school, QStringLiteral("record walk"), QString()), &error);
  ASSERT_TRUE(members) << error;
  const UserPtr second = memberNamed(*members, kSecondTeacherName);
  const UserPtr student = memberNamed(*members, kStudentName);
  ASSERT_TRUE(second && student);

  tixo::test::SecondProcess other(QStringLiteral("RecordWalkPeer.StoresANoteForTheOpenRecord"));
  other.arg(QStringLiteral("api"), int(service_->apiPort()))
      .arg(QStringLiteral("serviceData"), utf8(data_.path()))
      .arg(QStringLiteral("socket"), int(service_->socketPort()))
      .arg(QStringLiteral("school"), utf8(school))
      .arg(QStringLiteral("usercode"), utf8(second->userCode));
  ASSERT_TRUE(other.start());
  ASSERT_TRUE(other.waitForResult(QStringLiteral("ready"), kPeerReadyBound))
      << "the second teacher's client did not get ready:\n"
      << other.output().toStdString();

  ASSERT_TRUE(tixo::test::waitUntil([] { return VEKO_INTERFACE_INSTANCE().prefs != nullptr; }));
  ASSERT_TRUE(runStep(tixo::accounts::loginProcessing(account), &error)) << error;
  ASSERT_TRUE(VEKO_INTERFACE_INSTANCE().isLoginState());

  tixo::admin::MainFrame* root = openBoxWindow(schoolGroup);
  ASSERT_NE(root, nullptr);
  auto* frame = qobject_cast<LayoutNavigationFrame*>(root->navigationFrame());
  ASSERT_NE(frame, nullptr);

  // "학교생활기록부" in the rail.
  QToolButton* recordsButton = nullptr;
  for (QToolButton* b : frame->railButtons())
    if (b->accessibleName() == QStringLiteral("학교생활기록부")) recordsButton = b;
  ASSERT_NE(recordsButton, nullptr);
  QTest::mouseClick(recordsButton, Qt::LeftButton);
  auto* records = qobject_cast<EdrListView*>(frame->currentPage());
  ASSERT_NE(records, nullptr);

  // Her class's record, by a tap on its row.
  const auto recordRow = [&]() -> QListWidgetItem* {
    QListWidget* docs = records->documentList();
    for (int i = 0; i < docs->count(); ++i)
      if (docs->item(i)->data(Qt::AccessibleTextRole).toString() == kRecordTitle) return docs->item(i);
    return nullptr;
  };
  ASSERT_TRUE(tixo::test::waitUntil([&] { return recordRow() != nullptr; }));
  saveWidths(QStringLiteral("list"));
  QListWidgetItem* row = recordRow();
  ASSERT_NE(row, nullptr);
  QTest::mouseClick(records->documentList()->viewport(), Qt::LeftButton, {},
                    records->documentList()->visualItemRect(row).center());
  ASSERT_TRUE(records->isEditorShown());
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !records->isSyncing(); }));
  const QString activity = activityCodeOf(records, kActivityTitle);
  ASSERT_FALSE(activity.isEmpty());
  ASSERT_TRUE(EDR_MAIN_INSTANCE().currentEdrCode);
  const QString edrCode = *EDR_MAIN_INSTANCE().currentEdrCode;

  // The class's notes under the activity: one per student, the demo's own.
  const QStringList notes = records->editor()->notesOf(activity, student->userCode);
  ASSERT_EQ(notes.size(), 1);
  EXPECT_TRUE(notes.first().startsWith(student->userName + QStringLiteral(" 학생은 학급 회의에서")))
      << utf8(notes.first());
  saveWidths(QStringLiteral("editor"));

  // The activity's "포트폴리오 참조하기": the reference view over the record.
  const QRect button = records->editor()->portfolioButtonRect(activity);
  ASSERT_FALSE(button.isEmpty());
  QTest::mouseClick(records->editor()->viewport(), Qt::LeftButton, {}, button.center());
  ASSERT_NE(records->modeLayer(), nullptr);
  EXPECT_EQ(tixo::widgets::edr_mode::portfolioEditEnv().activityCode(), std::optional<QString>(activity));
  EXPECT_EQ(records->modeLayer()->geometry(), records->rect());
  using tixo::records::portfolio::BoxResponseViewForPortfolio;
  using tixo::records::portfolio::RefBoxView;
  auto* ref = qobject_cast<RefBoxView*>(records->modeLayer());
  if (!ref) ref = records->modeLayer()->findChild<RefBoxView*>();
  ASSERT_NE(ref, nullptr);
  EXPECT_TRUE(ref->isPasteMode());
  saveWidths(QStringLiteral("layer"));

  // Her consent form among her sent boxes.
  BoxCardWidget* consent = nullptr;
  for (BoxCardWidget* card : ref->boxCards())
    if (card->box() && card->box()->title == QStringLiteral("수련회 참가 동의서")) consent = card;
  ASSERT_NE(consent, nullptr);
  QTest::mouseClick(consent, Qt::LeftButton, {}, consent->rect().center());
  ASSERT_TRUE(tixo::test::waitUntil([&] { return ref->selectedBox() && !ref->responseList().isEmpty(); }));
  tixo::test::spinEventLoop();
  saveWidths(QStringLiteral("ref_box"));

  // The first student's answer opens as a portfolio page: her answers on
  // the form and the teacher's sketch over it.
  const BoxUserResponsePtr opened = ref->responseList().first();
  auto* responseCard =
      ref->findChild<ActivityContentsBoxUserWidget*>(QStringLiteral("ref_box_response_") + opened->userCode);
  ASSERT_NE(responseCard, nullptr);
  QTest::mouseClick(responseCard->findChild<QPushButton*>(QStringLiteral("view_response")), Qt::LeftButton);
  auto* portfolio = qobject_cast<BoxResponseViewForPortfolio*>(ref->openedView());
  ASSERT_NE(portfolio, nullptr);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return portfolio->isReady() && portfolio->pdfDocument(); }));
  bool answered = false;
  for (const MovableBoxDataPtr& item : portfolio->pageItems()->listedItems())
    if (item->value.is_string() && !item->value.get<std::string>().empty()) answered = true;
  EXPECT_TRUE(answered);
  auto* sketchToggle = portfolio->findChild<QPushButton*>(QStringLiteral("sketch_toggle"));
  ASSERT_NE(sketchToggle, nullptr);
  EXPECT_TRUE(sketchToggle->isVisible());
  EXPECT_FALSE(portfolio->sketchUrl().isEmpty());
  saveWidths(QStringLiteral("portfolio"));

  // "AI 내용 분석": the service composes a memo, which she saves.
  QTest::mouseClick(portfolio->findChild<QPushButton*>(QStringLiteral("ai_text")), Qt::LeftButton);
  tixo::records::AiAnalysisModal* modal = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        for (QDialog* d : tixo::test::openDialogs())
          if (auto* m = qobject_cast<tixo::records::AiAnalysisModal*>(d)) modal = m;
        return modal != nullptr;
      },
      60s));
  QTest::mouseClick(modal->generateButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return !modal->isGenerating() && !modal->memo()->toPlainText().trimmed().isEmpty(); }, 60s));
  const QString composed = modal->memo()->toPlainText();
  // The memo is composed from the answered form's own text (the demo's
  // first student's answer): its printed title, not a stand-in.
  EXPECT_TRUE(QString(composed).remove(u' ').contains(QStringLiteral("수련회참가동의서")))
      << composed.toStdString();
  // And her answers as the exported response prints them.
  EXPECT_TRUE(composed.contains(QStringLiteral("이서준 2024년 3월 5일"))) << composed.toStdString();
  QTest::mouseClick(modal->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return portfolio->inputBoxResponse()->tComment == composed; }));
  EXPECT_EQ(opened->tComment, composed);

  // Closed, and "붙이기" makes every listed memo a note of its student.
  QTest::mouseClick(portfolio->findChild<QPushButton*>(QStringLiteral("portfolio_close")), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return ref->openedView() == nullptr; }));
  QStringList memos;
  for (const BoxUserResponsePtr& r : ref->responseList())
    if (!r->tComment.isEmpty() && r->tComment != QLatin1String("null")) memos << r->userCode;
  ASSERT_FALSE(memos.isEmpty());
  QTest::mouseClick(ref->findChild<QPushButton*>(QStringLiteral("paste_all_end")), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !ref->isPasting() && !ref->selectedBox(); }));
  EXPECT_TRUE(records->editor()->notesOf(activity, opened->userCode).contains(composed))
      << records->editor()->notesOf(activity, opened->userCode).join('|').toStdString();
  auto* close = ref->findChild<QAbstractButton*>(QStringLiteral("ref_box_close"));
  ASSERT_NE(close, nullptr);
  QTest::mouseClick(close, Qt::LeftButton);
  EXPECT_EQ(records->modeLayer(), nullptr);
  EXPECT_FALSE(tixo::widgets::edr_mode::portfolioEditEnv().isPortfolioEditEnv());
  saveWidths(QStringLiteral("pasted"));

  // The second teacher's note arrives under the activity without a reload,
  // over this client's relay connection: it is up (a drop under load
  // reconnects it, and its presence names her again) before the note is
  // written.
  ASSERT_TRUE(tixo::test::waitUntil([] { return VEKO_SOCKETSERVICE_INSTANCE().isConnected(); }));
  other.tell(QStringLiteral("add"), Json{{"edrcode", utf8(edrCode)},
                                         {"activitycode", utf8(activity)},
                                         {"student", utf8(student->userCode)}});
  ASSERT_TRUE(other.waitForResult(QStringLiteral("added"), kWalkBound)) << other.output().toStdString();
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    return records->editor()->notesOf(activity, student->userCode).contains(kNewNote);
  })) << records->editor()->notesOf(activity, student->userCode).join('|').toStdString();
  EXPECT_EQ(records->editor()->notesOf(activity, student->userCode).last(), kNewNote);
  saveWidths(QStringLiteral("note_arrived"));
  other.tell(QStringLiteral("done"));
  EXPECT_TRUE(other.waitForFinished());
  EXPECT_TRUE(other.passed()) << other.output().toStdString();
}

// The box window's own start-up syncs the record documents: signed in the
// way the shipped login does, the teacher's box window holds her class's
// record once its logo is gone, before any record screen is opened, with
// the school as its group.
TEST_F(RecordWalk, TheBoxWindowHoldsTheDemoRecordAfterItsStartUp) {
  std::string error;
  tixo::api::HttpHelper helper;
  const QList<UserPtr> login = tixo::test::signInByEmail(kTeacherEmail, kTeacherPassword);
  ASSERT_FALSE(login.isEmpty());
  const UserPtr account = login.first();
  signInAccount(account);
  const auto groups = runStep(helper.getGroup(account->userCode), &error);
  ASSERT_TRUE(groups && !groups->isEmpty()) << error;
  const GroupMainPtr schoolGroup = groups->first();
  ASSERT_TRUE(tixo::test::waitUntil([] { return VEKO_INTERFACE_INSTANCE().prefs != nullptr; }));
  ASSERT_TRUE(runStep(tixo::accounts::loginProcessing(account), &error)) << error;
  ASSERT_TRUE(VEKO_INTERFACE_INSTANCE().isLoginState());
  // The main window's start-up leaves the records to the box window.
  EXPECT_TRUE(EDR_MAIN_INSTANCE().pool.isEmpty());

  tixo::admin::MainFrame* root = openBoxWindow(schoolGroup);
  ASSERT_NE(root, nullptr);
  QStringList titles;
  EdrMainPtr record;
  for (const EdrMainPtr& d : EDR_MAIN_INSTANCE().pool) {
    if (!d) continue;
    titles << d->title;
    if (d->title == kRecordTitle) record = d;
  }
  ASSERT_TRUE(record) << titles.join('|').toStdString();
  EXPECT_EQ(record->parentcode, schoolGroup->groupCode);
  EXPECT_EQ(EDR_MAIN_INSTANCE().find(record->no).get(), record.get());
  // No record screen was opened, so no document is the open one.
  EXPECT_FALSE(EDR_MAIN_INSTANCE().currentEdrCode);
}

}  // namespace
