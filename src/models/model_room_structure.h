#pragma once
// RoomMainStructure: the client's rooms, as two shared lists of shared
// RoomMain records, the public rooms (type "1") and the personal rooms
// (type "2"). The app state holds one for the life of the process; the room
// pool fills it from the local table (set) and merges fetched rooms into it
// (combine); chat data looks its rooms up in it.
//
// The lists themselves are shared objects: set() takes over another
// structure's lists, after which both structures see every later change.
// Each list keeps an index by room code beside its order, so that look-ups
// over a few thousand rooms stay constant-time; change a list only through
// RoomList's own operations so that the index follows.

#include "models/model_room_main.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// An ordered list of rooms with an index by room code. A list may hold two
// rooms of one code (a structure taken over with set); look-ups answer the
// first of them.
class RoomList {
 public:
  using const_iterator = QList<RoomMainPtr>::const_iterator;

  RoomList() = default;
  explicit RoomList(QList<RoomMainPtr> rooms);

  const QList<RoomMainPtr>& rooms() const { return rooms_; }
  qsizetype size() const { return rooms_.size(); }
  bool isEmpty() const { return rooms_.isEmpty(); }
  const RoomMainPtr& at(qsizetype i) const { return rooms_.at(i); }
  const_iterator begin() const { return rooms_.cbegin(); }
  const_iterator end() const { return rooms_.cend(); }

  // The first room of that code, or null.
  RoomMainPtr find(const QString& roomCode) const;
  bool contains(const QString& roomCode) const { return index_.contains(roomCode); }
  // Position of the first room of that code, -1 when none.
  qsizetype indexOf(const QString& roomCode) const;

  void append(RoomMainPtr room);
  void removeAt(qsizetype i);
  // Removes the first room of that code; false when there is none.
  bool removeFirst(const QString& roomCode);
  // Removes, for each code as many times as it is listed, the first room of
  // that code still held, in one pass over the list (the same as calling
  // removeFirst once per listed code); answers how many went.
  qsizetype removeFirstOfEach(const QStringList& roomCodes);
  // Puts room in place of the first room of its code, at that position;
  // false (and nothing changed) when there is none.
  bool replaceFirst(RoomMainPtr room);
  void clear();

 private:
  struct Entry {
    RoomMainPtr first;  // the first room of the code
    int count = 0;      // rooms of the code in the list
  };
  void reindexFirst(const QString& roomCode);

  QList<RoomMainPtr> rooms_;
  QHash<QString, Entry> index_;
};
using RoomListPtr = std::shared_ptr<RoomList>;

class RoomMainStructure {
 public:
  // Two new empty lists.
  RoomMainStructure();
  // Keeps the given lists themselves (no copies); a null list becomes a new
  // empty one. The personal list comes first.
  RoomMainStructure(RoomListPtr personalRooms, RoomListPtr publicRooms);

  // Appends a room of type "1" to publicRooms, of type "2" to
  // personalRooms, unless that list holds its code already. Rooms of any
  // other type go nowhere.
  void add(const RoomMainPtr& room);
  // Empties this structure's lists, rebuilds the members of every room of
  // other, and takes over other's two lists themselves.
  void set(const RoomMainStructure& other);
  // Empties both lists in place.
  void clear();
  // Merges fetched rooms into the known ones: a known room (same code in the
  // same list) is updated in place from the fetched one's JSON form and
  // keeps its position and identity; an unknown one is appended; a room
  // fetched into one list is then removed from the other (its type changed).
  // Rooms that other does not hold are never removed.
  void combine(const RoomMainStructure& other);

  // The room of that code in either list (public first), or null.
  RoomMainPtr findRoom(const QString& roomCode) const;

  // --- fields, in declaration order; never null ---
  RoomListPtr publicRooms;
  RoomListPtr personalRooms;
};

namespace tixo::models::model_hooks {

// The app state's room structure (VEKO_INTERFACE_PROVIDER's), which chat
// data reads and writes its rooms through. Until the interface holder
// installs its own, a process-wide structure of this file answers.
using RoomStructureFn = std::function<RoomMainStructure&()>;
void setRoomStructure(RoomStructureFn fn);  // an empty function restores the default
// The hooks nobody installed whose default stands in for the operation.
QStringList unsetRoomStructureHooks();
RoomMainStructure& roomStructure();

}  // namespace tixo::models::model_hooks
