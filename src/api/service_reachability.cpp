/*
 * Keeps one process-wide flag that every noted call to the API host and port overwrites, so the
 * latest outcome alone counts; before the first call the service passes as reachable.
 */
#include "api/service_reachability.h"

#include "foundation/settings.h"

namespace tixo::api {

namespace {

bool unreachable = false;

}  // namespace

bool serviceUnreachable() { return unreachable; }

void noteServiceAnswer(const QUrl& url, bool answered) {
  const tixo::Settings& settings = tixo::settings();
  const QString apiHost = settings.apiHost();
  if (apiHost.isEmpty() || url.host().compare(apiHost, Qt::CaseInsensitive) != 0) return;
  if (url.port(443) != settings.apiPort()) return;  // another server on that host
  unreachable = !answered;
}

void resetServiceReachabilityForTests() { unreachable = false; }

}  // namespace tixo::api
