#include "families/social.h"

#include "families/accounts.h"
#include "families/sauth.h"
#include "http/http_exchange.h"

#include <QCryptographicHash>

namespace tixo::service {

namespace {

constexpr const char* kSchemaV1 = R"sql(
CREATE TABLE social_accounts (
  provider TEXT NOT NULL,
  subject TEXT NOT NULL,
  usercode INTEGER NOT NULL,
  state TEXT NOT NULL,
  PRIMARY KEY (provider, subject)
);
)sql";

void check(server::HttpExchange& exchange, StateStore& store, const QString& provider, const char* member) {
  const std::optional<Json> body = accounts::jsonBody(exchange.request());
  const QString token = body && body->is_object() ? accounts::textOf(body->value(member, Json())) : QString();
  if (token.isEmpty()) {
    respondJson(exchange, Json{{"success", false}});
    return;
  }
  const QString subject =
      QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
  Statement find =
      store.prepare("SELECT usercode, state FROM social_accounts WHERE provider = ?1 AND subject = ?2");
  find.bind(1, provider).bind(2, subject);
  qint64 usercode = 0;
  QString state;
  if (find.next()) {
    usercode = find.integer(0);
    state = find.text(1);
  } else {
    usercode = accounts::allocateUserCode(store);
    state = QStringLiteral("P");
    Statement put = store.prepare(
        "INSERT INTO social_accounts (provider, subject, usercode, state) VALUES (?1, ?2, ?3, ?4)");
    put.bind(1, provider).bind(2, subject).bind(3, usercode).bind(4, state);
    put.run();
  }
  Json user = Json::object();
  user["usercode"] = std::to_string(usercode);
  user["groupcode"] = "0";
  user["username"] = accounts::memberName(store, usercode).toStdString();
  user["del_yn"] = state.toStdString();
  user["provider"] = provider.toStdString();
  // The sign-in's login credential, which the phone presents from now on
  // (also while the account waits for its identity check, which it links
  // with this credential).
  const QString device = accounts::textOf(body->value("device", Json())).simplified();
  const QString credential = sauth::issueLoginCredential(store, usercode, device);
  if (credential.isEmpty()) {
    accounts::respondError(exchange, 500, "store_failed");
    return;
  }
  respondJson(exchange,
              Json{{"success", true}, {"userinfo", user}, {"credential", credential.toStdString()}});
}

}  // namespace

bool registerSocialFamily(ServiceContext& context, QString* error) {
  if (!context.store.migrate("social", {kSchemaV1}, error)) return false;
  StateStore* store = &context.store;
  const auto route = [&context, store](const char* path, const char* provider, const char* member) {
    context.router.add("POST", path, [store, provider, member](server::HttpExchange& exchange) {
      check(exchange, *store, QString::fromLatin1(provider), member);
    });
  };
  route("/api/oauth/kakaocheck", "kakao", "idToken");
  route("/api/oauth/navercheck", "naver", "accessToken");
  route("/api/oauth/googlecheck", "google", "idToken");
  return true;
}

}  // namespace tixo::service
