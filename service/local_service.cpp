#include "local_service.h"

#include "descriptor_budget.h"
#include "families/families.h"
#include "families/rooms.h"
#include "families/sauth.h"
#include "families/school_site.h"
#include "families/thumbnails.h"

#include <QDir>

#include <algorithm>

namespace tixo::service {

LocalService::LocalService(ServiceOptions options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      api_(this),
      socket_(store_, this),
      // A signaling socket is the user of the credential its upgrade presents.
      signaling_(
          [this](const QByteArray& authorization) {
            const sauth::CredentialOwner owner =
                sauth::ownerOf(store_, sauth::credentialOfAuthorization(authorization));
            if (!owner.live())
              return SignalingRelay::Caller{{}, QString::fromLatin1(sauth::stateName(owner.state))};
            return SignalingRelay::Caller{QString::number(owner.usercode), {}};
          },
          this) {
  // A member who reads tells the room's other members through the relay.
  rooms::setReadListener(
      [this](qint64 roomcode, const QString& usercode) { socket_.announceRead(roomcode, usercode); });
}

LocalService::~LocalService() { rooms::setReadListener({}); }

bool LocalService::startSocketRelay(QString* error) {
  if (socket_.listen(socketPort_)) return true;
  *error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(socketPort_).arg(socket_.errorString());
  return false;
}

bool LocalService::startSignalingRelay(QString* error) {
  const QDir certs(options_.certDir);
  const auto tls = server::HttpServer::loadTlsConfiguration(
      certs.filePath(QStringLiteral("server.pem")), certs.filePath(QStringLiteral("server.key")), error);
  if (!tls) return false;
  if (signaling_.listen(signalingPort_, *tls)) return true;
  *error =
      QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(signalingPort_).arg(signaling_.errorString());
  return false;
}

bool LocalService::start(QString* error) {
  if (!QDir().mkpath(options_.dataDir)) {
    *error = QStringLiteral("cannot create the data folder ") + options_.dataDir;
    return false;
  }
  if (!store_.open(QDir(options_.dataDir).filePath(QString::fromLatin1(kStateFileName)), error)) return false;

  const QDir certs(options_.certDir);
  const auto tls = server::HttpServer::loadTlsConfiguration(
      certs.filePath(QStringLiteral("server.pem")), certs.filePath(QStringLiteral("server.key")), error);
  if (!tls) return false;
  api_.setTlsConfiguration(*tls);
  server::ParserLimits limits;
  // Uploads are spooled next to the state, not in a shared temporary folder.
  limits.spoolDirectory = options_.dataDir;
  // A body too large for its route is refused at its head.
  limits.bodyLimit = router_.bodyLimiter();
  api_.setLimits(limits);
  // The connections stay below the descriptor limit, so a crowd of them
  // cannot keep a new client (or the state file) out.
  const DescriptorBudget budget = descriptorBudget();
  server::ConnectionLimits connections = options_.connections;
  connections.fitWithin(budget.apiConnections);
  api_.setConnectionLimits(connections);
  RelayLimits relay = options_.relay;
  relay.fitWithin(budget.relayConnections);
  socket_.setLimits(relay);
  SignalingLimits signaling = options_.signaling;
  signaling.fitWithin(budget.signalingConnections);
  signaling_.setLimits(signaling);
  thumbnails::setWorkLimits(options_.thumbnailWorkers, options_.thumbnailQueue);

  ServiceContext context{router_, store_, options_};
  if (!registerAllFamilies(context, error)) return false;
  api_.setHandler(router_.handler());

  if (!api_.listen(options_.apiPort)) {
    *error =
        QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(options_.apiPort).arg(api_.errorString());
    return false;
  }
  // The demo school's home page names the port the service got.
  school_site::followPort(store_, apiPort());
  return true;
}

}  // namespace tixo::service
