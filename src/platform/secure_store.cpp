#include "platform/secure_store.h"

#include "foundation/debug_channels.h"

#include <QFileInfo>

#include <qt6keychain/keychain.h>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace tixo::platform {

namespace {

// qtkeychain's names of what went wrong, reduced to what callers act on. A
// missing backend (no Secret Service, no KWallet, no session bus) is the
// ordinary state of CI machines and bare sessions: "unavailable".
SecureStoreStatus statusOf(QKeychain::Error error, const QString& errorString) {
  switch (error) {
    case QKeychain::NoError:
      return SecureStoreStatus::ok;
    case QKeychain::EntryNotFound:
      return SecureStoreStatus::notFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
      return SecureStoreStatus::unavailable;
    case QKeychain::OtherError:
      // Without a session bus the Linux backends report a generic error
      // whose text names D-Bus; nothing could answer there either.
      if (errorString.contains(QStringLiteral("D-Bus"), Qt::CaseInsensitive) ||
          errorString.contains(QStringLiteral("DBus"), Qt::CaseInsensitive) ||
          errorString.contains(QStringLiteral("org.freedesktop.secrets"), Qt::CaseInsensitive)) {
        return SecureStoreStatus::unavailable;
      }
      return SecureStoreStatus::error;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
      return SecureStoreStatus::error;
  }
  return SecureStoreStatus::error;
}

struct JobDeleter {
  void operator()(QKeychain::Job* job) const {
    if (job) job->deleteLater();
  }
};
// On Linux every keychain backend (Secret Service, KWallet) sits behind the
// session bus. Without a bus address, and no bus socket where systemd puts
// it, nothing can answer: the store says so at once instead of letting the
// backend try to autolaunch a bus (which can hang or fail obscurely).
bool keyringReachable() {
#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
  const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return !runtimeDir.isEmpty() && QFileInfo::exists(runtimeDir + QStringLiteral("/bus"));
#else
  return true;
#endif
}

template <typename J>
using JobPtr = std::unique_ptr<J, JobDeleter>;

// Runs a prepared job to its end without blocking the event loop. The log
// line names the operation and the outcome only: never the key's secret.
QCoro::Task<SecureStoreStatus> runJob(QKeychain::Job* job, const char* what) {
  if (!keyringReachable()) {
    tixoDebugPrint(QStringLiteral("secure store: ") + QString::fromLatin1(what) +
                   QStringLiteral(" unavailable (no session bus)"));
    co_return SecureStoreStatus::unavailable;
  }
  job->setAutoDelete(false);
  // Never fall back to a plain file: a secret is in the keychain or nowhere.
  job->setInsecureFallback(false);
  job->start();
  co_await qCoro(job, &QKeychain::Job::finished);
  const SecureStoreStatus status = statusOf(job->error(), job->errorString());
  if (status != SecureStoreStatus::ok && status != SecureStoreStatus::notFound) {
    tixoDebugPrint(QStringLiteral("secure store: ") + QString::fromLatin1(what) + QStringLiteral(" ") +
                   secureStoreStatusName(status) + QStringLiteral(" (") + QString::number(int(job->error())) +
                   QStringLiteral(": ") + job->errorString() + QStringLiteral(")"));
  }
  co_return status;
}

class KeychainSecureStore final : public SecureStore {
 public:
  QCoro::Task<SecureStoreStatus> write(QString key, QString secret) override {
    JobPtr<QKeychain::WritePasswordJob> job(
        new QKeychain::WritePasswordJob(QString::fromLatin1(kSecureStoreService)));
    job->setKey(key);
    job->setTextData(secret);
    auto task = runJob(job.get(), "write");
    const SecureStoreStatus status = co_await task;
    co_return status;
  }

  QCoro::Task<SecretRead> read(QString key) override {
    JobPtr<QKeychain::ReadPasswordJob> job(
        new QKeychain::ReadPasswordJob(QString::fromLatin1(kSecureStoreService)));
    job->setKey(key);
    auto task = runJob(job.get(), "read");
    const SecureStoreStatus status = co_await task;
    SecretRead answer;
    answer.status = status;
    if (status == SecureStoreStatus::ok) answer.secret = job->textData();
    co_return answer;
  }

  QCoro::Task<SecureStoreStatus> remove(QString key) override {
    JobPtr<QKeychain::DeletePasswordJob> job(
        new QKeychain::DeletePasswordJob(QString::fromLatin1(kSecureStoreService)));
    job->setKey(key);
    auto task = runJob(job.get(), "remove");
    const SecureStoreStatus status = co_await task;
    co_return status;
  }
};

SecureStore*& storeOverride() {
  static SecureStore* store = nullptr;
  return store;
}

}  // namespace

SecureStore& secureStore() {
  if (storeOverride()) return *storeOverride();
  static KeychainSecureStore keychain;
  return keychain;
}

void setSecureStore(SecureStore* store) { storeOverride() = store; }

QString secureStoreStatusName(SecureStoreStatus status) {
  switch (status) {
    case SecureStoreStatus::ok:
      return QStringLiteral("ok");
    case SecureStoreStatus::notFound:
      return QStringLiteral("not found");
    case SecureStoreStatus::unavailable:
      return QStringLiteral("unavailable");
    case SecureStoreStatus::error:
      return QStringLiteral("error");
  }
  return QStringLiteral("error");
}

QCoro::Task<SecureStoreStatus> MemorySecureStore::write(QString key, QString secret) {
  if (unavailable_) co_return SecureStoreStatus::unavailable;
  entries_.insert(key, secret);
  co_return SecureStoreStatus::ok;
}

QCoro::Task<SecretRead> MemorySecureStore::read(QString key) {
  SecretRead answer;
  if (unavailable_) {
    answer.status = SecureStoreStatus::unavailable;
    co_return answer;
  }
  const auto it = entries_.constFind(key);
  if (it == entries_.constEnd()) co_return answer;
  answer.status = SecureStoreStatus::ok;
  answer.secret = it.value();
  co_return answer;
}

QCoro::Task<SecureStoreStatus> MemorySecureStore::remove(QString key) {
  if (unavailable_) co_return SecureStoreStatus::unavailable;
  co_return entries_.remove(key) > 0 ? SecureStoreStatus::ok : SecureStoreStatus::notFound;
}

}  // namespace tixo::platform
