// The box window walked against the real localservice with its demo school:
// the demo teacher taps the box button of her class room list's top bar,
// the window's root (MainFrame) starts from the argument that tap gave the
// multi-window facility, loads and shows the navigation frame; the documents
// page lists her demo boxes; she creates a box from the document list, lays
// two fields over an uploaded PDF, saves it and sends it to the class room
// (the editor's own steps by their named operations), closes the editor and finds
// the box under "보낸 박스" of the messages page. The student's client, a
// process of its own signed in on the socket, sees the box line arrive in
// the class room and holds the box among its received boxes. Each page is
// saved at 390, 700 and 1000 pixels wide into "screens/" beside the test
// program.

#include "two_clients_support.h"

#include "accounts/login_processing.h"
#include "admin/main_frame.h"
#include "api/http_box_helper.h"
#include "api/http_helper.h"
#include "api/upload_files.h"
#include "box/check/response_check_view.h"
#include "box/editor/box_writes.h"
#include "box/editor/view/box_work_view.h"
#include "box/lists/box_card_widget.h"
#include "box/lists/layout_box_document_list_view.h"
#include "box/lists/layout_box_message_list_view.h"
#include "box/lists/layout_navigation_frame.h"
#include "chatlist/box_sub_window.h"
#include "chatlist/chat_list_view.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "foundation/labels_locale.h"
#include "models/model_chat_message.h"
#include "models/model_group.h"
#include "models/model_room_main.h"
#include "models/model_room_structure.h"
#include "models/model_veko_chat_data.h"
#include "shell/app_wiring.h"
#include "socket/api_chat_drive.h"
#include "socket/chat_send.h"
#include "socket/chat_send_guard.h"
#include "socket/socket_protocol.h"
#include "socket/veko_socketservice_provider.h"
#include "state/box_interface_provider.h"
#include "state/model_chat_message_pool.h"
#include "state/veko_interface_provider.h"
#include "support/box_window_walk.h"
#include "support/demo_walk.h"
#include "support/fake_clock.h"
#include "support/screen_check.h"
#include "support/screens.h"
#include "support/second_process.h"
#include "support/wait.h"
#include "widgets/navigator.h"
#include "widgets/veko_nav_bar.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace two_clients;
namespace peer = tixo::test::peer;
using tixo::Json;

namespace {

const QString kTeacherEmail = QStringLiteral("teacher@demo.tixo");
const QString kTeacherPassword = QStringLiteral("demo1234");
const QString kStudentName = QStringLiteral("이서준");
const QString kClassRoomName = QStringLiteral("2학년 3반");
const QString kBoxTitle = QStringLiteral("체육대회 참가 신청");

// The student's client signs in, loads and connects within this.
constexpr std::chrono::milliseconds kPeerReadyBound = 60s;
// The sub window's start-up load against the loopback service.
constexpr std::chrono::milliseconds kLoadBound = 60s;
// From the student's "ready" to the box line in its pool: the teacher's
// whole walk lies between, so this leaves room for a loaded machine.
constexpr std::chrono::milliseconds kWalkBound = 150s;

std::string utf8(const QString& text) { return text.toStdString(); }
QString textOf(const Json& map, const char* key) {
  const auto it = map.find(key);
  return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// --- the student's client ---

// Signs in as the student, loads its rooms and messages, goes online and
// reports the first box line that enters its pool after the login, then the
// received box of that line as the server lists it for the student.
TEST(BoxWalkPeer, ReportsTheBoxLineArriving) {
  TIXO_PEER_CASE();
  pointClientAt(quint16(peer::arg("api").get<int>()), quint16(peer::arg("socket").get<int>()));
  const QString school = peer::argText("school");
  const QString myCode = peer::argText("usercode");
  std::string error;
  SignedIn signedIn;
  const QString signInError =
      signInByCode(peer::argText("serviceData"), school, myCode, QStringLiteral("box walk"), &signedIn);
  ASSERT_TRUE(signInError.isEmpty()) << signInError.toStdString();

  tixo::models::model_chat_message::UpdateChatMessagePoolOptions login;
  login.description = QStringLiteral("box walk: login");
  ASSERT_TRUE(runStep(tixo::models::model_chat_message::updateChatMessagePool(myCode, login), &error))
      << error;
  QSet<QString> known;
  for (const ChatMessagePtr& m : VEKO_INTERFACE_INSTANCE().messagePool)
    if (m) known.insert(m->code);

  // As the chat list does: a chat word is answered with a pool sync.
  auto& service = VEKO_SOCKETSERVICE_INSTANCE();
  auto syncs = std::make_shared<int>(0);
  QObject::connect(&service, &VEKO_SOCKETSERVICE_PROVIDER::changed, &service, [myCode, syncs] {
    auto& s = VEKO_SOCKETSERVICE_INSTANCE();
    if (s.lastChatSignal.isEmpty()) return;
    s.lastChatSignal.clear();
    ++*syncs;
    tixo::detach(
        [](QString code) -> QCoro::Task<> {
          tixo::models::model_chat_message::UpdateChatMessagePoolOptions options;
          options.description = QStringLiteral("box walk: chat notice");
          try {
            auto syncing = tixo::models::model_chat_message::updateChatMessagePool(std::move(code), options);
            co_await syncing;
          } catch (const std::exception&) {
          }
        }(myCode),
        QStringLiteral("box walk sync"));
  });
  ASSERT_TRUE(runStep(service.sendInitialSignalToServer(school, QStringLiteral("box walk")), &error))
      << error;
  ASSERT_TRUE(tixo::test::waitUntil([] { return VEKO_SOCKETSERVICE_INSTANCE().isConnected(); }, kStepBound));
  peer::report("ready", true);

  ChatMessagePtr line;
  const bool arrived = tixo::test::waitUntil(
      [&] {
        for (const ChatMessagePtr& m : VEKO_INTERFACE_INSTANCE().messagePool)
          if (m && !known.contains(m->code) && m->extras().boxcode) line = m;
        return line != nullptr;
      },
      kWalkBound);
  ASSERT_TRUE(arrived) << "no box line arrived; chat notices answered: " << *syncs;
  const QString boxcode = *line->extras().boxcode;
  tixo::api::HttpBoxHelper boxes;
  const auto received = runStep(boxes.getReceivedBoxes(school, myCode, std::nullopt), &error);
  ASSERT_TRUE(received) << error;
  QString status;
  for (const BoxUserResponsePtr& r : *received)
    if (r && r->boxCode == boxcode) status = r->status;
  peer::report("line", Json{{"boxcode", utf8(boxcode)},
                            {"roomcode", utf8(line->roomcode)},
                            {"text", utf8(line->message)},
                            {"kind", utf8(line->type())},
                            {"usercode", utf8(line->usercode)},
                            {"received", utf8(status)}});
  EXPECT_TRUE(peer::waitFor("done", kStepBound));
  VEKO_SOCKETSERVICE_INSTANCE().dispose();
}

// --- the teacher's client ---

// A one-page PDF with a heading, as a teacher's handout.
bool writeHandout(const QString& path) {
  QPdfWriter pdf(path);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setResolution(72);
  QPainter p;
  if (!p.begin(&pdf)) return false;
  p.setFont(QFont(QStringLiteral("Noto Sans CJK KR"), 20));
  p.drawText(QRect(40, 40, 500, 60), Qt::AlignLeft, QStringLiteral("체육대회 참가 신청서"));
  p.drawRect(40, 140, 500, 40);
  p.drawRect(40, 200, 500, 40);
  return p.end();
}

class BoxWalk : public tixo::test::walk::BoxWindowWalk {
 protected:
  // The sub window at each width, saved.
  void saveWidths(const QString& name) {
    tixo::test::saveAtWidths(window_.get(), QStringLiteral("box_walk_") + name);
  }
};

QStringList titlesOf(const QList<BoxCardWidget*>& cards) {
  QStringList out;
  for (BoxCardWidget* c : cards)
    if (c && c->box()) out << c->box()->title;
  return out;
}

QStringList titlesOf(const QList<QPointer<QWidget>>& cards) {
  QStringList out;
  for (const QPointer<QWidget>& w : cards)
    if (auto* c = qobject_cast<BoxCardWidget*>(w.data()); c && c->box()) out << c->box()->title;
  return out;
}

TEST_F(BoxWalk, TheTeacherSendsABoxFromTheBoxWindowAndTheStudentsClientGetsIt) {
  std::string error;
  SignedIn signedIn;
  const QString signInError =
      logInByEmail(kTeacherEmail, kTeacherPassword, QStringLiteral("box walk"), &signedIn);
  ASSERT_TRUE(signInError.isEmpty()) << signInError.toStdString();
  const UserPtr account = signedIn.account;
  const GroupMainPtr schoolGroup = signedIn.groups.first();
  const QString school = schoolGroup->groupCode;
  const UserPtr teacher = signedIn.member;
  const UserPtr student = memberNamed(signedIn.members, kStudentName);
  ASSERT_TRUE(teacher && student);

  tixo::test::SecondProcess other(QStringLiteral("BoxWalkPeer.ReportsTheBoxLineArriving"));
  other.arg(QStringLiteral("api"), int(service_->apiPort()))
      .arg(QStringLiteral("serviceData"), utf8(data_.path()))
      .arg(QStringLiteral("socket"), int(service_->socketPort()))
      .arg(QStringLiteral("school"), utf8(school))
      .arg(QStringLiteral("usercode"), utf8(student->userCode));
  ASSERT_TRUE(other.start());
  ASSERT_TRUE(other.waitForResult(QStringLiteral("ready"), kPeerReadyBound))
      << "the student's client did not get ready:\n"
      << other.output().toStdString();

  // Her login as the app makes it: the local store then holds what the box
  // window's own start-up load reads.
  ASSERT_TRUE(tixo::test::waitUntil([] { return VEKO_INTERFACE_INSTANCE().prefs != nullptr; }));
  ASSERT_TRUE(runStep(tixo::accounts::loginProcessing(account), &error)) << error;
  ASSERT_TRUE(VEKO_INTERFACE_INSTANCE().isLoginState());
  ASSERT_TRUE(VEKO_INTERFACE_INSTANCE().userinfo);
  ASSERT_EQ(VEKO_INTERFACE_INSTANCE().userinfo->userCode, teacher->userCode);
  RoomMainPtr classRoom;
  for (const RoomMainPtr& r : *VEKO_INTERFACE_INSTANCE().roomStructure.publicRooms)
    if (r->roomName == kClassRoomName) classRoom = r;
  ASSERT_TRUE(classRoom);
  const VekoChatDataPtr classChat = chatDataOf(classRoom->roomCode);
  ASSERT_TRUE(classChat);

  // The box button of the room list's top bar asks for the box window; its
  // root starts as the sub window's start makes it, on its logo.
  tixo::admin::MainFrame* root = startBoxWindow(schoolGroup, QSize(1000, 800));
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->isShowingLogo());
  ASSERT_EQ(tixo::test::walk::waitForBoxWindowLoad(root, kLoadBound), root);
  EXPECT_EQ(VEKO_INTERFACE_INSTANCE().userinfo->userCode, teacher->userCode);
  EXPECT_EQ(VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo()->groupCode, school);
  EXPECT_EQ(root->handleMethodCall(QStringLiteral("any"), QStringLiteral("ping"), 1), QStringLiteral("pong"));
  auto* frame = qobject_cast<LayoutNavigationFrame*>(root->navigationFrame());
  ASSERT_NE(frame, nullptr);

  // The documents page lists her demo document, and the group's shared form.
  auto* documents = qobject_cast<LayoutBoxDocumentListView*>(frame->currentPage());
  ASSERT_NE(documents, nullptr);
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    return titlesOf(documents->cards(0)).contains(QStringLiteral("2학기 학부모 총회 안내 (초안)"));
  })) << titlesOf(documents->cards(0)).join('|').toStdString();
  EXPECT_TRUE(titlesOf(documents->cards(1)).contains(QStringLiteral("결석계")));
  saveWidths(QStringLiteral("documents"));
  // The frame the window starts with on a 1366 x 768 laptop (its panel
  // taking 32 px): the page is whole in it.
  {
    const QSize laptop = tixo::chatlist::box_sub_window::startFrame(QRect(0, 0, 1366, 736)).size();
    const QSize kept = window_->size();
    window_->resize(laptop);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return window_->size() == laptop && documents->width() > 0; }));
    tixo::test::processReadyEvents();
    EXPECT_TRUE(
        window_->grab().save(tixo::test::screensDir() + QStringLiteral("box_walk_documents_laptop.png")));
    EXPECT_TRUE(tixo::test::outsideTheWindow(window_.get()).isEmpty())
        << tixo::test::outsideTheWindow(window_.get()).join('\n').toStdString();
    window_->resize(kept);
    tixo::test::processReadyEvents();
  }

  // "새로 만들기": the editor opens over the list on a new empty box.
  QTest::mouseClick(documents->createButton(), Qt::LeftButton);
  ASSERT_TRUE(documents->isEditing());
  ASSERT_NE(documents->coverView(), nullptr);
  EXPECT_EQ(documents->coverView()->objectName(), QStringLiteral("LayoutBoxEditView"));
  BOX_INTERFACE_PROVIDER& editor = BOX_INTERFACE_INSTANCE();
  const BoxMainPtr box = editor.boxDocument;
  ASSERT_TRUE(box);
  EXPECT_EQ(box->userCode, teacher->userCode);
  EXPECT_TRUE(box->contents.isEmpty());
  saveWidths(QStringLiteral("editor_open"));

  // The editor's steps: the PDF as background, two fields, save, send.
  const QString pdf = data_.filePath(QStringLiteral("체육대회.pdf"));
  ASSERT_TRUE(writeHandout(pdf));
  const auto uploaded =
      runStep(tixo::api::dio_helper::uploadFiles({pdf}, QStringLiteral("box"), Json::array({Json::object()}),
                                                 QStringLiteral("DOCUMENT")),
              &error);
  ASSERT_TRUE(uploaded && uploaded->size() == 1) << error;
  const QString stored = textOf(uploaded->front(), "filename");
  ASSERT_FALSE(stored.isEmpty());
  BoxCanvasObject canvas;
  canvas.hashcode = stored.section(QLatin1Char('.'), 0, 0);
  canvas.filename = QStringLiteral("체육대회.pdf");
  canvas.extension = QStringLiteral(".pdf");
  canvas.filesize = QFileInfo(pdf).size();
  box->canvas = canvas;
  box->title = kBoxTitle;
  box->groupCode = school;
  editor.addBox(1);
  editor.addBox(1);
  box->contents.clear();
  for (const MovableBoxDataPtr& item : editor.boxes) box->contents << item->toJson();
  ASSERT_EQ(box->contents.size(), 2);
  const auto saved = runStep(tixo::box::model::model_box_main::saveBoxDocument(box), &error);
  ASSERT_TRUE(saved && *saved) << error;

  box->type = QStringLiteral("BOXMESSAGE");
  box->receivers.roomCodeList = {classRoom->roomCode};
  for (const QString& code : classRoom->memberCodes)
    if (code != teacher->userCode) box->receivers.userCodeList << code;
  ASSERT_TRUE(box->receivers.userCodeList.contains(student->userCode));
  // The send names the receivers the codes resolve to, as the editor's picker leaves them.
  ASSERT_FALSE(box->receivers.getTargetUserList().isEmpty());
  const auto sent = runStep(tixo::box::model::model_box_main::sendBoxMessage(box), &error);
  ASSERT_TRUE(sent && *sent) << error;
  const QString sentCode = textOf(**sent, "code");
  ASSERT_FALSE(sentCode.isEmpty()) << tixo::jsonText(**sent);
  // The box line in the class room, as the send step posts it.
  QObject context;
  const auto made = runStep(tixo::socket::api_chatDrive::gen_SimpleChatMessage(sentCode, kBoxTitle), &error);
  ASSERT_TRUE(made && *made) << error;
  tixo::socket::api_chatDrive::SendOptions options;
  options.chatMessage = *made;
  const auto posted =
      runStep(tixo::socket::api_chatDrive::apiTixoSendMessage(&context, teacher, classChat, options), &error);
  ASSERT_TRUE(posted && *posted) << error;
  EXPECT_FALSE((*posted)->isFailed);

  // The editor's Close leaves it; the list synchronises.
  auto* editView = qobject_cast<BoxWorkView*>(documents->coverView());
  ASSERT_NE(editView, nullptr);
  editView->exitEditEnvironment();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !documents->isEditing(); }));

  // The messages page lists it under "보낸 박스".
  ASSERT_GE(frame->railButtons().size(), 2);
  QTest::mouseClick(frame->railButtons().at(1), Qt::LeftButton);
  auto* messages = qobject_cast<LayoutBoxMessageListView*>(frame->currentPage());
  ASSERT_NE(messages, nullptr);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return titlesOf(messages->sentCards()).contains(kBoxTitle); }))
      << titlesOf(messages->sentCards()).join('|').toStdString();
  EXPECT_EQ(messages->sectionTitles().value(0), QStringLiteral("보낸 박스"));
  EXPECT_TRUE(titlesOf(messages->sentCards()).contains(QStringLiteral("학부모 상담 주간 참석 여부")));
  EXPECT_TRUE(messages->sectionTitles().contains(QStringLiteral("받은 박스")));
  saveWidths(QStringLiteral("messages"));

  // A double tap on the new card opens the check view over the list, with
  // the tab of the class room it went to and the one of its users.
  QWidget* sentCard = nullptr;
  for (const QPointer<QWidget>& w : messages->sentCards())
    if (auto* c = qobject_cast<BoxCardWidget*>(w.data()); c && c->box() && c->box()->title == kBoxTitle)
      sentCard = c;
  ASSERT_NE(sentCard, nullptr);
  QTest::mouseDClick(sentCard, Qt::LeftButton);
  ASSERT_TRUE(messages->isCheckOpen());
  EXPECT_EQ(messages->receiverTabs(), (QStringList{QStringLiteral("우리의 방"), QStringLiteral("친구")}));
  ASSERT_NE(messages->coverView(), nullptr);
  EXPECT_EQ(messages->coverView()->objectName(), QStringLiteral("LayoutBoxResponseCheckView"));
  saveWidths(QStringLiteral("check_open"));
  // Its menu bar's close.
  auto* check = qobject_cast<LayoutBoxResponseCheckView*>(messages->coverView());
  ASSERT_NE(check, nullptr);
  check->state()->exitEditEnvironment();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !messages->isCheckOpen(); }));
  EXPECT_TRUE(titlesOf(messages->sentCards()).contains(kBoxTitle));

  // The student's client saw the box line arrive and holds the box.
  const auto line = other.waitForResult(QStringLiteral("line"), kWalkBound);
  ASSERT_TRUE(line) << "no report from the student's client:\n" << other.output().toStdString();
  EXPECT_EQ(textOf(*line, "boxcode"), sentCode);
  EXPECT_EQ(textOf(*line, "roomcode"), classRoom->roomCode);
  EXPECT_EQ(textOf(*line, "text"), kBoxTitle);
  EXPECT_EQ(textOf(*line, "kind"), tixo::models::model_chat_message::kKindBoxMessage);
  EXPECT_EQ(textOf(*line, "usercode"), teacher->userCode);
  EXPECT_EQ(textOf(*line, "received"), QStringLiteral("UNREAD"));
  other.tell(QStringLiteral("done"));
  EXPECT_TRUE(other.waitForFinished(kStepBound));
}

}  // namespace
