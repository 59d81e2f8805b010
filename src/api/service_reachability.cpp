#include "api/service_reachability.h"

#include "foundation/settings.h"

namespace tixo::api {

namespace {

bool unreachable = false;

}  // namespace

bool serviceUnreachable() { return unreachable; }

void noteServiceAnswer(const QUrl& url, bool answered) {
  const QString apiHost = tixo::settings().apiHost();
  if (apiHost.isEmpty() || url.host().compare(apiHost, Qt::CaseInsensitive) != 0) return;
  unreachable = !answered;
}

void resetServiceReachabilityForTests() { unreachable = false; }

}  // namespace tixo::api
