#pragma once
// UserPool: the members of every group of the logged-in user, in pool order,
// with an index by the pair (groupcode, usercode) beside the order so that
// look-ups (a few per shown message at start-up) never walk the list.
//
// The pool normally holds one entry per pair; when a merge appended a second
// one, look-ups answer the first that qualifies, as a walk in pool order
// would. Change the pool only through these operations so that the index
// follows; a pooled record whose group or user code is changed in place must
// be followed by reindex() (a stale entry found by a look-up is detected and
// the index rebuilt, but a record moved to a new pair is not found before).

#include "models/model_user.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <unordered_map>

class UserPool {
 public:
  using const_iterator = QList<UserPtr>::const_iterator;

  // "groupcode/usercode": the pool's key, also the key column of the local
  // user-pool table.
  static QString key(const QString& groupcode, const QString& usercode) {
    return groupcode + QLatin1Char('/') + usercode;
  }

  const QList<UserPtr>& list() const { return list_; }
  qsizetype size() const { return list_.size(); }
  bool isEmpty() const { return list_.isEmpty(); }
  const UserPtr& at(qsizetype i) const { return list_.at(i); }
  const_iterator begin() const { return list_.cbegin(); }
  const_iterator end() const { return list_.cend(); }

  // A null record is ignored.
  void append(UserPtr user);
  // Puts user at position i (ignored when i is out of range or user is null).
  void replaceAt(qsizetype i, UserPtr user);
  void removeAt(qsizetype i);
  void clear();
  // Replaces the whole pool.
  void assign(QList<UserPtr> users);

  // The first entry of the pair whatever its state, or null.
  UserPtr find(const QString& groupcode, const QString& usercode) const;
  // Position of that entry, -1 when none.
  qsizetype indexOf(const QString& groupcode, const QString& usercode) const;
  // The first entry of the pair whose del_yn is exactly "N", or with any
  // del_yn when withretired; null when none.
  UserPtr pick(const QString& groupcode, const QString& usercode, bool withretired) const;

  // Rebuilds the index from the records' current codes.
  void reindex() const;

 private:
  // The index is keyed by the two codes themselves: a look-up builds no
  // "groupcode/usercode" text.
  struct Pair {
    QString group;
    QString user;
  };
  struct PairView {
    QStringView group;
    QStringView user;
  };
  struct PairHash {
    using is_transparent = void;
    std::size_t operator()(const Pair& p) const {
      return qHashMulti(0, QStringView(p.group), QStringView(p.user));
    }
    std::size_t operator()(const PairView& p) const { return qHashMulti(0, p.group, p.user); }
  };
  struct PairEqual {
    using is_transparent = void;
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
      return QStringView(a.group) == QStringView(b.group) && QStringView(a.user) == QStringView(b.user);
    }
  };
  // A pair's positions in pool order: nearly always one, kept without an
  // allocation of its own.
  struct Positions {
    qsizetype first = -1;
    QList<qsizetype> more;
    qsizetype count() const { return first < 0 ? 0 : 1 + more.size(); }
    qsizetype at(qsizetype i) const { return i == 0 ? first : more.at(i - 1); }
    void add(qsizetype pos) {
      if (first < 0) {
        first = pos;
      } else {
        more.append(pos);
      }
    }
  };

  // Positions of the pair's entries; null when there is none. A stale entry
  // (a record's codes changed in place) rebuilds the index once.
  const Positions* positionsOf(const QString& groupcode, const QString& usercode) const;
  void indexAt(qsizetype pos) const;

  QList<UserPtr> list_;
  mutable std::unordered_map<Pair, Positions, PairHash, PairEqual> index_;
};
