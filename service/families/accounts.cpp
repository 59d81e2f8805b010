// The accounts family's schema and its account routes: sign-in, sign-up,
// password reset, deletion and the mail codes.

#include "families/accounts.h"

#include "families/callers.h"
#include "families/sauth.h"
#include "http/http_exchange.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace tixo::service {

namespace {

constexpr const char* kSchemaV1 = R"sql(
CREATE TABLE user_codes (
  usercode INTEGER PRIMARY KEY AUTOINCREMENT,
  kind TEXT NOT NULL
);
INSERT INTO user_codes (usercode, kind) VALUES (1, 'support');
CREATE TABLE accounts (
  usercode INTEGER PRIMARY KEY,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  salt BLOB NOT NULL,
  digest BLOB NOT NULL,
  iterations INTEGER NOT NULL,
  provider TEXT NOT NULL,
  state TEXT NOT NULL,
  inserttime TEXT NOT NULL
);
CREATE TABLE members (
  groupcode INTEGER NOT NULL,
  usercode INTEGER NOT NULL,
  data TEXT NOT NULL,
  del_yn TEXT NOT NULL,
  istemp INTEGER NOT NULL,
  modifystamp INTEGER NOT NULL,
  PRIMARY KEY (groupcode, usercode)
);
CREATE INDEX members_by_user ON members (usercode);
CREATE TABLE user_blocks (
  groupcode INTEGER NOT NULL,
  usercode INTEGER NOT NULL,
  othercode INTEGER NOT NULL,
  PRIMARY KEY (groupcode, usercode, othercode)
);
CREATE TABLE user_relations (
  groupcode INTEGER NOT NULL,
  usercode INTEGER NOT NULL,
  othercode INTEGER NOT NULL,
  PRIMARY KEY (groupcode, usercode, othercode)
);
CREATE TABLE mail_codes (
  receiver TEXT NOT NULL COLLATE NOCASE,
  purpose TEXT NOT NULL,
  code TEXT NOT NULL,
  created INTEGER NOT NULL,
  wrongtries INTEGER NOT NULL,
  PRIMARY KEY (receiver, purpose)
);
)sql";

// A mailed code is typed within minutes; an older one is dead.
constexpr qint64 kMailCodeLifetimeMs = 30 * 60 * 1000;
// Wrong tries after which a code dies, so that guessing 7 characters is hopeless.
constexpr qint64 kMailCodeMaxWrongTries = 5;
// The sign-up page expects codes of exactly this length.
constexpr int kMailCodeLength = 7;

const QString kSignup = QStringLiteral("signup");
const QString kReset = QStringLiteral("reset");

// The addresses the sign-up page accepts, roughly: something@domain.tld.
bool plausibleAddress(const QString& address) {
  static const QRegularExpression pattern(QStringLiteral("^[^@\\s]{1,64}@[^@\\s]+\\.[^@\\s]+$"));
  return address.size() <= 254 && pattern.match(address).hasMatch();
}

// The answer entries of the sign-up, reset and deletion calls.
Json resultEntry(const char* resultcode, const QString& email, const char* message) {
  return Json::array(
      {Json{{"resultcode", resultcode}, {"email", email.toStdString()}, {"message", message}}});
}

// The answer entries of the mail calls; they never carry the code.
Json registrationEntry(bool result, const QString& mail, const char* authkey) {
  return Json::array({Json{{"result", result}, {"mail", mail.toStdString()}, {"authkey", authkey}}});
}

struct AccountRow {
  qint64 usercode = 0;
  accounts::PasswordDigest digest;
  QString state;
  QString email;
};

std::optional<AccountRow> liveAccountByEmail(StateStore& store, const QString& email) {
  Statement query =
      store.prepare("SELECT usercode, state, email FROM accounts WHERE email = ?1 AND state <> 'Y'");
  query.bind(1, email.trimmed());
  if (!query.next()) return std::nullopt;
  AccountRow row;
  row.usercode = query.integer(0);
  row.state = query.text(1);
  row.email = query.text(2);
  return row;
}

// Reads the two BLOB columns through a statement of their own: text() would
// cut them at a zero byte.
bool readDigest(StateStore& store, AccountRow& row) {
  Statement query =
      store.prepare("SELECT hex(salt), hex(digest), iterations FROM accounts WHERE usercode = ?1");
  query.bind(1, row.usercode);
  if (!query.next()) return false;
  row.digest.salt = QByteArray::fromHex(query.text(0).toLatin1());
  row.digest.digest = QByteArray::fromHex(query.text(1).toLatin1());
  row.digest.iterations = int(query.integer(2));
  return true;
}

// Makes a new code for the address, replacing any earlier one.
QString issueMailCode(StateStore& store, const QString& receiver, const QString& purpose) {
  const QString code = accounts::randomCode(kMailCodeLength);
  Statement put = store.prepare(
      "INSERT OR REPLACE INTO mail_codes (receiver, purpose, code, created, wrongtries) VALUES (?1, ?2, ?3, "
      "?4, 0)");
  put.bind(1, receiver.trimmed()).bind(2, purpose).bind(3, code).bind(4, accounts::nextStamp());
  put.run();
  return code;
}

// True when `typed` is the live code of the address; a wrong try counts
// toward the code's death. `consume` removes a matching code.
bool checkMailCode(StateStore& store, const QString& receiver, const QString& purpose, const QString& typed,
                   bool consume) {
  Statement query =
      store.prepare("SELECT code, created, wrongtries FROM mail_codes WHERE receiver = ?1 AND purpose = ?2");
  query.bind(1, receiver.trimmed()).bind(2, purpose);
  if (!query.next()) return false;
  const QString code = query.text(0);
  const bool alive = accounts::nextStamp() - query.integer(1) <= kMailCodeLifetimeMs &&
                     query.integer(2) < kMailCodeMaxWrongTries;
  const bool matches = alive && typed.trimmed().compare(code, Qt::CaseInsensitive) == 0;
  if (!matches) {
    Statement wrong = store.prepare(
        "UPDATE mail_codes SET wrongtries = wrongtries + 1 WHERE receiver = ?1 AND purpose = ?2");
    wrong.bind(1, receiver.trimmed()).bind(2, purpose);
    wrong.run();
    return false;
  }
  if (consume) {
    Statement drop = store.prepare("DELETE FROM mail_codes WHERE receiver = ?1 AND purpose = ?2");
    drop.bind(1, receiver.trimmed()).bind(2, purpose);
    drop.run();
  }
  return true;
}

// The account-level record of a user (group "0"): the name and pictures of
// the first group the user belongs to.
Json accountRecord(StateStore& store, const AccountRow& account, const char* resultcode) {
  const QList<qint64> groups = accounts::groupsOfUser(store, account.usercode);
  std::optional<Json> record;
  if (!groups.isEmpty()) record = accounts::memberRecord(store, groups.first(), account.usercode, true);
  Json r = record ? *record : Json::object();
  if (!record) {
    r["usercode"] = std::to_string(account.usercode);
    r["username"] = "";
    r["del_yn"] = "N";
  }
  r["resultcode"] = resultcode;
  r["message"] = "";
  r["groupcode"] = "0";
  r["provider"] = "email";
  r["email"] = account.email.toStdString();
  r["haspassword"] = 1;
  if (account.state == QStringLiteral("P")) r["del_yn"] = "P";
  return r;
}

Json failedLogin(const char* resultcode, const char* message) {
  return Json::array({Json{{"resultcode", resultcode}, {"usercode", "0"}, {"message", message}}});
}

void loginUser(server::HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  std::optional<AccountRow> account = liveAccountByEmail(store, f.value(QStringLiteral("email")));
  if (!account || !readDigest(store, *account)) {
    respondJson(exchange, failedLogin("1", "not_registered"));
    return;
  }
  qint64 waitMs = 0;
  switch (accounts::checkAccountPassword(account->usercode, f.value(QStringLiteral("pass")), account->digest,
                                         &waitMs)) {
    case accounts::PasswordCheck::TooSoon: {
      server::HttpResponse refused = server::HttpResponse::json(R"({"error": "too_many_tries"})", 429);
      refused.headers.append({"Retry-After", QByteArray::number((waitMs + 999) / 1000)});
      exchange.respond(std::move(refused));
      return;
    }
    case accounts::PasswordCheck::Wrong:
      respondJson(exchange, failedLogin("2", "password_mismatch"));
      return;
    case accounts::PasswordCheck::Right:
      break;
  }
  respondJson(exchange, Json::array({accountRecord(store, *account, "0")}));
}

void regUser(server::HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  const QString email = f.value(QStringLiteral("email")).trimmed();
  const QString pass = f.value(QStringLiteral("pass"));
  if (!plausibleAddress(email) || pass.isEmpty()) {
    accounts::respondError(exchange, 400, "invalid_account_fields");
    return;
  }
  if (liveAccountByEmail(store, email)) {
    respondJson(exchange, resultEntry("1", email, "already_registered"));
    return;
  }
  if (!checkMailCode(store, email, kSignup, f.value(QStringLiteral("mailcode")), true)) {
    accounts::respondError(exchange, 403, "mail_code_not_confirmed");
    return;
  }
  // A signed-in member without an account (joined by invite code) keeps
  // their user code; a visitor gets a new one. The code kept is the
  // caller's own: naming somebody else's code takes nothing over.
  qint64 usercode = accounts::codeOf(f.value(QStringLiteral("usercode"))).value_or(0);
  if (usercode != callers::callerOf(exchange)) usercode = 0;
  if (usercode > 0) {
    Statement owned = store.prepare("SELECT 1 FROM accounts WHERE usercode = ?1 AND state <> 'Y'");
    owned.bind(1, usercode);
    Statement known = store.prepare("SELECT 1 FROM user_codes WHERE usercode = ?1");
    known.bind(1, usercode);
    if (owned.next() || !known.next() || usercode == accounts::kSupportUserCode) usercode = 0;
  }
  const std::optional<qint64> created = accounts::createAccount(store, email, pass, usercode);
  if (!created) {
    respondJson(exchange, resultEntry("1", email, "already_registered"));
    return;
  }
  respondJson(exchange, resultEntry("0", email, "registered"));
}

void passReset(server::HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  const QString email = f.value(QStringLiteral("email")).trimmed();
  const QString pass = f.value(QStringLiteral("pass"));
  const std::optional<AccountRow> account = liveAccountByEmail(store, email);
  if (!account || pass.isEmpty()) {
    respondJson(exchange, resultEntry("1", email, "not_registered"));
    return;
  }
  if (!checkMailCode(store, email, kReset, f.value(QStringLiteral("mailcode")), true)) {
    accounts::respondError(exchange, 403, "mail_code_not_confirmed");
    return;
  }
  const accounts::PasswordDigest digest = accounts::digestPassword(pass);
  Statement update =
      store.prepare("UPDATE accounts SET salt = ?2, digest = ?3, iterations = ?4 WHERE usercode = ?1");
  update.bind(1, account->usercode)
      .bind(2, digest.salt)
      .bind(3, digest.digest)
      .bind(4, qint64(digest.iterations));
  if (!update.run()) {
    accounts::respondError(exchange, 500, "store_failed");
    return;
  }
  respondJson(exchange, resultEntry("0", email, "password_changed"));
}

// An account is deleted by its own user (the caller; "usercode" names her
// or nobody), and every login credential of hers ends with it.
void delUser(server::HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  const QString email = f.value(QStringLiteral("email")).trimmed();
  const std::optional<AccountRow> account = liveAccountByEmail(store, email);
  const qint64 usercode = callers::callerOf(exchange);
  if (!account || usercode <= 0 || account->usercode != usercode) {
    respondJson(exchange, resultEntry("1", email, "not_registered"));
    return;
  }
  store.exec("BEGIN");
  Statement drop = store.prepare("UPDATE accounts SET state = 'Y' WHERE usercode = ?1");
  drop.bind(1, usercode);
  drop.run();
  Statement leave = store.prepare("UPDATE members SET del_yn = 'Y', modifystamp = ?2 WHERE usercode = ?1");
  leave.bind(1, usercode).bind(2, accounts::nextStamp());
  leave.run();
  if (!store.exec("COMMIT")) {
    store.exec("ROLLBACK");
    accounts::respondError(exchange, 500, "store_failed");
    return;
  }
  sauth::revokeAll(store, usercode);
  respondJson(exchange, resultEntry("0", email, "deleted"));
}

void sendMail(server::HttpExchange& exchange, StateStore& store) {
  const QString receiver = exchange.request().form().value(QStringLiteral("receiver")).trimmed();
  if (!plausibleAddress(receiver)) {
    respondJson(exchange, registrationEntry(false, receiver, "0"));
    return;
  }
  issueMailCode(store, receiver, kSignup);
  respondJson(exchange, registrationEntry(true, receiver, "1"));
}

void sendMailCheck(server::HttpExchange& exchange, StateStore& store) {
  const QString receiver = exchange.request().form().value(QStringLiteral("receiver")).trimmed();
  if (!liveAccountByEmail(store, receiver)) {
    respondJson(exchange, registrationEntry(false, receiver, "0"));
    return;
  }
  issueMailCode(store, receiver, kReset);
  respondJson(exchange, registrationEntry(true, receiver, "1"));
}

// Confirms a typed code for an address (sign-up or reset) without using it up.
void checkMailCodeRoute(server::HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  const QString receiver = f.value(QStringLiteral("receiver")).trimmed();
  const QString typed = f.value(QStringLiteral("mailcode"));
  const QString purpose = liveAccountByEmail(store, receiver) ? kReset : kSignup;
  const bool ok = checkMailCode(store, receiver, purpose, typed, false);
  respondJson(exchange, registrationEntry(ok, receiver, ok ? "1" : "0"));
}

}  // namespace

namespace accounts {
namespace {

// Wrong passwords per account: the first few are answered at once; after
// them each further try waits for a delay that doubles with every wrong one
// (a try within the delay is refused unchecked), so guessing an account's
// password takes years instead of minutes. A right password clears it.
class PasswordTries {
 public:
  static constexpr int kFreeTries = 3;
  static constexpr qint64 kMaxDelayMs = 15 * 60 * 1000;
  // Wrong tries this long ago are forgotten.
  static constexpr qint64 kForgetAfterMs = 60 * 60 * 1000;

  void setFirstDelay(qint64 ms) { firstDelayMs_ = ms; }

  // Milliseconds the account must still wait before a password is checked.
  qint64 waitFor(qint64 usercode, qint64 now) {
    const auto it = tries_.find(usercode);
    if (it == tries_.end()) return 0;
    if (now - it->lastMs > kForgetAfterMs) {
      tries_.erase(it);
      return 0;
    }
    return std::max<qint64>(0, it->notBeforeMs - now);
  }
  void wrong(qint64 usercode, qint64 now) {
    Tries& t = tries_[usercode];
    ++t.count;
    t.lastMs = now;
    if (t.count >= kFreeTries) {
      const int doublings = std::min(t.count - kFreeTries, 20);
      t.notBeforeMs = now + std::min(kMaxDelayMs, firstDelayMs_ << doublings);
    }
  }
  void right(qint64 usercode) { tries_.remove(usercode); }

 private:
  struct Tries {
    int count = 0;
    qint64 lastMs = 0;
    qint64 notBeforeMs = 0;
  };
  QHash<qint64, Tries> tries_;
  qint64 firstDelayMs_ = 1000;
};

PasswordTries& passwordTries() {
  static PasswordTries tries;
  return tries;
}

}  // namespace

void setPasswordRetryDelay(qint64 firstDelayMs) { passwordTries().setFirstDelay(firstDelayMs); }

PasswordCheck checkAccountPassword(qint64 usercode, const QString& password, const PasswordDigest& stored,
                                   qint64* waitMs) {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (const qint64 wait = passwordTries().waitFor(usercode, now); wait > 0) {
    if (waitMs) *waitMs = wait;
    return PasswordCheck::TooSoon;
  }
  if (!passwordMatches(password, stored)) {
    passwordTries().wrong(usercode, now);
    return PasswordCheck::Wrong;
  }
  passwordTries().right(usercode);
  return PasswordCheck::Right;
}

}  // namespace accounts

bool registerAccountsFamily(ServiceContext& context, QString* error) {
  if (!context.store.migrate("accounts", {kSchemaV1}, error)) return false;
  accounts::setPasswordRetryDelay(context.options.loginRetryDelayMs);
  StateStore* store = &context.store;
  const auto route = [&context, store](const char* path,
                                       void (*handler)(server::HttpExchange&, StateStore&)) {
    context.router.add("POST", QByteArray("/") + path,
                       [store, handler](server::HttpExchange& exchange) { handler(exchange, *store); });
  };
  route("loginuser", loginUser);
  route("reguser", regUser);
  route("passreset", passReset);
  route("deluser", delUser);
  route("sendmail", sendMail);
  route("sendmailck", sendMailCheck);
  route("ckmailcode", checkMailCodeRoute);
  accounts::registerMemberRoutes(context);
  return true;
}

}  // namespace tixo::service
