/*
 * Joins the host and port settings with an endpoint path into an https address.
 */
#include "foundation/api_base.h"

#include "foundation/settings.h"

namespace tixo::api {

QString domain() {
  const auto& s = tixo::settings();
  return s.apiHost() + QLatin1Char(':') + QString::number(s.apiPort());
}

QUrl apiUrl(const QString& path, const QUrlQuery& query) {
  QString address = QStringLiteral("https://") + domain();
  if (!path.startsWith(QLatin1Char('/'))) address += QLatin1Char('/');
  address += path;
  QUrl url(address);
  // Without this check an empty query would replace one already written in path.
  if (!query.isEmpty()) url.setQuery(query);
  return url;
}

}  // namespace tixo::api
