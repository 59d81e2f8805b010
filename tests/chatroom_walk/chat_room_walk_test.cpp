// A newcomer's walk into a chat room through the real screens against the
// real localservice with its demo data and socket relay: log in, open the
// school and its class room from the public rooms, scroll back through the
// room's week of history to its welcome block and back down, answer a
// classmate's message by swiping its bubble, send the answer with Enter,
// drop a picture on the room, and leave the room for the list again. A
// second client (a student, in its own process, with the room open) sees
// the answer, with its parent, and the picture arrive. Each screen is saved
// at 390, 700 and 1000 pixels wide into "screens/".

#include "two_clients_support.h"

#include "accounts/email_login_page.h"
#include "accounts/signup_alerts.h"
#include "accounts/start_screen.h"
#include "api/http_helper.h"
#include "bubble/bubble_layout.h"
#include "chatlist/chat_list_view.h"
#include "chatlist/group_card.h"
#include "chatlist/group_list.h"
#include "chatroom/chat_room_list_view.h"
#include "chatroom/chat_room_state.h"
#include "chatroom/chat_room_view.h"
#include "chatroom/chat_room_view_bars.h"
#include "foundation/debug_channels.h"
#include "foundation/labels_locale.h"
#include "foundation/settings.h"
#include "models/model_group.h"
#include "models/model_room_main.h"
#include "models/model_room_structure.h"
#include "models/model_veko_chat_data.h"
#include "platform/connectivity.h"
#include "platform/device_info.h"
#include "platform/qt_translations.h"
#include "platform/tray_fake.h"
#include "shell/app_wiring.h"
#include "shell/group_home.h"
#include "shell/route_table.h"
#include "socket/veko_socketservice_provider.h"
#include "state/model_chat_message_pool.h"
#include "state/veko_interface_provider.h"
#include "support/demo_walk.h"
#include "support/dialogs.h"
#include "support/screen_check.h"
#include "support/screens.h"
#include "support/second_process.h"
#include "support/socket_service.h"
#include "support/test_connectivity.h"
#include "support/wait.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/veko_nav_bar.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace two_clients;
using namespace std::chrono_literals;
namespace peer = tixo::test::peer;
using tixo::Json;

// These strings must match the demo data exactly, since rooms, groups and members are looked up by
// them. kReplyText is also how both processes recognise the answer, so it must differ from every
// message already in the room's history.
const QString kTeacherEmail = QStringLiteral("teacher@demo.tixo");
const QString kTeacherPassword = QStringLiteral("demo1234");
const QString kClassRoom = QStringLiteral("2학년 3반");
const QString kSchool = QStringLiteral("타익소 데모중학교");
const QString kStudentName = QStringLiteral("이서준");
const QString kReplyText = QStringLiteral("좋은 질문이에요. 내일 수업 시간에 같이 봐요!");
// The longer bound covers waits that span several steps of the other process, such as the student
// waiting while the teacher scrolls through the whole history. kCrossingBound is for a single
// step.
constexpr std::chrono::milliseconds kPeerBound = 90s;
constexpr std::chrono::milliseconds kCrossingBound = tixo::test::kWaitBound;

std::string utf8(const QString& text) { return text.toStdString(); }
// A missing key or a value that is not a string gives an empty string, so a bad report from the
// other process shows up as a failed comparison and not as an exception.
QString textOf(const Json& map, const char* key) {
  const auto it = map.find(key);
  return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}
// A message can be in the list under such a code before it has its lasting one. Waits skip these,
// because codes are later compared between the two processes and, for the picture, as numbers.
bool isTemporary(const QString& code) { return code.startsWith(QStringLiteral("temporary_code_")); }

using tixo::test::walk::namesOf;

// Searches the chats already held in the shared interface state and asks the service for nothing,
// so it gives null until they have been loaded. The first chat with the name wins.
VekoChatDataPtr classRoom() {
  for (const VekoChatDataPtr& chat : VEKO_INTERFACE_INSTANCE().chatDataPublic)
    if (namesOf(chat).contains(kClassRoom)) return chat;
  return nullptr;
}

// --- the student's client ---

TEST(ChatRoomWalkPeer, StudentSeesTheAnswerAndThePictureArrive) {
  TIXO_PEER_CASE();
  // These keys are the ones the teacher's test passes with other.arg, and both sides must change
  // together. The ports travel as plain integers and are narrowed here.
  pointClientAt(quint16(peer::arg("api").get<int>()), quint16(peer::arg("socket").get<int>()));
  const QString school = peer::argText("school");
  const QString myCode = peer::argText("usercode");
  std::string error;
  SignedIn signedIn;
  const QString signInError =
      signInByCode(peer::argText("serviceData"), school, myCode, QStringLiteral("walk peer"), &signedIn);
  ASSERT_TRUE(signInError.isEmpty()) << signInError.toStdString();
  tixo::models::model_chat_message::UpdateChatMessagePoolOptions login;
  login.description = QStringLiteral("walk peer: login");
  ASSERT_TRUE(runStep(tixo::models::model_chat_message::updateChatMessagePool(myCode, login), &error))
      << error;
  ASSERT_TRUE(runStep(VEKO_SOCKETSERVICE_INSTANCE().sendInitialSignalToServer(school, QStringLiteral("peer")),
                      &error))
      << error;
  const VekoChatDataPtr chat = classRoom();
  ASSERT_TRUE(chat);
  VekoChatInterfaceState::Args args;
  args.chatData = chat;
  args.roomType = VEKOROOMTYPE::public_;
  auto room = std::make_unique<VekoChatInterfaceState>(std::move(args));
  room->initState();
  // Not waiting could also be true before initialisation has begun, so the count is needed as well
  // to show that a round has finished.
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return !room->isWaitingCompleteInit() && room->completeInitCount() > 0; }, kCrossingBound));
  // Sent only now, with the room open. The teacher holds back until this report, so her answer has
  // to reach this client as a live arrival.
  peer::report("ready");

  // The teacher's answer, with the message it answers, and then her picture.
  ChatMessagePtr answer;
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        for (const ChatMessagePtr& m : room->messages())
          if (m->message == kReplyText && !isTemporary(m->code)) answer = m;
        return answer != nullptr;
      },
      kPeerBound));
  // The code and the parent go back together so that the teacher's side can check that this is the
  // very message she sent and that it still points at the one it answers.
  peer::report("answer", Json{{"code", utf8(answer->code)}, {"parent", utf8(answer->extras().parent)}});
  ChatMessagePtr picture;
  // The history already contains pictures, so only one with a higher code than the answer counts
  // as new. The codes are compared as numbers because as text "99" would sort after "100".
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        for (const ChatMessagePtr& m : room->messages())
          if (!m->extras().attachedImages.empty() && !isTemporary(m->code) &&
              m->code.toLongLong() > answer->code.toLongLong())
            picture = m;
        return picture != nullptr;
      },
      kPeerBound));
  const tixo::Json& image = picture->extras().attachedImages.front();
  // Absent keys become empty strings, which leaves the verdict to the teacher's comparisons. The
  // key "infomation" is spelled as the message data has it.
  peer::report("picture",
               Json{{"code", utf8(picture->code)},
                    {"file", image.value("file", std::string())},
                    {"name", image.value("infomation", Json::object()).value("filename", std::string())}});
  // Keeps this client alive until the teacher has read both reports. It is an EXPECT so that a
  // timeout still reaches the two dispose calls below, the room going before the socket service it
  // uses.
  EXPECT_TRUE(peer::waitFor("done", kCrossingBound));
  room->dispose();
  VEKO_SOCKETSERVICE_INSTANCE().dispose();
}

// --- the teacher's walk ---

class ChatRoomWalk : public ::testing::Test {
 protected:
  // The service has to be running before the client is pointed at it, as its ports are known only
  // then. The connectivity and device fakes are handed over as plain pointers to members of this
  // fixture, so TearDown has to replace them before the fixture goes.
  void SetUp() override {
    DEBUGFLAG = true;
    // The test compares Korean interface text, such as the end of the reply bar's sender line, so
    // the language must not depend on the machine.
    tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
    qputenv("TIXO_PLATFORM", "linux");
    service_ = std::make_unique<DemoService>(data_.path());
    ASSERT_TRUE(service_->started()) << service_->diagnostics();
    pointClientAt(*service_);
    tixo::platform::setConnectivity(&connectivity_);
    device_.info.deviceId = QStringLiteral("walk-room");
    tixo::platform::setDeviceInfoPlugin(&device_);
    VEKO_INTERFACE_INSTANCE().deviceInfoPlugin = &device_;
  }
  // The global navigator pointer is cleared before the frame with its screens is deleted, so
  // nothing can reach a dead screen through it. The socket service is disposed only after the
  // screens are gone.
  void TearDown() override {
    tixo::platform::setSystemTrayFactory({});
    tixo::shell::setNavigator(nullptr);
    frame_.reset();
    EXPECT_TRUE(tixo::test::disposeSocketService());
    tixo::platform::setDeviceInfoPlugin(nullptr);
    tixo::test::restoreTestConnectivity();
  }

  // Gives null when the current screen is of another class, so callers check the result before
  // use.
  template <typename W>
  W* top() const {
    return qobject_cast<W*>(nav_->currentWidget());
  }
  // With an empty stack the index is -1, for which value() returns an empty string, so the answer
  // is false and nothing is read out of range.
  bool shows(const char* name) const {
    return nav_->stackNames().value(nav_->stackNames().size() - 1) == name;
  }
  void saveWidths(const QString& name) {
    tixo::test::saveAtWidths(frame_.get(), QStringLiteral("walk_room_") + name);
  }
  // Qt counts 120 units of angle for one notch of a common wheel, and a positive number turns it
  // away from the user, here towards older messages. The event is sent directly, so the widget has
  // handled it on return, though work it started may still be pending.
  void wheel(QWidget* w, int notches) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &event);
  }
  // The pointer travels in ten small moves, as a real drag does, and not in one jump. Multiplying
  // before dividing makes the last move land on the full distance: from x = 200 with distance 100
  // the moves go 190, 180 and so on to 100, where the button is released. A move reports no
  // changed button, only the left one as held.
  void dragLeft(QWidget* w, QPoint from, int distance) {
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
    constexpr int kSteps = 10;
    for (int i = 1; i <= kSteps; ++i) {
      const QPointF at(from.x() - distance * i / kSteps, from.y());
      QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
      QCoreApplication::sendEvent(w, &move);
    }
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, from - QPoint(distance, 0));
  }

  static constexpr int kWidth = 390;
  static constexpr int kHeight = 820;
  // Declared before the service so that it is destroyed after it: the directory holding the
  // service's data must not vanish while the service runs. The second process is given the same
  // path.
  QTemporaryDir data_;
  std::unique_ptr<DemoService> service_;
  tixo::platform::FakeConnectivity connectivity_{{tixo::platform::ConnectivityKind::ethernet}};
  tixo::platform::FakeDeviceInfo device_;
  std::unique_ptr<QStackedWidget> frame_;
  std::unique_ptr<tixo::shell::StackNavigator> nav_;
  // A screen that opens as the navigator's placeholder fails the walk.
  tixo::test::FailOnPlaceholder failOnPlaceholder_;
};

// The two processes keep in step through named reports. The teacher opens the room only after
// "ready", sends the answer and then the picture, reads "answer" and "picture" afterwards, and
// releases the student with "done". The order of the sends matters, because the student looks for
// the picture only once the answer has arrived.
TEST_F(ChatRoomWalk, TheTeacherReadsTheClassRoomAnswersAStudentAndSendsAPicture) {
  // The program's screens, as it starts them.
  ASSERT_TRUE(tixo::test::walk::startShippedProgram(frame_, nav_, QSize(kWidth, kHeight)));
  nav_->push(tixo::test::screenNamed(QStringLiteral("TixoForDesktop")));
  auto* shell = top<QWidget>();
  ASSERT_NE(shell, nullptr);
  ASSERT_TRUE(tixo::test::walk::logInByEmail(*nav_, kTeacherEmail, kTeacherPassword))
      << tixo::test::describe(tixo::test::frontDialog()).text.toStdString();

  // The student's client, signed in with the class room open (the member
  // list is asked for as the teacher the program has signed in).
  std::string error;
  // A separate login beside the one made through the screens, used just to find the codes the
  // second process needs.
  tixo::api::HttpHelper http;
  const auto login = runStep(http.loginUser(kTeacherEmail, kTeacherPassword), &error);
  ASSERT_TRUE(login && !login->isEmpty()) << error;
  const auto groups = runStep(http.getGroup(login->first()->userCode), &error);
  ASSERT_TRUE(groups && !groups->isEmpty()) << error;
  // Takes the first group to be the school, while the walk below opens the school by name. The
  // demo teacher's first group must therefore be that same school, or the student would sign in
  // elsewhere.
  const QString school = groups->first()->groupCode;
  const auto members = runStep(http.getGroupUsers(school, QStringLiteral("walk"), QString()), &error);
  ASSERT_TRUE(members) << error;
  const UserPtr student = memberNamed(*members, kStudentName);
  ASSERT_TRUE(student);
  // This must stay equal to the suite and case name of the student's test above; renaming one
  // means renaming the other.
  tixo::test::SecondProcess other(QStringLiteral("ChatRoomWalkPeer.StudentSeesTheAnswerAndThePictureArrive"));
  other.arg(QStringLiteral("api"), int(service_->apiPort()))
      .arg(QStringLiteral("serviceData"), utf8(data_.path()))
      .arg(QStringLiteral("socket"), int(service_->socketPort()))
      .arg(QStringLiteral("school"), utf8(school))
      .arg(QStringLiteral("usercode"), utf8(student->userCode));
  // Started early and awaited only at "ready", so the student signs in while the teacher is
  // opening the school.
  ASSERT_TRUE(other.start());

  // The school, then the class room in its public rooms.
  ASSERT_TRUE(tixo::test::walk::openGroup(*nav_, kSchool));
  const tixo::test::walk::RoomRow classRow = tixo::test::walk::waitForRoomRow(*nav_, kClassRoom);
  ASSERT_GE(classRow.row, 0) << "no class room in the school's rooms";
  ASSERT_TRUE(other.waitForResult(QStringLiteral("ready"), kPeerBound)) << other.output().toStdString();
  ASSERT_TRUE(tixo::test::walk::openRoomRow(*nav_, classRow)) << nav_->stackNames().join('|').toStdString();
  auto* room = top<tixo::chatroom::VekoChatInterface>();
  ASSERT_NE(room, nullptr) << "the room opened a placeholder";
  VekoChatInterfaceState* state = room->state();
  // Besides a finished initialisation this asks for a long history of at least 300 messages, so
  // the scroll back has real distance to cover.
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    return state->completeInitCount() > 0 && !state->isWaitingCompleteInit() &&
           state->messages().size() >= 300;
  })) << state->messages().size();
  tixo::chatroom::ChatMessageListView* list = room->list();
  // Index 0 is the newest message, and indexes grow towards older ones.
  EXPECT_EQ(list->visibleItems().first().index, 0) << "the room does not open on its newest messages";
  EXPECT_EQ(room->headerTitle(), kClassRoom);
  saveWidths(QStringLiteral("opened"));

  // Back through the week, a wheel notch at a time, to the welcome block.
  const int top = int(state->messages().size());
  // Messages hold indexes 0 to top - 1, and the row at top is the welcome block. The count is
  // taken once, so the index tests below rely on the list keeping its size during the scroll. From
  // here on the name also hides the fixture's top() helper.
  int notches = 0;
  bool sawPicture = false;
  // The limit turns a scroll that never arrives into a failed expectation below in place of an
  // endless loop.
  while (notches < 2000) {
    wheel(list->viewport(), 1);
    ++notches;
    // What the notches started (older pages asked for, rows laid out) runs
    // now and then, as between a user's turns of the wheel.
    if (notches % 10 == 0) tixo::test::processReadyEvents();
    // The welcome row has no message behind it, so the index test must come before layoutOf.
    for (const tixo::chatroom::ChatMessageListView::Visible& v : list->visibleItems())
      if (v.index < top && list->layoutOf(v.index).kind == tixo::bubble::ContentKind::image)
        sawPicture = true;
    // An empty rectangle means the welcome row is not placed yet. Half a pixel of slack absorbs
    // rounding: a top of -0.3 counts as reached, -12 does not.
    const QRectF welcome = list->rowRect(top);
    if (!welcome.isEmpty() && welcome.top() >= -0.5) break;
    if (notches == 60) {
      EXPECT_TRUE(tixo::test::waitUntil([&] { return room->scrollToBottomButton()->isVisible(); }));
      saveWidths(QStringLiteral("history"));
    }
  }
  EXPECT_LT(notches, 2000) << "the top of the room was not reached";
  EXPECT_TRUE(sawPicture) << "no picture line on the way";
  saveWidths(QStringLiteral("welcome"));
  QTest::mouseClick(room->scrollToBottomButton(), Qt::LeftButton);
  // The rows to answer are picked from what is visible next, so the list must have arrived first;
  // otherwise the chosen bubble would move away from under the pointer.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return list->isAtNewest(); }));

  // A classmate's newest text: swiped to the left, it is answered.
  ChatMessagePtr asked;
  int askedRow = -1;
  // Rows come newest first, and askedRow keeps the first hit. The edges are fractions of the
  // viewport: a row from 0.2 to 0.3 lies wholly inside, one from -0.1 to 0.2 is cut off and passed
  // over.
  for (const tixo::chatroom::ChatMessageListView::Visible& v : list->visibleItems()) {
    if (v.index >= top || askedRow >= 0) continue;
    const ChatMessagePtr m = state->messages().at(v.index);
    if (m->usercode == student->userCode && list->layoutOf(v.index).kind == tixo::bubble::ContentKind::text &&
        v.leadingEdge > 0 && v.trailingEdge < 1) {
      asked = m;
      askedRow = v.index;
    }
  }
  if (!asked) {
    // The student has not written lately: the newest line of any other member.
    for (const tixo::chatroom::ChatMessageListView::Visible& v : list->visibleItems()) {
      if (v.index >= top || askedRow >= 0) continue;
      const ChatMessagePtr m = state->messages().at(v.index);
      // Here the leading edge is not tested, so a row that touches or crosses it is accepted too.
      if (m->usercode != state->currentUser()->userCode &&
          list->layoutOf(v.index).kind == tixo::bubble::ContentKind::text && v.trailingEdge < 1) {
        asked = m;
        askedRow = v.index;
      }
    }
  }
  if (!asked) {
    // The newest lines are all boxes, pictures or own words: go back to the
    // newest text of another member.
    for (int i = 0; i < top && !asked; ++i) {
      const ChatMessagePtr m = state->messages().at(i);
      // Own and blank messages are dropped before any scrolling, which is the costly part of this
      // search.
      if (m->usercode == state->currentUser()->userCode || m->message.trimmed().isEmpty()) continue;
      ASSERT_TRUE(tixo::test::walk::scrollRowIntoView(list, i));
      // Having text is not enough: a message with words may still be laid out as another kind of
      // bubble, which the layout tells once the row is in view.
      if (list->layoutOf(i).kind != tixo::bubble::ContentKind::text) continue;
      asked = m;
      askedRow = i;
    }
  }
  ASSERT_TRUE(asked) << "no other member's text on screen";
  // Both the reference and the pointer below look into the list's own layout, so they are used at
  // once, before anything can lay the rows out again.
  const tixo::bubble::BubbleLayout& layout = list->layoutOf(askedRow);
  const tixo::bubble::Element* ground = nullptr;
  for (const tixo::bubble::Element& e : layout.elements)
    if (e.kind == tixo::bubble::ElementKind::ground) ground = &e;
  ASSERT_NE(ground, nullptr);
  // The element's rectangle is relative to its row, so the row's top is added to get a point in
  // the viewport: a centre of (120, 30) in a row starting at 400 gives (120, 430).
  const QPoint onBubble = (ground->rect.center() + QPointF(0, list->rowRect(askedRow).top())).toPoint();
  dragLeft(list->viewport(), onBubble, 100);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return room->replyStrip()->isVisible(); }));
  // Compares pointers, so the reply must target the same message object and not merely one with
  // equal text.
  EXPECT_EQ(state->replyTargetMessage(), asked);
  // Only the ending is checked because the member may be any of the three searches' finds. The
  // line for the user's own message reads differently, so this also shows that another member is
  // being answered.
  EXPECT_TRUE(room->replyStrip()->senderLine().endsWith(QStringLiteral(" 에게 답장하기.")));
  tixo::chatroom::ChatInputField* field = room->inputBar()->field();
  field->setFocus();
  // Each character is sent as the text of an unknown key, since Hangul has no key codes of its own
  // to press. One QChar per event is enough because every character in the reply fits in a single
  // UTF-16 unit.
  for (const QChar ch : kReplyText) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(field, &press);
  }
  saveWidths(QStringLiteral("replying"));
  QTest::keyClick(field, Qt::Key_Return);
  ChatMessagePtr sent;
  // A message that is still temporary or has failed does not count, so this passes only once the
  // send has been answered. Its code can then be compared with the student's report.
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        for (const ChatMessagePtr& m : state->messages())
          if (m->message == kReplyText && !isTemporary(m->code) && !m->isFailed) sent = m;
        return sent != nullptr;
      },
      kCrossingBound));
  EXPECT_EQ(sent->extras().parent, asked->code);
  // The send, once answered, ends the reply and empties the input.
  EXPECT_TRUE(tixo::test::waitUntil(
      [&] { return !room->replyStrip()->isVisible() && field->toPlainText().isEmpty(); }, kCrossingBound));

  // A picture dropped on the room.
  QTemporaryDir files;
  // The Hangul file name is part of the check: it has to come back unchanged in the student's
  // report after the upload.
  const QString picturePath = files.filePath(QStringLiteral("칠판.png"));
  {
    QImage board(480, 320, QImage::Format_RGB32);
    board.fill(QColor(38, 84, 60));
    QPainter p(&board);
    p.setPen(QPen(Qt::white, 8));
    p.drawText(QRect(0, 0, 480, 320), Qt::AlignCenter, QStringLiteral("2 + 3 = 5"));
    // The painter must let go of the image before it is saved, and it would otherwise stay active
    // until the end of the block.
    p.end();
    ASSERT_TRUE(board.save(picturePath));
  }
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(picturePath)});
  // Qt offers a drop only after a drag has entered, so both events are sent in that order.
  // sendEvent returns after delivery, which lets them share the one mime object on the stack.
  QDragEnterEvent enter(QPoint(150, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(room, &enter);
  QDropEvent drop(QPointF(150, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(room, &drop);
  ChatMessagePtr picture;
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        // Only index 0 is examined, so the picture must be the newest message. The layout check on
        // row 0 below depends on that.
        const ChatMessagePtr& newest = state->messages().first();
        if (!newest->extras().attachedImages.empty() && !isTemporary(newest->code) && !newest->isFailed)
          picture = newest;
        return picture != nullptr;
      },
      kCrossingBound));
  // Its bubble shows the picture once it has come back from the service.
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        const tixo::bubble::PictureSource::Picture p = room->pictures()->picture(
            QString::fromStdString(picture->extras().attachedImages.front().value("file", std::string())));
        return p.state == tixo::bubble::PictureSource::State::loaded;
      },
      kCrossingBound));
  EXPECT_EQ(list->layoutOf(0).kind, tixo::bubble::ContentKind::image);
  saveWidths(QStringLiteral("sent"));

  // The student saw both arrive.
  const auto answer = other.waitForResult(QStringLiteral("answer"), kCrossingBound);
  ASSERT_TRUE(answer) << other.output().toStdString();
  // Equal codes show that the student received this very message, not just one with the same
  // words.
  EXPECT_EQ(textOf(*answer, "code"), sent->code);
  EXPECT_EQ(textOf(*answer, "parent"), asked->code);
  const auto arrived = other.waitForResult(QStringLiteral("picture"), kCrossingBound);
  ASSERT_TRUE(arrived) << other.output().toStdString();
  EXPECT_EQ(textOf(*arrived, "code"), picture->code);
  EXPECT_EQ(textOf(*arrived, "name"), QStringLiteral("칠판.png"));
  // The student must get the service's image address, not the path of the teacher's local file.
  EXPECT_TRUE(textOf(*arrived, "file").contains(QStringLiteral("/getimage?")));
  // The student's process ends only after this word, and its own result is read once it has
  // finished.
  other.tell(QStringLiteral("done"));
  ASSERT_TRUE(other.waitForFinished(kCrossingBound));
  EXPECT_TRUE(other.passed()) << other.output().toStdString();

  // Out of the room by its header: the list again.
  VekoNavigationBar* header = room->header();
  ASSERT_NE(header, nullptr);
  QToolButton* leave = nullptr;
  // The header may name its way out in one of three ways; the first match in the header's own
  // order is clicked.
  for (const QString& name : header->buttonNames())
    if (!leave && (name == QLatin1String("nav_back") || name == QLatin1String("nav_close") ||
                   name == QLatin1String("nav_door")))
      leave = header->button(name);
  ASSERT_NE(leave, nullptr) << header->buttonNames().join(',').toStdString();
  // This closes the room, so the pointers taken from it (state, list, field, header) are not used
  // after the click.
  QTest::mouseClick(leave, Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("Veko_GroupHome"); }))
      << nav_->stackNames().join('|').toStdString();
}

}  // namespace
