// A newcomer's walk through the real screens against the real localservice
// with its demo data: the start screen, the e-mail login, the group list, a
// group's home with its public and personal rooms, a search, and pinning and
// muting rooms from their slide panes.

#include "accounts/email_login_page.h"
#include "accounts/signup_alerts.h"
#include "accounts/start_screen.h"
#include "api/http_helper.h"
#include "chatlist/chat_list_slide.h"
#include "chatlist/chat_list_view.h"
#include "chatlist/group_card.h"
#include "chatlist/group_list.h"
#include "chatlist/room_prefs.h"
#include "foundation/debug_channels.h"
#include "foundation/settings.h"
#include "platform/connectivity.h"
#include "platform/device_info.h"
#include "shell/app_wiring.h"
#include "shell/group_home.h"
#include "shell/group_home_nav.h"
#include "shell/navigator.h"
#include "socket/veko_socketservice_provider.h"
#include "state/veko_interface_provider.h"
#include "support/fake_clock.h"
#include "support/fake_tcp_server.h"
#include "support/local_service_process.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using namespace std::chrono_literals;

constexpr char kTeacherEmail[] = "teacher@demo.tixo";
constexpr char kTeacherPassword[] = "demo1234";
constexpr char kClassRoom[] = "2학년 3반";
constexpr char kSchool[] = "타익소 데모중학교";

VEKO_INTERFACE_PROVIDER& holder() { return VEKO_INTERFACE_INSTANCE(); }

// Runs the task on the event loop to its end.
template <typename T>
std::optional<T> finish(QCoro::Task<T> task, std::chrono::milliseconds bound = 30s) {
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
    tixo::accounts::setAlertPresenter([this](QWidget*, const tixo::accounts::AlertRequest& request,
                                             std::function<void()>) { alerts_ << request.text; });
  }
  void TearDown() override {
    tixo::shell::setNavigator(nullptr);
    frame_.reset();
    VEKO_SOCKETSERVICE_PROVIDER::instance().dispose();
    tixo::test::runEventLoopFor(50ms);
    tixo::accounts::setAlertPresenter({});
    tixo::platform::setDeviceInfoPlugin(nullptr);
    tixo::platform::setConnectivity(nullptr);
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

  tixo::test::FakeTcpServer socket_;
  tixo::platform::FakeConnectivity connectivity_{{tixo::platform::ConnectivityKind::ethernet}};
  tixo::platform::FakeDeviceInfo device_;
  std::unique_ptr<QStackedWidget> frame_;
  std::unique_ptr<tixo::shell::StackNavigator> nav_;
  QStringList alerts_;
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
    const auto users =
        finish(http.loginUser(QString::fromLatin1(kTeacherEmail), QString::fromLatin1(kTeacherPassword)));
    ASSERT_TRUE(users && !users->isEmpty());
    const auto memo = finish(http.makeMyPrivateChatRoom(users->first()));
    ASSERT_TRUE(memo && !memo->isEmpty()) << service.errors().toStdString();
  }

  tixo::shell::wireApplicationServices();
  ASSERT_TRUE(tixo::test::waitUntil([] { return holder().prefs != nullptr; }));
  frame_ = std::make_unique<QStackedWidget>();
  nav_ = std::make_unique<tixo::shell::StackNavigator>(frame_.get());
  tixo::shell::setNavigator(nav_.get());
  frame_->resize(420, 820);
  frame_->show();

  // The start screen: "Log In".
  nav_->push(QStringLiteral("WelcomeUserScreen"));
  auto* welcome = top<tixo::accounts::WelcomeUserScreen>();
  ASSERT_NE(welcome, nullptr);
  auto* loginButton = welcome->findChild<QWidget*>(QStringLiteral("login_button"));
  ASSERT_NE(loginButton, nullptr);
  QTest::mouseClick(loginButton, Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("TixoLoginScreen"); }));

  // The e-mail login page.
  auto* login = top<tixo::accounts::TixoLoginScreen>();
  ASSERT_NE(login, nullptr);
  auto* email = login->findChild<QLineEdit*>(QStringLiteral("email_field"));
  auto* password = login->findChild<QLineEdit*>(QStringLiteral("password_field"));
  auto* submit = login->findChild<QPushButton*>(QStringLiteral("login_submit"));
  ASSERT_TRUE(email && password && submit);
  QTest::keyClicks(email, QString::fromLatin1(kTeacherEmail));
  QTest::keyClicks(password, QString::fromLatin1(kTeacherPassword));
  QTest::mouseClick(submit, Qt::LeftButton);
  ASSERT_TRUE(
      tixo::test::waitUntil([&] { return nav_->stackNames() == QStringList{"VekoGroupListView"}; }, 60s))
      << alerts_.join('|').toStdString() << service.errors().toStdString();

  // The group list: her school's card.
  auto* groups = top<VekoGroupListView>();
  ASSERT_NE(groups, nullptr);
  VekoGroupCardWidget2* school = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        for (VekoGroupCardWidget2* card : groups->cards())
          if (card->settings().name == QString::fromUtf8(kSchool)) school = card;
        return school != nullptr && !groups->showsSplash();
      },
      30s));
  save(frame_.get(), QStringLiteral("walk_group_list.png"));
  QTest::mouseClick(school, Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return shows("Veko_GroupHome"); }, 30s));

  // The group home opens on the public rooms: the class room.
  auto* home = top<Veko_GroupHome>();
  ASSERT_NE(home, nullptr);
  auto listOf = [&](VEKOROOMTYPE kind) -> VekoChatListView* {
    auto* list = qobject_cast<VekoChatListView*>(home->body());
    return list && list->state()->roomType() == kind ? list : nullptr;
  };
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        auto* list = listOf(VEKOROOMTYPE::public_);
        return list && !roomNamesOf(list->model()).filter(QString::fromUtf8(kClassRoom)).isEmpty();
      },
      30s))
      << (home->body() ? home->body()->objectName().toStdString() : std::string("no body")) << " "
      << (listOf(VEKOROOMTYPE::public_)
              ? roomNamesOf(listOf(VEKOROOMTYPE::public_)->model()).join('|').toStdString()
              : std::string("not public"))
      << " pool " << holder().chatDataPublic.size() << " presence "
      << VEKO_SOCKETSERVICE_INSTANCE().presenceMap->dump();
  save(frame_.get(), QStringLiteral("walk_public_rooms.png"));

  // The personal tab through the bottom bar: the one-to-one room, and the
  // memo room after it (it has no messages yet).
  GroupHomeNavBar* bar = home->navigationBar();
  ASSERT_TRUE(bar && bar->isVisible());
  const int personalTab = int(bar->items().indexOf(TabKind::personal));
  ASSERT_GE(personalTab, 0);
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->itemRect(personalTab).center());
  VekoChatListView* personal = nullptr;
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] {
        personal = listOf(VEKOROOMTYPE::personal);
        return personal && personal->model()->rowCount() == 2;
      },
      30s));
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

  // A search word: the partner's name keeps only the one-to-one room.
  personal->setSearchVisible(true);  // opened by the chat list's top bar, which this view does not hold
  auto* search = personal->findChild<QLineEdit*>(QStringLiteral("chatListSearch"));
  ASSERT_NE(search, nullptr);
  typeText(search, partner);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return model->rowCount() == 1; }));
  EXPECT_EQ(roomOf(0)->roomCode, pairCode);
  search->clear();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return model->rowCount() == 2; }));
  personal->setSearchVisible(false);

  // Slide the memo room open and pin it: it moves to the top.
  QWidget* viewport = rows->viewport();
  auto rowPoint = [&](int row, qreal share) {
    const QRect r = rows->visualRect(model->index(row));
    return QPoint(r.left() + int(r.width() * share), r.center().y());
  };
  auto actionPoint = [&](int row, slidable_row::Action action) {
    for (const auto& [a, rect] : personal->slide()->actionRects(row))
      if (a == action) return rect.center();
    return QPoint(-1, -1);
  };
  dragLeft(viewport, rowPoint(1, 0.95), rowPoint(1, 0.2));
  ASSERT_EQ(personal->slide()->openRow(), 1);
  EXPECT_EQ(personal->state()->openSlideIndex(), 1);
  save(frame_.get(), QStringLiteral("walk_personal_slide_open.png"));
  EXPECT_EQ(actionPoint(1, slidable_row::Action::mute), QPoint(-1, -1));  // the memo room cannot be muted
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, actionPoint(1, slidable_row::Action::pin));
  ASSERT_EQ(roomOf(0)->roomCode, memoCode);
  EXPECT_TRUE(roomOf(0)->pined);
  ASSERT_TRUE(
      tixo::test::waitUntil([&] { return room_prefs::storedPinned(roomOf(0)->groupCode, memoCode); }));

  // Then mute the one-to-one room, now second.
  dragLeft(viewport, rowPoint(1, 0.95), rowPoint(1, 0.2));
  ASSERT_EQ(personal->slide()->openRow(), 1);
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, actionPoint(1, slidable_row::Action::mute));
  EXPECT_EQ(roomOf(1)->roomCode, pairCode);
  EXPECT_TRUE(roomOf(1)->mute);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return room_prefs::storedMuted(roomOf(1)->groupCode, pairCode); }));
  EXPECT_FALSE(room_prefs::storedPinned(roomOf(1)->groupCode, pairCode));
  EXPECT_TRUE(shows("Veko_GroupHome"));  // no action opened a room
  save(frame_.get(), QStringLiteral("walk_personal_sorted.png"));
}

}  // namespace
