#pragma once
// ChatDataList: an ordered list of shared chat data (one entry per room) with
// an index by room code beside the order, so that filing a message into its
// room (100k cached messages at start-up) never walks the list.
//
// The key of an entry is the code of the room it holds when it enters the
// list. Change the list only through these operations so that the index
// follows; an entry whose room is replaced by a room of another code while
// listed must be followed by reindex(). revision() counts the changes, so that
// lists derived from this one can tell when they must be rebuilt.

#include "models/model_veko_chat_data.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class ChatDataList {
 public:
  using const_iterator = QList<VekoChatDataPtr>::const_iterator;

  // The code an entry is filed under: its held room's code.
  static QString roomCodeOf(const VekoChatData& chatData) { return chatData.storedRoomInfo()->roomCode; }

  const QList<VekoChatDataPtr>& list() const { return list_; }
  qsizetype size() const { return list_.size(); }
  bool isEmpty() const { return list_.isEmpty(); }
  const VekoChatDataPtr& at(qsizetype i) const { return list_.at(i); }
  const_iterator begin() const { return list_.cbegin(); }
  const_iterator end() const { return list_.cend(); }

  // A null entry is ignored.
  void append(VekoChatDataPtr chatData);
  // Puts the entry at position i (ignored when out of range or null).
  void replaceAt(qsizetype i, VekoChatDataPtr chatData);
  void removeAt(qsizetype i);
  // Removes every entry for which drop answers true, keeping the order;
  // answers how many went.
  qsizetype removeIf(const std::function<bool(const VekoChatDataPtr&)>& drop);
  void clear();
  void assign(QList<VekoChatDataPtr> entries);

  // The first entry of that room code, or null.
  VekoChatDataPtr find(const QString& roomCode) const;
  // Its position, -1 when none.
  qsizetype indexOf(const QString& roomCode) const;

  void reindex() const;
  quint64 revision() const { return revision_; }

 private:
  QList<VekoChatDataPtr> list_;
  mutable QHash<QString, qsizetype> first_;  // room code -> position of its first entry
  quint64 revision_ = 0;
};
