// The screens a chat room's bubbles and header open, walked by taps against
// the real localservice with its demo data: the student taps a picture
// bubble (the media viewer, at that message), a classmate's picture (that
// classmate's profile), the header of her one-to-one room (her teacher's
// profile), the "전체보기" link of a long message she sent (the article
// sheet with the whole text), and, in the phone layout, the class video's
// card (the viewer's player page, which plays). A screen that opens as the
// navigator's placeholder fails the walk. Each screen is saved at 390, 700
// and 1000 pixels wide into "screens/". The teacher invites a guardian
// from the class room's header: the picker's "확인" brings the guardian into
// the room, on the service as well.

#include "two_clients_support.h"

#include "api/http_helper.h"
#include "bubble/bubble_layout.h"
#include "chatlist/chat_list_view.h"
#include "chatlist/pickers/picker_screens.h"
#include "chatroom/chat_room_list_view.h"
#include "chatroom/chat_room_state.h"
#include "chatroom/chat_room_view.h"
#include "chatroom/chat_room_view_bars.h"
#include "chatroom/room_notice_list.h"
#include "foundation/debug_channels.h"
#include "foundation/labels_locale.h"
#include "models/model_room_main.h"
#include "models/model_veko_chat_data.h"
#include "platform/connectivity.h"
#include "platform/device_info.h"
#include "platform/file_manager.h"
#include "platform/qt_translations.h"
#include "platform/system_launcher.h"
#include "platform/tray_fake.h"
#include "profile/bottom_sheet.h"
#include "profile/media_viewer.h"
#include "profile/media_viewer_rules.h"
#include "profile/profile_page.h"
#include "profile/video_player.h"
#include "profile/zoom_view.h"
#include "shell/app_wiring.h"
#include "shell/group_home.h"
#include "shell/group_home_nav.h"
#include "shell/route_table.h"
#include "socket/veko_socketservice_provider.h"
#include "state/veko_interface_provider.h"
#include "support/demo_walk.h"
#include "support/dialogs.h"
#include "support/fake_clock.h"
#include "support/screen_check.h"
#include "support/screens.h"
#include "support/socket_service.h"
#include "support/test_connectivity.h"
#include "support/wait.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/veko_nav_bar.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMediaPlayer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace two_clients;
using namespace std::chrono_literals;

// The accounts, the school and the message texts are looked up literally in the demo data, so a
// change there has to be repeated here.
const QString kStudentEmail = QStringLiteral("student@demo.tixo");
const QString kTeacherEmail = QStringLiteral("teacher@demo.tixo");
const QString kPassword = QStringLiteral("demo1234");
const QString kClassRoom = QStringLiteral("2학년 3반");
const QString kSchool = QStringLiteral("타익소 데모중학교");
const QString kPictureText = QStringLiteral("오늘 과학 시간에 찍은 사진이에요.");
const QString kVideoText = QStringLiteral("체험학습 영상입니다.");
// The waits of the walk take the suite's default bound.
constexpr std::chrono::milliseconds kBound = tixo::test::kWaitBound;
// Longer than the ordinary bound because it covers the download of the video as well as the start
// of playback.
constexpr std::chrono::milliseconds kPlayBound = 60s;

// Runs the program's own wiring against a real service, with fakes only for connectivity, device
// information, the system launcher and the file manager. Tests call startAs() first, since it
// fills frame_ and nav_, which the helpers below dereference without a check.
class RoomRoutesWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    DEBUGFLAG = true;
    // Fixed to Korean because the tests compare texts in that language, such as the announcement
    // of an invitation.
    tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
    // A default for the desktop tests. The phone test overwrites it at the start of its body,
    // before the program is built, and TearDown removes it in both cases.
    qputenv("TIXO_PLATFORM", "linux");
    service_ = std::make_unique<DemoService>(data_.path());
    ASSERT_TRUE(service_->started()) << service_->diagnostics();
    pointClientAt(*service_);
    // The platform setters receive the addresses of members of this fixture, so TearDown has to
    // replace them before the fixture is destroyed.
    tixo::platform::setConnectivity(&connectivity_);
    device_.info.deviceId = QStringLiteral("walk-room-routes");
    tixo::platform::setDeviceInfoPlugin(&device_);
    VEKO_INTERFACE_INSTANCE().deviceInfoPlugin = &device_;
    // No program of this machine should take a file the walk opens.
    tixo::platform::setSystemLauncher(&launcher_);
    tixo::platform::setFileManager(&files_);
  }
  // The order matters: the global navigator is cleared first, then the widgets go, then the socket
  // service, and the fakes are taken out last, so that the earlier steps still find them
  // installed.
  void TearDown() override {
    tixo::platform::setSystemTrayFactory({});
    tixo::shell::setNavigator(nullptr);
    frame_.reset();
    // An EXPECT, so that the remaining globals are restored even when the socket service does not
    // shut down properly.
    EXPECT_TRUE(tixo::test::disposeSocketService());
    tixo::platform::setSystemLauncher(nullptr);
    tixo::platform::setFileManager(nullptr);
    tixo::platform::setDeviceInfoPlugin(nullptr);
    tixo::test::restoreTestConnectivity();
    qunsetenv("TIXO_PLATFORM");
  }

  // The shipped wiring, the shell for the layout, the student logged in and
  // the school open.
  void startAsStudent(const char* shell) { startAs(shell, kStudentEmail); }
  // The assertions in here return from this function only. Callers therefore wrap the call in
  // ASSERT_NO_FATAL_FAILURE; without it a failed login would let the test go on with no room list,
  // or with no navigator at all.
  void startAs(const char* shell, const QString& email) {
    ASSERT_TRUE(tixo::test::walk::startShippedProgram(frame_, nav_, QSize(kWidth, kHeight)));
    // The shell's route name chooses the layout: the tests pass "TixoForDesktop" or
    // "TixoForMobile".
    nav_->push(tixo::test::screenNamed(QString::fromLatin1(shell)));
    ASSERT_TRUE(tixo::test::walk::logInByEmail(*nav_, email, kPassword))
        << tixo::test::describe(tixo::test::frontDialog()).text.toStdString();
    ASSERT_TRUE(tixo::test::walk::openGroup(*nav_, kSchool, kBound));
  }

  // Opens the class room from the public rooms and waits for its messages.
  tixo::chatroom::VekoChatInterface* openClassRoom() {
    // A negative row means that the room did not appear within the bound. That case, a row that
    // does not open and a room that does not load all give null, and callers print the navigator's
    // stack.
    const tixo::test::walk::RoomRow row = tixo::test::walk::waitForRoomRow(*nav_, kClassRoom, kBound);
    if (row.row < 0 || !tixo::test::walk::openRoomRow(*nav_, row, kBound)) return nullptr;
    return waitForRoom();
  }
  // Expects the room's screen to be on top already and waits just for its content. It serves the
  // class room and the one-to-one room alike.
  tixo::chatroom::VekoChatInterface* waitForRoom() {
    auto* room = top<tixo::chatroom::VekoChatInterface>();
    if (!room) return nullptr;
    VekoChatInterfaceState* state = room->state();
    // Both conditions are needed: a room that is not waiting may still have no completed init
    // behind it.
    const bool loaded = tixo::test::waitUntil(
        [&] { return state->completeInitCount() > 0 && !state->isWaitingCompleteInit(); }, kBound);
    return loaded ? room : nullptr;
  }

  // Null when the current screen is of another class. Together with shows() this tells two
  // failures apart: if shows("MediaViewer") is true but top<MediaViewer>() is null, the route was
  // opened with a different widget in its place.
  template <typename W>
  W* top() const {
    return qobject_cast<W*>(nav_->currentWidget());
  }
  // value() returns an empty string for an index outside the list, so an empty stack, where the
  // index is -1, answers false instead of failing on the access.
  bool shows(const char* name) const {
    return nav_->stackNames().value(nav_->stackNames().size() - 1) == QLatin1String(name);
  }
  // The names from bottom to top, joined as in "A|B", for the failure messages.
  std::string stack() const { return nav_->stackNames().join('|').toStdString(); }

  void saveWidths(const QString& name) {
    tixo::test::saveAtWidths(frame_.get(), QStringLiteral("walk_room_routes_") + name);
  }

  // The screen's own bar's way back.
  void pressBack() {
    // Takes the first match: bars in the order they are found, and within a bar nav_back before
    // nav_close before nav_door. Hidden bars are passed over, since a screen may hold more than
    // one. The click is followed by one spin of the event loop, so callers still wait for the
    // screen they expect.
    QToolButton* back = nullptr;
    for (auto* bar : nav_->currentWidget()->findChildren<VekoNavigationBar*>()) {
      for (const char* name : {"nav_back", "nav_close", "nav_door"})
        if (!back && bar->isVisible()) back = bar->button(QString::fromLatin1(name));
    }
    ASSERT_NE(back, nullptr) << stack();
    QTest::mouseClick(back, Qt::LeftButton);
    tixo::test::spinEventLoop();
  }

  // The row of the first message (newest first) the test accepts; -1 when
  // there is none.
  static int rowOf(tixo::chatroom::VekoChatInterface* room,
                   const std::function<bool(const ChatMessage&)>& wanted) {
    // The index into this list is also the row number in the room's list view, which is why
    // callers hand it straight to layoutOf(). Null entries are skipped but keep their place in the
    // count.
    const ChatMessageList& messages = room->state()->messages();
    for (int i = 0; i < int(messages.size()); ++i)
      if (messages.at(i) && wanted(*messages.at(i))) return i;
    return -1;
  }
  // The pointer leads into the layout passed in and is valid no longer than that. The caller here
  // merely tests it for null within the same expression.
  static const tixo::bubble::Element* elementWith(const tixo::bubble::BubbleLayout& layout,
                                                  tixo::bubble::Action action) {
    for (const tixo::bubble::Element& e : layout.elements)
      if (e.action == action) return &e;
    return nullptr;
  }
  // Taps the element of the message's bubble that runs the action, scrolled
  // into view first.
  static bool tap(tixo::chatroom::VekoChatInterface* room, const ChatMessagePtr& message,
                  tixo::bubble::Action action, std::optional<tixo::bubble::ElementKind> kind = std::nullopt) {
    // The message is named by its code and not by its row, because a message that arrives in the
    // meantime shifts the rows.
    return tixo::test::walk::tapBubble(room, message->code, action, kind);
  }

  static constexpr int kWidth = 390;
  static constexpr int kHeight = 820;
  // Declared first so that it is destroyed last: the service still has its directory when it
  // stops.
  QTemporaryDir data_;
  std::unique_ptr<DemoService> service_;
  tixo::platform::FakeConnectivity connectivity_{{tixo::platform::ConnectivityKind::ethernet}};
  tixo::platform::FakeDeviceInfo device_;
  tixo::platform::FakeSystemLauncher launcher_;
  tixo::platform::FakeFileManager files_;
  // The frame and the navigator are empty until startAs() has run. TearDown resets the frame
  // explicitly, before the socket service and the fakes go.
  std::unique_ptr<QStackedWidget> frame_;
  std::unique_ptr<tixo::shell::StackNavigator> nav_;
  tixo::test::FailOnPlaceholder failOnPlaceholder_;
};

TEST_F(RoomRoutesWalk, APictureOpensTheViewerAndAMembersPictureOrTheHeaderTheirProfile) {
  ASSERT_NO_FATAL_FAILURE(startAsStudent("TixoForDesktop"));
  tixo::chatroom::VekoChatInterface* room = openClassRoom();
  ASSERT_NE(room, nullptr) << stack();

  // The teacher's picture bubble: the viewer over the room's pictures, at
  // this message's picture.
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        // Text and attached picture are required together, so the wait also covers a message whose
        // attachments are not there yet.
        return rowOf(room, [](const ChatMessage& m) {
                 return m.message == kPictureText && !m.extras().attachedImages.empty();
               }) >= 0;
      },
      kBound))
      << "no picture message in the class room";
  // The row is looked up again after the wait and the message pointer is kept from then on, as
  // that stays right when rows move.
  const int pictureRow = rowOf(room, [](const ChatMessage& m) { return m.message == kPictureText; });
  const ChatMessagePtr picture = room->state()->messages().at(pictureRow);
  ASSERT_EQ(room->list()->layoutOf(pictureRow).kind, tixo::bubble::ContentKind::image);
  // Naming the element kind as well as the action limits the tap to the picture itself.
  ASSERT_TRUE(tap(room, picture, tixo::bubble::Action::openMedia, tixo::bubble::ElementKind::picture));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("MediaViewer"); }, kBound)) << stack();
  auto* viewer = top<MediaViewer>();
  ASSERT_NE(viewer, nullptr) << "the viewer is a placeholder";
  EXPECT_TRUE(viewer->chatMode());
  // The index is the one the viewer chose on opening. Comparing the item's msgcode with the
  // message's code shows that it opened at this picture and not simply at the first of the list.
  const tixo::Json& shown = viewer->items()->at(viewer->currentIndex());
  EXPECT_EQ(tixo::profile::media_viewer_rules::itemText(shown, "msgcode"), picture->code);
  EXPECT_GE(viewer->items()->size(), 3) << "the room's pictures, not only this message's";
  // The page may not exist yet or may still be loading; the screenshots should show the picture.
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        return viewer->imagePage() && viewer->imagePage()->showing() == ZoomImageView::Showing::picture;
      },
      kBound));
  saveWidths(QStringLiteral("viewer"));
  pressBack();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("VekoChatInterface"); }, kBound)) << stack();

  // A classmate's picture beside her message: that classmate's profile.
  const UserPtr& me = VEKO_INTERFACE_INSTANCE().userinfo;
  ASSERT_NE(me, nullptr);
  ChatMessagePtr theirs;
  // Stops at the first message by someone else that has a tappable picture. Her own messages and
  // those with the user code "0" are passed over. A message without the profile element does not
  // end the search, so the loop goes on to older ones.
  for (int i = 0; i < int(room->state()->messages().size()) && !theirs; ++i) {
    const ChatMessagePtr& m = room->state()->messages().at(i);
    if (!m || m->usercode == me->userCode || m->usercode == QLatin1String("0")) continue;
    // The row is brought into view before its layout is read.
    ASSERT_TRUE(tixo::test::walk::scrollRowIntoView(room->list(), i));
    if (elementWith(room->list()->layoutOf(i), tixo::bubble::Action::profile)) theirs = m;
  }
  ASSERT_NE(theirs, nullptr) << "no member's picture in the class room";
  ASSERT_TRUE(tap(room, theirs, tixo::bubble::Action::profile));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("VekoProfileView"); }, kBound)) << stack();
  auto* profile = top<VekoProfileView>();
  ASSERT_NE(profile, nullptr) << "the profile is a placeholder";
  ASSERT_NE(profile->user(), nullptr);
  // The sender is compared by user code, so the profile of any other member fails here even though
  // the screen is of the right class.
  EXPECT_EQ(profile->user()->userCode, theirs->usercode) << "the profile is not the sender's";
  EXPECT_FALSE(profile->isMe());
  EXPECT_EQ(profile->profileType(), ProfileItemWidgetType::group_userprofile);
  saveWidths(QStringLiteral("member_profile"));
  pressBack();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("VekoChatInterface"); }, kBound)) << stack();

  // Her one-to-one room from the personal tab: its header's title opens
  // her partner's profile.
  pressBack();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("Veko_GroupHome"); }, kBound)) << stack();
  auto* home = top<Veko_GroupHome>();
  ASSERT_NE(home, nullptr);
  GroupHomeNavBar* bar = home->navigationBar();
  ASSERT_NE(bar, nullptr);
  // indexOf() gives -1 when the bar has no personal tab, and the next line stops the test before
  // that is used as an index.
  const int personalTab = int(bar->items().indexOf(TabKind::personal));
  ASSERT_GE(personalTab, 0);
  // The click goes to the bar itself, at the centre of the item's rectangle, because the position
  // decides which tab is meant.
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->itemRect(personalTab).center());
  VekoChatListView* personal = nullptr;
  int pairRow = -1;
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        // The body is fetched anew on each poll, since it may still be the list of the tab being
        // left. That one can be a VekoChatListView too, hence the check of the room type. The row
        // is reset along with it, so an index found in an earlier state is not carried over.
        personal = qobject_cast<VekoChatListView*>(home->body());
        pairRow = -1;
        if (!personal || personal->state()->roomType() != VEKOROOMTYPE::personal) return false;
        for (int r = 0; r < personal->model()->rowCount(); ++r) {
          const RoomMainPtr info = personal->model()->roomAt(r)->storedRoomInfo();
          if (info && info->privateType == QLatin1String("3")) pairRow = r;
        }
        return pairRow >= 0;
      },
      kBound))
      << "no one-to-one room among the personal rooms";
  ASSERT_TRUE(tixo::test::walk::openRoomRow(*nav_, {personal, pairRow}, kBound));
  tixo::chatroom::VekoChatInterface* pair = waitForRoom();
  ASSERT_NE(pair, nullptr);
  const RoomMainPtr pairRoom = pair->state()->room();
  // The member whose code is not hers: from the codes {hers, X} the loop gives X. A room that
  // lists only herself leaves it empty and fails the assertion.
  QString partner;
  for (const QString& code : pairRoom->memberCodes)
    if (code != me->userCode) partner = code;
  ASSERT_FALSE(partner.isEmpty());
  // Found by object name, so renaming that widget in the header breaks this step.
  auto* title = pair->header()->findChild<QWidget*>(QStringLiteral("nav_title_area"));
  ASSERT_NE(title, nullptr);
  QTest::mouseClick(title, Qt::LeftButton, Qt::NoModifier, title->rect().center());
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("VekoProfileView"); }, kBound)) << stack();
  profile = top<VekoProfileView>();
  ASSERT_NE(profile, nullptr);
  ASSERT_NE(profile->user(), nullptr);
  EXPECT_EQ(profile->user()->userCode, partner) << "the header opened another profile than the partner's";
  saveWidths(QStringLiteral("partner_profile"));
}

TEST_F(RoomRoutesWalk, TheFullViewOfALongMessageOpensTheArticleSheet) {
  ASSERT_NO_FATAL_FAILURE(startAsStudent("TixoForDesktop"));
  tixo::chatroom::VekoChatInterface* room = openClassRoom();
  ASSERT_NE(room, nullptr) << stack();

  // She writes thirty lines (Shift+Enter between them) and sends them with
  // Enter.
  QStringList lines;
  // Thirty lines exceed the 25 after which a bubble folds, so the link is sure to be needed.
  for (int i = 1; i <= 30; ++i) lines << QStringLiteral("%1번째 줄: 현장학습 준비물 확인").arg(i);
  const QString text = lines.join(u'\n');
  tixo::chatroom::ChatInputField* field = room->inputBar()->field();
  field->setFocus();
  // The line break is typed before each line but the first: 29 breaks for 30 lines, which is what
  // join() produced. Enter without Shift would send the message half written.
  for (int i = 0; i < lines.size(); ++i) {
    if (i > 0) QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    for (const QChar ch : lines.at(i)) {
      // Hangul characters have no Qt key code of their own, so the key press is built by hand with
      // Key_unknown and carries the character as its text.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
      QCoreApplication::sendEvent(field, &press);
    }
  }
  // Checked before sending: if the field dropped or changed a character, the search for the sent
  // message would otherwise just run into its time limit.
  ASSERT_EQ(field->toPlainText(), text);
  QTest::keyClick(field, Qt::Key_Return);
  ChatMessagePtr sent;
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        // Her own message can stand in the list before the service has accepted it. A temporary
        // code or the failed flag rules it out, so the tap later uses the final code.
        for (const ChatMessagePtr& m : room->state()->messages())
          if (m->message == text && !m->code.startsWith(QLatin1String("temporary_code_")) && !m->isFailed)
            sent = m;
        return sent != nullptr;
      },
      kBound));

  // Its bubble folds after 25 lines and offers "전체보기".
  const int row = rowOf(room, [&](const ChatMessage& m) { return &m == sent.get(); });
  // Compared by address and not by text, so another message with the same words cannot be taken
  // for this one.
  ASSERT_GE(row, 0);
  // The flag belongs to the bubble's layout, which may be computed after the message has arrived.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return room->list()->layoutOf(row).isExceedMaxLines; }, kBound));
  saveWidths(QStringLiteral("long_message"));
  ASSERT_TRUE(tap(room, sent, tixo::bubble::Action::fullView));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("VekoBottomSheet"); }, kBound)) << stack();
  auto* sheet = top<VekoBottomSheet>();
  ASSERT_NE(sheet, nullptr) << "the sheet is a placeholder";
  EXPECT_FALSE(sheet->closesOnDrag()) << "on the desktop a drag does not close the article";
  auto* article = qobject_cast<tixo::chatroom::VekoArticleView*>(sheet->page());
  ASSERT_NE(article, nullptr);
  EXPECT_EQ(article->args().type, tixo::chatroom::Articletype::message);
  // A prefix test and not equality: the thirty lines must be there in full, but the sheet may add
  // something after them.
  EXPECT_TRUE(article->args().text.startsWith(text));
  ASSERT_NE(article->args().author, nullptr);
  EXPECT_EQ(article->args().author->userCode, VEKO_INTERFACE_INSTANCE().userinfo->userCode);
  // The article has to work on the same chat data as the open room, not on another instance for
  // the same room.
  EXPECT_EQ(article->args().chatDriver, room->state()->chatData());
  saveWidths(QStringLiteral("article"));
  pressBack();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("VekoChatInterface"); }, kBound)) << stack();
}

TEST_F(RoomRoutesWalk, OnAPhoneTheClassVideosCardOpensThePlayerWhichPlays) {
  // Set before the program starts, so that wiring and shell are built for the phone; changing it
  // after startAs() would be too late for them.
  qputenv("TIXO_PLATFORM", "android");
  ASSERT_NO_FATAL_FAILURE(startAsStudent("TixoForMobile"));
  tixo::chatroom::VekoChatInterface* room = openClassRoom();
  ASSERT_NE(room, nullptr) << stack();

  // Written by the wait's condition and read after it, so it holds the row from the last,
  // successful poll.
  int row = -1;
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        row = rowOf(room, [](const ChatMessage& m) { return !m.extras().attachedVideos.empty(); });
        return row >= 0;
      },
      kBound))
      << "no video in the class room";
  const ChatMessagePtr video = room->state()->messages().at(row);
  // The search took the newest message with a video; this confirms that it is the class video and
  // not some other one.
  EXPECT_EQ(video->message, kVideoText);
  ASSERT_TRUE(tap(room, video, tixo::bubble::Action::fileOpen));
  // The card downloads the video, then the viewer opens at it with the
  // player as its page.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("MediaViewer"); }, kPlayBound)) << stack();
  auto* viewer = top<MediaViewer>();
  ASSERT_NE(viewer, nullptr) << "the viewer is a placeholder";
  EXPECT_EQ(
      tixo::profile::media_viewer_rules::itemText(viewer->items()->at(viewer->currentIndex()), "msgcode"),
      video->code);
  // The player must be there as soon as the viewer shows, without a further wait.
  ASSERT_NE(viewer->videoPage(), nullptr);
  EXPECT_FALSE(viewer->videoPage()->hasTopBar());
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        // The page is fetched on each poll and tested for null along with its player. The playing
        // state alone is not enough: more than three frames must have reached the view.
        VideoPlayerScreen* page = viewer->videoPage();
        return page && page->player() && page->player()->playbackState() == QMediaPlayer::PlayingState &&
               page->frameView()->frameCount() > 3;
      },
      kPlayBound))
      << "the video does not play";
  saveWidths(QStringLiteral("video"));
}

// The class room is a public group room: a teacher's header offers the
// invitation once the room knows her; the picker's "확인" invites.
TEST_F(RoomRoutesWalk, TheTeacherInvitesAGuardianFromTheHeader) {
  ASSERT_NO_FATAL_FAILURE(startAs("TixoForDesktop", kTeacherEmail));
  tixo::chatroom::VekoChatInterface* room = openClassRoom();
  ASSERT_NE(room, nullptr) << stack();
  // Assigned inside the condition below. The button is absent until the room knows the teacher, so
  // a single lookup right after opening could miss it.
  QToolButton* invite = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return (invite = room->header()->button(QStringLiteral("nav_invite"))); }, kBound))
      << "no invite button for the teacher";
  QTest::mouseClick(invite, Qt::LeftButton);
  VekoChatInviteMembersView* picker = nullptr;
  // The picker may be on top while its members are still loading, and its entries are read next,
  // so both conditions must hold.
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return (picker = top<VekoChatInviteMembersView>()) && !picker->isLoading(); }, kBound))
      << stack();
  UserPtr guardian;
  int at = -1;
  // Takes the first entry of type ASSOCIATE and remembers its position, which tapRow() needs. The
  // pointer is copied because the picker's list goes away with the picker, while the user code is
  // still needed after that.
  for (int i = 0; i < picker->shownEntries().size() && !guardian; ++i) {
    const UserPtr& u = picker->shownEntries().at(i);
    if (u && u->userTypeClass() == UserType::ASSOCIATE) {
      guardian = u;
      at = i;
    }
  }
  ASSERT_TRUE(guardian) << "no guardian to invite";
  // Without this the membership checks at the end would prove nothing, as they would also hold for
  // someone who was in the room from the start.
  EXPECT_FALSE(room->state()->room()->memberCodes.contains(guardian->userCode));
  picker->tapRow(at);
  saveWidths(QStringLiteral("invite_picker"));
  // The bar is made again with the count: its "확인", enabled.
  QPushButton* confirm = nullptr;
  // The bar is asked for on each poll because selecting a row replaces it. A button found in the
  // earlier bar would be the wrong one, or already deleted, when it is clicked.
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    confirm =
        picker->bar() ? picker->bar()->findChild<QPushButton*>(QStringLiteral("nav_complete")) : nullptr;
    return confirm && confirm->isEnabled();
  }));
  QTest::mouseClick(confirm, Qt::LeftButton);

  // The room has the member and announces the invitation.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return top<tixo::chatroom::VekoChatInterface>() == room; }, kBound))
      << stack();
  // The name of the invited person stands before this text, so the message is matched by its
  // ending.
  const QString announced = QStringLiteral(" 님을 초대했습니다.");
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        // An entry with a temporary code does not count yet; the announcement has to carry its
        // final code.
        for (const ChatMessagePtr& m : room->state()->messages())
          if (m->message.endsWith(announced) && !m->code.startsWith(QStringLiteral("temporary_code_")))
            return true;
        return false;
      },
      kBound))
      << "the invitation was not announced";
  EXPECT_TRUE(room->state()->room()->memberCodes.contains(guardian->userCode));
  // The service lists the guardian among the room's members too.
  std::string error;
  // A separate request to the service: the check before it looked at this client's own room
  // object, which could hold the guardian without the service knowing.
  tixo::api::HttpHelper http;
  const QString me = VEKO_INTERFACE_INSTANCE().userinfo->userCode;
  const auto rooms = runStep(http.getRoomByRoomCode(me, room->state()->roomCode()), &error);
  // The list is tested for being empty as well, since first() on an empty list is not allowed.
  ASSERT_TRUE(rooms && !rooms->isEmpty()) << error;
  EXPECT_TRUE(rooms->first()->memberCodes.contains(guardian->userCode));
  saveWidths(QStringLiteral("invited"));
}

}  // namespace
