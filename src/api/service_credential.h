#pragma once
// The login credential this client presents to its service.
//
// Every sign-in leaves the client one (the e-mail sign-in asks for it right
// after loginuser; the QR, invite-code and social sign-ins receive it with
// their answer). It is held here for the running program, and its lasting
// copy is in the keychain under credentialKey(usercode) (the accounts keep
// it there; a machine without a keyring holds it in memory only, so the next
// start asks for a sign-in again). HttpClientWithTimeout adds it as
// "Authorization: Bearer <credential>" to each request whose scheme, host and
// port are the configured service's, and to nothing else (link previews, the
// identity gateway, outside pages, a redirect elsewhere).
//
// A 401 of the service that names the credential dead ("missing",
// "unknown", "revoked", "deleted") is reported to the one handler the shell
// sets; this layer never signs anybody out itself.
//
// It never goes to a log line, the debug report, the preferences or the
// cache. UI thread only.

#include "api/http_types.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tixo::api {

QString serviceCredential();
void setServiceCredential(const QString& credential);
void clearServiceCredential();
bool hasServiceCredential();

// Moves on with every change of the held credential: an answer speaks of the
// credential held now only when its request went out under the same count.
quint64 serviceCredentialGeneration();

// True when the address is the configured service's: https, the API host
// (compared without case) and the API port.
bool isServiceUrl(const QUrl& url);

// The keychain entry that holds a user's login credential.
QString credentialKey(const QString& usercode);

// For a start with a stored login: a credential already held (a sub window's
// from its start data) stays; otherwise the user's keychain entry is read
// and held. True when one is held afterwards.
QCoro::Task<bool> restoreServiceCredential(QString usercode);

// The reason of a refusal of the credential by the service: its 401 with
// {"error": "unauthorized", "reason": "missing" | "unknown" | "revoked" |
// "deleted"}. Nothing for any other answer, and for a 401 from elsewhere.
std::optional<QString> credentialRefusalOf(const HttpResult& head, const QByteArray& body);

// Called (on the event loop, after the answer was read) with the reason when
// the service refused the credential a call presented, while it is still the
// one held (a call that presented none reports nothing). Empty: nobody
// listens.
using CredentialRefusedHandler = std::function<void(const QString& reason)>;
void setCredentialRefusedHandler(CredentialRefusedHandler handler);
// Posts the report to the handler.
void reportCredentialRefused(const QString& reason);

}  // namespace tixo::api
