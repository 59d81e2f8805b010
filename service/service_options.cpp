/*
 * Turns the command line into one ServiceOptions, or into an error text and no options at all.
 * Every option is declared to a Qt command line parser first, and only then are the arguments
 * parsed. The folders, port, delay and zone are read one by one, while the numeric limits share a
 * table that registers them and checks their ranges in one loop. Only after that loop are the
 * limits converted and written over the defaults of the nested limit structs.
 */
#include "service_options.h"

#include <QCommandLineParser>
#include <QDir>
#include <QTimeZone>

#include <limits>

namespace tixo::service {

// The first problem found ends the parse with its text in *error, so error must not be null.
// Options unknown here fail it too, which is why main() takes --socket-port and --signaling-port
// out of the list beforehand.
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
  // The default given here is the one that counts: an absent option still yields "1000", which
  // overwrites the struct's own initial value. The port and the zone work the same way.
  const QCommandLineOption retryDelay(QStringLiteral("login-retry-delay-ms"),
                                      QStringLiteral("First wait after repeated wrong passwords."),
                                      QStringLiteral("N"), QStringLiteral("1000"));
  const QCommandLineOption markZone(QStringLiteral("mark-zone"),
                                    QStringLiteral("Zone of the clients' zone-less changed-since marks."),
                                    QStringLiteral("ZONE"), QStringLiteral("Asia/Seoul"));
  parser.addOptions({data, certs, port, demo, retryDelay, markZone});
  // The limits: each a whole number (of connections, bytes or milliseconds).
  struct Limit {
    QCommandLineOption option;
    // The smallest value accepted; the upper bound is common to all limits.
    qint64 least;
  };
  // No default is given to the parser, so an unset limit can fall back to the value its struct
  // already holds.
  const auto limit = [](const char* name, const char* what, qint64 least) {
    return Limit{
        QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(what), QStringLiteral("N")), least};
  };
  const Limit maxConnections = limit("max-connections", "API connections in all.", 1);
  const Limit perAddress = limit("max-connections-per-address", "API connections of one address.", 1);
  const Limit headTimeout = limit("head-timeout-ms", "Time for a request's head.", 1);
  const Limit idleTimeout = limit("idle-timeout-ms", "Idle time between requests and reads.", 1);
  const Limit bodyTimeout = limit("body-timeout-ms", "Time for a request's whole body.", 1);
  const Limit bodyGrace = limit("body-grace-ms", "How far a body may fall behind its pace.", 1);
  const Limit minBodyRate = limit("min-body-rate", "Bytes a second a body keeps after its grace.", 1);
  const Limit relayConnections = limit("socket-max-connections", "Relay connections in all.", 1);
  const Limit relayPerAddress =
      limit("socket-max-connections-per-address", "Relay connections of one address.", 1);
  const Limit relayQueue = limit("socket-queue-bytes", "Unwritten bytes of one relay receiver.", 1);
  const Limit relayGrace =
      limit("socket-credential-ms", "Time a relay connection has to present its credential.", 1);
  const Limit signalingConnections = limit("signaling-max-connections", "Signaling connections in all.", 1);
  const Limit signalingPerAddress =
      limit("signaling-max-connections-per-address", "Signaling connections of one address.", 1);
  const Limit signalingQueue = limit("signaling-queue-bytes", "Unwritten bytes of one signaling peer.", 1);
  const Limit signalingGrace =
      limit("signaling-new-ms", "Time a signaling connection has to say \"new\".", 1);
  const Limit thumbnailWorkers = limit("thumbnail-workers", "Thumbnails made at once.", 1);
  // Zero is valid only here: no thumbnail waits. Every other limit starts at 1.
  const Limit thumbnailQueue = limit("thumbnail-queue", "Thumbnails waiting for a worker.", 0);
  // A limit left out of this table would be unknown to the parser and would miss the range check.
  const Limit* limits[] = {&maxConnections,      &perAddress,     &headTimeout,    &idleTimeout,
                           &bodyTimeout,         &bodyGrace,      &minBodyRate,    &relayConnections,
                           &relayPerAddress,     &relayQueue,     &relayGrace,     &signalingConnections,
                           &signalingPerAddress, &signalingQueue, &signalingGrace, &thumbnailWorkers,
                           &thumbnailQueue};
  for (const Limit* l : limits) parser.addOption(l->option);
  // parse() returns false on an unknown option or a missing value, where process() would end the
  // program itself; main() can so print the error and choose the exit code.
  if (!parser.parse(arguments)) {
    *error = parser.errorText();
    return std::nullopt;
  }
  // The parser accepts stray words as positional arguments, so they have to be refused here.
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
  // Without the range check the cast below would wrap: 70000 would become port 4464.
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
  options.markZone = parser.value(markZone);
  // The default zone is checked as well, so a system without time zone data for it fails here even
  // when no option was given.
  if (!QTimeZone(options.markZone.toUtf8()).isValid()) {
    *error = QStringLiteral("unknown zone: ") + options.markZone;
    return std::nullopt;
  }

  for (const Limit* l : limits) {
    // An unset limit has an empty value, which would fail as a number.
    if (!parser.isSet(l->option)) continue;
    const qint64 value = parser.value(l->option).toLongLong(&ok);
    // The ceiling, 2^40, is about 1.1 trillion: as milliseconds some 34 years, far from
    // overflowing 64 bits.
    if (!ok || value < l->least || value > (qint64(1) << 40)) {
      *error = QStringLiteral("bad %1: %2").arg(l->option.names().first(), parser.value(l->option));
      return std::nullopt;
    }
  }
  // Converts without checking, so it may run only after the loop above.
  const auto value = [&parser](const Limit& l, qint64 fallback) {
    return parser.isSet(l.option) ? parser.value(l.option).toLongLong() : fallback;
  };
  const auto ms = [&value](const Limit& l, std::chrono::milliseconds fallback) {
    return std::chrono::milliseconds(value(l, fallback.count()));
  };
  const auto count = [&value](const Limit& l, int fallback) {
    // The range check lets through more than an int holds. A limit of 2^40 becomes 2147483647
    // here, where a bare cast would keep the low 32 bits and give 0.
    return int(std::min<qint64>(value(l, fallback), std::numeric_limits<int>::max()));
  };
  // A reference, so the assignments land in options; each fallback is the field's present value,
  // which leaves the struct's default in place.
  server::ConnectionLimits& c = options.connections;
  c.maxConnections = count(maxConnections, c.maxConnections);
  c.maxConnectionsPerAddress = count(perAddress, c.maxConnectionsPerAddress);
  c.headTimeout = ms(headTimeout, c.headTimeout);
  c.idleTimeout = ms(idleTimeout, c.idleTimeout);
  c.bodyTimeout = ms(bodyTimeout, c.bodyTimeout);
  c.bodyGrace = ms(bodyGrace, c.bodyGrace);
  c.minBodyRate = value(minBodyRate, c.minBodyRate);
  // heartbeatPeriod has no option and keeps its default.
  RelayLimits& r = options.relay;
  r.maxConnections = count(relayConnections, r.maxConnections);
  r.maxConnectionsPerAddress = count(relayPerAddress, r.maxConnectionsPerAddress);
  // Byte bounds are 64-bit and skip the clamp to int.
  r.maxQueuedBytes = value(relayQueue, r.maxQueuedBytes);
  r.credentialGrace = ms(relayGrace, r.credentialGrace);
  SignalingLimits& g = options.signaling;
  g.maxConnections = count(signalingConnections, g.maxConnections);
  g.maxConnectionsPerAddress = count(signalingPerAddress, g.maxConnectionsPerAddress);
  g.maxQueuedBytes = value(signalingQueue, g.maxQueuedBytes);
  g.registerGrace = ms(signalingGrace, g.registerGrace);
  options.thumbnailWorkers = count(thumbnailWorkers, options.thumbnailWorkers);
  options.thumbnailQueue = count(thumbnailQueue, options.thumbnailQueue);
  return options;
}

}  // namespace tixo::service
