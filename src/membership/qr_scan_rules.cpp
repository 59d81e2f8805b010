/*
 * Turns scanned text into a request id in stages. The words pick the kind, the link is checked
 * against the two configured addresses, and the last path segment becomes the id. Signature codes
 * return before the link check, so their text need not be a link.
 */
#include "membership/qr_scan_rules.h"

#include "foundation/api_base.h"
#include "foundation/settings.h"

#include <QUrl>

namespace tixo::membership::qr_scan {

namespace {

constexpr int kHttpsPort = 443;

bool sameAuthority(const QUrl& link, const QUrl& configured) {
  if (!configured.isValid() || configured.host().isEmpty()) return false;
  // A missing port counts as 443 on both sides, so a link without a port matches one naming :443
  // but not :8443.
  return link.host().compare(configured.host(), Qt::CaseInsensitive) == 0 &&
         link.port(kHttpsPort) == configured.port(kHttpsPort);
}

}  // namespace

CodeKind wordKind(const QString& text) {
  if (text.contains(QLatin1String("invitation"))) return CodeKind::invitation;
  if (text.contains(QLatin1String("login"))) return CodeKind::login;
  if (text.contains(QLatin1String("signature"))) return CodeKind::signature;
  return CodeKind::none;
}

bool isServiceLink(const QString& text) {
  const QUrl link(text.trimmed(), QUrl::StrictMode);
  if (!link.isValid() || link.scheme() != QLatin1String("https") || link.host().isEmpty()) return false;
  const QUrl invitationBase(tixo::settings().webBaseUrl());
  const QUrl apiServer(QStringLiteral("https://") + tixo::api::domain());
  return sameAuthority(link, invitationBase) || sameAuthority(link, apiServer);
}

std::optional<ScanTarget> readCode(const QString& text) {
  const CodeKind kind = wordKind(text);
  if (kind == CodeKind::none) return std::nullopt;
  if (kind == CodeKind::signature) return ScanTarget{kind, QString()};
  if (!isServiceLink(text)) return std::nullopt;
  const QUrl link(text.trimmed(), QUrl::StrictMode);
  // Split while still encoded: "/invitation/a%2Fb" yields the id "a/b", whereas decoding first
  // would leave only "b".
  const QString path = link.path(QUrl::FullyEncoded);
  const QString lastSegment = path.section(QLatin1Char('/'), -1);
  const QString id = QUrl::fromPercentEncoding(lastSegment.toUtf8());
  if (id.isEmpty()) return std::nullopt;
  return ScanTarget{kind, id};
}

}  // namespace tixo::membership::qr_scan
