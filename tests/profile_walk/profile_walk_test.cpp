// A newcomer's walk through the profile, media, share and settings screens
// against the real localservice with its demo data: the demo teacher logs
// in, opens her own profile from the group list and from her school's chat
// list, changes her picture and status text, opens a classmate's profile as
// the member tiles do and starts a one-to-one chat from it, browses the
// class room's pictures in the viewer from a picture's bubble, shares a
// message into two rooms, opens the settings and logs out; then the demo
// student logs in, and nothing of the teacher is left on screen or on disk.
// Each screen is saved at 390, 700 and 1000 pixels wide into "screens/"
// beside the test program.

#include "accounts/email_login_page.h"
#include "accounts/signup_alerts.h"
#include "accounts/start_screen.h"
#include "api/download_cached.h"
#include "api/http_chat_helper.h"
#include "api/http_helper.h"
#include "chatlist/chat_list_view.h"
#include "chatlist/group_card.h"
#include "chatlist/group_list.h"
#include "chatroom/chat_room_state.h"
#include "chatroom/chat_room_view.h"
#include "foundation/debug_channels.h"
#include "foundation/labels_locale.h"
#include "foundation/preferences_store.h"
#include "foundation/settings.h"
#include "models/model_chat_message.h"
#include "platform/connectivity.h"
#include "platform/device_info.h"
#include "platform/qt_translations.h"
#include "platform/tray_fake.h"
#include "profile/media_viewer.h"
#include "profile/media_viewer_rules.h"
#include "profile/profile_dialogs.h"
#include "profile/profile_page.h"
#include "profile/profile_widgets.h"
#include "profile/settings_screens.h"
#include "profile/share_screen.h"
#include "profile/zoom_view.h"
#include "shell/app_wiring.h"
#include "shell/group_home.h"
#include "shell/route_table.h"
#include "shell/system_tray.h"
#include "socket/veko_socketservice_provider.h"
#include "state/veko_interface_provider.h"
#include "store/store_schema.h"
#include "store/veko_database_helper.h"
#include "support/demo_walk.h"
#include "support/dialogs.h"
#include "support/fake_clock.h"
#include "support/fake_tcp_server.h"
#include "support/local_service_process.h"
#include "support/screen_check.h"
#include "support/screens.h"
#include "support/socket_service.h"
#include "support/test_connectivity.h"
#include "support/wait.h"
#include "support/work_in_flight.h"
#include "widgets/chat_share.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/profile_card.h"
#include "widgets/profile_thumbnail_picture.h"
#include "widgets/user_item_hooks.h"
#include "widgets/veko_nav_bar.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using namespace std::chrono_literals;
using tixo::Json;

// The two logins and the school and class names have to match what the service loads when it is
// started with its demo data. The addresses and the password are ASCII and read with fromLatin1;
// the two names are Korean and must go through fromUtf8, or no comparison with them would match.
constexpr char kTeacherEmail[] = "teacher@demo.tixo";
constexpr char kStudentEmail[] = "student@demo.tixo";
constexpr char kPassword[] = "demo1234";
constexpr char kSchool[] = "타익소 데모중학교";
constexpr char kClassRoom[] = "2학년 3반";

// Asked for afresh at each use instead of being kept, so the code below reads the user, rooms and
// preferences as they are at that moment; login and logout change them during the walk.
VEKO_INTERFACE_PROVIDER& holder() { return VEKO_INTERFACE_INSTANCE(); }

// Lets plain test code wait for a coroutine. A small wrapper awaits the task and stores its value,
// while waitUntil polls for that value up to the bound. The result is empty if the bound passes
// first. The storage is a shared_ptr because the wrapper may still be suspended when this function
// returns. The task and the storage are passed as parameters, not captured: parameters live in the
// coroutine's frame, captures would die with the temporary lambda.
template <typename T>
std::optional<T> finish(QCoro::Task<T> task, std::chrono::milliseconds bound = tixo::test::kWaitBound) {
  auto out = std::make_shared<std::optional<T>>();
  [[maybe_unused]] auto running = [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> o) -> QCoro::Task<> {
    T value = co_await t;
    *o = std::move(value);
  }(std::move(task), out);
  // The answer of waitUntil is not needed here: on a timeout the optional is still empty, and
  // callers see that through value_or or has_value.
  tixo::test::waitUntil([&] { return out->has_value(); }, bound);
  return *out;
}

// Reads a whole local table, blocking until the query ends. A read that does not end within the
// default bound comes back as no rows. Both names must be ASCII, as they pass through fromLatin1.
VekoDatabaseHelper::Rows rowsOf(const char* table, const char* orderBy) {
  return finish(VekoDatabaseHelper::instance().queryAllRows(QString::fromLatin1(table),
                                                            QString::fromLatin1(orderBy)))
      .value_or(VekoDatabaseHelper::Rows{});
}

// Owns what has to outlive single steps of the walk: the fakes whose addresses are handed to the
// application, the window and the navigator. The helpers drive the screens through nav_, so they
// work only after the test body has built it.
class ProfileWalk : public ::testing::Test {
 protected:
  // Everything here must be in place before the test body reloads the settings and wires the
  // application. The API port is the one address missing, since it is known only once the local
  // service has started.
  void SetUp() override {
    DEBUGFLAG = true;
    tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
    qputenv("TIXO_PLATFORM", "linux");
    qputenv("TIXO_API_HOST", "127.0.0.1");
    qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
    qputenv("TIXO_SOCKET_HOST", "127.0.0.1");
    // The fake server is a fixture member and so is constructed before SetUp runs; its port can be
    // asked for here.
    qputenv("TIXO_SOCKET_PORT", QByteArray::number(socket_.port()));
    // The platform layer gets a plain pointer; the fixture keeps ownership, so TearDown has to put
    // another object in place before connectivity_ is destroyed.
    tixo::platform::setConnectivity(&connectivity_);
    device_.info.deviceId = QStringLiteral("walk-profile");
    tixo::platform::setDeviceInfoPlugin(&device_);
    holder().deviceInfoPlugin = &device_;
  }
  // Undoes the setup from the outside in. The global navigator pointer is cleared before the
  // window goes, the screens are deleted before the socket service is disposed of, and the fakes
  // are unhooked last, while they still exist as members.
  void TearDown() override {
    tixo::platform::setSystemTrayFactory({});
    tixo::shell::setNavigator(nullptr);
    frame_.reset();
    EXPECT_TRUE(tixo::test::disposeSocketService());
    tixo::platform::setDeviceInfoPlugin(nullptr);
    tixo::test::restoreTestConnectivity();
  }

  // Gives null when the screen in front is of another class, so callers check the pointer before
  // using it. Waiting for the route with shows() first keeps a slow screen change from looking
  // like a wrong class.
  template <typename W>
  W* top() const {
    return qobject_cast<W*>(nav_->currentWidget());
  }
  // Compares the route name of the navigator's current entry, not the widget's class. Most steps
  // wait on this after a click, because a screen change may come some turns of the event loop
  // later.
  bool shows(const char* name) const { return nav_->current().name == QLatin1String(name); }

  void saveWidths(const QString& name) {
    tixo::test::saveAtWidths(frame_.get(), QStringLiteral("walk_") + name);
  }

  // The e-mail login from the start screen, as a user does it.
  void logIn(const char* email) {
    // Used twice: after the start screen is first pushed and again after the logout, so it waits
    // for that screen instead of assuming it. An ASSERT in here ends only this helper, which is
    // why callers look at HasFatalFailure() afterwards.
    ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("TixoForDesktop"); }));
    auto* welcome = nav_->currentWidget()->findChild<tixo::accounts::WelcomeUserScreen*>();
    ASSERT_NE(welcome, nullptr);
    auto* loginButton = welcome->findChild<QWidget*>(QStringLiteral("login_button"));
    ASSERT_NE(loginButton, nullptr);
    QTest::mouseClick(loginButton, Qt::LeftButton);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("TixoLoginScreen"); }));
    auto* login = top<tixo::accounts::TixoLoginScreen>();
    ASSERT_NE(login, nullptr);
    auto* emailField = login->findChild<QLineEdit*>(QStringLiteral("email_field"));
    auto* password = login->findChild<QLineEdit*>(QStringLiteral("password_field"));
    auto* submit = login->findChild<QPushButton*>(QStringLiteral("login_submit"));
    ASSERT_TRUE(emailField && password && submit);
    QTest::keyClicks(emailField, QString::fromLatin1(email));
    QTest::keyClicks(password, QString::fromLatin1(kPassword));
    QTest::mouseClick(submit, Qt::LeftButton);
    // The whole stack is compared, not just the top: the start and login screens must be gone,
    // with the group list as the only entry. If that does not happen within 60 seconds, the text
    // of the dialog in front goes into the failure message.
    ASSERT_TRUE(
        tixo::test::waitUntil([&] { return nav_->stackNames() == QStringList{"VekoGroupListView"}; }, 60s))
        << tixo::test::describe(tixo::test::frontDialog()).text.toStdString();
  }

  // Opens the demo school from the group list and returns its home screen. The ASSERT macros need
  // a function returning void, so a failed step gives null here and the caller asserts on it.
  Veko_GroupHome* openSchool() {
    auto* groups = top<VekoGroupListView>();
    if (!groups) return nullptr;
    VekoGroupCardWidget2* school = nullptr;
    const bool found = tixo::test::waitUntil([&] {
      // Cleared on each try, so a card found in an earlier try is not clicked after the list has
      // rebuilt its cards. The splash must be gone too before the card counts as found.
      school = nullptr;
      for (VekoGroupCardWidget2* card : groups->cards())
        if (card->settings().name == QString::fromUtf8(kSchool)) school = card;
      return school != nullptr && !groups->showsSplash();
    });
    if (!found) return nullptr;
    QTest::mouseClick(school, Qt::LeftButton);
    if (!tixo::test::waitUntil([&] { return shows("Veko_GroupHome"); })) return nullptr;
    return top<Veko_GroupHome>();
  }

  // Looks the class room up by either of its two names, as a room may carry the expected text in
  // only one of them. Null means it is not among the public rooms at this moment, so callers poll
  // until the rooms have loaded.
  VekoChatDataPtr classRoom() {
    for (const VekoChatDataPtr& c : holder().chatDataPublic)
      if (c->storedRoomInfo()->roomName == QString::fromUtf8(kClassRoom) ||
          c->storedRoomInfo()->displayRoomName == QString::fromUtf8(kClassRoom))
        return c;
    return nullptr;
  }

  void pressBack() {
    // The screen's own bar: the first one with a way back (a room's header
    // leaves by its door).
    QToolButton* back = nullptr;
    // Bars are tried in the order findChildren gives them, and within a bar nav_back comes before
    // nav_close and nav_door. Once a button is found the rest are passed over; a bar without any
    // of the three leaves the search open for the next.
    for (auto* bar : nav_->currentWidget()->findChildren<VekoNavigationBar*>()) {
      for (const char* name : {"nav_back", "nav_close", "nav_door"})
        if (!back) back = bar->button(QString::fromLatin1(name));
    }
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(back, Qt::LeftButton);
    // Gives the click's handlers a turn of the event loop. This does not promise that the previous
    // screen is back, so the walk still waits for its route after each call.
    tixo::test::spinEventLoop();
  }

  static constexpr int kDefaultWidth = 390;
  static constexpr int kWindowHeight = 820;

  // Stands in for the chat socket's server. It keeps the bytes it receives, which the logout step
  // searches for the logout message.
  tixo::test::FakeTcpServer socket_;
  tixo::platform::FakeConnectivity connectivity_{{tixo::platform::ConnectivityKind::ethernet}};
  tixo::platform::FakeDeviceInfo device_;
  // The window that nav_ puts its screens into. nav_ is given its raw pointer, so the window has
  // to be created first.
  std::unique_ptr<QStackedWidget> frame_;
  std::unique_ptr<tixo::shell::StackNavigator> nav_;
  // A screen that opens as the navigator's placeholder fails the walk.
  tixo::test::FailOnPlaceholder failOnPlaceholder_;
};

// One long test, because each part starts from the screen and the data the part before it left.
// The teacher's code and the classmate found in the first half are needed again for the last
// checks on the student's data.
TEST_F(ProfileWalk, TheTeacherEditsSharesAndLeavesThenTheStudentFindsNothingOfHers) {
  // Declared before the service that works in it, so it is destroyed after the service and the
  // directory is still there while the process is being stopped.
  QTemporaryDir data;
  tixo::test::LocalServiceProcess service(data.path(), /*demo=*/true);
  ASSERT_NE(service.port(), 0) << service.errors().toStdString();
  // The port is only known now that the service is up. The settings are then reloaded so that this
  // value and those from SetUp are taken from the environment before the services are wired.
  qputenv("TIXO_API_PORT", QByteArray::number(service.port()));
  tixo::settings().reload();

  tixo::shell::wireApplicationServices();
  tixo::shell::installRouteTable();
  tixo::widgets::lib_veko_ui::applyVekoTheme(tixo::widgets::lib_veko_ui::VekoThemeWidget(), *qApp);
  tixo::platform::installQtTranslations(QStringLiteral("ko"));
  EXPECT_EQ(qgetenv("QT_MEDIA_BACKEND"), QByteArray("ffmpeg")) << "chosen by the wiring";
  // The preferences appear some time after the wiring call returns. Login and the key check after
  // logout both need them, so the walk does not go on without them.
  ASSERT_TRUE(tixo::test::waitUntil([] { return holder().prefs != nullptr; }));
  // A new fake tray is made for each request, so the walk does not depend on the desktop having a
  // tray. TearDown sets an empty factory again.
  tixo::platform::setSystemTrayFactory([]() -> std::unique_ptr<tixo::platform::SystemTray> {
    return std::make_unique<tixo::platform::FakeSystemTray>();
  });
  frame_ = std::make_unique<QStackedWidget>();
  nav_ = std::make_unique<tixo::shell::StackNavigator>(frame_.get());
  tixo::shell::setNavigator(nav_.get());
  frame_->resize(kDefaultWidth, kWindowHeight);
  frame_->show();
  nav_->push(tixo::test::screenNamed(QStringLiteral("TixoForDesktop")));
  logIn(kTeacherEmail);
  if (HasFatalFailure()) return;
  // Copied as text, since holder().userinfo belongs to another user once the student has logged
  // in. The final checks compare against this copy.
  const QString teacherCode = holder().userinfo->userCode;

  // The group list's card opens her own home profile.
  {
    auto* groups = top<VekoGroupListView>();
    ASSERT_NE(groups, nullptr);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return !groups->showsSplash() && !groups->cards().isEmpty(); }));
    // The list's fresh read has ended and its card is built on it.
    ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
    tixo::test::processReadyEvents();
    VekoUserProfileCard* card = nullptr;
    // The card is looked up again on each try, as the list may replace it. The width must exceed
    // 10 because the click below lands at point (10, 10) of the texts, which would otherwise lie
    // outside them.
    ASSERT_TRUE(tixo::test::waitUntil([&] {
      card = groups->findChild<VekoUserProfileCard*>();
      return card && card->isVisible() && card->texts()->isVisible() && card->texts()->width() > 10;
    }));
    QTest::mouseClick(card->texts(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("VekoProfileView"); }));
    auto* profile = top<VekoProfileView>();
    ASSERT_NE(profile, nullptr);
    // The same screen class serves the profile opened here and the one opened inside a school; the
    // type tells them apart. The second visit is checked by its group name instead.
    EXPECT_EQ(profile->profileType(), ProfileItemWidgetType::home_userprofile);
    EXPECT_TRUE(profile->isMe());
    saveWidths(QStringLiteral("profile_home"));
    pressBack();
    ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("VekoGroupListView"); }));
  }

  // In her school: the chat list's card opens her profile in the group.
  Veko_GroupHome* home = openSchool();
  ASSERT_NE(home, nullptr);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return classRoom() != nullptr; }));
  VekoChatListView* list = nullptr;
  // The cast gives null while the body is missing or is some other widget, so this waits until the
  // chat list is really the home's body, and keeps the pointer for the next step.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return (list = qobject_cast<VekoChatListView*>(home->body())); }));
  {
    auto* card = list->findChild<VekoUserProfileCard*>();
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card->texts(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("VekoProfileView"); }));
  }
  auto* mine = top<VekoProfileView>();
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->group()->groupName, QString::fromUtf8(kSchool));
  saveWidths(QStringLiteral("profile_own"));

  // A new picture and a status text.
  QTemporaryDir pictures;
  const QString picture = pictures.filePath(QStringLiteral("me.png"));
  {
    // Larger than the 256 pixels allowed for the thumbnail later on, so that check means
    // something: a 640 by 640 picture served unchanged would fail it.
    QImage image(640, 640, QImage::Format_RGB32);
    image.fill(QColor(0x6E, 0xA9, 0xE6));
    ASSERT_TRUE(image.save(picture));
  }
  mine->onTapEdit();
  ASSERT_TRUE(mine->isEditMode());
  QToolButton* pick = mine->findChild<QToolButton*>(QStringLiteral("profile_pick_picture"));
  ASSERT_NE(pick, nullptr);
  QTest::mouseClick(pick, Qt::LeftButton);
  // The picture's path typed into the file dialog.
  ASSERT_TRUE(tixo::test::chooseInFileDialog(picture));
  // Choosing the file starts work on the page. The description may be filled in only when that
  // work is over and the text field exists, or the save below could meet a page that is still
  // busy.
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return mine->findChild<QPlainTextEdit*>() != nullptr && !mine->isBusy(); }));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return mine->descriptionField() != nullptr; }));
  mine->descriptionField()->setPlainText(QStringLiteral("오늘도 즐거운 수업!"));
  saveWidths(QStringLiteral("profile_edit"));
  // Must be read before the save, which is expected to replace the user's picture. The comparison
  // after it shows that the new picture reached the logged-in user's own data.
  const QString oldPicture = holder().userinfo->userImage;
  // The save is called directly and awaited. value_or(false) makes a save that does not end in 60
  // seconds fail the same way as one that reports failure.
  ASSERT_TRUE(finish(mine->save(), 60s).value_or(false));
  EXPECT_FALSE(mine->isEditMode());
  EXPECT_EQ(mine->shownDescription(), QStringLiteral("오늘도 즐거운 수업!"));
  EXPECT_NE(holder().userinfo->userImage, oldPicture);
  saveWidths(QStringLiteral("profile_saved"));
  // The server keeps both, and serves the picture's thumbnail smaller.
  {
    // Asks the service again through a fresh helper, so what is compared is what the server
    // returns, not the text the page shows. The pictures are compared by their image codes, not as
    // whole strings.
    tixo::api::HttpHelper http;
    const auto fetched = finish(http.getUserByGroupCode(holder().userinfo->groupCode, teacherCode, false));
    ASSERT_TRUE(fetched && !fetched->isEmpty());
    EXPECT_EQ(fetched->first()->userDesc, QStringLiteral("오늘도 즐거운 수업!"));
    EXPECT_EQ(tixo::models::model_user::imageCodeOf(fetched->first()->userImage),
              tixo::models::model_user::imageCodeOf(holder().userinfo->userImage));
    const auto thumb = finish(tixo::api::dio_helper::getCachedFileFromUrl(holder().userinfo->userImageThumb));
    // Two layers are tested: the outer one is empty if the download did not end in time, the inner
    // one if it ended without a file.
    ASSERT_TRUE(thumb && *thumb);
    const QImage small(**thumb);
    EXPECT_LE(std::max(small.width(), small.height()), 256) << small.width();
  }
  pressBack();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("Veko_GroupHome"); }));

  // A classmate's profile, as a member tile of the room opens it, and a
  // one-to-one chat from it: no room exists yet, so a new one opens.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return classRoom() != nullptr; })) << [] {
    // Runs only when the assertion fails, and lists each known room as stored name, slash, display
    // name, to show which rooms had loaded.
    std::string names;
    for (const VekoChatDataPtr& c : holder().chatDataPublic)
      names += c->storedRoomInfo()->roomName.toStdString() + "/" +
               c->storedRoomInfo()->displayRoomName.toStdString() + " ";
    return names;
  }();
  const VekoChatDataPtr room = classRoom();
  UserPtr classmate;
  // The pool may hold null entries, hence the first test. If several users had this name, the last
  // one would be taken.
  for (const UserPtr& u : holder().userPool)
    if (u && u->userName == QStringLiteral("최지우")) classmate = u;
  ASSERT_NE(classmate, nullptr);
  // finish() needs a task with a value to store, so the call is wrapped in a coroutine that
  // returns true. That value is not looked at; the wait for the profile's route below decides
  // whether the opening worked.
  finish([](QObject* context, GroupMainPtr g, RoomMainPtr r, UserPtr u) -> QCoro::Task<bool> {
    auto opening =
        tixo::widgets::user_item_hooks::openUserProfile(context, std::move(g), std::move(r), std::move(u));
    co_await opening;
    co_return true;
  }(home, holder().fnCurrentGroupInfo(), room->storedRoomInfo(), classmate));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("VekoProfileView"); }));
  auto* theirs = top<VekoProfileView>();
  ASSERT_NE(theirs, nullptr);
  EXPECT_FALSE(theirs->isMe());
  ASSERT_NE(theirs->actionRow(), nullptr);
  saveWidths(QStringLiteral("profile_classmate"));
  QToolButton* chat = theirs->actionRow()->button(tixo::profile::profile_rules::ActionEntry::chat);
  ASSERT_NE(chat, nullptr);
  QTest::mouseClick(chat, Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("VekoChatInterface"); }));
  {
    const VekoChatDataPtr opened =
        nav_->current().args.value(QStringLiteral("chatData")).value<VekoChatDataPtr>();
    ASSERT_NE(opened, nullptr);
    // The same room type is used in the share step to pick out the teacher's one-to-one room.
    EXPECT_EQ(opened->storedRoomInfo()->privateType, QStringLiteral("3"));
    EXPECT_TRUE(nav_->current().args.value(QStringLiteral("isNew")).toBool());
  }
  saveWidths(QStringLiteral("chat_placeholder"));
  pressBack();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("VekoProfileView"); }));
  pressBack();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("Veko_GroupHome"); }));

  // The class room's pictures in the viewer: a picture's bubble opens it
  // over the room's pictures at that picture, the GIF's cell in its strip
  // moves to the GIF, and its arrow to the picture beside. (On the desktop
  // a video opens with the system's player; the player page is walked on a
  // phone by the room routes walk.)
  const tixo::test::walk::RoomRow classRow =
      tixo::test::walk::waitForRoomRow(*nav_, QString::fromUtf8(kClassRoom));
  // A negative row means the room was not found in the list.
  ASSERT_GE(classRow.row, 0);
  ASSERT_TRUE(tixo::test::walk::openRoomRow(*nav_, classRow));
  auto* classChat = top<tixo::chatroom::VekoChatInterface>();
  ASSERT_NE(classChat, nullptr);
  // Picks a message whose first attachment is not a GIF. The viewer then opens on a still picture,
  // and the later click on the GIF's cell is a real move to another item.
  const int pictureRow = tixo::test::walk::waitForMessageRow(classChat, [](const ChatMessage& m) {
    const ChatMessage::EntryList& images = m.extras().attachedImages;
    return !images.empty() && !tixo::profile::media_viewer_rules::isGif(images.front());
  });
  ASSERT_GE(pictureRow, 0) << "no picture in the class room";
  // Kept as a message, not a row number: the tap and the viewer check both go by its code, which
  // stays right if rows shift.
  const ChatMessagePtr shownPicture = classChat->state()->messages().at(pictureRow);
  ASSERT_TRUE(tixo::test::walk::tapBubble(classChat, shownPicture->code, tixo::bubble::Action::openMedia,
                                          tixo::bubble::ElementKind::picture));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("MediaViewer"); }));
  auto* viewer = top<MediaViewer>();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(
      tixo::profile::media_viewer_rules::itemText(viewer->items()->at(viewer->currentIndex()), "msgcode"),
      shownPicture->code);
  EXPECT_TRUE(viewer->chatMode());
  EXPECT_TRUE(viewer->showsStrip());
  // The page can be null while the viewer builds it, so it is tested before its state is read.
  // Waiting for the picture state keeps the saved screens from showing a page that is still
  // loading.
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    return viewer->imagePage() && viewer->imagePage()->showing() == ZoomImageView::Showing::picture;
  }));
  saveWidths(QStringLiteral("viewer_picture"));
  const tixo::profile::media_viewer_rules::MediaItems items = viewer->items();
  ASSERT_GE(items->size(), 4) << "the demo's four pictures";
  // Stays -1 if there is no GIF; with several, the last one is used.
  int gifAt = -1;
  for (int i = 0; i < items->size(); ++i)
    if (tixo::profile::media_viewer_rules::isGif((*items)[i])) gifAt = i;
  ASSERT_GE(gifAt, 0);
  ASSERT_NE(gifAt, viewer->currentIndex());
  {
    QWidget* row = viewer->findChild<QWidget*>(QStringLiteral("viewer_strip_row"));
    ASSERT_NE(row, nullptr);
    const QList<tixo::widgets::NetworkPictureWidget*> cells =
        row->findChildren<tixo::widgets::NetworkPictureWidget*>();
    // The index of the GIF among the items is used as an index into the cells, which only works if
    // the strip has exactly one cell per item.
    ASSERT_EQ(cells.size(), items->size());
    QTest::mouseClick(cells.at(gifAt), Qt::LeftButton);
  }
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    return viewer->currentIndex() == gifAt && viewer->imagePage() && viewer->imagePage()->isAnimated();
  }));
  saveWidths(QStringLiteral("viewer_gif"));
  {
    // The arrow towards the middle of the list: the picture beside.
    const bool forward = gifAt < items->size() - 1;
    auto* arrow = viewer->findChild<QToolButton*>(forward ? QStringLiteral("viewer_next")
                                                          : QStringLiteral("viewer_previous"));
    ASSERT_NE(arrow, nullptr);
    QTest::mouseClick(arrow, Qt::LeftButton);
    const int beside = forward ? gifAt + 1 : gifAt - 1;
    ASSERT_TRUE(tixo::test::waitUntil([&] { return viewer->currentIndex() == beside; }));
    EXPECT_TRUE(tixo::test::waitUntil([&] {
      return viewer->imagePage() && viewer->imagePage()->showing() == ZoomImageView::Showing::picture;
    }));
  }
  pressBack();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("VekoChatInterface"); }));
  pressBack();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("Veko_GroupHome"); }));

  // A message shared into two rooms: the class room and her room with the
  // first student.
  const ChatMessagePtr forwarded = room->messages.isEmpty() ? nullptr : room->messages.first();
  ASSERT_NE(forwarded, nullptr);
  // The outer optional tells whether the share has ended; the inner one is the answer of the share
  // itself, which may be empty too. The wait after the choice of rooms looks only at the outer
  // one.
  auto shared = std::make_shared<std::optional<std::optional<bool>>>();
  // Started without waiting for its end, unlike the calls through finish(): the share goes on only
  // after the test has chosen rooms on the page it opens, so waiting here would hold up those very
  // clicks.
  [[maybe_unused]] auto sharing = [](std::shared_ptr<std::optional<std::optional<bool>>> out,
                                     ChatMessagePtr message) -> QCoro::Task<> {
    auto running = tixo::socket::api_chatDrive::shareTofriend(nullptr, VEKO_INTERFACE_INSTANCE().userinfo,
                                                              std::nullopt, message);
    *out = co_await running;
  }(shared, forwarded);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("VekoReceiveSharingIntentView"); }));
  auto* sharePage = top<VekoReceiveSharingIntentView>();
  ASSERT_NE(sharePage, nullptr);
  saveWidths(QStringLiteral("share_friends"));
  QTest::mouseClick(sharePage->findChild<QPushButton*>(QStringLiteral("share_tab_1")), Qt::LeftButton);
  ASSERT_EQ(sharePage->tabIndex(), 1);
  QStringList targets;
  for (const QString& key : sharePage->currentTab()->shownKeys()) {
    // The room code is what follows the last underscore of the key: "a_b_17" would give "17". Keys
    // whose code matches no known room are passed over below.
    const VekoChatDataPtr c = holder().getChatDataByRoomCode(key.section(QLatin1Char('_'), -1));
    if (!c) continue;
    const RoomMainPtr r = c->storedRoomInfo();
    if (r->roomName == QString::fromUtf8(kClassRoom) || r->displayRoomName == QString::fromUtf8(kClassRoom) ||
        r->privateType == QLatin1String("3"))
      targets << key;
  }
  // Exactly two: the class room and a single one-to-one room. The new chat opened from the
  // classmate's profile had nothing sent in it, and must not appear here as a third.
  ASSERT_EQ(targets.size(), 2) << sharePage->currentTab()->shownKeys().join('|').toStdString();
  for (const QString& key : targets) {
    auto* card = sharePage->findChild<QWidget*>(QStringLiteral("share_card_") + key);
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::LeftButton);
  }
  EXPECT_EQ(sharePage->selectionCount(), 2);
  saveWidths(QStringLiteral("share_rooms"));
  // The bar's button is clicked if it can be found by name; otherwise the page's own complete() is
  // called, so the step goes on either way.
  QPushButton* done = sharePage->topBar()->findChild<QPushButton*>(QStringLiteral("nav_complete"));
  if (done) {
    QTest::mouseClick(done, Qt::LeftButton);
  } else {
    sharePage->complete();
  }
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shared->has_value(); }, 60s));
  {
    // Both rooms got the forwarded text on the server.
    const QString text = forwarded->message;
    QStringList roomsWithIt;
    int copies = 0;
    // Each try fetches the chat from the server again and counts from zero. The counters live
    // outside the lambda so that the failure message can show the last try's numbers. A fetch that
    // does not end in time just counts as a failed try.
    ASSERT_TRUE(tixo::test::waitUntil([&] {
      tixo::api::HttpChatHelper chatApi;
      const auto all = finish(chatApi.getChat(QStringLiteral("0"), teacherCode, true, false, false, false));
      roomsWithIt.clear();
      copies = 0;
      if (!all) return false;
      for (const ChatMessagePtr& m : *all) {
        if (m->message != text) continue;
        ++copies;
        if (!roomsWithIt.contains(m->roomcode)) roomsWithIt << m->roomcode;
      }
      // The original and a copy in the class room, one in the other room.
      return copies >= 3 && roomsWithIt.size() == 2;
    })) << copies
        << " " << roomsWithIt.join('|').toStdString();
  }

  // The settings from the chat list's top bar, then the account page and
  // the user information.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("Veko_GroupHome"); }));
  // The list is taken from the home's body again instead of trusting the earlier pointer, and its
  // button is pressed only once the list says it is no longer navigating.
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    list = qobject_cast<VekoChatListView*>(home->body());
    return list && !list->state()->navigating();
  }));
  QTest::mouseClick(list->topBar()->button(QStringLiteral("nav_settings")), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("SettingScreen"); }));
  auto* settings = top<SettingScreen>();
  ASSERT_NE(settings, nullptr);
  // The order matters as well as the contents, because the rows are clicked by index below: row 2
  // is the user information and row 0 the account page.
  EXPECT_EQ(settings->entries(), (QList<tixo::profile::settings_rules::Setting>{
                                     tixo::profile::settings_rules::Setting::account,
                                     tixo::profile::settings_rules::Setting::group,
                                     tixo::profile::settings_rules::Setting::userinfo}));
  saveWidths(QStringLiteral("settings"));
  QTest::mouseClick(settings->row(2), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("UserInformationSetting"); }));
  // Its invitations' answer is in.
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
  saveWidths(QStringLiteral("user_information"));
  pressBack();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("SettingScreen"); }));
  QTest::mouseClick(settings->row(0), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("AccountSetup_Page"); }));
  auto* account = top<AccountSetup_Page>();
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(account->emailHint(), QString::fromLatin1(kTeacherEmail));
  saveWidths(QStringLiteral("account"));

  // Logout: the start screen, nothing of hers left on disk.
  QTest::mouseClick(account->logoutButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return nav_->stackNames() == QStringList{"TixoForDesktop"}; }));
  // Goes through the schema's own list, so a table added there is checked without a change here;
  // the two names skipped below are exempt. The first column serves only as the sort order the
  // query asks for.
  for (const tixo::store::TableDef& t : tixo::store::allTables()) {
    const std::string name = t.name;
    if (name == "veko_navigation" || name == "veko_badge") continue;
    EXPECT_TRUE(rowsOf(t.name, t.columns.front().name).empty()) << name;
  }
  QStringList keys = holder().prefs->keys();
  // Sorted because the store's own order is not relied on; the expected list is written in sorted
  // order. A preference that is meant to survive logout has to be added to it.
  keys.sort();
  EXPECT_EQ(keys, (QStringList{"use_now_no_account__", "veko_version"}));
  // The message travels over a socket and may arrive after the start screen is already showing, so
  // it is waited for.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return socket_.received().contains("\"LOGOUT()\""); }));
  saveWidths(QStringLiteral("after_logout"));

  // The demo student logs in: only her own things show and are stored.
  logIn(kStudentEmail);
  if (HasFatalFailure()) return;
  EXPECT_NE(holder().userinfo->userCode, teacherCode);
  EXPECT_EQ(holder().userinfo->userName, QStringLiteral("이서준"));
  auto* groups = top<VekoGroupListView>();
  ASSERT_NE(groups, nullptr);
  auto* studentCard = groups->findChild<VekoUserProfileCard*>();
  ASSERT_NE(studentCard, nullptr);
  saveWidths(QStringLiteral("student_group_list"));
  // The row is written some time after the group list shows. Without this wait the loop below
  // could run over an empty table and check nothing.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !rowsOf("veko_user", "usercode").empty(); }));
  for (const Json& row : rowsOf("veko_user", "usercode"))
    EXPECT_EQ(QString::fromStdString(row.value("usercode", "")), holder().userinfo->userCode);
  EXPECT_EQ(holder().accountUser->userEmail, QString::fromLatin1(kStudentEmail));
  // The student may have a one-to-one room with the teacher, so the teacher's code alone is no
  // error. Only a one-to-one room holding both the teacher and the classmate from the first half
  // counts as left over from her session.
  for (const VekoChatDataPtr& c : holder().getAllChatData()) {
    const RoomMainPtr r = c->storedRoomInfo();
    EXPECT_FALSE(r->privateType == QLatin1String("3") && r->memberCodes.contains(teacherCode) &&
                 r->memberCodes.contains(classmate->userCode))
        << "the teacher's room with another student";
  }
}

}  // namespace
