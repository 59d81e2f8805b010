/*
 * Keeps a list of entries, one per type, and fills in each holder's pointer at its first look-up.
 * Both ways of registering append to that list, and resolve searches it by type, runs a pending
 * creator with owner_ as the parent and stores the result.
 */
#include "widgets/holder_registry.h"

namespace tixo::shell {

HolderRegistry::HolderRegistry() : owner_(std::make_unique<QObject>()) {}

// Members go in reverse order of declaration: owner_ first, deleting the holders parented to it
// while entries_ still stands.
HolderRegistry::~HolderRegistry() = default;

void HolderRegistry::add(const QString& name, std::type_index type,
                         std::function<QObject*(QObject*)> create) {
  // Only the type must be unique. Two types may share a name, and the look-ups by name then report
  // the first one registered.
  if (indexOf(type) >= 0) throw std::logic_error("state holder registered twice: " + name.toStdString());
  entries_.append(Entry{name, type, std::move(create), {}, false, 0});
}

void HolderRegistry::addResolved(const QString& name, std::type_index type, QObject* instance) {
  if (indexOf(type) >= 0) throw std::logic_error("state holder registered twice: " + name.toStdString());
  entries_.append(Entry{name, type, {}, instance, true, 0});
}

qsizetype HolderRegistry::indexOf(std::type_index type) const {
  for (qsizetype i = 0; i < entries_.size(); ++i) {
    if (entries_[i].type == type) return i;
  }
  return -1;
}

QObject* HolderRegistry::resolve(std::type_index type) {
  const qsizetype i = indexOf(type);
  if (i < 0) return nullptr;
  if (!entries_[i].resolved) {
    // Marked first: a creator that looks its own type up gets null, not a loop.
    entries_[i].resolved = true;
    ++entries_[i].runs;
    // A null result is final: resolved stays true, so the creator is not run again.
    QObject* made = entries_[i].create ? entries_[i].create(owner_.get()) : nullptr;
    // The creator may have registered more holders: index again.
    entries_[indexOf(type)].instance = made;
  }
  return entries_[indexOf(type)].instance.data();
}

QStringList HolderRegistry::names() const {
  QStringList out;
  for (const Entry& e : entries_) out << e.name;
  return out;
}

bool HolderRegistry::isCreated(const QString& name) const {
  for (const Entry& e : entries_) {
    if (e.name == name) return e.resolved && e.instance;
  }
  return false;
}

int HolderRegistry::creatorRuns(const QString& name) const {
  for (const Entry& e : entries_) {
    if (e.name == name) return e.runs;
  }
  return 0;
}

void HolderRegistry::clear() {
  // Emptied before the owner is replaced, so a look-up made while the old holders are being
  // deleted finds no entry.
  entries_.clear();
  owner_ = std::make_unique<QObject>();
}

HolderRegistry& windowHolders() {
  static auto* registry = new HolderRegistry;  // lives as long as the process
  return *registry;
}

}  // namespace tixo::shell
