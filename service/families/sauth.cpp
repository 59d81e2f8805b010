/*
 * Runs a login in which one device opens a request, a signed-in user approves it, and the first
 * device collects a fresh credential by polling. The shared state is two tables: request rows that
 * move from WAITING to APPROVED or CANCELLED, and credential rows found by digest. openRequest
 * must come first, since it hands out the id that later calls look up and the poll secret that
 * answerResult and cancelRequest demand. The password sign-in skips the request table but ends in
 * the same issuing function. ownerOf decides whether a credential still holds, and
 * registerSauthFamily prepares the tables before it binds the handlers to their paths.
 */
#include "families/sauth.h"

#include "families/accounts.h"
#include "families/school.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <optional>

namespace tixo::service {

namespace {

using school_wire::utf8;

// A request's usercode stays NULL until the approval fills it in. The digest is the primary key of
// sauth_credentials, so a presented credential is hashed and looked up directly, while the index
// on usercode serves revokeAll.
constexpr const char* kSchemaV1 = R"sql(
CREATE TABLE sauth_requests (
  request_id TEXT PRIMARY KEY,
  secret_digest TEXT NOT NULL,
  device TEXT NOT NULL,
  username TEXT NOT NULL,
  status TEXT NOT NULL,
  usercode INTEGER,
  released INTEGER NOT NULL DEFAULT 0,
  created_ms INTEGER NOT NULL
);
CREATE TABLE sauth_credentials (
  digest TEXT PRIMARY KEY,
  usercode INTEGER NOT NULL,
  issued_ms INTEGER NOT NULL
);
CREATE INDEX sauth_credentials_by_user ON sauth_credentials (usercode);
)sql";

// Each credential names the device it was issued to, and a revoked one keeps
// its row (with the time it was revoked) so that it answers "revoked", not
// "unknown", when it comes again.
constexpr const char* kSchemaV2 = R"sql(
ALTER TABLE sauth_credentials ADD COLUMN device TEXT NOT NULL DEFAULT '';
ALTER TABLE sauth_credentials ADD COLUMN revoked_ms INTEGER;
)sql";

// A request lives as long as the desktop shows it (180 s); after that the
// phone can no longer approve it. Tests shorten it through the environment.
constexpr qint64 kDefaultLifetimeMs = 180 * 1000;
constexpr char kLifetimeEnv[] = "TIXO_SAUTH_LIFETIME_MS";

// Random bytes behind ids, secrets and credentials: 128 bits for the request
// id (it is public), 256 bits for what proves a holder.
constexpr int kRequestIdBytes = 16;
constexpr int kSecretBytes = 32;

// Read by both answerResult and cancelRequest; the secret travels in a header, apart from the
// request id.
constexpr char kPollSecretHeader[] = "X-Sauth-Poll-Secret";

// These texts are both stored in the status column and sent to clients, so changing one would
// orphan existing rows as well as break the wire format.
const QString kWaiting = QStringLiteral("WAITING");
const QString kApproved = QStringLiteral("APPROVED");
const QString kCancelled = QStringLiteral("CANCELLED");
// Computed by effectiveStatus when a row is read; no statement here writes it to the table.
const QString kExpired = QStringLiteral("EXPIRED");

// Read anew on each check. An unset, unparsable, zero or negative value falls back to the default,
// so "0" or "-5" still gives 180000 ms.
qint64 lifetimeMs() {
  bool ok = false;
  const qint64 fromEnv = qEnvironmentVariable(kLifetimeEnv).toLongLong(&ok);
  return ok && fromEnv > 0 ? fromEnv : kDefaultLifetimeMs;
}

// The generator fills whole 32-bit words, so count must be a multiple of 4; the two sizes used, 16
// and 32, are. The array starts uninitialized because each byte is overwritten.
QByteArray randomBytes(int count) {
  QByteArray bytes(count, Qt::Uninitialized);
  QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                       reinterpret_cast<quint32*>(bytes.data() + count));
  return bytes;
}

// The URL-safe alphabet without padding lets the token stand in a header or JSON text unescaped.
// 32 bytes give 43 characters.
QString randomToken(int bytes) {
  return QString::fromLatin1(
      randomBytes(bytes).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Gives 64 lowercase hex characters. Stored rows are matched against this exact form, so another
// hash or encoding would make the credentials already issued unknown.
QString digestOf(const QString& secret) {
  return QString::fromLatin1(QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Both sides hashed first, so the comparison does not leak a prefix.
bool sameDigest(const QString& a, const QString& b) {
  if (a.size() != b.size()) return false;
  int diff = 0;
  // Differences are gathered over the full length instead of stopping at the first one, so the
  // time taken does not tell how many leading characters match.
  for (qsizetype i = 0; i < a.size(); ++i) diff |= a[i].unicode() ^ b[i].unicode();
  return diff == 0;
}

void refuse(server::HttpExchange& exchange, int status, const char* code) {
  respondJson(exchange, Json{{"error", code}}, status);
}

// A copy of one sauth_requests row as it was when read; later updates to the table do not show in
// it.
struct RequestRow {
  QString id;
  QString secretDigest;
  QString device;
  QString username;
  QString status;
  qint64 usercode = 0;
  bool released = false;
  qint64 createdMs = 0;

  // A waiting request past its lifetime reads as expired.
  QString effectiveStatus() const {
    // Only WAITING ages; an approval given in time stays APPROVED however late it is polled. With
    // the default lifetime, a request created at 1000 still waits at 181000 (difference 180000)
    // and reads as expired from 181001.
    if (status == kWaiting && school_wire::nowMs() - createdMs > lifetimeMs()) return kExpired;
    return status;
  }
};

std::optional<RequestRow> findRequest(StateStore& store, const QString& id) {
  // Callers pass an empty id when the body or query holds none, and so get the same "not found" as
  // for an unknown one.
  if (id.isEmpty()) return std::nullopt;
  // The column order here is the index order of the reads below; change both together.
  Statement query = store.prepare(
      "SELECT request_id, secret_digest, device, username, status, usercode, released, created_ms "
      "FROM sauth_requests WHERE request_id = ?1");
  query.bind(1, id);
  if (!query.next()) return std::nullopt;
  RequestRow row;
  row.id = query.text(0);
  row.secretDigest = query.text(1);
  row.device = query.text(2);
  row.username = query.text(3);
  row.status = query.text(4);
  // NULL, meaning not approved yet, becomes 0, which issueCredential refuses as a user.
  row.usercode = query.isNull(5) ? 0 : query.integer(5);
  row.released = query.integer(6) != 0;
  row.createdMs = query.integer(7);
  return row;
}

QString requestIdOf(const server::HttpExchange& exchange) {
  return exchange.request().queryItems().queryItemValue(QStringLiteral("request_id"), QUrl::FullyDecoded);
}

// The returned text is the only copy of the credential, because the row holds just its digest. An
// empty result means a usercode of 0 or less, or a failed insert.
QString issueCredential(StateStore& store, qint64 usercode, const QString& device = {}) {
  if (usercode <= 0) return QString();
  const QString credential = randomToken(kSecretBytes);
  Statement put = store.prepare(
      "INSERT INTO sauth_credentials (digest, usercode, issued_ms, device) VALUES (?1, ?2, ?3, ?4)");
  // The device label comes from the client, so it is cut to 200 characters before it is stored.
  put.bind(1, digestOf(credential)).bind(2, usercode).bind(3, school_wire::nowMs()).bind(4, device.left(200));
  return put.run() ? credential : QString();
}

bool credentialProves(StateStore& store, const QString& credential, qint64 usercode) {
  // Both conditions count: a live credential of another user proves nothing for this one, nor does
  // a revoked one of her own.
  const sauth::CredentialOwner owner = sauth::ownerOf(store, credential);
  return owner.live() && owner.usercode == usercode;
}

// The device a sign-in names for its credential (a label, never trusted).
QString deviceOf(const Json& body) {
  if (!body.is_object()) return QString();
  // Runs of whitespace, line breaks included, shrink to single blanks, which keeps the label on
  // one line.
  return school_wire::text(body, "device").simplified();
}

// Overwrites whatever status the row has, so the caller must first decide that the change is
// allowed.
void setStatus(StateStore& store, const QString& id, const QString& status) {
  Statement update = store.prepare("UPDATE sauth_requests SET status = ?2 WHERE request_id = ?1");
  update.bind(1, id).bind(2, status);
  update.run();
}

// --- routes ---

void openRequest(server::HttpExchange& exchange, StateStore& store) {
  const Json body = school_wire::jsonBody(exchange.request());
  if (!body.is_object()) {
    refuse(exchange, 400, "INVALID_REQUEST");
    return;
  }
  // Missing or malformed desktop_info does not stop the login; the labels are then read from an
  // empty object.
  const Json info = body.contains("desktop_info") && body["desktop_info"].is_object() ? body["desktop_info"]
                                                                                      : Json::object();
  // Hex keeps the id usable as a path segment and a query value without escaping: 16 bytes become
  // 32 characters.
  const QString id = QString::fromLatin1(randomBytes(kRequestIdBytes).toHex());
  const QString secret = randomToken(kSecretBytes);
  Statement put = store.prepare(
      "INSERT INTO sauth_requests (request_id, secret_digest, device, username, status, created_ms) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  // usercode and released are left out on purpose: they start as NULL and 0, the state of a
  // request nobody has approved or collected.
  put.bind(1, id)
      .bind(2, digestOf(secret))
      .bind(3, school_wire::text(info, "device"))
      .bind(4, school_wire::text(info, "username"))
      .bind(5, kWaiting)
      .bind(6, school_wire::nowMs());
  if (!put.run()) {
    refuse(exchange, 500, "NOT_STORED");
    return;
  }
  // The phone's scanner opens the approval page for a text holding "login"
  // and takes the last path segment as the request id.
  QByteArray host = exchange.request().header("Host");
  if (host.isEmpty()) host = "127.0.0.1";
  // The two-argument arg() fills both places in one pass, so a percent sign inside the host is not
  // mistaken for a place marker.
  const QString qrUrl = QStringLiteral("https://%1/sauth/login/%2").arg(QString::fromLatin1(host), id);
  respondJson(exchange,
              Json{{"request_id", utf8(id)}, {"qr_url", utf8(qrUrl)}, {"poll_secret", utf8(secret)}});
}

void answerResult(server::HttpExchange& exchange, StateStore& store) {
  const std::optional<RequestRow> row = findRequest(store, requestIdOf(exchange));
  if (!row) {
    refuse(exchange, 400, "INVALID_ID");
    return;
  }
  const QString presented = QString::fromUtf8(exchange.request().header(kPollSecretHeader));
  // The stored value is a digest, so the presented secret is hashed before comparing. This check
  // comes before any status is given out.
  if (presented.isEmpty() || !sameDigest(digestOf(presented), row->secretDigest)) {
    refuse(exchange, 403, "INVALID_SECRET");
    return;
  }
  const QString status = row->effectiveStatus();
  // Once the credential has been handed over, further polls still read APPROVED but carry neither
  // user_id nor credential.
  if (status != kApproved || row->released) {
    respondJson(exchange, Json{{"status", utf8(status)}});
    return;
  }
  // Released once: mark first, so two polls that overlap cannot both take it.
  Statement release =
      store.prepare("UPDATE sauth_requests SET released = 1 WHERE request_id = ?1 AND released = 0");
  release.bind(1, row->id);
  if (!release.run()) {
    refuse(exchange, 500, "NOT_STORED");
    return;
  }
  // The credential is made at pickup, not at approval, so its clear value never has to wait in the
  // database. It carries the device label given when the request was opened.
  const QString credential = sauth::issueLoginCredential(store, row->usercode, row->device);
  respondJson(exchange, Json{{"status", utf8(status)},
                             {"user_id", std::to_string(row->usercode)},
                             {"credential", utf8(credential)}});
}

void cancelRequest(server::HttpExchange& exchange, StateStore& store) {
  const Json body = school_wire::jsonBody(exchange.request());
  // A body that is no object yields an empty id, which findRequest turns down, so it ends as
  // INVALID_ID too.
  const std::optional<RequestRow> row =
      findRequest(store, body.is_object() ? school_wire::text(body, "request_id") : QString());
  if (!row) {
    refuse(exchange, 400, "INVALID_ID");
    return;
  }
  // Only the desktop that opened the request ends it: the id is in the QR
  // code for anyone near the screen to read, the poll secret is not.
  const QString presented = QString::fromUtf8(exchange.request().header(kPollSecretHeader));
  if (presented.isEmpty() || !sameDigest(digestOf(presented), row->secretDigest)) {
    refuse(exchange, 403, "INVALID_SECRET");
    return;
  }
  // An approval the desktop never collected dies with the request.
  const bool open = row->status == kWaiting || (row->status == kApproved && !row->released);
  // The decision rests on the stored status, not the effective one, so a request past its lifetime
  // but still stored as WAITING is also turned into CANCELLED.
  if (open) setStatus(store, row->id, kCancelled);
  // Cancelling again, or after the credential was collected, is no error: the row stays as it is
  // and ok is false.
  respondJson(exchange, Json{{"ok", open}});
}

void answerStatus(server::HttpExchange& exchange, StateStore& store) {
  const std::optional<RequestRow> row = findRequest(store, requestIdOf(exchange));
  if (!row) {
    refuse(exchange, 400, "INVALID_ID");
    return;
  }
  // No poll secret is asked for here, so this answer must stay limited to the status and the
  // labels; the approved user belongs in answerResult alone.
  respondJson(exchange,
              Json{{"status", utf8(row->effectiveStatus())},
                   {"desktop_info", Json{{"device", utf8(row->device)}, {"username", utf8(row->username)}}}});
}

void approveRequest(server::HttpExchange& exchange, StateStore& store) {
  const Json body = school_wire::jsonBody(exchange.request());
  if (!body.is_object()) {
    refuse(exchange, 400, "INVALID_ID");
    return;
  }
  const std::optional<RequestRow> row = findRequest(store, school_wire::text(body, "request_id"));
  if (!row) {
    refuse(exchange, 400, "INVALID_ID");
    return;
  }
  // The approving phone is the credential's user; a credential in the body
  // (as older phones send it) must be one of hers too.
  const std::optional<qint64> usercode = accounts::codeOf(accounts::textOf(body.value("usercode", Json())));
  const QString inBody = school_wire::text(body, "credential");
  // The usercode in the body must parse and equal the authenticated caller, so nobody can approve
  // in another user's name. A missing credential in the body is accepted; one that is present must
  // be live and hers.
  if (!usercode || *usercode != exchange.request().caller ||
      (!inBody.isEmpty() && !credentialProves(store, inBody, *usercode))) {
    refuse(exchange, 403, "INVALID_CREDENTIAL");
    return;
  }
  // The effective status is used so that a request still stored as WAITING but past its lifetime
  // is refused. After the three refusals below only WAITING is left.
  const QString status = row->effectiveStatus();
  if (status == kApproved) {
    refuse(exchange, 400, "ALREADY_APPROVED");
    return;
  }
  if (status == kCancelled) {
    refuse(exchange, 400, "ALREADY_CANCELLED");
    return;
  }
  if (status == kExpired) {
    refuse(exchange, 400, "EXPIRED");
    return;
  }
  // Status and usercode are set in one statement, so a row approved here also names the user whose
  // credential answerResult will issue.
  Statement approve = store.prepare(
      "UPDATE sauth_requests SET status = ?2, usercode = ?3 WHERE request_id = ?1 AND status = ?4");
  approve.bind(1, row->id).bind(2, kApproved).bind(3, *usercode).bind(4, kWaiting);
  if (!approve.run()) {
    refuse(exchange, 500, "NOT_STORED");
    return;
  }
  respondJson(exchange, Json{{"ok", true}});
}

void issueAccountCredential(server::HttpExchange& exchange, StateStore& store) {
  const Json body = school_wire::jsonBody(exchange.request());
  // The address is trimmed, but the password is passed on untouched, since blanks may be part of
  // it.
  const QString email = body.is_object() ? school_wire::text(body, "email").trimmed() : QString();
  const QString pass = body.is_object() ? school_wire::text(body, "pass") : QString();
  qint64 usercode = 0;
  accounts::PasswordDigest stored;
  {
    // Accounts in state 'Y' are deleted ones and are left out. The salt and digest are read as hex
    // text and turned back into bytes below.
    Statement query = store.prepare(
        "SELECT usercode, hex(salt), hex(digest), iterations FROM accounts WHERE email = ?1 AND state <> "
        "'Y'");
    query.bind(1, email);
    if (query.next()) {
      usercode = query.integer(0);
      stored.salt = QByteArray::fromHex(query.text(1).toLatin1());
      stored.digest = QByteArray::fromHex(query.text(2).toLatin1());
      stored.iterations = int(query.integer(3));
    }
  }
  // An address without an account gets the same status and code as a wrong password, so this
  // refusal does not tell the two apart.
  if (usercode <= 0) {
    refuse(exchange, 403, "INVALID_CREDENTIAL");
    return;
  }
  switch (accounts::checkAccountPassword(usercode, pass, stored)) {
    // Kept apart from a wrong password so that the client can tell the user to wait instead of
    // retyping.
    case accounts::PasswordCheck::TooSoon:
      refuse(exchange, 429, "TOO_MANY_TRIES");
      return;
    case accounts::PasswordCheck::Wrong:
      refuse(exchange, 403, "INVALID_CREDENTIAL");
      return;
    case accounts::PasswordCheck::Right:
      break;
  }
  const QString credential = sauth::issueLoginCredential(store, usercode, deviceOf(body));
  if (credential.isEmpty()) {
    refuse(exchange, 500, "NOT_STORED");
    return;
  }
  respondJson(exchange, Json{{"usercode", std::to_string(usercode)}, {"credential", utf8(credential)}});
}

void revokeCredential(server::HttpExchange& exchange, StateStore& store) {
  // The credential to end is the one the request itself presents, so a logout can end only the
  // session it comes from.
  const QString credential = sauth::bearerOf(exchange.request());
  respondJson(exchange, Json{{"ok", sauth::revoke(store, credential)}});
}

}  // namespace

QString sauth::issueLoginCredential(StateStore& store, qint64 usercode, const QString& device) {
  return issueCredential(store, usercode, device);
}

QString sauth::bearerOf(const server::HttpRequest& request) {
  return credentialOfAuthorization(request.header("Authorization"));
}

QString sauth::credentialOfAuthorization(const QByteArray& header) {
  const QByteArray value = header.trimmed();
  constexpr QByteArrayView kScheme = "Bearer ";
  // The length test comes first because first() needs at least 7 bytes. "bearer abc" has 10 and
  // yields "abc"; a bare "Bearer " is trimmed to 6 and yields the empty text.
  if (value.size() <= kScheme.size() ||
      QByteArrayView(value).first(kScheme.size()).compare(kScheme, Qt::CaseInsensitive) != 0)
    return QString();
  return QString::fromLatin1(value.mid(kScheme.size()).trimmed());
}

sauth::CredentialOwner sauth::ownerOf(StateStore& store, const QString& credential) {
  // No credential at all is told apart from one that matches no row, so that a refusal can name
  // the reason.
  if (credential.isEmpty()) return {CredentialState::missing, 0};
  Statement query = store.prepare("SELECT usercode, revoked_ms FROM sauth_credentials WHERE digest = ?1");
  query.bind(1, digestOf(credential));
  if (!query.next()) return {CredentialState::unknown, 0};
  const qint64 usercode = query.integer(0);
  // Checked before the account, so a revoked credential of a deleted account reads as revoked.
  if (!query.isNull(1)) return {CredentialState::revoked, usercode};
  // A deleted account's credentials prove nothing any more.
  Statement account = store.prepare("SELECT state FROM accounts WHERE usercode = ?1");
  account.bind(1, usercode);
  // The account is looked up on each call, so deleting it ends its credentials at once, without
  // touching their rows.
  if (account.next() && account.text(0) == QStringLiteral("Y")) return {CredentialState::deleted, usercode};
  return {CredentialState::live, usercode};
}

bool sauth::revoke(StateStore& store, const QString& credential) {
  if (credential.isEmpty()) return false;
  // The revoked_ms IS NULL condition keeps the time of the first revocation when the same
  // credential comes again.
  Statement update =
      store.prepare("UPDATE sauth_credentials SET revoked_ms = ?2 WHERE digest = ?1 AND revoked_ms IS NULL");
  update.bind(1, digestOf(credential)).bind(2, school_wire::nowMs());
  // An update that matches no row is still a successful statement, so the count of changed rows is
  // what tells a real revocation from an unknown or already ended credential.
  return update.run() && store.changes() > 0;
}

// Ends the user's credentials on all devices; those revoked earlier keep their time.
void sauth::revokeAll(StateStore& store, qint64 usercode) {
  Statement update = store.prepare(
      "UPDATE sauth_credentials SET revoked_ms = ?2 WHERE usercode = ?1 AND revoked_ms IS NULL");
  update.bind(1, usercode).bind(2, school_wire::nowMs());
  update.run();
}

const char* sauth::stateName(CredentialState state) {
  switch (state) {
    case CredentialState::live:
      return "live";
    case CredentialState::missing:
      return "missing";
    case CredentialState::unknown:
      return "unknown";
    case CredentialState::revoked:
      return "revoked";
    case CredentialState::deleted:
      return "deleted";
  }
  // Reached only by a value outside the enum. The switch has no default, so compilers can warn
  // when a new state is left without a name.
  return "unknown";
}

bool registerSauthFamily(ServiceContext& context, QString* error) {
  // The order matters: the second step alters a table that the first creates. No route is added
  // when the migration fails.
  if (!context.store.migrate("sauth", {kSchemaV1, kSchemaV2}, error)) return false;
  StateStore* store = &context.store;
  const auto route = [&](const char* method, const char* path,
                         void (*handler)(server::HttpExchange&, StateStore&)) {
    // The store pointer and handler are captured by value because the router calls this after
    // registration has returned; the context's store must outlive the routes.
    context.router.add(method, path,
                       [store, handler](server::HttpExchange& exchange) { handler(exchange, *store); });
  };
  route("POST", "/api/sauth/request", openRequest);
  route("GET", "/api/sauth/result", answerResult);
  route("POST", "/api/sauth/cancel", cancelRequest);
  route("GET", "/api/sauth/status", answerStatus);
  route("POST", "/api/sauth/approve", approveRequest);
  route("POST", "/api/sauth/credential", issueAccountCredential);
  route("POST", "/api/sauth/revoke", revokeCredential);
  return true;
}

}  // namespace tixo::service
