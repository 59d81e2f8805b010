#pragma once
// VekoListCardModel: the check states of the checkable list cards of one
// picker, keyed by card key (the pickers use group code, "_" and user code).
// Listeners hear changed() after each update; initCheckState is silent.

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// The kind of a list card.
enum class VekoListCardType {
  groupitem,      // a group in the group list
  chatitem,       // a room with fewer than three members
  multichatitem,  // a room with three or more members
  useritem,       // a member
  selectitem,     // a checkable member or room in a picker
};

namespace tixo::models::model_veko_list_card_model {
// "VekoListCardType." followed by the value name.
QString toString(VekoListCardType type);
}  // namespace tixo::models::model_veko_list_card_model

class VekoListCardModel : public QObject {
  Q_OBJECT
 public:
  // Key and state pairs in order; a null state leaves its key as it was.
  using StateBatch = std::vector<std::pair<QString, std::optional<bool>>>;

  explicit VekoListCardModel(QObject* parent = nullptr);

  // Sets the key's state to false without notifying.
  void initCheckState(const QString& key);
  // Sets the key's state and notifies.
  void updateCheckState(const QString& key, bool state);
  // Sets each key whose state is not null, in order, then notifies once.
  void updateCheckStateBatch(const StateBatch& states);
  // Pairs the lists position by position (a repeated key takes its last
  // value) and applies them as one batch. Throws std::invalid_argument and
  // changes nothing when the lengths differ.
  void updateCheckStatesByKeysAndValues(const QStringList& keys, const QList<bool>& values);
  // False for a key that has no state.
  bool getCheckState(const QString& key) const;

  const QHash<QString, bool>& checkStates() const { return checkStates_; }

 Q_SIGNALS:
  void changed();

 private:
  QHash<QString, bool> checkStates_;
};
