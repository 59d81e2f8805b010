/*
 * Stores chat messages and room notices in two SQLite tables and serves the POST routes that read
 * and write them. Handlers take the caller's code from the exchange, check it against the room
 * tables, then run their SQL on the one StateStore they share. Writers load the stored row again
 * and answer from it, so a success reply shows what the table holds. Rows become JSON by column
 * position, which ties the two row readers to the SELECT lists. The schema has to be migrated
 * before a route can run.
 */
#include "families/chat.h"

#include "families/accounts.h"
#include "families/box_rights.h"
#include "families/boxes.h"
#include "families/rooms.h"
#include "families/school.h"
#include "foundation/json_write.h"
#include "http/http_exchange.h"
#include "wire/bounded_json.h"

#include <QHash>

namespace tixo::service {

namespace {

using namespace rooms;
using server::HttpExchange;

// AUTOINCREMENT keeps a code from being used again after a row is gone, so a client's "after code
// N" mark stays valid. The list columns hold JSON text and default to '[]', and boxcode alone may
// be NULL, for a message without a box. The second message index leads with the three columns that
// storedResend compares for equality. In chat_articles msgcode is text, unlike the integer key it
// refers to.
constexpr const char* kSchemaV1 = R"sql(
CREATE TABLE chat_messages (
  msgcode INTEGER PRIMARY KEY AUTOINCREMENT,
  tempcode TEXT NOT NULL DEFAULT '',
  roomcode INTEGER NOT NULL,
  usercode TEXT NOT NULL,
  username TEXT NOT NULL DEFAULT '',
  message TEXT NOT NULL DEFAULT '',
  type TEXT NOT NULL DEFAULT '0',
  boxcode TEXT,
  parent TEXT NOT NULL DEFAULT '',
  linkdatas TEXT NOT NULL DEFAULT '[]',
  attachedimages TEXT NOT NULL DEFAULT '[]',
  attachedfiles TEXT NOT NULL DEFAULT '[]',
  content_type TEXT NOT NULL DEFAULT '',
  utctime INTEGER NOT NULL,
  isnoti INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX chat_messages_by_room ON chat_messages (roomcode, msgcode);
CREATE INDEX chat_messages_by_tempcode ON chat_messages (usercode, roomcode, tempcode);
CREATE TABLE chat_articles (
  articlecode INTEGER PRIMARY KEY AUTOINCREMENT,
  roomcode INTEGER NOT NULL,
  usercode TEXT NOT NULL,
  msgcode TEXT NOT NULL,
  override TEXT NOT NULL DEFAULT '',
  override_images TEXT NOT NULL DEFAULT '[]',
  override_files TEXT NOT NULL DEFAULT '[]',
  override_links TEXT NOT NULL DEFAULT '[]',
  state TEXT NOT NULL DEFAULT 'Y',
  insertdate INTEGER NOT NULL,
  modifydate INTEGER NOT NULL
);
CREATE INDEX chat_articles_by_room ON chat_articles (roomcode, modifydate);
)sql";

// A resend within this window of the first store is the same message; past
// it a temporary code (five random digits) may be drawn again for another.
constexpr qint64 kResendWindowMs = 10 * 60 * 1000;
// The notices' changed-since mark arrives shifted by the Korean wall-clock
// offset; it is taken off before comparing with the stored UTC dates.
constexpr qint64 kArticleShiftMs = 9 * 3600 * 1000;

// setChatOnly picks between these two by whether the form carries a box code, so type and boxcode
// agree in the rows it writes.
const QString kBoxMessageType = QStringLiteral("1");
const QString kInstantType = QStringLiteral("0");

std::string str(const QString& s) { return s.toStdString(); }

// A JSON list sent as text, kept as text and read at every read of its
// message: the empty text is the empty list; anything that is not the text
// of a list within the kept texts' bounds is nothing.
std::optional<std::string> listText(const QString& text) {
  // Blank text is settled before parsing, since it is no JSON value and would otherwise be
  // refused. A field that was not sent therefore stores "[]".
  if (text.trimmed().isEmpty()) return std::string("[]");
  // The same bounds apply here and in parsedList, so a text that passes on the way in can be read
  // again on the way out.
  const Json value = wire::parse(text, wire::kKeptText);
  if (!value.is_array()) return std::nullopt;
  // Stores the parsed value written anew, not the sender's own text. "[1]" passes, while {"a":1}
  // parses but is no list and makes setChatOnly answer bad_list.
  return tixo::jsonText(value);
}

// The lenient counterpart of listText, for reading. Text that is not a list becomes an empty one,
// so a single odd row cannot spoil a reply that holds many.
Json parsedList(const QString& text) {
  Json value = wire::parse(text, wire::kKeptText);
  return value.is_array() ? value : Json::array();
}

// One message row (msgcode, roomcode, usercode, username, message, type,
// boxcode, parent, linkdatas, attachedimages, attachedfiles, utctime, isnoti) as the client's message
// reader takes it; unreads are the active members other than the sender
// whose read mark is below the message.
Json messageJson(const Statement& q, const QHash<QString, qint64>& lastReads) {
  // Columns are read by number, so the SELECTs in loadMessage and getChat must keep the same
  // thirteen columns in the same order.
  const qint64 code = q.integer(0);
  const QString sender = q.text(2);
  QStringList waiting;
  for (auto it = lastReads.constBegin(); it != lastReads.constEnd(); ++it) {
    // A mark equal to the code counts as read. For message 12 from C with marks A=12, B=11 and
    // C=5, only B is unread: A has reached it and C is the sender.
    if (it.key() != sender && it.value() < code) waiting << it.key();
  }
  // QHash iterates in no fixed order; sorting makes the same state give the same reply.
  waiting.sort();
  Json unreads = Json::array();
  for (const QString& who : waiting) unreads.push_back(str(who));
  Json j = Json::object();
  j["parent"] = str(q.text(7));
  j["code"] = code;
  // A NULL column goes out as JSON null, which keeps "no box" apart from a box code given as text.
  j["boxcode"] = q.isNull(6) ? Json() : Json(str(q.text(6)));
  j["isblocked"] = false;
  // The room code is sent as text here, though the message code above is a number. The notices
  // below send their room code as a number.
  j["roomcode"] = std::to_string(q.integer(1));
  j["usercode"] = str(sender);
  j["message"] = str(q.text(4));
  j["utctime"] = utcText(q.integer(11));
  j["username"] = str(q.text(3));
  j["userimage"] = "";
  j["linkdatas"] = parsedList(q.text(8));
  j["attachedimages"] = parsedList(q.text(9));
  j["attachedfiles"] = parsedList(q.text(10));
  j["isnoti"] = q.integer(12) != 0;
  j["unreads"] = std::move(unreads);
  j["type"] = str(q.text(5));
  j["insertdate"] = utcText(q.integer(11));
  return j;
}

// Reads one message by its code in the shape getChat uses. It checks no membership, so its caller
// must have settled that the reader may see the row; nothing is returned when the code has no row.
std::optional<Json> loadMessage(StateStore& store, qint64 msgcode) {
  Statement q = store.prepare(
      "SELECT msgcode, roomcode, usercode, username, message, type, boxcode, parent, linkdatas, "
      "attachedimages, "
      "attachedfiles, utctime, isnoti FROM chat_messages WHERE msgcode = ?1");
  q.bind(1, msgcode);
  if (!q.next()) return std::nullopt;
  // The room comes from the row itself, so the read marks fit the message whatever room the caller
  // had in mind.
  const QHash<QString, qint64> reads = lastReadsOf(store, q.integer(1));
  return messageJson(q, reads);
}

// --- messages ---

void getChat(HttpExchange& exchange, StateStore& store) {
  const std::optional<Json> body = jsonBody(exchange.request());
  if (!body || !body->is_object()) return respondError(exchange, 400, "bad_body");
  const QString usercode = school_wire::callerCode(exchange);
  // A body without chatcode counts as "0". Row ids start at 1, so that asks for all messages of
  // the user's rooms.
  const std::optional<qint64> since = codeOf(QString::fromStdString(body->value("chatcode", "0")));
  if (!since) return respondError(exchange, 400, "bad_chatcode");

  // The messages of the rooms the user is in now, after the given code.
  Statement q = store.prepare(
      "SELECT c.msgcode, c.roomcode, c.usercode, c.username, c.message, c.type, c.boxcode, c.parent, "
      "c.linkdatas, "
      "c.attachedimages, c.attachedfiles, c.utctime, c.isnoti FROM chat_messages c "
      "JOIN room_members m ON m.roomcode = c.roomcode AND m.usercode = ?1 AND m.del_yn = 'N' "
      "JOIN rooms r ON r.roomcode = c.roomcode AND r.del_yn = 'N' "
      "WHERE c.msgcode > ?2 ORDER BY c.msgcode");
  // Both joins filter on del_yn, so leaving a room or deleting it hides its messages from this
  // fetch without touching the message rows.
  q.bind(1, usercode).bind(2, *since);
  // Rows come in code order, which mixes the rooms. The marks are kept per room so that
  // lastReadsOf runs once for a room: rows from rooms 3, 5 and 3 cost two calls, not three.
  QHash<qint64, QHash<QString, qint64>> readsByRoom;
  Json out = Json::array();
  while (q.next()) {
    const qint64 room = q.integer(1);
    auto reads = readsByRoom.find(room);
    if (reads == readsByRoom.end()) reads = readsByRoom.insert(room, lastReadsOf(store, room));
    out.push_back(messageJson(q, *reads));
  }
  respondGzipJson(exchange, out);
}

// Finds the newest message this sender stored in this room under the same temporary code within
// the resend window. The caller uses its code instead of inserting again.
std::optional<qint64> storedResend(StateStore& store, const QString& usercode, qint64 roomcode,
                                   const QString& tempcode) {
  // Rows written without a temporary code hold the default empty text. Without this test, two
  // different messages sent without a code would pass for one.
  if (tempcode.isEmpty()) return std::nullopt;
  Statement q = store.prepare(
      "SELECT msgcode FROM chat_messages WHERE usercode = ?1 AND roomcode = ?2 AND tempcode = ?3 AND utctime "
      "> ?4 "
      "ORDER BY msgcode DESC LIMIT 1");
  q.bind(1, usercode).bind(2, roomcode).bind(3, tempcode).bind(4, nextStamp() - kResendWindowMs);
  if (!q.next()) return std::nullopt;
  return q.integer(0);
}

// Member lists and form fields carry user codes as text, so the support user's code is kept as
// text for comparing.
const QString kSupportUser = QString::number(accounts::kSupportUserCode);

// A box notice in the support user's name (an approval step, a reviewer's
// sketch): from one who acts on the box (its owner or an approver), into the
// support user's one-to-one room with one of the box's people (its owner,
// an approver, a forward target or one who holds an answer to it).
bool mayPostNotice(StateStore& store, const QString& caller, const QString& boxcode, qint64 roomcode) {
  // Zero and negative codes are turned away before the box is looked up, as is text that is no
  // code.
  const std::optional<qint64> code = codeOf(boxcode);
  if (!code || *code <= 0) return false;
  const Json box = boxes::boxRecord(store, *code);
  // The right to act comes from the box record, not from the room: the caller need not be a member
  // of the room she posts into.
  if (!box.is_object() || box_rights::editorOf(box, caller) == box_rights::BoxEditor::none) return false;
  Statement room = store.prepare("SELECT private FROM rooms WHERE roomcode = ?1 AND del_yn = 'N'");
  room.bind(1, roomcode);
  if (!room.next() || room.text(0) != QLatin1String("3")) return false;
  const QStringList members = activeMemberCodes(store, roomcode);
  // The room must have exactly two active members, one of them the support user. That is what
  // makes the index choice below valid: if the support user is at 0 the other is at 1, otherwise
  // at 0.
  if (members.size() != 2 || !members.contains(kSupportUser)) return false;
  const QString other = members.at(members.at(0) == kSupportUser ? 1 : 0);
  const box_rights::Approval approval = box_rights::approvalOf(box);
  // The person in the room must belong to this very box, so an approver cannot use one box to
  // write as the support user to someone unconnected with it.
  return other == QString::fromStdString(box.value("usercode", "")) || approval.sequence.contains(other) ||
         approval.forwards.contains(other) || box_rights::hasAnswer(store, *code, other);
}

// A message of the caller in a room she is a member of; or a box notice in
// the support user's name (above).
void setChatOnly(HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  // A true result ends the handler without an answer of its own. It runs before usercode is read,
  // so that one value alone decides who the sender is.
  if (school_wire::refuseRepeated(exchange, "usercode")) return;
  const QString caller = school_wire::callerCode(exchange);
  QString usercode = f.value(QStringLiteral("usercode")).trimmed();
  // A missing sender, or the literal text "null", stands for the caller.
  if (usercode.isEmpty() || usercode == QLatin1String("null")) usercode = caller;
  const QString tempcode = f.value(QStringLiteral("tempcode"));
  const std::optional<qint64> roomcode = codeOf(f.value(QStringLiteral("roomcode")));
  if (!roomcode) return respondError(exchange, 400, "bad_roomcode");
  // This branch comes before the comparison with the caller, so the support user's name needs the
  // box check even when the caller is that user. Other senders must be the caller and an active
  // member of the room.
  if (usercode == kSupportUser) {
    if (!mayPostNotice(store, caller, f.value(QStringLiteral("boxcode")), *roomcode))
      return respondError(exchange, 403, "not_allowed");
  } else if (usercode != caller) {
    return school_wire::refuseActor(exchange, "usercode");
  } else if (!isActiveMember(store, *roomcode, usercode)) {
    return respondError(exchange, 403, "not_a_member");
  }

  // All three lists are checked before the resend lookup and the insert, so a bad list stores
  // nothing and is refused even when the message was stored earlier.
  const std::optional<std::string> links = listText(f.value(QStringLiteral("linkdatas")));
  const std::optional<std::string> images = listText(f.value(QStringLiteral("attachedimages")));
  const std::optional<std::string> files = listText(f.value(QStringLiteral("attachedfiles")));
  if (!links || !images || !files) return respondError(exchange, 400, "bad_list");

  // The lookup uses the settled sender, not the caller, because that is the usercode stored in the
  // row. A notice in the support user's name is thus matched against earlier support rows.
  std::optional<qint64> code = storedResend(store, usercode, *roomcode, tempcode);
  if (!code) {
    const QString boxcode = f.value(QStringLiteral("boxcode"));
    Statement q = store.prepare(
        "INSERT INTO chat_messages (tempcode, roomcode, usercode, username, message, type, boxcode, parent, "
        "linkdatas, attachedimages, attachedfiles, content_type, utctime) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
    q.bind(1, tempcode).bind(2, *roomcode).bind(3, usercode).bind(4, userName(store, usercode));
    q.bind(5, f.value(QStringLiteral("message")));
    q.bind(6, boxcode.isEmpty() ? kInstantType : kBoxMessageType);
    if (boxcode.isEmpty()) {
      q.bindNull(7);
    } else {
      q.bind(7, boxcode);
    }
    q.bind(8, f.value(QStringLiteral("parentcode")));
    q.bind(9, QString::fromStdString(*links)).bind(10, QString::fromStdString(*images));
    q.bind(11, QString::fromStdString(*files)).bind(12, f.value(QStringLiteral("content_type")));
    q.bind(13, nextStamp());
    if (!q.run()) return respondError(exchange, 500, "store_failed");
    // last_insert_rowid belongs to the connection and changes with its next insert, so it must be
    // read before markRead touches the store.
    Statement last = store.prepare("SELECT last_insert_rowid()");
    if (!last.next()) return respondError(exchange, 500, "store_failed");
    code = last.integer(0);
    // The sender has read what he sent.
    markRead(store, *roomcode, usercode, *code);
  }
  // New messages and resends meet here. Both load the row, so a resend gets the stored text even
  // if the form differs this time.
  const std::optional<Json> stored = loadMessage(store, *code);
  if (!stored) return respondError(exchange, 500, "store_failed");
  Json reply = Json::object();
  // The temporary code comes from the form because messageJson does not carry it. The client can
  // match the reply to its pending message by it.
  reply["tempcode"] = str(tempcode);
  for (auto it = stored->begin(); it != stored->end(); ++it) reply[it.key()] = it.value();
  respondJson(exchange, Json::array({std::move(reply)}));
}

// --- notices ---

Json articleJson(const Statement& q) {
  // Reads the eleven columns in the order that getArticles and loadArticle select them. The room
  // code stays a number, which setChatArticle relies on when it compares rooms.
  Json j = Json::object();
  j["articlecode"] = q.integer(0);
  j["roomcode"] = q.integer(1);
  j["usercode"] = str(q.text(2));
  j["msgcode"] = str(q.text(3));
  j["override"] = str(q.text(4));
  j["override_images"] = parsedList(q.text(5));
  j["override_files"] = parsedList(q.text(6));
  j["override_links"] = parsedList(q.text(7));
  j["state"] = str(q.text(8));
  j["insertdate"] = utcPlainText(q.integer(9));
  j["modifydate"] = utcPlainText(q.integer(10));
  return j;
}

void getArticles(HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  const std::optional<qint64> roomcode = codeOf(f.value(QStringLiteral("roomcode")));
  if (!roomcode) return respondError(exchange, 400, "bad_roomcode");
  const QString since = f.value(QStringLiteral("modifydate"));
  // A negative value means that no date was given; the query below tests for it.
  qint64 sinceMs = -1;
  if (!since.isEmpty()) {
    const std::optional<qint64> shifted = parseDateMs(since, true);
    if (!shifted) return respondError(exchange, 400, "bad_modifydate");
    // A mark parsed as 40,000,000 ms becomes 7,600,000 after the nine hours (32,400,000 ms) come
    // off. A result below zero reads like no date and gives the full list.
    sinceMs = *shifted - kArticleShiftMs;
  }
  Json articles = Json::array();
  // Someone who is not an active member gets an empty list with the normal answer, not an error.
  if (isActiveMember(store, *roomcode, school_wire::callerCode(exchange))) {
    // All shown and disabled notices; since a date every change, deletions included.
    Statement q = store.prepare(
        "SELECT articlecode, roomcode, usercode, msgcode, override, override_images, override_files, "
        "override_links, state, insertdate, modifydate FROM chat_articles "
        "WHERE roomcode = ?1 AND (CASE WHEN ?2 < 0 THEN state <> 'D' ELSE modifydate > ?2 END) "
        "ORDER BY articlecode");
    // With a date the comparison is strict: a notice changed exactly at the mark is not sent
    // again.
    q.bind(1, *roomcode).bind(2, sinceMs);
    while (q.next()) articles.push_back(articleJson(q));
  }
  respondJson(exchange, Json{{"roomcode", *roomcode}, {"articles", std::move(articles)}});
}

// Returns deleted notices too, and looks at no room. The first lets a delete be confirmed with its
// final state; the second is why setChatArticle compares the room itself.
std::optional<Json> loadArticle(StateStore& store, qint64 articlecode) {
  Statement q = store.prepare(
      "SELECT articlecode, roomcode, usercode, msgcode, override, override_images, override_files, "
      "override_links, state, insertdate, modifydate FROM chat_articles WHERE articlecode = ?1");
  q.bind(1, articlecode);
  if (!q.next()) return std::nullopt;
  return articleJson(q);
}

// Keeps an inserted notice from pointing at a message of a different room.
bool messageInRoom(StateStore& store, const QString& msgcode, qint64 roomcode) {
  const std::optional<qint64> code = codeOf(msgcode);
  if (!code) return false;
  Statement q = store.prepare("SELECT 1 FROM chat_messages WHERE msgcode = ?1 AND roomcode = ?2");
  q.bind(1, *code).bind(2, roomcode);
  return q.next();
}

// The answer element of a notice change.
Json changeReply(const char* message, const Json& article) {
  Json j = Json::object();
  j["message"] = message;
  for (const char* key :
       {"articlecode", "roomcode", "usercode", "msgcode", "override", "state", "modifydate"}) {
    // A key the article lacks goes out as null, so the element has the same keys in any case.
    j[key] = article.value(key, Json());
  }
  return j;
}

// A refused change: the client leaves out elements whose code is "0".
Json refusal(const char* why, const server::FormBody& f) {
  // Echoes the form's fields as text, so the client gets back what it sent; nothing here is read
  // from the store.
  Json j = Json::object();
  j["message"] = why;
  j["articlecode"] = "0";
  j["roomcode"] = str(f.value(QStringLiteral("roomcode")));
  j["usercode"] = str(f.value(QStringLiteral("usercode")));
  j["msgcode"] = str(f.value(QStringLiteral("msgcode")));
  j["override"] = str(f.value(QStringLiteral("override")));
  j["state"] = str(f.value(QStringLiteral("state")));
  j["modifydate"] = Json();
  return j;
}

bool validState(const QString& state) {
  return state == QLatin1String("Y") || state == QLatin1String("N") || state == QLatin1String("D");
}

// Inserts, modifies or deletes a notice. A refusal goes out through respondJson as a one-element
// list, the same outer shape as success; only a store failure uses respondError.
void setChatArticle(HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  const QString method = f.value(QStringLiteral("method"));
  const QString usercode = school_wire::callerCode(exchange);
  const QString msgcode = f.value(QStringLiteral("msgcode"));
  const QString override = f.value(QStringLiteral("override"));
  QString state = f.value(QStringLiteral("state"), QStringLiteral("Y"));
  const std::optional<qint64> roomcode = codeOf(f.value(QStringLiteral("roomcode")));
  if (!roomcode || !isActiveMember(store, *roomcode, usercode)) {
    return respondJson(exchange, Json::array({refusal("not_a_member", f)}));
  }
  // Set before the check, so a delete works whatever state the form sends. Deleting is an update
  // to "D" and removes no row.
  if (method == QLatin1String("delete")) state = QStringLiteral("D");
  if (!validState(state)) return respondJson(exchange, Json::array({refusal("bad_state", f)}));

  // One stamp serves both dates of a new notice, so they start out equal.
  const qint64 now = nextStamp();
  std::optional<qint64> articlecode;
  if (method == QLatin1String("insert")) {
    if (!messageInRoom(store, msgcode, *roomcode)) {
      return respondJson(exchange, Json::array({refusal("no_such_message", f)}));
    }
    Statement q = store.prepare(
        "INSERT INTO chat_articles (roomcode, usercode, msgcode, override, state, insertdate, modifydate) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6)");
    // The three override lists are not in the INSERT and take their '[]' defaults.
    q.bind(1, *roomcode).bind(2, usercode).bind(3, msgcode).bind(4, override).bind(5, state).bind(6, now);
    if (!q.run()) return respondError(exchange, 500, "store_failed");
    Statement last = store.prepare("SELECT last_insert_rowid()");
    if (last.next()) articlecode = last.integer(0);
  } else if (method == QLatin1String("modify") || method == QLatin1String("delete")) {
    const std::optional<qint64> code = codeOf(f.value(QStringLiteral("articlecode")));
    const std::optional<Json> held = code ? loadArticle(store, *code) : std::nullopt;
    // Membership was checked for the form's room only. Without this comparison a member of one
    // room could change another room's notice by naming its code.
    if (!held || held->value("roomcode", qint64(0)) != *roomcode) {
      return respondJson(exchange, Json::array({refusal("no_such_article", f)}));
    }
    // The notice screens change the state alone and send an empty override
    // and message code with it: those keep what the notice holds.
    Statement q = store.prepare(
        "UPDATE chat_articles SET state = ?2, modifydate = ?3, "
        "override = CASE WHEN ?4 = '' THEN override ELSE ?4 END, "
        "msgcode = CASE WHEN ?5 = '' OR ?5 = '0' THEN msgcode ELSE ?5 END WHERE articlecode = ?1");
    // State "N" with an empty override and msgcode "0" changes only the state and the modifydate.
    // An override therefore cannot be blanked through this call, only replaced.
    q.bind(1, *code).bind(2, state).bind(3, now).bind(4, override).bind(5, msgcode);
    if (!q.run()) return respondError(exchange, 500, "store_failed");
    articlecode = code;
  } else {
    return respondJson(exchange, Json::array({refusal("unknown_method", f)}));
  }
  // An insert whose code could not be read leaves articlecode unset and ends in the same 500 as a
  // failed reload.
  const std::optional<Json> article = articlecode ? loadArticle(store, *articlecode) : std::nullopt;
  if (!article) return respondError(exchange, 500, "store_failed");
  // The room's members refetch the room and with it its notices.
  touchRoom(store, *roomcode);
  respondJson(exchange, Json::array({changeReply("success", *article)}));
}

}  // namespace

bool registerChatFamily(ServiceContext& context, QString* error) {
  // On failure no route is added, so no handler can meet missing tables.
  if (!context.store.migrate("chat", {kSchemaV1}, error)) return false;
  // The lambdas copy this pointer, not the store, so the store must outlive the router.
  StateStore* store = &context.store;
  server::Router& r = context.router;
  r.add("POST", "/getchat2Gzip", [store](HttpExchange& exchange) { getChat(exchange, *store); });
  r.add("POST", "/setchatonly", [store](HttpExchange& exchange) { setChatOnly(exchange, *store); });
  r.add("POST", "/getarticles", [store](HttpExchange& exchange) { getArticles(exchange, *store); });
  r.add("POST", "/setchatarticle", [store](HttpExchange& exchange) { setChatArticle(exchange, *store); });
  return true;
}

}  // namespace tixo::service
