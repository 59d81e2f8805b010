/*
 * Keeps school records as rows of one table and serves them over POST routes. Rows form a tree by
 * parent code, from a document ("main") through tab, section and activity to the notes on
 * students, and the access checks for writing climb that tree to find the document. Reads ask for
 * a teacher of the group; writes ask for a teacher who owns the document or holds a permission on
 * it. Separate handlers compose a memo from request fields and render PDF pages to picture files.
 * The demo loader builds a sample record from the top down.
 */
#include "families/records.h"

#include "families/accounts.h"
#include "families/school.h"
#include "wire/bounded_json.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QRegularExpression>

#include <algorithm>

namespace tixo::service {

namespace {

using school_wire::utf8;

// All kinds share one number sequence, so a row number belongs to one kind at most. What a kind
// holds beyond the common columns lies in data as a JSON map. Both indexes end in modifystamp
// because the changed-since reads filter on it after kind and parent or group.
constexpr const char* kSchemaV1 = R"sql(
CREATE TABLE edr_rows (
  no INTEGER PRIMARY KEY AUTOINCREMENT,
  kind TEXT NOT NULL,
  groupcode TEXT NOT NULL,
  parentcode TEXT NOT NULL,
  subject TEXT NOT NULL DEFAULT '',
  displayorder INTEGER NOT NULL DEFAULT 0,
  data TEXT NOT NULL,
  insertstamp INTEGER NOT NULL,
  modifystamp INTEGER NOT NULL,
  del_yn TEXT NOT NULL DEFAULT 'N'
);
CREATE INDEX edr_rows_parent ON edr_rows (kind, parentcode, modifystamp);
CREATE INDEX edr_rows_group ON edr_rows (kind, groupcode, modifystamp);
)sql";

// The map key each kind's parent code is written under.
struct KindDef {
  // Serves both as the value of the kind column and as the word in the route, so renaming one
  // would lose the stored rows of that kind.
  const char* kind;
  const char* parentKey;
  const char* subjectKey;  // the student of a note, the user of a member
  bool byGroup;            // read by group, not by parent
};
// For example, a "section" row with parentcode "12" is answered with "tabcode":"12". Where
// subjectKey is null, the subject column is not answered. Adding a line here also adds a read
// route, as registerRecordsFamily() goes through this table.
constexpr KindDef kKinds[] = {
    {"main", "groupcode", nullptr, true},
    {"tab", "edrcode", nullptr, false},
    {"section", "tabcode", nullptr, false},
    {"activity", "sectioncode", nullptr, false},
    {"activitycontent", "activitycode", "studentusercode", false},
    {"final", "edrcode", nullptr, false},
    {"permission", "edrcode", nullptr, true},
    {"user", "edrcode", "usercode", false},
};

// The pointer leads into the constant table and stays valid. An unknown word gives null, which the
// caller has to test.
const KindDef* kindNamed(const QString& word) {
  for (const KindDef& k : kKinds) {
    if (word == QLatin1String(k.kind)) return &k;
  }
  return nullptr;
}

// The first page to render is bounded in width, as thumbnails are.
constexpr int kPageWidth = 1024;
// How much of an extracted text the composed memo quotes.
constexpr int kQuoteLength = 300;

void refuse(server::HttpExchange& exchange, int status, const char* message) {
  respondJson(exchange, Json{{"error", message}}, status);
}

// A code that codeOf() cannot read makes the answer false before the store is asked.
bool isMember(StateStore& store, const QString& groupcode, const QString& usercode) {
  const std::optional<qint64> g = accounts::codeOf(groupcode);
  const std::optional<qint64> u = accounts::codeOf(usercode);
  return g && u && accounts::isActiveMember(store, *g, *u);
}

// The membership check comes first because it also proves that both codes can be read, which the
// dereferences below rely on. The user type has to be "1"; a missing one becomes empty text and
// fails.
bool isTeacher(StateStore& store, const QString& groupcode, const QString& usercode) {
  if (!isMember(store, groupcode, usercode)) return false;
  const std::optional<Json> member =
      accounts::memberRecord(store, *accounts::codeOf(groupcode), *accounts::codeOf(usercode));
  return member && accounts::textOf(member->value("usertype", Json(""))) == QLatin1String("1");
}

// The record document an outline row or note belongs to: the row's
// parents up to the document ("main"); nothing for a row of no document.
std::optional<qint64> documentOf(StateStore& store, const char* kind, qint64 no) {
  // Ordered from child to parent. For an "activity" the search starts at index 1 and makes three
  // steps, to its section, its tab and its document.
  static const char* const kChain[] = {"activitycontent", "activity", "section", "tab", "main"};
  qsizetype at = 0;
  while (at < 5 && QLatin1String(kChain[at]) != QLatin1String(kind)) ++at;
  // Kinds outside the chain, such as "permission" or "user", have no path to climb here and give
  // nothing.
  if (at == 5) return std::nullopt;
  for (; at < 4; ++at) {
    // Each level has to be live, so a note under a removed section belongs to no document, even
    // when its own row is not marked.
    Statement parent =
        store.prepare("SELECT parentcode FROM edr_rows WHERE kind = ?1 AND no = ?2 AND del_yn = 'N'");
    parent.bind(1, QString::fromLatin1(kChain[at])).bind(2, no);
    if (!parent.next()) return std::nullopt;
    no = parent.text(0).toLongLong();
  }
  // Confirms that the number reached is a live document. For kind "main" the loop above does
  // nothing and this is the whole check.
  Statement document =
      store.prepare("SELECT 1 FROM edr_rows WHERE kind = 'main' AND no = ?1 AND del_yn = 'N'");
  document.bind(1, no);
  return document.next() ? std::optional<qint64>(no) : std::nullopt;
}

// A teacher of the record: a teacher of its group who owns the document or
// whom one of its permissions names.
bool isTeacherOfRecord(StateStore& store, qint64 document, const QString& usercode) {
  // The group comes from the document row and not from the request, so a caller cannot choose the
  // group she is checked against.
  Statement q =
      store.prepare("SELECT groupcode, data FROM edr_rows WHERE kind = 'main' AND no = ?1 AND del_yn = 'N'");
  q.bind(1, document);
  if (!q.next()) return false;
  const QString groupcode = q.text(0);
  // Comes before the owner and permission checks, so an owner who is no longer a teacher of the
  // group is refused as well.
  if (!isTeacher(store, groupcode, usercode)) return false;
  const Json data = wire::parse(q.text(1), wire::kStoredRecord);
  if (data.is_object() && accounts::textOf(data.value("ownerusercode", Json(""))) == usercode) return true;
  // The code is compared as text, so a permission's map has to hold "usercode" as a JSON string. A
  // number there would not match in SQLite.
  Statement permitted = store.prepare(
      "SELECT 1 FROM edr_rows WHERE kind = 'permission' AND parentcode = ?1 AND "
      "json_extract(data, '$.usercode') = ?2 AND del_yn = 'N'");
  permitted.bind(1, QString::number(document)).bind(2, usercode);
  return permitted.next();
}

// A row as the record readers read it: its own fields over the stored map.
Json rowMap(const KindDef& kind, Statement& row) {
  // Columns: no, groupcode, parentcode, subject, displayorder, data, insertstamp, modifystamp, del_yn.
  Json data = wire::parse(row.text(5), wire::kStoredRecord);
  // A stored text that is no map counts as an empty one, so the row is still answered with its
  // column values.
  if (!data.is_object()) data = Json::object();
  Json out = Json::object();
  out["no"] = std::to_string(row.integer(0));
  for (auto it = data.begin(); it != data.end(); ++it) out[it.key()] = it.value();
  // Written after the stored map is copied, so the columns win over keys of the same name. The
  // demo's "user" maps, for example, carry an "edrcode" of their own.
  out[kind.parentKey] = utf8(row.text(2));
  if (kind.subjectKey) out[kind.subjectKey] = utf8(row.text(3));
  // Users and permissions have no place in an order, so their displayorder column is not answered.
  if (QLatin1String(kind.kind) != QLatin1String("user") &&
      QLatin1String(kind.kind) != QLatin1String("permission"))
    out["displayorder"] = row.integer(4);
  out["insertdate"] = accounts::utcText(row.integer(6));
  out["modifydate"] = accounts::utcText(row.integer(7));
  out["del_yn"] = utf8(row.text(8));
  return out;
}

// rowMap() reads these columns by position, so the order here is fixed by its numbers. The space
// at the end lets a WHERE clause follow directly.
constexpr const char* kRowColumns =
    "SELECT no, groupcode, parentcode, subject, displayorder, data, insertstamp, modifystamp, del_yn FROM "
    "edr_rows ";

// Answers the rows of one kind that changed after the caller's mark, removed ones included, since
// the queries do not filter on del_yn. Each row carries its mark, by which a reader can drop it.
void answerChanged(server::HttpExchange& exchange, StateStore& store, const QString& word) {
  const KindDef* kind = kindNamed(word);
  if (!kind) {
    refuse(exchange, 404, "unknown record kind");
    return;
  }
  const Json body = school_wire::jsonBody(exchange.request());
  const QString usercode = school_wire::callerCode(exchange);
  const QString groupcode = school_wire::text(body, "groupcode");
  // School records are the group's teachers' to read.
  if (!isTeacher(store, groupcode, usercode)) {
    refuse(exchange, 403, "not a teacher of the group");
    return;
  }
  // Without a usable mark the value is -1, which puts no lower limit on the stamps of stored rows.
  const qint64 since = school_wire::sinceMs(school_wire::text(body, "modifydate")).value_or(-1);
  Json rows = Json::array();
  // Shared by both branches, so rows read by group and by parent get the same form.
  const auto collect = [&](Statement& q) {
    while (q.next()) rows.push_back(rowMap(*kind, q));
  };
  if (kind->byGroup) {
    const std::string sql =
        std::string(kRowColumns) +
        "WHERE kind = ?1 AND groupcode = ?2 AND modifystamp > ?3 ORDER BY modifystamp, no";
    Statement q = store.prepare(sql.c_str());
    q.bind(1, QString::fromLatin1(kind->kind)).bind(2, groupcode).bind(3, since);
    collect(q);
  } else {
    // A missing parentcodes, or one that is not a list, gives an empty answer and no error.
    const auto parents = body.find("parentcodes");
    if (parents != body.end() && parents->is_array()) {
      // Runs one query for each parent, so the rows are ordered by stamp within a parent but not
      // across the whole answer. A parent code listed twice gives its rows twice.
      for (const Json& parent : *parents) {
        const std::string sql = std::string(kRowColumns) +
                                "WHERE kind = ?1 AND parentcode = ?2 AND groupcode = ?3 AND modifystamp > ?4 "
                                "ORDER BY modifystamp, no";
        Statement q = store.prepare(sql.c_str());
        // The group is part of the filter because the teacher check above covered this group
        // alone. A parent code from another group therefore finds nothing.
        q.bind(1, QString::fromLatin1(kind->kind))
            .bind(2, accounts::textOf(parent))
            .bind(3, groupcode)
            .bind(4, since);
        collect(q);
      }
    }
  }
  respondJson(exchange, rows);
}

// Where a stored note ended up: its row number and its place among the student's notes, both of
// which storeNotes() answers.
struct Placed {
  qint64 no = 0;
  qint64 order = 0;
};

// Stores one note by the writer; nothing when its activity is not one of
// the group's or of a record the writer is a teacher of.
std::optional<Placed> storeNote(StateStore& store, const Json& note, const QString& writer, QString* groupOut,
                                int* refusal) {
  *refusal = 400;
  // The refusal is preset to 400 and becomes 403 only when the writer has no right to the record.
  // It stays at 400 on success too, so the caller has to go by the returned value.
  const QString activity = school_wire::text(note, "activitycode");
  const QString student = accounts::textOf(note.value("studentusercode", Json("")));
  Statement owner =
      store.prepare("SELECT groupcode FROM edr_rows WHERE kind = 'activity' AND no = ?1 AND del_yn = 'N'");
  owner.bind(1, activity.toLongLong());
  // An unknown or removed activity ends here with the preset 400, as does an empty activity or
  // student code.
  if (activity.isEmpty() || student.isEmpty() || !owner.next()) return std::nullopt;
  const QString groupcode = owner.text(0);
  // The activity's own row gives the group, but the right to write hangs on the document, so the
  // tree is climbed first.
  const std::optional<qint64> document = documentOf(store, "activity", activity.toLongLong());
  if (!document || !isTeacherOfRecord(store, *document, writer)) {
    *refusal = 403;
    return std::nullopt;
  }
  // The first stored note sets the group for the request. A later note from another group is
  // refused, and the caller then undoes the whole list.
  if (!groupOut->isEmpty() && *groupOut != groupcode) return std::nullopt;
  *groupOut = groupcode;
  // One stamp serves the shifted notes and the new one, so a changed-since read sees them as one
  // change.
  const qint64 stamp = accounts::nextStamp();
  const auto orderIt = note.find("displayorder");
  // A missing or non-integer displayorder counts as 0, which appends the note.
  const qint64 asked = orderIt != note.end() && orderIt->is_number_integer() ? orderIt->get<qint64>() : 0;
  qint64 order = 0;
  // -1 asks for the first place; other values append. With notes at 0, 1 and 2, -1 moves them to
  // 1, 2 and 3 and puts the new one at 0, while otherwise the new one gets 3.
  if (asked == -1) {
    // Moves only the live notes of this student in this activity. They get the new stamp as well,
    // because readers would otherwise keep their old places.
    Statement shift = store.prepare(
        "UPDATE edr_rows SET displayorder = displayorder + 1, modifystamp = ?1 WHERE kind = "
        "'activitycontent' AND "
        "parentcode = ?2 AND subject = ?3 AND del_yn = 'N'");
    shift.bind(1, stamp).bind(2, activity).bind(3, student);
    if (!shift.run()) return std::nullopt;
  } else {
    Statement top = store.prepare(
        "SELECT MAX(displayorder) FROM edr_rows WHERE kind = 'activitycontent' AND parentcode = ?1 AND "
        "subject = ?2 "
        "AND del_yn = 'N'");
    top.bind(1, activity).bind(2, student);
    // MAX over no rows still yields one row, holding NULL. The null check keeps the order at 0 for
    // a student's first note.
    if (top.next() && !top.isNull(0)) order = top.integer(0) + 1;
  }
  // The writer stored is the checked caller, not the name given in the note.
  Json data = Json::object();
  data["writerusercode"] = writer.toStdString();
  data["content"] = school_wire::text(note, "content").toStdString();
  Statement insert = store.prepare(
      "INSERT INTO edr_rows (kind, groupcode, parentcode, subject, displayorder, data, insertstamp, "
      "modifystamp) "
      "VALUES ('activitycontent', ?1, ?2, ?3, ?4, ?5, ?6, ?6) RETURNING no");
  insert.bind(1, groupcode)
      .bind(2, activity)
      .bind(3, student)
      .bind(4, order)
      .bind(5, QString::fromStdString(tixo::jsonText(data)))
      .bind(6, stamp);
  // RETURNING hands back the new row number, so no row here means that the insert did not happen.
  if (!insert.next()) return std::nullopt;
  return Placed{insert.integer(0), order};
}

// Stores a list of notes as a whole or not at all. The loop stops at the first note that cannot be
// placed, and the transaction is then rolled back.
void storeNotes(server::HttpExchange& exchange, StateStore& store) {
  const Json body = school_wire::jsonBody(exchange.request());
  const auto list = body.is_object() ? body.find("activityContentLst") : body.end();
  if (!body.is_object() || list == body.end() || !list->is_array() || list->empty()) {
    refuse(exchange, 400, "activityContentLst is required");
    return;
  }
  QString error;
  // storeNote() may shift other notes before its insert, so the transaction has to cover these
  // updates as well as the new rows.
  if (!store.exec("BEGIN", &error)) {
    refuse(exchange, 500, "not stored");
    return;
  }
  Json answer = Json::array();
  QString groupcode;
  const QString writer = school_wire::callerCode(exchange);
  int refusal = 0;
  // Declared outside the loop because the answer after the rollback depends on whether the last
  // note looked at named another writer.
  bool forged = false;
  for (const Json& note : *list) {
    // Each note is the caller's: its writer names her or nobody.
    forged = school_wire::namesSomeoneElse(note, "writerusercode", writer);
    // A note that is no map or names someone else never reaches storeNote(), so its refusal can
    // still be 0 here.
    const std::optional<Placed> placed =
        note.is_object() && !forged ? storeNote(store, note, writer, &groupcode, &refusal) : std::nullopt;
    if (!placed) {
      // Gives such a note a status, since the code after the loop takes 0 as success.
      if (refusal == 0) refusal = 400;
      break;
    }
    // storeNote() leaves 400 behind even when it succeeds. Without this reset a complete list
    // would be rolled back.
    refusal = 0;
    answer.push_back(Json{{"insertedRecordNo", std::to_string(placed->no)}, {"displayOrder", placed->order}});
  }
  if (refusal != 0) {
    // The rollback comes before either answer, so no refusal leaves an open transaction behind.
    store.exec("ROLLBACK");
    if (forged) return school_wire::refuseActor(exchange, "writerusercode");
    refuse(exchange, refusal,
           refusal == 403 ? "a note goes only into a record its writer is a teacher of"
                          : "a note names no activity of the writer's group");
    return;
  }
  store.exec("COMMIT");
  respondJson(exchange, answer);
}

// Marks a user's row in a record as removed and keeps it, with a new stamp, so that the
// changed-since read reports the removal.
void removeUser(server::HttpExchange& exchange, StateStore& store) {
  const Json body = school_wire::jsonBody(exchange.request());
  const QString editor = school_wire::callerCode(exchange);
  const QString edrcode = school_wire::text(body, "edrcode");
  const QString groupcode = school_wire::text(body, "groupcode");
  const QString usercode = school_wire::text(body, "usercode");
  Statement document = store.prepare(
      "SELECT 1 FROM edr_rows WHERE kind = 'main' AND no = ?1 AND groupcode = ?2 AND del_yn = 'N'");
  // The document has to lie in the group that the request names. A wrong pair is answered with the
  // same 403 as a missing right.
  document.bind(1, edrcode.toLongLong()).bind(2, groupcode);
  if (!document.next() || !isTeacherOfRecord(store, edrcode.toLongLong(), editor)) {
    respondJson(exchange, Json{{"success", false}, {"message", "only a teacher of the record removes"}}, 403);
    return;
  }
  Statement remove = store.prepare(
      "UPDATE edr_rows SET del_yn = 'Y', modifystamp = ?1 WHERE kind = 'user' AND parentcode = ?2 AND "
      "subject = ?3 "
      "AND del_yn = 'N' RETURNING no");
  remove.bind(1, accounts::nextStamp()).bind(2, edrcode).bind(3, usercode);
  // Each returned row is one that was changed. A user who is not in the record, or was removed
  // before, gives success false with the normal status.
  bool done = false;
  while (remove.next()) done = true;
  respondJson(exchange, Json{{"success", done}});
}

// Gives empty text when the key is missing or is no list. With the joiner " #", the tags a and b
// become "a #b", and the caller puts the first "#" in front.
QString textsOf(const Json& body, const char* key, const QString& joiner) {
  QStringList out;
  const auto it = body.find(key);
  if (it != body.end() && it->is_array()) {
    for (const Json& v : *it) out << accounts::textOf(v);
  }
  return out.join(joiner);
}

// The memo the stand-in composes: the same inputs always give the same text.
void answerAnalysis(server::HttpExchange& exchange, StateStore& store, bool images) {
  // Membership in the group is enough here, unlike the reads and writes of records, which ask for
  // a teacher. Nothing is stored.
  const Json body = school_wire::jsonBody(exchange.request());
  if (!isMember(store, school_wire::text(body, "groupcode"), school_wire::callerCode(exchange))) {
    refuse(exchange, 403, "not a member of the group");
    return;
  }
  const QString title = school_wire::text(body, "title");
  const QString model = school_wire::text(body, "model");
  const QString request = school_wire::text(body, "request").trimmed();
  QStringList lines;
  // Both values go in with one arg() call, so a "%2" within the model name is not taken for a
  // place to fill.
  lines << QStringLiteral("[%1] %2 활동 분석")
               .arg(model.isEmpty() ? QStringLiteral("gpt-4o-mini") : model, title);
  const QString tags = textsOf(body, "tags", QStringLiteral(" #"));
  if (!tags.isEmpty()) lines << QStringLiteral("태그: #") + tags;
  if (!request.isEmpty()) lines << QStringLiteral("요청: ") + request;
  if (images) {
    // Only the number of list entries enters the memo; the pictures themselves are not opened. A
    // missing list counts as 0.
    const auto list = body.find("images");
    const qsizetype n = list != body.end() && list->is_array() ? qsizetype(list->size()) : 0;
    lines << (n > 0 ? QStringLiteral("이미지 %1장을 살펴보았습니다.").arg(n)
                    : QStringLiteral("살펴볼 이미지가 없습니다."));
  } else {
    // Runs of white space become single spaces before the length is measured. A text of 301
    // characters or more is cut to 300 and gets the ellipsis, so the quote has at most 301.
    QString text = school_wire::text(body, "text").simplified();
    if (text.size() > kQuoteLength) text = text.left(kQuoteLength) + QStringLiteral("…");
    lines << (text.isEmpty() ? QStringLiteral("추출된 내용이 없습니다.")
                             : QStringLiteral("내용 요약: ") + text);
  }
  respondJson(exchange, Json{{"result", utf8(lines.join(QLatin1Char('\n')))}});
}

// Renders the pages of a stored PDF to PNG files beside it and answers their "/getimage" addresses
// in page order.
void answerPageImages(server::HttpExchange& exchange, const QString& filesDir) {
  const Json body = school_wire::jsonBody(exchange.request());
  const QString code = school_wire::text(body, "code");
  // The code becomes part of the file names below, so the pattern leaves out slashes and dots,
  // which could lead to another folder.
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
  if (!plain.match(code).hasMatch()) {
    refuse(exchange, 400, "a plain file code is required");
    return;
  }
  QPdfDocument document;
  if (document.load(QDir(filesDir).filePath(code + QStringLiteral(".pdf"))) != QPdfDocument::Error::None) {
    refuse(exchange, 404, "no such PDF");
    return;
  }
  Json pages = Json::array();
  for (int i = 0; i < document.pageCount(); ++i) {
    const QString name = QStringLiteral("%1_page%2.png").arg(code).arg(i + 1);
    const QString path = QDir(filesDir).filePath(name);
    // A picture already there is used again without rendering, so a repeated request costs little
    // more than opening the PDF.
    if (!QFileInfo::exists(path)) {
      const QSizeF points = document.pagePointSize(i);
      // Written as a negation so that a width that is not a number is caught too. Such a page is
      // left out, as the division below needs a positive width.
      if (!(points.width() > 0)) continue;
      // The height follows the page's shape: a page of 595 x 842 points becomes 1024 x 1449
      // pixels. A very flat page still gets a height of 1.
      const QSize size(kPageWidth, std::max(1, int(kPageWidth * points.height() / points.width())));
      const QImage page = document.render(i, size);
      QImage out(size, QImage::Format_RGB32);
      // The target has no alpha channel, so parts the rendering leaves transparent come out white.
      out.fill(Qt::white);
      {
        // The enclosing block ends the painter before the image is saved.
        QPainter p(&out);
        p.drawImage(0, 0, page);
      }
      // A page that cannot be saved is skipped, so the answer may hold fewer entries than the PDF
      // has pages. The page number in the name still tells which they are.
      if (!out.save(path, "PNG")) continue;
    }
    pages.push_back(utf8(QStringLiteral("/getimage?type=image&code=") + name));
  }
  respondJson(exchange, Json{{"result", Json{{"result", std::move(pages)}}}});
}

// Inserts one row of the demo record; its code.
qint64 addRow(StateStore& store, const char* kind, qint64 groupcode, const QString& parent,
              const QString& subject, int order, const Json& data) {
  // One stamp fills both times through ?7. A failed insert returns 0, which cannot be a real row,
  // because SQLite starts these numbers at 1.
  const qint64 stamp = accounts::nextStamp();
  Statement insert = store.prepare(
      "INSERT INTO edr_rows (kind, groupcode, parentcode, subject, displayorder, data, insertstamp, "
      "modifystamp) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7) RETURNING no");
  insert.bind(1, QString::fromLatin1(kind))
      .bind(2, QString::number(groupcode))
      .bind(3, parent)
      .bind(4, subject)
      .bind(5, qint64(order))
      .bind(6, QString::fromStdString(tixo::jsonText(data)))
      .bind(7, stamp);
  return insert.next() ? insert.integer(0) : 0;
}

}  // namespace

// The table has to exist before a route can use it, so a failed migration ends the registration
// with no route added.
bool registerRecordsFamily(ServiceContext& context, QString* error) {
  if (!context.store.migrate("records", {kSchemaV1}, error)) return false;
  StateStore* store = &context.store;
  const QString filesDir = QDir(context.options.dataDir).filePath(QStringLiteral("files"));
  // Adds one read route for each kind, such as "/api/edr/tab/changed". The word is captured by
  // value because the handler runs long after this loop.
  for (const KindDef& kind : kKinds) {
    const QString word = QString::fromLatin1(kind.kind);
    context.router.add(
        "POST", (QStringLiteral("/api/edr/") + word + QStringLiteral("/changed")).toUtf8(),
        [store, word](server::HttpExchange& exchange) { answerChanged(exchange, *store, word); });
  }
  context.router.add("POST", "/api/edr/createedractivitycontent/bulk",
                     [store](server::HttpExchange& exchange) { storeNotes(exchange, *store); });
  context.router.add("POST", "/api/edr/removeedruser",
                     [store](server::HttpExchange& exchange) { removeUser(exchange, *store); });
  // The two analysis routes share one handler, and the flag chooses whether the memo speaks of
  // images or of the text.
  context.router.add("POST", "/api/edr/ai/analyze",
                     [store](server::HttpExchange& exchange) { answerAnalysis(exchange, *store, false); });
  context.router.add("POST", "/api/edr/ai/analyzeimages",
                     [store](server::HttpExchange& exchange) { answerAnalysis(exchange, *store, true); });
  context.router.add("POST", "/pdfpagestoimages",
                     [filesDir](server::HttpExchange& exchange) { answerPageImages(exchange, filesDir); });
  return true;
}

namespace records {

// Goes from the document down to the notes, because each row needs the number of its parent. The
// members have to be stored first, as their names are copied into the record.
bool loadDemo(StateStore& store, qint64 groupcode, const QHash<QString, qint64>& codes, QString* error) {
  const qint64 teacher = codes.value(QStringLiteral("teacher"));
  const QString teacherCode = QString::number(teacher);
  // A document's parent is its group, so the group code is passed twice, once for each column.
  const qint64 document =
      addRow(store, "main", groupcode, QString::number(groupcode), QString(), 0,
             Json{{"title", "2학년 3반 학교생활기록부"}, {"ownerusercode", teacherCode.toStdString()}});
  const qint64 tab = addRow(store, "tab", groupcode, QString::number(document), QString(), 0,
                            Json{{"title", "창의적 체험활동"}});
  const qint64 section =
      addRow(store, "section", groupcode, QString::number(tab), QString(), 0, Json{{"title", "자율활동"}});
  const qint64 first = addRow(store, "activity", groupcode, QString::number(section), QString(), 0,
                              Json{{"title", "학급 회의"}});
  const qint64 second = addRow(store, "activity", groupcode, QString::number(section), QString(), 1,
                               Json{{"title", "환경 캠페인"}});
  // The other teacher of the school writes in it too.
  const qint64 teacher2 = codes.value(QStringLiteral("teacher2"));
  // The permission is required: without a "teacher2" among the codes this is 0 and the load fails
  // below.
  const qint64 permission =
      teacher2 > 0 ? addRow(store, "permission", groupcode, QString::number(document), QString(), 0,
                            Json{{"usercode", std::to_string(teacher2)}, {"permission", "write"}})
                   : 0;
  // Checked once for all rows. After a failed insert the later rows would hang under parent "0",
  // but the load is then reported as failed.
  if (!document || !tab || !section || !first || !second || !permission) {
    *error = QStringLiteral("demo: cannot store the school record");
    return false;
  }
  const char* const kStudents[] = {"student1", "student2", "student3"};
  for (const char* key : kStudents) {
    const qint64 student = codes.value(QString::fromLatin1(key));
    const std::optional<Json> member = accounts::memberRecord(store, groupcode, student);
    // A student without a member record is left out and does not fail the load.
    if (!member) continue;
    Json m = Json::object();
    m["edrcode"] = std::to_string(document);
    m["groupcode"] = std::to_string(groupcode);
    // These fields are copied as they are now, so the record's row does not follow later changes
    // to the member.
    for (const char* field : {"usertype", "username", "userdesc", "usergrade", "userclass", "usernumber"})
      m[field] = accounts::textOf(member->value(field, Json(""))).toStdString();
    m["userimage"] = "";
    m["userimagebg"] = "";
    const QString name = accounts::textOf(member->value("username", Json("")));
    // The student's row comes first, then one note for each activity. The chain of || stops at the
    // first failure, so no note is added after a row that could not be stored.
    if (!addRow(store, "user", groupcode, QString::number(document), QString::number(student), 0, m) ||
        !addRow(
            store, "activitycontent", groupcode, QString::number(first), QString::number(student), 0,
            Json{{"writerusercode", teacherCode.toStdString()},
                 {"content", utf8(name + QStringLiteral(" 학생은 학급 회의에서 의견을 조리 있게 말함."))}}) ||
        !addRow(
            store, "activitycontent", groupcode, QString::number(second), QString::number(student), 0,
            Json{{"writerusercode", teacherCode.toStdString()},
                 {"content", utf8(name + QStringLiteral(" 학생은 환경 캠페인 포스터를 만들어 알림."))}})) {
      *error = QStringLiteral("demo: cannot store a record member");
      return false;
    }
  }
  return true;
}

}  // namespace records
}  // namespace tixo::service
