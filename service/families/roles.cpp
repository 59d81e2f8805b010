/*
 * Serves the routes that list, grant and take back roles on a target, with each grant kept as a
 * row of group_roles. Assign and revoke share one path: readChange turns the body into a
 * RoleChange, mayChangeRoles checks the caller, and both send the refusal themselves, so the
 * handler just returns when they fail. After the role row is written, syncGroupAdmin carries a
 * change of a group's "admin" role over to the groups family's administrators. That step comes
 * last and only after a successful write, so the two records do not part when the write fails.
 */
#include "families/roles.h"

#include "families/callers.h"
#include "families/groups.h"
#include "families/school.h"

namespace tixo::service {

namespace {

using school_wire::utf8;

// The key spans all four columns, so a user may hold both roles on one target but each of them
// once; the upsert in assignRole relies on it. Codes are kept as text and compared as text, so "7"
// and "07" are different targets.
constexpr const char* kSchemaV1 = R"sql(
CREATE TABLE group_roles (
  target_type TEXT NOT NULL,
  target_code TEXT NOT NULL,
  user_code TEXT NOT NULL,
  role TEXT NOT NULL,
  grant_by TEXT NOT NULL,
  granted_at TEXT NOT NULL,
  PRIMARY KEY (target_type, target_code, user_code, role)
);
)sql";

// The roles the group editing page grants.
bool knownRole(const QString& role) {
  // The match is exact and case-sensitive: "Admin" is refused as unknown.
  return role == QLatin1String("admin") || role == QLatin1String("meal_admin");
}

// Sends the whole answer, so a caller must return right after it.
void refuse(server::HttpExchange& exchange, const char* message, int status = 400) {
  respondJson(exchange, Json{{"success", false}, {"message", message}}, status);
}

// Any target type may be asked for here; a target without grants answers success with an empty
// data array.
void answerList(server::HttpExchange& exchange, StateStore& store) {
  const QUrlQuery query = exchange.request().queryItems();
  const QString type = query.queryItemValue(QStringLiteral("target_type"), QUrl::FullyDecoded);
  const QString code = query.queryItemValue(QStringLiteral("target_code"), QUrl::FullyDecoded);
  if (type.isEmpty() || code.isEmpty()) {
    refuse(exchange, "target_type and target_code are required");
    return;
  }
  // Grants made at the same moment are ordered by user and role, which keeps the list stable
  // between reads.
  Statement rows = store.prepare(
      "SELECT role, user_code, target_type, target_code, grant_by FROM group_roles "
      "WHERE target_type = ?1 AND target_code = ?2 ORDER BY granted_at, user_code, role");
  rows.bind(1, type).bind(2, code);
  Json data = Json::array();
  while (rows.next()) {
    data.push_back(Json{{"ROLE", utf8(rows.text(0))},
                        {"USER_CODE", utf8(rows.text(1))},
                        {"TARGET_TYPE", utf8(rows.text(2))},
                        {"TARGET_CODE", utf8(rows.text(3))},
                        {"GRANT_BY", utf8(rows.text(4))}});
  }
  respondJson(exchange, Json{{"success", true}, {"data", std::move(data)}});
}

// One requested change, all codes still as text; readChange fills it by position, so the order of
// the fields matters.
struct RoleChange {
  QString type, code, user, role, by;
};

// The change a body asks for; nothing (and an answer sent) when it is
// incomplete. The one who acts is the caller: the body's grant_by or
// revoke_by names her or nobody.
std::optional<RoleChange> readChange(server::HttpExchange& exchange) {
  const Json body = school_wire::jsonBody(exchange.request());
  RoleChange change{school_wire::text(body, "target_type"), school_wire::text(body, "target_code"),
                    school_wire::text(body, "user_code"), school_wire::text(body, "role"),
                    QString::number(callers::callerOf(exchange))};
  // The caller's own code is not tested here; mayChangeRoles refuses one that is not a positive
  // number.
  if (change.type.isEmpty() || change.code.isEmpty() || change.user.isEmpty() || change.role.isEmpty()) {
    refuse(exchange, "target_type, target_code, user_code and role are required");
    return std::nullopt;
  }
  if (!knownRole(change.role)) {
    refuse(exchange, "unknown role");
    return std::nullopt;
  }
  return change;
}

// Roles of a group are granted and taken back by its administrators: the
// caller must be one.
bool mayChangeRoles(server::HttpExchange& exchange, StateStore& store, const RoleChange& change) {
  // toLongLong yields 0 for text that is no number, so a target code like "abc" fails the group >
  // 0 test and is refused with 403.
  const qint64 group = change.code.toLongLong();
  const qint64 actor = change.by.toLongLong();
  if (change.type == QLatin1String("group") && group > 0 && actor > 0 &&
      groups::isGroupAdmin(store, group, actor))
    return true;
  refuse(exchange, "only an administrator of the group changes its roles", 403);
  return false;
}

// The "admin" role of a group is its administrator flag: the member's
// groups answer isgroupadmin from the groups family's table.
void syncGroupAdmin(StateStore& store, const RoleChange& change, bool granted) {
  // "meal_admin" has no counterpart in the groups family, so for it the role row is the whole
  // record.
  if (change.type != QLatin1String("group") || change.role != QLatin1String("admin")) return;
  const qint64 group = change.code.toLongLong();
  const qint64 user = change.user.toLongLong();
  if (group <= 0 || user <= 0) return;
  if (granted) {
    groups::addAdmin(store, group, user);
    return;
  }
  Statement drop = store.prepare("DELETE FROM group_admins WHERE groupcode = ?1 AND usercode = ?2");
  drop.bind(1, group).bind(2, user);
  drop.run();
}

void assignRole(server::HttpExchange& exchange, StateStore& store) {
  const std::optional<RoleChange> change = readChange(exchange);
  if (!change || !mayChangeRoles(exchange, store, *change)) return;
  // Granting a held role again replaces grant_by but keeps the first granted_at, so the entry
  // keeps its place in the list.
  Statement insert = store.prepare(
      "INSERT INTO group_roles (target_type, target_code, user_code, role, grant_by, granted_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT DO UPDATE SET grant_by = excluded.grant_by");
  insert.bind(1, change->type)
      .bind(2, change->code)
      .bind(3, change->user)
      .bind(4, change->role)
      .bind(5, change->by)
      .bind(6, school_wire::nowText());
  if (!insert.run()) {
    refuse(exchange, "not stored", 500);
    return;
  }
  syncGroupAdmin(store, *change, true);
  respondJson(exchange, Json{{"success", true}});
}

void revokeRole(server::HttpExchange& exchange, StateStore& store) {
  const std::optional<RoleChange> change = readChange(exchange);
  if (!change || !mayChangeRoles(exchange, store, *change)) return;
  bool isHeld = false;
  {
    // The inner block ends the reading statement before the DELETE on the same table is prepared.
    Statement held = store.prepare(
        "SELECT 1 FROM group_roles WHERE target_type = ?1 AND target_code = ?2 AND user_code = ?3 AND role = "
        "?4");
    held.bind(1, change->type).bind(2, change->code).bind(3, change->user).bind(4, change->role);
    isHeld = held.next();
  }
  // The lookup is needed because a DELETE that matches no row is no error in SQL, so its result
  // could not tell a role that was never held.
  if (!isHeld) {
    respondJson(exchange, Json{{"success", false}, {"message", "the role is not held"}});
    return;
  }
  Statement remove = store.prepare(
      "DELETE FROM group_roles WHERE target_type = ?1 AND target_code = ?2 AND user_code = ?3 AND role = ?4");
  remove.bind(1, change->type).bind(2, change->code).bind(3, change->user).bind(4, change->role);
  const bool removed = remove.run();
  if (removed) syncGroupAdmin(store, *change, false);
  respondJson(exchange, Json{{"success", removed}});
}

}  // namespace

bool registerRolesFamily(ServiceContext& context, QString* error) {
  // The table must exist before a route can reach it; when the migration fails no route is added.
  if (!context.store.migrate("roles", {kSchemaV1}, error)) return false;
  // The handlers keep this pointer, so the store must live as long as the router can call them.
  StateStore* store = &context.store;
  context.router.add("GET", "/api/role/list",
                     [store](server::HttpExchange& exchange) { answerList(exchange, *store); });
  context.router.add("POST", "/api/role/assign",
                     [store](server::HttpExchange& exchange) { assignRole(exchange, *store); });
  context.router.add("POST", "/api/role/revoke",
                     [store](server::HttpExchange& exchange) { revokeRole(exchange, *store); });
  return true;
}

}  // namespace tixo::service
