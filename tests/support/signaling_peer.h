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

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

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

}  // namespace tixo::test
