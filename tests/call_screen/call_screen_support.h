#pragma once
// What the call screen's tests share: the real socket service against a
// loopback fake socket server (it records what the screen sends), the
// local service's signaling relay with a bare signaling peer as the other
// side, the doubles of what this machine lacks (WebRTC engine, device
// information, keychain, the network monitor), the logged-in user "100"
// and a 390 x 960 window the screen lies over.

#include "calls/call_alert.h"
#include "calls/call_controls.h"
#include "calls/call_rules.h"
#include "calls/call_screen_overlay.h"
#include "calls/phone_screen.h"
#include "calls/signaling.h"
#include "foundation/async.h"
#include "foundation/json_write.h"
#include "foundation/settings.h"
#include "foundation/socket_framing.h"
#include "media/media_helpers_sound.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "platform/connectivity.h"
#include "platform/device_info.h"
#include "platform/secure_store.h"
#include "platform/webrtc_fake.h"
#include "socket/veko_socketservice_provider.h"
#include "state/socket_hooks.h"
#include "support/fake_tcp_server.h"
#include "support/local_service_process.h"
#include "support/service_credentials.h"
#include "support/signaling_peer.h"
#include "support/socket_service.h"
#include "support/test_connectivity.h"
#include "support/wait.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace call_screen_test {

using namespace std::chrono_literals;

inline constexpr char kMe[] = "100";
inline constexpr char kMyGroup[] = "10";
inline constexpr char kPeer[] = "200";
inline constexpr char kCallId[] = "7f1d2c3e-4b5a-4c6d-8e9f-0a1b2c3d4e5f";
inline constexpr int kBuild = 4321;

inline UserPtr member(const QString& code, const QString& name) {
  return std::make_shared<User>(
      User::Init{.groupCode = kMyGroup, .userCode = code, .userName = name, .userType = "2"});
}

inline QList<tixo::Json> objectsIn(const QByteArray& bytes) {
  tixo::socket::SocketFrameSplitter splitter;
  QList<tixo::Json> objects;
  for (const auto& frame : splitter.feed(bytes).frames)
    if (!frame.isControlWord()) objects.append(tixo::parseJson(frame.bytes.toStdString()));
  return objects;
}

// Waits as the application's own loop runs: layers that went with
// deleteLater are deleted while waiting (processEvents alone keeps them).
inline bool waitFor(const std::function<bool()>& done) {
  return tixo::test::waitUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return done();
  });
}

inline QString text(const tixo::Json& map, const char* key) {
  const auto it = map.find(key);
  return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

inline QStringList keysOf(const tixo::Json& map) {
  QStringList keys;
  for (auto it = map.begin(); it != map.end(); ++it) keys << QString::fromStdString(it.key());
  return keys;
}

class CallScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(service_.signalingPort(), 0) << service_.errors().toStdString();
    // Before the socket service first starts: the desktop's own monitor asks
    // the system bus for NetworkManager and keeps a bus thread to the exit.
    tixo::platform::setConnectivity(&connectivity_);
    qputenv("TIXO_SOCKET_HOST", "127.0.0.1");
    qputenv("TIXO_SOCKET_PORT", QByteArray::number(tcp_.port()));
    pointSignalingAt(service_.signalingPort());
    device_.info.computerName = QStringLiteral("DESK-7");
    tixo::platform::setDeviceInfoPlugin(&device_);
    tixo::platform::setSecureStore(&store_);
    tixo::platform::setWebRtcEngine(&engine_);
    tixo::calls::Signaling::setApologyPresenter([this](const QString& t) { apologies_ << t; });
    me_ = member(kMe, QStringLiteral("김교사"));
    peer_ = member(kPeer, QStringLiteral("이서준"));
    static UserPtr current;
    current = me_;
    tixo::models::model_hooks::setLoggedInUser([] { return current; });
    tixo::state::socket_hooks::hooks().deviceId = [] { return QStringLiteral("dev-1"); };
    tixo::state::socket_hooks::hooks().buildNumber = [] { return kBuild; };
    // The call's signaling presents the signed-in user's credential.
    tixo::test::presentCredential(credentialOf(kMe));
    (*socket().presenceMap)["groupcode"] = kMyGroup;
    window_ = std::make_unique<QWidget>();
    window_->resize(390, 960);
    window_->show();
  }
  void TearDown() override {
    delete screen_.data();
    window_.reset();
    // What the screen's end posted (its hang-up) runs before the socket goes.
    tixo::test::processReadyEvents();
    EXPECT_TRUE(tixo::test::disposeSocketService());
    tixo::test::presentCredential({});
    tixo::calls::Signaling::setApologyPresenter({});
    tixo::platform::setWebRtcEngine(nullptr);
    tixo::platform::setSecureStore(nullptr);
    tixo::platform::setDeviceInfoPlugin(nullptr);
    tixo::state::socket_hooks::resetHooks();
    tixo::models::model_hooks::setLoggedInUser({});
    tixo::test::restoreTestConnectivity();
    qunsetenv("TIXO_PLATFORM");
  }

  static void pointSignalingAt(quint16 port) {
    qputenv("TIXO_SIGNALING_HOST", "127.0.0.1");
    qputenv("TIXO_SIGNALING_PORT", QByteArray::number(port));
    qputenv("TIXO_CA_FILE", TIXO_TEST_CERT_DIR "/ca.pem");
    tixo::settings().reload();
  }

  static VEKO_SOCKETSERVICE_PROVIDER& socket() { return VEKO_SOCKETSERVICE_INSTANCE(); }

  // A live login credential of the user, minted into the relay's state.
  QString credentialOf(const QString& usercode) const {
    return tixo::test::mintCredential(dir_.path(), usercode);
  }

  // The screen over the window, as its opener shows it; onClose counts.
  tixo::calls::PhoneScreen* open(const QString& mode, const QString& callType,
                                 const QString& sessionId = QString::fromLatin1(kPeer)) {
    tixo::routes::PhoneScreenArgs args;
    args.mode = mode;
    args.callType = callType;
    args.callId = QString::fromLatin1(kCallId);
    args.sessionId = sessionId;
    args.peer = peer_;
    screen_ = new tixo::calls::PhoneScreen(window_.get(), std::move(args), [this] { ++closes_; });
    screen_->show();
    return screen_.data();
  }
  tixo::calls::PhoneScreen* openCaller(const QString& callType = QStringLiteral("teethtalk")) {
    return open(QStringLiteral("request"), callType);
  }

  // The call-control ("mtfc") and presence ("msc") messages the socket
  // server received, in order.
  QList<tixo::Json> sent(const char* code) const {
    QList<tixo::Json> found;
    for (const tixo::Json& object : objectsIn(tcp_.received()))
      if (text(object, "connectionCode") == QLatin1String(code)) found << object;
    return found;
  }
  QList<tixo::Json> sentSignals(const char* signal) const {
    QList<tixo::Json> found;
    for (const tixo::Json& m : sent("mtfc"))
      if (text(m, "callsignal") == QLatin1String(signal)) found << m;
    return found;
  }

  // The peer on the relay, registered there; what it sends to the screen
  // before the screen's signaling has announced itself waits on the relay
  // for it.
  std::unique_ptr<tixo::test::SignalingPeer> peerOnRelay() {
    auto peer = std::make_unique<tixo::test::SignalingPeer>(service_.signalingPort());
    EXPECT_TRUE(peer->open(credentialOf(kPeer)));
    peer->announce(QString::fromLatin1(kPeer));
    EXPECT_TRUE(peer->waitFor(QStringLiteral("peers")));
    return peer;
  }

  // The callee's offer as it arrives at the caller.
  static tixo::Json offer() {
    const std::string session = std::string(kPeer) + "_" + kCallId;
    return tixo::Json{
        {"to", kMe},
        {"from", kPeer},
        {"description", {{"sdp", "v=0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\n"}, {"type", "offer"}}},
        {"session_id", session},
        {"media", "audio"}};
  }

  // A call-control word from the peer about this call.
  static tixo::Json fromPeer(const char* signal, const char* callId = kCallId) {
    return tixo::Json{{"connectionCode", "mtfc"}, {"callsignal", signal}, {"calluuid", callId},
                      {"sessionId", kPeer},       {"usercode", kPeer},    {"reciver", kMe}};
  }

  template <typename T>
  T* child(const char* name) const {
    return screen_ ? screen_->findChild<T*>(QString::fromLatin1(name)) : nullptr;
  }
  QList<QWidget*> alerts() const {
    QList<QWidget*> found;
    for (QWidget* w : window_->findChildren<QWidget*>(QString::fromLatin1(tixo::calls::kCallAlertName)))
      if (w->isVisible()) found << w;
    return found;
  }

  QTemporaryDir dir_;
  tixo::test::LocalServiceProcess service_{dir_.path()};
  tixo::test::FakeTcpServer tcp_;
  tixo::platform::FakeWebRtcEngine engine_;
  tixo::platform::FakeConnectivity connectivity_;
  tixo::platform::FakeDeviceInfo device_;
  tixo::platform::MemorySecureStore store_;
  std::unique_ptr<QWidget> window_;
  QPointer<tixo::calls::PhoneScreen> screen_;
  UserPtr me_;
  UserPtr peer_;
  int closes_ = 0;
  QStringList apologies_;
};

}  // namespace call_screen_test
