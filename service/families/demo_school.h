#pragma once
// The demonstration school beyond its first class: a second class (2학년 4반)
// with its homeroom teacher, students and a guardian, more staff, the public
// rooms a school keeps beside its class rooms (the staff room, a parents'
// room, clubs, an empty room), three invited users who have not joined yet
// (temporary members, one of them imported without a number), and every
// member's public rooms written into its record, as the admin manager
// lists them. Loaded by the demo data set, in its transaction, after
// everything else, so the first class's codes stay as they were.
//
// Also the two room helpers the demo data sets share.

#include "families/service_context.h"
#include "store/state_store.h"

#include <QHash>
#include <QString>

namespace tixo::service::demo_school {

// Public rooms are room type "1"; personal rooms "2", one-to-one private "3".
inline constexpr char kPublicRoomType[] = "1";
inline constexpr char kPersonalRoomType[] = "2";
inline constexpr char kOneToOnePrivate[] = "3";

// A member of the demo data sets: the record's fields, the key the other
// entries name it by and, for a guardian, the key of the student.
struct Member {
  const char* key;
  const char* username;
  const char* usertype;  // "1" staff, "2" student, "3" guardian
  const char* usergrade;
  const char* userclass;
  const char* usernumber;
  const char* userdept;
  const char* userduty;
  const char* subject;
  const char* guardianOf;
};

// Adds the members as joined members of the group, in order, with their
// family links; their codes go into codes by key.
bool addMembers(StateStore& store, qint64 groupcode, const Member* members, qsizetype count,
                QHash<QString, qint64>& codes, QString* error);

// A new room of the group; its code, 0 when it could not be stored.
qint64 addRoom(StateStore& store, qint64 groupcode, const QString& name, const char* roomtype,
               const char* privateType, const QString& privateInformation);
// Seats a member in a room.
bool addRoomMember(StateStore& store, qint64 roomcode, qint64 usercode);

// codes: the demo members' user codes by key; the new members are added to
// it. classRoom: the first class's room.
bool load(StateStore& store, qint64 groupcode, QHash<QString, qint64>& codes, qint64 classRoom,
          QString* error);

}  // namespace tixo::service::demo_school
