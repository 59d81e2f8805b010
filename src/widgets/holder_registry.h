#pragma once
// The state holders a window's screens look up by type.
//
// The shell registers the start-up holders in their fixed order
// (shell/startup_holders.h). A registration either names a creator,
// which runs once, at the first look-up of its type, or hands over an
// instance that already exists. Holders the registry creates anew live as
// long as the registry; process-wide instances are never owned by it.
//
// Each window is its own process, so the registry is one per process
// (windowHolders()). Everything runs on the UI thread.
//
//   auto* auth = tixo::shell::lookupHolder<VekoAuthProvider>();   // null if not registered
//   auto& badges = tixo::shell::holder<Badgeprovider>();          // throws if not registered

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <typeinfo>

namespace tixo::shell {

class HolderRegistry {
 public:
  HolderRegistry();
  ~HolderRegistry();
  HolderRegistry(const HolderRegistry&) = delete;
  HolderRegistry& operator=(const HolderRegistry&) = delete;

  // A creator of a holder the registry keeps (made with the registry's
  // owner as its parent, so it is deleted with the registry).
  template <typename T>
  void addNewInstance(const QString& name, std::function<T*(QObject* owner)> creator) {
    add(name, std::type_index(typeid(T)),
        [creator = std::move(creator)](QObject* owner) -> QObject* { return creator(owner); });
  }
  // A creator that answers a process-wide instance (not owned).
  template <typename T>
  void addSharedInstance(const QString& name, std::function<T&()> creator) {
    add(name, std::type_index(typeid(T)),
        [creator = std::move(creator)](QObject*) -> QObject* { return &creator(); });
  }
  // An instance that exists already (not owned).
  template <typename T>
  void addExisting(const QString& name, T& instance) {
    addResolved(name, std::type_index(typeid(T)), &instance);
  }

  // The holder of that type, running its creator at the first look-up;
  // null when the type is not registered.
  template <typename T>
  T* find() {
    return static_cast<T*>(resolve(std::type_index(typeid(T))));
  }
  template <typename T>
  bool contains() const {
    return indexOf(std::type_index(typeid(T))) >= 0;
  }

  // The registered names in registration order.
  QStringList names() const;
  qsizetype size() const { return entries_.size(); }
  // Whether the holder of that name exists (created, or handed over).
  bool isCreated(const QString& name) const;
  // How many times the creator of that name ran (0 or 1).
  int creatorRuns(const QString& name) const;
  // Forgets every registration and deletes the holders it made.
  void clear();

 private:
  struct Entry {
    QString name;
    std::type_index type;
    std::function<QObject*(QObject* owner)> create;
    QPointer<QObject> instance;
    bool resolved = false;
    int runs = 0;
  };
  void add(const QString& name, std::type_index type, std::function<QObject*(QObject*)> create);
  void addResolved(const QString& name, std::type_index type, QObject* instance);
  QObject* resolve(std::type_index type);
  qsizetype indexOf(std::type_index type) const;

  QList<Entry> entries_;
  std::unique_ptr<QObject> owner_;
};

// The window's registry.
HolderRegistry& windowHolders();

template <typename T>
T* lookupHolder() {
  return windowHolders().find<T>();
}

template <typename T>
T& holder() {
  T* found = lookupHolder<T>();
  if (!found) throw std::logic_error(std::string("state holder not registered: ") + typeid(T).name());
  return *found;
}

}  // namespace tixo::shell
