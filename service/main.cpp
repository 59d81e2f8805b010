// localservice: the loopback peer of the client (HTTPS API now; the socket
// relay and signaling later). Prints "localservice listening on
// 127.0.0.1:PORT" once it accepts connections, so a test that asked for a
// free port can read which one it got.

#include "local_service.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("localservice"));

  QString error;
  const auto options = tixo::service::parseOptions(QCoreApplication::arguments(), &error);
  if (!options) {
    std::fprintf(stderr, "localservice: %s\n", qPrintable(error));
    return 2;
  }
  tixo::service::LocalService service(*options);
  if (!service.start(&error)) {
    std::fprintf(stderr, "localservice: %s\n", qPrintable(error));
    return 1;
  }
  std::printf("localservice listening on 127.0.0.1:%u\n", unsigned(service.apiPort()));
  std::fflush(stdout);
  return QCoreApplication::exec();
}
