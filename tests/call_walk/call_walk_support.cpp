/*
 * Runs a whole client of the app against services on the local host and gives a test the steps and
 * readings it needs to walk through a call. The constructor sets up the environment, settings and
 * platform doubles; startAndLogIn() has to follow, as it builds the frame and navigator that the
 * later steps use. Two connections to the socket service gather incoming messages and control
 * words in lists, which the waits and queries read. The call screen and its controls are looked up
 * afresh on each query, since they come and go with the call. Much of this state is process-wide,
 * so the destructor takes it back in a set order.
 */
#include "call_walk_support.h"

#include "calls/call_controls.h"
#include "calls/call_video.h"
#include "calls/phone_screen.h"
#include "calls/signaling.h"
#include "chatlist/pickers/member_list.h"
#include "chatroom/chat_room_state.h"
#include "chatroom/chat_room_view.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels_locale.h"
#include "foundation/settings.h"
#include "media_support.h"
#include "platform/qt_translations.h"
#include "platform/tray_fake.h"
#include "profile/profile_page.h"
#include "shell/app_wiring.h"
#include "shell/route_table.h"
#include "socket/veko_socketservice_provider.h"
#include "state/veko_interface_provider.h"
#include "support/demo_walk.h"
#include "support/dialogs.h"
#include "support/screens.h"
#include "support/test_connectivity.h"
#include "support/wait.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/veko_nav_bar.h"

#include <QApplication>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

namespace call_walk {

namespace {

// The limit for each step of the walk through the screens, the same as the tests' general wait
// bound.
constexpr std::chrono::milliseconds kStepBound = tixo::test::kWaitBound;

}  // namespace

// The keys must stay the same as those fromJson() reads, or a port would silently come back as 0.
tixo::Json ServicePorts::toJson() const {
  return tixo::Json{{"api", api}, {"socket", socket}, {"signaling", signaling}};
}

// Tolerates incomplete input: a value that is not an object gives default ports, and a missing key
// gives port 0.
ServicePorts ServicePorts::fromJson(const tixo::Json& json) {
  ServicePorts ports;
  if (!json.is_object()) return ports;
  ports.api = quint16(json.value("api", 0));
  ports.socket = quint16(json.value("socket", 0));
  ports.signaling = quint16(json.value("signaling", 0));
  return ports;
}

// The tone number selects what this client's engine sends as sound, so that the other side can
// recognise it with hears(). The layout decides the reported network, the platform override and
// whether permissions have to be asked for.
CallWalkClient::CallWalkClient(const ServicePorts& ports, Layout layout, int tone, const QString& deviceId)
    : layout_(layout),
      engine_(tixo::platform::makeGstWebRtcEngine(calls_media::toneOptions(tone))),
      connectivity_({layout == Layout::phone ? tixo::platform::ConnectivityKind::wifi
                                             : tixo::platform::ConnectivityKind::ethernet}) {
  DEBUGFLAG = true;
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
  qputenv("TIXO_PLATFORM", layout == Layout::phone ? "android" : "linux");
  qputenv("TIXO_API_HOST", "127.0.0.1");
  qputenv("TIXO_API_PORT", QByteArray::number(ports.api));
  // The services on the local host are checked against the test certificate authority instead of
  // the system's.
  qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
  qputenv("TIXO_SOCKET_HOST", "127.0.0.1");
  qputenv("TIXO_SOCKET_PORT", QByteArray::number(ports.socket));
  qputenv("TIXO_SIGNALING_HOST", "127.0.0.1");
  qputenv("TIXO_SIGNALING_PORT", QByteArray::number(ports.signaling));
  // The settings are read again after the variables are set; values loaded earlier would still
  // point elsewhere.
  tixo::settings().reload();
  tixo::platform::setConnectivity(&connectivity_);
  device_.info.deviceId = deviceId;
  // The computer name is derived from the id, so a client with the id "pc-a" shows up as "PC-A".
  device_.info.computerName = deviceId.toUpper();
  tixo::platform::setDeviceInfoPlugin(&device_);
  // The interface provider keeps a plugin pointer of its own, so the double has to be set in both
  // places.
  VEKO_INTERFACE_INSTANCE().deviceInfoPlugin = &device_;
  tixo::platform::setWebRtcEngine(engine_.get());
  if (layout == Layout::phone) {
    // A phone asks for the microphone (and the camera) the first time.
    permissions.statuses = {
        {tixo::platform::Permission::camera, tixo::platform::PermissionStatus::denied},
        {tixo::platform::Permission::microphone, tixo::platform::PermissionStatus::denied}};
    tixo::platform::setPermissionFacility(&permissions);
  }
  VEKO_SOCKETSERVICE_PROVIDER& socket = VEKO_SOCKETSERVICE_INSTANCE();
  // The lambda captures this, so the connection is kept for the destructor to cut. Messages are
  // sorted by connectionCode into received_ and pushes_; those with another code are not kept.
  receiving_ = QObject::connect(&socket, &VEKO_SOCKETSERVICE_PROVIDER::incomingMessage,
                                [this](const tixo::Json& message) {
                                  const QString code = textOf(message, "connectionCode");
                                  if (code == QLatin1String("mtfc")) received_.append(message);
                                  if (code == QLatin1String("push")) pushes_.append(message);
                                });
  wording_ = QObject::connect(&socket, &VEKO_SOCKETSERVICE_PROVIDER::incomingControlWord,
                              [this](const QString& word) { words_.append(word); });
}

// Undoes the setup from the outside in: first what calls into this object, then the screens and
// the socket, and last the doubles that closing screens may still use.
CallWalkClient::~CallWalkClient() {
  // Both connections go first, because the socket can still deliver messages during the steps
  // below, and the lambdas would append to lists of an object being destroyed.
  QObject::disconnect(receiving_);
  QObject::disconnect(wording_);
  listener_.reset();
  heardTrack_.reset();
  tixo::platform::setSystemTrayFactory({});
  // The navigator is withdrawn before the frame it works on is deleted, so that code running while
  // the screens close does not navigate in a dead frame.
  tixo::shell::setNavigator(nullptr);
  frame_.reset();
  VEKO_SOCKETSERVICE_INSTANCE().dispose();
  // Gives work queued by the closing screens and the socket time to finish while the engine and
  // the doubles are still registered.
  tixo::test::runEventLoopFor(100ms);
  // The registered pointers lead to members of this object, so they are cleared before those
  // members go.
  tixo::platform::setWebRtcEngine(nullptr);
  tixo::platform::setPermissionFacility(nullptr);
  tixo::platform::setDeviceInfoPlugin(nullptr);
  tixo::test::restoreTestConnectivity();
  qunsetenv("TIXO_PLATFORM");
}

// Must run once before any step that uses the navigator. A failure ends just this function, so a
// caller that goes on should check for a fatal failure first.
void CallWalkClient::startAndLogIn(const QString& email) {
  tixo::shell::wireApplicationServices();
  tixo::shell::installRouteTable();
  tixo::widgets::lib_veko_ui::applyVekoTheme(tixo::widgets::lib_veko_ui::VekoThemeWidget(), *qApp);
  tixo::platform::installQtTranslations(QStringLiteral("ko"));
  // The preferences arrive asynchronously, so the first screen is not pushed until they are there.
  ASSERT_TRUE(tixo::test::waitUntil([] { return VEKO_INTERFACE_INSTANCE().prefs != nullptr; }));
  // Set before the first screen is pushed, so that a tray it creates is the fake one. Each call
  // hands out a new tray owned by its caller.
  tixo::platform::setSystemTrayFactory([]() -> std::unique_ptr<tixo::platform::SystemTray> {
    return std::make_unique<tixo::platform::FakeSystemTray>();
  });
  frame_ = std::make_unique<QStackedWidget>();
  // The navigator gets a bare pointer to the frame, so the frame has to be made first.
  nav_ = std::make_unique<tixo::shell::StackNavigator>(frame_.get());
  tixo::shell::setNavigator(nav_.get());
  frame_->resize(kWidth, kHeight);
  frame_->show();
  nav_->push(tixo::test::screenNamed(layout_ == Layout::phone ? QStringLiteral("TixoForMobile")
                                                              : QStringLiteral("TixoForDesktop")));
  // On failure the message shows the open screens and the text of the front dialog, which often
  // tells why the login stopped.
  ASSERT_TRUE(tixo::test::walk::logInByEmail(*nav_, email, kPassword))
      << stack() << " " << tixo::test::describe(tixo::test::frontDialog()).text.toStdString();
}

// Goes from the group through the class room and its member list to the named member's profile. It
// returns a value, so it cannot use fatal assertions: each failed step records an expectation and
// the function returns null before a later step would use a missing screen.
VekoProfileView* CallWalkClient::openStudentProfile(const QString& name) {
  EXPECT_TRUE(tixo::test::walk::openGroup(*nav_, kSchool, kStepBound)) << stack();
  const tixo::test::walk::RoomRow row = tixo::test::walk::waitForRoomRow(*nav_, kClassRoom, kStepBound);
  EXPECT_GE(row.row, 0) << "no class room row";
  // A negative row means that the room was not found; the short-circuit keeps such a row from
  // being opened.
  if (row.row < 0 || !tixo::test::walk::openRoomRow(*nav_, row, kStepBound)) return nullptr;
  auto* room = top<tixo::chatroom::VekoChatInterface>();
  if (!room) return nullptr;
  // The room's title opens its member list once the room has loaded.
  VekoChatInterfaceState* state = room->state();
  // Both conditions are needed: the count says that a load has finished at least once, the flag
  // that no other load is still under way.
  EXPECT_TRUE(tixo::test::waitUntil(
      [&] { return state->completeInitCount() > 0 && !state->isWaitingCompleteInit(); }, kStepBound));
  QWidget* title =
      room->header() ? room->header()->findChild<QWidget*>(QStringLiteral("nav_title_area")) : nullptr;
  EXPECT_NE(title, nullptr);
  if (!title) return nullptr;
  QTest::mouseClick(title, Qt::LeftButton, Qt::NoModifier, title->rect().center());
  EXPECT_TRUE(tixo::test::waitUntil([&] { return shows("VekoChatMemberList"); }, kStepBound)) << stack();
  auto* members = top<VekoChatMemberList>();
  if (!members) return nullptr;
  // The student's tile, found where a user sees it: the point of the list
  // under which the list itself finds that member.
  QListView* list = members->listView();
  QPoint at;
  // The whole search is repeated until the bound, because the members may still be loading and the
  // layout may still change between attempts.
  const bool found = tixo::test::waitUntil(
      [&] {
        for (int r = 0; r < members->model()->rowCount(); ++r) {
          const QModelIndex index = members->model()->index(r);
          bool inRow = false;
          // One row of the model can hold several members, so this tells just which row to look
          // in, not where in the row the tile is.
          for (const UserPtr& u : members->model()->membersOfRow(r))
            inRow = inRow || (u && u->userName == name);
          if (!inRow) continue;
          // Scrolling comes before measuring: the rectangle is in viewport coordinates, and a row
          // outside the viewport could not be clicked.
          list->scrollTo(index);
          const QRect rect = list->visualRect(index);
          // Probes the row's middle line every 6 px. For a row starting at 0 the points are x = 2,
          // 8, 14 and so on, short of the right edge; the first one that belongs to the member is
          // taken.
          for (int x = rect.left() + 2; x < rect.right(); x += 6) {
            const QPoint point(x, rect.center().y());
            const UserPtr u = members->memberAt(point);
            if (u && u->userName == name) {
              at = point;
              return true;
            }
          }
        }
        return false;
      },
      kStepBound);
  EXPECT_TRUE(found) << "no tile of " << name.toStdString();
  if (!found) return nullptr;
  // The click goes to the viewport and not to the list, since the point is in viewport coordinates
  // and item views receive their mouse events there.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_TRUE(tixo::test::waitUntil([&] { return shows("VekoProfileView"); }, kStepBound)) << stack();
  return top<VekoProfileView>();
}

// A word that came in before this call counts as well, since words_ keeps what has arrived; the
// wait then ends at once.
bool CallWalkClient::waitUntilTheRelayKnowsMe() {
  // The relay asks for a connection's information as soon as it has learnt
  // whose it is; from then on words addressed to this user reach it.
  return tixo::test::waitUntil([&] { return words_.contains(QStringLiteral("REQINFO")); });
}

// Returns copies in the order of arrival and searches received_ alone, so a call announced just by
// a push is not found here.
QList<tixo::Json> CallWalkClient::callWordsReceived(const QString& signal) const {
  QList<tixo::Json> found;
  for (const tixo::Json& message : received_)
    if (textOf(message, "callsignal") == signal) found << message;
  return found;
}

tixo::platform::SheetIncomingCalls* CallWalkClient::sheets() const {
  return tixo::shell::phoneIncomingCalls();
}

// Null both when there are no phone sheets at all and when sheets() has none for this call.
tixo::platform::IncomingCallSheet* CallWalkClient::sheetOf(const QString& callId) const {
  return sheets() ? sheets()->sheetOf(callId) : nullptr;
}

tixo::calls::PhoneScreen* CallWalkClient::screen() const { return tixo::calls::currentPhoneScreen(); }

// The pending deletions are carried out by hand in each attempt, as a screen closed with
// deleteLater() would otherwise remain until control returns to an outer event loop.
bool CallWalkClient::waitUntilTheScreenIsGone(std::chrono::milliseconds bound) const {
  return tixo::test::waitUntil(
      [&] {
        // A null receiver means the deferred deletions of all objects in this thread.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return screen() == nullptr;
      },
      bound);
}

// Null without a call screen or without a control of that name. The result can go straight into
// tap(), which reports a null as a failure.
tixo::calls::CallControl* CallWalkClient::control(const char* name) const {
  tixo::calls::PhoneScreen* s = screen();
  return s ? s->findChild<tixo::calls::CallControl*>(QString::fromLatin1(name)) : nullptr;
}

// Fails on a hidden widget, since a synthetic click could otherwise work a control that no user
// can see.
void CallWalkClient::tap(QWidget* widget) {
  ASSERT_NE(widget, nullptr);
  ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString() << " is not shown";
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

bool CallWalkClient::hears(int tone) { return heardTone() == tone; }

// Gives -1 as long as the screen, its remote renderer, the stream or an audio track is missing, so
// it can be polled from the start of a call. When there are several audio tracks, the first one is
// heard.
int CallWalkClient::heardTone() {
  tixo::calls::PhoneScreen* s = screen();
  const tixo::platform::MediaStreamPtr stream =
      s && s->remoteRenderer() ? s->remoteRenderer()->srcObject() : tixo::platform::MediaStreamPtr();
  const auto tracks = stream ? stream->getAudioTracks() : QList<tixo::platform::MediaStreamTrackPtr>();
  if (tracks.isEmpty()) return -1;
  // Follows the stream the screen shows now.
  if (tracks.first() != heardTrack_) {
    heardTrack_ = tracks.first();
    listener_ = std::make_unique<calls_media::ToneListener>(heardTrack_);
  }
  return listener_->tone();
}

// Looks at the top screen alone: with the stack A|B, B is shown and A is not. Before the navigator
// exists the answer is false.
bool CallWalkClient::shows(const char* name) const {
  const QStringList names = nav_ ? nav_->stackNames() : QStringList();
  return !names.isEmpty() && names.last() == QLatin1String(name);
}

// Meant for failure messages, so it also works before startAndLogIn() has made a navigator.
std::string CallWalkClient::stack() const {
  return nav_ ? nav_->stackNames().join(u'|').toStdString() : std::string("(no navigator)");
}

QWidget* CallWalkClient::currentWidget() const { return nav_ ? nav_->currentWidget() : nullptr; }

// Anything but an object gives an empty list, so a test can compare the keys of a message without
// checking its type first.
QStringList keysOf(const tixo::Json& object) {
  QStringList keys;
  if (!object.is_object()) return keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys << QString::fromStdString(it.key());
  return keys;
}

// A value that is not an object, a missing key and a null all give an empty text. The message
// handlers above rely on this to compare fields without checking for them first.
QString textOf(const tixo::Json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return {};
  return tixo::valueText(*it);
}

}  // namespace call_walk
