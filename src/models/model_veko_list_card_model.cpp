/*
 * Keeps card check states in one hash that the setters write and getCheckState() reads. Parallel
 * key and value lists are first folded into a batch that goes through updateCheckStateBatch(), so
 * many changes raise one signal. changed() carries no key and comes after the writes, so a
 * listener reads the new states back from the model.
 */
#include "models/model_veko_list_card_model.h"

#include "foundation/debug_channels.h"

#include <exception>
#include <stdexcept>

namespace tixo::models::model_veko_list_card_model {

QString toString(VekoListCardType type) {
  switch (type) {
    case VekoListCardType::groupitem:
      return QStringLiteral("VekoListCardType.groupitem");
    case VekoListCardType::chatitem:
      return QStringLiteral("VekoListCardType.chatitem");
    case VekoListCardType::multichatitem:
      return QStringLiteral("VekoListCardType.multichatitem");
    case VekoListCardType::useritem:
      return QStringLiteral("VekoListCardType.useritem");
    case VekoListCardType::selectitem:
      return QStringLiteral("VekoListCardType.selectitem");
  }
  // Reached only by a value that names no enumerator, such as one cast from an integer.
  return QStringLiteral("VekoListCardType.groupitem");
}

}  // namespace tixo::models::model_veko_list_card_model

VekoListCardModel::VekoListCardModel(QObject* parent) : QObject(parent) {}

void VekoListCardModel::initCheckState(const QString& key) {
  try {
    checkStates_.insert(key, false);
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("initCheckState() ") + QString::fromUtf8(e.what()));
  }
}

void VekoListCardModel::updateCheckState(const QString& key, bool state) {
  try {
    checkStates_.insert(key, state);
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("updateCheckState() ") + QString::fromUtf8(e.what()));
  }
  // Emitted even when the key already had this state, so the signal alone does not prove a change.
  Q_EMIT changed();
}

void VekoListCardModel::updateCheckStateBatch(const StateBatch& states) {
  for (const auto& [key, state] : states) {
    if (state.has_value()) checkStates_.insert(key, *state);
  }
  // An empty batch, or one holding only null states, notifies too.
  Q_EMIT changed();
}

void VekoListCardModel::updateCheckStatesByKeysAndValues(const QStringList& keys, const QList<bool>& values) {
  if (keys.size() != values.size()) {
    throw std::invalid_argument("keys와 values의 길이가 같아야 합니다.");
  }
  // One entry per key at its first place, holding its last value.
  StateBatch batch;
  // Maps a key to its place in the batch. The keys a, b, a with true, false, false give (a,
  // false), (b, false).
  QHash<QString, std::size_t> at;
  for (qsizetype i = 0; i < keys.size(); ++i) {
    auto found = at.constFind(keys[i]);
    if (found != at.constEnd()) {
      batch[*found].second = values[i];
    } else {
      at.insert(keys[i], batch.size());
      batch.emplace_back(keys[i], values[i]);
    }
  }
  updateCheckStateBatch(batch);
}

// value() does not insert a missing key, so asking leaves checkStates() as it was.
bool VekoListCardModel::getCheckState(const QString& key) const { return checkStates_.value(key, false); }
