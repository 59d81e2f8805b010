// The accounts family's member routes: single members, the member lists of
// groups, member information changes, the admin manager's list uploads,
// blocks and family relations.

#include "families/accounts.h"
#include "families/callers.h"
#include "families/groups.h"

#include "http/http_exchange.h"
#include "wire/bounded_json.h"

namespace tixo::service::accounts {

namespace {

// The member lists come back in user-code order.
Json membersOf(StateStore& store, qint64 groupcode, bool temporary, std::optional<qint64> sinceMs) {
  Json out = Json::array();
  Statement query = store.prepare(
      "SELECT usercode FROM members WHERE groupcode = ?1 AND istemp = ?2 AND modifystamp > ?3 ORDER BY "
      "usercode");
  query.bind(1, groupcode).bind(2, qint64(temporary ? 1 : 0)).bind(3, sinceMs.value_or(-1));
  QList<qint64> codes;
  while (query.next()) codes << query.integer(0);
  for (qint64 code : codes) {
    std::optional<Json> record = memberRecord(store, groupcode, code);
    // Temporary members are shown only while they are still invited.
    if (record && (!temporary || (*record)["del_yn"] == "N")) out.push_back(std::move(*record));
  }
  return out;
}

// The member-level code of a request field, 0 when it is none.
qint64 codeField(const server::FormBody& f, const char* name) {
  return codeOf(f.value(QString::fromLatin1(name))).value_or(0);
}

qint64 codeMember(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? 0 : codeOf(textOf(*it)).value_or(0);
}

void getUser(server::HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  const qint64 usercode = codeField(f, "usercode");
  // Only one's own look-up carries the address.
  const bool own = usercode > 0 && usercode == callers::callerOf(exchange);
  const QList<qint64> groups = groupsOfUser(store, usercode);
  Json out = Json::array();
  if (usercode > 0 && !groups.isEmpty()) {
    // The account-level record: group "0", the first group's name and pictures.
    Json r = *memberRecord(store, groups.first(), usercode, own);
    r["groupcode"] = "0";
    out.push_back(std::move(r));
  } else if (usercode > 0) {
    // An account that belongs to no group yet.
    Statement account = store.prepare("SELECT email FROM accounts WHERE usercode = ?1 AND state <> 'Y'");
    account.bind(1, usercode);
    if (account.next()) {
      out.push_back(Json{{"groupcode", "0"},
                         {"usercode", std::to_string(usercode)},
                         {"provider", "email"},
                         {"email", own ? account.text(0).toStdString() : std::string()},
                         {"haspassword", 1},
                         {"username", ""},
                         {"del_yn", "N"}});
    }
  }
  respondJson(exchange, out);
}

void getUserByGroupCode(server::HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  const qint64 groupcode = codeField(f, "groupcode");
  const qint64 usercode = codeField(f, "usercode");
  const bool withRetired = f.value(QStringLiteral("withretired")) == QStringLiteral("true");
  Json out = Json::array();
  std::optional<Json> record =
      memberRecord(store, groupcode, usercode, usercode > 0 && usercode == callers::callerOf(exchange));
  if (record && (*record)["message"] != "temporary_user_information" &&
      (withRetired || (*record)["del_yn"] != "Y")) {
    out.push_back(std::move(*record));
  }
  respondJson(exchange, out);
}

// The gzip member reads ask as a member of the group (the caller; the body's
// "usercode" names her or nobody).
void getGroupUsers(server::HttpExchange& exchange, StateStore& store) {
  const std::optional<Json> body = jsonBody(exchange.request());
  if (!body || !body->is_object()) {
    respondError(exchange, 400, "invalid_body");
    return;
  }
  const qint64 groupcode = codeMember(*body, "groupcode");
  const std::optional<qint64> since = parseDateMs(textOf(body->value("modifydate", Json())));
  if (!isActiveMember(store, groupcode, callers::callerOf(exchange))) {
    respondGzipJson(exchange, Json::array());
    return;
  }
  respondGzipJson(exchange, membersOf(store, groupcode, false, since));
}

void getGroupUsersBulk(server::HttpExchange& exchange, StateStore& store) {
  const std::optional<Json> body = jsonBody(exchange.request());
  if (!body || !body->is_object() || !body->value("groupcodes", Json()).is_array()) {
    respondError(exchange, 400, "invalid_body");
    return;
  }
  const qint64 requester = callers::callerOf(exchange);
  const std::optional<qint64> since = parseDateMs(textOf(body->value("modifydate", Json())));
  Json out = Json::array();
  for (const Json& code : (*body)["groupcodes"]) {
    const qint64 groupcode = codeOf(textOf(code)).value_or(0);
    if (!isActiveMember(store, groupcode, requester)) continue;
    for (Json& member : membersOf(store, groupcode, false, since)) out.push_back(std::move(member));
  }
  respondGzipJson(exchange, out);
}

// The invited members who have not joined, for the group's administrators.
void getGroupTempUsers(server::HttpExchange& exchange, StateStore& store) {
  const std::optional<Json> body = jsonBody(exchange.request());
  if (!body || !body->is_object()) {
    respondError(exchange, 400, "invalid_body");
    return;
  }
  const qint64 groupcode = codeMember(*body, "groupcode");
  if (!groups::isGroupAdmin(store, groupcode, callers::callerOf(exchange))) {
    respondGzipJson(exchange, Json::array());
    return;
  }
  respondGzipJson(exchange, membersOf(store, groupcode, true, std::nullopt));
}

// What a member changes in her own record, by the form she uses:
// - her profile's status text and pictures, whatever the group says;
// - her name and school position (the self-update form), where the group
//   lets members edit them; her name also where the group does not manage
//   it (a member who is neither staff nor student, or the account's own
//   record, group "0"), as the profile page offers it.
// Everything else of a record (the role, the public rooms, the import
// marks) and taking a member out of the group are an administrator's.
const QStringList kProfileKeys = {QStringLiteral("userdesc"), QStringLiteral("userimage"),
                                  QStringLiteral("userimagebg")};
const QStringList kOwnInfoKeys = {QStringLiteral("username"),  QStringLiteral("usergrade"),
                                  QStringLiteral("userclass"), QStringLiteral("usernumber"),
                                  QStringLiteral("userdept"),  QStringLiteral("userduty"),
                                  QStringLiteral("subject")};

// One change of member information, checked before anything is applied.
// `refusal` is the outcome word of a change that is not made ("invalid",
// "actor", "not_allowed", "not_found"), null for one that may be.
struct MemberChange {
  const char* refusal = nullptr;
  qint64 groupcode = 0;
  qint64 usercode = 0;
  bool removes = false;
  Json info;
};

Json storedData(StateStore& store, qint64 groupcode, qint64 usercode) {
  Statement query = store.prepare("SELECT data FROM members WHERE groupcode = ?1 AND usercode = ?2");
  query.bind(1, groupcode).bind(2, usercode);
  if (!query.next()) return Json::object();
  Json data = wire::parse(query.text(0), wire::kStoredRecord);
  return data.is_object() ? data : Json::object();
}

// Whether the member may make the change to her own record herself.
bool ownChangeAllowed(StateStore& store, const MemberChange& change, bool accountRecord) {
  if (change.removes) return false;
  const Json stored = storedData(store, change.groupcode, change.usercode);
  const QString type = QString::fromStdString(stored.value("usertype", std::string()));
  const bool groupAllows = groups::allowsOwnEdits(store, change.groupcode);
  for (const QString& key : kMemberDataKeys) {
    const auto it = change.info.find(key.toStdString());
    // The insert time is set once, whatever a change says.
    if (it == change.info.end() || it->is_null() || key == QLatin1String("userinserttime")) continue;
    // A field sent as it stands changes nothing.
    if (textOf(*it) == QString::fromStdString(stored.value(key.toStdString(), std::string()))) continue;
    if (kProfileKeys.contains(key)) continue;
    const bool nameUnmanaged = key == QLatin1String("username") &&
                               (accountRecord || (type != QLatin1String("1") && type != QLatin1String("2")));
    if (kOwnInfoKeys.contains(key) && (groupAllows || nameUnmanaged)) continue;
    return false;
  }
  return true;
}

// The one who makes a change is the caller. A change that names her as its
// editor is an administrator's edit when she administers the group, else her
// own profile's; one that names no editor is the self-update form's when it
// is her own record, else her edit as the group's administrator. An editor
// naming anyone else is refused as a forged actor.
MemberChange checkUserInfo(StateStore& store, qint64 caller, Json info) {
  MemberChange change;
  if (!info.is_object()) {
    change.refusal = "invalid";
    return change;
  }
  const Actor editor = actorNamed(info, "editor", caller);
  if (editor == Actor::other) {
    change.refusal = "actor";
    return change;
  }
  change.groupcode = codeMember(info, "groupcode");
  change.usercode = codeMember(info, "usercode");
  change.removes = textOf(info.value("del_yn", Json("N"))) == QLatin1String("Y");
  // Group "0" is the account itself: its record is the first group's (as
  // getuser answers it).
  const bool accountRecord = change.groupcode == 0;
  if (accountRecord) {
    const QList<qint64> groups = groupsOfUser(store, change.usercode);
    if (groups.isEmpty()) {
      change.refusal = change.usercode == caller ? "not_found" : "not_allowed";
      return change;
    }
    change.groupcode = groups.first();
  }
  const bool own = change.usercode > 0 && change.usercode == caller;
  const bool admin = groups::isGroupAdmin(store, change.groupcode, caller);
  change.info = std::move(info);
  if (admin && (!own || editor == Actor::caller)) return change;
  if (!own || !ownChangeAllowed(store, change, accountRecord)) change.refusal = "not_allowed";
  return change;
}

// Applies a checked change. Answers the outcome word.
const char* applyUserInfo(StateStore& store, const MemberChange& change) {
  if (change.refusal) return change.refusal;
  Json changes = change.info;
  changes.erase("userinserttime");  // set once, when the member was added
  if (!updateMember(store, change.groupcode, change.usercode, changes)) return "not_found";
  if (change.removes) {
    Statement q = store.prepare(
        "UPDATE members SET del_yn = 'Y', modifystamp = ?3 WHERE groupcode = ?1 AND usercode = ?2");
    q.bind(1, change.groupcode).bind(2, change.usercode).bind(3, nextStamp());
    q.run();
  }
  return "ok";
}

// An element of a member change list: the change itself, or, as the admin
// manager sends it, an object whose only key "userinfo" holds the change as
// JSON text.
Json changeOfElement(const Json& element) {
  if (element.is_object() && element.size() == 1 && element.contains("userinfo")) {
    const Json& inner = element["userinfo"];
    if (inner.is_string()) return wire::parse(QString::fromStdString(inner.get<std::string>()));
    return inner;
  }
  return element;
}

void updateUserInformation(server::HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  const MemberChange change =
      checkUserInfo(store, callers::callerOf(exchange), wire::parse(f.value(QStringLiteral("userinfo"))));
  const QByteArrayView word(applyUserInfo(store, change));
  if (word == "invalid") {
    respondError(exchange, 400, "invalid_userinfo");
  } else if (word == "actor") {
    callers::refuseForbidden(exchange, "actor");
  } else if (word == "not_allowed") {
    respondError(exchange, 403, "not_allowed");
  } else if (word == "not_found") {
    respondError(exchange, 404, "no_such_member");
  } else {
    respondJson(exchange, Json{{"result", "ok"},
                               {"groupcode", std::to_string(change.groupcode)},
                               {"usercode", std::to_string(change.usercode)}});
  }
}

// The whole list or nothing: a list holding a change its caller may not
// make (another member's, when she administers no group of theirs, or a
// field the group keeps to its administrators) is refused before any
// change is applied.
void updateUserInformations(server::HttpExchange& exchange, StateStore& store) {
  const std::optional<Json> body = jsonBody(exchange.request());
  if (!body || !body->is_array()) {
    respondError(exchange, 400, "invalid_body");
    return;
  }
  const qint64 caller = callers::callerOf(exchange);
  QList<MemberChange> changes;
  for (const Json& element : *body) {
    MemberChange change = checkUserInfo(store, caller, changeOfElement(element));
    if (change.refusal && QByteArrayView(change.refusal) == "actor") {
      callers::refuseForbidden(exchange, "actor");
      return;
    }
    if (change.refusal && QByteArrayView(change.refusal) == "not_allowed") {
      respondError(exchange, 403, "not_allowed");
      return;
    }
    changes.append(std::move(change));
  }
  Json out = Json::array();
  store.exec("BEGIN");
  for (const MemberChange& change : std::as_const(changes)) {
    const char* outcome = applyUserInfo(store, change);
    out.push_back(Json{{"groupcode", std::to_string(change.groupcode)},
                       {"usercode", std::to_string(change.usercode)},
                       {"result", outcome}});
  }
  store.exec("COMMIT");
  respondJson(exchange, out);
}

// The members of an upload: a list of member maps, or an object whose
// "users" list holds them (its "groupcode" applies to maps without one).
QList<Json> uploadedMembers(const Json& body) {
  QList<Json> out;
  const Json* list = &body;
  std::string defaultGroup;
  if (body.is_object()) {
    defaultGroup = textOf(body.value("groupcode", Json())).toStdString();
    const auto it = body.find("users");
    if (it == body.end()) return out;
    list = &*it;
  }
  if (!list->is_array()) return out;
  for (const Json& m : *list) {
    if (!m.is_object()) continue;
    Json member = m;
    if (codeMember(member, "groupcode") == 0 && !defaultGroup.empty()) member["groupcode"] = defaultGroup;
    out.append(std::move(member));
  }
  return out;
}

// Registers the uploaded members of existing groups as invited members with
// new user codes. Answers how many.
qint64 registerUploaded(StateStore& store, const QList<Json>& members) {
  qint64 count = 0;
  store.exec("BEGIN");
  for (const Json& m : members) {
    const qint64 groupcode = codeMember(m, "groupcode");
    if (!groups::groupExists(store, groupcode)) continue;
    Json fields = m;
    fields.erase("usercode");
    const qint64 fresh = allocateUserCode(store);
    if (fresh > 0 && putMember(store, groupcode, fresh, fields, true)) ++count;
  }
  store.exec("COMMIT");
  return count;
}

// Rosters are uploaded by the administrators of the groups they fill: a
// list naming a group the caller does not administer is refused whole.
bool administersEveryGroup(StateStore& store, const QList<Json>& members, qint64 caller) {
  for (const Json& m : members) {
    if (!groups::isGroupAdmin(store, codeMember(m, "groupcode"), caller)) return false;
  }
  return true;
}

void resetUsers(server::HttpExchange& exchange, StateStore& store) {
  const std::optional<Json> body = jsonBody(exchange.request());
  if (!body) {
    respondError(exchange, 400, "invalid_body");
    return;
  }
  const QList<Json> members = uploadedMembers(*body);
  if (!administersEveryGroup(store, members, callers::callerOf(exchange))) {
    respondError(exchange, 403, "not_allowed");
    return;
  }
  // The upload's rows are new people (user code "0"): a member who is there
  // already is changed through "updateuserinformations".
  for (const Json& m : members) {
    if (codeMember(m, "usercode") > 0) {
      respondError(exchange, 403, "not_allowed");
      return;
    }
  }
  const qint64 count = registerUploaded(store, members);
  respondJson(exchange, Json::array({Json{{"code", 0}, {"count", count}}}));
}

void recordTemporaryUsers(server::HttpExchange& exchange, StateStore& store) {
  const std::optional<Json> body = jsonBody(exchange.request());
  if (!body || !body->is_array()) {
    respondError(exchange, 400, "invalid_body");
    return;
  }
  QList<Json> members;
  for (const Json& m : *body) {
    if (m.is_object()) members.append(m);  // always new members
  }
  if (!administersEveryGroup(store, members, callers::callerOf(exchange))) {
    respondError(exchange, 403, "not_allowed");
    return;
  }
  const qint64 count = registerUploaded(store, members);
  respondJson(exchange, Json::array({Json{{"code", 0}, {"count", count}}}));
}

void setUserBlock(server::HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  const QString method = f.value(QStringLiteral("method"));
  const qint64 groupcode = codeField(f, "groupcode");
  // The one who blocks is the caller ("usercode" names her or nobody).
  const qint64 usercode = callers::callerOf(exchange);
  const qint64 othercode = codeField(f, "othercode");
  if ((method != QStringLiteral("insert") && method != QStringLiteral("remove")) || usercode == 0 ||
      othercode == 0 || usercode == othercode) {
    respondError(exchange, 400, "invalid_block");
    return;
  }
  Statement change = store.prepare(method == QStringLiteral("insert")
                                       ? "INSERT OR IGNORE INTO user_blocks (groupcode, usercode, othercode) "
                                         "VALUES (?1, ?2, ?3)"
                                       : "DELETE FROM user_blocks WHERE groupcode = ?1 AND usercode = ?2 AND "
                                         "othercode = ?3");
  change.bind(1, groupcode).bind(2, usercode).bind(3, othercode);
  change.run();
  Statement touch =
      store.prepare("UPDATE members SET modifystamp = ?4 WHERE groupcode = ?1 AND usercode IN (?2, ?3)");
  touch.bind(1, groupcode).bind(2, usercode).bind(3, othercode).bind(4, nextStamp());
  touch.run();
  const std::optional<Json> record = memberRecord(store, groupcode, usercode);
  respondJson(exchange, Json{{"result", "ok"},
                             {"method", method.toStdString()},
                             {"blockedusercodes", record ? (*record)["blockedusercodes"] : Json::array()}});
}

void updateRelationUsers(server::HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  if (f.value(QStringLiteral("method")) != QStringLiteral("remove")) {
    respondError(exchange, 400, "invalid_method");
    return;
  }
  const qint64 groupcode = codeField(f, "groupcode");
  // A relation is ended by one of its two sides, the caller.
  const qint64 usercode = callers::callerOf(exchange);
  const qint64 othercode = codeField(f, "othercode");
  Statement drop = store.prepare(
      "DELETE FROM user_relations WHERE groupcode = ?1 AND ((usercode = ?2 AND othercode = ?3) OR "
      "(usercode = ?3 AND othercode = ?2))");
  drop.bind(1, groupcode).bind(2, usercode).bind(3, othercode);
  drop.run();
  Statement touch =
      store.prepare("UPDATE members SET modifystamp = ?4 WHERE groupcode = ?1 AND usercode IN (?2, ?3)");
  touch.bind(1, groupcode).bind(2, usercode).bind(3, othercode).bind(4, nextStamp());
  touch.run();
  respondJson(exchange, Json{{"result", "ok"}});
}

}  // namespace

void registerMemberRoutes(ServiceContext& context) {
  StateStore* store = &context.store;
  const auto route = [&context, store](const char* path,
                                       void (*handler)(server::HttpExchange&, StateStore&)) {
    context.router.add("POST", QByteArray("/") + path,
                       [store, handler](server::HttpExchange& exchange) { handler(exchange, *store); });
  };
  route("getuser", getUser);
  route("getuserbygroupcode", getUserByGroupCode);
  route("getgroupuserGzip", getGroupUsers);
  route("getgroupuserbulkGzip", getGroupUsersBulk);
  route("getgroupusertempGzip", getGroupTempUsers);
  route("updateuserinformation", updateUserInformation);
  route("updateuserinformations", updateUserInformations);
  route("resetusers", resetUsers);
  route("recordtemporaryusers", recordTemporaryUsers);
  route("setuserblock", setUserBlock);
  route("updaterelationusers", updateRelationUsers);
}

}  // namespace tixo::service::accounts
