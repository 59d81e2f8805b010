#pragma once
// Shared by the QR login tests: aiming the client at a loopback server, the
// doubles of the login completion and the keychain, and running a client
// coroutine to its end.

#include "accounts/qr_login_hooks.h"
#include "foundation/settings.h"
#include "models/model_user.h"
#include "support/wait.h"
#include "support/work_in_flight.h"

#include <QHash>
#include <QList>
#include <QString>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace qr_test {

using namespace std::chrono_literals;

inline void pointApiAt(quint16 port) {
  qputenv("TIXO_API_HOST", "127.0.0.1");
  qputenv("TIXO_API_PORT", QByteArray::number(port));
  qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
  tixo::settings().reload();
}

// What the doubles saw: the users handed to the login completion and the
// keychain's entries by user code.
struct Recorded {
  QList<UserPtr> logins;
  QHash<QString, QString> keychain;
};
inline Recorded& recorded() {
  static Recorded r;
  return r;
}

inline void installDoubles() {
  recorded() = {};
  tixo::accounts::qr_login_hooks::setLoginProcessing([](UserPtr user) -> QCoro::Task<> {
    recorded().logins.append(user);
    co_return;
  });
  tixo::accounts::qr_login_hooks::setStoreCredential(
      [](QString usercode, QString credential) -> QCoro::Task<bool> {
        recorded().keychain.insert(usercode, credential);
        co_return true;
      });
  tixo::accounts::qr_login_hooks::setReadCredential(
      [](QString usercode) -> QCoro::Task<QString> { co_return recorded().keychain.value(usercode); });
}

inline void removeDoubles() {
  tixo::accounts::qr_login_hooks::setLoginProcessing({});
  tixo::accounts::qr_login_hooks::setStoreCredential({});
  tixo::accounts::qr_login_hooks::setReadCredential({});
}

template <typename T>
QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out) {
  T value = co_await task;
  *out = std::move(value);
}

// Runs a client task to its end in real time (loopback I/O).
template <typename T>
T run(QCoro::Task<T> task) {
  auto out = std::make_shared<std::optional<T>>();
  [[maybe_unused]] auto running = collect(std::move(task), out);
  EXPECT_TRUE(tixo::test::waitUntil([&] { return out->has_value(); }, tixo::test::kWaitBound));
  return out->has_value() ? std::move(**out) : T{};
}

}  // namespace qr_test
