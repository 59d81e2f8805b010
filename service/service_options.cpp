#include "service_options.h"

#include <QCommandLineParser>
#include <QDir>

namespace tixo::service {

std::optional<ServiceOptions> parseOptions(const QStringList& arguments, QString* error) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Loopback test and demo peer of the tixo client."));
  const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Folder of the state file."),
                                QStringLiteral("DIR"));
  const QCommandLineOption certs(QStringLiteral("certs"),
                                 QStringLiteral("Folder holding server.pem and server.key."),
                                 QStringLiteral("DIR"));
  const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("API port (0: a free port)."),
                                QStringLiteral("N"), QString::number(kDefaultApiPort));
  const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Fill in demonstration data."));
  const QCommandLineOption retryDelay(QStringLiteral("login-retry-delay-ms"),
                                      QStringLiteral("First wait after repeated wrong passwords."),
                                      QStringLiteral("N"), QStringLiteral("1000"));
  parser.addOptions({data, certs, port, demo, retryDelay});
  if (!parser.parse(arguments)) {
    *error = parser.errorText();
    return std::nullopt;
  }
  if (!parser.positionalArguments().isEmpty()) {
    *error = QStringLiteral("unexpected argument: ") + parser.positionalArguments().first();
    return std::nullopt;
  }
  ServiceOptions options;
  options.dataDir =
      parser.isSet(data) ? parser.value(data) : QDir::current().filePath(QStringLiteral("localservice-data"));
  options.certDir = parser.isSet(certs) ? parser.value(certs) : QStringLiteral(TIXO_DEFAULT_CERT_DIR);
  bool ok = false;
  const uint portValue = parser.value(port).toUInt(&ok);
  if (!ok || portValue > 65535) {
    *error = QStringLiteral("bad port: ") + parser.value(port);
    return std::nullopt;
  }
  options.apiPort = quint16(portValue);
  options.demo = parser.isSet(demo);
  const qint64 delay = parser.value(retryDelay).toLongLong(&ok);
  if (!ok || delay < 0) {
    *error = QStringLiteral("bad login retry delay: ") + parser.value(retryDelay);
    return std::nullopt;
  }
  options.loginRetryDelayMs = delay;
  return options;
}

}  // namespace tixo::service
