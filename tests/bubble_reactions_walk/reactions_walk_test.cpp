// A newcomer's reactions in the class room through the real screens against
// the real localservice with its demo data and socket relay: the teacher
// logs in, opens the class room, right-clicks a classmate's message, gives
// it a heart from the menu's reactions row and sees the pill under the
// bubble; a student's client (its own process, with the room open) sees
// the heart arrive and answers with a thumbs-up, which arrives in the
// teacher's pill; the teacher opens the pill's sheet and takes the heart
// back, and the student sees it go. Each screen is saved at 390, 700 and
// 1000 pixels wide into "screens/".

#include "two_clients_support.h"

#include "accounts/email_login_page.h"
#include "accounts/signup_alerts.h"
#include "api/http_helper.h"
#include "bubble/bubble_actions.h"
#include "bubble/bubble_layout.h"
#include "bubble/bubble_reactions.h"
#include "bubble/bubble_reactions_sheet.h"
#include "chatlist/chat_list_view.h"
#include "chatlist/group_card.h"
#include "chatlist/group_list.h"
#include "chatroom/chat_room_list_view.h"
#include "chatroom/chat_room_state.h"
#include "chatroom/chat_room_view.h"
#include "foundation/debug_channels.h"
#include "foundation/labels_locale.h"
#include "models/model_room_main.h"
#include "models/model_veko_chat_data.h"
#include "platform/connectivity.h"
#include "platform/device_info.h"
#include "platform/qt_translations.h"
#include "platform/tray_fake.h"
#include "shell/app_wiring.h"
#include "shell/route_table.h"
#include "socket/veko_socketservice_provider.h"
#include "state/emotion_interface_provider.h"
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
#include "widgets/group_home.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace two_clients;
using namespace std::chrono_literals;
namespace peer = tixo::test::peer;
using tixo::Json;

// These texts are matched exactly against the demo data, so a change there must be repeated here;
// otherwise the login, classRoom() or memberNamed() finds nothing and the walk stops at an assert.
const QString kTeacherEmail = QStringLiteral("teacher@demo.tixo");
const QString kTeacherPassword = QStringLiteral("demo1234");
const QString kClassRoom = QStringLiteral("2학년 3반");
const QString kSchool = QStringLiteral("타익소 데모중학교");
const QString kStudentName = QStringLiteral("이서준");
const QString kThumbsUp = QStringLiteral("\U0001F44D");
// Longer than the crossing bound because these waits cover the other process's whole progress: its
// start, sign-in and room loading for "ready", and the teacher's steps on screen for "reacted" and
// "takenBack".
constexpr std::chrono::milliseconds kPeerBound = 90s;
// A reaction crossing over, and the other client's steps and end: the
// suite's default bound (a loaded machine only makes them slower).
constexpr std::chrono::milliseconds kCrossingBound = tixo::test::kWaitBound;

std::string utf8(const QString& text) { return text.toStdString(); }
// A missing key or a value that is not a string gives an empty string instead of throwing, so the
// caller's next check reports the problem.
QString textOf(const Json& map, const char* key) {
  const auto it = map.find(key);
  return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

using tixo::test::walk::namesOf;

// Searches the public rooms held by this process's own interface instance and returns the first
// match, or null. The student's case calls it after the sign-in and the pool update, and asserts
// on the result.
VekoChatDataPtr classRoom() {
  for (const VekoChatDataPtr& chat : VEKO_INTERFACE_INSTANCE().chatDataPublic)
    if (namesOf(chat).contains(kClassRoom)) return chat;
  return nullptr;
}

// The users of one symbol on the message, as the reaction holder has them.
QStringList usersOf(const QString& roomcode, const QString& msgcode, const QString& expression) {
  for (const EmotionGroup& g : EMOTION_INTERFACE_INSTANCE().getSummaryForMSG(roomcode, msgcode))
    if (g.expression == expression) return g.usercodes;
  return {};
}

// Starting from Json::array() matters for an empty list: it is then sent and compared as [], where
// a default Json would be null and unequal to it.
Json textList(const QStringList& texts) {
  Json list = Json::array();
  for (const QString& t : texts) list.push_back(utf8(t));
  return list;
}

// --- the student's client ---

TEST(ReactionWalkPeer, StudentSeesTheHeartAnswersAndSeesItTakenBack) {
  TIXO_PEER_CASE();
  // The ports are those of the service the teacher's case started, handed over as ints. Both
  // clients have to talk to that one service, so this comes before the sign-in.
  pointClientAt(quint16(peer::arg("api").get<int>()), quint16(peer::arg("socket").get<int>()));
  const QString school = peer::argText("school");
  const QString myCode = peer::argText("usercode");
  std::string error;
  // Installed before the initial socket signal is sent, so the reaction holder is in place before
  // the steps that let the teacher's heart arrive.
  EMOTION_INTERFACE_INSTANCE().install();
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
  // The room's state runs here without a widget around it, so the case calls initState() itself
  // and must pair it with dispose() at the end.
  auto room = std::make_unique<VekoChatInterfaceState>(std::move(args));
  room->initState();
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return !room->isWaitingCompleteInit() && room->completeInitCount() > 0; }, kCrossingBound));
  const QString roomcode = chat->getRoomInfo()->roomCode;
  // The teacher's case waits for this before it opens the room and reacts. Sent earlier, the heart
  // could be loaded with the room's first messages, and the case would no longer show that it
  // arrives live.
  peer::report("ready");

  // The teacher's heart arrives with the room's reaction task.
  const auto reacted = peer::waitFor("reacted", kPeerBound);
  ASSERT_TRUE(reacted);
  // The message is chosen while the teacher's walk runs, so its code can't be an argument at start
  // and comes with the report instead.
  const QString code = textOf(*reacted, "code");
  const QString teacher = textOf(*reacted, "teacher");
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return usersOf(roomcode, code, tixo::bubble::kHeart).contains(teacher); }, kCrossingBound))
      << "the teacher's heart did not arrive";
  // The whole user list goes back, not just a yes: the teacher's case compares it with a list of
  // one and so also notices a duplicate or a stranger.
  peer::report("seen", textList(usersOf(roomcode, code, tixo::bubble::kHeart)));

  // The answer: a thumbs-up on the same message, as the menu gives it.
  const int at = room->indexOfCode(code);
  ASSERT_GE(at, 0);
  // The index must be checked first, as at() needs a message that exists. Two results follow: the
  // assert shows that the step finished, while the value it returned is sent on and judged by the
  // teacher's case.
  const auto gave = runStep(tixo::bubble::addReaction(room->messages().at(at), kThumbsUp), &error);
  ASSERT_TRUE(gave) << error;
  peer::report("gave", *gave);

  // The teacher takes her heart back: it goes from this client too.
  ASSERT_TRUE(peer::waitFor("takenBack", kPeerBound));
  // The outcome is kept rather than asserted, so the report is sent either way and the teacher's
  // case gets a plain "gone": false instead of waiting out its bound. The thumbs-up users go along
  // to show that removing one symbol left the other alone.
  const bool gone = tixo::test::waitUntil(
      [&] { return !usersOf(roomcode, code, tixo::bubble::kHeart).contains(teacher); }, kCrossingBound);
  peer::report("gone", Json{{"gone", gone}, {"thumbs", textList(usersOf(roomcode, code, kThumbsUp))}});
  // Keeps this client connected until the teacher's case has read the last report. A non-fatal
  // check is used so that the room and the socket are still disposed of when the word never comes.
  EXPECT_TRUE(peer::waitFor("done", kCrossingBound));
  room->dispose();
  VEKO_SOCKETSERVICE_INSTANCE().dispose();
}

// --- the teacher's walk ---

class ReactionWalk : public ::testing::Test {
 protected:
  // The service starts first because pointClientAt() needs its ports. The connectivity and device
  // fakes are handed over by address, so they must live as long as the client may use them. If an
  // assert fails here, the test body is skipped but TearDown still runs, possibly with frame_
  // still null.
  void SetUp() override {
    DEBUGFLAG = true;
    tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
    qputenv("TIXO_PLATFORM", "linux");
    service_ = std::make_unique<DemoService>(data_.path());
    ASSERT_TRUE(service_->started()) << service_->diagnostics();
    pointClientAt(*service_);
    tixo::platform::setConnectivity(&connectivity_);
    device_.info.deviceId = QStringLiteral("walk-reactions");
    tixo::platform::setDeviceInfoPlugin(&device_);
    VEKO_INTERFACE_INSTANCE().deviceInfoPlugin = &device_;
  }
  // The sheet closes and the global navigator is cleared while the frame still exists; the socket
  // is disposed of while service_ is still running, since that member is destroyed only after this
  // method.
  void TearDown() override {
    if (tixo::bubble::ReactionSheet* sheet = tixo::bubble::ReactionSheet::current()) sheet->close();
    tixo::platform::setSystemTrayFactory({});
    tixo::shell::setNavigator(nullptr);
    frame_.reset();
    EXPECT_TRUE(tixo::test::disposeSocketService());
    tixo::platform::setDeviceInfoPlugin(nullptr);
    tixo::test::restoreTestConnectivity();
  }

  // Gives null when the screen on top is of another type, which the walk uses to check that the
  // class room really opened.
  template <typename W>
  W* top() const {
    return qobject_cast<W*>(nav_->currentWidget());
  }
  bool shows(const char* name) const {
    return nav_->stackNames().value(nav_->stackNames().size() - 1) == name;
  }
  static QString screensDir() {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
    QDir().mkpath(dir);
    return dir;
  }
  void saveWidths(const QString& name) {
    tixo::test::saveAtWidths(frame_.get(), QStringLiteral("walk_reactions_") + name);
  }
  // The result points into the given layout and is the first element of that kind, or null. Ask
  // again after anything that can lay the row out anew, as the walk does for the pill.
  static const tixo::bubble::Element* elementOf(const tixo::bubble::BubbleLayout& layout,
                                                tixo::bubble::ElementKind kind) {
    for (const tixo::bubble::Element& e : layout.elements)
      if (e.kind == kind) return &e;
    return nullptr;
  }

  static constexpr int kWidth = 390;
  static constexpr int kHeight = 820;
  // Declared before service_, so it is destroyed after it: the service is gone before its data
  // directory is removed. A fresh directory for each run also means that reactions from earlier
  // runs are not there.
  QTemporaryDir data_;
  std::unique_ptr<DemoService> service_;
  tixo::platform::FakeConnectivity connectivity_{{tixo::platform::ConnectivityKind::ethernet}};
  tixo::platform::FakeDeviceInfo device_;
  std::unique_ptr<QStackedWidget> frame_;
  std::unique_ptr<tixo::shell::StackNavigator> nav_;
  // A screen that opens as the navigator's placeholder fails the walk.
  tixo::test::FailOnPlaceholder failOnPlaceholder_;
};

TEST_F(ReactionWalk, TheTeacherGivesAHeartSeesTheAnswerArriveAndTakesItBack) {
  // The program's screens, as it starts them.
  ASSERT_TRUE(tixo::test::walk::startShippedProgram(frame_, nav_, QSize(kWidth, kHeight)));
  nav_->push(tixo::test::screenNamed(QStringLiteral("TixoForDesktop")));
  ASSERT_TRUE(tixo::test::walk::logInByEmail(*nav_, kTeacherEmail, kTeacherPassword))
      << tixo::test::describe(tixo::test::frontDialog()).text.toStdString();

  // The student's client, signed in with the class room open.
  std::string error;
  // The walk needs the codes of the teacher, the school and the student, so it asks the API
  // directly, apart from the login made on the screens.
  tixo::api::HttpHelper http;
  const auto login = runStep(http.loginUser(kTeacherEmail, kTeacherPassword), &error);
  ASSERT_TRUE(login && !login->isEmpty()) << error;
  const QString teacherCode = login->first()->userCode;
  const auto groups = runStep(http.getGroup(teacherCode), &error);
  ASSERT_TRUE(groups && !groups->isEmpty()) << error;
  // Taken by position, while openGroup() below looks for kSchool by name. The two must be the same
  // group, or the student is sought in another school than the one on screen.
  const QString school = groups->first()->groupCode;
  const auto members = runStep(http.getGroupUsers(school, QStringLiteral("walk"), QString()), &error);
  ASSERT_TRUE(members) << error;
  const UserPtr student = memberNamed(*members, kStudentName);
  ASSERT_TRUE(student);
  // The text has to match the suite and test name of the student's case above; rename them
  // together.
  tixo::test::SecondProcess other(
      QStringLiteral("ReactionWalkPeer.StudentSeesTheHeartAnswersAndSeesItTakenBack"));
  // Each key here is read under the same name by peer::arg() or peer::argText() in the student's
  // case, the ports as ints and the rest as UTF-8 text.
  other.arg(QStringLiteral("api"), int(service_->apiPort()))
      .arg(QStringLiteral("serviceData"), utf8(data_.path()))
      .arg(QStringLiteral("socket"), int(service_->socketPort()))
      .arg(QStringLiteral("school"), utf8(school))
      .arg(QStringLiteral("usercode"), utf8(student->userCode));
  // Started before the teacher moves through the screens, so that the two run side by side; the
  // wait for "ready" further down brings them together.
  ASSERT_TRUE(other.start());

  // The school, then the class room in its public rooms.
  ASSERT_TRUE(tixo::test::walk::openGroup(*nav_, kSchool));
  const tixo::test::walk::RoomRow classRow = tixo::test::walk::waitForRoomRow(*nav_, kClassRoom);
  ASSERT_GE(classRow.row, 0) << "no class room in the school's rooms";
  ASSERT_TRUE(other.waitForResult(QStringLiteral("ready"), kPeerBound)) << other.output().toStdString();
  ASSERT_TRUE(tixo::test::walk::openRoomRow(*nav_, classRow));
  auto* room = top<tixo::chatroom::VekoChatInterface>();
  ASSERT_NE(room, nullptr);
  VekoChatInterfaceState* state = room->state();
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return state->completeInitCount() > 0 && !state->isWaitingCompleteInit(); }));
  const QString roomcode = state->room()->roomCode;
  tixo::chatroom::ChatMessageListView* list = room->list();
  // The list shows its rows.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !list->visibleItems().isEmpty(); }));

  // A classmate's text on screen that nobody has reacted to.
  ChatMessagePtr chosen;
  const int count = int(state->messages().size());
  // No earlier reaction may exist, because later checks expect exactly one heart user and exactly
  // two symbols in the pill. The teacher's own messages and blank ones are left out too.
  auto unreacted = [&](const ChatMessagePtr& m) {
    return m->usercode != teacherCode && !m->message.trimmed().isEmpty() &&
           EMOTION_INTERFACE_INSTANCE().getSummaryForMSG(roomcode, m->code).isEmpty();
  };
  // Prefers a row already well inside the view. A row from 0.30 to 0.45 passes, while one from
  // 0.70 to 0.85 is skipped because its trailing edge reaches 0.8. Indexes from count upward have
  // no message and must not reach at(). Once a message is chosen, the remaining rows are skipped,
  // so the first match wins.
  for (const tixo::chatroom::ChatMessageListView::Visible& v : list->visibleItems()) {
    if (chosen || v.index >= count || v.leadingEdge <= 0.05 || v.trailingEdge >= 0.8) continue;
    const ChatMessagePtr m = state->messages().at(v.index);
    if (unreacted(m) && list->layoutOf(v.index).kind == tixo::bubble::ContentKind::text) chosen = m;
  }
  // Used only if nothing on screen fitted. The row is scrolled into view before its layout is
  // asked for the content kind, and the loop ends with the first text.
  for (int i = 0; i < count && !chosen; ++i) {
    const ChatMessagePtr m = state->messages().at(i);
    if (!unreacted(m)) continue;
    ASSERT_TRUE(tixo::test::walk::scrollRowIntoView(list, i, 0.4));
    if (list->layoutOf(i).kind == tixo::bubble::ContentKind::text) chosen = m;
  }
  ASSERT_TRUE(chosen) << "no classmate's text without reactions";
  // The row is looked up by message code at each use, since a message that arrives meanwhile may
  // change the index.
  auto rowOf = [&] { return state->indexOfCode(chosen->code); };
  const tixo::bubble::Element* ground = elementOf(list->layoutOf(rowOf()), tixo::bubble::ElementKind::ground);
  ASSERT_NE(ground, nullptr);
  // Element rects are relative to their row, so the row's top is added to get a viewport point: a
  // centre of (120, 40) in a row whose top is 300 gives (120, 340).
  const QPoint onBubble = (ground->rect.center() + QPointF(0, list->rowRect(rowOf()).top())).toPoint();

  // A right click opens the menu; its reactions row offers all six.
  QContextMenuEvent rightClick(QContextMenuEvent::Mouse, onBubble, list->viewport()->mapToGlobal(onBubble));
  QCoreApplication::sendEvent(list->viewport(), &rightClick);
  ASSERT_TRUE(tixo::test::waitUntil([] { return tixo::bubble::BubbleActionMenu::current() != nullptr; }));
  tixo::bubble::BubbleActionMenu* menu = tixo::bubble::BubbleActionMenu::current();
  EXPECT_EQ(menu->reactions().size(), 6);
  QStringList keys;
  for (const tixo::bubble::ActionMenuEntry& e : menu->entries()) keys << e.key;
  EXPECT_EQ(keys, (QStringList{"reply", "copy", "notification", "share"}))
      << "a classmate's message has no schedule entry";
  // For the picture alone: the menu fades in.
  tixo::test::runEventLoopFor(60ms);
  menu->grab().save(screensDir() + QStringLiteral("walk_reactions_menu.png"));
  QWidget* heart = nullptr;
  // The choices share one object name; the symbol is told apart by the accessible name.
  for (QWidget* w : menu->findChildren<QWidget*>(QStringLiteral("reaction_choice")))
    if (w->accessibleName() == tixo::bubble::kHeart) heart = w;
  ASSERT_NE(heart, nullptr);
  QTest::mouseClick(heart, Qt::LeftButton);
  // Checked without waiting, so the menu has to be closed by the time the click returns. The menu
  // and heart pointers are not to be used from here on.
  EXPECT_EQ(tixo::bubble::BubbleActionMenu::current(), nullptr) << "the menu stays open after the choice";
  QElapsedTimer sinceHeart;
  // Read again just before the take-back, which waits for more than 1500 ms, half a second beyond
  // the relay's window. If the student's answer already took 4000 ms, that wait ends at once.
  sinceHeart.start();

  // The heart is stored and the pill shows under the bubble.
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        // Equality rather than contains(): the teacher must be the only user and be listed once.
        // The second half checks that the stored reaction also reached the row's layout.
        return usersOf(roomcode, chosen->code, tixo::bubble::kHeart) == QStringList{teacherCode} &&
               elementOf(list->layoutOf(rowOf()), tixo::bubble::ElementKind::reactionPill) != nullptr;
      },
      kCrossingBound));
  saveWidths(QStringLiteral("given"));

  // The student sees it and answers with a thumbs-up, which arrives here.
  other.tell(QStringLiteral("reacted"), Json{{"code", utf8(chosen->code)}, {"teacher", utf8(teacherCode)}});
  const auto seen = other.waitForResult(QStringLiteral("seen"), kCrossingBound);
  ASSERT_TRUE(seen) << other.output().toStdString();
  EXPECT_EQ(*seen, textList({teacherCode}));
  const auto gave = other.waitForResult(QStringLiteral("gave"), kCrossingBound);
  ASSERT_TRUE(gave && gave->get<bool>()) << other.output().toStdString();
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return usersOf(roomcode, chosen->code, kThumbsUp).contains(student->userCode); }, kCrossingBound))
      << "the student's reaction did not arrive";
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        // Counts the texts whose centre lies inside the pill, so the message's own text in the
        // bubble is not counted. The heart alone gives 1, both symbols give 2, and a missing pill
        // leaves 0.
        int texts = 0;
        const tixo::bubble::BubbleLayout& layout = list->layoutOf(rowOf());
        const tixo::bubble::Element* pill = elementOf(layout, tixo::bubble::ElementKind::reactionPill);
        for (const tixo::bubble::Element& e : layout.elements)
          if (pill && e.kind == tixo::bubble::ElementKind::text && e.text &&
              pill->rect.contains(e.rect.center()))
            ++texts;
        return texts == 2;
      },
      kCrossingBound))
      << "the pill does not show both symbols";
  saveWidths(QStringLiteral("answered"));

  // The pill's sheet lists both; the teacher's own line takes the heart back.
  const tixo::bubble::Element* pill =
      elementOf(list->layoutOf(rowOf()), tixo::bubble::ElementKind::reactionPill);
  ASSERT_NE(pill, nullptr);
  const QPoint onPill = (pill->rect.center() + QPointF(0, list->rowRect(rowOf()).top())).toPoint();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, onPill);
  ASSERT_TRUE(tixo::test::waitUntil([] { return tixo::bubble::ReactionSheet::current() != nullptr; }));
  tixo::bubble::ReactionSheet* sheet = tixo::bubble::ReactionSheet::current();
  // Order counts in this comparison: the heart, given first, must come before the thumbs-up.
  EXPECT_EQ(sheet->sections(), (QStringList{tixo::bubble::kHeart, kThumbsUp}));
  EXPECT_EQ(sheet->cancelButton(kThumbsUp), nullptr) << "another member's line can be taken back";
  ASSERT_NE(sheet->cancelButton(tixo::bubble::kHeart), nullptr);
  saveWidths(QStringLiteral("sheet"));
  // The relay takes the same task text within a second for a resend: the
  // take-back's task must come later than that after the heart's.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return sinceHeart.elapsed() > 1500; }));
  QTest::mouseClick(sheet->cancelButton(tixo::bubble::kHeart), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        // Waits for the sheet to close as well as for the holder to drop the heart; the sheet
        // pointer is not used after this. Only then is the student told, so its wait covers just
        // the crossing.
        return tixo::bubble::ReactionSheet::current() == nullptr &&
               !usersOf(roomcode, chosen->code, tixo::bubble::kHeart).contains(teacherCode);
      },
      kCrossingBound));
  saveWidths(QStringLiteral("taken_back"));
  other.tell(QStringLiteral("takenBack"));
  const auto gone = other.waitForResult(QStringLiteral("gone"), kCrossingBound);
  ASSERT_TRUE(gone) << other.output().toStdString();
  // The defaults make an incomplete report fail: a missing "gone" reads as false, and a missing
  // "thumbs" becomes an empty array, which differs from the one expected user.
  EXPECT_TRUE(gone->value("gone", false)) << "the student still sees the heart";
  EXPECT_EQ(gone->value("thumbs", Json::array()), textList({student->userCode}));
  other.tell(QStringLiteral("done"));
  ASSERT_TRUE(other.waitForFinished(kCrossingBound));
  // Brings the student's own checks into this result, including non-fatal ones that no report
  // carried over.
  EXPECT_TRUE(other.passed()) << other.output().toStdString();
}

}  // namespace
