// The guardian-check routes: sessions with a token, verified like the self
// check (families/kyc.h).

#include "families/accounts.h"
#include "families/kyc.h"
#include "http/http_exchange.h"

namespace tixo::service {

bool registerGuardianFamily(ServiceContext& context, QString* error) {
  Q_UNUSED(error);
  StateStore* store = &context.store;
  context.router.add("POST", "/guardian/start", [store](server::HttpExchange& exchange) {
    const std::optional<Json> body = accounts::jsonBody(exchange.request());
    if (!body || !body->is_object()) {
      accounts::respondError(exchange, 400, "invalid_body");
      return;
    }
    const kyc::Session session =
        kyc::openSession(*store, QStringLiteral("guardian"), accounts::textOf(body->value("userId", Json())));
    respondJson(exchange, Json{{"gvToken", session.gvToken.toStdString()},
                               {"merchantUid", session.merchantUid.toStdString()}});
  });
  context.router.add("POST", "/guardian/verify", [store](server::HttpExchange& exchange) {
    kyc::verify(exchange, *store, QStringLiteral("guardian"));
  });
  return true;
}

}  // namespace tixo::service
