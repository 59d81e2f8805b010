#pragma once
// The room pool: loading and merging the interface holder's room structure,
// aligning its chat-data lists with the structure, and the incremental fetch
// of a group's public rooms for box sharing.
//
// At a launch or login load the structure is first filled from the local
// table veko_room, then only the rooms changed since the newest modification
// date it holds are fetched and merged by room code into the held shared
// instances (RoomMainStructure::combine). postProcessRoomStructure then
// deletes the chat data of rooms that left the structure and makes chat
// data for rooms that have none, with the messages already in memory.
//
// Everything runs on the UI event loop and interleaves only at the waits for
// the server, the local database and local deletions. Merges are linear:
// every look-up by code goes through the lists' indexes or a hash built once
// per call.

#include "models/model_room_main.h"
#include "models/model_room_structure.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace tixo::models::model_room {

struct GetRoomStructureOptions {
  bool enable_update = true;
  QString groupCode = QStringLiteral("all");  // "all", or the one group whose newest room is the mark
  bool isLaunchTime = false;
  bool isLoginTime = false;
};

// Loads the local rooms at launch or login (initTimeSetup), fetches the
// rooms changed since the newest held room of groupCode (every room when
// none is held), merges them into the interface holder's structure and
// answers a new structure of the fetched rooms only. A failed request merges
// nothing; a 200 answer that is not a room list fails the call before
// anything is merged. Calls take turns: each waits for the one before it to
// end, so answers are merged in the order the calls were made.
QCoro::Task<RoomMainStructure> getRoomStructure(QString usercode, GetRoomStructureOptions options = {});

// The local load, at launch or login only: every row of veko_room whose data
// is not null becomes a room; the rooms, oldest modifyDate first, replace
// STORED_ROOMINFO_LIST and are set as the holder's structure (personal rooms
// of type "2", public rooms of type "1"). A data text that is not a JSON
// object fails the whole load: it is logged, STORED_ROOMINFO_LIST stays
// empty and the structure is left as it was.
QCoro::Task<> initTimeSetup(bool isLaunchTime, bool isLoginTime);
// Starts reading and parsing the stored rooms beside the work before
// initTimeSetup, which takes them when no write reached the table since
// (their members are picked from the user pool when taken).
void readAheadStoredRooms();
void dropStoredRoomsReadAhead();

// Splits fetched rooms by type in answer order (type "1" public, "2"
// personal, others dropped), merges them into target with combine and
// answers the structure of the split lists. Synchronous.
RoomMainStructure mergeFetchedRooms(RoomMainStructure& target, const QList<RoomMainPtr>& fetched);

// Aligns the holder's public and personal chat-data lists with its
// structure: chat data whose room left the structure (its group still one
// of the user's) is deleted locally and removed from its list; rooms of the
// user's groups without chat data get new chat data holding the message
// pool's messages of that room, public ones first. Chat data of groups the
// user no longer has is left alone. A failed removal is logged and the
// next room is handled.
QCoro::Task<> postProcessRoomStructure();

// Fetches the public rooms of the group changed since the newest held one of
// the box-sharing list (all of them while that list is empty) and merges
// them into that list: a deleted room leaves it, an unknown room (deleted or
// not) is appended as new chat data, a known one takes the fetched room.
// True when the server answered at least one room.
QCoro::Task<bool> getUpdatedPublicRooms(QString groupcode);

// Nothing while the box-sharing list is empty; else drops its entries whose
// room is deleted and answers the newest room among the group's entries
// (null when it has none).
RoomMainPtr getMostRecentlyUpdatedPublicRoomInfo(const QString& groupcode);

}  // namespace tixo::models::model_room
