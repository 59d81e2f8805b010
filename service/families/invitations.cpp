#include "families/invitations.h"

#include "families/accounts.h"
#include "families/callers.h"
#include "families/groups.h"
#include "families/rooms.h"
#include "families/sauth.h"
#include "families/school.h"
#include "foundation/json_write.h"
#include "http/http_exchange.h"

#include <QRandomGenerator>

namespace tixo::service {

namespace {

using school_wire::utf8;

constexpr const char* kSchemaV1 = R"sql(
CREATE TABLE room_invitations (
  request_id TEXT PRIMARY KEY,
  inviter_code INTEGER NOT NULL,
  groupcode INTEGER NOT NULL,
  roomcode TEXT NOT NULL,
  usertype TEXT NOT NULL,
  status TEXT NOT NULL,
  description TEXT,
  expires_ms INTEGER NOT NULL,
  created_ms INTEGER NOT NULL,
  updated_ms INTEGER NOT NULL
);
CREATE INDEX room_invitations_by_place ON room_invitations (groupcode, roomcode);
CREATE TABLE invite_code_signins (
  invitationcode TEXT PRIMARY KEY,
  usercode INTEGER NOT NULL,
  issued_ms INTEGER NOT NULL
);
)sql";

// A new invitation admits people for a week; tests shorten it.
constexpr qint64 kDefaultLifetimeMs = 7LL * 24 * 3600 * 1000;
constexpr char kLifetimeEnv[] = "TIXO_INVITATION_LIFETIME_MS";
// The request id is public (it is the link): 96 random bits.
constexpr int kRequestIdBytes = 12;

const QString kOpen = QStringLiteral("OPEN");
const QString kPending = QStringLiteral("PENDING");
const QString kClosed = QStringLiteral("CLOSED");
const QString kRevoked = QStringLiteral("REVOKED");
const QString kExpired = QStringLiteral("EXPIRED");
const QString kWholeGroup = QStringLiteral("-1");

qint64 lifetimeMs() {
  bool ok = false;
  const qint64 fromEnv = qEnvironmentVariable(kLifetimeEnv).toLongLong(&ok);
  return ok && fromEnv > 0 ? fromEnv : kDefaultLifetimeMs;
}

QString newRequestId() {
  QByteArray bytes(kRequestIdBytes, Qt::Uninitialized);
  QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                       reinterpret_cast<quint32*>(bytes.data() + bytes.size()));
  return QString::fromLatin1(bytes.toHex());
}

struct Invitation {
  QString id;
  qint64 inviter = 0;
  qint64 groupcode = 0;
  QString roomcode;
  QString usertype;
  QString status;
  std::optional<QString> description;
  qint64 expiresMs = 0;
  qint64 createdMs = 0;
  qint64 updatedMs = 0;

  // An open or held invitation past its end reads as expired.
  QString effectiveStatus() const {
    if ((status == kOpen || status == kPending) && school_wire::nowMs() >= expiresMs) return kExpired;
    return status;
  }
};

constexpr char kColumns[] =
    "request_id, inviter_code, groupcode, roomcode, usertype, status, description, expires_ms, created_ms, "
    "updated_ms";

Invitation rowOf(const Statement& q) {
  Invitation i;
  i.id = q.text(0);
  i.inviter = q.integer(1);
  i.groupcode = q.integer(2);
  i.roomcode = q.text(3);
  i.usertype = q.text(4);
  i.status = q.text(5);
  if (!q.isNull(6)) i.description = q.text(6);
  i.expiresMs = q.integer(7);
  i.createdMs = q.integer(8);
  i.updatedMs = q.integer(9);
  return i;
}

std::optional<Invitation> findInvitation(StateStore& store, const QString& id) {
  if (id.isEmpty()) return std::nullopt;
  Statement q = store.prepare(
      (QByteArray("SELECT ") + kColumns + " FROM room_invitations WHERE request_id = ?1").constData());
  q.bind(1, id);
  if (!q.next()) return std::nullopt;
  return rowOf(q);
}

QString hostOf(const server::HttpExchange& exchange) {
  const QByteArray host = exchange.request().header("Host");
  return host.isEmpty() ? QStringLiteral("127.0.0.1") : QString::fromLatin1(host);
}

Json recordOf(const Invitation& i, const QString& host) {
  Json r = Json::object();
  r["request_id"] = utf8(i.id);
  r["inviter_code"] = std::to_string(i.inviter);
  r["groupcode"] = std::to_string(i.groupcode);
  r["roomcode"] = utf8(i.roomcode);
  r["usertype"] = utf8(i.usertype);
  r["status"] = utf8(i.effectiveStatus());
  r["description"] = i.description ? Json(utf8(*i.description)) : Json(nullptr);
  r["expires_at"] = accounts::utcText(i.expiresMs);
  r["created_at"] = accounts::utcText(i.createdMs);
  r["updated_at"] = accounts::utcText(i.updatedMs);
  r["qr_url"] = utf8(QStringLiteral("https://%1/invitation/%2").arg(host, i.id));
  return r;
}

QString textField(const Json& body, const char* key) {
  const auto it = body.find(key);
  return it == body.end() ? QString() : accounts::textOf(*it).trimmed();
}

qint64 codeField(const Json& body, const char* key) {
  return accounts::codeOf(textField(body, key)).value_or(0);
}

bool insertInvitation(StateStore& store, const Invitation& i) {
  Statement put = store.prepare(
      "INSERT INTO room_invitations (request_id, inviter_code, groupcode, roomcode, usertype, status, "
      "description, "
      "expires_ms, created_ms, updated_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?9)");
  put.bind(1, i.id).bind(2, i.inviter).bind(3, i.groupcode).bind(4, i.roomcode).bind(5, i.usertype);
  put.bind(6, i.status);
  if (i.description) {
    put.bind(7, *i.description);
  } else {
    put.bindNull(7);
  }
  put.bind(8, i.expiresMs).bind(9, i.createdMs);
  return put.run();
}

// A room of the group that has not been deleted.
bool roomOfGroup(StateStore& store, qint64 roomcode, qint64 groupcode) {
  Statement q = store.prepare("SELECT 1 FROM rooms WHERE roomcode = ?1 AND groupcode = ?2 AND del_yn = 'N'");
  q.bind(1, roomcode).bind(2, QString::number(groupcode));
  return q.next();
}

// A one-person room ("1") or a one-to-one room ("3").
bool isPrivateRoom(StateStore& store, qint64 roomcode) {
  Statement q = store.prepare("SELECT private FROM rooms WHERE roomcode = ?1");
  q.bind(1, roomcode);
  if (!q.next()) return false;
  const QString kind = q.text(0);
  return kind == QLatin1String("1") || kind == QLatin1String("3");
}

// A joined member of the group whose record makes her staff (user type "1").
bool isTeacher(StateStore& store, qint64 groupcode, qint64 usercode) {
  const std::optional<Json> record = accounts::memberRecord(store, groupcode, usercode);
  return record && accounts::isActiveMember(store, groupcode, usercode) &&
         record->value("usertype", std::string()) == "1";
}

// Seats the user in the room (again, when they had left it).
bool seatInRoom(StateStore& store, qint64 roomcode, qint64 usercode) {
  const QString user = QString::number(usercode);
  const qint64 now = rooms::nextStamp();
  Statement back = store.prepare(
      "UPDATE room_members SET del_yn = 'N', modifydate = ?3 WHERE roomcode = ?1 AND usercode = ?2");
  back.bind(1, roomcode).bind(2, user).bind(3, now);
  if (!back.run()) return false;
  if (!rooms::isActiveMember(store, roomcode, user)) {
    Statement seat = store.prepare(
        "INSERT INTO room_members (roomcode, usercode, joiningdate, modifydate) VALUES (?1, ?2, ?3, ?3)");
    seat.bind(1, roomcode).bind(2, user).bind(3, now);
    if (!seat.run()) return false;
  }
  rooms::touchRoom(store, roomcode);
  return true;
}

bool knownUser(StateStore& store, qint64 usercode) {
  if (usercode <= 0 || usercode == accounts::kSupportUserCode) return false;
  Statement q = store.prepare("SELECT 1 FROM user_codes WHERE usercode = ?1");
  q.bind(1, usercode);
  return q.next();
}

// The member fields of the invitation form; the role is the invitation's.
std::optional<Json> memberFields(const Json& information, const QString& usertype) {
  if (!information.is_object()) return std::nullopt;
  const QString name = textField(information, "username");
  if (name.isEmpty()) return std::nullopt;
  Json fields = Json::object();
  fields["username"] = utf8(name);
  fields["usertype"] = utf8(usertype);
  const auto copy = [&](const char* from, const char* to) {
    const QString value = textField(information, from);
    if (!value.isEmpty()) fields[to] = utf8(value);
  };
  copy("usergrade", "usergrade");
  copy("userclass", "userclass");
  copy("usernumber", "usernumber");
  copy("userdept", "userdept");
  copy("userduty", "userduty");
  copy("usersubject", "subject");
  copy("userdescription", "userdesc");
  return fields;
}

// --- routes ---

void requestInvitation(server::HttpExchange& exchange, StateStore& store) {
  const std::optional<Json> body = accounts::jsonBody(exchange.request());
  if (!body || !body->is_object()) {
    accounts::respondError(exchange, 400, "INVALID_REQUEST");
    return;
  }
  Invitation i;
  // The inviter is the caller ("invitercode" names her or nobody).
  i.inviter = callers::callerOf(exchange);
  i.groupcode = codeField(*body, "groupcode");
  i.roomcode = textField(*body, "roomcode");
  if (i.roomcode.isEmpty()) i.roomcode = kWholeGroup;
  i.usertype = textField(*body, "usertype");
  if (i.usertype != QLatin1String("1") && i.usertype != QLatin1String("2") &&
      i.usertype != QLatin1String("3")) {
    accounts::respondError(exchange, 400, "INVALID_USERTYPE");
    return;
  }
  if (!accounts::isActiveMember(store, i.groupcode, i.inviter)) {
    accounts::respondError(exchange, 403, "NOT_MEMBER");
    return;
  }
  // The group's administrators and its teachers invite, as the screens
  // offer it to them.
  const bool admin = groups::isGroupAdmin(store, i.groupcode, i.inviter);
  if (!admin && !isTeacher(store, i.groupcode, i.inviter)) {
    accounts::respondError(exchange, 403, "NOT_ALLOWED");
    return;
  }
  if (i.roomcode != kWholeGroup) {
    // A room invitation seats its guest among the room's members: a room
    // of the group that is not one person's or two people's own, which a
    // teacher invites into from her seat in it.
    const qint64 room = accounts::codeOf(i.roomcode).value_or(0);
    if (!roomOfGroup(store, room, i.groupcode) ||
        (!admin && !rooms::isActiveMember(store, room, QString::number(i.inviter)))) {
      accounts::respondError(exchange, 403, "NOT_MEMBER");
      return;
    }
    if (isPrivateRoom(store, room)) {
      accounts::respondError(exchange, 403, "NOT_ALLOWED");
      return;
    }
  }
  const auto description = body->find("description");
  if (description != body->end() && description->is_string() && !description->get<std::string>().empty())
    i.description = QString::fromStdString(description->get<std::string>());
  i.status = kOpen;
  i.createdMs = i.updatedMs = school_wire::nowMs();
  i.expiresMs = i.createdMs + lifetimeMs();
  i.id = newRequestId();
  if (!insertInvitation(store, i)) {
    accounts::respondError(exchange, 500, "NOT_STORED");
    return;
  }
  respondJson(exchange, recordOf(i, hostOf(exchange)));
}

void listInvitations(server::HttpExchange& exchange, StateStore& store) {
  const std::optional<Json> body = accounts::jsonBody(exchange.request());
  if (!body || !body->is_object()) {
    accounts::respondError(exchange, 400, "INVALID_REQUEST");
    return;
  }
  QString roomcode = textField(*body, "roomcode");
  if (roomcode.isEmpty()) roomcode = kWholeGroup;
  const qint64 groupcode = codeField(*body, "groupcode");
  // The caller reads the invitations she made, and all of them when she
  // administers the group ("usercode" names her or nobody: the page's own
  // request names nobody).
  const qint64 callerCode = callers::callerOf(exchange);
  const bool all = groups::isGroupAdmin(store, groupcode, callerCode);
  const QByteArray sql = QByteArray("SELECT ") + kColumns +
                         " FROM room_invitations WHERE groupcode = ?1 AND roomcode = ?2 AND (?3 OR "
                         "inviter_code = ?4) ORDER BY created_ms, request_id";
  Statement q = store.prepare(sql.constData());
  q.bind(1, groupcode).bind(2, roomcode).bind(3, qint64(all ? 1 : 0)).bind(4, callerCode);
  Json out = Json::array();
  const QString host = hostOf(exchange);
  while (q.next()) out.push_back(recordOf(rowOf(q), host));
  respondJson(exchange, out);
}

void setStatus(server::HttpExchange& exchange, StateStore& store) {
  const std::optional<Json> body = accounts::jsonBody(exchange.request());
  const std::optional<Invitation> i =
      body && body->is_object() ? findInvitation(store, textField(*body, "request_id")) : std::nullopt;
  if (!i) {
    accounts::respondError(exchange, 400, "INVALID_ID");
    return;
  }
  const QString status = textField(*body, "status");
  if (status != kOpen && status != kPending && status != kClosed && status != kRevoked) {
    accounts::respondError(exchange, 400, "INVALID_STATUS");
    return;
  }
  // Its creator changes an invitation's status, and so do the group's
  // administrators, who keep watch on who joins.
  const qint64 caller = callers::callerOf(exchange);
  if (caller != i->inviter && !groups::isGroupAdmin(store, i->groupcode, caller)) {
    accounts::respondError(exchange, 403, "NOT_ALLOWED");
    return;
  }
  const QString now = i->effectiveStatus();
  if (now == kRevoked || now == kExpired) {
    accounts::respondError(exchange, 400, now == kRevoked ? "REVOKED" : "EXPIRED");
    return;
  }
  Statement update =
      store.prepare("UPDATE room_invitations SET status = ?2, updated_ms = ?3 WHERE request_id = ?1");
  update.bind(1, i->id).bind(2, status).bind(3, school_wire::nowMs());
  if (!update.run()) {
    accounts::respondError(exchange, 500, "NOT_STORED");
    return;
  }
  respondJson(exchange, Json{{"success", true}});
}

void getInvitation(server::HttpExchange& exchange, StateStore& store) {
  const QString id =
      exchange.request().queryItems().queryItemValue(QStringLiteral("request_id"), QUrl::FullyDecoded);
  const std::optional<Invitation> i = findInvitation(store, id);
  if (!i || i->status == kRevoked) {
    accounts::respondError(exchange, 400, "INVALID_ID");
    return;
  }
  Json r = recordOf(*i, hostOf(exchange));
  if (std::optional<Json> group = groups::groupRecord(store, i->groupcode, 0))
    r["groupinfo"] = std::move(*group);
  respondJson(exchange, r);
}

void accept(server::HttpExchange& exchange, StateStore& store) {
  const std::optional<Json> body = accounts::jsonBody(exchange.request());
  const std::optional<Invitation> i =
      body && body->is_object() ? findInvitation(store, textField(*body, "request_id")) : std::nullopt;
  if (!i || i->status == kRevoked) {
    accounts::respondError(exchange, 400, "INVALID_ID");
    return;
  }
  // The invitee is the caller ("usercode" names her or nobody).
  const qint64 usercode = callers::callerOf(exchange);
  if (!knownUser(store, usercode)) {
    accounts::respondError(exchange, 400, "INVALID_USER");
    return;
  }
  const QString status = i->effectiveStatus();
  if (status != kOpen) {
    respondJson(exchange, Json{{"error", utf8(status)}}, 403);
    return;
  }
  const bool member = accounts::isActiveMember(store, i->groupcode, usercode);
  const qint64 room = i->roomcode == kWholeGroup ? 0 : accounts::codeOf(i->roomcode).value_or(0);
  const bool seated = room > 0 && rooms::isActiveMember(store, room, QString::number(usercode));
  if (member && (room == 0 || seated)) {
    respondJson(exchange, Json{{"status", "ALREADY_EXISTED"}});
    return;
  }
  if (room > 0 && !roomOfGroup(store, room, i->groupcode)) {
    respondJson(exchange, Json{{"status", "INVALID_REQUEST"}});
    return;
  }
  store.exec("BEGIN");
  bool ok = true;
  if (!member) {
    const std::optional<Json> fields = memberFields(body->value("information", Json()), i->usertype);
    if (!fields) {
      store.exec("ROLLBACK");
      respondJson(exchange, Json{{"status", "INVALID_REQUEST"}});
      return;
    }
    ok = accounts::putMember(store, i->groupcode, usercode, *fields, false);
  }
  if (ok && room > 0) ok = seatInRoom(store, room, usercode);
  if (!ok) {
    store.exec("ROLLBACK");
    accounts::respondError(exchange, 500, "NOT_STORED");
    return;
  }
  store.exec("COMMIT");
  respondJson(exchange, Json{{"status", "ACCEPT_INVITATION"}});
}

// The member signs in by other means: an e-mail account with its password,
// or a social account.
bool hasOwnSignIn(StateStore& store, qint64 usercode) {
  Statement account = store.prepare("SELECT 1 FROM accounts WHERE usercode = ?1");
  account.bind(1, usercode);
  if (account.next()) return true;
  Statement social =
      store.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'social_accounts'");
  if (!social.next()) return false;
  Statement linked = store.prepare("SELECT 1 FROM social_accounts WHERE usercode = ?1");
  linked.bind(1, usercode);
  return linked.next();
}

}  // namespace

namespace invitations {

std::optional<QString> signInCredential(StateStore& store, const QString& invitecode, qint64 usercode,
                                        const QString& device) {
  if (usercode <= 0 || invitecode.isEmpty()) return std::nullopt;
  // A code stands in for a sign-in only for someone who has none of their
  // own: never for an account that signs in with its password.
  if (hasOwnSignIn(store, usercode)) return std::nullopt;
  Statement once = store.prepare(
      "INSERT OR IGNORE INTO invite_code_signins (invitationcode, usercode, issued_ms) VALUES (?1, ?2, ?3)");
  once.bind(1, invitecode).bind(2, usercode).bind(3, school_wire::nowMs());
  if (!once.run()) return std::nullopt;
  Statement changed = store.prepare("SELECT changes()");
  if (!changed.next() || changed.integer(0) != 1) return std::nullopt;
  const QString credential = sauth::issueLoginCredential(store, usercode, device);
  if (credential.isEmpty()) return std::nullopt;
  return credential;
}

bool loadDemo(StateStore& store, qint64 groupcode, const QHash<QString, qint64>& codes, QString* error) {
  const qint64 teacher = codes.value(QStringLiteral("teacher"));
  const qint64 now = school_wire::nowMs();
  constexpr qint64 kDemoLifetimeMs = 365LL * 24 * 3600 * 1000;
  const struct {
    const char* id;
    const char* usertype;
    const char* status;
    const char* description;
  } demo[] = {
      {kDemoStudentInvitation, "2", "OPEN", "2학년 3반 학생 초대장입니다."},
      {kDemoGuardianInvitation, "3", "OPEN", "보호자님을 초대합니다."},
      {kDemoHeldInvitation, "1", "PENDING", nullptr},
  };
  qint64 order = 0;
  for (const auto& d : demo) {
    Invitation i;
    i.id = QString::fromLatin1(d.id);
    i.inviter = teacher;
    i.groupcode = groupcode;
    i.roomcode = kWholeGroup;
    i.usertype = QString::fromLatin1(d.usertype);
    i.status = QString::fromLatin1(d.status);
    if (d.description) i.description = QString::fromUtf8(d.description);
    i.createdMs = i.updatedMs = now + order++;
    i.expiresMs = now + kDemoLifetimeMs;
    if (!insertInvitation(store, i)) {
      *error = QStringLiteral("demo: cannot store the invitations");
      return false;
    }
  }

  // A family-link code of the first student: a signed-in newcomer who types it
  // joins the school as the student's family.
  Statement put = store.prepare(
      "INSERT INTO invite_codes (invitationcode, groupcode, invitercode, usercode, istempuser, data, use_yn, "
      "insertdate) VALUES (?1, ?2, ?3, 0, '2', ?4, 'Y', ?5)");
  put.bind(1, QString::fromLatin1(kDemoFamilyInviteCode)).bind(2, groupcode);
  put.bind(3, codes.value(QStringLiteral("student1")));
  put.bind(4, QString::fromStdString(tixo::jsonText(Json{{"invitationname", ""}, {"usertype", "3"}})));
  put.bind(5, QString::fromStdString(accounts::utcText(now)));
  if (!put.run()) {
    *error = QStringLiteral("demo: cannot store the invite code");
    return false;
  }

  // The teacher administers the school: the role list shows her.
  Statement role = store.prepare(
      "INSERT INTO group_roles (target_type, target_code, user_code, role, grant_by, granted_at) "
      "VALUES ('group', ?1, ?2, 'admin', ?2, ?3)");
  role.bind(1, QString::number(groupcode)).bind(2, QString::number(teacher)).bind(3, school_wire::nowText());
  if (!role.run()) {
    *error = QStringLiteral("demo: cannot grant the teacher's role");
    return false;
  }
  return true;
}

}  // namespace invitations

bool registerInvitationsFamily(ServiceContext& context, QString* error) {
  if (!context.store.migrate("invitations", {kSchemaV1}, error)) return false;
  StateStore* store = &context.store;
  const auto route = [&](const char* method, const char* path,
                         void (*handler)(server::HttpExchange&, StateStore&)) {
    context.router.add(method, path,
                       [store, handler](server::HttpExchange& exchange) { handler(exchange, *store); });
  };
  route("POST", "/api/invitation/request", requestInvitation);
  route("POST", "/api/invitation/getinvitations", listInvitations);
  route("POST", "/api/invitation/setstatus", setStatus);
  route("GET", "/api/invitation/getinvitation", getInvitation);
  route("POST", "/api/invitation/accept", accept);
  return true;
}

}  // namespace tixo::service
