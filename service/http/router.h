#pragma once
// Routes requests by method and path to handlers. Exact paths win over
// prefixes, longer prefixes over shorter ones. An unknown path is answered 404,
// a known path asked with another method 405 (with Allow).

#include "http/http_server.h"

#include <QByteArray>
#include <QList>

namespace tixo::server {

class Router {
 public:
  using Handler = HttpServer::Handler;
  // Runs before the handler of every route that was found: true lets the
  // handler run; false means the gate has answered the request itself.
  using Gate = std::function<bool(HttpExchange& exchange)>;

  // method "GET" also answers HEAD; "*" answers any method. The handler reads
  // the body whole: a body beyond kMaxWholeBody is answered 413 before it runs.
  void add(QByteArray method, QByteArray path, Handler handler);
  // A handler that streams its body through openBody() (uploads): any size
  // the parser accepted reaches it.
  void addStreaming(QByteArray method, QByteArray path, Handler handler);
  // Every path that starts with prefix ("/getimage", "/api/edr/").
  void addPrefix(QByteArray method, QByteArray prefix, Handler handler);

  void dispatch(HttpExchange& exchange) const;
  // A handler for HttpServer::setHandler; the router must outlive the server's use of it.
  Handler handler() const;
  // The largest body a request with this head may carry: kMaxWholeBody,
  // unless its route streams its body. For ParserLimits::bodyLimit, so that
  // an oversized body is refused at its head instead of being read first.
  qint64 bodyLimit(const HttpRequest& head) const;
  std::function<qint64(const HttpRequest&)> bodyLimiter() const;

  bool hasRoute(QByteArrayView method, QByteArrayView path) const;
  void setGate(Gate gate) { gate_ = std::move(gate); }

  // Every route as "METHOD path" ("METHOD path*" for a prefix), in the order
  // they were added: for checking a table of routes against what is served.
  QList<QByteArray> routeNames() const;

 private:
  struct Route {
    QByteArray method;
    QByteArray path;
    bool prefix;
    Handler handler;
    bool streamsBody = false;
  };
  const Route* find(QByteArrayView method, QByteArrayView path, QList<QByteArray>* allowed) const;

  QList<Route> routes_;
  Gate gate_;
};

}  // namespace tixo::server
