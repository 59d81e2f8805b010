/*
 * Shares one gtest fixture and a set of builders between the schedule screen tests. SetUp points
 * the client's process-wide settings, hooks and singletons at fakes the fixture owns, then builds
 * a window whose navigator holds the screens; TearDown takes those pointers back before the fakes
 * are destroyed. The free functions make the users, schedules, messages and server answers a test
 * puts in, and the fixture's helpers read what came out: the frames the socket peer received, the
 * widget on top and a picture of it. The constants and functions are inline so that more than one
 * source can include the header.
 */
#pragma once
// The schedule screens against a loopback fake API server and a fake socket
// peer: the logged-in member "7" of group "3" on the desktop, class room "55"
// (members 7, 8, 9) in the holder, the screens registered with a navigator
// that shows them in a window, the system launcher and pickers replaced, and
// the clock fixed at Friday 14 March 2025, 10:00 in Seoul.

#include "api_test_support.h"

#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "foundation/labels_locale.h"
#include "foundation/settings.h"
#include "foundation/socket_framing.h"
#include "models/model_chat_message.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "models/model_veko_chat_data.h"
#include "platform/connectivity.h"
#include "platform/system_launcher.h"
#include "schedule/schedule_edit_screen.h"
#include "schedule/schedule_notice.h"
#include "schedule/schedule_room_link.h"
#include "schedule/schedule_screens.h"
#include "socket/veko_socketservice_provider.h"
#include "state/schedule_interface_provider.h"
#include "state/socket_hooks.h"
#include "state/veko_interface_provider.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/fake_tcp_server.h"
#include "support/screens.h"
#include "support/socket_marker.h"
#include "support/test_connectivity.h"
#include "support/wait.h"
#include "widgets/navigator.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace schedule_screens_test {

using tixo::Json;
using tixo::test::FakeAnswer;
using tixo::test::RecordedRequest;
using namespace std::chrono_literals;

inline const QString kMe = QStringLiteral("7");
inline const QString kGroup = QStringLiteral("3");
inline const QString kRoom = QStringLiteral("55");

inline VEKO_INTERFACE_PROVIDER& holder() { return VEKO_INTERFACE_INSTANCE(); }

// The result is dereferenced unchecked, so pass only a date and time that exist. Omitted parts are
// zero: local(2025, 3, 14, 10) is 10:00:00 that day.
inline tixo::DateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return *tixo::DateTime::local(y, mo, d, h, mi, s);
}

inline UserPtr member(const QString& code, const QString& name) {
  return std::make_shared<User>(User::Init{.groupCode = kGroup, .userCode = code, .userName = name});
}

// A schedule of message 101 in room 55, owned by `owner`.
inline VekoSchedulePtr schedule(const tixo::DateTime& start, std::optional<tixo::DateTime> end = std::nullopt,
                                QString title = QStringLiteral("회의"), std::optional<qint64> id = 1,
                                QString owner = QStringLiteral("7")) {
  // Pass std::nullopt as id for a schedule the server has not stored yet. The codes must keep
  // matching the other builders: 55 is kRoom as a number, and 101 is the code that message() gives
  // as a string.
  auto s = std::make_shared<VekoSchedule>();
  s->id = id;
  s->userCode = std::move(owner);
  s->parentType = QStringLiteral("CHAT");
  s->parentCode = 101;
  s->originCode = 55;
  s->groupCode = kGroup;
  s->title = std::move(title);
  s->start = start;
  s->end = end;
  return s;
}

// The answer of setschedule/updateschedule: the sent records with an id.
inline FakeAnswer storedAnswer(const RecordedRequest& r, qint64 id) {
  Json body = Json::parse(r.decodedBody().toStdString(), nullptr, false);
  // Takes both body shapes, a "schedules" array or a single "schedule". Just the first array
  // element is echoed, so a request with two schedules still gets one back.
  Json record = body.contains("schedules") ? body["schedules"][0] : body["schedule"];
  // Replaces whatever id was sent. The update time below is 01:00 UTC, which is 10:00 in Seoul,
  // the moment the fixture's clock stands at.
  record["id"] = id;
  record["updated_at"] = "2025-03-14T01:00:00.000Z";
  Json answer{{"result", "ok"}, {"schedules", Json::array({record})}};
  return FakeAnswer::json(QByteArray::fromStdString(tixo::jsonText(answer)));
}

// A message of room 55 with code 101.
inline ChatMessagePtr message(QString text = QStringLiteral("내일 3시 회의 있어요"),
                              QString sender = QStringLiteral("7")) {
  // 00:30 UTC is 09:30 in Seoul, half an hour before the fixture's clock, so "내일" in the default
  // text means 15 March 2025.
  return std::make_shared<ChatMessage>(
      ChatMessage::Init{.code = QStringLiteral("101"),
                        .roomcode = QStringLiteral("55"),
                        .usercode = std::move(sender),
                        .username = QStringLiteral("김하늘"),
                        .message = std::move(text),
                        .utctime = QStringLiteral("2025-03-14 00:30:00.000Z")});
}

inline QStringList titlesOf(const QList<VekoSchedulePtr>& list) {
  QStringList out;
  for (const VekoSchedulePtr& s : list) out << s->title;
  return out;
}

// What the open room was asked.
class FakeOpenRoom : public ScheduleRoomApi {
 public:
  explicit FakeOpenRoom(QString code) : code_(std::move(code)) {}
  QString scheduleRoomCode() const override { return code_; }
  void sendScheduleUpdateTask() override { ++tasks; }
  // Notes the message code and finishes without suspending, so a caller that awaits it is not held
  // up by scrolling.
  QCoro::Task<> onScrollToWidget(QString msgcode) override {
    scrolledTo << msgcode;
    co_return;
  }
  int tasks = 0;
  QStringList scrolledTo;

 private:
  QString code_;
};

class ScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("TIXO_PLATFORM", "windows");
    tixo::app_locale::set(tixo::AppLocale::fromName(u"ko_KR"));
    clock_.setNowUs(local(2025, 3, 14, 10).microsecondsSinceEpoch());
    // A request the test has not scripted gets an empty list.
    http.setDefaultAnswer(FakeAnswer::json("[]"));
    tixo::api::test::pointApiAt(http.port());
    qputenv("TIXO_SOCKET_HOST", "127.0.0.1");
    qputenv("TIXO_SOCKET_PORT", QByteArray::number(tcp.port()));
    // The settings are read again only after the API and socket variables above are in place;
    // otherwise values from before this test could stay in use.
    tixo::settings().reload();
    tixo::platform::setConnectivity(&connectivity);
    tixo::platform::setSystemLauncher(&launcher);

    holder().install();
    // install() may return before the preferences are there, so the event loop runs until they
    // are. Without them the rest of the setup is pointless, hence the ASSERT.
    ASSERT_TRUE(tixo::test::waitUntil([] { return holder().prefs != nullptr; }));  // the unsaved list's store
    me = member(kMe, QStringLiteral("김하늘"));
    holder().userinfo = me;
    holder().accountUser =
        std::make_shared<User>(User::Init{.groupCode = QStringLiteral("0"), .userCode = kMe});
    // The hook holds its own copy of the shared pointer. Giving `me` another user later does not
    // change who is logged in; call setLoggedInUser again for that.
    tixo::models::model_hooks::setLoggedInUser([m = me] { return m; });
    tixo::state::socket_hooks::hooks().deviceId = [] { return QStringLiteral("dev-schedule"); };
    VEKO_SOCKETSERVICE_INSTANCE();
    SCHEDULE_INTERFACE_INSTANCE().install();

    room = std::make_shared<RoomMain>();
    room->roomCode = kRoom;
    room->roomType = QStringLiteral("1");
    room->groupCode = kGroup;
    room->roomName = QStringLiteral("2학년 3반");
    room->roomMainTitle = QStringLiteral("2학년 3반");
    room->memberCodes = {kMe, QStringLiteral("8"), QStringLiteral("9")};
    holder().chatDataPublic.append(std::make_shared<VekoChatData>(VekoChatData::Init{
        .groupCode = kGroup, .messages = {}, .roomInfo = room, .roomType = QStringLiteral("1")}));

    window = std::make_unique<QWidget>();
    window->resize(390, 844);
    stack = new QStackedWidget(window.get());
    // No layout is involved: the stack is sized once by hand and does not follow a later resize of
    // the window.
    stack->setGeometry(window->rect());
    nav = std::make_unique<tixo::shell::StackNavigator>(stack);
    tixo::shell::setNavigator(nav.get());
    tixo::schedule::schedule_screens::installScheduleScreens();
    // Room hooks, pickers and shown notices are process-wide, so whatever an earlier test left is
    // cleared before the first screen opens.
    tixo::schedule::schedule_room::resetHooks();
    tixo::schedule::schedule_edit::resetPickers();
    tixo::schedule::schedule_notice::clearShown();
    nav->push(
        tixo::test::screenNamed(QStringLiteral("ScheduleTestRoot")));  // what the schedule screens open over
    window->show();
  }

  void TearDown() override {
    // Unregistered first, so nothing that runs during the teardown can reach a navigator that is
    // already destroyed.
    tixo::shell::setNavigator(nullptr);
    // The navigator works on `stack`, a child of the window, so it goes before the window does.
    nav.reset();
    window.reset();
    tixo::schedule::schedule_room::resetHooks();
    tixo::schedule::schedule_edit::resetPickers();
    VEKO_SOCKETSERVICE_INSTANCE().dispose();
    // Lets work queued by the disposal run while the fake servers and the hooks still exist.
    tixo::test::spinEventLoop();
    tixo::state::socket_hooks::resetHooks();
    tixo::models::model_hooks::setLoggedInUser({});
    tixo::platform::setSystemLauncher(nullptr);
    tixo::test::restoreTestConnectivity();
    qunsetenv("TIXO_PLATFORM");
  }

  // Every object the socket peer received with that connection code and task
  // code, once each.
  QList<Json> socketTasks(const QString& taskcode = QStringLiteral("SCHEDULE")) const {
    QList<Json> found;
    QSet<QString> seen;
    for (int c = 0; c < tcp.connectionCount(); ++c) {
      // Each connection gets its own splitter, so an unfinished frame at the end of one cannot run
      // into the start of the next. Every call splits all bytes received since the test began.
      tixo::socket::SocketFrameSplitter splitter;
      for (const auto& frame : splitter.feed(tcp.received(c)).frames) {
        if (frame.isControlWord()) continue;
        const Json object = tixo::parseJson(frame.bytes.toStdString());
        // The null default makes an object without the key compare unequal, so it is skipped and
        // does not throw.
        if (object.value("connectionCode", Json()) != "mts") continue;
        if (object["task"].value("taskcode", Json()) != taskcode.toStdString()) continue;
        // The same object sent again, for example on a second connection, has the same qid and
        // counts once. Objects without a qid share one key, so only the first of them is kept.
        const QString qid = QString::fromStdString(tixo::jsonText(object.value("qid", Json())));
        if (seen.contains(qid)) continue;
        seen.insert(qid);
        found.append(object);
      }
    }
    return found;
  }

  // The screen on top, as its class.
  template <typename T>
  T* top() const {
    // Null when another class of screen is on top, so tests can check the result to learn which
    // screen is open.
    return qobject_cast<T*>(nav->currentWidget());
  }

  // Saves the window's picture under <build>/screens/.
  void saveScreen(QWidget* widget, const QString& name) {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
    QDir().mkpath(dir);
    // Pending layout and paint work is done before the grab, so the picture shows the finished
    // screen.
    tixo::test::spinEventLoop();
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
  }

  // The fakes are declared before the window and navigator, so they are destroyed after them.
  tixo::test::FakeClock clock_;
  tixo::test::FakeHttpServer http;
  tixo::test::FakeTcpServer tcp;
  tixo::platform::FakeConnectivity connectivity{{tixo::platform::ConnectivityKind::ethernet}};
  tixo::platform::FakeSystemLauncher launcher;
  UserPtr me;
  RoomMainPtr room;
  std::unique_ptr<QWidget> window;
  // Owned by `window` as its child; the pointer is dead once the window is reset.
  QStackedWidget* stack = nullptr;
  std::unique_ptr<tixo::shell::StackNavigator> nav;
};

}  // namespace schedule_screens_test
