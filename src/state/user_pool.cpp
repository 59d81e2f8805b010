/*
 * Keeps the user records in an ordered list and, beside it, a hash index from each (group code,
 * user code) pair to list positions. Appending extends the index, while removing a record or
 * replacing it with one of another pair rebuilds it, because the index holds plain offsets. The
 * look-ups share positionsOf, which checks what it finds against the records themselves.
 */
#include "state/user_pool.h"

#include <utility>

namespace {

bool hasCodes(const UserPtr& user, const QString& groupcode, const QString& usercode) {
  return user && user->groupCode == groupcode && user->userCode == usercode;
}

const QString& liveMark() {
  static const QString n = QStringLiteral("N");
  return n;
}

}  // namespace

// Positions must arrive in ascending order: the first one added becomes the pair's answer, so with
// entries at 2 and 7 find gives the record at 2.
void UserPool::indexAt(qsizetype pos) const {
  const UserPtr& u = list_.at(pos);
  index_[Pair{u->groupCode, u->userCode}].add(pos);
}

void UserPool::append(UserPtr user) {
  if (!user) return;
  list_.append(std::move(user));
  indexAt(list_.size() - 1);
}

void UserPool::replaceAt(qsizetype i, UserPtr user) {
  if (!user || i < 0 || i >= list_.size()) return;
  const UserPtr& old = list_.at(i);
  // Compared before the assignment below, since old refers to the very slot that is overwritten.
  const bool samePair = old->groupCode == user->groupCode && old->userCode == user->userCode;
  list_[i] = std::move(user);
  if (!samePair) reindex();
}

void UserPool::removeAt(qsizetype i) {
  if (i < 0 || i >= list_.size()) return;
  list_.removeAt(i);
  reindex();  // every later position moved
}

void UserPool::clear() {
  list_.clear();
  index_.clear();
}

void UserPool::assign(QList<UserPtr> users) {
  list_.clear();
  for (UserPtr& u : users) {
    // Nulls are dropped because indexAt dereferences every entry.
    if (u) list_.append(std::move(u));
  }
  reindex();
}

void UserPool::reindex() const {
  index_.clear();
  index_.reserve(std::size_t(list_.size()));
  for (qsizetype i = 0; i < list_.size(); ++i) indexAt(i);
}

// The answer points into index_ and holds only until the index is next cleared or rebuilt. The
// second pass looks again after a rebuild, where the pair may turn out to be gone.
const UserPool::Positions* UserPool::positionsOf(const QString& groupcode, const QString& usercode) const {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto it = index_.find(PairView{groupcode, usercode});
    if (it == index_.end()) return nullptr;
    const Positions& positions = it->second;
    bool fresh = positions.count() > 0;
    for (qsizetype i = 0; i < positions.count() && fresh; ++i) {
      const qsizetype pos = positions.at(i);
      fresh = pos < list_.size() && hasCodes(list_.at(pos), groupcode, usercode);
    }
    if (fresh) return &positions;
    reindex();  // a record's codes changed in place
  }
  return nullptr;
}

UserPtr UserPool::find(const QString& groupcode, const QString& usercode) const {
  const Positions* positions = positionsOf(groupcode, usercode);
  return positions ? list_.at(positions->first) : nullptr;
}

qsizetype UserPool::indexOf(const QString& groupcode, const QString& usercode) const {
  const Positions* positions = positionsOf(groupcode, usercode);
  return positions ? positions->first : -1;
}

UserPtr UserPool::pick(const QString& groupcode, const QString& usercode, bool withretired) const {
  const Positions* positions = positionsOf(groupcode, usercode);
  if (!positions) return nullptr;
  for (qsizetype i = 0; i < positions->count(); ++i) {
    const UserPtr& u = list_.at(positions->at(i));
    if (withretired || u->del_yn == liveMark()) return u;
  }
  return nullptr;
}
