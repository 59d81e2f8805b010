#pragma once
// The ordered lists behind the two box pools, with an index beside the
// order: look-ups by key (the first entry of a key counts) and by box code
// (every entry of a box, in pool order) do not scan the list.
//
// The index is rebuilt lazily after an operation that moves or removes
// entries (a sort, a removal, a replacement); an append keeps it current.
// Readers get the list itself (const); only the operations here change it.

#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"

#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>

namespace tixo::box::model::model_box_pool {

// The key of a pooled box: its box code.
inline QString keyOf(const BoxMain& box) { return box.boxCode; }
// The key of a pooled answer: its box code and its answer code together.
inline QString keyOf(const BoxUserResponse& r) { return r.boxCode + QChar(0x1f) + r.resCode; }
inline QString answerKey(const QString& boxCode, const QString& resCode) {
  return boxCode + QChar(0x1f) + resCode;
}

template <typename T>
class KeyedPool {
 public:
  using Ptr = std::shared_ptr<T>;

  const QList<Ptr>& list() const { return items_; }
  qsizetype size() const { return items_.size(); }
  bool isEmpty() const { return items_.isEmpty(); }

  // The first entry with that key, or null.
  Ptr find(const QString& key) const {
    refresh();
    const auto it = first_.constFind(key);
    return it == first_.cend() ? Ptr() : items_.at(*it);
  }
  // The positions of the entries of that box, in pool order.
  QList<qsizetype> positionsOfBox(const QString& boxCode) const {
    refresh();
    return byBox_.value(boxCode);
  }
  QList<Ptr> entriesOfBox(const QString& boxCode) const {
    QList<Ptr> out;
    for (qsizetype i : positionsOfBox(boxCode)) out << items_.at(i);
    return out;
  }

  void append(Ptr item) {
    if (!item) return;
    refresh();
    const qsizetype at = items_.size();
    items_.append(std::move(item));
    const T& added = *items_.last();
    if (!first_.contains(keyOf(added))) first_.insert(keyOf(added), at);
    byBox_[added.boxCode].append(at);
  }
  // Removes the entries the predicate picks; true when any was removed.
  bool removeIf(const std::function<bool(const T&)>& pick) {
    const qsizetype removed = items_.removeIf([&](const Ptr& p) { return !p || pick(*p); });
    if (removed > 0) dirty_ = true;
    return removed > 0;
  }
  bool remove(const Ptr& item) {
    const bool removed = items_.removeOne(item);
    if (removed) dirty_ = true;
    return removed;
  }
  void replaceAll(QList<Ptr> items) {
    items.removeIf([](const Ptr& p) { return !p; });
    items_ = std::move(items);
    dirty_ = true;
  }
  void clear() { replaceAll({}); }
  // Newest modification date first; equal dates keep their order.
  void sortNewestFirst() {
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Ptr& a, const Ptr& b) { return a->modifyDate.isAfter(b->modifyDate); });
    dirty_ = true;
  }

 private:
  void refresh() const {
    if (!dirty_) return;
    first_.clear();
    byBox_.clear();
    for (qsizetype i = 0; i < items_.size(); ++i) {
      const T& item = *items_.at(i);
      if (!first_.contains(keyOf(item))) first_.insert(keyOf(item), i);
      byBox_[item.boxCode].append(i);
    }
    dirty_ = false;
  }

  QList<Ptr> items_;
  mutable QHash<QString, qsizetype> first_;
  mutable QHash<QString, QList<qsizetype>> byBox_;
  mutable bool dirty_ = false;
};

}  // namespace tixo::box::model::model_box_pool
