#pragma once
// The rooms family: chat rooms, their memberships and the members' read
// positions, answered in the shapes the client's room records read.
//
// Tables: rooms (one row per room; public rooms are type "1", personal rooms
// type "2" with a private kind: "0" group talk, "1" the user's own room, "3"
// one-to-one) and room_members (one row per room and user; a member who left
// keeps the row with del_yn "Y", so that incremental fetches tell the client).
// Every change stamps the row's modifydate with a strictly increasing time,
// so a client that asks for "changed after my newest date" misses nothing.
//
// Every call is made by the user of its credential (families/callers.h):
// what the body says she is doing is checked against her and her rooms.
//
// The request and time helpers below are shared with the chat family.

#include "families/service_context.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tixo::server {
struct HttpRequest;
class HttpExchange;
}  // namespace tixo::server

namespace tixo::service {

bool registerRoomsFamily(ServiceContext& context, QString* error);

namespace rooms {

// --- request and answer helpers ---

// A form body's fields: exchange.request().form() (http/form_body.h).
// The JSON value of a body, gzip-compressed or not; nothing when it is not
// JSON or too costly to build (wire/bounded_json.h).
std::optional<Json> jsonBody(const server::HttpRequest& request);
// A gzip-compressed JSON answer, as the "...Gzip" calls expect.
void respondGzipJson(server::HttpExchange& exchange, const Json& value, int status = 200);
// {"error": what} with the status.
void respondError(server::HttpExchange& exchange, int status, const char* what);
// A code sent as text: its value when it is a whole number, else nothing.
std::optional<qint64> codeOf(const QString& text);

// --- time ---

// A modification stamp, milliseconds since the epoch, strictly greater than
// every stamp given before in this process (and than `floor`).
qint64 nextStamp(qint64 floor = 0);
// "yyyy-MM-dd HH:mm:ss.zzzZ": the service's UTC dates.
std::string utcText(qint64 ms);
// The same without the zone letter (the notices' dates).
std::string utcPlainText(qint64 ms);
// An ISO-8601 date-time text ("T" or a blank between date and time, optional
// fraction and zone). A text without zone is local time, or UTC when
// zoneLessIsUtc. Nothing when it is no date.
std::optional<qint64> parseDateMs(const QString& text, bool zoneLessIsUtc = false);

// --- rooms and members, for the chat family ---

// True when the room exists and is not deleted.
bool roomIsLive(StateStore& store, qint64 roomcode);
// True when the user is a member who has not left.
bool isActiveMember(StateStore& store, qint64 roomcode, const QString& usercode);
// True when the user may read the room and its member list: an active
// member, or a partner of a one-to-one room even after leaving it.
bool mayReadRoom(StateStore& store, qint64 roomcode, const QString& usercode);
// The codes of the members who have not left, in joining order.
QStringList activeMemberCodes(StateStore& store, qint64 roomcode);
// The rooms the user is an active member of.
QList<qint64> activeRoomsOf(StateStore& store, const QString& usercode);
// Each active member's last read message code.
QHash<QString, qint64> lastReadsOf(StateStore& store, qint64 roomcode);
// Raises the member's last read mark to msgcode (never lowers it).
void markRead(StateStore& store, qint64 roomcode, const QString& usercode, qint64 msgcode);
// Told when a member's read mark moved forward through "setchatlastread",
// so that the room's other members learn it (the socket relay's "mic").
// One listener per process; an empty function removes it.
using ReadListener = std::function<void(qint64 roomcode, const QString& usercode)>;
void setReadListener(ReadListener listener);
// Stamps the room as changed (its members refetch it).
void touchRoom(StateStore& store, qint64 roomcode);

// The name the accounts family holds for the user in any group, or the
// empty text.
QString userName(StateStore& store, const QString& usercode);

// --- the members' public rooms ---
//
// A member's public rooms ("우리의 방") are written into her record
// (`userroomour`: room codes joined by ",", what the admin manager's room
// cells, tree and exports read) with every change that can move them, so
// the record and the seats never tell two stories. A joined member's are the
// group's public rooms she is seated in, in the order she was seated. An
// invited member, not joined yet, is seated nowhere: her rooms wait in her
// record (the admin manager puts her into rooms there) until she joins and
// is seated in them; only rooms still public in the group stay in it.

// Writes the member's room list anew.
void noteRoomList(StateStore& store, qint64 groupcode, qint64 usercode);
// The same for every member of the group.
void noteRoomLists(StateStore& store, qint64 groupcode);
// Seats a member who has just joined in the public rooms her record held.
void seatJoined(StateStore& store, qint64 groupcode, qint64 usercode);
// A new roster's rooms: the group's public rooms move to its members'
// personal rooms (they keep their members and talk) and one new public room
// is made per name, in the order given (blank and repeated names once);
// every member's list is written anew. The new rooms' codes by name.
QHash<QString, qint64> renewPublicRooms(StateStore& store, qint64 groupcode, const QStringList& names);

}  // namespace rooms
}  // namespace tixo::service
