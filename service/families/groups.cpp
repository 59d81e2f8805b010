/*
 * Keeps the groups, their administrators and the invite codes, and answers the client's calls on
 * them. A group is a row of JSON holding only what was set; groupRecord is where it is read for
 * answers and where defaults are filled in. An invite code is minted by createInviteCode for one
 * of the two set calls and redeemed in ckInviteCode, which joins a member, links two users or adds
 * a sign-in credential. mayInvite guards both ends, so a right to invite is tested when a member's
 * code is made and again before it signs anyone in.
 */
#include "families/groups.h"

#include "families/accounts.h"
#include "families/callers.h"
#include "families/invitations.h"
#include "foundation/json_write.h"
#include "http/http_exchange.h"
#include "wire/bounded_json.h"

#include <QStringList>

namespace tixo::service {

namespace {

using accounts::codeOf;
using accounts::textOf;

// AUTOINCREMENT keeps the code of a deleted group from being given out again. In invite_codes,
// istempuser tells the kind of code: "1" for a member still invited, "0" for one already active,
// "2" for a family link, whose usercode is 0 until somebody redeems it. use_yn is 'Y' while the
// code can be redeemed.
constexpr const char* kSchemaV1 = R"sql(
CREATE TABLE school_groups (
  groupcode INTEGER PRIMARY KEY AUTOINCREMENT,
  data TEXT NOT NULL,
  modifystamp INTEGER NOT NULL
);
CREATE TABLE group_admins (
  groupcode INTEGER NOT NULL,
  usercode INTEGER NOT NULL,
  PRIMARY KEY (groupcode, usercode)
);
CREATE TABLE invite_codes (
  invitationcode TEXT PRIMARY KEY,
  groupcode INTEGER NOT NULL,
  invitercode INTEGER NOT NULL,
  usercode INTEGER NOT NULL,
  istempuser TEXT NOT NULL,
  data TEXT NOT NULL,
  use_yn TEXT NOT NULL,
  insertdate TEXT NOT NULL
);
CREATE INDEX invite_codes_by_inviter ON invite_codes (groupcode, invitercode);
)sql";

// A search answers at most this many groups.
constexpr int kSearchLimit = 50;
// Draws of a fresh invite code before giving up (a clash is already rare).
constexpr int kInviteCodeDraws = 16;

// The group fields a row keeps, with the reader's defaults filled in.
const char* const kTextKeys[] = {
    "grouptype",      "groupname",          "groupdesc",    "groupimage",           "homepage",
    "groupnoticeurl", "groupnewsletterurl", "edr_ai_model", "available_time_start", "available_time_end"};
// Kept only as real JSON booleans.
const char* const kSwitchKeys[] = {"enable_teethtalk", "enable_facetalk", "allow_use_schedule",
                                   "allow_use_edr", "allow_userinfo_edit"};
// Kept only as JSON objects, stored whole without a look at their inner keys.
const char* const kMapKeys[] = {"announcement_properties", "permission_properties"};

// The invited member's fields an invite code carries.
const char* const kInviteMemberKeys[] = {"invitationname", "usergrade", "userclass", "usernumber", "userdept",
                                         "userduty",       "subject",   "usertype",  "userroom"};

// Filters by key and by type. A value of the wrong type is dropped, not converted, so that the
// reader's default applies: enable_facetalk sent as the text "true" is not stored and reads back
// as false.
Json groupDataOf(const Json& fields) {
  Json data = Json::object();
  for (const char* key : kTextKeys) {
    const auto it = fields.find(key);
    if (it != fields.end() && it->is_string()) data[key] = *it;
  }
  for (const char* key : kSwitchKeys) {
    const auto it = fields.find(key);
    if (it != fields.end() && it->is_boolean()) data[key] = *it;
  }
  for (const char* key : kMapKeys) {
    const auto it = fields.find(key);
    if (it != fields.end() && it->is_object()) data[key] = *it;
  }
  return data;
}

// Sorted numerically by the query, so the joined list is stable: administrators 12 and 7 give
// "7,12".
QStringList adminCodes(StateStore& store, qint64 groupcode) {
  QStringList out;
  Statement query = store.prepare("SELECT usercode FROM group_admins WHERE groupcode = ?1 ORDER BY usercode");
  query.bind(1, groupcode);
  while (query.next()) out << QString::number(query.integer(0));
  return out;
}

// One invite code row as the client's InviteCode reads it.
Json inviteEntry(StateStore& store, const QString& code, const char* resultcode) {
  Statement query = store.prepare(
      "SELECT groupcode, invitercode, usercode, istempuser, data, use_yn, insertdate FROM invite_codes "
      "WHERE invitationcode = ?1");
  query.bind(1, code);
  // A code without a row still gets an entry, with nothing but its resultcode.
  if (!query.next()) return Json{{"resultcode", resultcode}};
  const qint64 groupcode = query.integer(0);
  Json data = wire::parse(query.text(4), wire::kStoredRecord);
  if (!data.is_object()) data = Json::object();
  // Viewer 0 stands for nobody; only the group's name and description are used here.
  const std::optional<Json> group = groups::groupRecord(store, groupcode, 0);
  // value() throws when a stored value is not a string. createInviteCode writes each of these
  // fields as text, and a new writer of the data column must do the same.
  const auto text = [&data](const char* key, const char* fallback = "") {
    return data.value(key, std::string(fallback));
  };
  Json e = Json::object();
  // The caller picks the result: "0" for a usable code, "1" for an unknown or used one, "2" for a
  // link just made. The refusal "3" is answered without an entry.
  e["resultcode"] = resultcode;
  e["istempuser"] = query.text(3).toStdString();
  e["invitercode"] = std::to_string(query.integer(1));
  e["usercode"] = std::to_string(query.integer(2));
  e["groupcode"] = std::to_string(groupcode);
  // Empty texts when the group's record is gone; the code itself is still listed.
  e["groupname"] = group ? (*group)["groupname"] : Json("");
  e["groupdesc"] = group ? (*group)["groupdesc"] : Json("");
  e["groupadmin"] = adminCodes(store, groupcode).join(QLatin1Char(',')).toStdString();
  e["invitationcode"] = code.toStdString();
  for (const char* key : kInviteMemberKeys)
    e[key] = text(key, std::string_view(key) == "usertype" ? "3" : "");
  e["insertdate"] = query.text(6).toStdString();
  e["use_yn"] = query.text(5).toStdString();
  return e;
}

// The member fields of an invited member, from the InviteCode keys.
Json memberFieldsOf(const Json& invite) {
  Json m = Json::object();
  const auto copy = [&](const char* from, const char* to) {
    const auto it = invite.find(from);
    // A JSON null counts as not sent, and numbers become text, so a usernumber of 5 is stored as
    // "5".
    if (it != invite.end() && !it->is_null()) m[to] = textOf(*it).toStdString();
  };
  copy("invitationname", "username");
  for (const char* key :
       {"usergrade", "userclass", "usernumber", "userdept", "userduty", "subject", "usertype"}) {
    copy(key, key);
  }
  copy("userroom", "userroomour");
  // The same default as in createInviteCode, so the member record and the code agree on the type.
  if (!m.contains("usertype")) m["usertype"] = "3";
  return m;
}

// Missing and unreadable codes both give 0, which the callers treat as no code at all.
qint64 codeMember(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? 0 : codeOf(textOf(*it)).value_or(0);
}

void getGroup(server::HttpExchange& exchange, StateStore& store) {
  const std::optional<Json> body = accounts::jsonBody(exchange.request());
  if (!body || !body->is_object()) {
    accounts::respondError(exchange, 400, "invalid_body");
    return;
  }
  // The caller's own groups ("usercode" names her or nobody), with her flags.
  const qint64 usercode = callers::callerOf(exchange);
  Json out = Json::array();
  // Every call asks for all of the user's groups.
  for (qint64 groupcode : accounts::groupsOfUser(store, usercode)) {
    // A membership whose group has no record is left out of the answer.
    if (std::optional<Json> group = groups::groupRecord(store, groupcode, usercode))
      out.push_back(std::move(*group));
  }
  accounts::respondGzipJson(exchange, out);
}

void searchGroup(server::HttpExchange& exchange, StateStore& store) {
  const QString keyword = exchange.request().form().value(QStringLiteral("keyword")).trimmed();
  Json out = Json::array();
  // An empty keyword would turn into "%%" and match every named group, so it answers an empty
  // list.
  if (!keyword.isEmpty()) {
    QString pattern = keyword;
    // The backslash goes first; done later, it would double the ones added for the wildcards.
    // "5%_a" becomes "5\%\_a" and matches only that text.
    pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    // LIKE reads its pattern only up to a NUL, so "%\0%" would match every
    // group: instr() compares the whole keyword (as LIKE does, ASCII letters
    // in either case).
    Statement query = store.prepare(
        "SELECT groupcode FROM school_groups WHERE json_extract(data, '$.groupname') LIKE ?1 ESCAPE '\\' "
        "AND instr(lower(json_extract(data, '$.groupname')), lower(?3)) > 0 ORDER BY groupcode LIMIT ?2");
    // ?1 takes the escaped pattern, ?3 the keyword as typed, because instr() knows no wildcards or
    // escapes.
    query.bind(1, QLatin1Char('%') + pattern + QLatin1Char('%'))
        .bind(2, qint64(kSearchLimit))
        .bind(3, keyword);
    // The codes are collected before the records are read, so the search is finished when
    // groupRecord runs its own queries.
    QList<qint64> codes;
    while (query.next()) codes << query.integer(0);
    for (qint64 code : codes) {
      if (std::optional<Json> group = groups::groupRecord(store, code, 0)) out.push_back(std::move(*group));
    }
  }
  respondJson(exchange, out);
}

// Whether the inviter may make a code for the member of the group: an
// administrator of the group, or, for a member still invited, whoever
// invited them (an earlier code of theirs names that inviter; `besides`, a
// code that does not count for it: the one being redeemed, which cannot
// vouch for itself).
bool mayInvite(StateStore& store, qint64 groupcode, qint64 inviter, qint64 usercode,
               const QString& besides = QString()) {
  if (inviter <= 0) return false;
  // An administrator may invite anybody, including a member who does not exist yet.
  if (groups::isGroupAdmin(store, groupcode, inviter)) return true;
  // For anyone else the member must be on record and not yet active. An entry without a usercode
  // fails here, so only administrators can bring in new members.
  if (usercode <= 0 || !accounts::memberRecord(store, groupcode, usercode) ||
      accounts::isActiveMember(store, groupcode, usercode))
    return false;
  // Link codes are left out because redeeming one writes the redeemer into its usercode, which
  // would otherwise read as an invitation by the issuer.
  Statement earlier = store.prepare(
      "SELECT 1 FROM invite_codes WHERE groupcode = ?1 AND usercode = ?2 AND invitercode = ?3 AND "
      "istempuser <> '2' AND invitationcode <> ?4");
  earlier.bind(1, groupcode).bind(2, usercode).bind(3, inviter).bind(4, besides);
  return earlier.next();
}

// Member codes from the admin manager: a code for each listed member,
// creating the invited member first when the entry names none of the group.
// The inviter is the caller: an entry's "invitercode" names her or nobody
// (the admin manager's own entries name none). The whole list is refused
// when she may not invite one of its members.
void setInviteCode(server::HttpExchange& exchange, StateStore& store) {
  const std::optional<Json> body = accounts::jsonBody(exchange.request());
  if (!body || !body->is_array()) {
    accounts::respondError(exchange, 400, "invalid_body");
    return;
  }
  const qint64 inviter = callers::callerOf(exchange);
  // A first pass that only checks. It must end before anything is written, since one refused entry
  // refuses the whole list.
  for (const Json& invite : *body) {
    if (!invite.is_object()) continue;
    if (accounts::actorNamed(invite, "invitercode", inviter) == accounts::Actor::other) {
      callers::refuseForbidden(exchange, "actor");
      return;
    }
    if (!mayInvite(store, codeMember(invite, "groupcode"), inviter, codeMember(invite, "usercode"))) {
      accounts::respondError(exchange, 403, "not_allowed");
      return;
    }
  }
  Json out = Json::array();
  store.exec("BEGIN");
  for (const Json& invite : *body) {
    if (!invite.is_object()) continue;
    const qint64 groupcode = codeMember(invite, "groupcode");
    // Entries that cannot be served are skipped and the others still get their codes, so the
    // answer can be shorter than the request.
    if (!groups::groupExists(store, groupcode)) continue;
    qint64 usercode = codeMember(invite, "usercode");
    bool temporary = true;
    if (usercode > 0 && accounts::memberRecord(store, groupcode, usercode)) {
      // An active member gets a code of kind "0", one who has not joined yet a code of kind "1".
      temporary = !accounts::isActiveMember(store, groupcode, usercode);
    } else {
      // Also reached when the entry names a usercode that is not in this group: that number is not
      // used, and the new member gets a fresh one.
      usercode = accounts::allocateUserCode(store);
      if (usercode <= 0 || !accounts::putMember(store, groupcode, usercode, memberFieldsOf(invite), true))
        continue;
    }
    const std::optional<QString> code = groups::createInviteCode(
        store, groupcode, inviter, usercode, temporary ? QStringLiteral("1") : QStringLiteral("0"), invite);
    // No code means that every draw failed; the member created above stays in the group.
    if (code) out.push_back(inviteEntry(store, *code, "0"));
  }
  store.exec("COMMIT");
  respondJson(exchange, out);
}

// Family-link codes: whoever enters one is linked to its issuer, the caller
// (a member of the group; an entry's "invitercode" names her or nobody).
void setInviteCodeForRelationUser(server::HttpExchange& exchange, StateStore& store) {
  const std::optional<Json> body = accounts::jsonBody(exchange.request());
  if (!body || !body->is_array()) {
    accounts::respondError(exchange, 400, "invalid_body");
    return;
  }
  const qint64 issuer = callers::callerOf(exchange);
  // As in setInviteCode, a foreign "invitercode" anywhere in the list stops the call before the
  // first code is made.
  for (const Json& invite : *body) {
    if (accounts::actorNamed(invite, "invitercode", issuer) == accounts::Actor::other) {
      callers::refuseForbidden(exchange, "actor");
      return;
    }
  }
  Json out = Json::array();
  for (const Json& invite : *body) {
    if (!invite.is_object()) continue;
    const qint64 groupcode = codeMember(invite, "groupcode");
    // Groups in which the issuer is not an active member are passed over without an error.
    if (!accounts::isActiveMember(store, groupcode, issuer)) continue;
    // The usercode is 0 because nobody knows yet who will enter the code; ckInviteCode fills it
    // in.
    const std::optional<QString> code =
        groups::createInviteCode(store, groupcode, issuer, 0, QStringLiteral("2"), invite);
    if (code) out.push_back(inviteEntry(store, *code, "0"));
  }
  respondJson(exchange, out);
}

// The check of a typed code. Public: a signed-out desktop signs in with a
// member's own code. Who types it is the caller (nobody when signed out);
// the body's "usercode" names her or nobody.
void ckInviteCode(server::HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  // Trimmed and put in capitals before the lookup, so a code stored in capitals is also found when
  // typed in small letters.
  const QString code = f.value(QStringLiteral("invitecode")).trimmed().toUpper();
  const qint64 usercode = callers::callerOf(exchange);
  const qint64 named = codeOf(f.value(QStringLiteral("usercode"))).value_or(0);
  // A missing or zero "usercode" passes; a different one is refused before the code is looked up,
  // so the answer tells nothing about the code.
  if (named > 0 && named != usercode) {
    callers::refuseForbidden(exchange, "actor");
    return;
  }
  Statement query = store.prepare(
      "SELECT groupcode, invitercode, usercode, istempuser FROM invite_codes WHERE invitationcode = ?1 "
      "AND use_yn = 'Y'");
  query.bind(1, code);
  // Empty, unknown and used codes get the same answer, "1".
  if (code.isEmpty() || !query.next()) {
    respondJson(exchange, Json::array({Json{{"resultcode", "1"}}}));
    return;
  }
  const qint64 groupcode = query.integer(0);
  const qint64 issuer = query.integer(1);
  const qint64 member = query.integer(2);
  const QString kind = query.text(3);

  // A family link. Its branch ends the call, so no sign-in credential comes from a code of this
  // kind.
  if (kind == QStringLiteral("2")) {
    // Linking needs someone signed in; an anonymous try learns nothing more.
    if (usercode == 0 || usercode == issuer) {
      respondJson(exchange, Json::array({Json{{"resultcode", "3"}}}));
      return;
    }
    // Membership, relation and the spending of the code belong together: a link without the spent
    // mark could be redeemed a second time.
    store.exec("BEGIN");
    if (!accounts::memberRecord(store, groupcode, usercode)) {
      // The name is the one memberName finds for the user, as the code's own fields are not read
      // here.
      Json fields{{"username", accounts::memberName(store, usercode).toStdString()}, {"usertype", "3"}};
      accounts::putMember(store, groupcode, usercode, fields, false);
    } else {
      // Already on record, perhaps only invited: redeeming the link also completes that
      // invitation.
      accounts::markJoined(store, groupcode, usercode);
    }
    accounts::addRelation(store, groupcode, issuer, usercode);
    Statement use =
        store.prepare("UPDATE invite_codes SET use_yn = 'N', usercode = ?2 WHERE invitationcode = ?1");
    // Writing the redeemer into the row lets getInvitationsForUser show the issuer who used the
    // code.
    use.bind(1, code).bind(2, usercode);
    use.run();
    store.exec("COMMIT");
    // Read after the update, so the entry already shows use_yn "N" and the caller's usercode.
    respondJson(exchange, Json::array({inviteEntry(store, code, "2")}));
    return;
  }
  // Typed while signed out, the code signs its member in once, with a
  // credential of its own, when its issuer may still invite that member
  // (as she needed to mint it); the client signs in with nothing less.
  const bool signsIn = usercode == 0 && mayInvite(store, groupcode, issuer, member, code);
  // A member's own code: the member joins (when invited).
  accounts::markJoined(store, groupcode, member);
  Json entry = inviteEntry(store, code, "0");
  // signsIn has to be settled before markJoined: mayInvite turns down a non-administrator once the
  // member is active, so asking afterwards would deny the credential to members such an issuer
  // invited.
  if (signsIn) {
    const QString device = f.value(QStringLiteral("device")).simplified();
    // Without a credential the entry is still answered, only without that key.
    if (const std::optional<QString> credential = invitations::signInCredential(store, code, member, device))
      entry["credential"] = credential->toStdString();
  }
  respondJson(exchange, Json::array({std::move(entry)}));
}

// The codes the caller issued ("usercode" names her or nobody).
void getInvitationsForUser(server::HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  const qint64 groupcode = codeOf(f.value(QStringLiteral("groupcode"))).value_or(0);
  const qint64 usercode = callers::callerOf(exchange);
  Statement query = store.prepare(
      "SELECT invitationcode, use_yn FROM invite_codes WHERE groupcode = ?1 AND invitercode = ?2 "
      "ORDER BY insertdate, invitationcode");
  query.bind(1, groupcode).bind(2, usercode);
  // Used codes are listed too, with resultcode "1", and link codes appear next to member codes
  // because the query does not ask for the kind.
  QList<QPair<QString, bool>> codes;
  while (query.next()) codes.append({query.text(0), query.text(1) == QStringLiteral("Y")});
  Json out = Json::array();
  for (const auto& [code, live] : codes) out.push_back(inviteEntry(store, code, live ? "0" : "1"));
  respondJson(exchange, out);
}

}  // namespace

namespace groups {

bool groupExists(StateStore& store, qint64 groupcode) {
  Statement query = store.prepare("SELECT 1 FROM school_groups WHERE groupcode = ?1");
  query.bind(1, groupcode);
  return query.next();
}

// Only group_admins decides. The 'admin' row that creating a group puts into group_roles is not
// consulted here.
bool isGroupAdmin(StateStore& store, qint64 groupcode, qint64 usercode) {
  Statement query = store.prepare("SELECT 1 FROM group_admins WHERE groupcode = ?1 AND usercode = ?2");
  query.bind(1, groupcode).bind(2, usercode);
  return query.next();
}

// Read through groupRecord so that its default holds: an unknown group or one that never set the
// switch gives false.
bool allowsOwnEdits(StateStore& store, qint64 groupcode) {
  const std::optional<Json> group = groupRecord(store, groupcode, 0);
  return group && group->value("allow_userinfo_edit", false) == true;
}

// With a positive groupcode the row gets exactly that number, and a number already taken fails the
// insert and returns nothing. Otherwise the database assigns the next one.
std::optional<qint64> createGroup(StateStore& store, const Json& fields, qint64 groupcode) {
  const std::string data = tixo::jsonText(groupDataOf(fields));
  if (groupcode > 0) {
    Statement insert =
        store.prepare("INSERT INTO school_groups (groupcode, data, modifystamp) VALUES (?1, ?2, ?3)");
    insert.bind(1, groupcode).bind(2, QString::fromStdString(data)).bind(3, accounts::nextStamp());
    if (!insert.run()) return std::nullopt;
    return groupcode;
  }
  Statement insert =
      store.prepare("INSERT INTO school_groups (data, modifystamp) VALUES (?1, ?2) RETURNING groupcode");
  insert.bind(1, QString::fromStdString(data)).bind(2, accounts::nextStamp());
  // RETURNING delivers the new code as a result row, hence next() and not run().
  if (!insert.next()) return std::nullopt;
  return insert.integer(0);
}

void addAdmin(StateStore& store, qint64 groupcode, qint64 usercode) {
  // Adding the same administrator again changes nothing, thanks to the primary key over both
  // columns.
  Statement insert =
      store.prepare("INSERT OR IGNORE INTO group_admins (groupcode, usercode) VALUES (?1, ?2)");
  insert.bind(1, groupcode).bind(2, usercode);
  insert.run();
}

// The record as one viewer sees it. Only the two flags for group and meal administrators depend on
// the viewer, and a viewer of 0 gets 0 for both.
std::optional<Json> groupRecord(StateStore& store, qint64 groupcode, qint64 viewer) {
  Statement query = store.prepare("SELECT data, modifystamp FROM school_groups WHERE groupcode = ?1");
  query.bind(1, groupcode);
  if (!query.next()) return std::nullopt;
  Json data = wire::parse(query.text(0), wire::kStoredRecord);
  if (!data.is_object()) data = Json::object();
  const qint64 stamp = query.integer(1);
  const Json permissions = data.value("permission_properties", Json::object());
  bool mealAdmin = false;
  // The codes are compared as text, since the stored list holds texts: viewer 12 matches "12".
  if (const auto codes = permissions.find("meal_admin_codes");
      codes != permissions.end() && codes->is_array()) {
    for (const Json& c : *codes)
      mealAdmin = mealAdmin || (viewer > 0 && textOf(c) == QString::number(viewer));
  }
  // The fallback applies only to a missing key. A stored null, as an update leaves for a cleared
  // available time, is returned as null.
  const auto text = [&data](const char* key, Json fallback) {
    const auto it = data.find(key);
    return it == data.end() ? fallback : *it;
  };
  Json g = Json::object();
  g["isgroupadmin"] = viewer > 0 && isGroupAdmin(store, groupcode, viewer) ? 1 : 0;
  g["ismealadmin"] = mealAdmin ? 1 : 0;
  // These defaults are not written into the rows, so changing one here changes every group that
  // never set the key.
  g["grouptype"] = text("grouptype", "default");
  g["groupcode"] = std::to_string(groupcode);
  g["groupname"] = text("groupname", "");
  g["groupdesc"] = text("groupdesc", "");
  g["groupimage"] = text("groupimage", "default");
  for (const char* key : {"homepage", "groupnoticeurl", "groupnewsletterurl"}) g[key] = text(key, nullptr);
  g["enable_teethtalk"] = text("enable_teethtalk", true);
  g["enable_facetalk"] = text("enable_facetalk", false);
  g["allow_userinfo_edit"] = text("allow_userinfo_edit", false);
  g["allow_use_schedule"] = text("allow_use_schedule", true);
  g["allow_use_edr"] = text("allow_use_edr", true);
  g["edr_ai_model"] = text("edr_ai_model", "gpt-4o-mini");
  g["available_time_start"] = text("available_time_start", nullptr);
  g["available_time_end"] = text("available_time_end", nullptr);
  g["announcement_properties"] = text("announcement_properties", Json::object());
  g["permission_properties"] = permissions;
  g["modifydate"] = accounts::utcText(stamp);
  g["groupimage_pixelinfo"] = nullptr;
  return g;
}

std::optional<QString> createInviteCode(StateStore& store, qint64 groupcode, qint64 invitercode,
                                        qint64 usercode, const QString& istempuser, const Json& fields) {
  // Only the member fields are copied from the entry; group, inviter and usercode come from the
  // arguments, so the entry cannot set them.
  Json data = Json::object();
  for (const char* key : kInviteMemberKeys) {
    const auto it = fields.find(key);
    if (it != fields.end() && !it->is_null()) data[key] = textOf(*it).toStdString();
  }
  if (!data.contains("usertype")) data["usertype"] = "3";
  // Any failed insert leads to another draw, not just a clash. SQLite undoes only the failing
  // statement on a clash, so the transaction setInviteCode holds open goes on.
  for (int draw = 0; draw < kInviteCodeDraws; ++draw) {
    const QString code = accounts::randomCode(kInviteCodeLength);
    // A clash with an existing code fails the insert; draw again.
    Statement insert = store.prepare(
        "INSERT INTO invite_codes (invitationcode, groupcode, invitercode, usercode, istempuser, data, "
        "use_yn, "
        "insertdate) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'Y', ?7)");
    insert.bind(1, code)
        .bind(2, groupcode)
        .bind(3, invitercode)
        .bind(4, usercode)
        .bind(5, istempuser)
        .bind(6, QString::fromStdString(tixo::jsonText(data)))
        .bind(7, QString::fromStdString(accounts::utcText(accounts::nextStamp())));
    if (insert.run()) return code;
  }
  return std::nullopt;
}

}  // namespace groups

bool registerGroupsFamily(ServiceContext& context, QString* error) {
  // The tables must exist before the first route is added, as the handlers prepare their
  // statements without checking for them.
  if (!context.store.migrate("groups", {kSchemaV1}, error)) return false;
  StateStore* store = &context.store;
  // context is used only while registering. The stored handler copies the store pointer and the
  // function pointer, so it does not depend on this function's locals.
  const auto route = [&context, store](const char* path,
                                       void (*handler)(server::HttpExchange&, StateStore&)) {
    // The slash is added here: "ckinvitecode" is served as "/ckinvitecode".
    context.router.add("POST", QByteArray("/") + path,
                       [store, handler](server::HttpExchange& exchange) { handler(exchange, *store); });
  };
  route("getgroup2Gzip", getGroup);
  route("searchgroup", searchGroup);
  route("setinvitecode", setInviteCode);
  route("setinvitecodeforrelationuser", setInviteCodeForRelationUser);
  route("ckinvitecode", ckInviteCode);
  route("getinvitationsforuser", getInvitationsForUser);
  return true;
}

}  // namespace tixo::service
