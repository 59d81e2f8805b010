/*
 * Keeps chat rooms and their members in two tables and answers the routes that list, make, change,
 * join, leave and mark them read. A handler reads the body or form, takes the caller from the
 * credential, checks her rights against the loaded rows, writes, and often answers with roomJson
 * over freshly loaded rows. Rooms and memberships are flagged with del_yn rather than removed, and
 * their modifydate stamps let clients ask for changes since a date. The stamp counter and the read
 * listener are shared by the whole process; registerRoomsFamily lifts the counter above the stored
 * stamps before adding routes.
 */
#include "families/rooms.h"

#include "families/accounts.h"
#include "families/groups.h"
#include "families/school.h"
#include "foundation/json_write.h"
#include "http/gzip.h"
#include "http/http_exchange.h"
#include "wire/bounded_json.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

namespace tixo::service {

namespace rooms {

// --- request and answer helpers ---

std::optional<Json> jsonBody(const server::HttpRequest& request) { return wire::body(request); }

// Compresses whatever the request says it accepts, so this suits only routes whose clients expect
// gzip.
void respondGzipJson(server::HttpExchange& exchange, const Json& value, int status) {
  server::HttpResponse response;
  response.status = status;
  response.headers.append({"Content-Type", "application/json"});
  response.headers.append({"Content-Encoding", "gzip"});
  const std::string text = tixo::jsonText(value);
  response.body = server::gzipCompress(QByteArray::fromStdString(text));
  exchange.respond(std::move(response));
}

void respondError(server::HttpExchange& exchange, int status, const char* what) {
  respondJson(exchange, Json{{"error", what}}, status);
}

// Surrounding blanks are allowed, other text is not: " 12 " gives 12, while "" and "12a" give
// nothing. Zero and negative numbers pass, so callers that need a real code test for > 0
// themselves.
std::optional<qint64> codeOf(const QString& text) {
  bool ok = false;
  const qint64 value = text.trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return value;
}

// --- time ---

qint64 nextStamp(qint64 floor) {
  // The last stamp given out, shared by all callers and updated without a lock, so calls must not
  // overlap on two threads.
  static qint64 last = 0;
  // Each stamp is greater than the one before and than the floor, even when the clock stands still
  // or steps back. With last 1000 and the clock at 1000 the result is 1001; with a floor of 5000
  // and the clock at 3000 it is 5001. Two changes thus never share a stamp, which a "greater than"
  // read of changes needs.
  last = std::max({QDateTime::currentMSecsSinceEpoch(), last + 1, floor + 1});
  return last;
}

// Milliseconds are written out, so a stamp survives the way to the client and back through
// parseDateMs: 1500 becomes "1970-01-01 00:00:01.500".
std::string utcPlainText(qint64 ms) {
  return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc())
      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
      .toStdString();
}

// The "Z" makes parseDateMs read the text as UTC whatever its zoneLessIsUtc argument says.
std::string utcText(qint64 ms) { return utcPlainText(ms) + "Z"; }

// Reads a date with optional time, fraction and zone into milliseconds since 1970 UTC, or gives
// nothing. "2024-03-05T10:20:30.5+09:00" becomes 01:20:30.500 UTC of the same day.
std::optional<qint64> parseDateMs(const QString& text, bool zoneLessIsUtc) {
  static const QRegularExpression pattern(QStringLiteral(
      R"(^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?$)"));
  const QRegularExpressionMatch m = pattern.match(text.trimmed());
  if (!m.hasMatch()) return std::nullopt;
  const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  // The fraction is cut or filled to three digits so that it counts as milliseconds: "5" becomes
  // 500, "123456" becomes 123 and a missing one 000.
  QString fraction = m.captured(7).left(3);
  while (fraction.size() < 3) fraction += QLatin1Char('0');
  // Groups that did not match are empty and convert to 0, so a date alone means midnight.
  const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), fraction.toInt());
  // The pattern checks only the digits' layout; this is what turns away 2024-02-30 or an hour of
  // 25.
  if (!date.isValid() || !time.isValid()) return std::nullopt;

  const QString zone = m.captured(8);
  if (zone.isEmpty()) {
    // Without a zone the text alone does not fix a moment, so the caller chooses between UTC and
    // the server's own zone.
    const QDateTime at(date, time, zoneLessIsUtc ? QTimeZone::utc() : QTimeZone::systemTimeZone());
    return at.toMSecsSinceEpoch();
  }
  qint64 offsetSeconds = 0;
  if (zone != QLatin1String("Z") && zone != QLatin1String("z")) {
    // Dropping the colon lets "+09:00", "+0900" and "+09" take one path; for the last the minutes
    // part is empty and counts as 0.
    const QString digits = QString(zone.mid(1)).remove(QLatin1Char(':'));
    offsetSeconds = digits.left(2).toInt() * 3600 + digits.mid(2, 2).toInt() * 60;
    if (zone.startsWith(QLatin1Char('-'))) offsetSeconds = -offsetSeconds;
  }
  // The clock time is first taken as if it were UTC and the offset then subtracted: 10:00 at
  // +09:00 is 10:00 minus 32400 seconds, 01:00 UTC.
  const QDateTime at(date, time, QTimeZone::utc());
  return at.toMSecsSinceEpoch() - offsetSeconds * 1000;
}

// --- rooms and members ---

bool roomIsLive(StateStore& store, qint64 roomcode) {
  // A room that does not exist and one marked deleted look the same here.
  Statement q = store.prepare("SELECT 1 FROM rooms WHERE roomcode = ?1 AND del_yn = 'N'");
  q.bind(1, roomcode);
  return q.next();
}

// Both the seat and the room must be live, so deleting a room ends the access of its members
// without touching their rows.
bool isActiveMember(StateStore& store, qint64 roomcode, const QString& usercode) {
  Statement q = store.prepare(
      "SELECT 1 FROM room_members m JOIN rooms r ON r.roomcode = m.roomcode "
      "WHERE m.roomcode = ?1 AND m.usercode = ?2 AND m.del_yn = 'N' AND r.del_yn = 'N'");
  q.bind(1, roomcode).bind(2, usercode);
  return q.next();
}

// The order is that of first joining, since a member who comes back keeps her urcode. The room's
// own del_yn is not looked at.
QStringList activeMemberCodes(StateStore& store, qint64 roomcode) {
  Statement q =
      store.prepare("SELECT usercode FROM room_members WHERE roomcode = ?1 AND del_yn = 'N' ORDER BY urcode");
  q.bind(1, roomcode);
  QStringList out;
  while (q.next()) out << q.text(0);
  return out;
}

QList<qint64> activeRoomsOf(StateStore& store, const QString& usercode) {
  Statement q = store.prepare(
      "SELECT m.roomcode FROM room_members m JOIN rooms r ON r.roomcode = m.roomcode "
      "WHERE m.usercode = ?1 AND m.del_yn = 'N' AND r.del_yn = 'N' ORDER BY m.roomcode");
  q.bind(1, usercode);
  QList<qint64> out;
  while (q.next()) out << q.integer(0);
  return out;
}

// Members who have left are absent from the result, so look up with a default.
QHash<QString, qint64> lastReadsOf(StateStore& store, qint64 roomcode) {
  Statement q =
      store.prepare("SELECT usercode, lastread FROM room_members WHERE roomcode = ?1 AND del_yn = 'N'");
  q.bind(1, roomcode);
  QHash<QString, qint64> out;
  while (q.next()) out.insert(q.text(0), q.integer(1));
  return out;
}

// A function-local static is constructed at its first use, so a listener can be set whatever the
// order of static initialization. It may be empty; test it before calling.
ReadListener& readListener() {
  static ReadListener listener;
  return listener;
}

// There is one listener for the process; setting another replaces it.
void setReadListener(ReadListener listener) { readListener() = std::move(listener); }

// The mark never moves back: with 120 stored, a call with 100 leaves 120. No modifydate is
// stamped, so reading messages does not show up in the changed-since reads.
void markRead(StateStore& store, qint64 roomcode, const QString& usercode, qint64 msgcode) {
  Statement q = store.prepare(
      "UPDATE room_members SET lastread = max(lastread, ?3) WHERE roomcode = ?1 AND usercode = ?2");
  q.bind(1, roomcode).bind(2, usercode).bind(3, msgcode);
  q.run();
}

// Call this after a change that all members should see: getRoom3 compares the later of the room's
// and the member's stamp, so a new room stamp reaches each of them.
void touchRoom(StateStore& store, qint64 roomcode) {
  Statement q = store.prepare("UPDATE rooms SET modifydate = ?2 WHERE roomcode = ?1");
  q.bind(1, roomcode).bind(2, nextStamp());
  q.run();
}

// A code that is no number yields an empty name instead of a lookup.
QString userName(StateStore& store, const QString& usercode) {
  const std::optional<qint64> code = codeOf(usercode);
  return code ? accounts::memberName(store, *code) : QString();
}

}  // namespace rooms

namespace {

using namespace rooms;

// All dates are milliseconds since 1970, as nextStamp gives them, while group and user codes are
// text. UNIQUE (roomcode, usercode) holds a user to one row per room, so leaving and returning
// flips del_yn on that row and keeps its urcode, read position and marks. The rows' growing urcode
// also records who joined first, which mayDeleteRoom goes by.
constexpr const char* kSchemaV1 = R"sql(
CREATE TABLE rooms (
  roomcode INTEGER PRIMARY KEY AUTOINCREMENT,
  groupcode TEXT NOT NULL,
  roomname TEXT NOT NULL DEFAULT '',
  roommain_title TEXT NOT NULL DEFAULT '',
  roomtype TEXT NOT NULL,
  private TEXT NOT NULL DEFAULT '0',
  private_information TEXT NOT NULL DEFAULT '{}',
  roomimage TEXT NOT NULL DEFAULT '',
  allowchat INTEGER NOT NULL DEFAULT 1,
  notification TEXT NOT NULL DEFAULT '',
  feedbacktype TEXT NOT NULL DEFAULT '0',
  insertdate INTEGER NOT NULL,
  modifydate INTEGER NOT NULL,
  del_yn TEXT NOT NULL DEFAULT 'N'
);
CREATE INDEX rooms_by_group ON rooms (groupcode, roomtype);
CREATE TABLE room_members (
  urcode INTEGER PRIMARY KEY AUTOINCREMENT,
  roomcode INTEGER NOT NULL,
  usercode TEXT NOT NULL,
  del_yn TEXT NOT NULL DEFAULT 'N',
  lastread INTEGER NOT NULL DEFAULT 0,
  overrideroomname TEXT NOT NULL DEFAULT '',
  overrideroomimage TEXT NOT NULL DEFAULT '',
  favorite INTEGER NOT NULL DEFAULT 0,
  pined INTEGER NOT NULL DEFAULT 0,
  mute INTEGER NOT NULL DEFAULT 0,
  joiningdate INTEGER NOT NULL,
  modifydate INTEGER NOT NULL,
  UNIQUE (roomcode, usercode)
);
CREATE INDEX room_members_by_user ON room_members (usercode);
)sql";

const QString kYes = QStringLiteral("Y");
const QString kNo = QStringLiteral("N");
// kPublic and kPersonal are values of roomtype, kOneToOne and kOwnRoom values of private; kPublic
// and kOwnRoom are both "1" but belong to different columns. Several queries spell these values as
// literals, so a change here has to be made there too.
const QString kPublic = QStringLiteral("1");
const QString kPersonal = QStringLiteral("2");
const QString kOneToOne = QStringLiteral("3");
const QString kOwnRoom = QStringLiteral("1");
// In getLastReads this stands for every member of the room and is the default there; getRoom3
// writes the same word out for every group.
const QString kAllGroups = QStringLiteral("all");

// A row of rooms as roomFrom fills it; the feedbacktype column is stored but not read back here.
struct RoomRow {
  qint64 roomcode = 0;
  QString groupcode;
  QString roomname;
  QString roommainTitle;
  QString roomtype;
  QString privateType;
  QString privateInformation;
  QString roomimage;
  qint64 allowchat = 1;
  QString notification;
  qint64 insertdate = 0;
  qint64 modifydate = 0;
  QString delYn;
};

// A user's row in one room, which the loader already knows, so the room code is not repeated. It
// exists for members who have left as well: test delYn before treating the user as present.
struct MemberRow {
  qint64 urcode = 0;
  QString usercode;
  QString delYn;
  qint64 lastread = 0;
  QString overrideroomname;
  QString overrideroomimage;
  bool favorite = false;
  bool pined = false;
  bool mute = false;
  qint64 joiningdate = 0;
  qint64 modifydate = 0;
};

// Columns are taken by position, so the SELECT lists of loadRoom, getUpdatedPublicRooms and
// getRoomGroup must keep exactly this order.
RoomRow roomFrom(const Statement& q) {
  RoomRow r;
  r.roomcode = q.integer(0);
  r.groupcode = q.text(1);
  r.roomname = q.text(2);
  r.roommainTitle = q.text(3);
  r.roomtype = q.text(4);
  r.privateType = q.text(5);
  r.privateInformation = q.text(6);
  r.roomimage = q.text(7);
  r.allowchat = q.integer(8);
  r.notification = q.text(9);
  r.insertdate = q.integer(10);
  r.modifydate = q.integer(11);
  r.delYn = q.text(12);
  return r;
}

// Deleted rooms are returned too; a caller that needs a live one tests delYn or asks roomIsLive.
std::optional<RoomRow> loadRoom(StateStore& store, qint64 roomcode) {
  Statement q = store.prepare(
      "SELECT roomcode, groupcode, roomname, roommain_title, roomtype, private, private_information, "
      "roomimage, "
      "allowchat, notification, insertdate, modifydate, del_yn FROM rooms WHERE roomcode = ?1");
  q.bind(1, roomcode);
  if (!q.next()) return std::nullopt;
  return roomFrom(q);
}

// Rooms chosen by a fixed query whose first column is the room code.
QList<RoomRow> loadRooms(Statement& q) {
  // The caller prepares and binds the query; this only runs it to its end.
  QList<RoomRow> out;
  while (q.next()) out << roomFrom(q);
  return out;
}

// The positions follow TIXO_MEMBER_COLUMNS; a column added there must be read here at the same
// place.
MemberRow memberFrom(const Statement& q) {
  MemberRow m;
  m.urcode = q.integer(0);
  m.usercode = q.text(1);
  m.delYn = q.text(2);
  m.lastread = q.integer(3);
  m.overrideroomname = q.text(4);
  m.overrideroomimage = q.text(5);
  m.favorite = q.integer(6) != 0;
  m.pined = q.integer(7) != 0;
  m.mute = q.integer(8) != 0;
  m.joiningdate = q.integer(9);
  m.modifydate = q.integer(10);
  return m;
}

// A macro rather than a constant, so that the compiler can join it with the string literals around
// it in the queries.
#define TIXO_MEMBER_COLUMNS                                                                          \
  "urcode, usercode, del_yn, lastread, overrideroomname, overrideroomimage, favorite, pined, mute, " \
  "joiningdate, "                                                                                    \
  "modifydate"

// Finds the row of someone who has left as well, which is how join knows to revive it instead of
// inserting a second one.
std::optional<MemberRow> loadMember(StateStore& store, qint64 roomcode, const QString& usercode) {
  Statement q =
      store.prepare("SELECT " TIXO_MEMBER_COLUMNS " FROM room_members WHERE roomcode = ?1 AND usercode = ?2");
  q.bind(1, roomcode).bind(2, usercode);
  if (!q.next()) return std::nullopt;
  return memberFrom(q);
}

// Includes those who have left: roomJson needs them to tell whether a one-to-one partner is gone.
QList<MemberRow> membersOf(StateStore& store, qint64 roomcode) {
  Statement q =
      store.prepare("SELECT " TIXO_MEMBER_COLUMNS " FROM room_members WHERE roomcode = ?1 ORDER BY urcode");
  q.bind(1, roomcode);
  QList<MemberRow> out;
  while (q.next()) out << memberFrom(q);
  return out;
}

// A room's private information, kept as text: read within the kept texts'
// bounds.
Json parsedObject(const QString& text) {
  // Text that does not parse to an object becomes an empty one, since value() on any other kind of
  // JSON would throw.
  Json value = wire::parse(text, wire::kKeptText);
  return value.is_object() ? value : Json::object();
}

std::string str(const QString& s) { return s.toStdString(); }

// The room as the client's room record reads it; with a viewer, the
// viewer's own marks (read position, names, flags) and, when the viewer has
// left, the room shows as deleted to them.
Json roomJson(StateStore& store, const RoomRow& room, const std::optional<MemberRow>& viewer) {
  // Loaded once and used twice below: with the departed for the partners' state, and without them
  // for the read marks and codes.
  const QList<MemberRow> members = membersOf(store, room.roomcode);
  Json j = Json::object();
  j["groupcode"] = str(room.groupcode);
  j["roomcode"] = room.roomcode;
  j["roommain_title"] = str(room.roommainTitle);
  j["roomname"] = str(room.roomname);
  j["overrideroomname"] = viewer ? str(viewer->overrideroomname) : "";
  j["roomtype"] = str(room.roomtype);
  j["allowchat"] = room.allowchat;
  j["private"] = str(room.privateType);
  // For a one-to-one room the client gets each partner's member row number and whether she has
  // left, worked out from the current rows and not from the stored text. With partner 12 seated as
  // urcode 40 and partner 15 without a row, the answer holds urcode1 "40", urdelyn1 "N", urcode2
  // "0" and urdelyn2 "Y".
  if (room.privateType == kOneToOne) {
    const Json pi = parsedObject(room.privateInformation);
    Json out = Json::object();
    out["roomcode"] = std::to_string(room.roomcode);
    const std::string one = pi.value("usercode1", "");
    const std::string two = pi.value("usercode2", "");
    out["usercode1"] = one;
    out["usercode2"] = two;
    for (int i = 1; i <= 2; ++i) {
      const std::string& who = i == 1 ? one : two;
      // These defaults stand for a partner who has no row in the room at all.
      std::string urcode = "0";
      std::string left = "Y";
      for (const MemberRow& m : members) {
        if (str(m.usercode) != who) continue;
        urcode = std::to_string(m.urcode);
        left = str(m.delYn);
      }
      out["urcode" + std::to_string(i)] = urcode;
      out["urdelyn" + std::to_string(i)] = left;
    }
    j["private_information"] = std::move(out);
  } else {
    // Rooms of other kinds show an empty object whatever their column holds.
    j["private_information"] = Json::object();
  }
  if (!room.roomimage.isEmpty()) j["roomimage"] = str(room.roomimage);
  if (viewer && !viewer->overrideroomimage.isEmpty()) j["overrideroomimage"] = str(viewer->overrideroomimage);
  j["lastread"] = viewer ? std::to_string(viewer->lastread) : "0";
  j["notification"] = str(room.notification);

  Json reads = Json::array();
  Json codes = Json::array();
  for (const MemberRow& m : members) {
    // From here on only members still in the room count.
    if (m.delYn != kNo) continue;
    reads.push_back(Json{{"usercode", str(m.usercode)}, {"lastread", std::to_string(m.lastread)}});
    codes.push_back(str(m.usercode));
  }
  j["lastreadinfo"] = Json::array({Json{{"roomcode", room.roomcode}, {"members", std::move(reads)}}});
  j["favorite"] = viewer && viewer->favorite;
  j["pined"] = viewer && viewer->pined;
  j["mute"] = viewer && viewer->mute;
  j["membercodes"] = std::move(codes);
  j["insertdate"] = utcText(room.insertdate);
  j["joiningdate"] = utcText(viewer ? viewer->joiningdate : room.insertdate);
  // The same maximum that getRoom3 compares with the client's date. With the room stamped 500 and
  // the viewer's row 700 the client sees 700, so sending it back does not fetch the same state
  // again.
  j["modifydate"] = utcText(viewer ? std::max(room.modifydate, viewer->modifydate) : room.modifydate);
  // Someone who left sees the room as deleted while it goes on for the others; that is how her
  // client comes to drop it.
  const bool gone = room.delYn == kYes || (viewer && viewer->delYn == kYes);
  j["del_yn"] = gone ? "Y" : "N";
  return j;
}

// These lists are written without a viewer, so the personal fields hold their defaults: empty
// names, read position "0", flags false.
Json roomList(StateStore& store, const QList<RoomRow>& rooms) {
  Json out = Json::array();
  for (const RoomRow& room : rooms) out.push_back(roomJson(store, room, std::nullopt));
  return out;
}

// --- writes ---

qint64 insertRoom(StateStore& store, const QString& groupcode, const QString& roomname,
                  const QString& roomtype, const QString& privateType, const QString& privateInformation,
                  const QString& feedbacktype) {
  // Returns the new room's code, or 0 when it could not be stored; SQLite numbers rows of such a
  // table from 1, so 0 is free to mean failure. Both dates take the one stamp.
  const qint64 now = nextStamp();
  Statement q = store.prepare(
      "INSERT INTO rooms (groupcode, roomname, roomtype, private, private_information, feedbacktype, "
      "insertdate, "
      "modifydate) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7)");
  q.bind(1, groupcode).bind(2, roomname).bind(3, roomtype).bind(4, privateType);
  q.bind(5, privateInformation).bind(6, feedbacktype).bind(7, now);
  if (!q.run()) return 0;
  // SQLite keeps this value per connection, so it must be read before anything else is inserted.
  Statement last = store.prepare("SELECT last_insert_rowid()");
  return last.next() ? last.integer(0) : 0;
}

// Puts the user into the room (again, when the user had left); a member who
// is in already is left as is.
void join(StateStore& store, qint64 roomcode, const QString& usercode) {
  const std::optional<MemberRow> held = loadMember(store, roomcode, usercode);
  // Leaving here writes no stamp, so joining twice neither resets the joining date nor reports a
  // change to the others.
  if (held && held->delYn == kNo) return;
  const qint64 now = nextStamp();
  if (held) {
    // A return takes a new joining date, but the row's lastread, own title and flags are those
    // from before.
    Statement q = store.prepare(
        "UPDATE room_members SET del_yn = 'N', joiningdate = ?3, modifydate = ?3 WHERE roomcode = ?1 AND "
        "usercode = ?2");
    q.bind(1, roomcode).bind(2, usercode).bind(3, now);
    q.run();
  } else {
    Statement q = store.prepare(
        "INSERT INTO room_members (roomcode, usercode, joiningdate, modifydate) VALUES (?1, ?2, ?3, ?3)");
    q.bind(1, roomcode).bind(2, usercode).bind(3, now);
    q.run();
  }
  // The member list is part of what everyone in the room sees, so the room itself counts as
  // changed.
  touchRoom(store, roomcode);
}

void leave(StateStore& store, qint64 roomcode, const QString& usercode) {
  // The del_yn = 'N' condition keeps the first leaving date when someone who is already gone is
  // taken out again. The row stays, so a changed-since read can still report the leaving to her.
  Statement q = store.prepare(
      "UPDATE room_members SET del_yn = 'Y', modifydate = ?3 WHERE roomcode = ?1 AND usercode = ?2 AND "
      "del_yn = 'N'");
  q.bind(1, roomcode).bind(2, usercode).bind(3, nextStamp());
  q.run();
  touchRoom(store, roomcode);
}

// The user codes of a JSON list of user maps.
QStringList codesOfMembers(const Json& members) {
  // Codes may come as strings or numbers, and the order of first appearance is kept: [{"usercode":
  // "5"}, {"usercode": 5}, {"usercode": 0}] gives just "5". Anything but an array gives an empty
  // list, and entries without a code are passed over.
  QStringList out;
  if (!members.is_array()) return out;
  for (const Json& m : members) {
    if (!m.is_object() || !m.contains("usercode")) continue;
    const Json& code = m["usercode"];
    const QString text = code.is_string() ? QString::fromStdString(code.get<std::string>())
                                          : QString::fromStdString(tixo::jsonText(code));
    if (!text.isEmpty() && text != QLatin1String("0") && !out.contains(text)) out << text;
  }
  return out;
}

std::optional<qint64> findOneToOne(StateStore& store, const QString& groupcode, const QString& a,
                                   const QString& b) {
  // Each user is joined separately, so the order of a and b does not matter. The members' del_yn
  // is deliberately absent from the conditions: a room that one or both have left is still found,
  // and makeChatRoom seats them in it again. Should several match, the lowest room code wins.
  Statement q = store.prepare(
      "SELECT r.roomcode FROM rooms r "
      "JOIN room_members x ON x.roomcode = r.roomcode AND x.usercode = ?2 "
      "JOIN room_members y ON y.roomcode = r.roomcode AND y.usercode = ?3 "
      "WHERE r.private = '3' AND r.groupcode = ?1 AND r.del_yn = 'N' ORDER BY r.roomcode LIMIT 1");
  q.bind(1, groupcode).bind(2, a).bind(3, b);
  if (!q.next()) return std::nullopt;
  return q.integer(0);
}

std::optional<qint64> findOwnRoom(StateStore& store, const QString& usercode) {
  // No group is asked for, so a user's own room is found whichever group it was made in, even
  // after she has left it.
  Statement q = store.prepare(
      "SELECT r.roomcode FROM rooms r JOIN room_members m ON m.roomcode = r.roomcode AND m.usercode = ?1 "
      "WHERE r.private = '1' AND r.del_yn = 'N' ORDER BY r.roomcode LIMIT 1");
  q.bind(1, usercode);
  if (!q.next()) return std::nullopt;
  return q.integer(0);
}

QString jsonText(const Json& value) { return QString::fromStdString(tixo::jsonText(value)); }

// --- who may do what ---
//
// The caller is the user of the request's credential (families/callers.h);
// the fields that name the one who acts must name her, and the service
// refuses what she may not do.

bool isCaller(const QString& code) { return !code.isEmpty() && code != QLatin1String("0"); }

// Held as text because user codes are compared as text throughout the rooms code.
const QString kSupportUser = QString::number(accounts::kSupportUserCode);

// Takes the codes as the request gave them; a group code that is no positive number, such as
// "all", simply makes the user no member.
bool isGroupMember(StateStore& store, const QString& groupcode, const QString& usercode) {
  const std::optional<qint64> group = codeOf(groupcode);
  const std::optional<qint64> user = codeOf(usercode);
  return group && user && *group > 0 && accounts::isActiveMember(store, *group, *user);
}

bool isGroupAdmin(StateStore& store, const QString& groupcode, const QString& usercode) {
  const std::optional<qint64> group = codeOf(groupcode);
  const std::optional<qint64> user = codeOf(usercode);
  return group && user && *group > 0 && groups::isGroupAdmin(store, *group, *user);
}

// The one who acts in a change entry: the caller, whom an "editor" of the
// entry must name when it names anyone.
std::optional<QString> editorOf(const Json& change, const QString& caller) {
  // Nothing means that the entry names somebody else; the handlers answer that with refuseActor
  // before they change anything.
  if (school_wire::namesSomeoneElse(change, "editor", caller)) return std::nullopt;
  return caller;
}

// The two partners of a one-to-one room stay its partners after leaving it
// (the room is theirs to come back to).
bool isOneToOnePartner(const RoomRow& room, const QString& usercode) {
  // The isCaller test must come first: an empty code would otherwise equal the "" that value()
  // gives for a missing partner.
  if (room.privateType != kOneToOne || !isCaller(usercode)) return false;
  const Json pi = parsedObject(room.privateInformation);
  return str(usercode) == pi.value("usercode1", "") || str(usercode) == pi.value("usercode2", "");
}

// Goes by the group stored with the room, so a group code in the request cannot widen the caller's
// rights.
bool isAdminOfRoomGroup(StateStore& store, const RoomRow& room, const QString& usercode) {
  const std::optional<qint64> group = codeOf(room.groupcode);
  const std::optional<qint64> user = codeOf(usercode);
  return group && user && *group > 0 && groups::isGroupAdmin(store, *group, *user);
}

// What the room's members see: the room itself and its member list.
bool mayReadRoom(StateStore& store, const RoomRow& room, const QString& usercode) {
  return isCaller(usercode) &&
         (isActiveMember(store, room.roomcode, usercode) || isOneToOnePartner(room, usercode));
}

// Changing the room or its membership: a member, or an administrator of its
// group (the admin manager edits rooms it is not in).
bool mayChangeRoom(StateStore& store, const RoomRow& room, const QString& editor) {
  // Through mayReadRoom this includes a one-to-one partner who has left, which is what lets her
  // seat herself again. An administrator may change a room that mayReadRoom would not show her.
  return mayReadRoom(store, room, editor) || (isCaller(editor) && isAdminOfRoomGroup(store, room, editor));
}

// Deleting (or restoring) a room: its owner, the member who made it (the
// first to join), or an administrator of its group.
bool mayDeleteRoom(StateStore& store, const RoomRow& room, const QString& editor) {
  if (!isCaller(editor)) return false;
  if (isAdminOfRoomGroup(store, room, editor)) return true;
  // The lowest urcode belongs to the first who joined, counted even if she has left. Ownership
  // therefore does not pass on: once the first member is gone, only an administrator may delete
  // the room until she returns.
  Statement q =
      store.prepare("SELECT usercode FROM room_members WHERE roomcode = ?1 ORDER BY urcode LIMIT 1");
  q.bind(1, room.roomcode);
  return q.next() && q.text(0) == editor && isActiveMember(store, room.roomcode, editor);
}

// A public room ("우리의 방") belongs to its group: its name and picture
// are changed by an administrator of the group or by a staff member
// (user type "1") seated in it, as the room's settings page offers them;
// it is deleted, and a member other than oneself taken out of it, only by
// an administrator. Members may still invite into it and leave it.
bool isPublicRoom(const RoomRow& room) { return room.roomtype == kPublic; }

// Two things must hold: a live seat in this room, and a group record with usertype "1" that is not
// marked deleted.
bool isSeatedStaff(StateStore& store, const RoomRow& room, const QString& usercode) {
  if (!isActiveMember(store, room.roomcode, usercode)) return false;
  const std::optional<qint64> group = codeOf(room.groupcode);
  const std::optional<qint64> user = codeOf(usercode);
  if (!group || !user) return false;
  const std::optional<Json> record = accounts::memberRecord(store, *group, *user, false);
  return record && record->value("usertype", "") == "1" && record->value("del_yn", "") == "N";
}

bool mayRenamePublicRoom(StateStore& store, const RoomRow& room, const QString& editor) {
  return isCaller(editor) && (isAdminOfRoomGroup(store, room, editor) || isSeatedStaff(store, room, editor));
}

// --- handlers ---

using server::HttpExchange;

// Answers the rooms the caller is or was a member of, in one group or, by default, in all, as
// gzip-compressed JSON.
void getRoom3(HttpExchange& exchange, StateStore& store) {
  const std::optional<Json> body = jsonBody(exchange.request());
  if (!body || !body->is_object()) return respondError(exchange, 400, "bad_body");
  const QString usercode = school_wire::callerCode(exchange);
  const QString groupcode = QString::fromStdString(body->value("groupcode", "all"));
  const QString since = QString::fromStdString(body->value("modifydate", ""));
  std::optional<qint64> sinceMs;
  // A date that cannot be read is refused instead of ignored, since ignoring it would silently
  // turn an update into a first fetch.
  if (!since.isEmpty()) {
    sinceMs = parseDateMs(since);
    if (!sinceMs) return respondError(exchange, 400, "bad_modifydate");
  }
  // A first fetch gets the live rooms; a later one every change, leavings
  // and deletions included, so the client can drop them.
  Statement q = store.prepare(
      "SELECT r.roomcode FROM rooms r JOIN room_members m ON m.roomcode = r.roomcode "
      "WHERE m.usercode = ?1 AND (?2 = 'all' OR r.groupcode = ?2) "
      "AND (CASE WHEN ?3 < 0 THEN r.del_yn = 'N' AND m.del_yn = 'N' ELSE max(r.modifydate, m.modifydate) > "
      "?3 END) "
      "ORDER BY r.roomcode");
  // -1 stands for "no date given" and selects the first branch of the CASE; dates from 1970 on are
  // never negative.
  q.bind(1, usercode).bind(2, groupcode).bind(3, sinceMs.value_or(-1));
  // The codes are gathered to the end before the loads below run queries of their own.
  QList<qint64> codes;
  while (q.next()) codes << q.integer(0);
  Json out = Json::array();
  for (qint64 code : codes) {
    const std::optional<RoomRow> room = loadRoom(store, code);
    // The caller's member row is passed along, so a room she has left comes out with del_yn "Y".
    if (room) out.push_back(roomJson(store, *room, loadMember(store, code, usercode)));
  }
  respondGzipJson(exchange, out);
}

// The one-to-one room of two users, asked by one of them; or the support
// user's room with a member, where the box notices go (any member of the
// group may deliver one, families/chat.cpp).
void getPrivateRoom(HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  if (school_wire::refuseRepeated(exchange, "usercode")) return;
  const QString caller = school_wire::callerCode(exchange);
  QString usercode = f.value(QStringLiteral("usercode")).trimmed();
  // A request that names no user asks about the caller.
  if (usercode.isEmpty()) usercode = caller;
  const QString other = f.value(QStringLiteral("otherusercode"));
  // The caller must be one of the two users named; the one exception is a question on behalf of
  // the support user, open to members of the named group.
  if (usercode != caller && other != caller &&
      !(usercode == kSupportUser && isGroupMember(store, f.value(QStringLiteral("groupcode")), caller)))
    return respondError(exchange, 403, "not_allowed");
  // Without another member (or with oneself) the question is the own room.
  const std::optional<qint64> code =
      other.isEmpty() || other == usercode
          ? findOwnRoom(store, usercode)
          : findOneToOne(store, f.value(QStringLiteral("groupcode")), usercode, other);
  const std::optional<RoomRow> room = code ? loadRoom(store, *code) : std::nullopt;
  // The callers take a room whose code is "0" as no room.
  if (!room) return respondJson(exchange, Json::array({Json{{"roomcode", "0"}}}));
  // The personal fields are those of the user asked about, which in the support case is not the
  // caller.
  respondJson(exchange, Json::array({roomJson(store, *room, loadMember(store, room->roomcode, usercode))}));
}

void getRoomByRoomCode(HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  const std::optional<qint64> code = codeOf(f.value(QStringLiteral("roomcode")));
  const std::optional<RoomRow> room = code ? loadRoom(store, *code) : std::nullopt;
  // An unknown or unreadable code answers an empty list, not an error.
  if (!room) return respondJson(exchange, Json::array());
  const QString usercode = school_wire::callerCode(exchange);
  // isActiveMember fails for a deleted room, so after deletion only the partners of a one-to-one
  // room still get it here, marked del_yn "Y".
  if (!mayReadRoom(store, *room, usercode)) return respondError(exchange, 403, "not_a_member");
  respondJson(exchange, Json::array({roomJson(store, *room, loadMember(store, room->roomcode, usercode))}));
}

// Finds or makes a personal, one-to-one or own room and answers its code. Every refusal comes
// before the first write, so a rejected request leaves no room and no seat behind.
void makeChatRoom(HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  const QString groupcode = f.value(QStringLiteral("groupcode"));
  const QString privateType = f.value(QStringLiteral("private"), QStringLiteral("0"));
  const Json info = parsedObject(f.value(QStringLiteral("private_information")));
  const Json interlocutors = wire::parse(f.value(QStringLiteral("interlocutors")));
  QStringList members = codesOfMembers(interlocutors);

  std::optional<qint64> existing;
  // The stored text is rebuilt below from the two checked codes, so nothing else the request put
  // into private_information is kept.
  QString storedInfo = QStringLiteral("{}");
  if (privateType == kOneToOne) {
    const QString one = QString::fromStdString(info.value("usercode1", ""));
    const QString two = QString::fromStdString(info.value("usercode2", ""));
    if (one.isEmpty() || two.isEmpty() || one == two)
      return respondError(exchange, 400, "bad_private_information");
    // Only the two partners are seated in a one-to-one room: a request that
    // would seat anyone else (into the partners' room, found below) is
    // refused.
    for (const QString& who : std::as_const(members))
      if (who != one && who != two) return respondError(exchange, 403, "not_allowed");
    // The partners are seated even when the list of interlocutors leaves them out; an empty list
    // is enough for a one-to-one room.
    for (const QString& who : {one, two})
      if (!members.contains(who)) members << who;
    existing = findOneToOne(store, groupcode, one, two);
    storedInfo = jsonText(Json{{"usercode1", str(one)}, {"usercode2", str(two)}});
  } else if (privateType == kOwnRoom) {
    // An own room has exactly one member, whose code then finds the room she may already have.
    if (members.size() != 1) return respondError(exchange, 400, "own_room_needs_one_member");
    existing = findOwnRoom(store, members.first());
  }
  // Only the remaining kinds of room can arrive here with nobody to seat.
  if (members.isEmpty()) return respondError(exchange, 400, "no_members");
  // The caller seats herself with others; or, for the support user's room
  // with a member of her group, that member with the support user.
  const QString caller = school_wire::callerCode(exchange);
  // The size test comes before at(), which picks whichever of the two is not the support user: for
  // members {support, 15} it checks 15. Caller and recipient must both belong to the group.
  const bool noticeRoom = privateType == kOneToOne && members.size() == 2 && members.contains(kSupportUser) &&
                          isGroupMember(store, groupcode, caller) &&
                          isGroupMember(store, groupcode, members.at(members.at(0) == kSupportUser ? 1 : 0));
  if (!members.contains(caller) && !noticeRoom) return respondError(exchange, 403, "not_allowed");

  // Asking again for a one-to-one or own room gives the same code and brings back those who had
  // left; join passes over those still seated.
  if (existing) {
    // The two partners of a one-to-one room meet in the room they had.
    for (const QString& who : members) join(store, *existing, who);
    return respondJson(exchange, Json(*existing));
  }
  // Rooms made here have no name and are always of the personal type; public ones come from
  // makeChatRoom2.
  const qint64 code = insertRoom(store, groupcode, QString(), kPersonal, privateType, storedInfo,
                                 f.value(QStringLiteral("feedbacktype"), QStringLiteral("0")));
  if (code == 0) return respondError(exchange, 500, "store_failed");
  // The order counts: the first to be seated gets the lowest urcode and with it the owner's right
  // to delete the room.
  for (const QString& who : members) join(store, code, who);
  respondJson(exchange, Json(code));
}

// A public room of a group, made by one of its administrators (the admin
// manager's room creation).
void makeChatRoom2(HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  // The group is taken from the form because no room exists yet to take it from.
  if (!isGroupAdmin(store, f.value(QStringLiteral("groupcode")), school_wire::callerCode(exchange)))
    return respondError(exchange, 403, "not_allowed");
  // A name of blanks only is trimmed to nothing and refused.
  const QString roomname = f.value(QStringLiteral("roomname")).trimmed();
  if (roomname.isEmpty()) return respondError(exchange, 400, "no_roomname");
  const qint64 code =
      insertRoom(store, f.value(QStringLiteral("groupcode")), roomname, kPublic, QStringLiteral("0"),
                 QStringLiteral("{}"), f.value(QStringLiteral("feedbacktype"), QStringLiteral("0")));
  if (code == 0) return respondError(exchange, 500, "store_failed");
  const Json interlocutors = wire::parse(f.value(QStringLiteral("interlocutors")));
  // Unlike makeChatRoom this accepts an empty list; the room then starts without members.
  for (const QString& who : codesOfMembers(interlocutors)) join(store, code, who);
  // Shown without a viewer, since the administrator need not be a member of the room she made.
  respondJson(exchange, Json::array({roomJson(store, *loadRoom(store, code), std::nullopt)}));
}

// Brings a JSON value to the text the columns hold: true becomes "1", 7 becomes "7". Null becomes
// the word "null", so a missing room code fails in codeOf and ends as "no_such_room".
QString textOf(const Json& value) {
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  if (value.is_boolean()) return value.get<bool>() ? QStringLiteral("1") : QStringLiteral("0");
  return QString::fromStdString(tixo::jsonText(value));
}

// The values 1, "1", true, "true" and "Y" count as set; everything else, "y" and "N" included,
// does not.
bool flagOf(const Json& value) {
  const QString t = textOf(value);
  return t == QLatin1String("1") || t == QLatin1String("Y") || t == QLatin1String("true");
}

// Changes a room from one map of fields. Fields of the room are written for everybody, the marks
// go into the editor's own member row, and the two are stamped apart so that a private mark does
// not look like a change to the others.
void updateRoomInfo(HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  Json info = wire::parse(f.value(QStringLiteral("roominfo")));
  if (!info.is_object()) return respondError(exchange, 400, "bad_roominfo");
  const std::optional<qint64> code = codeOf(textOf(info.value("roomcode", Json())));
  const std::optional<RoomRow> held = code ? loadRoom(store, *code) : std::nullopt;
  if (!held) return respondError(exchange, 404, "no_such_room");
  const std::optional<QString> named = editorOf(info, school_wire::callerCode(exchange));
  if (!named) return school_wire::refuseActor(exchange, "editor");
  const QString editor = *named;
  if (!mayChangeRoom(store, *held, editor)) return respondError(exchange, 403, "not_allowed");
  // The mere presence of del_yn asks for this right, whether the value deletes or restores.
  if (info.contains("del_yn") && !mayDeleteRoom(store, *held, editor))
    return respondError(exchange, 403, "not_allowed");
  // For a public room the rules are narrower than those above: its first member may not delete it,
  // and an ordinary member may not rename it or change its picture.
  if (isPublicRoom(*held)) {
    if (info.contains("del_yn") && !isAdminOfRoomGroup(store, *held, editor))
      return respondError(exchange, 403, "not_allowed");
    if ((info.contains("roomname") || info.contains("roomimage")) &&
        !mayRenamePublicRoom(store, *held, editor))
      return respondError(exchange, 403, "not_allowed");
  }

  // The room's own columns, changed for everyone.
  static const char* const kRoomTexts[][2] = {
      {"roomname", "UPDATE rooms SET roomname = ?2 WHERE roomcode = ?1"},
      {"roommain_title", "UPDATE rooms SET roommain_title = ?2 WHERE roomcode = ?1"},
      {"roomimage", "UPDATE rooms SET roomimage = ?2 WHERE roomcode = ?1"},
      {"notification", "UPDATE rooms SET notification = ?2 WHERE roomcode = ?1"},
  };
  bool roomChanged = false;
  // A public room's members see its main title: a new name of the room is
  // its main title too, unless the change names one of its own.
  if (isPublicRoom(*held) && info.contains("roomname") && !info.contains("roommain_title"))
    info["roommain_title"] = info["roomname"];
  // The request's keys are only looked up against this fixed table, and each has a complete
  // statement of its own, so no text from the request becomes part of the SQL; values are bound.
  for (const auto& [key, sql] : kRoomTexts) {
    if (!info.contains(key)) continue;
    Statement q = store.prepare(sql);
    q.bind(1, *code).bind(2, textOf(info[key]));
    // run() stands on the left so that it is executed even when an earlier field has already set
    // roomChanged; the other way round, || would skip it.
    roomChanged = q.run() || roomChanged;
  }
  if (info.contains("roomtype")) {
    const QString type = textOf(info["roomtype"]);
    if (type != kPublic && type != kPersonal) return respondError(exchange, 400, "bad_roomtype");
    Statement q = store.prepare("UPDATE rooms SET roomtype = ?2 WHERE roomcode = ?1");
    q.bind(1, *code).bind(2, type);
    roomChanged = q.run() || roomChanged;
  }
  if (info.contains("del_yn")) {
    Statement q = store.prepare("UPDATE rooms SET del_yn = ?2 WHERE roomcode = ?1");
    q.bind(1, *code).bind(2, flagOf(info["del_yn"]) ? kYes : kNo);
    roomChanged = q.run() || roomChanged;
  }
  if (info.contains("allowchat")) {
    Statement q = store.prepare("UPDATE rooms SET allowchat = ?2 WHERE roomcode = ?1");
    q.bind(1, *code).bind(2, qint64(flagOf(info["allowchat"]) ? 1 : 0));
    roomChanged = q.run() || roomChanged;
  }
  // One stamp covers all the columns changed above.
  if (roomChanged) touchRoom(store, *code);

  // The editor's own marks for the room.
  static const char* const kMemberTexts[][2] = {
      {"overrideroomname",
       "UPDATE room_members SET overrideroomname = ?3 WHERE roomcode = ?1 AND usercode = ?2"},
      {"overrideroomimage",
       "UPDATE room_members SET overrideroomimage = ?3 WHERE roomcode = ?1 AND usercode = ?2"},
  };
  static const char* const kMemberFlags[][2] = {
      {"favorite", "UPDATE room_members SET favorite = ?3 WHERE roomcode = ?1 AND usercode = ?2"},
      {"pined", "UPDATE room_members SET pined = ?3 WHERE roomcode = ?1 AND usercode = ?2"},
      {"mute", "UPDATE room_members SET mute = ?3 WHERE roomcode = ?1 AND usercode = ?2"},
  };
  // For an administrator without a row in the room the updates below match nothing; her changes to
  // the room itself still hold.
  bool memberChanged = false;
  for (const auto& [key, sql] : kMemberTexts) {
    if (!info.contains(key)) continue;
    Statement q = store.prepare(sql);
    q.bind(1, *code).bind(2, editor).bind(3, textOf(info[key]));
    memberChanged = q.run() || memberChanged;
  }
  for (const auto& [key, sql] : kMemberFlags) {
    if (!info.contains(key)) continue;
    Statement q = store.prepare(sql);
    q.bind(1, *code).bind(2, editor).bind(3, qint64(flagOf(info[key]) ? 1 : 0));
    memberChanged = q.run() || memberChanged;
  }
  if (memberChanged) {
    // Only the editor's row is stamped, so her other clients fetch the new marks while the other
    // members see no change.
    Statement q =
        store.prepare("UPDATE room_members SET modifydate = ?3 WHERE roomcode = ?1 AND usercode = ?2");
    q.bind(1, *code).bind(2, editor).bind(3, nextStamp());
    q.run();
  }
  // Both rows are read again, so the answer shows the stored state with its new stamps.
  respondJson(exchange,
              Json::array({roomJson(store, *loadRoom(store, *code), loadMember(store, *code, editor))}));
}

// A member's own marks of a room, kept for the next read of the room; only
// the marks named are changed, and only for a member still in the room.
void setMemberMarks(StateStore& store, qint64 roomcode, const QString& usercode, const Json& marks) {
  const std::optional<MemberRow> held = loadMember(store, roomcode, usercode);
  // Without a live seat the marks are dropped silently; the request as a whole goes on.
  if (!held || held->delYn != kNo) return;
  static const char* const kMarks[][2] = {
      {"favorite", "UPDATE room_members SET favorite = ?3 WHERE roomcode = ?1 AND usercode = ?2"},
      {"pined", "UPDATE room_members SET pined = ?3 WHERE roomcode = ?1 AND usercode = ?2"},
      {"mute", "UPDATE room_members SET mute = ?3 WHERE roomcode = ?1 AND usercode = ?2"},
  };
  bool changed = false;
  for (const auto& [key, sql] : kMarks) {
    if (!marks.contains(key)) continue;
    Statement q = store.prepare(sql);
    q.bind(1, roomcode).bind(2, usercode).bind(3, qint64(flagOf(marks[key]) ? 1 : 0));
    changed = q.run() || changed;
  }
  // A preference that names none of the three marks writes no stamp either.
  if (!changed) return;
  Statement q =
      store.prepare("UPDATE room_members SET modifydate = ?3 WHERE roomcode = ?1 AND usercode = ?2");
  q.bind(1, roomcode).bind(2, usercode).bind(3, nextStamp());
  q.run();
}

// Applies a list of seatings, leavings and personal settings. An entry does one thing only, chosen
// in this order: leaving, marks, own title or picture, joining.
void updateUserRoomInformation(HttpExchange& exchange, StateStore& store) {
  const std::optional<Json> body = jsonBody(exchange.request());
  if (!body || !body->is_array()) return respondError(exchange, 400, "bad_body");
  // Check every change before applying any, so a bad list changes nothing.
  struct Change {
    qint64 roomcode;
    QString usercode;
    bool joining;
    // The member's own marks ("preference": a JSON text, or an object, of
    // "mute", "pined" and "favorite"); a change that carries them sets them
    // and neither joins nor leaves.
    std::optional<Json> preference;
    // The member's own title and picture of the room ("roomname",
    // "roomimage"); a change that carries them sets them and neither joins
    // nor leaves.
    std::optional<QString> roomname;
    std::optional<QString> roomimage;
  };
  QList<Change> changes;
  // One caller acts for the whole list, so she is read once and every entry's "editor" is held
  // against her.
  const QString caller = school_wire::callerCode(exchange);
  for (const Json& item : *body) {
    if (!item.is_object()) return respondError(exchange, 400, "bad_change");
    const std::optional<QString> named = editorOf(item, caller);
    if (!named) return school_wire::refuseActor(exchange, "editor");
    const std::optional<qint64> code = codeOf(textOf(item.value("roomcode", Json())));
    const QString usercode = textOf(item.value("usercode", Json()));
    // A deleted room is answered like an unknown one. The check also makes it sound to take the
    // value of loadRoom on the next line.
    if (!code || !roomIsLive(store, *code)) return respondError(exchange, 404, "no_such_room");
    const RoomRow room = *loadRoom(store, *code);
    const QString editor = *named;
    if (!mayChangeRoom(store, room, editor)) return respondError(exchange, 403, "not_allowed");
    if (usercode.isEmpty() || usercode == QLatin1String("0"))
      return respondError(exchange, 400, "bad_usercode");
    // An entry without del_yn is no leaving; with no settings either, it seats the user.
    const bool leaving = flagOf(item.value("del_yn", Json("N")));
    // Leaving a public room oneself needs no further right; taking someone else out does.
    if (leaving && usercode != editor && isPublicRoom(room) && !isAdminOfRoomGroup(store, room, editor))
      return respondError(exchange, 403, "not_allowed");
    std::optional<Json> preference;
    if (!leaving && item.contains("preference")) {
      const Json& given = item["preference"];
      // Both {"mute": 1} and the text "{\"mute\": 1}" are accepted; a text that does not hold an
      // object refuses the whole list.
      Json marks = given.is_string() ? wire::parse(given.get_ref<const std::string&>()) : given;
      if (!marks.is_object()) return respondError(exchange, 400, "bad_preference");
      preference = std::move(marks);
    }
    Change change{*code, usercode, !leaving, std::move(preference), std::nullopt, std::nullopt};
    // With a preference present, roomname and roomimage of the same entry are ignored: an entry
    // holding mute and roomname only sets mute.
    if (!leaving && !change.preference) {
      if (item.contains("roomname")) change.roomname = textOf(item["roomname"]);
      if (item.contains("roomimage")) change.roomimage = textOf(item["roomimage"]);
    }
    changes.append(std::move(change));
  }
  // The entries run in the order sent, so for the same user and room a later one has the last
  // word.
  for (const Change& c : changes) {
    if (c.preference) {
      setMemberMarks(store, c.roomcode, c.usercode, *c.preference);
    } else if (c.roomname || c.roomimage) {
      const std::optional<MemberRow> held = loadMember(store, c.roomcode, c.usercode);
      // Someone who is not in the room now gets no title of her own, and the entry is passed over.
      if (!held || held->delYn != kNo) continue;
      if (c.roomname) {
        Statement q = store.prepare(
            "UPDATE room_members SET overrideroomname = ?3 WHERE roomcode = ?1 AND usercode = ?2");
        q.bind(1, c.roomcode).bind(2, c.usercode).bind(3, *c.roomname);
        q.run();
      }
      if (c.roomimage) {
        Statement q = store.prepare(
            "UPDATE room_members SET overrideroomimage = ?3 WHERE roomcode = ?1 AND usercode = ?2");
        q.bind(1, c.roomcode).bind(2, c.usercode).bind(3, *c.roomimage);
        q.run();
      }
      // Here the stamp goes to the room, not to the member's row as in setMemberMarks, so the room
      // reappears in the changed-since reads of all its members.
      touchRoom(store, c.roomcode);
    } else if (c.joining) {
      join(store, c.roomcode, c.usercode);
    } else {
      leave(store, c.roomcode, c.usercode);
    }
  }
  // The count is the number of entries accepted, not of rows changed: joining a room one is
  // already in still counts.
  respondJson(exchange, Json::array({Json{{"result", "success"}, {"count", changes.size()}}}));
}

// A group's public rooms and who sits in them: its members' business.
void getUpdatedPublicRooms(HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  if (!isGroupMember(store, f.value(QStringLiteral("groupcode")), school_wire::callerCode(exchange)))
    return respondError(exchange, 403, "not_a_member");
  const QString since = f.value(QStringLiteral("modifydate"));
  std::optional<qint64> sinceMs;
  if (!since.isEmpty()) {
    sinceMs = parseDateMs(since);
    if (!sinceMs) return respondError(exchange, 400, "bad_modifydate");
  }
  // Only the room's own stamp is compared. Joining and leaving touch the room, so a changed member
  // list is reported here as well, and with a date given, deleted rooms come along marked "Y".
  Statement q = store.prepare(
      "SELECT roomcode, groupcode, roomname, roommain_title, roomtype, private, private_information, "
      "roomimage, "
      "allowchat, notification, insertdate, modifydate, del_yn FROM rooms "
      "WHERE groupcode = ?1 AND roomtype = '1' AND (CASE WHEN ?2 < 0 THEN del_yn = 'N' ELSE modifydate > ?2 "
      "END) "
      "ORDER BY roomcode");
  // As in getRoom3, -1 means that no date was given and only live rooms are wanted.
  q.bind(1, f.value(QStringLiteral("groupcode"))).bind(2, sinceMs.value_or(-1));
  respondJson(exchange, roomList(store, loadRooms(q)));
}

// The group's rooms: its public rooms to its members, every room (personal
// ones too) to its administrators.
void getRoomGroup(HttpExchange& exchange, StateStore& store, bool publicOnly) {
  const server::FormBody& f = exchange.request().form();
  const QString caller = school_wire::callerCode(exchange);
  const QString groupcode = f.value(QStringLiteral("groupcode"));
  if (!isGroupMember(store, groupcode, caller) && !isGroupAdmin(store, groupcode, caller))
    return respondError(exchange, 403, "not_a_member");
  // For anyone who is not an administrator the flag is forced on, so the difference between the
  // two routes shows only for administrators.
  if (!isGroupAdmin(store, groupcode, caller)) publicOnly = true;
  Statement q = store.prepare(
      "SELECT roomcode, groupcode, roomname, roommain_title, roomtype, private, private_information, "
      "roomimage, "
      "allowchat, notification, insertdate, modifydate, del_yn FROM rooms "
      "WHERE groupcode = ?1 AND del_yn = 'N' AND (?2 = 0 OR roomtype = '1') ORDER BY roomcode");
  // The flag is bound as a number: with 0 the first half of the OR is true for every row, with 1
  // the room type decides.
  q.bind(1, f.value(QStringLiteral("groupcode"))).bind(2, qint64(publicOnly ? 1 : 0));
  respondJson(exchange, roomList(store, loadRooms(q)));
}

void getUserRoomAllGroup(HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  const QString groupcode = f.value(QStringLiteral("groupcode"));
  const QString caller = school_wire::callerCode(exchange);
  if (!isGroupMember(store, groupcode, caller) && !isGroupAdmin(store, groupcode, caller))
    return respondError(exchange, 403, "not_a_member");
  const QString roomtype = f.value(QStringLiteral("roomtype"), kPublic);
  // One row per user with the codes of her rooms joined by commas, such as "3,8"; SQL does not
  // promise the order inside that list. Users come in the order of their earliest seat among these
  // rooms.
  Statement q = store.prepare(
      "SELECT m.usercode, group_concat(m.roomcode, ',') FROM room_members m JOIN rooms r ON r.roomcode = "
      "m.roomcode "
      "WHERE r.groupcode = ?1 AND r.roomtype = ?2 AND r.del_yn = 'N' AND m.del_yn = 'N' "
      "GROUP BY m.usercode ORDER BY min(m.urcode)");
  q.bind(1, groupcode).bind(2, roomtype);
  // The rows are collected first because userName runs a lookup for each user below.
  QList<std::pair<QString, QString>> rows;
  while (q.next()) rows.append({q.text(0), q.text(1)});
  Json out = Json::array();
  for (const auto& [usercode, rooms] : rows) {
    out.push_back(Json{{"groupcode", str(groupcode)},
                       {"usercode", str(usercode)},
                       {"username", str(userName(store, usercode))},
                       {"userroomour", str(rooms)}});
  }
  respondJson(exchange, out);
}

void getCodesOfRoomMembers(HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  const std::optional<qint64> code = codeOf(f.value(QStringLiteral("roomcode")));
  const std::optional<RoomRow> room = code ? loadRoom(store, *code) : std::nullopt;
  // An unknown room answers an empty list before any right is checked.
  if (!room) return respondJson(exchange, Json::array());
  if (!mayReadRoom(store, *room, school_wire::callerCode(exchange)))
    return respondError(exchange, 403, "not_a_member");
  Json codes = Json::array();
  for (const QString& c : activeMemberCodes(store, *code)) codes.push_back(str(c));
  respondJson(exchange, Json::array({Json{{"roomcode", *code}, {"membercodes", std::move(codes)}}}));
}

// An empty "only" means every member; a code narrows the list to that one, and gives an empty list
// if she is not in the room.
Json readState(StateStore& store, qint64 roomcode, const QString& only = QString()) {
  Json members = Json::array();
  for (const MemberRow& m : membersOf(store, roomcode)) {
    if (m.delYn != kNo || (!only.isEmpty() && m.usercode != only)) continue;
    members.push_back(Json{{"usercode", str(m.usercode)}, {"lastread", std::to_string(m.lastread)}});
  }
  return members;
}

void setChatLastRead(HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  const std::optional<qint64> code = codeOf(f.value(QStringLiteral("roomcode")));
  const std::optional<qint64> lastread = codeOf(f.value(QStringLiteral("lastread")));
  const QString usercode = school_wire::callerCode(exchange);
  if (!code || !lastread) return respondError(exchange, 400, "bad_codes");
  if (!isActiveMember(store, *code, usercode)) return respondError(exchange, 403, "not_a_member");
  // Read before markRead, because afterwards the old position is gone and an advance could not be
  // told.
  const qint64 before = lastReadsOf(store, *code).value(usercode, 0);
  markRead(store, *code, usercode, *lastread);
  respondJson(exchange, Json::array({Json{{"roomcode", *code}, {"members", readState(store, *code)}}}));
  // The listener runs after the answer has been sent and only when the position moved forward:
  // from 120, a report of 130 calls it, while 120 or 100 does not.
  if (*lastread > before && readListener()) readListener()(*code, usercode);
}

void getLastReads(HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  const std::optional<qint64> code = codeOf(f.value(QStringLiteral("roomcode")));
  if (!code) return respondError(exchange, 400, "bad_roomcode");
  // The read marks of a room are for those who may read it.
  const std::optional<RoomRow> room = loadRoom(store, *code);
  // An unknown room and one the caller may not read get the same answer, so it does not reveal
  // which codes exist.
  if (!room || !mayReadRoom(store, *room, school_wire::callerCode(exchange)))
    return respondError(exchange, 403, "not_a_member");
  // Without a usercode the marks of all members are answered.
  const QString usercode = f.value(QStringLiteral("usercode"), kAllGroups);
  respondJson(exchange, readState(store, *code, usercode == kAllGroups ? QString() : usercode));
}

// Stamps handed out after a restart stay above those already stored.
qint64 newestStoredStamp(StateStore& store) {
  // The inner max() is NULL over an empty table, and SQLite's max() of two values is NULL if
  // either is; coalesce makes both 0, so a new store starts from a floor of 0.
  Statement q = store.prepare(
      "SELECT max(coalesce((SELECT max(modifydate) FROM rooms), 0), "
      "coalesce((SELECT max(modifydate) FROM room_members), 0))");
  return q.next() ? q.integer(0) : 0;
}

}  // namespace

// Stricter than the file's own check of the same name: a deleted room is refused here even to a
// one-to-one partner.
bool rooms::mayReadRoom(StateStore& store, qint64 roomcode, const QString& usercode) {
  const std::optional<RoomRow> room = loadRoom(store, roomcode);
  return room && room->delYn == kNo && isCaller(usercode) &&
         (isActiveMember(store, roomcode, usercode) || isOneToOnePartner(*room, usercode));
}

bool registerRoomsFamily(ServiceContext& context, QString* error) {
  // The tables have to exist before their newest stamp can be read; a failed migration ends the
  // registration with no route added.
  if (!context.store.migrate("rooms", {kSchemaV1}, error)) return false;
  // Called for its effect only. Had the clock been set back since the last run, new stamps would
  // otherwise fall below dates that clients already hold, and those changes would never be
  // fetched.
  nextStamp(newestStoredStamp(context.store));
  StateStore* store = &context.store;
  server::Router& r = context.router;
  using Handler = void (*)(HttpExchange&, StateStore&);
  // All of these are POST routes with the same handler signature; a new one needs only a line
  // here.
  const std::pair<const char*, Handler> routes[] = {
      {"/getroom3Gzip", getRoom3},
      {"/getprivateroom", getPrivateRoom},
      {"/getroombyroomcode", getRoomByRoomCode},
      {"/makechatroom", makeChatRoom},
      {"/makechatroom2", makeChatRoom2},
      {"/updateroominfo", updateRoomInfo},
      {"/updateuserroominformation", updateUserRoomInformation},
      {"/getupdatedpublicrooms", getUpdatedPublicRooms},
      {"/getuserroomallgroup", getUserRoomAllGroup},
      {"/getcodelistofroommember", getCodesOfRoomMembers},
      {"/setchatlastread", setChatLastRead},
      {"/getlastreadsfromroomcode", getLastReads},
  };
  for (const auto& [path, handler] : routes) {
    // The handler is copied under a name of its own, as plain capture of a structured binding is
    // not allowed before C++20. The store is held by pointer and must outlive the router's use of
    // it.
    r.add("POST", path, [store, handler = handler](HttpExchange& exchange) { handler(exchange, *store); });
  }
  // These two stand outside the table because getRoomGroup takes the additional publicOnly
  // argument.
  r.add("POST", "/getroomgroup", [store](HttpExchange& exchange) { getRoomGroup(exchange, *store, false); });
  r.add("POST", "/getroomourgroup",
        [store](HttpExchange& exchange) { getRoomGroup(exchange, *store, true); });
  return true;
}

}  // namespace tixo::service
