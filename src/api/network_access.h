#pragma once
// The network manager and TLS set-up that every API request shares.

#include <QNetworkAccessManager>
#include <QSslConfiguration>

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
// CA file the settings name, when they name one. Built once per process.
const QSslConfiguration& apiSslConfiguration();

}  // namespace tixo::api
