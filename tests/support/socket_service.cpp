/*
 * Disposes the process's socket service, then runs the event loop until hasSocket() is false.
 */
#include "support/socket_service.h"

#include "socket/veko_socketservice_provider.h"
#include "support/wait.h"

namespace tixo::test {

bool disposeSocketService() {
  VEKO_SOCKETSERVICE_INSTANCE().dispose();
  return waitUntil([] { return !VEKO_SOCKETSERVICE_INSTANCE().hasSocket(); });
}

}  // namespace tixo::test
