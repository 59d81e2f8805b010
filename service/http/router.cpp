/*
 * Keeps the routes in one list and scans it whole for each lookup. The same lookup serves the
 * parser, which asks for a body bound once a head is read, and dispatch, which then applies the
 * size check, the gate and the handler in that order.
 */
#include "http/router.h"

#include <limits>

namespace tixo::server {

namespace {

bool methodMatches(const QByteArray& routeMethod, QByteArrayView method) {
  return routeMethod == "*" || routeMethod == method || (routeMethod == "GET" && method == "HEAD");
}

}  // namespace

void Router::add(QByteArray method, QByteArray path, Handler handler) {
  routes_.append({std::move(method), std::move(path), false, std::move(handler)});
}

void Router::addStreaming(QByteArray method, QByteArray path, Handler handler) {
  routes_.append({std::move(method), std::move(path), false, std::move(handler), true});
}

void Router::addPrefix(QByteArray method, QByteArray prefix, Handler handler) {
  routes_.append({std::move(method), std::move(prefix), true, std::move(handler)});
}

// The result points into routes_, so adding a route may invalidate it. Routes with another method
// do not compete: with POST on "/a/b" and GET on prefix "/a/", GET "/a/b" takes the prefix route
// although allowed already holds POST. Hence allowed counts only when the result is null.
const Router::Route* Router::find(QByteArrayView method, QByteArrayView path,
                                  QList<QByteArray>* allowed) const {
  const Route* best = nullptr;
  bool bestExact = false;
  qsizetype bestLength = -1;
  for (const Route& route : routes_) {
    const bool exact = !route.prefix && route.path == path;
    const bool prefixed = route.prefix && path.startsWith(route.path);
    if (!exact && !prefixed) continue;
    if (!methodMatches(route.method, method)) {
      if (allowed && !allowed->contains(route.method)) allowed->append(route.method);
      continue;
    }
    // The strict comparison lets the route added first win a tie, such as GET and HEAD routes on
    // one path.
    const bool better =
        !best || (exact && !bestExact) || (exact == bestExact && route.path.size() > bestLength);
    if (better) {
      best = &route;
      bestExact = exact;
      bestLength = route.path.size();
    }
  }
  return best;
}

bool Router::hasRoute(QByteArrayView method, QByteArrayView path) const {
  return find(method, path, nullptr) != nullptr;
}

void Router::dispatch(HttpExchange& exchange) const {
  const HttpRequest& request = exchange.request();
  QList<QByteArray> allowed;
  const Route* route = find(request.method, request.path, &allowed);
  if (route) {
    if (!route->streamsBody && !request.fitsWhole()) {
      exchange.respond(413, R"({"error": "body_too_large"})");
      return;
    }
    // Unknown paths and wrong methods are answered without asking the gate.
    if (gate_ && !gate_(exchange)) return;
    route->handler(exchange);
    return;
  }
  if (!allowed.isEmpty()) {
    HttpResponse response = HttpResponse::json(R"({"error": "method_not_allowed"})", 405);
    response.headers.append(HttpHeader{"Allow", allowed.join(", ")});
    exchange.respond(std::move(response));
    return;
  }
  exchange.respond(404, R"({"error": "not_found"})");
}

QList<QByteArray> Router::routeNames() const {
  QList<QByteArray> names;
  names.reserve(routes_.size());
  for (const Route& route : routes_)
    names.append(route.method + ' ' + route.path + (route.prefix ? "*" : ""));
  return names;
}

// The parser clamps the maximum to its own maxBodyBytes. An unknown path gets the whole-body
// bound.
qint64 Router::bodyLimit(const HttpRequest& head) const {
  const Route* route = find(head.method, head.path, nullptr);
  return route && route->streamsBody ? std::numeric_limits<qint64>::max() : kMaxWholeBody;
}

// Looks routes up at call time, so routes added later count; the router must outlive the function.
std::function<qint64(const HttpRequest&)> Router::bodyLimiter() const {
  return [this](const HttpRequest& head) { return bodyLimit(head); };
}

Router::Handler Router::handler() const {
  return [this](HttpExchange& exchange) { dispatch(exchange); };
}

}  // namespace tixo::server
