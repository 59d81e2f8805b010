#pragma once
// A loopback TCP server for socket-client tests. It records the bytes each
// connection sent and sends scripted bytes back, either in one write or split
// into chunks with a flush and a real-time pause between them, so that the
// client sees separate reads. It can close connections, stop, and start again
// on the same port (a server restart as the client sees it).
//
//   tixo::test::FakeTcpServer server;
//   server.setGreeting("req_deviceInfo");              // sent to every new connection
//   ... client connects to 127.0.0.1:server.port() ...
//   ASSERT_TRUE(server.waitForReceived("checkin"));
//   server.sendChunks({R"({"connectionCode":)", R"("mcm"})"});  // one object in two reads

#include "support/wait.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>
#include <functional>

namespace tixo::test {

class FakeTcpServer : public QObject {
  Q_OBJECT
 public:
  // Connection numbers count from 0 in order of acceptance; -1 means the
  // latest connection.
  static constexpr int kLatest = -1;

  // Listens at once on 127.0.0.1, port 0 (a free port) unless told otherwise.
  explicit FakeTcpServer(quint16 port = 0, QObject* parent = nullptr);
  ~FakeTcpServer() override;

  quint16 port() const { return port_; }
  bool isListening() const { return server_.isListening(); }

  // Stops listening and drops every connection.
  void stop();
  // Listens again on the same port as before.
  bool restart();

  // Sent to each new connection as soon as it is accepted (nothing if empty).
  void setGreeting(QByteArray bytes) { greeting_ = std::move(bytes); }
  // Called with each read of each connection: a place to script replies.
  void setOnReceive(std::function<void(int connection, const QByteArray& bytes)> onReceive) {
    onReceive_ = std::move(onReceive);
  }

  int connectionCount() const { return int(connections_.size()); }
  bool isConnected(int connection = kLatest) const;
  // Everything this connection has sent so far.
  QByteArray received(int connection = kLatest) const;
  void clearReceived(int connection = kLatest);

  // Real-time waits, running the event loop; true when the condition held in time.
  bool waitForConnections(int count = 1, std::chrono::milliseconds bound = kWaitBound);
  bool waitForReceived(const QByteArray& needle, int connection = kLatest,
                       std::chrono::milliseconds bound = kWaitBound);
  bool waitForDisconnect(int connection = kLatest, std::chrono::milliseconds bound = kWaitBound);

  // One write of all the bytes.
  void send(const QByteArray& bytes, int connection = kLatest);
  // One write per chunk; each is flushed to the kernel and followed by a pause
  // of `gap` real time, so that the client's reads come apart.
  void sendChunks(const QList<QByteArray>& chunks, int connection = kLatest,
                  std::chrono::milliseconds gap = std::chrono::milliseconds(50));
  // Closes the connection after what was written has gone out.
  void closeConnection(int connection = kLatest);
  // Drops the connection at once (a reset as the client sees it).
  void abortConnection(int connection = kLatest);

 Q_SIGNALS:
  void connectionAccepted(int connection);
  void bytesReceived(int connection, const QByteArray& bytes);

 private:
  struct Connection {
    QPointer<QTcpSocket> socket;
    QByteArray received;
  };
  void accept();
  int resolve(int connection) const;
  QTcpSocket* socketOf(int connection) const;

  QTcpServer server_;
  quint16 port_ = 0;
  QByteArray greeting_;
  std::function<void(int, const QByteArray&)> onReceive_;
  QList<Connection> connections_;
};

}  // namespace tixo::test
