/*
 * Passes the API host, port and CA file through environment variables, then reloads the settings
 * so that later requests use them.
 */
#include "api_test_support.h"

#include "foundation/settings.h"

namespace tixo::api::test {

void pointApiAt(quint16 port, bool trustTestCa) {
  qputenv("TIXO_API_HOST", "127.0.0.1");
  qputenv("TIXO_API_PORT", QByteArray::number(port));
  if (trustTestCa) {
    qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
  } else {
    // An earlier call may have set it, so it has to be removed.
    qunsetenv("TIXO_CA_FILE");
  }
  tixo::settings().reload();
}

}  // namespace tixo::api::test
