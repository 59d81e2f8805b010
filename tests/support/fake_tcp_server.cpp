/*
 * Plays the far end of a TCP connection on loopback, sending and recording bytes as the test
 * directs. accept() appends each new socket to connections_, and its index there names it in the
 * other calls, with kLatest for the newest. stop() and disconnects leave the entries in place, so
 * indexes and received bytes outlast the sockets.
 */
#include "support/fake_tcp_server.h"

#include "support/wait.h"

#include <QHostAddress>

#include <gtest/gtest.h>

namespace tixo::test {

FakeTcpServer::FakeTcpServer(quint16 port, QObject* parent) : QObject(parent) {
  connect(&server_, &QTcpServer::newConnection, this, &FakeTcpServer::accept);
  if (!server_.listen(QHostAddress::LocalHost, port)) {
    ADD_FAILURE() << "fake TCP server cannot listen: " << server_.errorString().toStdString();
  }
  // Kept for restart(), as serverPort() gives 0 once the server is closed; with port 0 this is the
  // port the system picked.
  port_ = server_.serverPort();
}

FakeTcpServer::~FakeTcpServer() {
  // The sockets are children of this object, deleted after its members, so their handlers are cut
  // off before connections_ goes.
  for (auto& connection : connections_) {
    if (connection.socket) connection.socket->disconnect(this);
  }
}

void FakeTcpServer::stop() {
  server_.close();
  for (auto& connection : connections_) {
    if (connection.socket) connection.socket->abort();
  }
}

bool FakeTcpServer::restart() {
  if (server_.isListening()) return true;
  // QTcpServer sets SO_REUSEADDR on Unix, so the port is free again at once.
  return server_.listen(QHostAddress::LocalHost, port_);
}

void FakeTcpServer::accept() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    const int index = int(connections_.size());
    connections_.append({QPointer<QTcpSocket>(socket), {}});
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, [this, index, socket] {
      const QByteArray bytes = socket->readAll();
      if (bytes.isEmpty()) return;
      // Looked up by index because appending connections may move the entries. Stored before the
      // signal and the callback, so both find the bytes in received().
      connections_[index].received += bytes;
      Q_EMIT bytesReceived(index, bytes);
      if (onReceive_) onReceive_(index, bytes);
    });
    if (!greeting_.isEmpty()) socket->write(greeting_);
    Q_EMIT connectionAccepted(index);
  }
}

int FakeTcpServer::resolve(int connection) const {
  // With no connections kLatest gives -1, which the callers' range checks turn away.
  return connection == kLatest ? int(connections_.size()) - 1 : connection;
}

QTcpSocket* FakeTcpServer::socketOf(int connection) const {
  const int index = resolve(connection);
  if (index < 0 || index >= connections_.size()) return nullptr;
  return connections_[index].socket.data();
}

bool FakeTcpServer::isConnected(int connection) const {
  QTcpSocket* socket = socketOf(connection);
  return socket && socket->state() == QAbstractSocket::ConnectedState;
}

QByteArray FakeTcpServer::received(int connection) const {
  const int index = resolve(connection);
  return index >= 0 && index < connections_.size() ? connections_[index].received : QByteArray();
}

void FakeTcpServer::clearReceived(int connection) {
  const int index = resolve(connection);
  if (index >= 0 && index < connections_.size()) connections_[index].received.clear();
}

bool FakeTcpServer::waitForConnections(int count, std::chrono::milliseconds bound) {
  return waitUntil([this, count] { return connectionCount() >= count; }, bound);
}

bool FakeTcpServer::waitForReceived(const QByteArray& needle, int connection,
                                    std::chrono::milliseconds bound) {
  // Searches all bytes kept so far, so a needle split over several reads is found, and an earlier
  // one matches at once unless clearReceived() came between.
  return waitUntil([&] { return received(connection).contains(needle); }, bound);
}

bool FakeTcpServer::waitForDisconnect(int connection, std::chrono::milliseconds bound) {
  // A connection that does not exist counts as disconnected, so wait for it to be accepted first.
  return waitUntil([&] { return !isConnected(connection); }, bound);
}

void FakeTcpServer::send(const QByteArray& bytes, int connection) {
  QTcpSocket* socket = socketOf(connection);
  if (!socket) {
    ADD_FAILURE() << "no connection " << connection << " to send to";
    return;
  }
  socket->write(bytes);
  socket->flush();
}

void FakeTcpServer::sendChunks(const QList<QByteArray>& chunks, int connection,
                               std::chrono::milliseconds gap) {
  // kLatest is resolved once, so a client connecting during a gap does not divert the rest. The
  // QPointer notices a socket deleted while the loop runs.
  const QPointer<QTcpSocket> socket = socketOf(connection);
  if (!socket) {
    ADD_FAILURE() << "no connection " << connection << " to send to";
    return;
  }
  for (qsizetype i = 0; i < chunks.size(); ++i) {
    if (!socket) return;
    socket->write(chunks[i]);
    socket->flush();
    if (i + 1 < chunks.size()) {
      // Let the client read this chunk on its own before the next is written.
      runEventLoopFor(gap);
    }
  }
}

void FakeTcpServer::closeConnection(int connection) {
  // Lets written data go out before closing, whereas abortConnection() drops what is unsent.
  if (QTcpSocket* socket = socketOf(connection)) socket->disconnectFromHost();
}

void FakeTcpServer::abortConnection(int connection) {
  if (QTcpSocket* socket = socketOf(connection)) socket->abort();
}

}  // namespace tixo::test
