#pragma once
// The login credential this client presents to its service.
//
// Every sign-in leaves the client one (the e-mail sign-in asks for it right
// after loginuser; the QR, invite-code and social sign-ins receive it with
// their answer). It is held here for the running program, and its lasting
// copy is in the keychain (the accounts' business). HttpClientWithTimeout adds
// it as "Authorization: Bearer <credential>" to each request whose scheme,
// host and port are the configured service's, and to nothing else (link
// previews, the identity gateway, outside pages, a redirect elsewhere).
//
// It never goes to a log line, the debug report, the preferences or the
// cache. UI thread only.

#include <QString>
#include <QUrl>

namespace tixo::api {

QString serviceCredential();
void setServiceCredential(const QString& credential);
void clearServiceCredential();
bool hasServiceCredential();

// True when the address is the configured service's: https, the API host
// (compared without case) and the API port.
bool isServiceUrl(const QUrl& url);

}  // namespace tixo::api
