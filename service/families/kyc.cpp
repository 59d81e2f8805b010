// The identity-check family: sessions, verification and the record link.

#include "families/kyc.h"

#include "families/accounts.h"
#include "families/callers.h"
#include "foundation/json_write.h"
#include "http/http_exchange.h"

#include <QDate>

namespace tixo::service {

namespace {

// Stores identity checks in three tables and takes a check from an opened session to an activated
// account. openSession writes the session, the gateway adds a certification for its merchant_uid,
// and verify joins the two into a record that belongs to no account yet. setUserCode later links
// that record to the signed-in caller and activates her pending account. The steps share nothing
// but the database rows, so each one looks up and checks again what the one before it left.
constexpr const char* kSchemaV1 = R"sql(
CREATE TABLE kyc_sessions (
  merchant_uid TEXT PRIMARY KEY,
  kind TEXT NOT NULL,
  userid TEXT NOT NULL,
  gv_token TEXT NOT NULL,
  created INTEGER NOT NULL,
  used INTEGER NOT NULL
);
CREATE TABLE kyc_certifications (
  imp_uid TEXT PRIMARY KEY,
  merchant_uid TEXT NOT NULL,
  success INTEGER NOT NULL,
  birth TEXT NOT NULL,
  created INTEGER NOT NULL
);
CREATE TABLE kyc_records (
  pk INTEGER PRIMARY KEY AUTOINCREMENT,
  kind TEXT NOT NULL,
  userid TEXT NOT NULL,
  age INTEGER NOT NULL,
  consents TEXT NOT NULL,
  usercode TEXT,
  created INTEGER NOT NULL
);
)sql";

// Session ids and tokens: long enough that they cannot be guessed.
constexpr int kMerchantUidLength = 20;
constexpr int kGuardianTokenLength = 32;

// Only a JSON true counts as consent: a missing key, 1 or the text "true" all read as false.
bool flagOf(const Json& body, const char* key) {
  const auto it = body.find(key);
  return it != body.end() && it->is_boolean() && it->get<bool>();
}

void start(server::HttpExchange& exchange, StateStore& store) {
  const std::optional<Json> body = accounts::jsonBody(exchange.request());
  if (!body || !body->is_object()) {
    accounts::respondError(exchange, 400, "invalid_body");
    return;
  }
  const kyc::Session session =
      kyc::openSession(store, QStringLiteral("self"), accounts::textOf(body->value("userId", Json())));
  respondJson(exchange, Json{{"merchantUid", session.merchantUid.toStdString()}});
}

void setUserCode(server::HttpExchange& exchange, StateStore& store) {
  const std::optional<Json> body = accounts::jsonBody(exchange.request());
  // The record key must be a JSON integer; the text "7" is refused, as get<qint64>() below expects
  // a number.
  if (!body || !body->is_object() || !body->contains("userid") || !(*body)["userid"].is_number_integer()) {
    accounts::respondError(exchange, 400, "invalid_body");
    return;
  }
  const qint64 pk = (*body)["userid"].get<qint64>();
  // A record is linked to the caller's own account ("usercode" names her or
  // nobody): a check somebody passed activates nobody else's account.
  const std::optional<qint64> usercode = accounts::codeOf(QString::number(callers::callerOf(exchange)));
  Statement record = store.prepare("SELECT usercode FROM kyc_records WHERE pk = ?1");
  record.bind(1, pk);
  Statement known = store.prepare("SELECT 1 FROM user_codes WHERE usercode = ?1");
  known.bind(1, usercode.value_or(0));
  // The order matters: record.next() also moves the query onto the row that isNull and text read
  // below, and neither query is stepped when the caller has no code.
  if (!usercode || !record.next() || !known.next()) {
    respondJson(exchange, Json{{"ok", false}, {"message", "unknown_record_or_user"}});
    return;
  }
  // A record belongs to one account for good.
  if (!record.isNull(0) && record.text(0) != QString::number(*usercode)) {
    // A NULL usercode means the record is still free. Once record 7 is linked to 42, caller 42 may
    // repeat the call and get ok again, while caller 43 is refused here.
    respondJson(exchange, Json{{"ok", false}, {"message", "record_linked_elsewhere"}});
    return;
  }
  // The link and both activations land together, so no record is linked while its account stays
  // pending. Every refusal above returns before BEGIN and leaves no transaction open.
  store.exec("BEGIN");
  Statement link = store.prepare("UPDATE kyc_records SET usercode = ?2 WHERE pk = ?1");
  link.bind(1, pk).bind(2, QString::number(*usercode));
  link.run();
  // The state condition limits activation to pending rows; an account in another state keeps it.
  // Matching no row is no error, so the answer is still ok.
  Statement account = store.prepare("UPDATE accounts SET state = 'N' WHERE usercode = ?1 AND state = 'P'");
  account.bind(1, *usercode);
  account.run();
  Statement social =
      store.prepare("UPDATE social_accounts SET state = 'N' WHERE usercode = ?1 AND state = 'P'");
  social.bind(1, *usercode);
  social.run();
  store.exec("COMMIT");
  respondJson(exchange, Json{{"ok", true}});
}

}  // namespace

namespace kyc {

Session openSession(StateStore& store, const QString& kind, const QString& userid) {
  Session session;
  session.merchantUid = QStringLiteral("mid_") + accounts::randomCode(kMerchantUidLength);
  session.kind = kind;
  // An empty user id is stored as "0", and verify copies that into the record.
  session.userid = userid.isEmpty() ? QStringLiteral("0") : userid;
  // Only a guardian session gets a token, and verify compares it for that kind alone.
  if (kind == QStringLiteral("guardian")) session.gvToken = accounts::randomCode(kGuardianTokenLength);
  Statement put = store.prepare(
      "INSERT INTO kyc_sessions (merchant_uid, kind, userid, gv_token, created, used) VALUES (?1, ?2, ?3, "
      "?4, ?5, 0)");
  put.bind(1, session.merchantUid)
      .bind(2, session.kind)
      .bind(3, session.userid)
      .bind(4, session.gvToken)
      .bind(5, accounts::nextStamp());
  put.run();
  return session;
}

std::optional<Session> findSession(StateStore& store, const QString& merchantUid) {
  Statement query = store.prepare(
      "SELECT merchant_uid, kind, userid, gv_token, used FROM kyc_sessions WHERE merchant_uid = ?1");
  query.bind(1, merchantUid);
  if (!query.next()) return std::nullopt;
  // The values fill Session by position, so the SELECT's columns must keep the order of the
  // struct's fields; swapping two text columns would still compile.
  return Session{query.text(0), query.text(1), query.text(2), query.text(3), query.integer(4) != 0};
}

std::optional<int> ageFromBirth(const QString& birth) {
  const QDate born = QDate::fromString(birth, QStringLiteral("yyyy-MM-dd"));
  const QDate today = QDate::currentDate();
  // A birth date of today passes and gives age 0.
  if (!born.isValid() || born > today) return std::nullopt;
  int age = today.year() - born.year();
  // Takes a year off while this year's birthday is still ahead: born 2010-06-15, the age on
  // 2024-06-14 is 14 - 1 = 13, and a day later 14. Someone born on 29 February turns a year older
  // on 1 March in common years.
  if (today.month() < born.month() || (today.month() == born.month() && today.day() < born.day())) --age;
  return age;
}

// Runs all checks before the first write, so a refused attempt leaves the session unused and the
// client can try again with it. The kind comes from the route, not from the body, so a guardian
// session sent to the self check is refused as unknown.
void verify(server::HttpExchange& exchange, StateStore& store, const QString& kind) {
  const std::optional<Json> body = accounts::jsonBody(exchange.request());
  if (!body || !body->is_object()) {
    accounts::respondError(exchange, 400, "invalid_body");
    return;
  }
  const bool guardian = kind == QStringLiteral("guardian");
  const auto refuse = [&exchange](const char* why) {
    respondJson(exchange, Json{{"ok", false}, {"message", why}});
  };
  const QString impUid = accounts::textOf(body->value("impUid", Json()));
  const QString merchantUid = accounts::textOf(body->value("merchantUid", Json()));
  const std::optional<Session> session = findSession(store, merchantUid);
  if (!session || session->kind != kind) return refuse("unknown_session");
  if (session->used) return refuse("session_used");
  if (guardian && accounts::textOf(body->value("gvToken", Json())) != session->gvToken) {
    return refuse("token_mismatch");
  }
  if (!flagOf(*body, "agreeService") || !flagOf(*body, "agreePrivacy")) return refuse("consent_required");
  Statement cert =
      store.prepare("SELECT merchant_uid, success, birth FROM kyc_certifications WHERE imp_uid = ?1");
  cert.bind(1, impUid);
  // The certification must name this very session: an imp_uid obtained for another merchant_uid is
  // refused, as is one stored with success 0.
  if (!cert.next() || cert.text(0) != merchantUid || cert.integer(1) == 0) return refuse("not_certified");
  const std::optional<int> age = ageFromBirth(cert.text(2));
  if (!age) return refuse("no_birth_date");

  // The two required consents can be written as true because the check above has refused anything
  // else; the optional ones keep what the body said.
  const Json consents{{"agreeService", true},
                      {"agreePrivacy", true},
                      {"agreeLocation", flagOf(*body, "agreeLocation")},
                      {"agreeMarketing", flagOf(*body, "agreeMarketing")},
                      {"agreePush", flagOf(*body, "agreePush")}};
  // Spending the session and writing its record are one transaction, so a session is not used up
  // without a record to show for it.
  store.exec("BEGIN");
  Statement used = store.prepare("UPDATE kyc_sessions SET used = 1 WHERE merchant_uid = ?1");
  used.bind(1, merchantUid);
  used.run();
  Statement put = store.prepare(
      "INSERT INTO kyc_records (kind, userid, age, consents, usercode, created) VALUES (?1, ?2, ?3, ?4, "
      "NULL, ?5)");
  put.bind(1, kind)
      .bind(2, session->userid)
      .bind(3, qint64(*age))
      .bind(4, QString::fromStdString(tixo::jsonText(consents)))
      .bind(5, accounts::nextStamp());
  put.run();
  // pk is the table's rowid, so this yields the new record's key. It must run before any other
  // insert on the same connection, which would replace the value.
  Statement last = store.prepare("SELECT last_insert_rowid()");
  const qint64 pk = last.next() ? last.integer(0) : 0;
  store.exec("COMMIT");
  // Only the self check hands out pk, the key that setUserCode expects as "userid".
  if (guardian) {
    respondJson(exchange, Json{{"ok", true}, {"guardian_age", *age}});
  } else {
    respondJson(exchange, Json{{"ok", true}, {"age", *age}, {"pk", pk}});
  }
}

}  // namespace kyc

bool registerKycFamily(ServiceContext& context, QString* error) {
  // The tables must exist before a route can reach them, so a failed migration registers nothing.
  if (!context.store.migrate("kyc", {kSchemaV1}, error)) return false;
  // The handlers keep this pointer, so the store must outlive the router's routes.
  StateStore* store = &context.store;
  context.router.add("POST", "/kyc/start",
                     [store](server::HttpExchange& exchange) { start(exchange, *store); });
  context.router.add("POST", "/kyc/verify", [store](server::HttpExchange& exchange) {
    kyc::verify(exchange, *store, QStringLiteral("self"));
  });
  context.router.add("POST", "/kyc/setusercode",
                     [store](server::HttpExchange& exchange) { setUserCode(exchange, *store); });
  kyc::registerGatewayRoutes(context);
  return true;
}

}  // namespace tixo::service
