/*
 * Stores reactions as rows and answers them as JSON, through one route that reads and one that
 * writes. Both handlers take the caller from the request and, for parent type "MSG", ask the rooms
 * family whether she may read the room. A write ends by reading the row back through the same
 * column list and row mapping that the reads use. Removal is a del_yn mark with a new modification
 * time, so that the changed-since read can report it. Other code takes the live reactions on one
 * item from reactionsOn(), and the demo loader inserts its rows directly.
 */
#include "families/reactions.h"

#include "families/rooms.h"
#include "families/school.h"
#include "foundation/json_write.h"
#include "wire/bounded_json.h"

#include "wire/bounded_json.h"
namespace tixo::service {

namespace {

using school_wire::utf8;

// The modification time is held twice: modifydate is the text that clients get, modify_ms the
// number that the reads compare. Each write has to set both from the same moment. The index
// follows the filter of answerReactions(), with parentcode last because that filter is optional.
constexpr const char* kSchemaV1 = R"sql(
CREATE TABLE reactions (
  emotioncode INTEGER PRIMARY KEY AUTOINCREMENT,
  usercode TEXT NOT NULL,
  parenttype TEXT NOT NULL,
  parentcode TEXT NOT NULL,
  origincode TEXT NOT NULL,
  emotioninfo TEXT NOT NULL,
  insertdate TEXT NOT NULL,
  modifydate TEXT NOT NULL,
  modify_ms INTEGER NOT NULL,
  del_yn TEXT NOT NULL
);
CREATE INDEX reactions_by_parent ON reactions (parenttype, origincode, parentcode);
)sql";

// The columns every read selects, in the answer's member order.
#define REACTION_COLUMNS \
  "emotioncode, usercode, parenttype, parentcode, origincode, emotioninfo, insertdate, modifydate, del_yn"

// Reads the columns by position, so REACTION_COLUMNS and these numbers have to change together.
Json reactionRow(const Statement& row) {
  Json r;
  r["emotioncode"] = row.integer(0);
  r["usercode"] = utf8(row.text(1));
  r["parenttype"] = utf8(row.text(2));
  r["parentcode"] = utf8(row.text(3));
  r["origincode"] = utf8(row.text(4));
  r["emotioninfo"] = utf8(row.text(5));
  r["insertdate"] = utf8(row.text(6));
  r["modifydate"] = utf8(row.text(7));
  r["del_yn"] = utf8(row.text(8));
  return r;
}

// The parent type that ties a reaction to a chat message and so brings in the room checks.
const QString kMessage = QStringLiteral("MSG");

// The reactions of a room's messages are its members' business: read and
// given by those who may read the room.
bool mayReadRoom(StateStore& store, const QString& roomcode, const QString& usercode) {
  // A room code that is not a number, the empty one included, counts as a room the caller may not
  // read.
  bool ok = false;
  const qint64 code = roomcode.toLongLong(&ok);
  return ok && rooms::mayReadRoom(store, code, usercode);
}

void refuseStranger(server::HttpExchange& exchange) {
  respondJson(exchange, Json{{"error", "not a member of the room"}}, 403);
}

// Checks the parent type and, for messages, the room, then answers the rows that changed after the
// caller's mark. The origin code is part of the filter for every type, while the parent code only
// narrows it.
void answerReactions(server::HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  const QString parenttype = f.value(QStringLiteral("parenttype"));
  if (parenttype.isEmpty()) {
    respondJson(exchange, Json{{"error", "parenttype is required"}}, 400);
    return;
  }
  // For messages the origin code is the room. A request that leaves it out is refused with 403
  // rather than answered with an empty list.
  if (parenttype == kMessage &&
      !mayReadRoom(store, f.value(QStringLiteral("origincode")), school_wire::callerCode(exchange))) {
    refuseStranger(exchange);
    return;
  }
  const std::optional<qint64> since = school_wire::sinceMs(f.value(QStringLiteral("modifydate")));
  // Removed reactions are answered too, so that clients drop theirs.
  Statement query = store.prepare("SELECT " REACTION_COLUMNS
                                  " FROM reactions WHERE parenttype = ?1 AND origincode = ?2 "
                                  "AND (?3 = '' OR parentcode = ?3) AND modify_ms > ?4 ORDER BY emotioncode");
  // An empty parentcode turns its filter off and gives the reactions of the whole origin. Without
  // a usable mark, -1 lies below the clock times stored, so the full list is answered.
  query.bind(1, parenttype)
      .bind(2, f.value(QStringLiteral("origincode")))
      .bind(3, f.value(QStringLiteral("parentcode")))
      .bind(4, since.value_or(-1));
  // Starts as an array so that no match is answered as [] and not as null.
  Json list = Json::array();
  while (query.next()) list.push_back(reactionRow(query));
  respondJson(exchange, list);
}

// Gives a null Json when the code names no row, which callers test with is_null(). Rows marked as
// removed are found too, so a removed reaction can be changed again.
Json storedReaction(StateStore& store, qint64 code) {
  Statement query = store.prepare("SELECT " REACTION_COLUMNS " FROM reactions WHERE emotioncode = ?1");
  query.bind(1, code);
  return query.next() ? reactionRow(query) : Json();
}

// emotioninfo: the JSON text of a list of maps that name their expression,
// kept as text within the kept texts' bounds.
bool validInfo(const QString& text) {
  // [{"expression":"x"}] passes, and so does an empty list. A bare map, an entry without
  // "expression" and a value that is no string, as in [{"expression":1}], are refused.
  const Json info = wire::parse(text, wire::kKeptText);
  if (!info.is_array()) return false;
  for (const Json& entry : info) {
    if (!entry.is_object() || !entry.contains("expression")) return false;
    for (const auto& [key, value] : entry.items()) {
      if (!value.is_string()) return false;
    }
  }
  return true;
}

// A reaction of the caller (the gate holds "usercode" to her).
void storeReaction(server::HttpExchange& exchange, StateStore& store) {
  // The checks run before anything is written: required fields (400), method (400), then for
  // messages the message (404) and its room (403). The write follows, either as a new row or as a
  // change to a held one.
  const server::FormBody& f = exchange.request().form();
  const QString method = f.value(QStringLiteral("method"));
  const QString info = f.value(QStringLiteral("emotioninfo"));
  // Without del_yn the reaction is stored as live. This holds for a change too, so modifying a
  // removed reaction without the field brings it back.
  const QString delYn = f.value(QStringLiteral("del_yn"), QStringLiteral("N"));
  const QString usercode = school_wire::callerCode(exchange);
  if (usercode.isEmpty() || f.value(QStringLiteral("parenttype")).isEmpty() ||
      f.value(QStringLiteral("parentcode")).isEmpty() || !validInfo(info)) {
    respondJson(exchange, Json{{"error", "usercode, parenttype, parentcode and emotioninfo are required"}},
                400);
    return;
  }
  if (method != QLatin1String("insert") && method != QLatin1String("modify")) {
    respondJson(exchange, Json{{"error", "method must be insert or modify"}}, 400);
    return;
  }
  // A message's reaction comes from someone who may read its room; it is
  // kept under the room the message is in.
  QString origincode = f.value(QStringLiteral("origincode"));
  if (f.value(QStringLiteral("parenttype")) == kMessage) {
    Statement message = store.prepare("SELECT roomcode FROM chat_messages WHERE msgcode = ?1");
    message.bind(1, f.value(QStringLiteral("parentcode")).toLongLong());
    if (!message.next()) {
      respondJson(exchange, Json{{"error", "no such message"}}, 404);
      return;
    }
    // The room found in the message row replaces the origin code the client sent, so the access
    // check and the stored row rest on the same room.
    origincode = QString::number(message.integer(0));
    if (!mayReadRoom(store, origincode, usercode)) {
      refuseStranger(exchange);
      return;
    }
  }
  // One reading of the clock: a client's changed-since mark is the text, and
  // the reads compare the number.
  const qint64 nowMs = school_wire::nowMs();
  const QString now = school_wire::timeText(nowMs);
  qint64 code = 0;
  // The meal card sends its heart's removal as an "insert" that names the
  // reaction: that changes the named one, as a "modify" does.
  const QString named = f.value(QStringLiteral("emotioncode")).trimmed();
  // An "insert" with emotioncode "17" becomes a change when row 17 exists. With an empty code, "0"
  // or a number that no row has, it makes a new row.
  const bool namesHeld = method == QLatin1String("insert") && !named.isEmpty() &&
                         named != QLatin1String("0") && !storedReaction(store, named.toLongLong()).is_null();
  if (method == QLatin1String("insert") && !namesHeld) {
    Statement insert = store.prepare(
        "INSERT INTO reactions (usercode, parenttype, parentcode, origincode, emotioninfo, insertdate, "
        "modifydate, "
        "modify_ms, del_yn) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, ?7, ?8)");
    // ?6 fills both insertdate and modifydate, so a new row starts with equal times.
    insert.bind(1, usercode)
        .bind(2, f.value(QStringLiteral("parenttype")))
        .bind(3, f.value(QStringLiteral("parentcode")))
        .bind(4, origincode)
        .bind(5, info)
        .bind(6, now)
        .bind(7, nowMs)
        .bind(8, delYn);
    if (!insert.run()) {
      respondJson(exchange, Json{{"error", "not stored"}}, 500);
      return;
    }
    // SQLite gives the row number of the connection's latest insert, so no other insert may come
    // between the one above and this query.
    Statement last = store.prepare("SELECT last_insert_rowid()");
    code = last.next() ? last.integer(0) : 0;
  } else if (method == QLatin1String("modify") || namesHeld) {
    // Both a "modify" and an "insert" that names a held row arrive here, and both pass the
    // ownership check below.
    code = f.value(QStringLiteral("emotioncode")).toLongLong();
    const Json held = storedReaction(store, code);
    if (held.is_null()) {
      respondJson(exchange, Json{{"error", "no such reaction"}}, 404);
      return;
    }
    // Only the reaction's own member changes it.
    if (held["usercode"] != utf8(usercode)) {
      respondJson(exchange, Json{{"error", "the reaction belongs to another member"}}, 403);
      return;
    }
    // Changes the expression, the removal mark and the two modification times. The item, the
    // origin, the member and insertdate stay as first stored.
    Statement update = store.prepare(
        "UPDATE reactions SET emotioninfo = ?1, del_yn = ?2, modifydate = ?3, modify_ms = ?4 WHERE "
        "emotioncode = ?5");
    update.bind(1, info).bind(2, delYn).bind(3, now).bind(4, nowMs).bind(5, code);
    if (!update.run()) {
      respondJson(exchange, Json{{"error", "not stored"}}, 500);
      return;
    }
  } else {
    respondJson(exchange, Json{{"error", "method must be insert or modify"}}, 400);
    return;
  }
  // Reads the row again so that the client gets the stored values along with the code of a new
  // reaction. The answer is a list of one.
  respondJson(exchange, Json::array({storedReaction(store, code)}));
}

// One demo reaction. The message is named by its full text, because its code is known only once
// the demo's messages are stored.
struct DemoReaction {
  const char* messageText;
  const char* member;  // demo key
  const char* expression;
};

// The texts have to equal the stored demo messages character for character. An entry whose text
// finds no message is passed over without an error.
constexpr DemoReaction kDemoReactions[] = {
    {"내일은 현장체험학습이 있습니다. 8시 30분까지 정문으로 오세요.", "student1", "\u2705"},
    {"내일은 현장체험학습이 있습니다. 8시 30분까지 정문으로 오세요.", "student2", "\u2705"},
    {"내일은 현장체험학습이 있습니다. 8시 30분까지 정문으로 오세요.", "student3", "\u2705"},
    {"내일은 현장체험학습이 있습니다. 8시 30분까지 정문으로 오세요.", "guardian1", "\u2764\uFE0F"},
    {"2학년 3반 여러분, 반갑습니다. 이 방에서 학급 소식을 전할게요.", "student1", "\u2764\uFE0F"},
    {"2학년 3반 여러분, 반갑습니다. 이 방에서 학급 소식을 전할게요.", "guardian2", "\U0001F44D"},
};

}  // namespace

// The messages and the members have to be stored before this runs, since it looks up both. A
// failed insert ends the load with an error, and rows stored before it are not undone here.
bool loadDemoReactions(StateStore& store, qint64 groupcode, const QHash<QString, qint64>& members,
                       QString* error) {
  // A minute ago, so that what members give in the demo is newer.
  const qint64 ms = school_wire::nowMs() - 60'000;
  const QString when = school_wire::timeText(ms);
  for (const DemoReaction& d : kDemoReactions) {
    // Looks only in rooms of the given group and takes the message with the lowest code when
    // several have the same text.
    Statement find = store.prepare(
        "SELECT m.msgcode, m.roomcode FROM chat_messages m JOIN rooms r ON r.roomcode = m.roomcode "
        "WHERE r.groupcode = ?1 AND m.message = ?2 ORDER BY m.msgcode LIMIT 1");
    find.bind(1, QString::number(groupcode)).bind(2, QString::fromUtf8(d.messageText));
    // An unknown demo key gives 0, and the entry is then left out by the check below.
    const qint64 member = members.value(QString::fromLatin1(d.member));
    if (!find.next() || member <= 0) continue;
    Json info = Json::array({Json{{"expression", d.expression}}});
    Statement insert = store.prepare(
        "INSERT INTO reactions (usercode, parenttype, parentcode, origincode, emotioninfo, insertdate, "
        "modifydate, modify_ms, del_yn) VALUES (?1, 'MSG', ?2, ?3, ?4, ?5, ?5, ?6, 'N')");
    insert.bind(1, QString::number(member))
        .bind(2, QString::number(find.integer(0)))
        .bind(3, QString::number(find.integer(1)))
        .bind(4, QString::fromStdString(tixo::jsonText(info)))
        .bind(5, when)
        .bind(6, ms);
    if (!insert.run()) {
      *error = QStringLiteral("demo: cannot store a reaction");
      return false;
    }
  }
  return true;
}

// Leaves out removed reactions, unlike answerReactions(), because its result is a current state
// and not a list of changes. It does no membership check, so the caller decides who may see the
// result.
Json reactionsOn(StateStore& store, const QString& parenttype, const QString& parentcode) {
  Statement query =
      store.prepare("SELECT " REACTION_COLUMNS
                    " FROM reactions WHERE parenttype = ?1 AND parentcode = ?2 AND del_yn = 'N' "
                    "ORDER BY emotioncode");
  query.bind(1, parenttype).bind(2, parentcode);
  Json list = Json::array();
  while (query.next()) list.push_back(reactionRow(query));
  return list;
}

bool registerReactionsFamily(ServiceContext& context, QString* error) {
  if (!context.store.migrate("reactions", {kSchemaV1}, error)) return false;
  // The handlers keep this pointer, so the store has to live as long as the router may call them.
  StateStore* store = &context.store;
  context.router.add("POST", "/getemotion",
                     [store](server::HttpExchange& exchange) { answerReactions(exchange, *store); });
  context.router.add("POST", "/setemotion",
                     [store](server::HttpExchange& exchange) { storeReaction(exchange, *store); });
  return true;
}

}  // namespace tixo::service
