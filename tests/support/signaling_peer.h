#pragma once
// A bare signaling client for tests: a websocket to the local service's
// signaling relay that trusts the test CA, sends what a test gives it and
// keeps every message it receives, parsed, in arrival order.
//
//   tixo::test::LocalServiceProcess service(dir.path());
//   tixo::test::SignalingPeer peer(service.signalingPort());
//   ASSERT_TRUE(peer.open(mintCredential(dataDir, "200")));  // as user 200
//   peer.announce("200");                     // "new" {"id": "200", ...}
//   const auto offer = peer.waitFor("offer");  // the next "offer" not yet taken

#include "foundation/json.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QSslSocket;
class QWebSocket;

namespace tixo::test {

class SignalingPeer : public QObject {
  Q_OBJECT
 public:
  explicit SignalingPeer(quint16 port, QString path = QStringLiteral("/ws"), QObject* parent = nullptr);
  ~SignalingPeer() override;

  // Opens the connection (real time, the suite's default bound); the
  // upgrade presents the credential as "Authorization: Bearer" when one is
  // given. A socket the relay refuses opens and is closed right after
  // (waitClosed, closeCode).
  bool open(const QString& credential = QString());
  bool isOpen() const;
  // Sends "new" with this id.
  void announce(const QString& id, const QString& name = QStringLiteral("test peer"));
  void send(const QString& type, const Json& data);
  void sendText(const QString& text);
  void close();

  // The next received message of that type not yet taken ({"type", "data"}),
  // waiting up to the bound; nothing when none came.
  std::optional<Json> waitFor(const QString& type,
                              std::chrono::milliseconds bound = std::chrono::seconds(60));
  // Every message received so far, taken or not.
  const QList<Json>& received() const { return received_; }
  QList<Json> receivedOf(const QString& type) const;
  // The socket has closed (by either side), with its close code.
  bool waitClosed(std::chrono::milliseconds bound = std::chrono::seconds(60));
  int closeCode() const { return closeCode_; }

 private:
  quint16 port_;
  QString path_;
  std::unique_ptr<QWebSocket> socket_;
  QList<Json> received_;
  QList<bool> taken_;
  bool closed_ = false;
  int closeCode_ = 0;
};

// A signaling client made by hand on a TLS socket, for what QWebSocket
// cannot be made to do: connect from another loopback address, stop before
// (or in) its handshake, and stop reading, so that what the relay writes
// to it stays in the network (a peer that never reads).
//
//   RawSignalingClient stalled(service.signalingPort());
//   ASSERT_TRUE(stalled.openAndAnnounce(credential, "300"));
//   stalled.stopReading();
class RawSignalingClient : public QObject {
  Q_OBJECT
 public:
  explicit RawSignalingClient(quint16 port, const QHostAddress& from = QHostAddress::LocalHost,
                              QObject* parent = nullptr);
  ~RawSignalingClient() override;

  // Connects over TCP and says nothing (no TLS); true once connected.
  bool connectOnly();
  // TLS, the upgrade presenting the credential, and (unless id is empty)
  // "new" with the id and name; true once the upgrade was answered 101.
  bool openAndAnnounce(const QString& credential, const QString& id,
                       const QString& name = QStringLiteral("raw peer"));
  // Sends one text message (a masked frame, as a client's are).
  void sendText(const QByteArray& text);
  // Reads nothing from here on.
  void stopReading();
  // Reads again (what waited, and whether the relay has closed it).
  void resumeReading();
  // What was read so far (the upgrade's answer and frames, unparsed).
  const QByteArray& received() const { return received_; }
  bool isClosed() const { return closed_; }
  bool waitClosed(std::chrono::milliseconds bound = std::chrono::seconds(60));

 private:
  quint16 port_;
  QHostAddress from_;
  std::unique_ptr<QSslSocket> socket_;
  QByteArray received_;
  bool closed_ = false;
};

}  // namespace tixo::test
