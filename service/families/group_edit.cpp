/*
 * Answers the group page's create and update calls by turning the page's nested JSON into the flat
 * keys of a group record. Both handlers go through fieldsOf, which yields just the keys the body
 * holds, so one mapping fills a new record and patches a stored one. Creation runs its checks
 * first and then writes the record, the member, the administrator and the role between BEGIN and
 * COMMIT. An update lays the changes over the stored JSON and writes it back with a new stamp.
 */
#include "families/group_edit.h"

#include "families/accounts.h"
#include "families/callers.h"
#include "families/groups.h"
#include "families/school.h"
#include "foundation/json_write.h"
#include "http/http_exchange.h"
#include "wire/bounded_json.h"

#include <QSet>

namespace tixo::service {

namespace {

using school_wire::utf8;

// An array, not a pointer: updateGroup takes the prefix length from sizeof.
constexpr char kUpdatePrefix[] = "/api/group/update/";

// Compared exactly, case included. The empty text is not in the set, so a create call without a
// type is refused.
const QSet<QString>& knownTypes() {
  static const QSet<QString> types = {QStringLiteral("SCH_ELEMENTARY"), QStringLiteral("SCH_MIDDLE"),
                                      QStringLiteral("SCH_HIGH"),       QStringLiteral("SCH_ALTERNATIVE"),
                                      QStringLiteral("SCH_UNIVERSITY"), QStringLiteral("SCH_INTERNATIONAL"),
                                      QStringLiteral("EDU_ACADEMY"),    QStringLiteral("CORP"),
                                      QStringLiteral("CHURCH"),         QStringLiteral("COMMUNITY"),
                                      QStringLiteral("FAMILY")};
  return types;
}

void refuse(server::HttpExchange& exchange, int status, const char* message) {
  respondJson(exchange, Json{{"success", false}, {"message", message}}, status);
}

QString textField(const Json& body, const char* key) {
  const auto it = body.find(key);
  return it == body.end() ? QString() : accounts::textOf(*it).trimmed();
}

// Null when the key is missing or the value is no object, so lookups can be chained. A key holding
// JSON null still gives a pointer. The pointer refers into the object and must not outlive it.
const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// The picture code a group record keeps.
QString imageCode(const QString& text) {
  // In "/getimage?type=x&code=ab.png" the last "code=" is found and its 5 characters are skipped,
  // which leaves "ab.png". Text without it is taken as the code itself.
  const qsizetype at = text.lastIndexOf(QLatin1String("code="));
  return at >= 0 ? text.mid(at + 5) : text;
}

// The record fields of the page's keys that the body holds.
Json fieldsOf(const Json& body) {
  Json f = Json::object();
  const auto text = [&](const char* from, const char* to) {
    // Presence decides, not content: an empty homepage that was sent replaces the stored one, a
    // missing key leaves it alone.
    if (member(body, from)) f[to] = utf8(textField(body, from));
  };
  text("group_type", "grouptype");
  text("group_name", "groupname");
  text("group_desc", "groupdesc");
  text("homepage", "homepage");
  if (member(body, "group_image")) {
    const QString code = imageCode(textField(body, "group_image"));
    f["groupimage"] = utf8(code.isEmpty() ? QStringLiteral("default") : code);
  }
  if (const Json* p = member(body, "properties"); p && p->is_object()) {
    const auto flag = [&](const Json* from, const char* key, const char* to) {
      if (!from) return;
      if (const Json* v = member(*from, key); v && v->is_boolean()) f[to] = *v;
    };
    const Json* calls = member(*p, "communication_method");
    flag(calls, "voice_call", "enable_teethtalk");
    flag(calls, "video_call", "enable_facetalk");
    flag(p, "allow_userinfo_edit", "allow_userinfo_edit");
    flag(p, "allow_use_schedule", "allow_use_schedule");
    flag(p, "allow_use_edr", "allow_use_edr");
    if (const Json* m = member(*p, "edr_ai_model"); m && m->is_string()) f["edr_ai_model"] = *m;
    if (const Json* a = member(*p, "announcement"); a && a->is_object()) f["announcement_properties"] = *a;
    if (const Json* perm = member(*p, "permission"); perm && perm->is_object()) {
      Json codes = Json::array();
      if (const Json* list = member(*perm, "meal_admin_codes"); list && list->is_array()) {
        for (const Json& c : *list) {
          const QString code = accounts::textOf(c);
          if (!code.isEmpty()) codes.push_back(utf8(code));
        }
      }
      // A permission object without a list still stores an empty one, so an update carrying it
      // clears the meal administrators.
      f["permission_properties"] = Json{{"meal_admin_codes", codes}};
    }
    if (const Json* time = member(*p, "available_time"); time && time->is_object()) {
      const auto slot = [&](const char* key, const char* to) {
        const Json* v = member(*time, key);
        // A slot that is missing or no string becomes null, which clears that time on update. On
        // create groupDataOf drops the null, and groupRecord answers null for the missing key
        // anyway.
        f[to] = v && v->is_string() ? *v : Json(nullptr);
      };
      slot("start", "available_time_start");
      slot("end", "available_time_end");
    }
  }
  return f;
}

void createGroup(server::HttpExchange& exchange, StateStore& store) {
  const std::optional<Json> body = accounts::jsonBody(exchange.request());
  if (!body || !body->is_object()) {
    refuse(exchange, 400, "the body is not a JSON object");
    return;
  }
  // The creator is the caller ("adminusercode" names her or nobody).
  const qint64 admin = callers::callerOf(exchange);
  Statement known = store.prepare("SELECT 1 FROM user_codes WHERE usercode = ?1");
  known.bind(1, admin);
  if (admin <= accounts::kSupportUserCode || !known.next()) {
    refuse(exchange, 400, "unknown creator");
    return;
  }
  if (!knownTypes().contains(textField(*body, "group_type"))) {
    refuse(exchange, 400, "unknown group type");
    return;
  }
  if (textField(*body, "group_name").isEmpty()) {
    refuse(exchange, 400, "the group needs a name");
    return;
  }
  // One transaction, so that a group is not left behind when its creator cannot be stored as a
  // member.
  store.exec("BEGIN");
  const std::optional<qint64> groupcode = groups::createGroup(store, fieldsOf(*body));
  Json creator{{"username", utf8(textField(*body, "adminusername"))}, {"usertype", "1"}};
  if (!groupcode || !accounts::putMember(store, *groupcode, admin, creator, false)) {
    store.exec("ROLLBACK");
    refuse(exchange, 500, "not stored");
    return;
  }
  groups::addAdmin(store, *groupcode, admin);
  Statement role = store.prepare(
      "INSERT OR IGNORE INTO group_roles (target_type, target_code, user_code, role, grant_by, granted_at) "
      "VALUES ('group', ?1, ?2, 'admin', ?2, ?3)");
  role.bind(1, QString::number(*groupcode)).bind(2, QString::number(admin)).bind(3, school_wire::nowText());
  role.run();
  store.exec("COMMIT");
  respondJson(exchange, Json{{"success", true}, {"groupcode", *groupcode}});
}

void updateGroup(server::HttpExchange& exchange, StateStore& store) {
  const QByteArray path = exchange.request().path;
  // sizeof counts the closing NUL, hence the minus one: 19 - 1 = 18 characters are cut and
  // "/api/group/update/42" leaves "42". Text that gives no code becomes 0 and ends in the 404
  // below.
  const qint64 groupcode =
      accounts::codeOf(QString::fromUtf8(path.mid(qsizetype(sizeof(kUpdatePrefix)) - 1))).value_or(0);
  const std::optional<Json> body = accounts::jsonBody(exchange.request());
  if (!body || !body->is_object()) {
    refuse(exchange, 400, "the body is not a JSON object");
    return;
  }
  Statement query = store.prepare("SELECT data FROM school_groups WHERE groupcode = ?1");
  query.bind(1, groupcode);
  if (groupcode <= 0 || !query.next()) {
    refuse(exchange, 404, "no such group");
    return;
  }
  // A group's page is its administrators'.
  if (!groups::isGroupAdmin(store, groupcode, callers::callerOf(exchange))) {
    refuse(exchange, 403, "only an administrator of the group changes it");
    return;
  }
  // The type is checked only when it was sent, since an update may leave it out.
  if (body->contains("group_type") && !knownTypes().contains(textField(*body, "group_type"))) {
    refuse(exchange, 400, "unknown group type");
    return;
  }
  Json data = wire::parse(query.text(0), wire::kStoredRecord);
  if (!data.is_object()) data = Json::object();
  const Json changes = fieldsOf(*body);
  // A shallow merge: keys that were not sent keep their stored value, while
  // announcement_properties and permission_properties are replaced as a whole, not key by key.
  for (const auto& [key, value] : changes.items()) data[key] = value;
  Statement update =
      store.prepare("UPDATE school_groups SET data = ?2, modifystamp = ?3 WHERE groupcode = ?1");
  update.bind(1, groupcode)
      .bind(2, QString::fromStdString(tixo::jsonText(data)))
      .bind(3, accounts::nextStamp());
  if (!update.run()) {
    refuse(exchange, 500, "not stored");
    return;
  }
  respondJson(exchange, Json{{"success", true}});
}

}  // namespace

bool registerGroupEditFamily(ServiceContext& context, QString* error) {
  Q_UNUSED(error);
  // The handlers copy this pointer, so the store must outlive the router's use of them; the
  // context itself is not captured.
  StateStore* store = &context.store;
  context.router.add("POST", "/api/group/create",
                     [store](server::HttpExchange& exchange) { createGroup(exchange, *store); });
  context.router.addPrefix("POST", kUpdatePrefix,
                           [store](server::HttpExchange& exchange) { updateGroup(exchange, *store); });
  return true;
}

}  // namespace tixo::service
