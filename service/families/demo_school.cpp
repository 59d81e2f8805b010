/*
 * Adds the members, public rooms and invited users that surround the first class, and supplies the
 * helpers the base data set uses for its own members and rooms. Table entries refer to each other
 * by key, and the codes map, which the caller has already filled with the first class, turns those
 * keys into user codes. So the order matters: members get their codes first, rooms are then
 * created and seated from them, and invited users come after the rooms whose codes they carry.
 * Each step stops at its first failure with a message in error, and the caller rolls back its
 * transaction.
 */
#include "families/demo_school.h"

#include "families/accounts.h"
#include "families/rooms.h"

#include <QStringList>

#include <iterator>

namespace tixo::service::demo_school {

namespace {

// Joined members beyond the first class.
constexpr Member kMembers[] = {
    {"teacher3", "이도윤", "1", "2", "4", "", "2학년부", "담임", "수학", nullptr},
    {"teacher4", "한지민", "1", "3", "1", "", "3학년부", "담임", "영어", nullptr},
    {"teacher5", "정하윤", "1", "", "", "", "행정실", "행정", "", nullptr},
    {"student4", "강하준", "2", "2", "4", "1", "", "", "", nullptr},
    {"student5", "윤서아", "2", "2", "4", "2", "", "", "", nullptr},
    {"student6", "임도현", "2", "2", "4", "3", "", "", "", nullptr},
    {"student7", "송하은", "2", "2", "4", "4", "", "", "", nullptr},
    {"guardian3", "강하준 보호자", "3", "", "", "", "", "", "", "student4"},
};

// Invited, not joined: their rooms are in their records only. The student
// came from a roster without numbers.
struct Temporary {
  const char* key;
  const char* username;
  const char* usertype;
  const char* usergrade;
  const char* userclass;
  // The roster student has the text "null" here, not a null pointer; it is stored like any other
  // number.
  const char* usernumber;
  const char* userdept;
  const char* userduty;
  const char* subject;
  // A null entry means no further room and is skipped when the list is built.
  const char* rooms[2];  // room keys
};
constexpr Temporary kTemporaries[] = {
    {"temp_teacher", "서민재", "1", "", "", "", "체육부", "", "체육", {"staff", nullptr}},
    {"temp_student", "배유나", "2", "2", "4", "null", "", "", "", {"class4", "science"}},
    {"temp_guardian", "윤서아 보호자", "3", "", "", "", "", "", "", {"parents", nullptr}},
};

struct Room {
  const char* key;
  const char* name;
  // Unfilled places are null, and the first null ends the list, so the library room gets no seats
  // at all. Keys may come from the base data set, but must be in codes by then: a lookup of an
  // unknown key gives 0, not an error.
  const char* members[12];  // member keys
};
// The first class's room is "2학년 3반" (the base data set).
constexpr Room kRooms[] = {
    {"class4", "2학년 4반", {"teacher3", "student4", "student5", "student6", "student7", "guardian3"}},
    {"staff", "교무실", {"teacher", "teacher2", "teacher3", "teacher4", "teacher5"}},
    {"parents", "2학년 학부모방", {"teacher", "teacher3", "guardian1", "guardian2", "guardian3"}},
    {"science", "과학 동아리", {"teacher2", "student1", "student3", "student6"}},
    {"council", "학생회", {"teacher4", "student2", "student7"}},
    {"library", "도서부", {}},
};

// Fields without a value must be "" and not null, because each pointer is read as a string.
Json fieldsOf(const char* username, const char* usertype, const char* grade, const char* klass,
              const char* number, const char* dept, const char* duty, const char* subject) {
  return Json{{"username", username}, {"usertype", usertype}, {"usergrade", grade}, {"userclass", klass},
              {"usernumber", number}, {"userdept", dept},     {"userduty", duty},   {"subject", subject}};
}

}  // namespace

qint64 addRoom(StateStore& store, qint64 groupcode, const QString& name, const char* roomtype,
               const char* privateType, const QString& privateInformation) {
  // One stamp serves both dates, so a new room's insert and modify dates are equal.
  const qint64 now = rooms::nextStamp();
  // A named room carries its name as the main title too: that is what the
  // chat list shows for it instead of its members' names.
  Statement q = store.prepare(
      "INSERT INTO rooms (groupcode, roomname, roommain_title, roomtype, private, private_information, "
      "insertdate, modifydate) "
      "VALUES (?1, ?2, ?2, ?3, ?4, ?5, ?6, ?6)");
  q.bind(1, QString::number(groupcode)).bind(2, name).bind(3, QString::fromLatin1(roomtype));
  q.bind(4, QString::fromLatin1(privateType)).bind(5, privateInformation).bind(6, now);
  if (!q.run()) return 0;
  // Must directly follow the insert: SQLite reports the connection's latest inserted row, so
  // another insert in between would return the wrong code.
  Statement last = store.prepare("SELECT last_insert_rowid()");
  return last.next() ? last.integer(0) : 0;
}

bool addRoomMember(StateStore& store, qint64 roomcode, qint64 usercode) {
  Statement q = store.prepare(
      "INSERT INTO room_members (roomcode, usercode, joiningdate, modifydate) VALUES (?1, ?2, ?3, ?3)");
  // The user code is bound as text, as the chat rows do, while the room code stays a number.
  q.bind(1, roomcode).bind(2, QString::number(usercode)).bind(3, rooms::nextStamp());
  return q.run();
}

// A guardian must come after the student in the table or find the student already in codes, since
// the link is looked up as soon as the guardian is stored. Here guardian3 follows student4;
// guardian1 in the base set follows student1.
bool addMembers(StateStore& store, qint64 groupcode, const Member* members, qsizetype count,
                QHash<QString, qint64>& codes, QString* error) {
  for (const Member* m = members; m != members + count; ++m) {
    const qint64 usercode = accounts::allocateUserCode(store);
    const Json fields = fieldsOf(m->username, m->usertype, m->usergrade, m->userclass, m->usernumber,
                                 m->userdept, m->userduty, m->subject);
    // The last argument separates joined members (false) from the temporary ones that load adds
    // (true).
    if (usercode <= 0 || !accounts::putMember(store, groupcode, usercode, fields, false)) {
      *error = QStringLiteral("demo: cannot add ") + QString::fromUtf8(m->key);
      return false;
    }
    codes.insert(QString::fromUtf8(m->key), usercode);
    if (m->guardianOf)
      accounts::addRelation(store, groupcode, usercode, codes.value(QString::fromUtf8(m->guardianOf)));
  }
  return true;
}

bool load(StateStore& store, qint64 groupcode, QHash<QString, qint64>& codes, qint64 classRoom,
          QString* error) {
  if (!addMembers(store, groupcode, kMembers, qsizetype(std::size(kMembers)), codes, error)) return false;

  QHash<QString, qint64> roomCodes;
  // The first class's room already exists and is not in kRooms, so it is entered by hand to let an
  // invited user name it like the others.
  roomCodes.insert(QStringLiteral("class3"), classRoom);
  for (const Room& r : kRooms) {
    // Same type, private value and empty information object as the class room in the base data
    // set.
    const qint64 code =
        addRoom(store, groupcode, QString::fromUtf8(r.name), kPublicRoomType, "0", QStringLiteral("{}"));
    if (code == 0) {
      *error = QStringLiteral("demo: cannot create ") + QString::fromUtf8(r.key);
      return false;
    }
    roomCodes.insert(QString::fromUtf8(r.key), code);
    for (const char* member : r.members) {
      if (!member) break;
      if (!addRoomMember(store, code, codes.value(QString::fromUtf8(member)))) {
        *error = QStringLiteral("demo: cannot seat ") + QString::fromUtf8(member);
        return false;
      }
    }
  }

  for (const Temporary& t : kTemporaries) {
    const qint64 usercode = accounts::allocateUserCode(store);
    Json fields = fieldsOf(t.username, t.usertype, t.usergrade, t.userclass, t.usernumber, t.userdept,
                           t.userduty, t.subject);
    // Invited users get no room_members row; their rooms are kept as a comma-separated list of
    // codes. If class4 had code 12 and science 15, temp_student would carry "12,15", while
    // temp_teacher, with one room, gets a single code and no comma.
    QStringList rooms;
    for (const char* room : t.rooms)
      if (room) rooms << QString::number(roomCodes.value(QString::fromUtf8(room)));
    fields["userroomour"] = rooms.join(u',').toStdString();
    if (usercode <= 0 || !accounts::putMember(store, groupcode, usercode, fields, true)) {
      *error = QStringLiteral("demo: cannot invite ") + QString::fromUtf8(t.key);
      return false;
    }
    // The map is the caller's own, so the invited users' keys can be looked up there after the
    // load as well.
    codes.insert(QString::fromUtf8(t.key), usercode);
  }

  // Every member's record names its public rooms, as the rooms family
  // writes them with each change.
  rooms::noteRoomLists(store, groupcode);
  return true;
}

}  // namespace tixo::service::demo_school
