// The secure store: the in-memory double's contract, and the keychain
// implementation on a machine without a keyring service.

#include "platform/secure_store.h"
#include "foundation/debug_channels.h"
#include "support/wait.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace {

using tixo::platform::SecretRead;
using tixo::platform::SecureStore;
using tixo::platform::SecureStoreStatus;

// Checks that the secure store reports its outcomes as statuses, first with the in-memory double
// and then with the store in use when none is installed. Both tests reach it through
// secureStore(), so setSecureStore() has to run first. The store's calls are coroutines: await()
// starts one, waits until its result has been stored and hands it back, or an empty optional if
// the wait gives up.
template <typename T>
std::optional<T> await(QCoro::Task<T> task) {
  // Shared with the coroutine, so a task that ends after the wait has given up still writes to
  // live memory.
  auto out = std::make_shared<std::optional<T>>();
  // Both values are parameters because the coroutine frame keeps those; captures would die with
  // the temporary lambda at the end of this statement.
  [[maybe_unused]] auto running = [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> o) -> QCoro::Task<> {
    T value = co_await t;
    *o = std::move(value);
  }(std::move(task), out);
  tixo::test::waitUntil([&] { return out->has_value(); });
  return *out;
}

TEST(SecureStoreTest, MemoryDoubleKeepsReplacesAndRemoves) {
  tixo::platform::MemorySecureStore store;
  tixo::platform::setSecureStore(&store);
  SecureStore& s = tixo::platform::secureStore();
  EXPECT_EQ(await(s.read(QStringLiteral("k")))->status, SecureStoreStatus::notFound);
  EXPECT_EQ(await(s.write(QStringLiteral("k"), QStringLiteral("one"))), SecureStoreStatus::ok);
  EXPECT_EQ(await(s.write(QStringLiteral("k"), QStringLiteral("two"))), SecureStoreStatus::ok);
  const std::optional<SecretRead> read = await(s.read(QStringLiteral("k")));
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->found());
  EXPECT_EQ(read->secret, QStringLiteral("two"));
  EXPECT_EQ(await(s.remove(QStringLiteral("k"))), SecureStoreStatus::ok);
  EXPECT_EQ(await(s.remove(QStringLiteral("k"))), SecureStoreStatus::notFound);

  store.makeUnavailable();
  EXPECT_EQ(await(s.write(QStringLiteral("k"), QStringLiteral("x"))), SecureStoreStatus::unavailable);
  EXPECT_EQ(await(s.read(QStringLiteral("k")))->status, SecureStoreStatus::unavailable);
  // The key was removed above, and the refused write of "x" must not have left an entry.
  EXPECT_TRUE(store.entries().isEmpty());
  // The store is a local, so the installed pointer is dropped before it goes out of scope.
  tixo::platform::setSecureStore(nullptr);
}

TEST(SecureStoreTest, KeychainWithoutKeyringAnswersInsteadOfCrashing) {
  // No session bus: no keychain backend can be reached.
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  qunsetenv("XDG_RUNTIME_DIR");
  DEBUGFLAG = true;
  tixo::platform::setSecureStore(nullptr);
  SecureStore& keychain = tixo::platform::secureStore();
  const std::optional<SecretRead> read = await(keychain.read(QStringLiteral("tixo-test-absent-entry")));
  ASSERT_TRUE(read) << "the read never completed";
  EXPECT_EQ(read->status, SecureStoreStatus::unavailable)
      << tixo::platform::secureStoreStatusName(read->status).toStdString();
  EXPECT_TRUE(read->secret.isEmpty());
  EXPECT_EQ(await(keychain.write(QStringLiteral("tixo-test-entry"), QStringLiteral("s3cret"))),
            SecureStoreStatus::unavailable);
  // The failure line names the operation, never the secret.
  for (const QString& line : debugReportsNotifier().lines())
    EXPECT_FALSE(line.contains(QStringLiteral("s3cret")));
}

}  // namespace
