#include "families/boxes.h"

#include "families/accounts.h"
#include "families/box_rights.h"
#include "families/school.h"
#include "foundation/json_write.h"
#include "wire/bounded_json.h"

#include <QHash>
#include <QSet>

#include <optional>

namespace tixo::service {

namespace {

using school_wire::utf8;

constexpr const char* kSchemaV1 = R"sql(
CREATE TABLE boxes (
  boxcode INTEGER PRIMARY KEY AUTOINCREMENT,
  groupcode TEXT NOT NULL,
  usercode TEXT NOT NULL,
  type TEXT NOT NULL,
  data TEXT NOT NULL,
  modify_ms INTEGER NOT NULL,
  del_yn TEXT NOT NULL
);
CREATE INDEX boxes_by_owner ON boxes (usercode, modify_ms);
CREATE INDEX boxes_by_group ON boxes (groupcode, modify_ms);
CREATE TABLE box_responses (
  rescode INTEGER PRIMARY KEY AUTOINCREMENT,
  boxcode INTEGER NOT NULL,
  groupcode TEXT NOT NULL,
  sendercode TEXT NOT NULL,
  usercode TEXT NOT NULL,
  data TEXT NOT NULL,
  modify_ms INTEGER NOT NULL,
  del_yn TEXT NOT NULL
);
CREATE INDEX box_responses_by_box ON box_responses (boxcode, modify_ms);
CREATE INDEX box_responses_by_user ON box_responses (usercode, modify_ms);
)sql";

const QString kLive = QStringLiteral("N");
// The keys each change call may set; anything else is refused.
const QSet<QString> kBoxChangeKeys = {QStringLiteral("del_yn"), QStringLiteral("type"),
                                      QStringLiteral("status"), QStringLiteral("properties")};
const QSet<QString> kResponseChangeKeys = {QStringLiteral("status"), QStringLiteral("tcomment"),
                                           QStringLiteral("sketch")};

// A stored code; nothing for a temporary code, "0" or "".
std::optional<qint64> storedCode(const QString& code) {
  bool ok = false;
  const qint64 value = code.toLongLong(&ok);
  return ok && value > 0 ? std::optional<qint64>(value) : std::nullopt;
}

bool allGroups(const QString& group) { return group.isEmpty() || group == QLatin1String("0"); }

bool isGroupMember(StateStore& store, const QString& group, const QString& user) {
  const std::optional<qint64> g = storedCode(group);
  const std::optional<qint64> u = storedCode(user);
  return g && u && accounts::isActiveMember(store, *g, *u);
}

void refuse(server::HttpExchange& exchange, const char* why, int status = 400) {
  respondJson(exchange, Json{{"error", why}}, status);
}

// A list field as sent (a JSON text); "" is an empty list; nothing when it
// is not a list.
std::optional<Json> listField(const QString& text) {
  if (text.isEmpty()) return Json::array();
  Json value = wire::parse(text);
  if (!value.is_array()) return std::nullopt;
  return value;
}

// A box's properties as they are stored: the text of a JSON object within
// the kept texts' bounds, written as the service writes JSON; nothing for
// any other text.
std::optional<std::string> keptProperties(std::string_view sent) {
  const Json p = wire::parse(sent, wire::kKeptText);
  if (!p.is_object()) return std::nullopt;
  return tixo::jsonText(p);
}
std::optional<std::string> keptProperties(const QString& sent) {
  const Json p = wire::parse(sent, wire::kKeptText);
  if (!p.is_object()) return std::nullopt;
  return tixo::jsonText(p);
}
const char* const kPropertiesRefused = "properties is not a JSON object within its bounds (256 KiB of text)";

Json emptyProperties(const QString& group, const QString& box) {
  Json receivers{{"groupcode", utf8(group)},
                 {"boxcode", utf8(box)},
                 {"userlist", Json::array()},
                 {"roomlist", Json::array()}};
  Json sequence{{"hasapproval", false}, {"approvalseq", Json::array()}, {"forwardseq", Json::array()}};
  return Json{{"receivers", receivers}, {"approvalsequence", sequence}};
}

// --- rows ---

// What the readers of a row take: its record, and the columns its entry is
// answered with when the record does not read back within the stored
// bounds (a box stored before they held).
#define TIXO_BOX_COLUMNS TIXO_BOX_RECORD_COLUMN ", boxcode, groupcode, usercode, type, del_yn"
#define TIXO_ANSWER_COLUMNS \
  TIXO_BOX_RECORD_COLUMN ", rescode, boxcode, groupcode, sendercode, usercode, del_yn"

// "properties" as its readers take it: absent, null or the empty text (the
// defaults), or a text holding a JSON object within the kept texts' bounds.
bool propertiesReadable(const Json& box) {
  const auto it = box.find("properties");
  if (it == box.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  const std::string& text = it->get_ref<const std::string&>();
  if (text.empty()) return true;
  const size_t start = text.find_first_not_of(" \t\r\n");
  return start != std::string::npos && text[start] == '{' && wire::buildCost(text, wire::kKeptText);
}

// A record that did not read back: its codes from the row's columns, marked
// "damaged", with none of the fields its readers need, so that a client
// passes over this entry and reads the others of its list.
Json damagedBox(const Statement& row) {
  return Json{{"boxcode", std::to_string(row.integer(1))},
              {"groupcode", utf8(row.text(2))},
              {"usercode", utf8(row.text(3))},
              {"type", utf8(row.text(4))},
              {"del_yn", utf8(row.text(5))},
              {"damaged", true}};
}

Json damagedAnswer(const Statement& row) {
  return Json{{"rescode", std::to_string(row.integer(1))},
              {"boxcode", std::to_string(row.integer(2))},
              {"groupcode", utf8(row.text(3))},
              {"sendercode", utf8(row.text(4))},
              {"usercode", utf8(row.text(5))},
              {"del_yn", utf8(row.text(6))},
              {"damaged", true}};
}

bool isDamaged(const Json& record) {
  const auto it = record.find("damaged");
  return it != record.end() && *it == true;
}

// A row of TIXO_BOX_COLUMNS.
Json boxOfRow(const Statement& row) {
  Json data = wire::parse(row.text(0), box_rights::kRecordBounds);
  return data.is_object() && propertiesReadable(data) ? data : damagedBox(row);
}

// A row of TIXO_ANSWER_COLUMNS.
Json answerOfRow(const Statement& row) {
  Json data = wire::parse(row.text(0), box_rights::kRecordBounds);
  return data.is_object() ? data : damagedAnswer(row);
}

Json boxByCode(StateStore& store, qint64 code) {
  Statement q = store.prepare("SELECT " TIXO_BOX_COLUMNS " FROM boxes WHERE boxcode = ?1");
  q.bind(1, code);
  return q.next() ? boxOfRow(q) : Json();
}

Json responseByCode(StateStore& store, qint64 code) {
  Statement q = store.prepare("SELECT " TIXO_ANSWER_COLUMNS " FROM box_responses WHERE rescode = ?1");
  q.bind(1, code);
  return q.next() ? answerOfRow(q) : Json();
}

// The change mark the reads compare: the record's own modification time, so
// that a client's since mark (that time, echoed back) excludes the record.
qint64 modifiedMs(const Json& record) {
  return school_wire::sinceMs(QString::fromStdString(record.value("moditydate", "")))
      .value_or(school_wire::nowMs());
}

bool writeBox(StateStore& store, qint64 code, const Json& box) {
  const std::optional<std::string> text = wire::storedText(box, box_rights::kRecordBounds);
  if (!text) return false;
  Statement w = store.prepare(
      "UPDATE boxes SET groupcode = ?2, usercode = ?3, type = ?4, data = ?5, modify_ms = ?6, del_yn = ?7 "
      "WHERE boxcode = ?1");
  w.bind(1, code)
      .bind(2, QString::fromStdString(box.value("groupcode", "")))
      .bind(3, QString::fromStdString(box.value("usercode", "")))
      .bind(4, QString::fromStdString(box.value("type", "")))
      .bind(5, QString::fromStdString(*text))
      .bind(6, modifiedMs(box))
      .bind(7, QString::fromStdString(box.value("del_yn", "N")));
  return w.run();
}

// A new row with a placeholder record; its code goes into the record next.
std::optional<qint64> insertRow(StateStore& store, const char* sql) {
  Statement insert = store.prepare(sql);
  if (!insert.run()) return std::nullopt;
  Statement last = store.prepare("SELECT last_insert_rowid()");
  return last.next() ? std::optional<qint64>(last.integer(0)) : std::nullopt;
}

bool writeResponse(StateStore& store, qint64 code, const Json& r) {
  const std::optional<std::string> text = wire::storedText(r, box_rights::kRecordBounds);
  if (!text) return false;
  Statement w = store.prepare(
      "UPDATE box_responses SET boxcode = ?2, groupcode = ?3, sendercode = ?4, usercode = ?5, data = ?6, "
      "modify_ms = ?7, del_yn = ?8 WHERE rescode = ?1");
  w.bind(1, code)
      .bind(2, QString::fromStdString(r.value("boxcode", "0")).toLongLong())
      .bind(3, QString::fromStdString(r.value("groupcode", "")))
      .bind(4, QString::fromStdString(r.value("sendercode", "")))
      .bind(5, QString::fromStdString(r.value("usercode", "")))
      .bind(6, QString::fromStdString(*text))
      .bind(7, modifiedMs(r))
      .bind(8, QString::fromStdString(r.value("del_yn", "N")));
  return w.run();
}

// Stores an answer record (new when its code is not stored); its code.
std::optional<qint64> storeResponse(StateStore& store, Json r) {
  std::optional<qint64> code = storedCode(QString::fromStdString(r.value("rescode", "")));
  if (code && responseByCode(store, *code).is_null()) code.reset();
  if (!code) {
    code = insertRow(store,
                     "INSERT INTO box_responses (boxcode, groupcode, sendercode, usercode, data, modify_ms, "
                     "del_yn) VALUES (0, '', '', '', '{}', 0, 'N')");
    if (!code) return std::nullopt;
  } else {
    r["insertdate"] = responseByCode(store, *code).value("insertdate", r.value("insertdate", ""));
  }
  r["rescode"] = std::to_string(*code);
  if (!writeResponse(store, *code, r)) return std::nullopt;
  return code;
}

Json newResponse(const QString& boxCode, const QString& group, const QString& sender, const QString& user,
                 Json response, const QString& status) {
  const std::string now = utf8(school_wire::nowText());
  return Json{{"rescode", ""},
              {"groupcode", utf8(group)},
              {"sendercode", utf8(sender)},
              {"boxcode", utf8(boxCode)},
              {"usercode", utf8(user)},
              {"response", std::move(response)},
              {"tcomment", ""},
              {"sketch", Json::array()},
              {"status", utf8(status)},
              {"insertdate", now},
              {"moditydate", now},
              {"del_yn", "N"}};
}

bool hasResponse(StateStore& store, qint64 box, const QString& user) {
  return box_rights::hasAnswer(store, box, user);
}

// --- the box writes ---

// The box record of a save or send form; nothing (and the answer sent)
// when a field is malformed.
// The owner is the caller (the gate holds "usercode" to her); a box goes
// into a group she is an active member of.
std::optional<Json> boxFromForm(server::HttpExchange& exchange, StateStore& store, const server::FormBody& f,
                                bool message) {
  const auto tags = listField(f.value(QStringLiteral("tags")));
  const auto contents = listField(f.value(QStringLiteral("contents")));
  const auto options = listField(f.value(QStringLiteral("options")));
  const QString owner = school_wire::callerCode(exchange);
  if (!tags || !contents || !options || owner.isEmpty()) {
    refuse(exchange, "usercode and the list fields tags, contents, options are required");
    return std::nullopt;
  }
  const QString groupField = f.value(QStringLiteral("groupcode"));
  if (!allGroups(groupField) && !isGroupMember(store, groupField, owner)) {
    refuse(exchange, "not a member of the group", 403);
    return std::nullopt;
  }
  Json canvas;
  if (const QString c = f.value(QStringLiteral("canvas")); !c.isEmpty()) {
    canvas = wire::parse(c);
    if (!canvas.is_object()) {
      refuse(exchange, "canvas is not a JSON object");
      return std::nullopt;
    }
  }
  const QString group = f.value(QStringLiteral("groupcode"));
  const QString code = f.value(QStringLiteral("boxcode"));
  std::string properties = tixo::jsonText(emptyProperties(group, code));
  if (message && !f.value(QStringLiteral("properties")).isEmpty()) {
    const std::optional<std::string> p = keptProperties(f.value(QStringLiteral("properties")));
    if (!p) {
      refuse(exchange, kPropertiesRefused);
      return std::nullopt;
    }
    properties = *p;
  }
  const std::string now = utf8(school_wire::nowText());
  // A stored box always carries a date its readers can read: a given
  // insertdate must be one.
  if (!message && f.contains(QStringLiteral("insertdate")) &&
      !school_wire::sinceMs(f.value(QStringLiteral("insertdate")))) {
    refuse(exchange, "insertdate is not a date");
    return std::nullopt;
  }
  const QString status = f.value(QStringLiteral("status"));
  Json box{{"boxcode", utf8(code)},
           {"groupcode", utf8(group)},
           {"usercode", utf8(owner)},
           {"type", utf8(f.value(QStringLiteral("type"), QStringLiteral("PRIVATE")))},
           {"title", utf8(f.value(QStringLiteral("title")))},
           {"tags", *tags},
           {"desc", utf8(f.value(QStringLiteral("desc")))},
           {"contents", *contents},
           {"options", *options},
           {"canvas", canvas},
           {"status", status.isEmpty() ? Json() : Json(utf8(status))},
           {"insertdate",
            message ? now : utf8(f.value(QStringLiteral("insertdate"), QString::fromStdString(now)))},
           {"moditydate", now},
           {"del_yn", utf8(f.value(QStringLiteral("del_yn"), kLive))},
           {"properties", properties}};
  // What is stored reads back within the stored bounds.
  if (!wire::storedText(box, box_rights::kRecordBounds)) {
    refuse(exchange, "the box is too large to store");
    return std::nullopt;
  }
  return box;
}

// Stores the box (new, or over the owner's stored box); its code.
std::optional<qint64> storeBox(StateStore& store, Json box) {
  std::optional<qint64> code = storedCode(QString::fromStdString(box.value("boxcode", "")));
  if (code) {
    const Json held = boxByCode(store, *code);
    // Only the owner rewrites a stored box; anyone else saves a new one.
    if (held.is_null() || held.value("usercode", "") != box.value("usercode", "")) {
      code.reset();
    } else {
      box["insertdate"] = held.value("insertdate", box.value("insertdate", ""));
    }
  }
  if (!code) {
    code = insertRow(store,
                     "INSERT INTO boxes (groupcode, usercode, type, data, modify_ms, del_yn) "
                     "VALUES ('', '', '', '{}', 0, 'N')");
    if (!code) return std::nullopt;
  }
  box["boxcode"] = std::to_string(*code);
  // The receivers inside the properties name the stored box.
  Json properties = wire::parse(box.value("properties", "{}"), wire::kKeptText);
  if (properties.is_object() && properties.contains("receivers") && properties["receivers"].is_object()) {
    properties["receivers"]["boxcode"] = std::to_string(*code);
    box["properties"] = tixo::jsonText(properties);
  }
  if (!writeBox(store, *code, box)) return std::nullopt;
  return code;
}

Json storedReply(qint64 code, const QString& tempcode) {
  return Json::array({Json{{"code", std::to_string(code)}, {"tempcode", utf8(tempcode)}}});
}

void saveBox(server::HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  const std::optional<Json> box = boxFromForm(exchange, store, f, false);
  if (!box) return;
  const std::optional<qint64> code = storeBox(store, *box);
  if (!code) return refuse(exchange, "not stored", 500);
  respondJson(exchange, storedReply(*code, f.value(QStringLiteral("boxcode"))));
}

void setBoxMessage(server::HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  const auto receivers = listField(f.value(QStringLiteral("receivers")));
  const auto formAnswer = listField(f.value(QStringLiteral("formboxresponse")));
  if (!receivers || !formAnswer) return refuse(exchange, "receivers and formboxresponse must be JSON lists");
  const std::optional<Json> box = boxFromForm(exchange, store, f, true);
  if (!box) return;
  const std::optional<qint64> code = storeBox(store, *box);
  if (!code) return refuse(exchange, "not stored", 500);

  const QString boxCode = QString::number(*code);
  const QString group = f.value(QStringLiteral("groupcode"));
  const QString owner = school_wire::callerCode(exchange);
  if (!f.value(QStringLiteral("formboxresponse")).isEmpty() && !hasResponse(store, *code, owner)) {
    storeResponse(store, newResponse(boxCode, group, owner, owner, *formAnswer, QStringLiteral("DONE")));
  }
  // A box reaches members of its group only: nobody else gets it into his
  // received boxes.
  for (const Json& receiver : *receivers) {
    if (!receiver.is_string()) continue;
    const QString user = QString::fromStdString(receiver.get<std::string>());
    if (user.isEmpty() || user == owner || hasResponse(store, *code, user)) continue;
    if (!isGroupMember(store, group, user)) continue;
    storeResponse(store, newResponse(boxCode, group, owner, user, Json::array(), QStringLiteral("UNREAD")));
  }
  respondJson(exchange, storedReply(*code, f.value(QStringLiteral("boxcode"))));
}

// An answer stored by the caller: her own (new only for a box she was
// given), or, in the approval steps, another member's: the empty answer of
// the approver she passes the box on to, and the owner's answer, of which
// she changes only the slots of her own positions (her signature).
void saveBoxResponse(server::HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  if (school_wire::refuseRepeated(exchange, "usercode")) return;
  const QString caller = school_wire::callerCode(exchange);
  const auto response = listField(f.value(QStringLiteral("response")));
  const std::optional<qint64> box = storedCode(f.value(QStringLiteral("boxcode")));
  QString author = f.value(QStringLiteral("usercode")).trimmed();
  if (author.isEmpty() || author == QLatin1String("null")) author = caller;
  if (!response || !box || f.value(QStringLiteral("rescode")).isEmpty() || author.isEmpty()) {
    return refuse(exchange, "rescode, boxcode, usercode and a response list are required");
  }
  const Json held = boxByCode(store, *box);
  if (held.is_null()) return refuse(exchange, "no such box", 404);
  const QString status = f.value(QStringLiteral("status"));
  Json r = newResponse(QString::number(*box), f.value(QStringLiteral("groupcode")),
                       QString::fromStdString(held.value("usercode", "")), author, *response, status);
  r["rescode"] = utf8(f.value(QStringLiteral("rescode")));
  r["tcomment"] = utf8(f.value(QStringLiteral("tcomment")));
  r["del_yn"] = utf8(f.value(QStringLiteral("del_yn"), kLive));
  Json old;
  if (const std::optional<qint64> code = storedCode(f.value(QStringLiteral("rescode")))) {
    old = responseByCode(store, *code);
    // Nothing of a damaged answer reads: a new one of its author replaces
    // it, but nobody signs in it.
    if (isDamaged(old) && author != caller) return refuse(exchange, "the answer does not read back", 409);
    if (!old.is_null()) {
      // A stored answer keeps its box and its author.
      if (old.value("boxcode", "") != r.value("boxcode", "") || old.value("usercode", "") != utf8(author))
        return refuse(exchange, "the answer belongs to another box or member", 403);
      r["sendercode"] = old.value("sendercode", r.value("sendercode", ""));
      r["sketch"] = old.value("sketch", Json::array());
    }
  }
  const bool fresh = old.is_null();
  const box_rights::BoxEditor role = box_rights::editorOf(held, caller);
  if (author != caller) {
    if (fresh) {
      if (role == box_rights::BoxEditor::none || !response->empty() || !status.isEmpty() ||
          !box_rights::mayStartAnswer(store, held, *box, author, *response, status))
        return refuse(exchange, "another member's answer", 403);
    } else {
      if (role != box_rights::BoxEditor::approver ||
          author != QString::fromStdString(held.value("usercode", "")))
        return refuse(exchange, "another member's answer", 403);
      Json signedAnswer = old;
      signedAnswer["response"] =
          box_rights::withApproverSlots(held, caller, old.value("response", Json::array()), *response);
      signedAnswer["moditydate"] = utf8(school_wire::nowText());
      r = std::move(signedAnswer);
    }
  } else {
    // A new answer comes from someone the box was given to.
    if (fresh && !box_rights::mayStartAnswer(store, held, *box, caller, *response, status))
      return refuse(exchange, "the member did not receive the box", 403);
    if (!box_rights::mayStoreApprovalAnswer(store, held, *box, caller, *response))
      return refuse(exchange, "a signature outside the signer's own slot", 403);
    // The comment on an answer is its reviewers' (the owner, the approvers).
    if (role == box_rights::BoxEditor::none)
      r["tcomment"] = fresh ? Json("") : old.value("tcomment", Json(""));
  }
  if (!wire::storedText(r, box_rights::kRecordBounds))
    return refuse(exchange, "the answer is too large to store");
  const std::optional<qint64> code = storeResponse(store, r);
  if (!code) return refuse(exchange, "not stored", 500);
  respondJson(exchange, storedReply(*code, f.value(QStringLiteral("rescode"))));
}

// The change entries of a change call, or nothing (and the answer sent).
// Each entry's "editor" is the caller's code (or names nobody): a list that
// names another editor is refused whole, before anything changes.
std::optional<Json> changeEntries(server::HttpExchange& exchange) {
  const Json body = school_wire::jsonBody(exchange.request());
  if (!body.is_array()) {
    refuse(exchange, "the body is not a JSON list");
    return std::nullopt;
  }
  const QString caller = school_wire::callerCode(exchange);
  for (const Json& entry : body) {
    if (!entry.is_object() || !entry.contains("res") || !entry["res"].is_object()) {
      refuse(exchange, "every entry needs a \"res\" object");
      return std::nullopt;
    }
    if (school_wire::namesSomeoneElse(entry["res"], "editor", caller)) {
      school_wire::refuseActor(exchange, "editor");
      return std::nullopt;
    }
  }
  return body;
}

void updateBoxes(server::HttpExchange& exchange, StateStore& store) {
  const std::optional<Json> entries = changeEntries(exchange);
  if (!entries) return;
  // Properties that would not read back within their bounds refuse the
  // whole call, before anything changes.
  for (const Json& entry : *entries) {
    const auto sent = entry["res"].find("properties");
    if (sent != entry["res"].end() && sent->is_string() &&
        !keptProperties(sent->get_ref<const std::string&>()))
      return refuse(exchange, kPropertiesRefused);
  }
  const QString editor = school_wire::callerCode(exchange);
  Json answer = Json::array();
  for (const Json& entry : *entries) {
    const Json& res = entry["res"];
    const std::optional<qint64> code = storedCode(school_wire::text(res, "boxcode"));
    Json box = code ? boxByCode(store, *code) : Json();
    std::string result = "updated";
    if (box.is_null()) {
      result = "not_found";
    } else if (isDamaged(box)) {
      // Nothing of it reads: a change would store its stand-in.
      result = "damaged";
    } else {
      // The owner changes the box; an approver only what the approval
      // steps write (the status and the open positions of the sequence).
      const box_rights::BoxEditor who = box_rights::editorOf(box, editor);
      if (who == box_rights::BoxEditor::none) result = "forbidden";
      Json changed = box;
      for (const auto& [key, value] : res.items()) {
        if (result != "updated") break;
        if (!kBoxChangeKeys.contains(QString::fromStdString(key))) continue;
        if (!value.is_string()) continue;
        if ((key == "del_yn" || key == "type") && who != box_rights::BoxEditor::owner) {
          result = "forbidden";
          break;
        }
        if (key == "status" &&
            !box_rights::mayChangeApprovalStatus(store, box, *code, editor, value.get<std::string>())) {
          result = "forbidden";
          break;
        }
        if (key == "properties") {
          const std::optional<std::string> properties =
              box_rights::approvalProperties(box, editor, value.get<std::string>());
          if (!properties) {
            result = "forbidden";
            break;
          }
          // An approver's choices merged into the held ones may still
          // pass the bounds.
          const std::optional<std::string> kept = keptProperties(*properties);
          if (!kept) {
            result = "too_large";
            break;
          }
          changed[key] = *kept;
          continue;
        }
        changed[key] = value;
      }
      if (result == "updated") {
        changed["moditydate"] = utf8(school_wire::nowText());
        if (!writeBox(store, *code, changed)) result = "failed";
      }
    }
    answer.push_back(Json{{"boxcode", res.value("boxcode", Json())}, {"result", result}});
  }
  respondJson(exchange, answer);
}

void updateResponses(server::HttpExchange& exchange, StateStore& store) {
  const std::optional<Json> entries = changeEntries(exchange);
  if (!entries) return;
  const QString editor = school_wire::callerCode(exchange);
  Json answer = Json::array();
  for (const Json& entry : *entries) {
    const Json& res = entry["res"];
    const std::optional<qint64> code = storedCode(school_wire::text(res, "rescode"));
    Json r = code ? responseByCode(store, *code) : Json();
    const Json box =
        r.is_null() ? Json() : boxByCode(store, QString::fromStdString(r.value("boxcode", "0")).toLongLong());
    std::string result = "updated";
    if (r.is_null()) {
      result = "not_found";
    } else if (isDamaged(r)) {
      result = "damaged";
    } else if (!box_rights::mayChangeAnswer(r, box, editor) ||
               (res.contains("tcomment") && !box_rights::mayComment(box, editor))) {
      // Its author changes an answer; the box's owner and approvers its
      // status, comment and sketches.
      result = "forbidden";
    } else {
      for (const auto& [key, value] : res.items()) {
        if (!kResponseChangeKeys.contains(QString::fromStdString(key)) || !value.is_string()) continue;
        if (key == "sketch") {
          const Json sketch = wire::parse(value.get_ref<const std::string&>());
          if (sketch.is_array()) r["sketch"] = sketch;
        } else {
          r[key] = value;
        }
      }
      r["moditydate"] = utf8(school_wire::nowText());
      if (!writeResponse(store, *code, r)) result = "failed";
    }
    answer.push_back(Json{{"rescode", res.value("rescode", Json())}, {"result", result}});
  }
  respondJson(exchange, answer);
}

// --- the reads ---

// The box to the caller, when she may read it (its owner, receivers,
// approvers and forward targets; a public box the members of its group);
// else, as for an unknown code, nothing. The request's "usercode" names the
// box's owner, as the message that points to it knows him.
void getBoxByCode(server::HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  const std::optional<qint64> code = storedCode(f.value(QStringLiteral("boxcode")));
  Json list = Json::array();
  if (code) {
    const Json box = boxByCode(store, *code);
    const QString group = f.value(QStringLiteral("groupcode"));
    if (!box.is_null() && (allGroups(group) || box.value("groupcode", "") == utf8(group)) &&
        box_rights::mayReadBox(store, box, *code, school_wire::callerCode(exchange)))
      list.push_back(box);
  }
  respondJson(exchange, list);
}

qint64 sinceOf(const Json& body) {
  return school_wire::sinceMs(school_wire::text(body, "modifydate")).value_or(-1);
}

// Each row of the query read on its own: one that does not read back is
// its own damaged entry, and the others still come.
void answerRows(server::HttpExchange& exchange, Statement& query, Json (*read)(const Statement&)) {
  Json list = Json::array();
  while (query.next()) list.push_back(read(query));
  school_wire::respondGzipJson(exchange, list);
}

void getOwnBoxes(server::HttpExchange& exchange, StateStore& store) {
  const Json body = school_wire::jsonBody(exchange.request());
  const QString group = school_wire::text(body, "groupcode");
  Statement q = store.prepare(
      "SELECT " TIXO_BOX_COLUMNS
      " FROM boxes WHERE usercode = ?1 AND (?2 = '' OR groupcode = ?2) AND modify_ms > ?3 ORDER BY boxcode");
  q.bind(1, school_wire::callerCode(exchange))
      .bind(2, allGroups(group) ? QString() : group)
      .bind(3, sinceOf(body));
  answerRows(exchange, q, boxOfRow);
}

// A group's public boxes, to its members.
void getPublicBoxes(server::HttpExchange& exchange, StateStore& store) {
  const Json body = school_wire::jsonBody(exchange.request());
  if (!isGroupMember(store, school_wire::text(body, "groupcode"), school_wire::callerCode(exchange))) {
    school_wire::respondGzipJson(exchange, Json::array());
    return;
  }
  Statement q = store.prepare(
      "SELECT " TIXO_BOX_COLUMNS
      " FROM boxes WHERE groupcode = ?1 AND instr(type, 'PUBLIC') > 0 AND modify_ms > ?2 ORDER BY boxcode");
  q.bind(1, school_wire::text(body, "groupcode")).bind(2, sinceOf(body));
  answerRows(exchange, q, boxOfRow);
}

void getReceived(server::HttpExchange& exchange, StateStore& store) {
  const Json body = school_wire::jsonBody(exchange.request());
  const QString group = school_wire::text(body, "groupcode");
  Statement q = store.prepare(
      "SELECT " TIXO_ANSWER_COLUMNS
      " FROM box_responses WHERE usercode = ?1 AND (?2 = '' OR groupcode = ?2) AND modify_ms > ?3 "
      "ORDER BY rescode");
  q.bind(1, school_wire::callerCode(exchange))
      .bind(2, allGroups(group) ? QString() : group)
      .bind(3, sinceOf(body));
  answerRows(exchange, q, answerOfRow);
}

// --- who reads whose answers ---

QStringList textList(const Json& list) {
  QStringList out;
  if (!list.is_array()) return out;
  for (const Json& v : list)
    if (v.is_string()) out << QString::fromStdString(v.get<std::string>());
  return out;
}

bool isTeacherIn(StateStore& store, qint64 group, const QString& user) {
  const std::optional<Json> m = accounts::memberRecord(store, group, user.toLongLong());
  return m && m->value("usertype", "") == "1";
}

// What a caller may read of one box's answers, worked out once per request.
struct AnswerReader {
  QString caller;
  QString owner;
  qint64 group = 0;
  bool seesAll = false;  // the owner, an approver or a forward target
  bool isTeacher = false;
  bool ownerIsTeacher = false;
  bool isFormMessage = false;
  QSet<QString> family;                   // the caller's related members
  mutable QHash<QString, bool> teachers;  // responders looked up so far

  // The same rule the check screen applies before it shows an answer.
  bool mayRead(StateStore& store, const QString& responder) const {
    if (seesAll || responder == caller) return true;
    if (family.contains(responder) && !ownerIsTeacher) return true;
    if (!isTeacher) return false;
    if (isFormMessage) return true;
    auto known = teachers.constFind(responder);
    if (known == teachers.constEnd())
      known = teachers.insert(responder, isTeacherIn(store, group, responder));
    return !*known;
  }
};

AnswerReader readerOf(StateStore& store, const Json& box, const QString& caller) {
  AnswerReader r;
  r.caller = caller;
  r.owner = QString::fromStdString(box.value("usercode", ""));
  r.group = QString::fromStdString(box.value("groupcode", "")).toLongLong();
  r.isFormMessage = QString::fromStdString(box.value("type", "")).contains(QLatin1String("FORM_BOXMESSAGE"));
  // The properties read as every reader of them does (box_rights.h), within
  // the kept texts' bounds.
  const box_rights::Approval approval = box_rights::approvalOf(box);
  r.seesAll = approval.sequence.contains(caller) || approval.forwards.contains(caller);
  if (caller == r.owner) r.seesAll = true;
  if (r.seesAll) return r;
  if (const std::optional<Json> me = accounts::memberRecord(store, r.group, caller.toLongLong())) {
    r.isTeacher = me->value("usertype", "") == "1";
    for (const QString& code : textList(me->value("relationusercodes", Json::array()))) r.family.insert(code);
  }
  r.ownerIsTeacher = isTeacherIn(store, r.group, r.owner);
  return r;
}

// The answers to one box changed after the mark that the caller may read:
// all of them for the owner, the approvers and the forward targets; else
// the caller's own, those of the caller's family in a box no teacher sent,
// and, for a teacher, those of members who are not teachers.
void getBoxResponses(server::HttpExchange& exchange, StateStore& store) {
  const Json body = school_wire::jsonBody(exchange.request());
  const QString caller = school_wire::callerCode(exchange);
  const std::optional<qint64> code = storedCode(school_wire::text(body, "boxcode"));
  const Json box = code ? boxByCode(store, *code) : Json();
  if (caller.isEmpty() || caller == QLatin1String("0") || !box.is_object()) {
    school_wire::respondGzipJson(exchange, Json::array());
    return;
  }
  const AnswerReader reader = readerOf(store, box, caller);
  Statement q = store.prepare("SELECT " TIXO_ANSWER_COLUMNS
                              " FROM box_responses WHERE boxcode = ?1 AND modify_ms > ?2 ORDER BY rescode");
  q.bind(1, *code).bind(2, sinceOf(body));
  Json out = Json::array();
  while (q.next())
    if (reader.mayRead(store, q.text(5))) out.push_back(answerOfRow(q));
  school_wire::respondGzipJson(exchange, out);
}

}  // namespace

namespace boxes {

Json boxRecord(StateStore& store, qint64 boxcode) { return boxByCode(store, boxcode); }

std::optional<qint64> insertBoxMessage(StateStore& store, const Json& box, const QStringList& receivers) {
  Json record = box;
  // Never over a stored box: the caller's data set is loaded beside others.
  record["boxcode"] = "0";
  const std::optional<qint64> code = storeBox(store, record);
  if (!code) return std::nullopt;
  const QString boxCode = QString::number(*code);
  const QString group = QString::fromStdString(record.value("groupcode", ""));
  const QString owner = QString::fromStdString(record.value("usercode", ""));
  for (const QString& user : receivers) {
    if (user.isEmpty() || user == owner || hasResponse(store, *code, user)) continue;
    const Json answer = newResponse(boxCode, group, owner, user, Json::array(), QStringLiteral("UNREAD"));
    if (!storeResponse(store, answer)) return std::nullopt;
  }
  return code;
}

bool answerBox(StateStore& store, qint64 boxcode, const QString& user, const QString& status,
               const Json& response) {
  Statement q = store.prepare("SELECT rescode FROM box_responses WHERE boxcode = ?1 AND usercode = ?2");
  q.bind(1, boxcode).bind(2, user);
  if (!q.next()) return false;
  const qint64 code = q.integer(0);
  Json r = responseByCode(store, code);
  if (r.is_null()) return false;
  r["status"] = utf8(status);
  r["response"] = response;
  r["moditydate"] = utf8(school_wire::nowText());
  return writeResponse(store, code, r);
}

bool annotateAnswer(StateStore& store, qint64 boxcode, const QString& user, const QString& tcomment,
                    const Json& sketch) {
  Statement q = store.prepare("SELECT rescode FROM box_responses WHERE boxcode = ?1 AND usercode = ?2");
  q.bind(1, boxcode).bind(2, user);
  if (!q.next()) return false;
  const qint64 code = q.integer(0);
  Json r = responseByCode(store, code);
  if (r.is_null()) return false;
  r["tcomment"] = utf8(tcomment);
  if (sketch.is_array()) r["sketch"] = sketch;
  r["moditydate"] = utf8(school_wire::nowText());
  return writeResponse(store, code, r);
}

bool insertAnswer(StateStore& store, qint64 boxcode, const QString& user, const QString& status,
                  const Json& response) {
  const Json box = boxByCode(store, boxcode);
  if (box.is_null()) return false;
  const QString group = QString::fromStdString(box.value("groupcode", ""));
  const QString owner = QString::fromStdString(box.value("usercode", ""));
  return storeResponse(store, newResponse(QString::number(boxcode), group, owner, user, response, status))
      .has_value();
}

}  // namespace boxes

bool registerBoxesFamily(ServiceContext& context, QString* error) {
  if (!context.store.migrate("boxes", {kSchemaV1}, error)) return false;
  StateStore* store = &context.store;
  using Handler = void (*)(server::HttpExchange&, StateStore&);
  const std::pair<const char*, Handler> routes[] = {
      {"/getboxbycode", getBoxByCode},
      {"/getboxGzip", getOwnBoxes},
      {"/getpublicboxGzip", getPublicBoxes},
      {"/getreceivedboxesGzip", getReceived},
      {"/getboxresponsesGzip", getBoxResponses},
      {"/savebox", saveBox},
      {"/setboxmessage", setBoxMessage},
      {"/setboxresponse", saveBoxResponse},
      {"/updatebox", updateBoxes},
      {"/updateuserboxresponses", updateResponses},
  };
  for (const auto& [path, handler] : routes) {
    context.router.add("POST", path,
                       [store, handler](server::HttpExchange& exchange) { handler(exchange, *store); });
  }
  return true;
}

}  // namespace tixo::service
