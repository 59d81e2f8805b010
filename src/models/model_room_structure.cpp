#include "models/model_room_structure.h"

#include "foundation/hook_table.h"

#include <utility>

namespace {

using tixo::models::room_types::personalType;
using tixo::models::room_types::publicType;

RoomListPtr orNew(RoomListPtr list) { return list ? std::move(list) : std::make_shared<RoomList>(); }

// Merges each fetched room into the known list of its kind: a known room is
// updated in place from the fetched one's JSON form and stays where it is;
// an unknown one is appended. Either way the held room's members are
// rebuilt. A room held in the other list (its type changed) moves as the held
// instance, so the screens and chat data that point to it see the new values.
void mergeInto(RoomList& known, const RoomList& otherList, const QList<RoomMainPtr>& fetched) {
  for (const RoomMainPtr& room : fetched) {
    if (!room) continue;
    RoomMainPtr held = known.find(room->roomCode);
    if (!held) {
      held = otherList.find(room->roomCode);
      if (!held) held = room;
      if (held != room) held->setFromMap(room->toJson());
      known.append(held);
    } else if (held != room) {
      held->setFromMap(room->toJson());
    }
    held->memberSetupCompletion();
  }
}

// Removes from the other list the first room of each fetched code: a room
// whose type changed ends in its new list only. One pass over the list
// however many rooms moved.
void removeMoved(RoomList& other, const QList<RoomMainPtr>& fetched) {
  QStringList moved;
  for (const RoomMainPtr& room : fetched) {
    if (room && other.contains(room->roomCode)) moved << room->roomCode;
  }
  if (!moved.isEmpty()) other.removeFirstOfEach(moved);
}

}  // namespace

// --- RoomList ---

RoomList::RoomList(QList<RoomMainPtr> rooms) {
  rooms_.reserve(rooms.size());
  for (RoomMainPtr& r : rooms) append(std::move(r));
}

RoomMainPtr RoomList::find(const QString& roomCode) const {
  const auto it = index_.constFind(roomCode);
  return it == index_.cend() ? nullptr : it->first;
}

qsizetype RoomList::indexOf(const QString& roomCode) const {
  const auto it = index_.constFind(roomCode);
  if (it == index_.cend()) return -1;
  for (qsizetype i = 0; i < rooms_.size(); ++i) {
    if (rooms_[i] == it->first) return i;
  }
  return -1;
}

void RoomList::append(RoomMainPtr room) {
  if (!room) return;
  Entry& e = index_[room->roomCode];
  if (e.count++ == 0) e.first = room;
  rooms_.push_back(std::move(room));
}

void RoomList::removeAt(qsizetype i) {
  if (i < 0 || i >= rooms_.size()) return;
  const RoomMainPtr room = rooms_.takeAt(i);
  const auto it = index_.find(room->roomCode);
  if (it == index_.end()) return;
  if (--it->count <= 0) {
    index_.erase(it);
  } else if (it->first == room) {
    reindexFirst(room->roomCode);
  }
}

bool RoomList::removeFirst(const QString& roomCode) {
  const qsizetype i = indexOf(roomCode);
  if (i < 0) return false;
  removeAt(i);
  return true;
}

qsizetype RoomList::removeFirstOfEach(const QStringList& roomCodes) {
  QHash<QString, int> pending;
  for (const QString& code : roomCodes) {
    if (index_.contains(code)) ++pending[code];
  }
  if (pending.isEmpty()) return 0;
  QList<RoomMainPtr> kept;
  kept.reserve(rooms_.size());
  qsizetype removed = 0;
  for (RoomMainPtr& room : rooms_) {
    const auto it = pending.find(room->roomCode);
    if (it != pending.end() && *it > 0) {
      --*it;
      ++removed;
      continue;
    }
    kept.push_back(std::move(room));
  }
  rooms_.clear();
  index_.clear();
  for (RoomMainPtr& room : kept) append(std::move(room));
  return removed;
}

bool RoomList::replaceFirst(RoomMainPtr room) {
  if (!room) return false;
  const qsizetype i = indexOf(room->roomCode);
  if (i < 0) return false;
  index_[room->roomCode].first = room;
  rooms_[i] = std::move(room);
  return true;
}

void RoomList::clear() {
  rooms_.clear();
  index_.clear();
}

void RoomList::reindexFirst(const QString& roomCode) {
  const auto it = index_.find(roomCode);
  if (it == index_.end()) return;
  for (const RoomMainPtr& r : rooms_) {
    if (r->roomCode == roomCode) {
      it->first = r;
      return;
    }
  }
  index_.erase(it);
}

// --- RoomMainStructure ---

RoomMainStructure::RoomMainStructure()
    : publicRooms(std::make_shared<RoomList>()), personalRooms(std::make_shared<RoomList>()) {}

RoomMainStructure::RoomMainStructure(RoomListPtr personalRooms, RoomListPtr publicRooms)
    : publicRooms(orNew(std::move(publicRooms))), personalRooms(orNew(std::move(personalRooms))) {}

void RoomMainStructure::add(const RoomMainPtr& room) {
  if (!room) return;
  if (room->roomType == publicType() && !publicRooms->contains(room->roomCode)) publicRooms->append(room);
  if (room->roomType == personalType() && !personalRooms->contains(room->roomCode)) {
    personalRooms->append(room);
  }
}

void RoomMainStructure::set(const RoomMainStructure& other) {
  // Hold the incoming lists first: other may be this structure, or share
  // its lists, and emptying one of those must not empty what is taken over.
  RoomListPtr incomingPublic = orNew(other.publicRooms);
  RoomListPtr incomingPersonal = orNew(other.personalRooms);
  if (publicRooms != incomingPublic && publicRooms != incomingPersonal) publicRooms->clear();
  if (personalRooms != incomingPersonal && personalRooms != incomingPublic) personalRooms->clear();
  for (const RoomMainPtr& room : *incomingPublic) room->memberSetupCompletion();
  for (const RoomMainPtr& room : *incomingPersonal) room->memberSetupCompletion();
  publicRooms = std::move(incomingPublic);
  personalRooms = std::move(incomingPersonal);
}

void RoomMainStructure::clear() {
  publicRooms->clear();
  personalRooms->clear();
}

void RoomMainStructure::combine(const RoomMainStructure& other) {
  // Snapshots of the fetched lists (implicitly shared, no copy of the
  // rooms): other may share a list with this structure, which the passes
  // change while they go.
  const QList<RoomMainPtr> fetchedPublic =
      other.publicRooms ? other.publicRooms->rooms() : QList<RoomMainPtr>{};
  const QList<RoomMainPtr> fetchedPersonal =
      other.personalRooms ? other.personalRooms->rooms() : QList<RoomMainPtr>{};
  mergeInto(*publicRooms, *personalRooms, fetchedPublic);
  mergeInto(*personalRooms, *publicRooms, fetchedPersonal);
  removeMoved(*personalRooms, fetchedPublic);
  removeMoved(*publicRooms, fetchedPersonal);
}

RoomMainPtr RoomMainStructure::findRoom(const QString& roomCode) const {
  if (RoomMainPtr r = publicRooms->find(roomCode)) return r;
  return personalRooms->find(roomCode);
}

// --- the app state's structure ---

namespace tixo::models::model_hooks {

namespace {

RoomStructureFn& structureHook() {
  static RoomStructureFn fn;
  return fn;
}

}  // namespace

void setRoomStructure(RoomStructureFn fn) { structureHook() = std::move(fn); }

RoomMainStructure& roomStructure() {
  if (const auto& fn = structureHook()) return fn();
  static RoomMainStructure processStructure;
  return processStructure;
}

QStringList unsetRoomStructureHooks() {
  QStringList names;
  tixo::hook_table::noteUnset(names, structureHook(), "roomStructure");
  return names;
}

}  // namespace tixo::models::model_hooks
