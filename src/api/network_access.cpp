/*
 * Gives each thread that asks one lazily made network manager, and the process one TLS
 * configuration. The manager sits in a thread-local guarded pointer, which turns null when the
 * manager is destroyed, so the next request makes another. The configuration is built on first
 * use, and later changes of the settings do not reach it.
 */
#include "api/network_access.h"

#include "foundation/debug_channels.h"
#include "foundation/settings.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSslCertificate>
#include <QSslEllipticCurve>
#include <QThread>

namespace tixo::api {

namespace {
thread_local QPointer<QNetworkAccessManager> manager;
}  // namespace

QNetworkAccessManager& threadNetworkManager() {
  if (!manager) {
    manager = new QNetworkAccessManager;
    QCoreApplication* app = QCoreApplication::instance();
    // Only the application's own thread may parent the manager to it: a QObject and its parent
    // must live in the same thread.
    if (app && app->thread() == QThread::currentThread()) {
      manager->setParent(app);
      // It ends before the application object does, while the loop still
      // runs, so that its worker thread and connections close cleanly.
      QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { closeThreadNetworkManager(); });
    } else {
      // Deferred deletions still run after a thread's finished signal, so the manager is destroyed
      // there.
      QObject::connect(QThread::currentThread(), &QThread::finished, manager.data(), &QObject::deleteLater);
    }
  }
  return *manager;
}

void closeThreadNetworkManager() {
  if (!manager) return;
  delete manager.data();
  // Objects the manager's end hands to the loop go now, while it still runs.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QList<QSslEllipticCurve> apiKeyExchangeGroups() {
  QList<QSslEllipticCurve> groups;
  for (const char* name : {"X25519", "prime256v1", "secp384r1", "secp521r1"}) {
    const QSslEllipticCurve group = QSslEllipticCurve::fromShortName(QString::fromLatin1(name));
    // A curve the TLS library does not know comes back invalid and is left out.
    if (group.isValid()) groups.append(group);
  }
  return groups;
}

namespace {

QSslConfiguration buildSslConfiguration() {
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  const QString caFile = tixo::settings().caFile();
  if (!caFile.isEmpty()) {
    const QList<QSslCertificate> extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
    // An unreadable file is only logged, and the default roots then serve alone.
    if (extra.isEmpty()) {
      tixoDebugPrint(QStringLiteral("CA file could not be read: ") + caFile);
    } else {
      QList<QSslCertificate> roots = config.caCertificates();
      roots += extra;
      config.setCaCertificates(roots);
    }
  }
  config.setEllipticCurves(apiKeyExchangeGroups());
  return config;
}

}  // namespace

const QSslConfiguration& apiSslConfiguration() {
  static const QSslConfiguration config = buildSslConfiguration();
  return config;
}

}  // namespace tixo::api
