/*
 * Keeps chat entries in order, with first_ mapping each room code to its first position. Appends
 * extend the map, removals rebuild it, and indexOf() checks each hit against the list. reindex()
 * alone leaves revision_ unchanged, since the entries stay the same.
 */
#include "state/chat_data_list.h"

#include <utility>

void ChatDataList::append(VekoChatDataPtr chatData) {
  if (!chatData) return;
  const QString code = roomCodeOf(*chatData);
  if (!first_.contains(code)) first_.insert(code, list_.size());  // an earlier entry of the code stays first
  list_.append(std::move(chatData));
  ++revision_;
}

void ChatDataList::replaceAt(qsizetype i, VekoChatDataPtr chatData) {
  if (!chatData || i < 0 || i >= list_.size()) return;
  // Compared before the move below, which overwrites the old entry and empties chatData.
  const bool sameCode = roomCodeOf(*list_.at(i)) == roomCodeOf(*chatData);
  list_[i] = std::move(chatData);
  if (!sameCode) reindex();
  ++revision_;
}

void ChatDataList::removeAt(qsizetype i) {
  if (i < 0 || i >= list_.size()) return;
  list_.removeAt(i);
  reindex();  // every later position moved
  ++revision_;
}

qsizetype ChatDataList::removeIf(const std::function<bool(const VekoChatDataPtr&)>& drop) {
  const qsizetype removed = list_.removeIf(drop);
  if (removed > 0) {
    reindex();
    ++revision_;
  }
  return removed;
}

void ChatDataList::clear() {
  list_.clear();
  first_.clear();
  ++revision_;
}

void ChatDataList::assign(QList<VekoChatDataPtr> entries) {
  list_.clear();
  for (VekoChatDataPtr& e : entries) {
    // Nulls must stay out: reindex() dereferences every entry.
    if (e) list_.append(std::move(e));
  }
  reindex();
  ++revision_;
}

void ChatDataList::reindex() const {
  first_.clear();
  first_.reserve(list_.size());
  for (qsizetype i = 0; i < list_.size(); ++i) {
    const QString code = roomCodeOf(*list_.at(i));
    if (!first_.contains(code)) first_.insert(code, i);
  }
}

qsizetype ChatDataList::indexOf(const QString& roomCode) const {
  // The second pass follows a rebuild. If the entry filed under A now holds room B, looking up A
  // finds a mismatch, reindexes, then returns -1. A code missing from first_ returns -1 without a
  // rebuild.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto it = first_.constFind(roomCode);
    if (it == first_.cend()) return -1;
    const qsizetype pos = it.value();
    if (pos < list_.size() && roomCodeOf(*list_.at(pos)) == roomCode) return pos;
    reindex();  // an entry's room was replaced in place
  }
  return -1;
}

VekoChatDataPtr ChatDataList::find(const QString& roomCode) const {
  const qsizetype pos = indexOf(roomCode);
  return pos < 0 ? nullptr : list_.at(pos);
}
