// localservice: the loopback peer of the client (HTTPS API, the socket
// relay and the signaling relay). Prints "localservice listening on
// 127.0.0.1:PORT" once it accepts connections, "localservice socket on
// 127.0.0.1:PORT" once the socket relay does and "localservice signaling on
// 127.0.0.1:PORT" once the signaling relay does, so a test that asked for
// free ports can read which ones it got.
//
// --socket-port N: the relay's port (default 22317; 0 picks a free port).
// --signaling-port N: the signaling relay's port (default 22312; 0 picks a
// free port); it prints "localservice signaling on 127.0.0.1:PORT".
// A relay that cannot listen is reported and the API runs on without it.
//
// --print-routes: starts the API as told, prints one line per route it
// serves, "route METHOD PATH open|signed-in listed|unlisted [ACTOR ...]"
// (how the table of callers classes it, and the fields that must name the
// caller), and exits: the tests hold that table against what is served.

#include "families/callers.h"
#include "local_service.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// Takes "--<flag> N" (or "--<flag>=N") out of the arguments.
// Nothing, and *error set, when the value is not a port.
std::optional<quint16> takePort(QStringList& arguments, const QString& flag, quint16 fallback,
                                QString* error) {
  QString value = QString::number(fallback);
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == flag) {
      if (i + 1 >= arguments.size()) {
        *error = QStringLiteral("missing value for ") + flag;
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
    *error = QStringLiteral("bad port for ") + flag + QStringLiteral(": ") + value;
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
  const bool printRoutes = arguments.removeAll(QStringLiteral("--print-routes")) > 0;
  const auto socketPort =
      takePort(arguments, QStringLiteral("--socket-port"), tixo::service::SocketRelay::kDefaultPort, &error);
  const auto signalingPort = socketPort ? takePort(arguments, QStringLiteral("--signaling-port"),
                                                   tixo::service::SignalingRelay::kDefaultPort, &error)
                                        : std::nullopt;
  if (!socketPort || !signalingPort) {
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
  service.setSignalingPort(*signalingPort);
  if (!service.start(&error)) {
    std::fprintf(stderr, "localservice: %s\n", qPrintable(error));
    return 1;
  }
  if (printRoutes) {
    for (const QByteArray& name : service.routeNames()) {
      const qsizetype blank = name.indexOf(' ');
      const QByteArray method = name.left(blank);
      QByteArray path = name.mid(blank + 1);
      if (path.endsWith('*')) path.chop(1);
      const tixo::service::callers::RouteAccess access = tixo::service::callers::accessOf(method, path);
      std::printf("route %s %s %s %s\n", name.constData(), access.isPublic ? "open" : "signed-in",
                  access.listed ? "listed" : "unlisted", access.actorFields.constData());
    }
    std::fflush(stdout);
    return 0;
  }
  std::printf("localservice listening on 127.0.0.1:%u\n", unsigned(service.apiPort()));
  if (service.startSocketRelay(&error)) {
    std::printf("localservice socket on 127.0.0.1:%u\n", unsigned(service.socketPort()));
  } else {
    std::fprintf(stderr, "localservice: %s\n", qPrintable(error));
  }
  if (service.startSignalingRelay(&error)) {
    std::printf("localservice signaling on 127.0.0.1:%u\n", unsigned(service.signalingPort()));
  } else {
    std::fprintf(stderr, "localservice: %s\n", qPrintable(error));
  }
  std::fflush(stdout);
  return QCoreApplication::exec();
}
