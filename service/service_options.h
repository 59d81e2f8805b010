#pragma once
// Command line of localservice.

#include "http/http_server.h"
#include "relay_limits.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tixo::service {

// The API port the client's settings name by default.
constexpr quint16 kDefaultApiPort = 22319;

struct ServiceOptions {
  QString dataDir;                    // --data DIR: the SQLite state file lives here
  QString certDir;                    // --certs DIR: server.pem and server.key
  quint16 apiPort = kDefaultApiPort;  // --port N; 0 picks a free port
  bool demo = false;                  // --demo: fill in demonstration data
  // --login-retry-delay-ms N: the wait after the first wrong passwords of an
  // account, doubled with each further one (tests shorten or lengthen it).
  qint64 loginRetryDelayMs = 1000;
  // The API's connection limits: --max-connections N (in all, further
  // bounded by the descriptor limit), --max-connections-per-address N,
  // --head-timeout-ms N, --idle-timeout-ms N, --body-timeout-ms N, and the
  // pace a body keeps: --body-grace-ms N, --min-body-rate N (bytes a
  // second).
  server::ConnectionLimits connections;
  // The relay's: --socket-max-connections N (also bounded by the
  // descriptor limit), --socket-max-connections-per-address N,
  // --socket-queue-bytes N, --socket-credential-ms N.
  RelayLimits relay;
  // The signaling relay's: --signaling-max-connections N (also bounded by
  // the descriptor limit), --signaling-max-connections-per-address N,
  // --signaling-queue-bytes N, --signaling-new-ms N.
  SignalingLimits signaling;
  // Thumbnails made at once and waiting beyond them: --thumbnail-workers N,
  // --thumbnail-queue N.
  int thumbnailWorkers = 2;
  int thumbnailQueue = 16;
  // --mark-zone ZONE: the zone in which the clients write their zone-less
  // changed-since marks (the product's zone: its users' clocks).
  QString markZone = QStringLiteral("Asia/Seoul");
};

// Nothing (and *error set) when the arguments do not make sense.
std::optional<ServiceOptions> parseOptions(const QStringList& arguments, QString* error);

}  // namespace tixo::service
