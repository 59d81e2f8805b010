#pragma once
// A listening socket that hands each accepted connection's descriptor
// straight to its owner, so that the owner counts it (and bounds its TLS
// handshake) from the accept on, before Qt's pending queue would hold it.

#include <QTcpServer>

#include <functional>
#include <utility>

namespace tixo::server {

class AcceptListener : public QTcpServer {
 public:
  AcceptListener(std::function<void(qintptr)> accept, QObject* parent)
      : QTcpServer(parent), accept_(std::move(accept)) {}

 protected:
  void incomingConnection(qintptr descriptor) override { accept_(descriptor); }

 private:
  std::function<void(qintptr)> accept_;
};

}  // namespace tixo::server
