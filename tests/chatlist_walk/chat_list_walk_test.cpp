// A newcomer's walk through the real screens against the real localservice
// with its demo data: the desktop shell with its start screen, the e-mail
// login (the tray stays), the group list at the default 390-pixel window, a
// group's home with its public and personal rooms and the ways back out of
// it (the top bar's door, Escape), a screen this build does not have yet and
// the way back from it, the menus, folding the room section, a search, and
// pinning and muting rooms from their slide panes; then, from the personal
// list's top bar, a new one-to-one chat and a group room of two members, a
// third member invited into it and its member list. Each screen is saved at
// 390, 700 and 1000 pixels wide into "screens/" beside the test program.

#include "accounts/email_login_page.h"
#include "accounts/signup_alerts.h"
#include "accounts/start_screen.h"
#include "api/http_helper.h"
#include "chatlist/chat_list_row.h"
#include "chatlist/chat_list_slide.h"
#include "chatlist/chat_list_view.h"
#include "chatlist/group_card.h"
#include "chatlist/group_list.h"
#include "chatlist/pickers/member_list.h"
#include "chatlist/pickers/picker_screens.h"
#include "chatlist/room_prefs.h"
#include "chatroom/chat_room_state.h"
#include "foundation/debug_channels.h"
#include "foundation/labels_locale.h"
#include "foundation/settings.h"
#include "platform/connectivity.h"
#include "platform/device_info.h"
#include "platform/qt_translations.h"
#include "platform/tray_fake.h"
#include "shell/app_wiring.h"
#include "shell/group_home.h"
#include "shell/group_home_nav.h"
#include "shell/route_table.h"
#include "shell/system_tray.h"
#include "shell/tixo_for_desktop.h"
#include "socket/veko_socketservice_provider.h"
#include "state/veko_interface_provider.h"
#include "support/dialogs.h"
#include "support/fake_clock.h"
#include "support/fake_tcp_server.h"
#include "support/local_service_process.h"
#include "support/screen_check.h"
#include "support/screens.h"
#include "support/sign_in.h"
#include "support/socket_service.h"
#include "support/test_connectivity.h"
#include "support/wait.h"
#include "widgets/group_separator.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/profile_card.h"
#include "widgets/profile_thumbnail.h"
#include "widgets/veko_nav_bar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using namespace std::chrono_literals;

constexpr char kTeacherEmail[] = "teacher@demo.tixo";
constexpr char kTeacherPassword[] = "demo1234";
constexpr char kClassRoom[] = "2학년 3반";
constexpr char kSchool[] = "타익소 데모중학교";
// Members of the demo school the walk picks.
constexpr char kColleague[] = "박지훈";
constexpr char kStudent2[] = "최지우";
constexpr char kStudent3[] = "정민서";
constexpr char kGuardian[] = "이서준 보호자";

VEKO_INTERFACE_PROVIDER& holder() { return VEKO_INTERFACE_INSTANCE(); }

// Runs the task on the event loop to its end.
template <typename T>
std::optional<T> finish(QCoro::Task<T> task, std::chrono::milliseconds bound = tixo::test::kWaitBound) {
  auto out = std::make_shared<std::optional<T>>();
  [[maybe_unused]] auto running = [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> o) -> QCoro::Task<> {
    T value = co_await t;
    *o = std::move(value);
  }(std::move(task), out);
  tixo::test::waitUntil([&] { return out->has_value(); }, bound);
  return *out;
}

// A left-button drag on the widget, the moves sent as the window system
// would while the button is held.
void dragLeft(QWidget* w, QPoint from, QPoint to) {
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
  constexpr int kSteps = 6;
  for (int i = 1; i <= kSteps; ++i) {
    const QPointF at(from + (to - from) * i / kSteps);
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
  }
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
}

// Each row's room names (stored, display and override), joined.
QStringList roomNamesOf(const ChatListModel* model) {
  QStringList out;
  for (int r = 0; r < model->rowCount(); ++r) {
    const RoomMainPtr room = model->roomAt(r)->storedRoomInfo();
    out << room->roomName + u'/' + room->displayRoomName + u'/' + room->overrideRoomName;
  }
  return out;
}

// Types the text key by key (QTest's key clicks take ASCII only).
void typeText(QWidget* w, const QString& text) {
  for (const QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(w, &release);
  }
}

// The mean grey level (0 black .. 255 white) of a widget's picture.
int meanGrey(QWidget* w) {
  const QImage image = w->grab().toImage();
  if (image.isNull()) return -1;
  qint64 sum = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) sum += qGray(image.pixel(x, y));
  return int(sum / qMax<qint64>(1, qint64(image.width()) * image.height()));
}

// Opens a menu by sending the event and, once it shows (a menu may run its
// own loop or pop up and return), hands it to look and closes it.
void withOpenMenu(const std::function<void()>& open, const std::function<void(QMenu*)>& look) {
  struct Probe {
    bool seen = false;
    bool stop = false;
    std::function<void(QMenu*)> look;
  };
  const auto probe = std::make_shared<Probe>();
  probe->look = look;
  const auto step = std::make_shared<std::function<void()>>();
  *step = [probe, weak = std::weak_ptr<std::function<void()>>(step)] {
    if (probe->stop) return;
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible()) {
      if (auto again = weak.lock())
        QMetaObject::invokeMethod(
            qApp, [again] { (*again)(); }, Qt::QueuedConnection);
      return;
    }
    probe->seen = true;
    probe->stop = true;
    probe->look(menu);
    menu->close();
  };
  QMetaObject::invokeMethod(
      qApp, [step] { (*step)(); }, Qt::QueuedConnection);
  open();
  EXPECT_TRUE(tixo::test::waitUntil([&] { return probe->seen; })) << "no menu opened";
  probe->stop = true;
  tixo::test::spinEventLoop();
}

QStringList titlesOf(const ChatListModel* model) {
  QStringList out;
  for (int r = 0; r < model->rowCount(); ++r)
    out << model->index(r).data(ChatListModel::TitleRole).toString();
  return out;
}

class ChatlistWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    DEBUGFLAG = true;
    // The walk of a Korean user: the screens' labels in Korean.
    tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
    qputenv("TIXO_PLATFORM", "linux");
    qputenv("TIXO_API_HOST", "127.0.0.1");
    qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
    qputenv("TIXO_SOCKET_HOST", "127.0.0.1");
    qputenv("TIXO_SOCKET_PORT", QByteArray::number(socket_.port()));
    tixo::platform::setConnectivity(&connectivity_);
    device_.info.deviceId = QStringLiteral("walk-1");
    tixo::platform::setDeviceInfoPlugin(&device_);
    holder().deviceInfoPlugin = &device_;
    // Alerts of the account screens are recorded instead of shown modally.
  }
  void TearDown() override {
    tixo::platform::setSystemTrayFactory({});
    tixo::shell::setNavigator(nullptr);
    frame_.reset();
    EXPECT_TRUE(tixo::test::disposeSocketService());
    tixo::platform::setDeviceInfoPlugin(nullptr);
    tixo::test::restoreTestConnectivity();
  }

  template <typename W>
  W* top() const {
    return qobject_cast<W*>(nav_->currentWidget());
  }
  bool shows(const char* name) const {
    return nav_->stackNames().value(nav_->stackNames().size() - 1) == name;
  }

  static void save(QWidget* w, const QString& name) {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
    QDir().mkpath(dir);
    // Lists lay their rows out on the next pass of the event loop.
    tixo::test::spinEventLoop();
    w->grab().save(dir + name);
  }
  // The window at the three widths a screen must look finished at, saved as
  // walk_<name>_<width>.png; the window returns to the default width.
  void saveWidths(const QString& name) {
    tixo::test::saveAtWidths(frame_.get(), QStringLiteral("walk_") + name);
  }
  void pressEscape() {
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != frame_.get()) target = nav_->currentWidget();
    QTest::keyClick(target, Qt::Key_Escape);
    tixo::test::spinEventLoop();
  }

  // Waits while deleting what was let go: a test's own loop does not run
  // deferred deletions, and closed screens report their closing by going.
  static bool until(const std::function<bool()>& done,
                    std::chrono::milliseconds bound = tixo::test::kWaitBound) {
    return tixo::test::waitUntil(
        [&] {
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          return done();
        },
        bound);
  }
  template <typename P>
  P* pickerOnTop() {
    P* picker = nullptr;
    until([&] {
      picker = qobject_cast<P*>(nav_->currentWidget());
      return picker && !picker->isLoading();
    });
    return picker;
  }
  static int rowNamed(const UserPickerView* picker, const QString& name) {
    for (int i = 0; i < picker->shownEntries().size(); ++i)
      if (picker->shownEntries().at(i)->userName == name) return i;
    return -1;
  }
  static void clickRow(UserPickerView* picker, int row) {
    QListView* rows = picker->listView();
    rows->scrollTo(picker->model()->index(row));
    tixo::test::spinEventLoop();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier,
                      rows->visualRect(picker->model()->index(row)).center());
  }
  static int rowOfRoom(VekoChatListView* list, const QString& code) {
    for (int r = 0; r < list->model()->rowCount(); ++r)
      if (list->model()->roomAt(r)->storedRoomInfo()->roomCode == code) return r;
    return -1;
  }
  static int serverMemberCount(const QString& roomcode) {
    tixo::api::HttpHelper http;
    const auto codes = finish(http.getCodesOfRoomMembers(roomcode));
    return codes ? int(codes->size()) : -1;
  }
  // The top bar's new-chat control on the personal list: the people picked
  // by name, the completion, and the room the list asked the navigator to
  // open as new. Where the room screen is not built, its placeholder shows;
  // the walk closes it and continues with the room's own state.
  VekoChatDataPtr startChat(VekoChatListView* personal, const QStringList& names) {
    QToolButton* make = personal->topBar()->button(QStringLiteral("nav_make_chatroom"));
    if (!make) return nullptr;
    QTest::mouseClick(make, Qt::LeftButton);
    auto* picker = pickerOnTop<VekoCreateChatView>();
    if (!picker) return nullptr;
    if (names.size() == 1) saveWidths(QStringLiteral("new_chat_picker"));
    for (const QString& name : names) {
      const int row = rowNamed(picker, name);
      if (row < 0) return nullptr;
      clickRow(picker, row);
    }
    if (names.size() > 1) saveWidths(QStringLiteral("new_chat_picked"));
    QTest::mouseClick(picker->bar()->findChild<QPushButton*>(QStringLiteral("nav_complete")), Qt::LeftButton);
    if (!until([&] { return shows("VekoChatInterface"); })) return nullptr;
    const VekoChatInterfaceState::Args args = VekoChatInterfaceState::argsOfRoute(nav_->current().args);
    EXPECT_TRUE(args.isNew);
    EXPECT_FALSE(args.isPrivate);
    EXPECT_EQ(args.roomType, VEKOROOMTYPE::personal);
    EXPECT_TRUE(personal->state()->navigating());
    nav_->pop();
    if (!until([&] { return shows("Veko_GroupHome") && !personal->state()->navigating(); })) return nullptr;
    return args.chatData;
  }
  // The room's first message from its own state: it creates the room on the
  // server and stores the message there. The new room's code.
  QString sendFirstMessage(const VekoChatDataPtr& chat, const QString& text) {
    VekoChatInterfaceState::Args args;
    args.chatData = chat;
    args.isNew = true;
    VekoChatInterfaceState room(std::move(args));
    room.initState();
    // Typed into the input and sent, as the room's send button does.
    room.onInputEdited(text);
    VekoChatInterfaceState::SendArgs send;
    send.message = text;
    const auto sent =
        finish([](VekoChatInterfaceState& r, VekoChatInterfaceState::SendArgs a) -> QCoro::Task<bool> {
          co_await r.tixoSendMessage(std::move(a));
          co_return true;
        }(room, std::move(send)));
    const QString code = room.isNew() ? QString() : room.roomCode();
    room.dispose();
    return sent ? code : QString();
  }

  static constexpr int kDefaultWidth = 390;
  static constexpr int kWindowHeight = 820;

  tixo::test::FakeTcpServer socket_;
  tixo::platform::FakeConnectivity connectivity_{{tixo::platform::ConnectivityKind::ethernet}};
  tixo::platform::FakeDeviceInfo device_;
  std::unique_ptr<QStackedWidget> frame_;
  std::unique_ptr<tixo::shell::StackNavigator> nav_;
  // A screen that opens as the navigator's placeholder fails the walk.
  tixo::test::FailOnPlaceholder failOnPlaceholder_;
};

TEST_F(ChatlistWalk, TheDemoTeacherLogsInOpensHerSchoolAndSortsHerRooms) {
  QTemporaryDir data;
  tixo::test::LocalServiceProcess service(data.path(), /*demo=*/true);
  ASSERT_NE(service.port(), 0) << service.errors().toStdString();
  qputenv("TIXO_API_PORT", QByteArray::number(service.port()));
  tixo::settings().reload();

  // Set-up on the server, outside the screens: the teacher's own memo room,
  // which shows in the personal list of every group, so that her personal
  // list has two rooms to order.
  {
    tixo::api::HttpHelper http;
    const QList<UserPtr> users =
        tixo::test::signInByEmail(QString::fromLatin1(kTeacherEmail), QString::fromLatin1(kTeacherPassword));
    ASSERT_FALSE(users.isEmpty());
    const auto memo = finish(http.makeMyPrivateChatRoom(users.first()));
    ASSERT_TRUE(memo && !memo->isEmpty()) << service.errors().toStdString();
  }

  tixo::shell::wireApplicationServices();
  tixo::shell::installRouteTable();
  // The program's look, as its start applies it (menus included).
  tixo::widgets::lib_veko_ui::applyVekoTheme(tixo::widgets::lib_veko_ui::VekoThemeWidget(), *qApp);
  tixo::platform::installQtTranslations(QStringLiteral("ko"));
  ASSERT_TRUE(tixo::test::waitUntil([] { return holder().prefs != nullptr; }));
  // The offscreen platform has no tray: a recording one stands in for it.
  tixo::platform::FakeSystemTray* fakeTray = nullptr;
  tixo::platform::setSystemTrayFactory([&fakeTray]() -> std::unique_ptr<tixo::platform::SystemTray> {
    auto tray = std::make_unique<tixo::platform::FakeSystemTray>();
    fakeTray = tray.get();
    return tray;
  });
  frame_ = std::make_unique<QStackedWidget>();
  nav_ = std::make_unique<tixo::shell::StackNavigator>(frame_.get());
  tixo::shell::setNavigator(nav_.get());
  frame_->resize(kDefaultWidth, kWindowHeight);
  frame_->show();

  // The desktop shell, as the program starts it: the start screen, "Log In",
  // and the tray, made when the shell is first shown.
  nav_->push(tixo::test::screenNamed(QStringLiteral("TixoForDesktop")));
  auto* shell = top<tixo::shell::TixoForDesktop>();
  ASSERT_NE(shell, nullptr);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return fakeTray && !fakeTray->menu.isEmpty(); }));
  tixo::shell::TixoSystemTray* tray = tixo::shell::applicationTray();
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(shell->systemTray(), tray);
  auto* welcome = qobject_cast<tixo::accounts::WelcomeUserScreen*>(shell->contentWidget());
  ASSERT_NE(welcome, nullptr);
  saveWidths(QStringLiteral("start"));
  auto* loginButton = welcome->findChild<QWidget*>(QStringLiteral("login_button"));
  ASSERT_NE(loginButton, nullptr);
  QTest::mouseClick(loginButton, Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("TixoLoginScreen"); }));

  // The e-mail login page, and the password reset page it leads to: its
  // header arrow leads back.
  auto* login = top<tixo::accounts::TixoLoginScreen>();
  ASSERT_NE(login, nullptr);
  saveWidths(QStringLiteral("login"));
  auto* resetLink = login->findChild<QPushButton*>(QStringLiteral("password_reset_link"));
  ASSERT_NE(resetLink, nullptr);
  QTest::mouseClick(resetLink, Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return nav_->stackNames().size() == 3; }));
  saveWidths(QStringLiteral("password_reset"));
  {
    auto* bar = nav_->currentWidget()->findChild<VekoNavigationBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->button(QStringLiteral("nav_back")), nullptr);
    QTest::mouseClick(bar->button(QStringLiteral("nav_back")), Qt::LeftButton);
    tixo::test::spinEventLoop();
  }
  ASSERT_TRUE(shows("TixoLoginScreen"));
  auto* email = login->findChild<QLineEdit*>(QStringLiteral("email_field"));
  auto* password = login->findChild<QLineEdit*>(QStringLiteral("password_field"));
  auto* submit = login->findChild<QPushButton*>(QStringLiteral("login_submit"));
  ASSERT_TRUE(email && password && submit);
  QTest::keyClicks(email, QString::fromLatin1(kTeacherEmail));
  QTest::keyClicks(password, QString::fromLatin1(kTeacherPassword));
  QTest::mouseClick(submit, Qt::LeftButton);
  ASSERT_TRUE(
      tixo::test::waitUntil([&] { return nav_->stackNames() == QStringList{"VekoGroupListView"}; }, 60s))
      << tixo::test::describe(tixo::test::frontDialog()).text.toStdString() << service.errors().toStdString();

  // The login replaced every screen, the shell included; the tray is the
  // process's and stays, with its menu, and still shows and folds the window.
  tixo::test::spinEventLoop();
  EXPECT_EQ(tixo::shell::applicationTray(), tray);
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(tray->parent(), QCoreApplication::instance());
  EXPECT_EQ(tray->tray(), fakeTray);
  EXPECT_EQ(fakeTray->menuLabels(), (QStringList{QStringLiteral("키보라 열기"), QStringLiteral("접어두기"),
                                                 QStringLiteral("-"), QStringLiteral("닫기")}));
  fakeTray->menu[1].action();  // fold
  EXPECT_FALSE(frame_->isVisible());
  fakeTray->menu[0].action();  // open
  EXPECT_TRUE(frame_->isVisible());

  // The group list: her school's card.
  auto* groups = top<VekoGroupListView>();
  ASSERT_NE(groups, nullptr);
  VekoGroupCardWidget2* school = nullptr;
  const auto findSchool = [&] {
    school = nullptr;
    for (VekoGroupCardWidget2* card : groups->cards())
      if (card->settings().name == QString::fromUtf8(kSchool)) school = card;
    return school != nullptr && !groups->showsSplash();
  };
  ASSERT_TRUE(tixo::test::waitUntil(findSchool));

  // At the default 390-pixel window nothing is wider than the window: the
  // profile card (her name and picture) and the section buttons are inside.
  tixo::test::spinEventLoop();
  auto* scroll = groups->findChild<QScrollArea*>();
  ASSERT_TRUE(scroll && scroll->widget());
  EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
  EXPECT_LE(frame_->width(), kDefaultWidth);
  auto* card = groups->findChild<VekoUserProfileCard*>();
  ASSERT_NE(card, nullptr);
  const QRect cardInWindow(card->mapTo(frame_.get(), QPoint(0, 0)), card->size());
  EXPECT_LE(cardInWindow.right(), frame_->width());
  const QRect avatar(card->avatar()->mapTo(frame_.get(), QPoint(0, 0)), card->avatar()->size());
  EXPECT_TRUE(frame_->rect().contains(avatar)) << avatar.x() << "," << avatar.y();
  EXPECT_LT(avatar.top(), 200) << "no blank band above the card";
  auto* section = groups->findChild<VekoGroupSeparater*>();
  ASSERT_TRUE(section && section->expandButton());
  const QRect expand(section->expandButton()->mapTo(frame_.get(), QPoint(0, 0)),
                     section->expandButton()->size());
  EXPECT_TRUE(frame_->rect().contains(expand));
  saveWidths(QStringLiteral("group_list"));
  ASSERT_TRUE(tixo::test::waitUntil(findSchool));

  const auto openSchool = [&]() -> Veko_GroupHome* {
    if (!tixo::test::waitUntil(findSchool)) return nullptr;
    QTest::mouseClick(school, Qt::LeftButton);
    if (!tixo::test::waitUntil([&] { return shows("Veko_GroupHome"); })) return nullptr;
    return top<Veko_GroupHome>();
  };
  const auto backAtGroupList = [&] {
    return tixo::test::waitUntil(
        [&] { return nav_->stackNames() == QStringList{"VekoGroupListView"} && groups->isVisible(); });
  };

  // Out of the group home by Escape, and by the door of the list's top bar.
  ASSERT_NE(openSchool(), nullptr);
  pressEscape();
  ASSERT_TRUE(backAtGroupList()) << nav_->stackNames().join('|').toStdString();
  {
    Veko_GroupHome* again = openSchool();
    ASSERT_NE(again, nullptr);
    VekoChatListView* list = nullptr;
    ASSERT_TRUE(
        tixo::test::waitUntil([&] { return (list = qobject_cast<VekoChatListView*>(again->body())); }));
    ASSERT_TRUE(list->topBar() && list->topBar()->button(QStringLiteral("nav_door")));
    QTest::mouseClick(list->topBar()->button(QStringLiteral("nav_door")), Qt::LeftButton);
    ASSERT_TRUE(backAtGroupList()) << nav_->stackNames().join('|').toStdString();
  }
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    return holder().currentGroupInfo && holder().currentGroupInfo->groupCode == QLatin1String("0");
  }));

  // The group home opens on the public rooms: the class room.
  auto* home = openSchool();
  ASSERT_NE(home, nullptr);
  auto listOf = [&](VEKOROOMTYPE kind) -> VekoChatListView* {
    auto* list = qobject_cast<VekoChatListView*>(home->body());
    return list && list->state()->roomType() == kind ? list : nullptr;
  };
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    auto* list = listOf(VEKOROOMTYPE::public_);
    return list && !roomNamesOf(list->model()).filter(QString::fromUtf8(kClassRoom)).isEmpty();
  })) << (home->body() ? home->body()->objectName().toStdString() : std::string("no body"))
      << " "
      << (listOf(VEKOROOMTYPE::public_)
              ? roomNamesOf(listOf(VEKOROOMTYPE::public_)->model()).join('|').toStdString()
              : std::string("not public"))
      << " pool " << holder().chatDataPublic.size() << " presence "
      << VEKO_SOCKETSERVICE_INSTANCE().presenceMap->dump();
  saveWidths(QStringLiteral("public_rooms"));

  // A screen this build does not have yet (the list's settings): a page with
  // a title and a short text, and ways back by its arrow and by Escape.
  const auto openSettings = [&] {
    VekoChatListView* list = listOf(VEKOROOMTYPE::public_);
    if (!list || !list->topBar() || !list->topBar()->button(QStringLiteral("nav_settings"))) return false;
    QTest::mouseClick(list->topBar()->button(QStringLiteral("nav_settings")), Qt::LeftButton);
    return tixo::test::waitUntil([&] { return shows("SettingScreen"); });
  };
  if (!tixo::shell::hasScreen(QStringLiteral("SettingScreen"))) {
    ASSERT_TRUE(openSettings());
    QWidget* page = nav_->currentWidget();
    auto* text = page->findChild<QLabel*>(QStringLiteral("placeholder_text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("이 화면은 아직 준비 중입니다."));
    auto* bar = page->findChild<VekoNavigationBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->title(), QStringLiteral("설정"));
    saveWidths(QStringLiteral("placeholder"));
    ASSERT_NE(bar->button(QStringLiteral("nav_back")), nullptr);
    QTest::mouseClick(bar->button(QStringLiteral("nav_back")), Qt::LeftButton);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("Veko_GroupHome"); }));
    ASSERT_TRUE(tixo::test::waitUntil([&] {
      VekoChatListView* list = listOf(VEKOROOMTYPE::public_);
      return list && !list->state()->navigating();
    }));
    ASSERT_TRUE(openSettings());
    pressEscape();
    ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("Veko_GroupHome"); }));
    ASSERT_TRUE(tixo::test::waitUntil([&] {
      VekoChatListView* list = listOf(VEKOROOMTYPE::public_);
      return list && !list->state()->navigating();
    }));
  }

  // Menus are drawn on a light ground, never as black boxes: the text
  // field's own menu and the rooms' menu from the keyboard.
  {
    VekoChatListView* list = listOf(VEKOROOMTYPE::public_);
    ASSERT_NE(list, nullptr);
    list->setSearchVisible(true);
    QLineEdit* field = list->searchField();
    withOpenMenu(
        [&] {
          QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                                  field->mapToGlobal(QPoint(10, 10)));
          QCoreApplication::sendEvent(field, &event);
        },
        [&](QMenu* menu) {
          EXPECT_GT(meanGrey(menu), 200) << "the text field's menu is dark";
          save(menu, QStringLiteral("walk_text_field_menu.png"));
        });
    list->setSearchVisible(false);
    QListView* rooms = list->listView();
    rooms->setCurrentIndex(list->model()->index(0));
    withOpenMenu(
        [&] {
          QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(20, 20),
                                  rooms->viewport()->mapToGlobal(QPoint(20, 20)));
          QCoreApplication::sendEvent(rooms, &event);
        },
        [&](QMenu* menu) {
          EXPECT_EQ(menu->objectName(), QStringLiteral("chatListRowMenu"));
          EXPECT_GT(meanGrey(menu), 200) << "the room menu is dark";
          save(menu, QStringLiteral("walk_room_menu.png"));
        });
  }

  // The room section folds away and comes back; the header stays in place.
  {
    VekoChatListView* list = listOf(VEKOROOMTYPE::public_);
    ASSERT_TRUE(list && list->separator() && list->separator()->expandButton());
    const int separatorTop = list->separator()->mapTo(list, QPoint(0, 0)).y();
    QTest::mouseClick(list->separator()->expandButton(), Qt::LeftButton);
    ASSERT_TRUE(
        tixo::test::waitUntil([&] { return !list->roomsVisible() && !list->listView()->isVisible(); }));
    tixo::test::spinEventLoop();
    EXPECT_EQ(list->separator()->mapTo(list, QPoint(0, 0)).y(), separatorTop);
    saveWidths(QStringLiteral("public_rooms_folded"));
    QTest::mouseClick(list->separator()->expandButton(), Qt::LeftButton);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return list->roomsVisible() && list->listView()->isVisible(); }));
  }

  // The personal tab through the bottom bar: the one-to-one room, and the
  // memo room after it (it has no messages yet).
  GroupHomeNavBar* bar = home->navigationBar();
  ASSERT_TRUE(bar && bar->isVisible());
  const int personalTab = int(bar->items().indexOf(TabKind::personal));
  ASSERT_GE(personalTab, 0);
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->itemRect(personalTab).center());
  VekoChatListView* personal = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    personal = listOf(VEKOROOMTYPE::personal);
    return personal && personal->model()->rowCount() == 2;
  }));
  auto* rows = personal->findChild<QListView*>(QStringLiteral("chatListRooms"));
  ASSERT_NE(rows, nullptr);
  ChatListModel* model = personal->model();
  auto roomOf = [&](int row) { return model->roomAt(row)->storedRoomInfo(); };
  ASSERT_NE(roomOf(0)->privateType, QStringLiteral("1"));
  ASSERT_EQ(roomOf(1)->privateType, QStringLiteral("1"));
  const QString pairCode = roomOf(0)->roomCode;
  const QString memoCode = roomOf(1)->roomCode;
  const QString partner = titlesOf(model).first();
  ASSERT_FALSE(partner.isEmpty());

  // A search word from the top bar's search button: the partner's name
  // keeps only the one-to-one room; the button again closes the bar.
  QToolButton* searchButton = personal->topBar()->button(QStringLiteral("nav_search"));
  ASSERT_NE(searchButton, nullptr);
  QTest::mouseClick(searchButton, Qt::LeftButton);
  auto* search = personal->findChild<QLineEdit*>(QStringLiteral("chatListSearch"));
  ASSERT_TRUE(search && search->isVisible());
  typeText(search, partner);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return model->rowCount() == 1; }));
  EXPECT_EQ(roomOf(0)->roomCode, pairCode);
  saveWidths(QStringLiteral("personal_search"));
  search->clear();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return model->rowCount() == 2; }));
  QTest::mouseClick(personal->topBar()->button(QStringLiteral("nav_search")), Qt::LeftButton);
  EXPECT_FALSE(search->isVisible());

  // Slide the memo room open and pin it: it moves to the top.
  QWidget* viewport = rows->viewport();
  auto rowPoint = [&](int row, qreal share) {
    const QRect r = rows->visualRect(model->index(row));
    return QPoint(r.left() + int(r.width() * share), r.center().y());
  };
  auto actionPoint = [&](int row, tixo::widgets::slidable_row::Action action) {
    for (const auto& [a, rect] : personal->slide()->actionRects(row))
      if (a == action) return rect.center();
    return QPoint(-1, -1);
  };
  dragLeft(viewport, rowPoint(1, 0.95), rowPoint(1, 0.2));
  ASSERT_EQ(personal->slide()->openRow(), 1);
  EXPECT_EQ(personal->state()->openSlideIndex(), 1);
  save(frame_.get(), QStringLiteral("walk_personal_slide_open_390.png"));
  EXPECT_EQ(actionPoint(1, tixo::widgets::slidable_row::Action::mute),
            QPoint(-1, -1));  // the memo room cannot be muted
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier,
                    actionPoint(1, tixo::widgets::slidable_row::Action::pin));
  ASSERT_EQ(roomOf(0)->roomCode, memoCode);
  EXPECT_TRUE(roomOf(0)->pined);
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return tixo::chatlist::room_prefs::storedPinned(roomOf(0)->groupCode, memoCode); }));

  // Then mute the one-to-one room, now second.
  dragLeft(viewport, rowPoint(1, 0.95), rowPoint(1, 0.2));
  ASSERT_EQ(personal->slide()->openRow(), 1);
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier,
                    actionPoint(1, tixo::widgets::slidable_row::Action::mute));
  EXPECT_EQ(roomOf(1)->roomCode, pairCode);
  EXPECT_TRUE(roomOf(1)->mute);
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return tixo::chatlist::room_prefs::storedMuted(roomOf(1)->groupCode, pairCode); }));
  EXPECT_FALSE(tixo::chatlist::room_prefs::storedPinned(roomOf(1)->groupCode, pairCode));
  EXPECT_TRUE(shows("Veko_GroupHome"));  // no action opened a room
  saveWidths(QStringLiteral("personal_sorted"));

  // A new one-to-one chat from the top bar: the new-chat picker, a
  // colleague picked, and the room it prepared opened as new.
  const QString colleague = QString::fromUtf8(kColleague);
  VekoChatDataPtr pairChat = startChat(personal, {colleague});
  ASSERT_NE(pairChat, nullptr);
  EXPECT_EQ(pairChat->storedRoomInfo()->privateType, QStringLiteral("3"));
  const QString pairRoom = sendFirstMessage(pairChat, QStringLiteral("선생님, 회의 자료 보내드릴게요."));
  ASSERT_FALSE(pairRoom.isEmpty());
  QTest::mouseClick(personal->topBar()->button(QStringLiteral("nav_refresh")), Qt::LeftButton);
  ASSERT_TRUE(until([&] { return rowOfRoom(personal, pairRoom) >= 0; }))
      << titlesOf(personal->model()).join('|').toStdString();

  // A group room with two members, then a third invited into it.
  const QString first = QString::fromUtf8(kStudent2);
  const QString second = QString::fromUtf8(kStudent3);
  VekoChatDataPtr groupChat = startChat(personal, {first, second});
  ASSERT_NE(groupChat, nullptr);
  EXPECT_EQ(groupChat->storedRoomInfo()->privateType, QStringLiteral("0"));
  EXPECT_EQ(groupChat->storedRoomInfo()->memberCodes.size(), 3);
  const QString groupRoom = sendFirstMessage(groupChat, QStringLiteral("모둠 과제 방입니다."));
  ASSERT_FALSE(groupRoom.isEmpty());
  {
    VekoChatInterfaceState::Args args;
    args.chatData = groupChat;
    VekoChatInterfaceState room(std::move(args));
    room.initState();
    QStringList invited;
    auto inviting = tixo::widgets::chat_pickers::showInvitePicker(
        holder().fnCurrentGroupInfo(), groupChat, groupChat->roomInfo()->memberCodes,
        [&room](QStringList codes) { return room.onInvitePersons(std::move(codes)); });
    auto* picker = pickerOnTop<VekoChatInviteMembersView>();
    ASSERT_NE(picker, nullptr);
    // The room's members are not offered; the school's guardian is.
    EXPECT_EQ(rowNamed(picker, first), -1);
    const int guardianRow = rowNamed(picker, QString::fromUtf8(kGuardian));
    ASSERT_GE(guardianRow, 0);
    saveWidths(QStringLiteral("invite_picker"));
    clickRow(picker, guardianRow);
    QTest::mouseClick(picker->bar()->findChild<QPushButton*>(QStringLiteral("nav_complete")), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return shows("Veko_GroupHome"); }));
    // The server holds the four members, and the invitation line was sent.
    ASSERT_TRUE(until([&] { return serverMemberCount(groupRoom) == 4; }));
    ASSERT_TRUE(until([&] { return !room.isSending() && groupChat->roomInfo()->memberCodes.size() == 4; }));
    const ChatMessagePtr last = groupChat->getRecentMesage();
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->message.endsWith(QString::fromUtf8(kGuardian) + QStringLiteral(" 님을 초대했습니다.")))
        << last->message.toStdString();
    room.dispose();
    (void)inviting;
  }

  // The member list from the room's row: its member-count box.
  QTest::mouseClick(personal->topBar()->button(QStringLiteral("nav_refresh")), Qt::LeftButton);
  ASSERT_TRUE(until([&] { return rowOfRoom(personal, groupRoom) >= 0; }));
  {
    const int row = rowOfRoom(personal, groupRoom);
    QListView* roomsView = personal->listView();
    roomsView->scrollTo(personal->model()->index(row));
    tixo::test::spinEventLoop();
    const tixo::chatlist::chat_list_row::RowData* rowData = personal->model()->rowData(row);
    ASSERT_NE(rowData, nullptr);
    const QRectF box = tixo::chatlist::chat_list_row::geometryFor(
                           *rowData, QRectF(roomsView->visualRect(personal->model()->index(row))))
                           .memberBox;
    ASSERT_FALSE(box.isEmpty());
    QTest::mouseClick(roomsView->viewport(), Qt::LeftButton, Qt::NoModifier, box.center().toPoint());
    ASSERT_TRUE(until([&] { return shows("VekoChatMemberList"); }));
    auto* members = top<VekoChatMemberList>();
    ASSERT_NE(members, nullptr);
    ASSERT_TRUE(until([&] { return members->fetches() >= 1 && members->shownMembers().size() == 4; }));
    saveWidths(QStringLiteral("member_list"));
    members->clickViewChangeList();
    saveWidths(QStringLiteral("member_list_cards"));
    QTest::mouseClick(members->bar()->button(QStringLiteral("nav_back")), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return shows("Veko_GroupHome") && !personal->state()->navigating(); }));
  }
}

}  // namespace
