// The demo teacher and her first student, each a client process of its
// own, with the class room open against one localservice: the teacher
// makes a message the room's notice and the student's open room pins it;
// the teacher then changes the room's colour and title on the settings
// page and plays the demo video from the room's video strip.

#include "two_clients_support.h"

#include "api/http_helper.h"
#include "chatroom/chat_room_state.h"
#include "chatroom/room_media_strips.h"
#include "chatroom/room_settings_page.h"
#include "domain/room_title.h"
#include "foundation/preferences_store.h"
#include "models/model_room_main.h"
#include "models/model_room_structure.h"
#include "profile/media_viewer.h"
#include "profile/profile_install.h"
#include "profile/video_player.h"
#include "socket/veko_socketservice_provider.h"
#include "state/model_chat_message_pool.h"
#include "state/veko_interface_provider.h"
#include "widgets/navigator.h"

#include "support/fake_clock.h"
#include "support/screens.h"
#include "support/second_process.h"
#include "support/wait.h"

#include <QMediaPlayer>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace two_clients;
namespace peer = tixo::test::peer;
using tixo::Json;
using tixo::api::HttpHelper;

namespace {

// These names and texts are compared character for character with the demo data. If the demo room
// were called anything else, classRoom() would return null and both tests would stop at their
// assertion on it.
const QString kTeacherEmail = QStringLiteral("teacher@demo.tixo");
const QString kTeacherPassword = QStringLiteral("demo1234");
const QString kStudentName = QStringLiteral("이서준");
const QString kClassRoom = QStringLiteral("2학년 3반");
// Bounds the teacher's wait for "ready", which spans the second process's start, its sign-in, the
// pool sync and the opening of the room. It is kept apart from the bound for one step between
// running clients.
constexpr std::chrono::milliseconds kPeerBound = 90s;
constexpr std::chrono::milliseconds kCrossingBound = tixo::test::kWaitBound;

std::string utf8(const QString& text) { return text.toStdString(); }
// An absent key or a value that is not a string gives an empty QString. Calling get<std::string>()
// on a number would throw instead of letting the comparison fail with both values printed.
QString textOf(const Json& map, const char* key) {
  const auto it = map.find(key);
  return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Returns the error text, or an empty string on success, so callers compare with QString() and a
// failed assertion prints the reason.
QString syncPool(const QString& usercode) {
  std::string error;
  tixo::models::model_chat_message::UpdateChatMessagePoolOptions login;
  login.description = QStringLiteral("notice walk: login");
  if (!runStep(tixo::models::model_chat_message::updateChatMessagePool(usercode, login), &error))
    return QString::fromStdString(error);
  return QString();
}

// Reads the room structure that signing in has filled, so it belongs after the sign-in. It matches
// the whole name, which is why the teacher's test fetches the room before renaming it and keeps
// the pointer from then on.
VekoChatDataPtr classRoom() {
  for (const RoomMainPtr& r : *VEKO_INTERFACE_INSTANCE().roomStructure.publicRooms)
    if (r->roomName == kClassRoom) return chatDataOf(r->roomCode);
  return nullptr;
}

// Hands back a room state the caller owns and must dispose() before letting go. When the bound
// passes, the room is returned as it stands, so callers check what they need from it.
std::unique_ptr<VekoChatInterfaceState> openRoom(const VekoChatDataPtr& chat) {
  VekoChatInterfaceState::Args args;
  args.chatData = chat;
  args.roomType = VEKOROOMTYPE::public_;
  auto room = std::make_unique<VekoChatInterfaceState>(std::move(args));
  room->initState();
  // The count is tested along with the flag so that a room which is not waiting, but has not
  // completed an init either, does not pass for a loaded one.
  tixo::test::waitUntil([&] { return !room->isWaitingCompleteInit() && room->completeInitCount() > 0; },
                        kCrossingBound);
  return room;
}

// The first test says the step produced a result, the second that the result holds a store. Both
// tests call this before signing in.
bool loadPreferences() {
  std::string error;
  const auto store = runStep(tixo::PreferencesStore::getInstance(), &error);
  return store && *store;
}

// --- the student's client ---

TEST(NoticeWalkPeer, StudentSeesThePinnedNotice) {
  TIXO_PEER_CASE();
  // The client is pointed at the service the teacher's process started, and none is started here.
  // The argument names must match those chained onto SecondProcess in the teacher's test.
  pointClientAt(quint16(peer::arg("api").get<int>()), quint16(peer::arg("socket").get<int>()));
  ASSERT_TRUE(loadPreferences());
  const QString school = peer::argText("school");
  const QString myCode = peer::argText("usercode");
  std::string error;
  SignedIn signedIn;
  const QString signInError =
      signInByCode(peer::argText("serviceData"), school, myCode, QStringLiteral("notice walk"), &signedIn);
  ASSERT_TRUE(signInError.isEmpty()) << signInError.toStdString();
  ASSERT_EQ(syncPool(myCode), QString());
  // The socket comes up before "ready" is reported, so the teacher does not set the notice while
  // this client is not yet connected.
  ASSERT_TRUE(runStep(VEKO_SOCKETSERVICE_INSTANCE().sendInitialSignalToServer(school, QStringLiteral("peer")),
                      &error))
      << error;
  const VekoChatDataPtr chat = classRoom();
  ASSERT_TRUE(chat);
  std::unique_ptr<VekoChatInterfaceState> room = openRoom(chat);
  peer::report("ready");

  // The teacher's notice arrives as a task and the open room pins it.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return room->noticeBanner().has_value(); }, kCrossingBound))
      << "no pinned notice in the student's room";
  // The assertion above has returned if there is no banner, so the optional can be dereferenced
  // here. The teacher's test reads these three keys by the same names.
  peer::report("pinned", Json{{"articlecode", utf8(room->noticeBanner()->articlecode)},
                              {"text", utf8(room->noticeBanner()->description)},
                              {"shown", room->showsNoticeBanner(QSize(390, 800))}});
  // Keeps this client alive until the teacher has finished. It is an EXPECT, so a missing "done"
  // is recorded and the room and socket are still disposed.
  EXPECT_TRUE(peer::waitFor("done", kCrossingBound));
  room->dispose();
  VEKO_SOCKETSERVICE_INSTANCE().dispose();
}

// --- the teacher's client ---

class NoticeWalk : public ::testing::Test {
 protected:
  // The service must run before the client is pointed at it, as its ports are known only then. A
  // fatal failure here skips the test body, but TearDown still runs.
  void SetUp() override {
    service_ = std::make_unique<DemoService>(data_.path());
    ASSERT_TRUE(service_->started()) << service_->diagnostics();
    pointClientAt(*service_);
    ASSERT_TRUE(loadPreferences());
  }
  // The navigator installed by the test is a local of its body and is gone by now, so the global
  // pointer is cleared. The final spin handles queued events while the service is still up.
  void TearDown() override {
    // Null when the walk stopped before it opened the room.
    if (room_) room_->dispose();
    room_.reset();
    tixo::shell::setNavigator(nullptr);
    VEKO_SOCKETSERVICE_INSTANCE().dispose();
    tixo::test::spinEventLoop();
  }

  // Members are destroyed in reverse order: the room first, then the service, and last the
  // directory that holds the service's data.
  QTemporaryDir data_;
  std::unique_ptr<DemoService> service_;
  std::unique_ptr<VekoChatInterfaceState> room_;
};

TEST_F(NoticeWalk, ATeachersNoticeIsPinnedForTheStudentAndTheRoomChangesAndPlays) {
  std::string error;
  SignedIn signedIn;
  const QString signInError =
      logInByEmail(kTeacherEmail, kTeacherPassword, QStringLiteral("notice walk"), &signedIn);
  ASSERT_TRUE(signInError.isEmpty()) << signInError.toStdString();
  const UserPtr account = signedIn.account;
  const QString school = signedIn.groups.first()->groupCode;
  const UserPtr teacher = signedIn.member;
  const UserPtr student = memberNamed(signedIn.members, kStudentName);
  ASSERT_TRUE(teacher && student);

  // The text must equal the suite and case name of the student's test above; renaming that test
  // means changing it here as well.
  tixo::test::SecondProcess other(QStringLiteral("NoticeWalkPeer.StudentSeesThePinnedNotice"));
  other.arg(QStringLiteral("api"), int(service_->apiPort()))
      .arg(QStringLiteral("serviceData"), utf8(data_.path()))
      .arg(QStringLiteral("socket"), int(service_->socketPort()))
      .arg(QStringLiteral("school"), utf8(school))
      .arg(QStringLiteral("usercode"), utf8(student->userCode));
  // Started before the teacher signs in, so both clients get ready side by side and the walk waits
  // for the other one only once.
  ASSERT_TRUE(other.start());

  ASSERT_EQ(signInAndLoad(teacher, account, signedIn.groups), QString());
  ASSERT_EQ(syncPool(teacher->userCode), QString());
  ASSERT_TRUE(runStep(VEKO_SOCKETSERVICE_INSTANCE().sendInitialSignalToServer(school, QStringLiteral("walk")),
                      &error))
      << error;
  const VekoChatDataPtr chat = classRoom();
  ASSERT_TRUE(chat);
  room_ = openRoom(chat);
  ASSERT_FALSE(room_->messages().isEmpty());
  ASSERT_TRUE(other.waitForResult(QStringLiteral("ready"), kPeerBound)) << other.output().toStdString();

  // "공지하기" on the room's newest text message.
  ChatMessagePtr chosen;
  // The list runs newest first and the first match is kept. With a temporary entry, an entry
  // without text, then A and B, the loop chooses A. The chosen code goes to the service and is
  // compared with the student's, so a temporary one would not do.
  for (const ChatMessagePtr& m : room_->messages())
    if (!chosen && m && !m->message.isEmpty() && !m->code.startsWith(QStringLiteral("temporary"))) chosen = m;
  ASSERT_TRUE(chosen);
  ASSERT_TRUE(runStep(room_->_setNoticeMessage(QStringLiteral("insert"), chat->getRoomInfo()->roomCode,
                                               teacher->userCode, chosen->code),
                      &error))
      << error;
  ASSERT_TRUE(room_->noticeBanner().has_value());
  const auto pinned = other.waitForResult(QStringLiteral("pinned"), kCrossingBound);
  ASSERT_TRUE(pinned) << other.output().toStdString();
  EXPECT_EQ(textOf(*pinned, "articlecode"), room_->noticeBanner()->articlecode);
  EXPECT_EQ(textOf(*pinned, "text"), chosen->message);
  // A missing key counts as not shown.
  EXPECT_TRUE(pinned->value("shown", false));

  // The settings page over a navigator that shows its screens.
  tixo::profile::installProfileScreens();
  tixo::chatroom::installRoomPages();
  // Declared before the navigator that points at it, so it is destroyed after it.
  QStackedWidget stack;
  stack.resize(390, 844);
  tixo::shell::StackNavigator nav(&stack);
  tixo::shell::setNavigator(&nav);
  // A screen that opens as the navigator's placeholder fails the walk.
  const tixo::test::FailOnPlaceholder failOnPlaceholder;
  stack.show();
  tixo::chatroom::SettingsPageArgs args;
  args.chatData = chat;
  *args.images = room_->imageAttachments();
  *args.videos = room_->videoAttachments();
  *args.documents = room_->documentAttachments();
  tixo::chatroom::ChatInterfaceSettingPage page(args);
  page.resize(390, 844);
  ASSERT_TRUE(page.canEditRoom());

  // The colour: the open room takes it at once.
  page.selectColor(5);
  // Checked without a wait, so the page must have passed the colour on by the time selectColor()
  // returns. The value is read as ARGB: alpha FF, red F3, green DD, blue CD.
  EXPECT_EQ(room_->backgroundColor(), QColor::fromRgba(0xFFF3DDCDu));

  // The title: the server takes it, then the room shows it.
  ASSERT_TRUE(runStep(page.setRoomInfomation(), &error)) << error;
  // The same method does two jobs: the first call switches the page to edit mode, the second,
  // after the new name is in the buffer, saves it and leaves that mode.
  ASSERT_TRUE(page.isEditMode());
  page.updateRoomNameBuffer(QStringLiteral("2학년 3반 (체험학습)"));
  ASSERT_TRUE(runStep(page.setRoomInfomation(), &error)) << error;
  EXPECT_FALSE(page.isEditMode());
  // The title the room list shows.
  EXPECT_EQ(chat->getRoomInfo()->displayRoomName, QStringLiteral("2학년 3반 (체험학습)"));
  EXPECT_EQ(
      tixo::domain::get_roomtitle_helper::getRoomTitle(
          *chat->getRoomInfo(), tixo::domain::get_roomtitle_helper::getAndsetRoomTitle(chat->getRoomInfo())),
      QStringLiteral("2학년 3반 (체험학습)"));
  // Asks the service again over HTTP, so the check does not rest on the room object this client
  // has just changed itself.
  HttpHelper helper;
  const auto rooms = runStep(helper.getRoomGroup(school), &error);
  ASSERT_TRUE(rooms) << error;
  // One room has to satisfy all three conditions; the right name on another room does not count.
  bool renamed = false;
  for (const RoomMainPtr& r : *rooms)
    renamed = renamed || (r->roomCode == chat->getRoomInfo()->roomCode &&
                          r->roomName == QStringLiteral("2학년 3반 (체험학습)") &&
                          r->roomMainTitle == QStringLiteral("2학년 3반 (체험학습)"));
  EXPECT_TRUE(renamed) << "the server kept the old title";

  // The demo video from the room's video strip, in the viewer's player.
  ASSERT_FALSE(args.videos->isEmpty()) << "the class room's video is not among its loaded messages";
  tixo::chatroom::MediaStripArgs strip;
  strip.kind = tixo::chatroom::StripKind::videos;
  strip.items = args.videos;
  strip.onOpenMedia = [](const tixo::chatroom::MediaItems& items, const QString& msgcode) {
    tixo::chatroom::openMediaViewer(items, 0, msgcode);
  };
  strip.desktop = false;  // the in-app player; desktops hand the file to their own player
  tixo::chatroom::MediaStrip videos(strip);
  videos.tapTile(0);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return nav.current().name == QLatin1String("MediaViewer"); }));
  auto* viewer = qobject_cast<MediaViewer*>(nav.currentWidget());
  // The route name alone does not prove the screen's class; the cast gives null for any other
  // widget.
  ASSERT_NE(viewer, nullptr);
  // A player can report that it is playing before a picture arrives, so more than three frames are
  // required too. As an EXPECT, a failure still lets the walk go on to "done" and end the
  // student's process.
  EXPECT_TRUE(tixo::test::waitUntil(
      [&] {
        VideoPlayerScreen* video = viewer->videoPage();
        return video && video->player() && video->player()->playbackState() == QMediaPlayer::PlayingState &&
               video->frameView()->frameCount() > 3;
      },
      60s))
      << "the demo video did not play";
  nav.pop();

  // Releases the student's process from its last wait; its own result is then checked along with
  // its exit.
  other.tell(QStringLiteral("done"));
  ASSERT_TRUE(other.waitForFinished(kCrossingBound));
  EXPECT_TRUE(other.passed()) << other.output().toStdString();
}

}  // namespace
