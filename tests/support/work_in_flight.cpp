#include "support/work_in_flight.h"

#include "api/network_access.h"
#include "foundation/async.h"

#include <QNetworkReply>

namespace tixo::test {

int requestsInFlight() {
  int count = 0;
  const auto replies =
      tixo::api::threadNetworkManager().findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly);
  for (const QNetworkReply* reply : replies) {
    if (!reply->isFinished()) ++count;
  }
  return count;
}

bool waitForRequestsToEnd(std::chrono::milliseconds bound) {
  processReadyEvents();  // a request queued to go out has gone out
  const bool ended = waitUntil([] { return requestsInFlight() == 0; }, bound);
  processReadyEvents();  // the callers of the last replies have resumed
  return ended;
}

bool waitForBackgroundWorkToEnd(std::chrono::milliseconds bound) {
  processReadyEvents();  // work queued to start at once has started
  return waitUntil(
      [] {
        processReadyEvents();
        return tixo::detachedInFlight() == 0 && requestsInFlight() == 0;
      },
      bound);
}

}  // namespace tixo::test
