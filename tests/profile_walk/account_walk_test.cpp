// The account pop-ups walked as a user meets them, in the shipped program
// against the real localservice with its demo data, every pop-up the
// shipped layer answered by its buttons:
// - the demo student empties her name in her own profile and saves, closes
//   the alert with its "확인" and edits on;
// - the demo teacher refuses the account deletion with "아니오" (the page
//   works on, the account stays) and then accepts it with "네": the start
//   screen shows with no pop-up left over it, and its "로그인" opens the
//   login page, where her e-mail no longer signs in;
// - an account without an e-mail address or a sign-in provider presses
//   "로그아웃": the refusal, closed with its "확인", and the page works on.
// - the demo teacher, with the box window open, writes in the class room
//   and logs out: the box window closes, and no file under the program's
//   folders holds her text, her e-mail address or a cached picture; of the
//   documents and downloads folders only the file she saved through the
//   save dialog is left;
// - the demo teacher changes the class room's colour and notice-only
//   setting, opens and closes a bubble's menu, then leaves her profile
//   editor by ✕ after the empty name's alert, twenty times over.
// Each pop-up is saved at 390 and 700 pixels wide into "screens/".

#include "accounts/email_login_page.h"
#include "api/download_cached.h"
#include "api/download_names.h"
#include "api/file_cache.h"
#include "api/forever_cache_manager.h"
#include "api/http_helper.h"
#include "api/service_credential.h"
#include "box/editor/box_image_pdf.h"
#include "bubble/bubble_actions.h"
#include "bubble/bubble_layout.h"
#include "chatlist/box_sub_window.h"
#include "chatlist/chat_list_view.h"
#include "chatroom/chat_room_list_view.h"
#include "chatroom/chat_room_state.h"
#include "chatroom/chat_room_view.h"
#include "chatroom/chat_room_view_bars.h"
#include "foundation/api_base.h"
#include "foundation/debug_channels.h"
#include "foundation/folders.h"
#include "foundation/json_view.h"
#include "foundation/labels_locale.h"
#include "foundation/settings.h"
#include "platform/connectivity.h"
#include "platform/device_info.h"
#include "platform/file_picker.h"
#include "platform/qt_translations.h"
#include "platform/secure_store.h"
#include "platform/tray_fake.h"
#include "profile/profile_dialogs.h"
#include "profile/profile_page.h"
#include "profile/profile_routes.h"
#include "profile/profile_rules.h"
#include "profile/profile_widgets.h"
#include "profile/settings_screens.h"
#include "shell/app_wiring.h"
#include "shell/group_home.h"
#include "shell/route_table.h"
#include "shell/system_tray.h"
#include "socket/api_chat_drive.h"
#include "socket/veko_socketservice_provider.h"
#include "state/box_interface_provider.h"
#include "state/veko_interface_provider.h"
#include "support/demo_walk.h"
#include "support/dialogs.h"
#include "support/fake_tcp_server.h"
#include "support/local_service_process.h"
#include "support/screen_check.h"
#include "support/screens.h"
#include "support/secret_search.h"
#include "support/socket_service.h"
#include "support/test_connectivity.h"
#include "support/wait.h"
#include "support/work_in_flight.h"
#include "widgets/color_picker.h"
#include "widgets/file_dialogs.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/profile_card.h"
#include "widgets/shell_routes.h"
#include "widgets/veko_nav_bar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;

const QString kStudentEmail = QStringLiteral("student@demo.tixo");
const QString kTeacherEmail = QStringLiteral("teacher@demo.tixo");
const QString kPassword = QStringLiteral("demo1234");
const QString kSchool = QStringLiteral("타익소 데모중학교");

VEKO_INTERFACE_PROVIDER& holder() { return VEKO_INTERFACE_INSTANCE(); }

class AccountWalk : public ::testing::Test {
 protected:
  // A screen that opens as the navigator's placeholder fails the walk.
  tixo::test::FailOnPlaceholder failOnPlaceholder_;

  void SetUp() override {
    DEBUGFLAG = true;
    tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
    qputenv("TIXO_PLATFORM", "linux");
    qputenv("TIXO_API_HOST", "127.0.0.1");
    qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
    qputenv("TIXO_SOCKET_HOST", "127.0.0.1");
    qputenv("TIXO_SOCKET_PORT", QByteArray::number(socket_.port()));
    tixo::platform::setConnectivity(&connectivity_);
    device_.info.deviceId = QStringLiteral("walk-account");
    tixo::platform::setDeviceInfoPlugin(&device_);
    holder().deviceInfoPlugin = &device_;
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
  bool shows(const char* name) const { return nav_->current().name == QLatin1String(name); }

  // The window with the dialog over it, at a phone's and a tablet's width.
  void saveWidths(const QString& name) {
    tixo::test::saveAtWidths(frame_.get(), QStringLiteral("account_walk_") + name, {390, 700});
  }

  // The screen's own bar: its first way back.
  void pressBack() {
    QToolButton* back = nullptr;
    for (auto* bar : nav_->currentWidget()->findChildren<VekoNavigationBar*>()) {
      for (const char* name : {"nav_back", "nav_close", "nav_door"})
        if (!back && bar->isVisible()) back = bar->button(QString::fromLatin1(name));
    }
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(back, Qt::LeftButton);
  }

  // The shipped program against the demo service, logged in and in the
  // school's home.
  void startIn(const QString& email) {
    service_ = std::make_unique<tixo::test::LocalServiceProcess>(data_.path(), /*demo=*/true);
    ASSERT_NE(service_->port(), 0) << service_->errors().toStdString();
    qputenv("TIXO_API_PORT", QByteArray::number(service_->port()));
    tixo::settings().reload();

    ASSERT_TRUE(tixo::test::walk::startShippedProgram(frame_, nav_, QSize(kWidth, kHeight)));
    nav_->push(tixo::routes::DesktopShellArgs{});
    ASSERT_TRUE(tixo::test::walk::logInByEmail(*nav_, email, kPassword))
        << tixo::test::describe(tixo::test::frontDialog()).text.toStdString();
    ASSERT_TRUE(tixo::test::walk::openGroup(*nav_, kSchool));
  }

  // The account page from the settings of the chat list's top bar.
  AccountSetup_Page* openAccountPage() {
    auto* home = top<Veko_GroupHome>();
    if (!home) return nullptr;
    VekoChatListView* list = nullptr;
    if (!tixo::test::waitUntil([&] {
          list = qobject_cast<VekoChatListView*>(home->body());
          return list && list->topBar()->button(QStringLiteral("nav_settings"));
        }))
      return nullptr;
    QTest::mouseClick(list->topBar()->button(QStringLiteral("nav_settings")), Qt::LeftButton);
    if (!tixo::test::waitUntil([&] { return shows("SettingScreen"); })) return nullptr;
    QTest::mouseClick(top<SettingScreen>()->row(0), Qt::LeftButton);
    if (!tixo::test::waitUntil([&] { return shows("AccountSetup_Page"); })) return nullptr;
    return top<AccountSetup_Page>();
  }

  static constexpr int kWidth = 390;
  static constexpr int kHeight = 820;

  tixo::test::FakeTcpServer socket_;
  tixo::platform::FakeConnectivity connectivity_{{tixo::platform::ConnectivityKind::ethernet}};
  tixo::platform::FakeDeviceInfo device_;
  QTemporaryDir data_;
  std::unique_ptr<tixo::test::LocalServiceProcess> service_;
  std::unique_ptr<QStackedWidget> frame_;
  std::unique_ptr<tixo::shell::StackNavigator> nav_;
};

TEST_F(AccountWalk, TheProfileAlertOfAnEmptyNameClosesAndTheEditGoesOn) {
  startIn(kStudentEmail);
  if (HasFatalFailure()) return;

  // Her own profile from the chat list's card, in edit mode.
  auto* home = top<Veko_GroupHome>();
  ASSERT_NE(home, nullptr);
  VekoChatListView* list = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil([&] { return (list = qobject_cast<VekoChatListView*>(home->body())); }));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return list->findChild<VekoUserProfileCard*>() != nullptr; }));
  QTest::mouseClick(list->findChild<VekoUserProfileCard*>()->texts(), Qt::LeftButton, {}, QPoint(10, 10));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows(tixo::routes::ProfileViewArgs::kScreen); }));
  auto* mine = top<VekoProfileView>();
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(mine->actionRow(), nullptr);
  QToolButton* edit = mine->actionRow()->button(tixo::profile::profile_rules::ActionEntry::edit);
  ASSERT_NE(edit, nullptr);
  QTest::mouseClick(edit, Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return mine->isEditMode() && mine->nameField() != nullptr; }));

  // An empty name: the alert, closed with its "확인"; she edits on.
  const QString name = holder().userinfo->userName;
  mine->nameField()->setFocus();
  mine->nameField()->selectAll();
  QTest::keyClick(mine->nameField(), Qt::Key_Backspace);
  QToolButton* confirm = nullptr;
  for (auto* bar : mine->findChildren<VekoNavigationBar*>())
    if (!confirm) confirm = bar->button(QStringLiteral("nav_confirm"));
  ASSERT_NE(confirm, nullptr);
  QTest::mouseClick(confirm, Qt::LeftButton);
  const std::optional<tixo::test::SeenDialog> alert = tixo::test::waitForDialog();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->text, QStringLiteral("이름은 한 자 이상 입력해 주세요."));
  EXPECT_EQ(alert->buttons, QStringList{QStringLiteral("확인")});
  saveWidths(QStringLiteral("name_alert"));
  ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("확인")));
  ASSERT_TRUE(tixo::test::waitForNoDialog());
  EXPECT_TRUE(mine->isEditMode());
  EXPECT_FALSE(mine->isBusy());
  ASSERT_NE(mine->nameField(), nullptr);
  QTest::keyClicks(mine->nameField(), QStringLiteral("Seojun"));
  EXPECT_EQ(mine->nameField()->text(), QStringLiteral("Seojun"));
  pressBack();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("Veko_GroupHome"); }));
  EXPECT_EQ(holder().userinfo->userName, name) << "left without saving";
}

// The visible one of the named children (a rebuilt page keeps its old
// parts until they are deleted).
template <typename W>
W* shownChild(QWidget* root, const QString& name) {
  if (!root) return nullptr;
  for (W* w : root->findChildren<W*>(name))
    if (w->isVisible()) return w;
  return nullptr;
}

// The teacher's afternoon that once ended in a crash on leaving her
// profile editor: the class room's colour changed and notice-only turned
// on in its settings, a bubble's menu opened and closed, back in the
// school's home her own profile edited, the name emptied, the check mark,
// the alert's "확인", then ✕. Twenty times over, each step by its control;
// the test build's sanitizers stop the program at any use of a freed part.
TEST_F(AccountWalk, TheProfileEditorClosesAfterTheRoomsColourAndNoticeOnlyChangedTwentyTimesOver) {
  startIn(kTeacherEmail);
  if (HasFatalFailure()) return;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));

    // The class room and its settings from its header.
    const tixo::test::walk::RoomRow row =
        tixo::test::walk::waitForRoomRow(*nav_, QStringLiteral("2학년 3반"));
    ASSERT_GE(row.row, 0);
    ASSERT_TRUE(tixo::test::walk::openRoomRow(*nav_, row));
    auto* room = top<tixo::chatroom::VekoChatInterface>();
    ASSERT_NE(room, nullptr);
    VekoChatInterfaceState* state = room->state();
    ASSERT_TRUE(tixo::test::waitUntil(
        [&] { return state->completeInitCount() > 0 && !state->isWaitingCompleteInit(); }));
    ASSERT_TRUE(
        tixo::test::waitUntil([&] { return room->header()->button(QStringLiteral("nav_settings")); }));
    QTest::mouseClick(room->header()->button(QStringLiteral("nav_settings")), Qt::LeftButton);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("ChatInterfaceSettingPage"); }));
    QWidget* page = nav_->currentWidget();

    // A colour, another one each round.
    auto* picker = shownChild<VekoColorPicker>(page, QStringLiteral("color_picker"));
    ASSERT_NE(picker, nullptr);
    const QList<QRectF> cells =
        tixo::widgets::veko_color_picker::cellRects(picker->width(), int(picker->palette().size()));
    const int colour = (round * 3 + 1) % int(cells.size());
    QTest::mouseClick(picker, Qt::LeftButton, {}, cells.at(colour).center().toPoint());
    ASSERT_TRUE(tixo::test::waitUntil([&] {
      auto* shown = shownChild<VekoColorPicker>(page, QStringLiteral("color_picker"));
      return shown && shown->selectedIndex() == colour;
    }));

    // Notice-only on (off first when an earlier round left it on).
    const RoomMainPtr info = state->room();
    ASSERT_NE(info, nullptr);
    for (const bool on : {false, true}) {
      if (info->allowChat == !on) continue;
      QWidget* noticeRow = nullptr;
      QWidget* flip = nullptr;
      ASSERT_TRUE(tixo::test::waitUntil([&] {
        noticeRow = shownChild<QWidget>(page, QStringLiteral("notice_only_row"));
        flip = noticeRow ? shownChild<QWidget>(noticeRow, QStringLiteral("room_switch")) : nullptr;
        return flip != nullptr;
      }));
      QTest::mouseClick(flip, Qt::LeftButton);
      ASSERT_TRUE(tixo::test::waitUntil([&] { return info->allowChat == !on; })) << "notice-only " << on;
      ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
    }

    // Back in the room, a bubble's menu opened and closed.
    pressBack();
    ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("VekoChatInterface"); }));
    ASSERT_EQ(top<tixo::chatroom::VekoChatInterface>(), room);
    tixo::chatroom::ChatMessageListView* list = room->list();
    // The newest message drawn in a bubble (the newest rows may be the
    // room's notices), scrolled into the list's middle.
    int bubbleRow = -1;
    const tixo::bubble::Element* ground = nullptr;
    for (int r = 0; r < int(state->messages().size()) && !ground; ++r) {
      for (const tixo::bubble::Element& e : list->layoutOf(r).elements)
        if (!ground && e.kind == tixo::bubble::ElementKind::ground && e.rect.height() > 10) ground = &e;
      if (ground) bubbleRow = r;
    }
    ASSERT_GE(bubbleRow, 0) << "no bubble in the class room";
    ASSERT_TRUE(tixo::test::walk::scrollRowIntoView(list, bubbleRow));
    ground = nullptr;
    for (const tixo::bubble::Element& e : list->layoutOf(bubbleRow).elements)
      if (!ground && e.kind == tixo::bubble::ElementKind::ground && e.rect.height() > 10) ground = &e;
    ASSERT_NE(ground, nullptr);
    const QPoint onBubble = (ground->rect.center() + QPointF(0, list->rowRect(bubbleRow).top())).toPoint();
    ASSERT_TRUE(list->viewport()->rect().contains(onBubble));
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, onBubble, list->viewport()->mapToGlobal(onBubble));
    QCoreApplication::sendEvent(list->viewport(), &rightClick);
    ASSERT_TRUE(tixo::test::waitUntil([] { return tixo::bubble::BubbleActionMenu::current() != nullptr; }));
    QTest::keyClick(tixo::bubble::BubbleActionMenu::current(), Qt::Key_Escape);
    ASSERT_TRUE(tixo::test::waitUntil([] { return tixo::bubble::BubbleActionMenu::current() == nullptr; }));
    EXPECT_TRUE(shows("VekoChatInterface")) << "Escape closed the menu, not the room";

    // Back to the school's home by the room's door.
    QTest::mouseClick(room->header()->button(QStringLiteral("nav_door")), Qt::LeftButton);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("Veko_GroupHome"); }));

    // Her own profile: Edit, the name emptied, the check mark, "확인", ✕.
    auto* home = top<Veko_GroupHome>();
    ASSERT_NE(home, nullptr);
    VekoChatListView* chats = nullptr;
    ASSERT_TRUE(tixo::test::waitUntil([&] {
      chats = qobject_cast<VekoChatListView*>(home->body());
      return chats && chats->findChild<VekoUserProfileCard*>() != nullptr;
    }));
    QTest::mouseClick(chats->findChild<VekoUserProfileCard*>()->texts(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(tixo::test::waitUntil([&] { return shows(tixo::routes::ProfileViewArgs::kScreen); }));
    auto* mine = top<VekoProfileView>();
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(mine->actionRow(), nullptr);
    QToolButton* edit = mine->actionRow()->button(tixo::profile::profile_rules::ActionEntry::edit);
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return mine->isEditMode() && mine->nameField() != nullptr; }));
    mine->nameField()->setFocus();
    mine->nameField()->selectAll();
    QTest::keyClick(mine->nameField(), Qt::Key_Backspace);
    ASSERT_TRUE(mine->nameField()->text().isEmpty());
    ASSERT_NE(mine->topBar()->button(QStringLiteral("nav_confirm")), nullptr);
    QTest::mouseClick(mine->topBar()->button(QStringLiteral("nav_confirm")), Qt::LeftButton);
    const std::optional<tixo::test::SeenDialog> alert = tixo::test::waitForDialog();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text, QStringLiteral("이름은 한 자 이상 입력해 주세요."));
    ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("확인")));
    ASSERT_TRUE(tixo::test::waitForNoDialog());
    ASSERT_TRUE(tixo::test::waitUntil([&] { return !mine->isBusy(); }));
    ASSERT_NE(mine->topBar()->button(QStringLiteral("nav_close")), nullptr);
    QTest::mouseClick(mine->topBar()->button(QStringLiteral("nav_close")), Qt::LeftButton);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("Veko_GroupHome"); }));
    // The page and what it deleted later are gone before the next round.
    tixo::test::processReadyEvents();
  }
}

// The teacher's account: the deletion refused, then accepted.
TEST_F(AccountWalk, TheAccountDeletionIsRefusedThenAcceptedAndNothingStaysOverTheStartScreen) {
  startIn(kTeacherEmail);
  if (HasFatalFailure()) return;
  AccountSetup_Page* account = openAccountPage();
  ASSERT_NE(account, nullptr);
  ASSERT_NE(account->deletionButton(), nullptr);

  // Refused: "아니오" closes the question and nothing is deleted.
  QTest::mouseClick(account->deletionButton(), Qt::LeftButton);
  const std::optional<tixo::test::SeenDialog> question = tixo::test::waitForDialog();
  ASSERT_TRUE(question);
  EXPECT_EQ(question->title, QStringLiteral("잠깐만요!"));
  EXPECT_TRUE(question->text.startsWith(QStringLiteral("회원 탈퇴를 진행하시겠습니까?")))
      << question->text.toStdString();
  EXPECT_EQ(question->buttons, (QStringList{QStringLiteral("아니오"), QStringLiteral("네")}));
  saveWidths(QStringLiteral("deletion_question"));
  ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("아니오")));
  ASSERT_TRUE(tixo::test::waitForNoDialog());
  EXPECT_TRUE(shows("AccountSetup_Page"));
  EXPECT_TRUE(holder().isLoginState());
  {
    tixo::api::HttpHelper http;
    auto signingIn = http.loginUser(kTeacherEmail, kPassword);
    std::optional<QList<UserPtr>> again;
    [[maybe_unused]] auto waiting = [](QCoro::Task<QList<UserPtr>> t,
                                       std::optional<QList<UserPtr>>* out) -> QCoro::Task<> {
      *out = co_await t;
    }(std::move(signingIn), &again);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return again.has_value(); }));
    EXPECT_FALSE(again->isEmpty()) << "the account is still there";
  }

  // Accepted: the start screen, with nothing over it.
  QTest::mouseClick(account->deletionButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("네")));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return nav_->stackNames() == QStringList{"TixoForDesktop"}; }));
  ASSERT_TRUE(tixo::test::waitForNoDialog())
      << tixo::test::describe(tixo::test::frontDialog()).text.toStdString();
  EXPECT_FALSE(holder().isLoginState());
  saveWidths(QStringLiteral("after_deletion"));
  // Its "로그인" opens the login page; her e-mail signs in no more.
  QWidget* loginButton = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    loginButton = nav_->currentWidget()->findChild<QWidget*>(QStringLiteral("login_button"));
    return loginButton && loginButton->isVisible();
  }));
  QTest::mouseClick(loginButton, Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("TixoLoginScreen"); }));
  auto* login = top<tixo::accounts::TixoLoginScreen>();
  ASSERT_NE(login, nullptr);
  QTest::keyClicks(login->findChild<QLineEdit*>(QStringLiteral("email_field")), kTeacherEmail);
  QTest::keyClicks(login->findChild<QLineEdit*>(QStringLiteral("password_field")), kPassword);
  QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("login_submit")), Qt::LeftButton);
  const std::optional<tixo::test::SeenDialog> refused = tixo::test::waitForDialog(30s);
  ASSERT_TRUE(refused) << "the login says why it failed";
  saveWidths(QStringLiteral("login_refused"));
  ASSERT_FALSE(refused->buttons.isEmpty());
  ASSERT_TRUE(tixo::test::pressDialogButton(refused->buttons.last()));
  ASSERT_TRUE(tixo::test::waitForNoDialog());
  EXPECT_TRUE(shows("TixoLoginScreen"));
  EXPECT_FALSE(holder().isLoginState());
}

// An account with no e-mail address and no sign-in provider (a device's own
// account, which no demo member is): its logout is refused with the
// notice, whose "확인" closes it; the page works on and asks again.
TEST_F(AccountWalk, TheLogoutWithoutAnAccountIsRefusedAndThePageWorksOn) {
  startIn(kStudentEmail);
  if (HasFatalFailure()) return;
  AccountSetup_Page* account = openAccountPage();
  ASSERT_NE(account, nullptr);
  ASSERT_NE(account->logoutButton(), nullptr);
  for (const UserPtr& record : {holder().userinfo, holder().accountUser}) {
    if (!record) continue;
    record->userEmail.clear();
    record->accountProvider.clear();
  }
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "the first press" : "pressed again");
    QTest::mouseClick(account->logoutButton(), Qt::LeftButton);
    const std::optional<tixo::test::SeenDialog> refused = tixo::test::waitForDialog();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->title, QStringLiteral("잠깐만요!"));
    EXPECT_TRUE(refused->text.startsWith(QStringLiteral("등록된 계정이 없어. 로그아웃을 할 수 없어요.")))
        << refused->text.toStdString();
    EXPECT_EQ(refused->buttons, QStringList{QStringLiteral("확인")});
    if (round == 0) saveWidths(QStringLiteral("no_account_logout"));
    ASSERT_TRUE(tixo::test::pressDialogButton(QStringLiteral("확인")));
    ASSERT_TRUE(tixo::test::waitForNoDialog());
    EXPECT_TRUE(tixo::test::waitUntil([&] { return !account->isBusy(); }));
    EXPECT_TRUE(shows("AccountSetup_Page"));
    EXPECT_TRUE(holder().isLoginState());
  }
}

// Every file under the folder whose bytes hold one of the needles, with
// the needle's name.
QStringList filesHolding(const QString& folder, const QList<std::pair<QString, QByteArray>>& needles) {
  QStringList found;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray bytes = file.readAll();
    for (const auto& [name, needle] : needles)
      if (!needle.isEmpty() && bytes.contains(needle)) found << name + QStringLiteral(" in ") + path;
  }
  return found;
}

// The files below the folder.
QStringList filesIn(const QString& folder) {
  QStringList found;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) found << it.next();
  return found;
}

// A piece from the middle of each file of the cache folder (what a copy of
// the picture would hold wherever it was written).
QList<std::pair<QString, QByteArray>> picturePieces(const QString& folder) {
  QList<std::pair<QString, QByteArray>> pieces;
  QDirIterator it(folder, QDir::Files);
  while (it.hasNext()) {
    QFile file(it.next());
    if (!file.open(QIODevice::ReadOnly) || file.size() < 256) continue;
    file.seek(file.size() / 2 - 64);
    pieces.append({QStringLiteral("picture ") + QFileInfo(file).fileName(), file.read(128)});
  }
  return pieces;
}

TEST_F(AccountWalk, TheLogoutClosesTheBoxWindowAndLeavesNothingOfTheUserOnDisk) {
  tixo::test::walk::RecordingSubWindows windows;
  tixo::chatlist::box_sub_window::setSubWindows(&windows);
  tixo::platform::MemorySecureStore keychain;
  tixo::platform::setSecureStore(&keychain);
  struct Restore {
    ~Restore() {
      tixo::chatlist::box_sub_window::setSubWindows(nullptr);
      tixo::platform::setSecureStore(nullptr);
    }
  } restore;
  startIn(kTeacherEmail);
  if (HasFatalFailure()) return;

  // The e-mail sign-in left her login credential: held, and kept in the
  // keychain under her entry.
  const QString credential = tixo::api::serviceCredential();
  ASSERT_FALSE(credential.isEmpty());
  const QString me = holder().userinfo->userCode;
  EXPECT_EQ(keychain.entries().value(tixo::api::credentialKey(me)), credential);

  // The box window, opened from the chat list's top bar.
  auto* home = top<Veko_GroupHome>();
  ASSERT_NE(home, nullptr);
  VekoChatListView* chats = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    chats = qobject_cast<VekoChatListView*>(home->body());
    return chats && chats->topBar()->button(QStringLiteral("nav_box_message"));
  }));
  QTest::mouseClick(chats->topBar()->button(QStringLiteral("nav_box_message")), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !windows.arguments.isEmpty(); }));
  // The window's process gets the credential beside its start data, over
  // the private start channel.
  const tixo::JsonDocument start = tixo::JsonDocument::parse(windows.arguments.first().toUtf8());
  EXPECT_EQ(start.root().string("credential"), credential);
  EXPECT_FALSE(start.root()["args3"].contains("credential"));

  // A text of her own in the class room.
  const QString text = QStringLiteral("로그아웃 뒤에 남으면 안 되는 글 7d41");
  const tixo::test::walk::RoomRow row = tixo::test::walk::waitForRoomRow(*nav_, QStringLiteral("2학년 3반"));
  ASSERT_GE(row.row, 0);
  ASSERT_TRUE(tixo::test::walk::openRoomRow(*nav_, row));
  auto* room = top<tixo::chatroom::VekoChatInterface>();
  ASSERT_NE(room, nullptr);
  VekoChatInterfaceState* state = room->state();
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return state->completeInitCount() > 0 && !state->isWaitingCompleteInit(); }));
  tixo::chatroom::ChatInputField* field = room->inputBar()->field();
  field->setFocus();
  for (const QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(field, &press);
  }
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    for (const ChatMessagePtr& m : state->messages())
      if (m->message == text && !m->code.startsWith(QStringLiteral("temporary_code_")) && !m->isFailed)
        return true;
    return false;
  }));
  // The pictures the room showed are in the caches once their downloads end.
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());

  QList<std::pair<QString, QByteArray>> needles{{QStringLiteral("her text"), text.toUtf8()},
                                                {QStringLiteral("her e-mail"), kTeacherEmail.toUtf8()}};
  needles.append(picturePieces(ForeverCacheManager::instance().folder()));
  needles.append(picturePieces(tixo::api::FileCache::general().folder()));
  const QString dataFolder = qEnvironmentVariable("TIXO_DATA_DIR");
  ASSERT_FALSE(dataFolder.isEmpty());
  ASSERT_FALSE(filesHolding(dataFolder, needles).isEmpty())
      << "the scan finds nothing even before the logout";
  // The credential is in no file, signed in or not.
  EXPECT_EQ(tixo::test::filesHolding(dataFolder, credential.toUtf8()), QStringList{});

  // What the program writes into documents/ and downloads/ as she works,
  // each by the call its screen makes: a box's background as the editor
  // opens it, the picked photos' PDF, a room file saved by "저장"; and one
  // she saves where the save dialog says, in documents/ too. (Made after
  // the needles were taken: her own copy holds the box's PDF, which the
  // cache holds as well.)
  BoxMainPtr box;
  for (const BoxMainPtr& b : BOX_INTERFACE_INSTANCE().getSorteduserBoxPool())
    if (!box && b && b->canvas && b->canvas->hashcode && !b->canvas->hashcode->isEmpty()) box = b;
  ASSERT_NE(box, nullptr) << "no box with a background in her pool";
  const QString boxFile =
      tixo::socket::api_chatDrive::chatFileAddress(QStringLiteral("DOCUMENT"), *box->canvas->hashcode);
  const QString boxName = QFileInfo(box->canvas->filename.value_or(*box->canvas->hashcode)).fileName();
  const std::optional<tixo::api::dio_helper::TixoFileData> background =
      QCoro::waitFor(tixo::api::dio_helper::downloadAndSaveFile_with_Caching2(boxFile, boxName));
  ASSERT_TRUE(background && background->response);
  const QString backgroundCopy = background->response->requestPath;
  ASSERT_TRUE(backgroundCopy.startsWith(tixo::platform::documentsDir())) << backgroundCopy.toStdString();

  const QString photo = QDir(tixo::platform::tempDir()).filePath(QStringLiteral("picked.png"));
  QImage picked(64, 48, QImage::Format_RGB32);
  picked.fill(QColor(0x4a, 0x7d, 0x3e));
  ASSERT_TRUE(picked.save(photo, "PNG"));
  const QString photosPdf = tixo::box::box_image_pdf::generatePdfFromImages({photo});

  const QString roomFile = tixo::api::dio_helper::uniqueSavedPath(tixo::platform::downloadsDir(),
                                                                  QStringLiteral("2학년 3반 숙제.pdf"));
  const std::optional<tixo::api::dio_helper::DownloadResponse> saved = QCoro::waitFor(
      tixo::api::dio_helper::downloadAndSaveFile_desktop_with_Caching(roomFile, boxFile, boxName, false));
  ASSERT_TRUE(saved);

  const QString hers =
      QDir(tixo::platform::documentsDir()).filePath(QStringLiteral("내가 저장한 신청서.pdf"));
  tixo::platform::setFileDialogs(tixo::platform::FileDialogs{
      .open = {}, .save = [hers](QWidget*, QString, QString) -> QCoro::Task<std::optional<QString>> {
        return [](QString path) -> QCoro::Task<std::optional<QString>> { co_return path; }(hers);
      }});
  const std::optional<tixo::api::dio_helper::DownloadResponse> savedAs = QCoro::waitFor(
      tixo::api::dio_helper::downloadAndSaveFile_desktop_with_Caching(std::nullopt, boxFile, boxName, false));
  tixo::widgets::installFileDialogs();
  ASSERT_TRUE(savedAs);
  ASSERT_EQ(savedAs->requestPath, hers);
  const QStringList programsFiles{backgroundCopy, photosPdf, roomFile};
  for (const QString& path : programsFiles) ASSERT_TRUE(QFile::exists(path)) << path.toStdString();

  // Back in the group home, the account page's "로그아웃".
  pressBack();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("Veko_GroupHome"); }));
  AccountSetup_Page* account = openAccountPage();
  ASSERT_NE(account, nullptr);
  ASSERT_NE(account->logoutButton(), nullptr);
  QTest::mouseClick(account->logoutButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return nav_->stackNames() == QStringList{"TixoForDesktop"}; }));
  EXPECT_FALSE(holder().isLoginState());
  EXPECT_EQ(windows.closed, QList<qint64>{7}) << "the box window stays open";
  // Her own copy may hold what the cache held (the box's PDF): it is hers.
  const auto leftOfHer = [&] {
    QStringList left = filesHolding(dataFolder, needles);
    left.removeIf([&](const QString& line) { return line.endsWith(QStringLiteral(" in ") + hers); });
    return left;
  };
  ASSERT_TRUE(tixo::test::waitUntil([&] { return leftOfHer().isEmpty(); }))
      << leftOfHer().join(QLatin1Char('\n')).toStdString();
  // Of documents/ and downloads/ only what she saved through the dialog is
  // left, and no file there or elsewhere names her files any more.
  EXPECT_EQ(filesIn(tixo::platform::documentsDir()) + filesIn(tixo::platform::downloadsDir()),
            QStringList{hers});
  for (const QString& path : programsFiles) {
    EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    const QByteArray name = QFileInfo(path).fileName().toUtf8();
    EXPECT_EQ(tixo::test::filesHolding(dataFolder, name), QStringList{}) << name.toStdString();
  }

  // Her credential is gone from this device, and the service refuses it.
  EXPECT_FALSE(tixo::api::hasServiceCredential());
  EXPECT_FALSE(keychain.entries().contains(tixo::api::credentialKey(me)));
  EXPECT_EQ(tixo::test::filesHolding(dataFolder, credential.toUtf8()), QStringList{});
  tixo::api::HttpClientWithTimeout client;
  std::optional<tixo::api::HttpResult> replay;
  [[maybe_unused]] auto replaying = [](tixo::api::HttpClientWithTimeout* c, QString presented,
                                       std::optional<tixo::api::HttpResult>* out) -> QCoro::Task<> {
    auto asking = c->post(tixo::api::apiUrl(QStringLiteral("getuser")),
                          {{"Content-Type", "application/x-www-form-urlencoded"},
                           {"Authorization", "Bearer " + presented.toLatin1()}},
                          "usercode=" + QByteArray("1"));
    *out = co_await asking;
  }(&client, credential, &replay);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return replay.has_value(); }));
  EXPECT_EQ(replay->status, 401);
  EXPECT_EQ(tixo::JsonDocument::parse(replay->body).root().string("reason"), QStringLiteral("revoked"));
}

}  // namespace
