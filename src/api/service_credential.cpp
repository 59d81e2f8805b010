/*
 * Holds the login credential with a change count, restores it from the secure store, and
 * recognises the service's answers that refuse it. Setting and clearing both go through the one
 * Held value, so the count moves with either. A refusal takes two steps: credentialRefusalOf reads
 * the reason out of an answer, and reportCredentialRefused queues it for the handler. Nothing here
 * clears the credential on a refusal.
 */
#include "api/service_credential.h"

#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "foundation/settings.h"
#include "platform/secure_store.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace tixo::api {

namespace {

struct Held {
  QString credential;
  quint64 generation = 0;
};

Held& held() {
  static Held h;
  return h;
}

CredentialRefusedHandler& refusedHandler() {
  static CredentialRefusedHandler handler;
  return handler;
}

}  // namespace

QString serviceCredential() { return held().credential; }

void setServiceCredential(const QString& credential) {
  held().credential = credential;
  // Counts even when the same text is set again, so the number tells of calls, not of differing
  // values.
  ++held().generation;
}

void clearServiceCredential() {
  held().credential.clear();
  ++held().generation;
}

bool hasServiceCredential() { return !held().credential.isEmpty(); }

quint64 serviceCredentialGeneration() { return held().generation; }

bool isServiceUrl(const QUrl& url) {
  // Scheme first: an http address never counts, even with the right host and port.
  if (!url.isValid() || url.scheme() != QLatin1String("https")) return false;
  const tixo::Settings& settings = tixo::settings();
  const QString host = settings.apiHost();
  return !host.isEmpty() && url.host().compare(host, Qt::CaseInsensitive) == 0 &&
         url.port(443) == settings.apiPort();
}

QString credentialKey(const QString& usercode) { return QStringLiteral("login_credential_") + usercode; }

QCoro::Task<bool> restoreServiceCredential(QString usercode) {
  if (hasServiceCredential()) co_return true;
  // An empty code and "0" both stand for no stored user, so the store is not asked.
  if (usercode.isEmpty() || usercode == QLatin1String("0")) co_return false;
  auto reading = tixo::platform::secureStore().read(credentialKey(usercode));
  const tixo::platform::SecretRead found = co_await reading;
  // A credential set meanwhile (a sign-in that went faster) is newer.
  if (hasServiceCredential()) co_return true;
  if (!found.found() || found.secret.isEmpty()) {
    tixoDebugPrint(QStringLiteral("login credential of the stored login: ") +
                   (found.status == tixo::platform::SecureStoreStatus::ok
                        ? QStringLiteral("empty")
                        : tixo::platform::secureStoreStatusName(found.status)));
    co_return false;
  }
  // Goes through the setter, so a restored credential also moves the count.
  setServiceCredential(found.secret);
  co_return true;
}

std::optional<QString> credentialRefusalOf(const HttpResult& head, const QByteArray& body) {
  // The cheap checks come first; the body is parsed only for a real 401 from the service's own
  // address.
  if (head.status != 401 || head.synthetic || !isServiceUrl(head.url)) return std::nullopt;
  const JsonDocument doc = JsonDocument::parse(body);
  if (!doc.ok() || !doc.root().isMap()) return std::nullopt;
  if (doc.root()["error"].text() != QLatin1String("unauthorized")) return std::nullopt;
  const QString reason = doc.root()["reason"].text();
  for (const char* dead : {"missing", "unknown", "revoked", "deleted"}) {
    if (reason == QLatin1String(dead)) return reason;
  }
  // A 401 with another reason is no verdict on the credential and yields nothing.
  return std::nullopt;
}

void setCredentialRefusedHandler(CredentialRefusedHandler handler) { refusedHandler() = std::move(handler); }

void reportCredentialRefused(const QString& reason) {
  tixoDebugPrint(QStringLiteral("the service refused the login credential: ") + reason);
  QObject* context = QCoreApplication::instance();
  // Without an application object there is no loop to queue on; the report ends with the log line.
  if (!context) return;
  // Out of the answer's reading: whoever waits for it goes on first, and the
  // handler never runs inside a caller's own step.
  QMetaObject::invokeMethod(
      context,
      [reason] {
        // Looked up when the queued call runs, so a handler replaced or emptied in the meantime is
        // respected.
        if (const CredentialRefusedHandler& handler = refusedHandler()) handler(reason);
      },
      Qt::QueuedConnection);
}

}  // namespace tixo::api
