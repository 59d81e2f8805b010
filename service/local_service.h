#pragma once
// The local service: the HTTPS API on 127.0.0.1 (TLS and plain HTTP on one
// port) backed by the SQLite state in its data folder. The socket relay
// (TCP 22317) and the signaling server (wss 22312) join this object as
// further listeners beside the API server; both know who is connected from
// the login credentials the state holds (sauth).

#include "http/http_server.h"
#include "http/router.h"
#include "service_options.h"
#include "signaling/signaling_relay.h"
#include "socket/socket_relay.h"
#include "store/state_store.h"

#include <QObject>

namespace tixo::service {

// The state file in the data folder.
inline constexpr char kStateFileName[] = "localservice.db";

class LocalService : public QObject {
  Q_OBJECT
 public:
  explicit LocalService(ServiceOptions options, QObject* parent = nullptr);
  ~LocalService() override;

  // Opens the state, registers the endpoint families and starts listening.
  bool start(QString* error);
  quint16 apiPort() const { return api_.port(); }
  // Every route the API serves, as the router names them ("METHOD path",
  // "METHOD path*" for a prefix); after start().
  QList<QByteArray> routeNames() const { return router_.routeNames(); }

  // The socket relay's port (0: a free one); set before start().
  void setSocketPort(quint16 port) { socketPort_ = port; }
  // Starts the socket relay; false (and *error set) when it cannot listen.
  // The API runs without it then.
  bool startSocketRelay(QString* error);
  quint16 socketPort() const { return socket_.port(); }

  // The signaling relay's port (0: a free one); set before start().
  void setSignalingPort(quint16 port) { signalingPort_ = port; }
  // Starts the signaling relay (wss with the service's certificate); false
  // (and *error set) when it cannot listen. The API runs without it then.
  bool startSignalingRelay(QString* error);
  quint16 signalingPort() const { return signaling_.port(); }

 private:
  ServiceOptions options_;
  StateStore store_;
  server::Router router_;
  server::HttpServer api_;
  quint16 socketPort_ = SocketRelay::kDefaultPort;
  SocketRelay socket_;
  quint16 signalingPort_ = SignalingRelay::kDefaultPort;
  SignalingRelay signaling_;
};

}  // namespace tixo::service
