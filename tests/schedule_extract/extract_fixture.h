/*
 * Builds the surroundings the extraction needs, so that a test can drive it from a chosen message
 * to stored schedules and an open list. SetUp points both service addresses at one local server,
 * installs the global holders and puts a base screen with a bubble on the navigator. A test then
 * sets an answer, calls extract, waits for the result and reads the recorded request, the message
 * and the counters. Several globals keep pointers to the fixture's members, so TearDown has to
 * take them back before those members are destroyed.
 */
#pragma once
// The schedule extraction against a loopback fake server that is both the
// API server and the chat-completions service: the logged-in member "7" on
// the desktop, an open room "55" (a double attached to chatInterfaceKey),
// a bubble widget, the schedule screens on a navigator that shows them,
// the keychain in memory, and the clock fixed at Saturday 1 March 2025,
// 10:00 in Seoul.

#include "api_test_support.h"

#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "foundation/labels_locale.h"
#include "foundation/settings.h"
#include "models/model_chat_message.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "platform/secure_store.h"
#include "schedule/schedule_extraction.h"
#include "schedule/schedule_screens.h"
#include "state/schedule_interface_provider.h"
#include "state/screen_handles.h"
#include "state/veko_interface_provider.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/screens.h"
#include "support/wait.h"
#include "widgets/navigator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <memory>

namespace schedule_extract_test {

using tixo::Json;
using tixo::test::FakeAnswer;
using tixo::test::RecordedRequest;
using namespace std::chrono_literals;

inline const QString kMe = QStringLiteral("7");
inline const QString kRoom = QStringLiteral("55");
// Serves both as the path the fake answers are set for and as the end of the URL that SetUp
// exports, so the two cannot drift apart.
inline const QByteArray kCompletions = "/v1/chat/completions";

// The result is dereferenced without a check, so the arguments must name a time that can be built.
inline tixo::DateTime local(int y, int mo, int d, int h = 0, int mi = 0) {
  return *tixo::DateTime::local(y, mo, d, h, mi);
}

// A missing file gives a text with its name, so the comparison in the test fails and shows which
// file was not found. The file is opened without the Text flag, which keeps its line endings as
// they are for a byte-for-byte comparison.
inline QString goldenText(const QString& name) {
  QFile file(QStringLiteral(TIXO_SOURCE_DIR "/tests/schedule_extract/golden/") + name);
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("(missing golden file %1)").arg(name);
  return QString::fromUtf8(file.readAll());
}

// A completion answer whose first choice says `content`.
inline FakeAnswer completion(const QString& content) {
  // The content goes in as a string, so a JSON list inside it is escaped text that the extraction
  // has to find and parse by itself.
  const Json body{
      {"id", "chatcmpl-test"},
      {"object", "chat.completion"},
      {"choices",
       Json::array({Json{{"index", 0},
                         {"message", Json{{"role", "assistant"}, {"content", content.toStdString()}}}}})}};
  return FakeAnswer::json(QByteArray::fromStdString(tixo::jsonText(body)));
}

// Message 101 of room 55, written 1 March 2025 01:00 UTC (10:00 in Seoul).
inline ChatMessagePtr message(QString text = QStringLiteral("3월 5일 오후 2시 회의"),
                              QString sender = QStringLiteral("7")) {
  // The default sender equals kMe, which makes the message the member's own. Its sending time in
  // Seoul is also the moment SetUp gives the clock.
  return std::make_shared<ChatMessage>(
      ChatMessage::Init{.code = QStringLiteral("101"),
                        .roomcode = kRoom,
                        .usercode = std::move(sender),
                        .username = QStringLiteral("김하늘"),
                        .message = std::move(text),
                        .utctime = QStringLiteral("2025-03-01 01:00:00.000Z")});
}

// The open room as the extraction sees it.
class FakeRoom : public QObject, public VekoChatInterfaceStateApi {
 public:
  VekoChatDataPtr chatData() const override { return nullptr; }
  void refresh() override { ++refreshes; }
  QCoro::Task<> update_recent_chatmessages(QString, int) override { co_return; }
  void setInactiveCif() override {}
  QCoro::Task<> sendKestilSignal(QString, std::optional<QString>) override { co_return; }
  bool isInactive() const override { return false; }
  void setInactive(bool) override {}
  // Counts the refreshes asked of the room; the other calls do nothing, and the coroutines finish
  // at once.
  int refreshes = 0;
};

// The request body the completions service received last.
inline Json lastCompletionBody(const tixo::test::FakeHttpServer& server) {
  const QList<RecordedRequest> requests = server.requestsTo(kCompletions);
  // An empty Json stands for no request at all, so wait for the exchange before looking into the
  // body.
  if (requests.isEmpty()) return Json();
  return tixo::parseJson(requests.last().decodedBody().toStdString());
}

class ExtractTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Environment variables belong to the whole process, so TearDown unsets the ones set by name
    // here.
    qputenv("TIXO_PLATFORM", "windows");
    tixo::app_locale::set(tixo::AppLocale::fromName(u"ko_KR"));
    clock_.setNowUs(local(2025, 3, 1, 10).microsecondsSinceEpoch());
    // Answers the paths a test has set nothing for, so side requests get an empty list instead of
    // failing.
    http.setDefaultAnswer(FakeAnswer::json("[]"));
    tixo::api::test::pointApiAt(http.port());
    qputenv("TIXO_CHAT_COMPLETIONS_URL", http.url(QString::fromLatin1(kCompletions)).toString().toUtf8());
    // Has to follow the address changes above, so that the reloaded settings can take them in.
    tixo::settings().reload();
    tixo::platform::setSecureStore(&keychain);

    holder().install();
    // The preferences arrive later than install returns. The tests read and write kept schedules
    // there, so nothing may start before they exist.
    ASSERT_TRUE(tixo::test::waitUntil([] { return holder().prefs != nullptr; }));
    me = std::make_shared<User>(User::Init{.groupCode = QStringLiteral("3"), .userCode = kMe});
    holder().userinfo = me;
    // The hook holds its own share of the user, which keeps it alive until TearDown puts an empty
    // hook in its place.
    tixo::models::model_hooks::setLoggedInUser([m = me] { return m; });
    SCHEDULE_INTERFACE_INSTANCE().install();

    window = std::make_unique<QWidget>();
    window->resize(390, 844);
    stack = new QStackedWidget(window.get());
    stack->setGeometry(window->rect());
    nav = std::make_unique<tixo::shell::StackNavigator>(stack);
    tixo::shell::setNavigator(nav.get());
    tixo::schedule::schedule_screens::installScheduleScreens();
    nav->push(tixo::test::screenNamed(QStringLiteral("ExtractTestRoom")));
    // A child of the base screen, as a real bubble would be of its room. The member is a QPointer
    // and turns null when the widget is deleted.
    bubble = new QWidget(stack->currentWidget());
    holder().chatInterfaceKey.attach(&room);
    // The list of notices outlives a single test, and the tests compare its whole content.
    tixo::schedule::schedule_extraction::clearShownNotices();
    window->show();
  }

  // The order matters: the navigator is withdrawn from the global before it is destroyed, and it
  // goes before the window, which owns the stack it works on.
  void TearDown() override {
    holder().chatInterfaceKey.detach(&room);
    tixo::shell::setNavigator(nullptr);
    nav.reset();
    window.reset();
    tixo::models::model_hooks::setLoggedInUser({});
    tixo::platform::setSecureStore(nullptr);
    qunsetenv("TIXO_CHAT_COMPLETIONS_URL");
    qunsetenv("TIXO_PLATFORM");
  }

  static VEKO_INTERFACE_PROVIDER& holder() { return VEKO_INTERFACE_INSTANCE(); }

  tixo::schedule::schedule_extraction::BubbleLink link() {
    // The callback captures the fixture, so an extraction must have ended before the test does.
    return tixo::schedule::schedule_extraction::BubbleLink{bubble, [this] { ++rebuilds; }};
  }

  // Runs an extraction to its end (the list it opens is closed when asked).
  void extract(const ChatMessagePtr& m, tixo::schedule::schedule_extraction::Trigger trigger =
                                            tixo::schedule::schedule_extraction::Trigger::menu) {
    done = false;
    // The lambda captures nothing on purpose. Its parameters are copied into the coroutine's
    // frame, whereas captures would live in the closure, which is gone once extract returns while
    // the coroutine may still be suspended.
    auto run = [](ChatMessagePtr msg, tixo::schedule::schedule_extraction::Trigger t,
                  tixo::schedule::schedule_extraction::BubbleLink l, bool* flag) -> QCoro::Task<> {
      auto extracting =
          tixo::schedule::schedule_extraction::extractSchedules(std::move(msg), t, std::move(l));
      co_await extracting;
      *flag = true;
    };
    // Returns at the first suspension, so done is usually still false here and the test has to
    // wait for it.
    tixo::detach(run(m, trigger, link(), &done), QStringLiteral("test extraction"));
  }
  bool waitDone() {
    return tixo::test::waitUntil([this] { return done; });
  }

  QStringList topNames() const { return nav->stackNames(); }
  // Closes the top screen as the back button does; the navigator deletes
  // it from the event loop, which the test runs here.
  void closeTop() {
    nav->pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Saves a widget's picture under <build>/screens/.
  void saveScreen(QWidget* widget, const QString& name) {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
    QDir().mkpath(dir);
    tixo::test::spinEventLoop();
    EXPECT_TRUE(widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
  }

  // Declared first and therefore destroyed last, after the server and the widgets that may still
  // have timers on it.
  tixo::test::FakeClock clock_;
  tixo::test::FakeHttpServer http;
  tixo::platform::MemorySecureStore keychain;
  UserPtr me;
  FakeRoom room;
  std::unique_ptr<QWidget> window;
  QStackedWidget* stack = nullptr;
  std::unique_ptr<tixo::shell::StackNavigator> nav;
  QPointer<QWidget> bubble;
  int rebuilds = 0;
  bool done = false;
};

}  // namespace schedule_extract_test
