/*
 * Waits for the API requests to end, sends the marker through the socket service, then runs the
 * event loop until some server connection has received its bytes.
 */
#include "support/socket_marker.h"

#include "foundation/async.h"
#include "socket/veko_socketservice_provider.h"
#include "support/work_in_flight.h"

namespace tixo::test {

bool socketMarkerArrives(FakeTcpServer& server, const QString& marker) {
  if (!waitForRequestsToEnd()) return false;
  tixo::detach(VEKO_SOCKETSERVICE_INSTANCE().sendSignal(
                   tixo::Json{{"connectionCode", "test_marker"}, {"description", marker.toStdString()}}),
               QStringLiteral("test marker"));
  const QByteArray needle = marker.toUtf8();
  return waitUntil([&] {
    // connectionCount() is read afresh at each check, so connections accepted during the wait are
    // searched.
    for (int i = 0; i < server.connectionCount(); ++i) {
      if (server.received(i).contains(needle)) return true;
    }
    return false;
  });
}

}  // namespace tixo::test
