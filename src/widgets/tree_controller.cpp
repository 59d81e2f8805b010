/*
 * Turns node keys into text and hands out keys, refusing a given key it has seen before.
 */
#include "widgets/tree_controller.h"

#include <stdexcept>

QString TreeNodeKey::text() const {
  if (value.typeId() == QMetaType::QString) return QStringLiteral("[<'%1'>]").arg(value.toString());
  return QStringLiteral("[<%1>]").arg(value.toString());
}

QString TreeNodeKey::id() const {
  // The prefix keeps made 7 ("made:[<7>]") apart from an owner's 7 ("owner:[<7>]"); quotes set the
  // text '7' apart from both.
  return (made ? QStringLiteral("made:") : QStringLiteral("owner:")) + text();
}

TreeNodeKey KeyProvider::key(const std::optional<TreeNodeKey>& given) {
  if (!given) return TreeNodeKey{QVariant(nextKeyValue_++), true};
  if (usedKeys_.contains(given->id())) {
    throw std::invalid_argument("There should not be nodes with the same kays. Duplicate value found: " +
                                given->text().toStdString() + ".");
  }
  usedKeys_.insert(given->id());
  return *given;
}
