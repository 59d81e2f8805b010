// The box road walked end to end as its users do, in the shipped program
// against the real localservice with its demo school, every dialog, pad and
// file dialog the shipped one:
//
// The teacher logs in, taps the box button of her chat list's top bar and
// works in the box window that tap starts: "새로 만들기", "Load" with the
// handout's path typed into the file dialog, a text item and a second item
// made a signature item in its attribute card, "저장", the class room
// ticked in the receiver panel, "보내기" and "네" in the confirmation.
//
// The student, a client process of its own, logs in, opens the class room,
// taps the box's card in the room, types her name, signs on the pad and
// keeps it with its "저장", saves the answer for later ("임시저장") and then
// submits it ("제출하기").
//
// The teacher opens the box from her sent boxes, opens the student's answer
// from the receivers, and downloads it as a PDF, all answers as an archive
// and the data sheet as a spreadsheet, each through the save dialog with a
// path typed into it; once she cancels the dialog: nothing is written and
// the busy mark clears.
//
// The screens are saved at 390 and 1000 pixels wide into "screens/".

#include "two_clients_support.h"

#include "admin/main_frame.h"
#include "box/answer/box_answer_page_view.h"
#include "box/answer/box_input_item.h"
#include "box/answer/layout_box_response_view.h"
#include "box/answer/signature_panel.h"
#include "box/check/response_check_state.h"
#include "box/check/response_check_view.h"
#include "box/editor/box_edit_session.h"
#include "box/editor/view/attribute_box.h"
#include "box/editor/view/box_information_panels.h"
#include "box/editor/view/layout_box_edit_view.h"
#include "box/export/box_export_hooks.h"
#include "box/lists/box_card_widget.h"
#include "box/lists/box_rcv_card_widget.h"
#include "box/lists/layout_box_document_list_view.h"
#include "box/lists/layout_box_message_list_view.h"
#include "box/lists/layout_navigation_frame.h"
#include "box/lists/tixo_rtree_view.h"
#include "bubble/bubble_box.h"
#include "bubble/bubble_layout.h"
#include "chatlist/box_sub_window.h"
#include "chatlist/chat_list_view.h"
#include "chatroom/chat_room_list_view.h"
#include "chatroom/chat_room_state.h"
#include "chatroom/chat_room_view.h"
#include "foundation/debug_channels.h"
#include "foundation/folders.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/labels_locale.h"
#include "platform/connectivity.h"
#include "platform/device_info.h"
#include "platform/qt_translations.h"
#include "platform/system_launcher.h"
#include "platform/tray_fake.h"
#include "shell/app_wiring.h"
#include "shell/route_table.h"
#include "shell/system_tray.h"
#include "socket/veko_socketservice_provider.h"
#include "state/admin_central_provider.h"
#include "state/box_interface_provider.h"
#include "state/veko_interface_provider.h"
#include "support/demo_walk.h"
#include "support/dialogs.h"
#include "support/pointer.h"
#include "support/screen_check.h"
#include "support/screens.h"
#include "support/second_process.h"
#include "support/socket_service.h"
#include "support/test_connectivity.h"
#include "support/wait.h"
#include "widgets/group_home.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/shell_routes.h"
#include "widgets/veko_nav_bar.h"
#include "widgets/veko_tab_bar.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace two_clients;
using tixo::box::box_check::ContentTab;
namespace peer = tixo::test::peer;
using tixo::Json;

namespace {

const QString kTeacherEmail = QStringLiteral("teacher@demo.tixo");
const QString kStudentEmail = QStringLiteral("student@demo.tixo");
const QString kPassword = QStringLiteral("demo1234");
const QString kSchool = QStringLiteral("타익소 데모중학교");
const QString kClassRoom = QStringLiteral("2학년 3반");
const QString kStudentName = QStringLiteral("이서준");
const QString kHandout = QStringLiteral("체육대회 참가 신청서");
constexpr std::chrono::milliseconds kBound = 60s;
// From the student's "ready" to her submitted answer: the teacher's whole
// making and sending lies between.
constexpr std::chrono::milliseconds kWalkBound = 240s;

std::string utf8(const QString& text) { return text.toStdString(); }

QString screenDir() {
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
  QDir().mkpath(dir);
  return dir;
}

void saveWidths(QWidget* window, const QString& name, QList<int> widths = {390, 1000}) {
  tixo::test::saveAtWidths(window, QStringLiteral("box_road_") + name, widths);
}

// A one-page handout with two lines to fill, as a teacher's PDF.
bool writeHandout(const QString& path) {
  QPdfWriter pdf(path);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setResolution(72);
  QPainter p;
  if (!p.begin(&pdf)) return false;
  p.setFont(QFont(QStringLiteral("Noto Sans CJK KR"), 20));
  p.drawText(QRect(40, 40, 500, 60), Qt::AlignLeft, kHandout);
  p.drawRect(40, 140, 500, 40);
  p.drawRect(40, 220, 500, 90);
  return p.end();
}

// Types Korean text into a field as the input method hands it over.
void typeKorean(QWidget* field, const QString& text) {
  field->setFocus();
  QInputMethodEvent typing;
  typing.setCommitString(text);
  QApplication::sendEvent(field, &typing);
}

// The visible widget that shows exactly this text (a label of a tree row,
// a tab), or null.
QWidget* labelWithText(QWidget* root, const QString& text) {
  for (QLabel* label : root->findChildren<QLabel*>())
    if (label->isVisible() && label->text() == text) return label;
  return nullptr;
}

// The menu bar's button of the check screen with that label.
QWidget* checkMenuButton(QWidget* view, const QString& label) {
  for (QWidget* w : view->findChildren<QWidget*>())
    if (w->accessibleName() == label && w->isVisible()) return w;
  return nullptr;
}

// Clicks the menu bar's button with that label once the bar shows it (the
// screen builds its bar anew after every change).
bool pressCheckMenuButton(QWidget* view, const QString& label) {
  QWidget* button = nullptr;
  if (!tixo::test::waitUntil([&] { return (button = checkMenuButton(view, label)) != nullptr; }))
    return false;
  QTest::mouseClick(button, Qt::LeftButton);
  return true;
}

// Clicks the tab of that label in the screen's content tab bar.
bool tapContentTab(QWidget* view, const QString& label) {
  for (CustomTabBar* bar : view->findChildren<CustomTabBar*>()) {
    const qsizetype at = bar->labels().indexOf(label);
    if (at < 0 || !bar->isVisible()) continue;
    const QRectF rect = bar->tabRects().value(at);
    QTest::mouseClick(bar->strip(), Qt::LeftButton, {}, rect.center().toPoint());
    return true;
  }
  return false;
}

// Signs on the pad of the open signature dialog and keeps it with "저장".
void signOnThePad(QWidget* window, const QString& shotName) {
  ASSERT_TRUE(tixo::test::waitUntil([] {
    QDialog* front = tixo::test::frontDialog();
    return front && front->objectName() == QLatin1String("signature_dialog");
  }));
  auto* pad = tixo::test::frontDialog()->findChild<SignaturePad*>();
  ASSERT_NE(pad, nullptr);
  tixo::test::drawStroke(pad, {QPoint(30, 70), QPoint(120, 20), QPoint(220, 90), QPoint(380, 40)});
  ASSERT_FALSE(pad->isEmpty());
  if (window) saveWidths(window, shotName, {1000});
  ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("저장")));
  ASSERT_TRUE(tixo::test::waitForNoDialog());
}

// The shipped program's start in this process: wiring, routes, theme, a
// window with the navigator, the start screen.
struct ShippedProgram {
  std::unique_ptr<QStackedWidget> frame;
  std::unique_ptr<tixo::shell::StackNavigator> nav;

  void start(QSize size) {
    ASSERT_TRUE(tixo::test::walk::startShippedProgram(frame, nav, size));
    nav->push(tixo::routes::DesktopShellArgs{});
  }
  void stop() {
    tixo::platform::setSystemTrayFactory({});
    tixo::shell::setNavigator(nullptr);
    nav.reset();
    frame.reset();
  }
};

// --- the student's client ---

TEST(BoxRoadPeer, TheStudentAnswersTheBoxFromItsCardInTheClassRoom) {
  TIXO_PEER_CASE();
  DEBUGFLAG = true;
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
  qputenv("TIXO_PLATFORM", "linux");
  pointClientAt(quint16(peer::arg("api").get<int>()), quint16(peer::arg("socket").get<int>()));
  tixo::platform::FakeConnectivity connectivity{{tixo::platform::ConnectivityKind::ethernet}};
  tixo::platform::setConnectivity(&connectivity);
  tixo::platform::FakeDeviceInfo device;
  device.info.deviceId = QStringLiteral("walk-box-student");
  tixo::platform::setDeviceInfoPlugin(&device);
  VEKO_INTERFACE_INSTANCE().deviceInfoPlugin = &device;
  ShippedProgram program;
  program.start(QSize(1000, 820));
  tixo::shell::StackNavigator& nav = *program.nav;

  ASSERT_TRUE(tixo::test::walk::logInByEmail(nav, kStudentEmail, kPassword));
  ASSERT_TRUE(tixo::test::walk::openGroup(nav, kSchool));
  const tixo::test::walk::RoomRow row = tixo::test::walk::waitForRoomRow(nav, kClassRoom);
  ASSERT_GE(row.row, 0);
  ASSERT_TRUE(tixo::test::walk::openRoomRow(nav, row));
  auto* room = qobject_cast<tixo::chatroom::VekoChatInterface*>(nav.currentWidget());
  ASSERT_NE(room, nullptr);
  peer::report("ready", true);

  // The box line arrives in the room, drawn as her received card.
  const std::optional<Json> sent = peer::waitFor("sent", kWalkBound);
  ASSERT_TRUE(sent) << "the teacher sent nothing";
  const QString boxcode = QString::fromStdString(sent->value("boxcode", std::string()));
  VekoChatInterfaceState* state = room->state();
  tixo::chatroom::ChatMessageListView* list = room->list();
  ChatMessagePtr line;
  int at = -1;
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        for (int i = 0; i < std::min<int>(20, int(state->messages().size())); ++i) {
          const ChatMessagePtr& m = state->messages().at(i);
          if (m->extras().boxcode == boxcode && list->layoutOf(i).kind == tixo::bubble::ContentKind::box) {
            line = m;
            at = i;
          }
        }
        return line != nullptr;
      },
      kBound))
      << "the box line did not reach the room";
  list->jumpToIndex(at, 0.5);
  BoxRCVCardWidget* card = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        card = qobject_cast<BoxRCVCardWidget*>(list->boxCardHost()->cardOf(line.get()));
        return card && card->isVisible();
      },
      kBound));
  saveWidths(program.frame.get(), QStringLiteral("student_room"));

  // A tap on the card opens the fill-in screen.
  QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, card->rect().center());
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return qobject_cast<LayoutBoxResponseView*>(nav.currentWidget()) != nullptr; }, kBound))
      << nav.stackNames().join('|').toStdString();
  auto* fillIn = qobject_cast<LayoutBoxResponseView*>(nav.currentWidget());
  ASSERT_TRUE(tixo::test::waitUntil([&] { return fillIn->isOpened() && fillIn->hasDocument(); }, kBound));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return fillIn->pageView()->controls().size() == 2; }, kBound));

  // Her name typed, her signature on the pad.
  ASSERT_TRUE(fillIn->control(QStringLiteral("respond")));
  QTest::mouseClick(fillIn->control(QStringLiteral("respond")), Qt::LeftButton);
  ASSERT_TRUE(fillIn->responseEditMode());
  BoxInputItem_static* nameItem = nullptr;
  BoxInputItem_static* signItem = nullptr;
  for (BoxInputItem_static* c : fillIn->pageView()->controls()) {
    if (c->item()->type == QLatin1String("signature")) signItem = c;
    if (c->item()->type == QLatin1String("text")) nameItem = c;
  }
  ASSERT_TRUE(nameItem && signItem);
  QWidget* field = nameItem->lineField() ? static_cast<QWidget*>(nameItem->lineField())
                                         : static_cast<QWidget*>(nameItem->textField());
  ASSERT_NE(field, nullptr);
  QTest::mouseClick(nameItem, Qt::LeftButton);
  typeKorean(field, kStudentName);
  QTest::mouseClick(signItem, Qt::LeftButton);
  signOnThePad(program.frame.get(), QStringLiteral("student_signing"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return signItem->item()->value.is_string(); }));
  saveWidths(program.frame.get(), QStringLiteral("student_filled"));

  // Saved for later, then submitted, through the question's buttons.
  QAbstractButton* save = fillIn->control(QStringLiteral("save"));
  ASSERT_TRUE(save);
  QTest::mouseClick(save, Qt::LeftButton);
  const std::optional<tixo::test::SeenDialog> question = tixo::test::waitForDialog();
  ASSERT_TRUE(question);
  EXPECT_EQ(question->buttons,
            (QStringList{QStringLiteral("제출하기"), QStringLiteral("임시저장"), QStringLiteral("취소")}));
  saveWidths(program.frame.get(), QStringLiteral("student_question"));
  ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("임시저장")));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !fillIn->responseEditMode(); }, kBound));
  peer::report("saved", true);
  QTest::mouseClick(fillIn->control(QStringLiteral("respond")), Qt::LeftButton);
  ASSERT_TRUE(fillIn->responseEditMode());
  QTest::mouseClick(fillIn->control(QStringLiteral("save")), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("제출하기")));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !fillIn->responseEditMode(); }, kBound));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !fillIn->control(QStringLiteral("respond")); }, kBound))
      << "a submitted answer is not edited again";
  ASSERT_TRUE(tixo::test::waitForNoDialog());
  saveWidths(program.frame.get(), QStringLiteral("student_submitted"));
  peer::report("submitted", Json{{"name", utf8(kStudentName)}});
  EXPECT_TRUE(peer::waitFor("done", kWalkBound));
  program.stop();
  VEKO_SOCKETSERVICE_INSTANCE().dispose();
  tixo::platform::setDeviceInfoPlugin(nullptr);
  tixo::test::restoreTestConnectivity();
}

// --- the teacher's client ---

class BoxRoadWalk : public ::testing::Test {
 protected:
  // A screen that opens as the navigator's placeholder fails the walk.
  tixo::test::FailOnPlaceholder failOnPlaceholder_;

  void SetUp() override {
    DEBUGFLAG = true;
    tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
    qputenv("TIXO_PLATFORM", "linux");
    service_ = std::make_unique<DemoService>(data_.path() + QStringLiteral("/service"));
    ASSERT_TRUE(service_->started()) << service_->diagnostics();
    pointClientAt(*service_);
    tixo::platform::setConnectivity(&connectivity_);
    device_.info.deviceId = QStringLiteral("walk-box-teacher");
    tixo::platform::setDeviceInfoPlugin(&device_);
    VEKO_INTERFACE_INSTANCE().deviceInfoPlugin = &device_;
    // This machine has no application to open a saved file with.
    tixo::platform::setSystemLauncher(&launcher_);
    tixo::chatlist::box_sub_window::setSubWindows(&windows_);
  }
  void TearDown() override {
    window_.reset();
    program_.stop();
    tixo::chatlist::box_sub_window::setSubWindows(nullptr);
    EXPECT_TRUE(tixo::test::disposeSocketService());
    tixo::platform::setSystemLauncher(nullptr);
    tixo::platform::setDeviceInfoPlugin(nullptr);
    tixo::test::restoreTestConnectivity();
  }

  QTemporaryDir data_;
  std::unique_ptr<DemoService> service_;
  tixo::platform::FakeConnectivity connectivity_{{tixo::platform::ConnectivityKind::ethernet}};
  tixo::platform::FakeDeviceInfo device_;
  tixo::platform::FakeSystemLauncher launcher_;
  // What the chat list asks of the multi-window facility; the walk starts
  // the window's root from the argument the tap gave, as the sub window would.
  tixo::test::walk::RecordingSubWindows windows_;
  ShippedProgram program_;
  std::unique_ptr<QWidget> window_;
};

TEST_F(BoxRoadWalk, TheTeacherMakesAndSendsABoxTheStudentAnswersItAndTheTeacherExportsTheAnswers) {
  tixo::test::SecondProcess student(
      QStringLiteral("BoxRoadPeer.TheStudentAnswersTheBoxFromItsCardInTheClassRoom"));
  student.arg(QStringLiteral("api"), int(service_->apiPort()))
      .arg(QStringLiteral("socket"), int(service_->socketPort()));
  ASSERT_TRUE(student.start());

  // The teacher in her school's chat list; the box button starts the box
  // window.
  program_.start(QSize(1000, 820));
  tixo::shell::StackNavigator& nav = *program_.nav;
  ASSERT_TRUE(tixo::test::walk::logInByEmail(nav, kTeacherEmail, kPassword));
  ASSERT_TRUE(tixo::test::walk::openGroup(nav, kSchool));
  const tixo::test::walk::RoomRow classRow = tixo::test::walk::waitForRoomRow(nav, kClassRoom);
  ASSERT_GE(classRow.row, 0);
  QToolButton* boxButton = classRow.rooms->topBar()->button(QStringLiteral("nav_box_message"));
  ASSERT_NE(boxButton, nullptr);
  window_ = tixo::test::walk::startBoxWindow(windows_, boxButton, QSize(1200, 820), kBound);
  ASSERT_TRUE(window_ != nullptr);
  tixo::admin::MainFrame* root = tixo::test::walk::waitForBoxWindowLoad(window_.get(), kBound);
  ASSERT_NE(root, nullptr);
  auto* frame = qobject_cast<LayoutNavigationFrame*>(root->navigationFrame());
  ASSERT_NE(frame, nullptr);
  auto* documents = qobject_cast<LayoutBoxDocumentListView*>(frame->currentPage());
  ASSERT_NE(documents, nullptr);

  // A new box over the handout: "Load" and its path typed into the file
  // dialog.
  QTest::mouseClick(documents->createButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return documents->isEditing(); }));
  auto* editor = qobject_cast<LayoutBoxEditView*>(documents->coverView());
  ASSERT_NE(editor, nullptr);
  const QString handout = data_.filePath(QStringLiteral("체육대회.pdf"));
  ASSERT_TRUE(writeHandout(handout));
  QTest::mouseClick(editor->menuButton(QStringLiteral("load")), Qt::LeftButton);
  const std::optional<tixo::test::SeenDialog> picker = tixo::test::waitForDialog();
  ASSERT_TRUE(picker && picker->isFileDialog);
  // The file dialog is a window of its own.
  tixo::test::frontDialog()->grab().save(screenDir() + QStringLiteral("box_road_load_dialog.png"));
  ASSERT_TRUE(tixo::test::chooseInFileDialog(handout));
  BOX_INTERFACE_PROVIDER& boxes = BOX_INTERFACE_INSTANCE();
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return editor->session().hasPage() && editor->session().pdf().isOpen(); }, kBound))
      << "the picked PDF did not open";
  EXPECT_FALSE(editor->session().isBusy()) << "the picker's step cleared its busy mark";
  ASSERT_TRUE(boxes.boxDocument);
  const QString title = boxes.boxDocument->title;
  EXPECT_EQ(title, QStringLiteral("체육대회"));

  // A text item and a signature item.
  QTest::mouseClick(editor->menuButton(QStringLiteral("input_add")), Qt::LeftButton);
  QTest::mouseClick(editor->menuButton(QStringLiteral("input_add")), Qt::LeftButton);
  ASSERT_EQ(boxes.boxes.size(), 2);
  boxes.setPosition(0, QPointF(80, 280));
  boxes.setPosition(1, QPointF(80, 440));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return editor->attributeScreen()->cards().size() == 2; }));
  AttributeBox* second = editor->attributeScreen()->cards().at(1);
  QComboBox* type = second->typeSelector();
  type->setFocus();
  QTest::keyClicks(type, QStringLiteral("signature"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return boxes.boxes.at(1)->type == QLatin1String("signature"); }))
      << boxes.boxes.at(1)->type.toStdString();
  saveWidths(window_.get(), QStringLiteral("editor_items"), {1200});

  // Saved.
  QTest::mouseClick(editor->menuButton(QStringLiteral("save")), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return editor->session().isSaved(); }, kBound));

  // The class room ticked in the receiver panel, then sent with "네".
  QWidget* handle = nullptr;
  for (QWidget* w : editor->findChildren<QWidget*>())
    if (w->toolTip() == QStringLiteral("받는 사람 선택") && w->isVisible()) handle = w;
  ASSERT_NE(handle, nullptr);
  QTest::mouseClick(handle, Qt::LeftButton);
  ASSERT_TRUE(editor->isPanelOpen());
  QWidget* classLabel = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return (classLabel = labelWithText(editor->receiverPanel(), kClassRoom)) != nullptr; }, kBound));
  // The row's check box stands at the row's start.
  QWidget* classRowWidget = classLabel->parentWidget();
  QWidget* tick = nullptr;
  for (QWidget* w : classRowWidget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w->size() == QSize(28, 28)) tick = w;
  ASSERT_NE(tick, nullptr);
  QTest::mouseClick(tick, Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    return !ADMIN_CENTRAL_INSTANCE()
                .getCurrentBoxReciversObject(boxes.boxDocument->groupCode)
                .roomCodeList.isEmpty();
  }));
  saveWidths(window_.get(), QStringLiteral("receivers"), {1200});
  QTest::mouseClick(editor->menuButton(QStringLiteral("send")), Qt::LeftButton);
  const std::optional<tixo::test::SeenDialog> confirm = tixo::test::waitForDialog();
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->title, QStringLiteral("이렇게 전달됩니다. 보낼까요?"));
  EXPECT_TRUE(confirm->hasContent) << "the box card";
  saveWidths(window_.get(), QStringLiteral("send_confirm"), {1200});
  ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("네")));
  // The send ends with its notice.
  const std::optional<tixo::test::SeenDialog> sentNotice = tixo::test::waitForDialog(kBound);
  ASSERT_TRUE(sentNotice);
  EXPECT_TRUE(sentNotice->text.startsWith(QStringLiteral("박스메시지를 보냈습니다.")))
      << sentNotice->text.toStdString();
  ASSERT_TRUE(tixo::test::pressDialogButton(sentNotice->buttons.value(0)));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !editor->session().isSending(); }, kBound));
  const QString sentCode = boxes.boxDocument->boxCode;
  EXPECT_EQ(boxes.boxDocument->type, QStringLiteral("BOXMESSAGE"));

  // The student answers it from the room.
  ASSERT_TRUE(student.waitForResult(QStringLiteral("ready"), kWalkBound))
      << "the student's client did not get ready:\n"
      << student.output().toStdString();
  student.tell(QStringLiteral("sent"), Json{{"title", utf8(title)}, {"boxcode", utf8(sentCode)}});
  const std::optional<Json> submitted = student.waitForResult(QStringLiteral("submitted"), kWalkBound);
  ASSERT_TRUE(submitted) << "no answer from the student:\n" << student.output().toStdString();

  // The teacher's check screen of the box, from her sent boxes.
  editor->exitEditEnvironment();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !documents->isEditing(); }));
  QTest::mouseClick(frame->railButtons().at(1), Qt::LeftButton);
  auto* messages = qobject_cast<LayoutBoxMessageListView*>(frame->currentPage());
  ASSERT_NE(messages, nullptr);
  QWidget* sentCard = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        for (const QPointer<QWidget>& w : messages->sentCards())
          if (auto* c = qobject_cast<BoxCardWidget*>(w.data());
              c && c->box() && c->box()->boxCode == sentCode)
            sentCard = c;
        return sentCard != nullptr;
      },
      kBound));
  QTest::mouseDClick(sentCard, Qt::LeftButton);
  ASSERT_TRUE(messages->isCheckOpen());
  auto* check = qobject_cast<LayoutBoxResponseCheckView*>(messages->coverView());
  ASSERT_NE(check, nullptr);
  ResponseCheckState* s = check->state();
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        const BoxMainPtr box = s->boxMain();
        if (!box || !s->pdfDocument()) return false;
        for (const BoxUserResponsePtr& r : box->responseList)
          if (r->status == QLatin1String("DONE")) return true;
        return false;
      },
      kBound))
      << "the submitted answer did not reach the check screen";
  saveWidths(window_.get(), QStringLiteral("check_status"), {1200});

  // Her answer, opened from the receivers with a double tap on her tile.
  QWidget* studentTile = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return (studentTile = labelWithText(check, kStudentName)) != nullptr; }, kBound));
  QTest::mouseDClick(studentTile->parentWidget(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return s->selectedResponse && s->selectedResponse->status == QLatin1String("DONE"); }, kBound));
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return check->pageView() && !check->pageView()->items().isEmpty(); }, kBound));
  saveWidths(window_.get(), QStringLiteral("check_answer"), {1200});

  // The PDF of her answer, saved where the dialog is told.
  const QString picked = data_.path() + QStringLiteral("/picked");
  QDir().mkpath(picked);
  ASSERT_TRUE(pressCheckMenuButton(check, QStringLiteral("내려받기")));
  const std::optional<tixo::test::SeenDialog> pdfDialog = tixo::test::waitForDialog(kBound);
  ASSERT_TRUE(pdfDialog && pdfDialog->isFileDialog);
  EXPECT_EQ(pdfDialog->title, QStringLiteral("PDF 저장하기"));
  ASSERT_TRUE(tixo::test::chooseInFileDialog(picked + QStringLiteral("/answer.pdf")));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return QFileInfo::exists(picked + QStringLiteral("/answer.pdf")); },
                                    kBound));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !s->isExporting; }, kBound));
  {
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {picked + QStringLiteral("/answer.pdf"), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(page.contains(kStudentName)) << page.toStdString();
  }

  // The data sheet: once cancelled (nothing written, the busy mark gone),
  // then saved as a spreadsheet.
  ASSERT_TRUE(
      tapContentTab(check, s->contentTabLabels().value(s->contentTabs.indexOf(ContentTab::DataSheet))));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return s->selectedContentRole() == ContentTab::DataSheet; }));
  const QStringList documentsBefore = QDir(tixo::platform::documentsDir()).entryList(QDir::Files);
  ASSERT_TRUE(pressCheckMenuButton(check, QStringLiteral("내려받기")));
  const std::optional<tixo::test::SeenDialog> sheetDialog = tixo::test::waitForDialog(kBound);
  ASSERT_TRUE(sheetDialog && sheetDialog->isFileDialog);
  EXPECT_EQ(sheetDialog->title, QStringLiteral("엑셀로 저장하기"));
  EXPECT_TRUE(s->isExporting);
  tixo::test::frontDialog()->grab().save(screenDir() + QStringLiteral("box_road_sheet_dialog.png"));
  ASSERT_TRUE(tixo::test::cancelFileDialog());
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !s->isExporting; }, kBound)) << "the busy mark stayed";
  ASSERT_TRUE(
      tixo::test::waitUntil([&] { return !check->findChild<QWidget*>(QStringLiteral("box_check_busy")); }));
  EXPECT_EQ(QDir(tixo::platform::documentsDir()).entryList(QDir::Files), documentsBefore)
      << "a cancelled export writes nothing";
  EXPECT_TRUE(QDir(picked).entryList({QStringLiteral("*.xlsx")}, QDir::Files).isEmpty());
  ASSERT_TRUE(pressCheckMenuButton(check, QStringLiteral("내려받기")));
  ASSERT_TRUE(tixo::test::chooseInFileDialog(picked + QStringLiteral("/answers.xlsx")));
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return QFileInfo::exists(picked + QStringLiteral("/answers.xlsx")); }, kBound));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !s->isExporting; }, kBound));

  saveWidths(window_.get(), QStringLiteral("check_exported"), {1200});

  // Answers as an archive: her consent form, which three students answered,
  // from the response list with "전체" ticked.
  check->state()->exitEditEnvironment();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !messages->isCheckOpen(); }));
  QWidget* consentCard = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        for (const QPointer<QWidget>& w : messages->sentCards())
          if (auto* c = qobject_cast<BoxCardWidget*>(w.data());
              c && c->box() && c->box()->title == QStringLiteral("수련회 참가 동의서"))
            consentCard = c;
        return consentCard != nullptr;
      },
      kBound));
  QTest::mouseDClick(consentCard, Qt::LeftButton);
  ASSERT_TRUE(messages->isCheckOpen());
  auto* consent = qobject_cast<LayoutBoxResponseCheckView*>(messages->coverView());
  ASSERT_NE(consent, nullptr);
  ResponseCheckState* c = consent->state();
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        const BoxMainPtr box = c->boxMain();
        if (!box || !c->pdfDocument()) return false;
        return std::count_if(
                   box->responseList.cbegin(), box->responseList.cend(),
                   [](const BoxUserResponsePtr& r) { return r->status == QLatin1String("DONE"); }) == 3;
      },
      kBound));
  // In the box window the answers stand beside the receivers; elsewhere
  // the menu bar's "응답보기" leaves the status view.
  if (c->isStatusView) {
    ASSERT_TRUE(pressCheckMenuButton(consent, QStringLiteral("응답보기")));
    ASSERT_TRUE(tixo::test::waitUntil([&] { return !c->isStatusView; }));
  }
  ASSERT_TRUE(
      tapContentTab(consent, c->contentTabLabels().value(c->contentTabs.indexOf(ContentTab::ResponseList))));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return c->selectedContentRole() == ContentTab::ResponseList; }));
  QPushButton* all = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    for (TixoRTreeView* tree : consent->findChildren<TixoRTreeView*>())
      for (QPushButton* b : tree->findChildren<QPushButton*>())
        if (b->isVisible() && b->text() == getLocalizedLabel(QStringLiteral("all"))) all = b;
    return all != nullptr;
  }));
  QTest::mouseClick(all, Qt::LeftButton);
  ASSERT_TRUE(pressCheckMenuButton(consent, QStringLiteral("내려받기")));
  const std::optional<tixo::test::SeenDialog> zipDialog = tixo::test::waitForDialog(kBound);
  ASSERT_TRUE(zipDialog && zipDialog->isFileDialog);
  EXPECT_EQ(zipDialog->title, QStringLiteral("선택된 응답 저장하기"));
  ASSERT_TRUE(tixo::test::chooseInFileDialog(picked + QStringLiteral("/answers.zip")));
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return QFileInfo::exists(picked + QStringLiteral("/answers.zip")); }, kBound));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !c->isExporting; }, kBound));
  {
    // Each entry's name stands twice in the archive: in its own header and
    // in the directory at the end.
    QFile zip(picked + QStringLiteral("/answers.zip"));
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
    const QByteArray raw = zip.readAll();
    EXPECT_TRUE(raw.startsWith("PK"));
    EXPECT_EQ(raw.count(".pdf"), 6);
  }
  saveWidths(window_.get(), QStringLiteral("consent_exported"), {1200});

  student.tell(QStringLiteral("done"));
  EXPECT_TRUE(student.waitForFinished(kBound));
  EXPECT_TRUE(student.passed()) << student.output().toStdString();
}

}  // namespace
