/*
 * Keeps schedules as JSON records in one SQLite table and answers the POST routes that read,
 * insert and change them. Each row holds the whole record in its data column and repeats the
 * owner, parent, room and update time in columns of their own. Reads filter on those columns but
 * answer the JSON, so a write has to set both from the same values; normalised() does that for the
 * JSON side. The viewer or owner comes from the request's credential through callerCode(), not
 * from the body. The table must exist before a handler runs, so registration migrates first and
 * adds the routes after.
 */
#include "families/schedules.h"

#include "families/rooms.h"
#include "families/school.h"
#include "foundation/json_write.h"
#include "wire/bounded_json.h"

#include <QTimeZone>

namespace tixo::service {

namespace {

using school_wire::utf8;

// The column and the record member are spelled "paren_type", while requests carry "parent_type";
// renaming one side breaks the queries or the clients. The origin_code column is null for a
// schedule outside a room. The index suits the reads, which always fix paren_type and sometimes
// origin_code.
constexpr const char* kSchemaV1 = R"sql(
CREATE TABLE schedules (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  usercode TEXT NOT NULL,
  paren_type TEXT NOT NULL,
  parent_code INTEGER,
  origin_code INTEGER,
  data TEXT NOT NULL,
  updated_ms INTEGER NOT NULL
);
CREATE INDEX schedules_by_origin ON schedules (paren_type, origin_code);
)sql";

// The server's update time as records carry it: UTC ISO-8601 with "Z".
QString updatedText(qint64 ms) {
  // Milliseconds are kept so that a client can send this text back as "since" and sinceMs() gets
  // the exact value of updated_ms.
  return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(Qt::ISODateWithMs);
}

// Accepts JSON integers only: a missing key, null, 12.0 and the text "12" all come back as no
// value.
std::optional<qint64> integerMember(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<qint64>();
}

// Expects a query that selects data first and id second.
Json rowRecord(const Statement& row) {
  Json record = wire::parse(row.text(0), wire::kStoredRecord);
  // Setting a member on text that did not parse, or on a list, would throw. Such a row is answered
  // with its id alone instead of failing the whole list.
  if (!record.is_object()) record = Json::object();
  record["id"] = row.integer(1);
  return record;
}

// A sent schedule, made whole: the server's id, owner and parent members win
// over what the record itself says.
Json normalised(Json record, qint64 id, const QString& usercode, const QString& parentType,
                std::optional<qint64> parentCode, std::optional<qint64> originCode, qint64 updatedMs) {
  // The record came by value, so the request's body keeps what was sent.
  record["id"] = id;
  record["usercode"] = utf8(usercode);
  record["paren_type"] = utf8(parentType);
  // Null is written rather than the member left out, so that a parent_code the client put into the
  // record cannot survive.
  record["parent_code"] = parentCode ? Json(*parentCode) : Json(nullptr);
  record["origin_code"] = originCode ? Json(*originCode) : Json(nullptr);
  record["updated_at"] = utf8(updatedText(updatedMs));
  // Filled in only when missing: a sent true stays, and that is how a removal is stored.
  if (!record.contains("is_deleted")) record["is_deleted"] = false;
  return record;
}

// The order of the tests matters: reading a missing key of a const record is undefined, so
// contains() has to come before it. The start only has to be text; it is not parsed as a time.
bool validRecord(const Json& record) {
  return record.is_object() && record.contains("start") && record["start"].is_string();
}

bool hasRoomMembers(StateStore& store) {
  // SQLite resolves table names when a statement is prepared, so a query naming room_members would
  // fail while that table is absent. The answer picks the query in readSchedules().
  Statement check =
      store.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'room_members'");
  return check.next();
}

// The schedules of that kind (and room) changed after the mark that the
// viewer may see: his own and those of the rooms he is a member of.
Json readSchedules(StateStore& store, const QString& parentType, std::optional<qint64> originCode,
                   std::optional<qint64> since, const QString& viewer) {
  // A null ?2 switches the room filter off, so one text serves both reads. The comparison with the
  // mark is strict: with since 1000, a row of 1000 stays out and one of 1001 is listed. Removed
  // schedules are not filtered, which lets clients learn of a removal.
  Statement query = store.prepare(
      hasRoomMembers(store)
          ? "SELECT data, id FROM schedules WHERE paren_type = ?1 AND (?2 IS NULL OR origin_code = ?2) AND "
            "updated_ms > ?3 AND (usercode = ?4 OR origin_code IN (SELECT roomcode FROM room_members WHERE "
            "usercode = ?4 AND del_yn = 'N')) ORDER BY id"
          : "SELECT data, id FROM schedules WHERE paren_type = ?1 AND (?2 IS NULL OR origin_code = ?2) AND "
            "updated_ms > ?3 AND usercode = ?4 ORDER BY id");
  query.bind(1, parentType);
  if (originCode) {
    query.bind(2, *originCode);
  } else {
    query.bindNull(2);
  }
  // Without a mark -1 is bound, so rows from time 0 on all pass.
  query.bind(3, since.value_or(-1)).bind(4, viewer);
  Json list = Json::array();
  while (query.next()) list.push_back(rowRecord(query));
  return list;
}

void answerChatSchedules(server::HttpExchange& exchange, StateStore& store) {
  const Json body = school_wire::jsonBody(exchange.request());
  // The body's usercode only has to be there; the rows are chosen by the caller's code below.
  if (!body.is_object() || school_wire::text(body, "usercode").isEmpty()) {
    respondJson(exchange, Json{{"error", "usercode is required"}}, 400);
    return;
  }
  const std::optional<qint64> since = school_wire::sinceMs(school_wire::text(body, "since"));
  // An empty list is still sent as a gzip list here, unlike in answerRoomSchedules().
  school_wire::respondGzipJson(exchange, readSchedules(store, QStringLiteral("CHAT"), std::nullopt, since,
                                                       school_wire::callerCode(exchange)));
}

void answerRoomSchedules(server::HttpExchange& exchange, StateStore& store) {
  const Json body = school_wire::jsonBody(exchange.request());
  const QString parentType = school_wire::text(body, "parent_type");
  if (!body.is_object() || parentType.isEmpty()) {
    respondJson(exchange, Json{{"error", "parent_type is required"}}, 400);
    return;
  }
  const std::optional<qint64> since = school_wire::sinceMs(school_wire::text(body, "since"));
  // Naming a room narrows the list but gives no extra rights: a caller who is not its member gets
  // only his own schedules there.
  const Json list = readSchedules(store, parentType, integerMember(body, "origin_code"), since,
                                  school_wire::callerCode(exchange));
  if (list.empty()) {
    exchange.respond(server::HttpResponse{204, {}, {}, {}});
    return;
  }
  respondJson(exchange, list);
}

void storeSchedules(server::HttpExchange& exchange, StateStore& store) {
  const Json body = school_wire::jsonBody(exchange.request());
  // Stored for the caller (the gate holds "sendercode" and "usercode" to her).
  const QString usercode = school_wire::callerCode(exchange);
  const QString parentType = school_wire::text(body, "parent_type");
  const std::optional<qint64> parentCode =
      body.is_object() ? integerMember(body, "parent_code") : std::nullopt;
  // The body's members are read last: by then a parent type and code were found, so the body is
  // known to be an object.
  if (usercode.isEmpty() || parentType.isEmpty() || !parentCode || !body.contains("schedules") ||
      !body["schedules"].is_array()) {
    respondJson(exchange,
                Json{{"result", "invalid"},
                     {"error", "usercode, parent_type, parent_code and schedules are required"}},
                400);
    return;
  }
  // Checks all records before the transaction starts, so a bad third one leaves the first two
  // unstored. An empty list passes and is answered with an empty list.
  for (const Json& record : body["schedules"]) {
    if (!validRecord(record)) {
      respondJson(exchange, Json{{"result", "invalid"}, {"error", "every schedule needs a start"}}, 400);
      return;
    }
  }
  const std::optional<qint64> originCode = integerMember(body, "origin_code");
  // A room's schedules come from its members: the others' would be shown
  // to every member.
  if (originCode && !rooms::isActiveMember(store, *originCode, usercode)) {
    respondJson(exchange,
                Json{{"result", "forbidden"}, {"error", "schedules of a room come from its members"}}, 403);
    return;
  }
  // One time for the whole batch, so a later mark takes in all of its records or none.
  const qint64 now = school_wire::nowMs();
  Json stored = Json::array();
  // From here on an early return has to roll back first, or the transaction would stay open and
  // the next BEGIN would fail.
  if (!store.exec("BEGIN")) {
    respondJson(exchange, Json{{"result", "error"}}, 500);
    return;
  }
  for (const Json& record : body["schedules"]) {
    // The record contains its own row id, which exists only after the insert. The row therefore
    // starts with '{}' and gets its data in a second step: if the insert yields id 12, the record
    // is completed with "id" 12 and written back to row 12.
    Statement insert = store.prepare(
        "INSERT INTO schedules (usercode, paren_type, parent_code, origin_code, data, updated_ms) "
        "VALUES (?1, ?2, ?3, ?4, '{}', ?5)");
    insert.bind(1, usercode).bind(2, parentType).bind(3, *parentCode);
    if (originCode) {
      insert.bind(4, *originCode);
    } else {
      insert.bindNull(4);
    }
    insert.bind(5, now);
    Statement last = store.prepare("SELECT last_insert_rowid()");
    // The id is read when last.next() steps the query, and || makes that happen after the insert
    // has run.
    if (!insert.run() || !last.next()) {
      store.exec("ROLLBACK");
      respondJson(exchange, Json{{"result", "error"}}, 500);
      return;
    }
    const Json whole = normalised(record, last.integer(0), usercode, parentType, parentCode, originCode, now);
    Statement data = store.prepare("UPDATE schedules SET data = ?1 WHERE id = ?2");
    data.bind(1, QString::fromStdString(tixo::jsonText(whole))).bind(2, last.integer(0));
    if (!data.run()) {
      store.exec("ROLLBACK");
      respondJson(exchange, Json{{"result", "error"}}, 500);
      return;
    }
    stored.push_back(whole);
  }
  store.exec("COMMIT");
  respondJson(exchange, Json{{"result", "ok"}, {"schedules", std::move(stored)}});
}

void updateSchedule(server::HttpExchange& exchange, StateStore& store) {
  const Json body = school_wire::jsonBody(exchange.request());
  const std::optional<qint64> id = body.is_object() ? integerMember(body, "id") : std::nullopt;
  // The sent schedule replaces the stored record as a whole; members it leaves out are gone,
  // except those normalised() sets.
  if (!id || !body.contains("schedule") || !validRecord(body["schedule"])) {
    respondJson(exchange,
                Json{{"result", "invalid"}, {"error", "id and a schedule with a start are required"}}, 400);
    return;
  }
  QString owner;
  QString parentType;
  std::optional<qint64> parentCode;
  std::optional<qint64> originCode;
  {
    // Owner, parent and room are taken from the row, so an update cannot move a schedule to
    // another user or room.
    Statement held =
        store.prepare("SELECT usercode, paren_type, parent_code, origin_code FROM schedules WHERE id = ?1");
    held.bind(1, *id);
    if (!held.next()) {
      respondJson(exchange, Json{{"result", "not_found"}}, 404);
      return;
    }
    owner = held.text(0);
    parentType = held.text(1);
    // A null column must stay empty here; reading it as a number would turn "no parent" into code
    // 0.
    if (!held.isNull(2)) parentCode = held.integer(2);
    if (!held.isNull(3)) originCode = held.integer(3);
  }
  // Only the owner changes (or removes) a schedule.
  if (school_wire::callerCode(exchange) != owner) {
    respondJson(exchange, Json{{"result", "forbidden"}, {"error", "only the owner changes a schedule"}}, 403);
    return;
  }
  const qint64 now = school_wire::nowMs();
  const Json whole = normalised(body["schedule"], *id, owner, parentType, parentCode, originCode, now);
  // The column and the record's updated_at come from the same time, so the next read with an older
  // mark picks up the change.
  Statement update = store.prepare("UPDATE schedules SET data = ?1, updated_ms = ?2 WHERE id = ?3");
  update.bind(1, QString::fromStdString(tixo::jsonText(whole))).bind(2, now).bind(3, *id);
  if (!update.run()) {
    respondJson(exchange, Json{{"result", "error"}}, 500);
    return;
  }
  respondJson(exchange, Json{{"result", "ok"}, {"schedules", Json::array({whole})}});
}

}  // namespace

bool registerSchedulesFamily(ServiceContext& context, QString* error) {
  if (!context.store.migrate("schedules", {kSchemaV1}, error)) return false;
  // The handlers keep this pointer, so the store has to outlive the router.
  StateStore* store = &context.store;
  context.router.add("POST", "/getchatschedule2Gzip",
                     [store](server::HttpExchange& exchange) { answerChatSchedules(exchange, *store); });
  context.router.add("POST", "/getschedule",
                     [store](server::HttpExchange& exchange) { answerRoomSchedules(exchange, *store); });
  context.router.add("POST", "/setschedule",
                     [store](server::HttpExchange& exchange) { storeSchedules(exchange, *store); });
  context.router.add("POST", "/updateschedule",
                     [store](server::HttpExchange& exchange) { updateSchedule(exchange, *store); });
  return true;
}

}  // namespace tixo::service
