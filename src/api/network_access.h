#pragma once
// The network manager and TLS set-up that every API request shares.

#include <QList>
#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QSslEllipticCurve>

namespace tixo::api {

// One manager per thread, made on first use there and living as long as the
// thread (the UI thread's dies with the application object).
QNetworkAccessManager& threadNetworkManager();

// Deletes this thread's manager now, if it made one: its replies end, its
// cached connections close and its worker thread stops, while the caller's
// event loop still runs (the test main calls it before the application
// object goes). The next threadNetworkManager() makes a new one.
void closeThreadNetworkManager();

// The TLS configuration of API requests: the system's trusted roots plus the
// CA file the settings name, when they name one, and the key exchange groups
// below. Built once per process.
const QSslConfiguration& apiSslConfiguration();

// The key exchange groups API connections offer, in this order: X25519,
// P-256, P-384, P-521, whatever order a system-wide OpenSSL setting gives.
// Every call has a connection of its own, so every call pays a handshake;
// on P-384 its key exchange costs the client and the server each several
// times what it costs on X25519, and the start-up load makes its calls one
// after another. A server without X25519 picks another group of the list
// (one round trip more).
QList<QSslEllipticCurve> apiKeyExchangeGroups();

}  // namespace tixo::api
