#pragma once
// A plain loopback connection for tests that check the bytes a server
// answers and when it closes: what came back, and whether it was closed.

#include "support/wait.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace service_test {

struct RawConnection {
  // from: the loopback address to connect from (127.0.0.2 and so on).
  explicit RawConnection(quint16 port, const QHostAddress& from = QHostAddress::LocalHost) {
    QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, [this] { closed = true; });
    if (from != QHostAddress::LocalHost) socket.bind(from);
    socket.connectToHost(QHostAddress::LocalHost, port);
    connected = socket.waitForConnected(5000);
  }
  bool waitClosed(std::chrono::milliseconds bound = tixo::test::kWaitBound) {
    return tixo::test::waitUntil([this] { return closed; }, bound);
  }
  QTcpSocket socket;
  QByteArray received;
  bool connected = false;
  bool closed = false;
};

}  // namespace service_test
