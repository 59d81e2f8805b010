#pragma once
// What the signaling tests share: the local service with its signaling
// relay, the doubles of the platform (WebRTC engine, device information,
// keychain) and a Signaling object of the user "100" connected to the relay,
// whose login credential the test presents.

#include "calls/call_alert.h"
#include "calls/signaling.h"
#include "calls/simple_web_socket.h"
#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/settings.h"
#include "platform/device_info.h"
#include "platform/secure_store.h"
#include "platform/webrtc_fake.h"
#include "support/fake_clock.h"
#include "support/local_service_process.h"
#include "support/service_credentials.h"
#include "support/signaling_peer.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace calls_test {

using namespace std::chrono_literals;

inline constexpr char kSelf[] = "100";
inline constexpr char kPeer[] = "200";
inline constexpr char kCallId[] = "7f1d2c3e-4b5a-4c6d-8e9f-0a1b2c3d4e5f";

inline UserPtr userWithCode(const QString& code) {
  return std::make_shared<User>(User::Init{.userCode = code, .userName = QStringLiteral("사용자 ") + code});
}

// The relay's address and the test CA go to the client's settings.
inline void pointSettingsAt(quint16 signalingPort) {
  qputenv("TIXO_SIGNALING_HOST", "127.0.0.1");
  qputenv("TIXO_SIGNALING_PORT", QByteArray::number(signalingPort));
  qputenv("TIXO_CA_FILE", TIXO_TEST_CERT_DIR "/ca.pem");
  tixo::settings().reload();
}

class CallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(service_.signalingPort(), 0) << service_.errors().toStdString();
    pointSettingsAt(service_.signalingPort());
    device_.info.computerName = QStringLiteral("DESK-7");
    tixo::platform::setDeviceInfoPlugin(&device_);
    tixo::platform::setSecureStore(&store_);
    tixo::platform::setWebRtcEngine(&engine_);
    tixo::calls::Signaling::setApologyPresenter([this](const QString& text) { apologies_ << text; });
    tixo::test::presentCredential(credentialOf(kSelf));
  }
  void TearDown() override {
    tixo::test::presentCredential({});
    tixo::calls::Signaling::setApologyPresenter({});
    tixo::platform::setWebRtcEngine(nullptr);
    tixo::platform::setSecureStore(nullptr);
    tixo::platform::setDeviceInfoPlugin(nullptr);
  }

  // A Signaling of kSelf for the call kCallId whose peer is kPeer, open on
  // the relay.
  std::unique_ptr<tixo::calls::Signaling> openSignaling(const QString& callType = QStringLiteral("teethtalk"),
                                                        QSizeF screen = QSizeF(390, 960)) {
    auto signaling = std::make_unique<tixo::calls::Signaling>(
        userWithCode(kSelf), callType, kCallId, screen, [this](QString text) { opened_ << text; },
        [this](QString text) { closed_ << text; });
    signaling->setCallPeer(kPeer);
    tixo::detach(signaling->connect(), QStringLiteral("test connect"));
    EXPECT_TRUE(tixo::test::waitUntil([this] { return !opened_.isEmpty() || !closed_.isEmpty(); }));
    EXPECT_EQ(opened_.size(), 1) << closed_.join(QLatin1Char('\n')).toStdString();
    return signaling;
  }

  // A live login credential of the user, minted into the relay's state.
  QString credentialOf(const QString& usercode) const {
    return tixo::test::mintCredential(dir_.path(), usercode);
  }

  // The peer kPeer on the relay, once registered (its "peers" answer came).
  // What it sends to the client under test before the client's own "new"
  // has reached the relay waits there for it.
  std::unique_ptr<tixo::test::SignalingPeer> openPeer(const QString& id = QString::fromLatin1(kPeer)) {
    auto peer = std::make_unique<tixo::test::SignalingPeer>(service_.signalingPort());
    EXPECT_TRUE(peer->open(credentialOf(id)));
    peer->announce(id);
    EXPECT_TRUE(peer->waitFor(QStringLiteral("peers")));
    return peer;
  }

  // An offer from the peer as the callee sends it (the session is the
  // peer's code, "_" and the call id).
  static tixo::Json offerFrom(
      const QString& from, const QString& sessionId, const QString& media = "audio",
      const QString& sdp = QStringLiteral("v=0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\n")) {
    return tixo::Json{{"to", kSelf},
                      {"from", from.toStdString()},
                      {"description", {{"sdp", sdp.toStdString()}, {"type", "offer"}}},
                      {"session_id", sessionId.toStdString()},
                      {"media", media.toStdString()}};
  }
  static QString peerSession() {
    return QString::fromLatin1(kPeer) + QLatin1Char('_') + QString::fromLatin1(kCallId);
  }

  QTemporaryDir dir_;
  tixo::test::LocalServiceProcess service_{dir_.path()};
  tixo::platform::FakeWebRtcEngine engine_;
  tixo::platform::FakeDeviceInfo device_;
  tixo::platform::MemorySecureStore store_;
  QStringList opened_;
  QStringList closed_;
  QStringList apologies_;
};

}  // namespace calls_test
