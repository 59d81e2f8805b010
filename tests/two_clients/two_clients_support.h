#pragma once
// Two real clients against one localservice with its demonstration data:
// the service with both its API and its socket relay on free loopback
// ports, and the steps that make this process a signed-in client the way
// the start-up does (holder installed, pool hooks, the member record as
// userinfo, groups, rooms and chat data loaded from the service).

#include "foundation/json.h"
#include "models/model_user.h"
#include "support/wait.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class GroupMain;
using GroupMainPtr = std::shared_ptr<GroupMain>;
class VekoChatData;
using VekoChatDataPtr = std::shared_ptr<VekoChatData>;

namespace two_clients {

using namespace std::chrono_literals;

// How long one client step (a request, a sync) may take before the test
// gives up: the suite's default bound (the loopback service answers in
// milliseconds, a loaded machine only makes it slower).
inline constexpr std::chrono::milliseconds kStepBound = tixo::test::kWaitBound;

// localservice --demo with its API and socket relay on free ports; killed
// when it goes out of scope.
class DemoService {
 public:
  explicit DemoService(const QString& dataDir);
  ~DemoService();
  DemoService(const DemoService&) = delete;
  DemoService& operator=(const DemoService&) = delete;

  bool started() const { return apiPort_ != 0 && socketPort_ != 0; }
  quint16 apiPort() const { return apiPort_; }
  quint16 socketPort() const { return socketPort_; }
  // What the service printed so far, for failure messages.
  std::string diagnostics();

 private:
  QProcess process_;
  QByteArray output_;
  quint16 apiPort_ = 0;
  quint16 socketPort_ = 0;
};

// Runs a client task to its end on the real event loop within kStepBound.
// Nothing when it threw (the error lands in *error) or did not end in time.
template <typename T>
struct StepOutcome {
  std::optional<T> value;
  std::string error;
};
template <typename T>
QCoro::Task<> collectStep(QCoro::Task<T> task, std::shared_ptr<StepOutcome<T>> out) {
  try {
    T value = co_await task;
    out->value = std::move(value);
  } catch (const std::exception& e) {
    out->error = e.what();
  } catch (...) {
    out->error = "unknown exception";
  }
}
bool waitForStep(const std::function<bool()>& done);
template <typename T>
std::optional<T> runStep(QCoro::Task<T> task, std::string* error) {
  auto out = std::make_shared<StepOutcome<T>>();
  [[maybe_unused]] auto running = collectStep(std::move(task), out);
  if (!waitForStep([&] { return out->value.has_value() || !out->error.empty(); })) {
    *error = "the step did not end in time";
    return std::nullopt;
  }
  *error = out->error;
  return std::move(out->value);
}
std::optional<bool> runStep(QCoro::Task<> task, std::string* error);

// Aims this process's API clients and socket at the service.
void pointClientAt(const DemoService& service);
void pointClientAt(quint16 apiPort, quint16 socketPort);

// The demo school's members as the service lists them, and the one whose
// display name is `name` (null when absent).
UserPtr memberNamed(const QList<UserPtr>& members, const QString& name);

// The first step of a sign-in: the holder installed and the account
// record (group "0") as the signed-in user, so that the member requests go
// out in its name.
void signInAccount(UserPtr account);

// Makes `member` (a member record of `school`) this process's signed-in
// user the way the start-up leaves it: holder installed, pool hooks
// installed, userinfo the member, accountUser its account record (group
// "0"), the user's groups held, then the room structure and chat data
// loaded from the service. Answers an empty text, or what went wrong.
QString signInAndLoad(UserPtr member, UserPtr account, const QList<GroupMainPtr>& groups);

// A member signed in against the demo school: the account record, the
// member record of the school, the user's groups and the school's members.
struct SignedIn {
  UserPtr account;
  UserPtr member;
  QList<GroupMainPtr> groups;
  QList<UserPtr> members;
};

// Signs the member of that code in the way a second client does that has
// no account of its own (its account record is its code in group "0"):
// a login credential of the member minted into the state of the service
// whose data folder is `serviceData` (no password to sign in with), the
// school's members, the user's groups, then signInAndLoad. Answers an
// empty text, or what went wrong; `why` names the requests in the log.
QString signInByCode(const QString& serviceData, const QString& school, const QString& userCode,
                     const QString& why, SignedIn* out);

// Logs in with e-mail and password (the account's login credential with
// it, as the e-mail sign-in asks for it), signs the account in, and reads its
// groups and the first group's members with its own member record
// (loading nothing yet: the caller runs signInAndLoad when it is ready).
// Answers an empty text, or what went wrong.
QString logInByEmail(const QString& email, const QString& password, const QString& why, SignedIn* out);

// The held chat data of the room with that code (null when not held).
VekoChatDataPtr chatDataOf(const QString& roomcode);

}  // namespace two_clients
