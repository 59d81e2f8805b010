#pragma once
// Secrets of this client (login credentials, service keys) in the operating
// system's keychain. Nothing secret ever goes to the preferences, the local
// database or a log line; callers keep only the entry's name elsewhere.
//
// The desktop store talks to the keychain through qtkeychain, whose jobs run
// asynchronously: no call blocks the UI thread. Machines without a keyring
// service (CI, bare sessions) answer "unavailable"; that is an ordinary
// result, never a crash or an exception. MemorySecureStore is the double the
// tests install with setSecureStore (it keeps the entries in memory only).
//
// Every call is made on the UI thread; the tasks complete there.

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

namespace tixo::platform {

enum class SecureStoreStatus {
  ok,           // done (a read found the entry)
  notFound,     // a read or remove found no entry of that name
  unavailable,  // no keyring service answers on this machine
  error,        // the keyring refused or failed otherwise
};

// The answer of a read: the secret only when status is ok.
struct SecretRead {
  SecureStoreStatus status = SecureStoreStatus::notFound;
  QString secret;
  bool found() const { return status == SecureStoreStatus::ok; }
};

class SecureStore {
 public:
  virtual ~SecureStore() = default;
  // Stores (or replaces) the secret under key.
  virtual QCoro::Task<SecureStoreStatus> write(QString key, QString secret) = 0;
  virtual QCoro::Task<SecretRead> read(QString key) = 0;
  // Removing an absent entry answers notFound.
  virtual QCoro::Task<SecureStoreStatus> remove(QString key) = 0;
};

// The store of this platform (the keychain by default).
SecureStore& secureStore();
// Replaces it (tests); nullptr restores the platform's. The caller keeps
// ownership.
void setSecureStore(SecureStore* store);

// The service name under which the keychain files this client's entries.
inline constexpr char kSecureStoreService[] = "tixo";

// Short names for log lines: never the secret, only what happened.
QString secureStoreStatusName(SecureStoreStatus status);

// In-memory double. makeUnavailable() plays a machine without a keyring.
class MemorySecureStore final : public SecureStore {
 public:
  QCoro::Task<SecureStoreStatus> write(QString key, QString secret) override;
  QCoro::Task<SecretRead> read(QString key) override;
  QCoro::Task<SecureStoreStatus> remove(QString key) override;

  void makeUnavailable(bool unavailable = true) { unavailable_ = unavailable; }
  const QHash<QString, QString>& entries() const { return entries_; }

 private:
  QHash<QString, QString> entries_;
  bool unavailable_ = false;
};

}  // namespace tixo::platform
