// The shipped wiring: after wireApplicationServices only the hooks whose
// targets are still to come (the list in docs/ARCHITECTURE.md) stay empty,
// the start logs them, and a socket task and a wake run through the real
// hooks against the real localservice.

#include "accounts/login_processing.h"
#include "api/http_chat_helper.h"
#include "api/http_helper.h"
#include "api/service_credential.h"
#include "chatlist/chat_list_view.h"
#include "domain/notice_hooks.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/settings.h"
#include "platform/connectivity.h"
#include "platform/device_info.h"
#include "platform/phone_calls.h"
#include "platform/push.h"
#include "shell/app_wiring.h"
#include "socket/api_chat_drive.h"
#include "socket/veko_socketservice_provider.h"
#include "state/socket_hooks.h"
#include "state/veko_interface_provider.h"
#include "support/fake_clock.h"
#include "support/local_service_process.h"
#include "support/screens.h"
#include "support/service_credentials.h"
#include "support/sign_in.h"
#include "support/socket_service.h"
#include "support/test_connectivity.h"
#include "support/wait.h"
#include "widgets/navigator.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using namespace std::chrono_literals;

VEKO_INTERFACE_PROVIDER& holder() { return VEKO_INTERFACE_INSTANCE(); }

// The hook names of the "Hooks still to come" section of
// docs/ARCHITECTURE.md: every `table.hook` in it.
QStringList hooksStillToCome() {
  QFile file(QStringLiteral(TIXO_SOURCE_DIR "/docs/ARCHITECTURE.md"));
  // An unreadable file and a missing section both give an empty list, the same as a section that
  // names no hooks. hasHooksStillToComeSection exists to tell these cases apart.
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QString text = QString::fromUtf8(file.readAll());
  const qsizetype start = text.indexOf(QStringLiteral("\n## Hooks still to come\n"));
  if (start < 0) return {};
  // The search starts one past the heading's own newline; from start itself it would find this
  // same heading and leave an empty section. Without a following heading, end is negative and the
  // section runs to the end of the file.
  const qsizetype end = text.indexOf(QStringLiteral("\n## "), start + 1);
  const QString section = text.mid(start, end < 0 ? -1 : end - start);
  // Matches a backquoted name with one dot, digits being allowed only after the dot. From
  // `socket_hooks.getGroup` the capture is socket_hooks.getGroup, without the quotes.
  static const QRegularExpression name(QStringLiteral("`([A-Za-z_]+\\.[A-Za-z_0-9]+)`"));
  QStringList names;
  for (const auto& match : name.globalMatch(section)) names << match.captured(1);
  return names;
}

bool hasHooksStillToComeSection() {
  QFile file(QStringLiteral(TIXO_SOURCE_DIR "/docs/ARCHITECTURE.md"));
  if (!file.open(QIODevice::ReadOnly)) return false;
  return QString::fromUtf8(file.readAll()).contains(QStringLiteral("\n## Hooks still to come\n"));
}

// The names that are not in the second list, in their own order. It is a one-way difference:
// lacking({a, b}, {b, c}) gives {a} and says nothing of c, so comparing two lists fully takes two
// calls.
QStringList lacking(const QStringList& names, const QStringList& in) {
  const QSet<QString> known(in.begin(), in.end());
  QStringList out;
  for (const QString& n : names)
    if (!known.contains(n)) out << n;
  return out;
}

TEST(ShippedWiring, LeavesOnlyTheTargetsStillToComeUnsetAndLogsThemOnce) {
  // Without this check a renamed or deleted section would read as an empty list, and the
  // comparison below would pass whenever no hook is unset.
  ASSERT_TRUE(hasHooksStillToComeSection()) << "docs/ARCHITECTURE.md has no \"Hooks still to come\" section";
  const QStringList toCome = hooksStillToCome();

  tixo::shell::wireApplicationServices();
  const QStringList unset = tixo::shell::unsetApplicationHooks();

  // The two directions fail for different reasons: here a hook was left empty without being
  // documented, below the document still lists a hook that now has a target.
  EXPECT_EQ(lacking(unset, toCome), QStringList())
      << "installed by nobody and not on the list of targets still to come";
  EXPECT_EQ(lacking(toCome, unset), QStringList())
      << "installed now: take them off the list in docs/ARCHITECTURE.md";

  DEBUGFLAG = true;
  // Called twice on purpose: the second call must add no further line.
  tixo::shell::logUnsetApplicationHooks();
  tixo::shell::logUnsetApplicationHooks();
  QStringList lines;
  for (const QString& line : debugReportsNotifier().lines())
    if (line.contains(QStringLiteral("hooks not installed"))) lines << line;
  // Logged once, and not at all when every hook is installed.
  ASSERT_EQ(lines.size(), unset.isEmpty() ? 0 : 1);
  // With nothing unset the loop body does not run, so first() is not called on an empty list.
  for (const QString& hook : unset) EXPECT_TRUE(lines.first().contains(hook)) << hook.toStdString();
}

// Stricter than the comparison above, which accepts gaps as long as the document lists them: here
// both the unset hooks and the documented list must be empty. Adding a hook without a target
// therefore fails this test even when it is documented.
TEST(ShippedWiring, InstallsEveryHookAndListsNoneStillToCome) {
  tixo::shell::wireApplicationServices();
  EXPECT_EQ(tixo::shell::unsetApplicationHooks(), QStringList());
  EXPECT_EQ(hooksStillToCome(), QStringList());
  // The calls' hooks among them.
  const tixo::state::socket_hooks::Hooks& s = tixo::state::socket_hooks::hooks();
  // The hooks are joined with && and read as booleans, so a single empty one fails the whole
  // expectation.
  EXPECT_TRUE(s.showCallScreen && s.removeCallScreen && s.endPlatformCall && s.isPermissionDenied &&
              s.requestPermissionOf);
  EXPECT_TRUE(tixo::socket::api_chatDrive::hooks().storagePermissionStatus &&
              tixo::socket::api_chatDrive::hooks().requestStoragePermission);
}

// The phone layout installs its push and incoming-call layers in place of
// the phone's own, and a call push on the socket rings in its sheets; the
// desktop layout installs neither and ignores the push. Each layout is a
// process of its own (the wiring runs once per process).
struct LayoutCase {
  // The name becomes the suffix of the test's name, the platform is the value given to
  // TIXO_PLATFORM, and phone says whether the call layers are expected.
  const char* name;
  const char* platform;
  bool phone;
};
class ShippedLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ShippedLayouts, ThePhoneLayoutInstallsItsCallLayersAndTheDesktopNone) {
  const LayoutCase c = GetParam();
  // Set before the wiring, because the wiring chooses its layers by platform and does so once in
  // the process.
  qputenv("TIXO_PLATFORM", c.platform);
  tixo::shell::wireApplicationServices();
  tixo::platform::SheetIncomingCalls* sheets = tixo::shell::phoneIncomingCalls();
  tixo::platform::RelayPushMessaging* push = tixo::shell::phonePushMessaging();
  EXPECT_EQ(sheets != nullptr, c.phone);
  EXPECT_EQ(push != nullptr, c.phone);
  EXPECT_EQ(tixo::platform::incomingCalls().isAvailable(), c.phone);
  EXPECT_EQ(tixo::platform::pushMessaging().isAvailable(), c.phone);
  if (c.phone) {
    // Being available is not enough: the facility the rest of the program reaches must be the very
    // object the wiring created. The casts give both sides the same base pointer type for the
    // comparison.
    EXPECT_EQ(&tixo::platform::incomingCalls(), static_cast<tixo::platform::IncomingCallFacility*>(sheets));
    EXPECT_EQ(&tixo::platform::pushMessaging(), static_cast<tixo::platform::PushMessaging*>(push));
  }
  QWidget window;
  window.resize(390, 820);
  window.show();
  window.activateWindow();
  // A call push as the relay sends it, arriving on the socket.
  const tixo::Json callPush{{"connectionCode", "push"},
                            {"data",
                             {{"msgType", "teethtalk"},
                              {"id", "call-wired"},
                              {"sessionId", "200"},
                              {"groupCode", "10"},
                              {"senderCode", "300"},
                              {"username", "김교사"},
                              {"userimage", ""},
                              {"handle", "음성 통화"}}}};
  // Emitting the provider's signal takes the path of a message from the relay without needing a
  // connection. The "id" inside "data" is the key by which the sheet is looked up afterwards.
  Q_EMIT VEKO_SOCKETSERVICE_INSTANCE().incomingMessage(callPush);
  if (!c.phone) {
    // Pending events get their turn first, so that a sheet opened by a queued event would be there
    // to be found.
    tixo::test::processReadyEvents();
    EXPECT_TRUE(window.findChildren<QWidget*>(QStringLiteral("incoming_call_sheet")).isEmpty());
    qunsetenv("TIXO_PLATFORM");
    return;
  }
  // The push is counted by the time the emit returns, whereas the sheet may take some turns of the
  // event loop and is waited for.
  EXPECT_EQ(push->delivered(), 1);
  ASSERT_TRUE(
      tixo::test::waitUntil([&] { return sheets->sheetOf(QStringLiteral("call-wired")) != nullptr; }));
  EXPECT_EQ(sheets->ringingIds(), QStringList{"call-wired"});
  // Pushes of no call kind ring nothing.
  Q_EMIT VEKO_SOCKETSERVICE_INSTANCE().incomingMessage(
      tixo::Json{{"connectionCode", "mtfc"}, {"callsignal", "request"}, {"calluuid", "call-other"}});
  EXPECT_EQ(push->delivered(), 1);
  // Ending the call must finish at once: the task is checked for being ready without running the
  // event loop, and the ringing state is read straight after.
  ASSERT_TRUE(sheets->endCall(QStringLiteral("call-wired")).isReady());
  EXPECT_FALSE(sheets->isRinging());
  // The variable belongs to the whole process, so both ways out of the test unset it.
  qunsetenv("TIXO_PLATFORM");
}

// The lambda replaces the default numeric suffixes, so the cases run as .../phone and .../desktop
// and can be filtered by name.
INSTANTIATE_TEST_SUITE_P(Layouts, ShippedLayouts,
                         ::testing::Values(LayoutCase{"phone", "android", true},
                                           LayoutCase{"desktop", "linux", false}),
                         [](const auto& named) { return std::string(named.param.name); });

TEST(ShippedWiring, EveryListedHookIsOneATableKnows) {
  // Before the wiring every table reports all of its stand-ins, so a name
  // on the list that no table reports is a misspelling.
  const QStringList before = tixo::shell::unsetApplicationHooks();
  EXPECT_EQ(lacking(hooksStillToCome(), before), QStringList());
  EXPECT_TRUE(before.contains(QStringLiteral("socket_hooks.getGroup")));
  EXPECT_TRUE(before.contains(QStringLiteral("socket_conn_hooks.catchUp")));
  EXPECT_TRUE(before.contains(QStringLiteral("model_hooks.pickUserFromPool")));
}

TEST(ShippedWiring, TheSendConfirmationKnowsWhileABoxDocumentScreenIsOpen) {
  tixo::shell::wireApplicationServices();
  ASSERT_TRUE(tixo::socket::api_chatDrive::hooks().hasOpenBoxDocument);
  EXPECT_FALSE(tixo::socket::api_chatDrive::hasOpenBoxDocument());
  // Both screens count as an open box document. Each pass ends with the screen destroyed and the
  // answer back to false, so the second name starts from the same state as the first.
  for (const char* name : {"LayoutBoxEditView", "LayoutBoxResponseCheckView"}) {
    std::unique_ptr<QWidget> screen(tixo::test::makeScreenNamed(QString::fromLatin1(name)));
    ASSERT_TRUE(screen) << name;
    EXPECT_TRUE(tixo::socket::api_chatDrive::hasOpenBoxDocument()) << name;
    // Destroying the screen is what closes it here; the hook must notice that without being told
    // separately.
    screen.reset();
    EXPECT_FALSE(tixo::socket::api_chatDrive::hasOpenBoxDocument()) << name;
  }
}

TEST(ShippedWiring, ANoticeFromBelowTheWidgetsShowsTheNoticeDialog) {
  tixo::shell::wireApplicationServices();
  int closed = 0;
  tixo::domain::notice_hooks::show(
      {QStringLiteral("wired_notice"), QStringLiteral("Title"), QStringLiteral("<b>x</b>")},
      [&closed] { ++closed; });
  // The dialog is not returned by show, so it is looked for among the top-level widgets by its
  // object name, which is the first field of the notice. Hidden dialogs are passed over.
  QDialog* shown = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* d = qobject_cast<QDialog*>(w);
    if (d && d->objectName() == QLatin1StringView("wired_notice") && d->isVisible()) shown = d;
  }
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->findChild<QLabel*>("title")->text(), "Title");
  // The content holds markup on purpose: as plain text the label shows the characters <b>x</b>
  // instead of a bold x.
  EXPECT_EQ(shown->findChild<QLabel*>("content")->textFormat(), Qt::PlainText);
  // The callback belongs to the closing of the dialog: it has not run while the notice is merely
  // shown, and runs once after the button is clicked.
  EXPECT_EQ(closed, 0);
  shown->findChild<QPushButton*>("ok")->click();
  tixo::test::spinEventLoop();
  EXPECT_EQ(closed, 1);
}

// --- against the demo service ---

constexpr char kTeacherEmail[] = "teacher@demo.tixo";
constexpr char kTeacherPassword[] = "demo1234";
// These names have to match the demo data of the service, since the tests find the school, the
// room and the student by comparing them. They contain Korean and are read with fromUtf8, while
// the plain ASCII sign-in values go through fromLatin1.
constexpr char kSchool[] = "타익소 데모중학교";
constexpr char kClassRoom[] = "2학년 3반";
constexpr char kStudentName[] = "이서준";

// Runs a task to its end from ordinary test code by turning the event loop until it yields a
// value, throws or exceeds the bound. An exception is reported as a test failure and gives
// nullopt; running out of time also gives nullopt but reports nothing here, so callers check the
// result.
template <typename T>
std::optional<T> finish(QCoro::Task<T> task, std::chrono::milliseconds bound = 60s) {
  // Result and error are shared with the coroutine, because after a timeout this function returns
  // while the task may still be running and may write to them later.
  auto out = std::make_shared<std::optional<T>>();
  auto error = std::make_shared<std::string>();
  // The pointers are passed as parameters and not captured: a coroutine copies its parameters into
  // its own frame, whereas captures would live in the lambda object, which is gone at the end of
  // this statement.
  [[maybe_unused]] auto running = [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> o,
                                     std::shared_ptr<std::string> e) -> QCoro::Task<> {
    try {
      T value = co_await t;
      *o = std::move(value);
    } catch (const std::exception& x) {
      *e = x.what();
    }
  }(std::move(task), out, error);
  tixo::test::waitUntil([&] { return out->has_value() || !error->empty(); }, bound);
  EXPECT_TRUE(error->empty()) << *error;
  return *out;
}

// A task without a value cannot fill an optional, so it is wrapped in one that returns true. A
// timeout or an exception then comes out as false.
bool finish(QCoro::Task<> task, std::chrono::milliseconds bound = 60s) {
  auto wrapped = [](QCoro::Task<> t) -> QCoro::Task<bool> {
    co_await t;
    co_return true;
  };
  return finish(wrapped(std::move(task)), bound).value_or(false);
}

TEST(ShippedWiring, APreviewThatCannotBeReadIsLoggedAndTheAddressSkipped) {
  tixo::shell::wireApplicationServices();
  DEBUGFLAG = true;
  // A loopback port that nobody listens on any more.
  quint16 closedPort = 0;
  {
    // Listening without naming a port lets the system pick a free one. The server closes at the
    // end of the scope, which leaves a number at which a connection is refused quickly instead of
    // timing out.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    closedPort = server.serverPort();
  }
  const QString address = QStringLiteral("http://127.0.0.1:%1/page").arg(closedPort);

  const auto previews =
      finish(tixo::socket::api_chatDrive::linkPreviewsOf(QStringLiteral("이것 좀 봐 ") + address));

  // The first check says that the task ended without an exception, the second that the unreachable
  // address gave no preview. One bad link must not fail the whole call.
  ASSERT_TRUE(previews);
  EXPECT_TRUE(previews->empty());
  bool logged = false;
  for (const QString& line : debugReportsNotifier().lines())
    logged = logged || line.contains(QStringLiteral("link preview failed for ") + address);
  EXPECT_TRUE(logged);
}

// Signs the demo teacher in through the shipped wiring, against a local service process with its
// own data directory. Each test starts with the login complete and the socket connected.
class ShippedWiringAgainstTheService : public ::testing::Test {
 protected:
  void SetUp() override {
    DEBUGFLAG = true;
    // Port 0 means that the service did not come up; its error output is attached to the failure.
    // A fatal failure in SetUp skips the test body, while TearDown still runs.
    ASSERT_NE(service_.port(), 0) << service_.errors().toStdString();
    ASSERT_NE(service_.socketPort(), 0) << service_.errors().toStdString();
    qputenv("TIXO_PLATFORM", "linux");
    qputenv("TIXO_API_HOST", "127.0.0.1");
    qputenv("TIXO_API_PORT", QByteArray::number(service_.port()));
    qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
    qputenv("TIXO_SOCKET_HOST", "127.0.0.1");
    qputenv("TIXO_SOCKET_PORT", QByteArray::number(service_.socketPort()));
    // The settings are read again after the variables are set and before the wiring and the
    // sign-in, so that requests go to the ports this service process was given.
    tixo::settings().reload();
    tixo::platform::setConnectivity(&connectivity_);
    device_.info.deviceId = QStringLiteral("wiring-1");
    tixo::platform::setDeviceInfoPlugin(&device_);
    holder().deviceInfoPlugin = &device_;
    tixo::shell::setNavigator(&navigator_);

    tixo::shell::wireApplicationServices();
    // The preferences arrive some time after the wiring call returns, so the sign-in waits for
    // them.
    ASSERT_TRUE(tixo::test::waitUntil([] { return holder().prefs != nullptr; }));
    // The e-mail sign-in's calls (the credential with them), then the one
    // login completion.
    const QList<UserPtr> users =
        tixo::test::signInByEmail(QString::fromLatin1(kTeacherEmail), QString::fromLatin1(kTeacherPassword));
    ASSERT_FALSE(users.isEmpty());
    ASSERT_TRUE(finish(tixo::accounts::loginProcessing(users.first())));
    ASSERT_TRUE(holder().isLoginState());
    // The login's presence opened the connection to the relay.
    ASSERT_TRUE(tixo::test::waitUntil([] {
      return VEKO_SOCKETSERVICE_INSTANCE().connectionState() ==
             VEKO_SOCKETSERVICE_PROVIDER::ConnectionState::connected;
    }));
  }
  // The wiring, the connectivity and the navigator hold pointers to members of this fixture. They
  // are replaced here because the members are destroyed right after; the socket goes first, while
  // the service process is still running.
  void TearDown() override {
    EXPECT_TRUE(tixo::test::disposeSocketService());
    tixo::shell::setNavigator(nullptr);
    tixo::platform::setDeviceInfoPlugin(nullptr);
    tixo::test::restoreTestConnectivity();
  }

  // Empty when the user's groups do not contain the school. The group test depends on this: it
  // clears the groups and later takes a non-empty answer as proof that they were fetched again.
  static QString schoolCode() {
    for (const GroupMainPtr& g : holder().userGroups)
      if (g->groupName == QString::fromUtf8(kSchool)) return g->groupCode;
    return {};
  }

  // The order of the members matters: the service is started with the path of this directory, and
  // members are destroyed in reverse, so the process object goes before the directory is removed.
  QTemporaryDir data_;
  tixo::test::LocalServiceProcess service_{data_.path(), /*demo=*/true};
  tixo::platform::FakeConnectivity connectivity_{{tixo::platform::ConnectivityKind::ethernet}};
  tixo::platform::FakeDeviceInfo device_;
  tixo::shell::RecordingNavigator navigator_;
};

TEST_F(ShippedWiringAgainstTheService, AGroupTaskFromTheRelayFetchesTheUsersGroupsAgain) {
  const QString school = schoolCode();
  ASSERT_FALSE(school.isEmpty());
  // The group list as it would be before the user was added to the school.
  holder().userGroups.clear();
  // Cleared so that a signal left over from the login cannot satisfy the wait below.
  VEKO_SOCKETSERVICE_INSTANCE().lastTaskSignal.clear();

  // Another member's client (the student's, signed in with her own
  // credential, which its first message presents) announces the group change
  // to this user.
  UserPtr student;
  // The user pool may still be filling after the login. Group and name are both compared, since
  // the name alone could belong to a user of another group.
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    for (const UserPtr& u : holder().userPool.list())
      if (u->groupCode == school && u->userName == QString::fromUtf8(kStudentName)) student = u;
    return student != nullptr;
  }));
  const QString studentCredential = tixo::test::mintCredential(data_.path(), student->userCode);
  ASSERT_FALSE(studentCredential.isEmpty());
  tixo::Json hello = tixo::Json::object();
  hello["connectionCode"] = "heartbeat";
  hello["usercode"] = student->userCode.toStdString();
  hello["credential"] = studentCredential.toStdString();
  tixo::Json task = tixo::Json::object();
  task["connectionCode"] = "mts";
  task["usercode"] = student->userCode.toStdString();
  task["groupcode"] = school.toStdString();
  // The teacher is named as the receiver, so the relay has to forward the student's message to the
  // connection this process opened at login.
  task["receivers"] = tixo::Json::array({holder().userinfo->userCode.toStdString()});
  task["task"] = tixo::Json{{"taskcode", "CREATE_GROUPINFO"},
                            {"data", {{"method", "CREATE"}, {"groupcode", school.toStdString()}}}};
  QTcpSocket peer;
  peer.connectToHost(QStringLiteral("127.0.0.1"), service_.socketPort());
  ASSERT_TRUE(tixo::test::waitUntil([&] { return peer.state() == QAbstractSocket::ConnectedState; }));
  peer.write(QByteArray::fromStdString(tixo::jsonText(hello)));
  // The relay forwards to a user once it has read that user's first message;
  // until then the task is announced again.
  const bool fetched = tixo::test::waitUntil([&] {
    // The recorded signal is the task code with a prefix: "CREATE_GROUPINFO" is sent and
    // "TASK_CREATE_GROUPINFO" is awaited.
    if (VEKO_SOCKETSERVICE_INSTANCE().lastTaskSignal == QLatin1String("TASK_CREATE_GROUPINFO")) return true;
    // A new copy is written only after the previous bytes have left the socket, so repeated
    // polling does not pile up messages.
    if (peer.bytesToWrite() == 0) {
      peer.write(QByteArray::fromStdString(tixo::jsonText(task)));
      // Announced again at most every 200 ms: the relay's reading gets its turn.
      tixo::test::runEventLoopFor(200ms);
    }
    return false;
  });
  ASSERT_TRUE(fetched) << "the group task was not handled";
  // Checked without a further wait, so the test also expects the new groups to be in place by the
  // time the signal is recorded.
  EXPECT_EQ(schoolCode(), school) << "the groups were not fetched again from /getgroup2Gzip";
}

TEST_F(ShippedWiringAgainstTheService, AWakeRefreshesTheOpenChatListWithWhatArrivedMeanwhile) {
  const QString school = schoolCode();
  ASSERT_FALSE(school.isEmpty());
  // The room object is kept because the row check at the end compares pointers: the refreshed list
  // must still show this same object, not a copy of the room.
  VekoChatDataPtr classRoom;
  for (const VekoChatDataPtr& c : holder().chatDataPublic.list())
    if (c->storedRoomInfo()->roomName == QString::fromUtf8(kClassRoom)) classRoom = c;
  ASSERT_TRUE(classRoom);
  UserPtr student;
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    for (const UserPtr& u : holder().userPool.list())
      if (u->groupCode == school && u->userName == QString::fromUtf8(kStudentName)) student = u;
    return student != nullptr;
  }));

  // The chat list of the school's public rooms is open.
  const GroupMainPtr group = holder().getUserGroup(school).value(0);
  ASSERT_TRUE(group);
  holder().setCurrentGroupInfo(group);
  VekoChatListView list(group, VEKOROOMTYPE::public_, /*announceOnStart=*/true);
  list.resize(420, 700);
  list.show();
  // The list has its rows before the message is written, so the text cannot come from the first
  // load.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return list.model()->rowCount() > 0; }));

  // While the machine sleeps, the student writes in the class room (from
  // her own client, with her own credential); the notice that would have
  // said so is lost with the connection.
  const QString text = QStringLiteral("잠든 사이에 온 글");
  // The credential in use is shared by the process. The teacher's is kept, the student's takes its
  // place for the one message, and the teacher's is put back before the wake so that the catch-up
  // runs as the signed-in user.
  const QString teacherCredential = tixo::api::serviceCredential();
  tixo::test::actAs(data_.path(), student->userCode);
  tixo::api::HttpChatHelper chat;
  const auto stored =
      finish(chat.setChatOnly(QStringLiteral("temporary_code_wiring"), QString(), text, student->userCode,
                              classRoom->storedRoomInfo()->roomCode, classRoom->storedRoomInfo()->privateType,
                              QString(), QString(), QString(), std::nullopt, QString()));
  tixo::test::presentCredential(teacherCredential);
  // Checked after the credential has been put back, so that a failed send does not leave the
  // student's in place when the test ends here.
  ASSERT_TRUE(stored && !stored->isEmpty());

  VEKO_SOCKETSERVICE_INSTANCE().handleLifecycleCall(QStringLiteral("onSystemWake"));

  // A row counts when it is the right room and its description contains the text. The row count is
  // read anew at each poll, because the refresh may change the rows in between.
  const auto rowShows = [&] {
    for (int r = 0; r < list.model()->rowCount(); ++r) {
      if (list.model()->roomAt(r) == classRoom &&
          list.model()->index(r).data(ChatListModel::DescriptionRole).toString().contains(text))
        return true;
    }
    return false;
  };
  ASSERT_TRUE(tixo::test::waitUntil(rowShows)) << "the catch-up after the wake did not bring the message";
  // The row alone does not tell which path brought the message. The log line ties the refresh of
  // the chat list to the wake.
  bool refreshed = false;
  for (const QString& line : debugReportsNotifier().lines())
    refreshed = refreshed || line.contains(QStringLiteral("onSystemWake() 챗리스트 업데이트 실시."));
  EXPECT_TRUE(refreshed);
}

}  // namespace
