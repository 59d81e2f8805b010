#include "support/test_connectivity.h"

namespace tixo::test {

tixo::platform::FakeConnectivity& testConnectivity() {
  // Never destroyed: the socket service's connection to it may outlive
  // every case of the process.
  static auto* fake = new tixo::platform::FakeConnectivity({tixo::platform::ConnectivityKind::ethernet});
  return *fake;
}

void restoreTestConnectivity() { tixo::platform::setConnectivity(&testConnectivity()); }

}  // namespace tixo::test
