// The accounts family's helpers: request reading, stamps, password digests,
// codes, and the account and member rows.

#include "families/accounts.h"

#include "foundation/json_write.h"
#include "http/gzip.h"
#include "http/http_exchange.h"
#include "wire/bounded_json.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QTimeZone>

#include <algorithm>

namespace tixo::service::accounts {

namespace {

// PBKDF2-SHA256 work factor for new digests; stored per row, so raising it
// later leaves old rows readable.
constexpr int kPasswordIterations = 60000;
constexpr int kSaltBytes = 16;
constexpr int kDigestBytes = 32;
// Codes people type: upper-case letters and digits without 0/O and 1/I.
constexpr char kCodeAlphabet[] = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";

}  // namespace

const QStringList kMemberDataKeys = {
    QStringLiteral("username"),       QStringLiteral("userdesc"),      QStringLiteral("usergrade"),
    QStringLiteral("userclass"),      QStringLiteral("usernumber"),    QStringLiteral("userimage"),
    QStringLiteral("userimagebg"),    QStringLiteral("usertype"),      QStringLiteral("userdept"),
    QStringLiteral("userduty"),       QStringLiteral("subject"),       QStringLiteral("isnew"),
    QStringLiteral("userclassold"),   QStringLiteral("usernumberold"), QStringLiteral("userroomour"),
    QStringLiteral("userinserttime"),
};

// --- request and answer helpers ---

std::optional<Json> jsonBody(const server::HttpRequest& request) { return wire::body(request); }

void respondGzipJson(server::HttpExchange& exchange, const Json& value, int status) {
  const std::string text = tixo::jsonText(value);
  server::HttpResponse response = server::HttpResponse::json(QByteArray(), status);
  response.headers.append({"Content-Encoding", "gzip"});
  response.body = server::gzipCompress(QByteArray::fromStdString(text));
  exchange.respond(std::move(response));
}

void respondError(server::HttpExchange& exchange, int status, const char* what) {
  respondJson(exchange, Json{{"error", what}}, status);
}

std::optional<qint64> codeOf(const QString& text) {
  bool ok = false;
  const qint64 value = text.trimmed().toLongLong(&ok);
  if (!ok || value <= 0) return std::nullopt;
  return value;
}

QString textOf(const Json& value) {
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  if (value.is_number_integer() || value.is_number_unsigned())
    return QString::fromStdString(tixo::jsonText(value));
  return QString();
}

Actor actorNamed(const Json& object, const char* key, qint64 caller) {
  if (!object.is_object()) return Actor::nobody;
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return Actor::nobody;
  if (!it->is_string() && !it->is_number_integer() && !it->is_number_unsigned()) return Actor::other;
  const QString text = textOf(*it).trimmed();
  if (text.isEmpty() || text == QLatin1String("null")) return Actor::nobody;
  return caller > 0 && text == QString::number(caller) ? Actor::caller : Actor::other;
}

// --- time ---

qint64 nextStamp() {
  static qint64 last = 0;
  last = std::max(QDateTime::currentMSecsSinceEpoch(), last + 1);
  return last;
}

std::string utcText(qint64 ms) {
  return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc())
      .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"))
      .toStdString();
}

std::optional<qint64> parseDateMs(const QString& text) {
  QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  if (t.size() > 10 && t[10] == QLatin1Char(' ')) t[10] = QLatin1Char('T');
  QDateTime parsed = QDateTime::fromString(t, Qt::ISODateWithMs);
  if (!parsed.isValid()) parsed = QDateTime::fromString(t, Qt::ISODate);
  if (!parsed.isValid()) return std::nullopt;
  return parsed.toMSecsSinceEpoch();
}

// --- passwords and codes ---

PasswordDigest digestPassword(const QString& password) {
  PasswordDigest out;
  out.salt.resize(kSaltBytes);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(out.salt.data()), kSaltBytes / 4);
  out.iterations = kPasswordIterations;
  out.digest = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), out.salt,
                                                  out.iterations, kDigestBytes);
  return out;
}

bool passwordMatches(const QString& password, const PasswordDigest& stored) {
  if (stored.iterations <= 0 || stored.salt.isEmpty() || stored.digest.isEmpty()) return false;
  const QByteArray candidate =
      QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), stored.salt,
                                         stored.iterations, quint64(stored.digest.size()));
  if (candidate.size() != stored.digest.size()) return false;
  // Compare every byte, so the time taken tells nothing about the digest.
  unsigned char diff = 0;
  for (qsizetype i = 0; i < candidate.size(); ++i) {
    diff |= static_cast<unsigned char>(candidate[i] ^ stored.digest[i]);
  }
  return diff == 0;
}

QString randomCode(int length) {
  constexpr int kAlphabetSize = int(sizeof(kCodeAlphabet)) - 1;
  QString out;
  out.reserve(length);
  for (int i = 0; i < length; ++i) {
    out.append(QLatin1Char(kCodeAlphabet[QRandomGenerator::system()->bounded(kAlphabetSize)]));
  }
  return out;
}

// --- accounts and members ---

qint64 allocateUserCode(StateStore& store) {
  Statement insert = store.prepare("INSERT INTO user_codes (kind) VALUES ('user') RETURNING usercode");
  if (!insert.next()) return 0;
  return insert.integer(0);
}

std::optional<qint64> createAccount(StateStore& store, const QString& email, const QString& password,
                                    qint64 usercode, const QString& state) {
  Statement taken = store.prepare("SELECT 1 FROM accounts WHERE email = ?1 AND state <> 'Y'");
  taken.bind(1, email.trimmed());
  if (taken.next()) return std::nullopt;
  // A deleted account's address may be registered again.
  Statement forget = store.prepare("UPDATE accounts SET email = 'deleted:' || usercode WHERE email = ?1");
  forget.bind(1, email.trimmed());
  forget.run();

  if (usercode <= 0) usercode = allocateUserCode(store);
  if (usercode <= 0) return std::nullopt;
  const PasswordDigest digest = digestPassword(password);
  Statement insert = store.prepare(
      "INSERT OR REPLACE INTO accounts (usercode, email, salt, digest, iterations, provider, state, "
      "inserttime) "
      "VALUES (?1, ?2, ?3, ?4, ?5, 'email', ?6, ?7)");
  insert.bind(1, usercode)
      .bind(2, email.trimmed())
      .bind(3, digest.salt)
      .bind(4, digest.digest)
      .bind(5, qint64(digest.iterations))
      .bind(6, state)
      .bind(7, QString::fromStdString(utcText(nextStamp())));
  if (!insert.run()) return std::nullopt;
  return usercode;
}

namespace {

Json dataOf(const Json& fields) {
  Json data = Json::object();
  for (const QString& key : kMemberDataKeys) {
    const auto it = fields.find(key.toStdString());
    if (it == fields.end() || it->is_null()) continue;
    data[key.toStdString()] = textOf(*it).toStdString();
  }
  return data;
}

QStringList pairCodes(StateStore& store, const char* sql, qint64 groupcode, qint64 usercode) {
  QStringList out;
  Statement query = store.prepare(sql);
  query.bind(1, groupcode).bind(2, usercode);
  while (query.next()) out << QString::number(query.integer(0));
  return out;
}

Json listOf(const QStringList& codes) {
  Json out = Json::array();
  for (const QString& c : codes) out.push_back(c.toStdString());
  return out;
}

}  // namespace

bool putMember(StateStore& store, qint64 groupcode, qint64 usercode, const Json& fields, bool temporary) {
  Json data = dataOf(fields);
  if (!data.contains("userinserttime")) data["userinserttime"] = utcText(nextStamp());
  Statement insert = store.prepare(
      "INSERT INTO members (groupcode, usercode, data, del_yn, istemp, modifystamp) VALUES (?1, ?2, ?3, 'N', "
      "?4, ?5) "
      "ON CONFLICT (groupcode, usercode) DO UPDATE SET data = excluded.data, del_yn = 'N', "
      "istemp = excluded.istemp, modifystamp = excluded.modifystamp");
  insert.bind(1, groupcode)
      .bind(2, usercode)
      .bind(3, QString::fromStdString(tixo::jsonText(data)))
      .bind(4, qint64(temporary ? 1 : 0))
      .bind(5, nextStamp());
  return insert.run();
}

bool updateMember(StateStore& store, qint64 groupcode, qint64 usercode, const Json& changes) {
  Statement query = store.prepare("SELECT data FROM members WHERE groupcode = ?1 AND usercode = ?2");
  query.bind(1, groupcode).bind(2, usercode);
  if (!query.next()) return false;
  Json data = wire::parse(query.text(0), wire::kStoredRecord);
  if (!data.is_object()) data = Json::object();
  const Json changed = dataOf(changes);
  for (const auto& [key, value] : changed.items()) data[key] = value;
  Statement update =
      store.prepare("UPDATE members SET data = ?3, modifystamp = ?4 WHERE groupcode = ?1 AND usercode = ?2");
  update.bind(1, groupcode)
      .bind(2, usercode)
      .bind(3, QString::fromStdString(tixo::jsonText(data)))
      .bind(4, nextStamp());
  return update.run();
}

void markJoined(StateStore& store, qint64 groupcode, qint64 usercode) {
  Statement update = store.prepare(
      "UPDATE members SET istemp = 0, modifystamp = ?3 WHERE groupcode = ?1 AND usercode = ?2 AND istemp = "
      "1");
  update.bind(1, groupcode).bind(2, usercode).bind(3, nextStamp());
  update.run();
}

bool isActiveMember(StateStore& store, qint64 groupcode, qint64 usercode) {
  Statement query = store.prepare(
      "SELECT 1 FROM members WHERE groupcode = ?1 AND usercode = ?2 AND istemp = 0 AND del_yn = 'N'");
  query.bind(1, groupcode).bind(2, usercode);
  return query.next();
}

std::optional<Json> memberRecord(StateStore& store, qint64 groupcode, qint64 usercode, bool withEmail) {
  Statement query = store.prepare(
      "SELECT m.data, m.del_yn, m.istemp, m.modifystamp, a.email, a.provider, a.state FROM members m "
      "LEFT JOIN accounts a ON a.usercode = m.usercode WHERE m.groupcode = ?1 AND m.usercode = ?2");
  query.bind(1, groupcode).bind(2, usercode);
  if (!query.next()) return std::nullopt;
  Json data = wire::parse(query.text(0), wire::kStoredRecord);
  if (!data.is_object()) data = Json::object();
  const bool hasAccount = !query.isNull(4);
  const bool temporary = query.integer(2) == 1;
  const auto field = [&data](const char* key) { return data.value(key, std::string()); };

  Json r = Json::object();
  r["resultcode"] = "";
  r["message"] = temporary ? "temporary_user_information" : "";
  r["groupcode"] = std::to_string(groupcode);
  r["provider"] = hasAccount ? query.text(5).toStdString() : "";
  r["email"] = withEmail && hasAccount ? query.text(4).toStdString() : "";
  r["haspassword"] = hasAccount ? 1 : 0;
  r["usercode"] = std::to_string(usercode);
  for (const char* key : {"username", "userdesc", "usergrade", "userclass", "usernumber"})
    r[key] = field(key);
  r["userimage"] = data.value("userimage", std::string("default"));
  r["userimagebg"] = data.value("userimagebg", std::string("default"));
  for (const char* key : {"usertype", "userdept", "userduty", "subject"}) r[key] = field(key);
  r["isnew"] = data.value("isnew", std::string("0"));
  r["userclassold"] = field("userclassold");
  r["usernumberold"] = field("usernumberold");
  r["relationusercodes"] = listOf(pairCodes(
      store, "SELECT othercode FROM user_relations WHERE groupcode = ?1 AND usercode = ?2 ORDER BY othercode",
      groupcode, usercode));
  r["blockedusercodes"] = listOf(pairCodes(
      store, "SELECT othercode FROM user_blocks WHERE groupcode = ?1 AND usercode = ?2 ORDER BY othercode",
      groupcode, usercode));
  r["blockersusercodes"] = listOf(pairCodes(
      store, "SELECT usercode FROM user_blocks WHERE groupcode = ?1 AND othercode = ?2 ORDER BY usercode",
      groupcode, usercode));
  r["userroomour"] = field("userroomour");
  // An account waiting for the identity check shows as "P" in every group.
  const QString accountState = hasAccount ? query.text(6) : QString();
  r["del_yn"] = accountState == QStringLiteral("P") ? "P" : query.text(1).toStdString();
  r["userinserttime"] = field("userinserttime");
  r["usermodifytime"] = utcText(query.integer(3));
  return r;
}

QList<qint64> groupsOfUser(StateStore& store, qint64 usercode) {
  QList<qint64> out;
  Statement query = store.prepare(
      "SELECT groupcode FROM members WHERE usercode = ?1 AND istemp = 0 AND del_yn = 'N' AND groupcode > 0 "
      "ORDER BY groupcode");
  query.bind(1, usercode);
  while (query.next()) out << query.integer(0);
  return out;
}

QString memberName(StateStore& store, qint64 usercode) {
  Statement query = store.prepare(
      "SELECT json_extract(data, '$.username') FROM members WHERE usercode = ?1 AND istemp = 0 "
      "ORDER BY del_yn = 'N' DESC, groupcode LIMIT 1");
  query.bind(1, usercode);
  return query.next() ? query.text(0) : QString();
}

void addRelation(StateStore& store, qint64 groupcode, qint64 usercode, qint64 othercode) {
  for (const auto& [a, b] : {std::pair{usercode, othercode}, std::pair{othercode, usercode}}) {
    Statement insert = store.prepare(
        "INSERT OR IGNORE INTO user_relations (groupcode, usercode, othercode) VALUES (?1, ?2, ?3)");
    insert.bind(1, groupcode).bind(2, a).bind(3, b);
    insert.run();
  }
  Statement touch =
      store.prepare("UPDATE members SET modifystamp = ?4 WHERE groupcode = ?1 AND usercode IN (?2, ?3)");
  touch.bind(1, groupcode).bind(2, usercode).bind(3, othercode).bind(4, nextStamp());
  touch.run();
}

std::optional<QString> liveMailCode(StateStore& store, const QString& receiver, const QString& purpose) {
  Statement query = store.prepare("SELECT code FROM mail_codes WHERE receiver = ?1 AND purpose = ?2");
  query.bind(1, receiver.trimmed()).bind(2, purpose);
  if (!query.next()) return std::nullopt;
  return query.text(0);
}

}  // namespace tixo::service::accounts
