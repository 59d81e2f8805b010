#include "api/service_credential.h"

#include "foundation/settings.h"

namespace tixo::api {

namespace {

QString& held() {
  static QString credential;
  return credential;
}

}  // namespace

QString serviceCredential() { return held(); }
void setServiceCredential(const QString& credential) { held() = credential; }
void clearServiceCredential() { held().clear(); }
bool hasServiceCredential() { return !held().isEmpty(); }

bool isServiceUrl(const QUrl& url) {
  if (!url.isValid() || url.scheme() != QLatin1String("https")) return false;
  const tixo::Settings& settings = tixo::settings();
  const QString host = settings.apiHost();
  return !host.isEmpty() && url.host().compare(host, Qt::CaseInsensitive) == 0 &&
         url.port(443) == settings.apiPort();
}

}  // namespace tixo::api
