#pragma once
// Command line of localservice.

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
};

// Nothing (and *error set) when the arguments do not make sense.
std::optional<ServiceOptions> parseOptions(const QStringList& arguments, QString* error);

}  // namespace tixo::service
