// localservice: the loopback peer of the client (HTTPS API and the socket
// relay; signaling later). Prints "localservice listening on
// 127.0.0.1:PORT" once it accepts connections, and "localservice socket on
// 127.0.0.1:PORT" once the socket relay does, so a test that asked for free
// ports can read which ones it got.
//
// --socket-port N: the relay's port (default 22317; 0 picks a free port).
// A relay that cannot listen is reported and the API runs on without it.

#include "local_service.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// Takes "--socket-port N" (or "--socket-port=N") out of the arguments.
// Nothing, and *error set, when the value is not a port.
std::optional<quint16> takeSocketPort(QStringList& arguments, QString* error) {
  const QString flag = QStringLiteral("--socket-port");
  QString value = QString::number(tixo::service::SocketRelay::kDefaultPort);
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == flag) {
      if (i + 1 >= arguments.size()) {
        *error = QStringLiteral("missing value for --socket-port");
        return std::nullopt;
      }
      value = arguments[i + 1];
      arguments.remove(i, 2);
      --i;
    } else if (arguments[i].startsWith(flag + QLatin1Char('='))) {
      value = arguments[i].mid(flag.size() + 1);
      arguments.remove(i);
      --i;
    }
  }
  bool ok = false;
  const uint port = value.toUInt(&ok);
  if (!ok || port > 65535) {
    *error = QStringLiteral("bad socket port: ") + value;
    return std::nullopt;
  }
  return quint16(port);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("localservice"));

  QString error;
  QStringList arguments = QCoreApplication::arguments();
  const auto socketPort = takeSocketPort(arguments, &error);
  if (!socketPort) {
    std::fprintf(stderr, "localservice: %s\n", qPrintable(error));
    return 2;
  }
  const auto options = tixo::service::parseOptions(arguments, &error);
  if (!options) {
    std::fprintf(stderr, "localservice: %s\n", qPrintable(error));
    return 2;
  }
  tixo::service::LocalService service(*options);
  service.setSocketPort(*socketPort);
  if (!service.start(&error)) {
    std::fprintf(stderr, "localservice: %s\n", qPrintable(error));
    return 1;
  }
  std::printf("localservice listening on 127.0.0.1:%u\n", unsigned(service.apiPort()));
  if (service.startSocketRelay(&error)) {
    std::printf("localservice socket on 127.0.0.1:%u\n", unsigned(service.socketPort()));
  } else {
    std::fprintf(stderr, "localservice: %s\n", qPrintable(error));
  }
  std::fflush(stdout);
  return QCoreApplication::exec();
}
