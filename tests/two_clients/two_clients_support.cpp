#include "two_clients_support.h"

#include "api_test_support.h"

#include "api/http_helper.h"
#include "foundation/settings.h"
#include "models/model_group.h"
#include "models/model_veko_chat_data.h"
#include "state/model_room_pool.h"
#include "state/model_room_pool_install.h"
#include "state/socket_hooks.h"
#include "state/veko_interface_provider.h"

#include "support/service_credentials.h"
#include "support/sign_in.h"
#include "support/wait.h"

#include <QRegularExpression>

namespace two_clients {

namespace {

const QString kProgram = QStringLiteral(TIXO_BINARY_DIR "/localservice");
// The service loads its demo data and opens both listeners; a loaded
// machine only makes that slower.
constexpr std::chrono::milliseconds kServiceStartBound = tixo::test::kWaitBound;

quint16 portAfter(const QString& text, const QRegularExpression& line) {
  const auto match = line.match(text);
  return match.hasMatch() ? quint16(match.captured(1).toUInt()) : quint16(0);
}

}  // namespace

DemoService::DemoService(const QString& dataDir) {
  process_.start(kProgram, {QStringLiteral("--data"), dataDir, QStringLiteral("--certs"),
                            QStringLiteral(TIXO_TEST_CERT_DIR), QStringLiteral("--port"), QStringLiteral("0"),
                            QStringLiteral("--socket-port"), QStringLiteral("0"), QStringLiteral("--demo")});
  static const QRegularExpression api(QStringLiteral("localservice listening on 127\\.0\\.0\\.1:(\\d+)"));
  static const QRegularExpression relay(QStringLiteral("localservice socket on 127\\.0\\.0\\.1:(\\d+)"));
  tixo::test::waitUntil(
      [&] {
        output_ += process_.readAllStandardOutput();
        const QString text = QString::fromUtf8(output_);
        apiPort_ = portAfter(text, api);
        socketPort_ = portAfter(text, relay);
        return started() || process_.state() == QProcess::NotRunning;
      },
      kServiceStartBound);
}

DemoService::~DemoService() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

std::string DemoService::diagnostics() {
  output_ += process_.readAllStandardOutput();
  return "localservice stdout: " + output_.toStdString() +
         "\nstderr: " + QString::fromUtf8(process_.readAllStandardError()).toStdString();
}

bool waitForStep(const std::function<bool()>& done) { return tixo::test::waitUntil(done, kStepBound); }

std::optional<bool> runStep(QCoro::Task<> task, std::string* error) {
  auto wrapped = [](QCoro::Task<> t) -> QCoro::Task<bool> {
    co_await std::move(t);
    co_return true;
  };
  return runStep(wrapped(std::move(task)), error);
}

void pointClientAt(quint16 apiPort, quint16 socketPort) {
  tixo::api::test::pointApiAt(apiPort);
  qputenv("TIXO_SOCKET_HOST", "127.0.0.1");
  qputenv("TIXO_SOCKET_PORT", QByteArray::number(socketPort));
  tixo::settings().reload();
}

void pointClientAt(const DemoService& service) { pointClientAt(service.apiPort(), service.socketPort()); }

UserPtr memberNamed(const QList<UserPtr>& members, const QString& name) {
  for (const UserPtr& m : members) {
    if (m && m->userName == name) return m;
  }
  return nullptr;
}

void signInAccount(UserPtr account) {
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  if (!holder.isInstalled()) holder.install();
  holder.userinfo = account;
  holder.accountUser = account;
}

QString signInAndLoad(UserPtr member, UserPtr account, const QList<GroupMainPtr>& groups) {
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  if (!holder.isInstalled()) holder.install();
  installPoolHooks();
  holder.userinfo = member;
  holder.accountUser = account;
  holder.userGroups = groups;
  if (!groups.isEmpty()) holder.setCurrentGroupInfo(groups.first());
  // One device per process, as each installation has its own.
  const QString device = QStringLiteral("two-clients-") + member->userCode;
  holder.deviceId = device;
  tixo::state::socket_hooks::hooks().deviceId = [device] { return device; };

  std::string error;
  const auto rooms = runStep(tixo::models::model_room::getRoomStructure(member->userCode), &error);
  if (!rooms) return QStringLiteral("room structure: ") + QString::fromStdString(error);
  const auto aligned = runStep(tixo::models::model_room::postProcessRoomStructure(), &error);
  if (!aligned) return QStringLiteral("chat data: ") + QString::fromStdString(error);
  return QString();
}

namespace {

UserPtr memberOfCode(const QList<UserPtr>& members, const QString& userCode) {
  for (const UserPtr& m : members) {
    if (m && m->userCode == userCode) return m;
  }
  return nullptr;
}

QString failed(const char* step, const std::string& error) {
  return QLatin1String(step) + QStringLiteral(": ") + QString::fromStdString(error);
}

}  // namespace

QString signInByCode(const QString& serviceData, const QString& school, const QString& userCode,
                     const QString& why, SignedIn* out) {
  if (tixo::test::actAs(serviceData, userCode).isEmpty())
    return QStringLiteral("no credential for ") + userCode;
  out->account = std::make_shared<User>(
      User::Init{.groupCode = QStringLiteral("0"), .userCode = userCode, .userName = QString()});
  signInAccount(out->account);
  std::string error;
  tixo::api::HttpHelper helper;
  const auto members = runStep(helper.getGroupUsers(school, why, QString()), &error);
  if (!members) return failed("members", error);
  out->members = *members;
  out->member = memberOfCode(out->members, userCode);
  if (!out->member) return QStringLiteral("the school does not list ") + userCode;
  const auto groups = runStep(helper.getGroup(userCode), &error);
  if (!groups || groups->isEmpty()) return failed("groups", error);
  out->groups = *groups;
  out->account->userName = out->member->userName;
  return signInAndLoad(out->member, out->account, out->groups);
}

QString logInByEmail(const QString& email, const QString& password, const QString& why, SignedIn* out) {
  std::string error;
  tixo::api::HttpHelper helper;
  const QList<UserPtr> login = tixo::test::signInByEmail(email, password);
  if (login.isEmpty()) return QStringLiteral("login: ") + email;
  out->account = login.first();
  signInAccount(out->account);
  const auto groups = runStep(helper.getGroup(out->account->userCode), &error);
  if (!groups || groups->isEmpty()) return failed("groups", error);
  out->groups = *groups;
  const auto members = runStep(helper.getGroupUsers(out->groups.first()->groupCode, why, QString()), &error);
  if (!members) return failed("members", error);
  out->members = *members;
  out->member = memberOfCode(out->members, out->account->userCode);
  if (!out->member) return QStringLiteral("the school does not list the account ") + out->account->userCode;
  return QString();
}

VekoChatDataPtr chatDataOf(const QString& roomcode) {
  return VEKO_INTERFACE_INSTANCE().getChatDataByRoomCode(roomcode);
}

}  // namespace two_clients
