#include "profile/account_actions.h"

#include "accounts/flush_local_data.h"
#include "accounts/login_credential.h"
#include "api/http_helper.h"
#include "domain/staff_checks.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "foundation/preferences.h"
#include "profile/profile_dialogs.h"
#include "profile/settings_rules.h"
#include "socket/veko_socketservice_provider.h"
#include "state/veko_auth_provider.h"
#include "state/veko_interface_provider.h"
#include "widgets/navigator.h"
#include "widgets/shell_routes.h"

#include <QPointer>

#include <exception>

namespace tixo::profile::account_actions {

namespace {

// The leaving signal of a logout; sent while the user is still known, not
// waited for (the socket disconnects after it).
void sendLeavingSignal() {
  tixo::detach(
      VEKO_SOCKETSERVICE_INSTANCE().sendTerminateSignalToServer(QStringLiteral("LOGOUT()"), QString()),
      QStringLiteral("logout sendTerminateSignalToServer"));
}

// Everything logout and deletion share once the account is gone from this
// device: the local data, the sign-in state, the default users, the start
// screen.
QCoro::Task<> leaveDevice(bool forDeletion, bool writeNoAccount) {
  auto& hub = VEKO_INTERFACE_INSTANCE();
  auto closing = tixo::accounts::closeSubWindows();
  co_await closing;
  hub.setIsLoginState(false);
  auto flushing = tixo::accounts::flushLocalData(&sendLeavingSignal);
  co_await flushing;
  auto removing = tixo::accounts::removeUserFiles();
  co_await removing;
  hub.accountUser = settings_rules::defaultUser(forDeletion);
  hub.userinfo = settings_rules::defaultUser(forDeletion);
  if (writeNoAccount) {
    auto writing = foundation::lib_veko_data_shared_preference::setVekoPreferBool(
        QStringLiteral("use_now_no_account"), QString(), QString(), false);
    co_await writing;
  }
  VekoAuthProvider::instance().setIsSignedIn(false);
  resetToShell();
}

}  // namespace

QString signedInEmail() {
  const auto& hub = VEKO_INTERFACE_INSTANCE();
  if (hub.userinfo && !hub.userinfo->userEmail.trimmed().isEmpty()) return hub.userinfo->userEmail.trimmed();
  if (hub.accountUser && hub.userinfo && hub.accountUser->userCode == hub.userinfo->userCode)
    return hub.accountUser->userEmail.trimmed();
  return QString();
}

void resetToShell() {
  if (tixo::platform::isDesktop()) {
    tixo::shell::navigator().resetTo(tixo::routes::DesktopShellArgs{});
  } else {
    tixo::shell::navigator().resetTo(tixo::routes::MobileShellArgs{});
  }
}

QCoro::Task<bool> logout(QWidget* context) {
  const UserPtr me = VEKO_INTERFACE_INSTANCE().userinfo;
  User checked = me ? *me : User();
  checked.userEmail = signedInEmail();
  if (!me || settings_rules::logoutRefused(checked, isCORVEX_CREW_RND())) {
    profile_dialogs::showChoice(context,
                                {getLocalizedLabel(QStringLiteral("caution_wait_label")),
                                 QString::fromUtf16(kNoAccountText),
                                 {getLocalizedLabel(QStringLiteral("ok"))}},
                                [](int) {});
    co_return false;
  }
  tixo::api::HttpHelper http;
  auto removing = http.removeToken();
  co_await removing;
  // The service ends the credential first, while it still presents it;
  // unreachable or not, the credential leaves this device as well.
  auto revoking = tixo::accounts::login_credential::revokeAndForget(me->userCode);
  const bool revoked = co_await revoking;
  if (!revoked) tixoDebugPrint(QStringLiteral("logout: the service did not confirm the revoke"));
  auto leaving = leaveDevice(false, true);
  co_await leaving;
  tixoDebugPrint(QStringLiteral("logout done"));
  co_return true;
}

QCoro::Task<bool> deleteAccount(QWidget* context, bool withEmail) {
  const QPointer<QWidget> screen(context);
  const UserPtr me = VEKO_INTERFACE_INSTANCE().userinfo;
  if (!me) co_return false;
  tixo::api::HttpHelper http;
  auto removing = http.removeToken();
  co_await removing;
  QList<Result> answer;
  try {
    auto deleting = http.delUser(signedInEmail(), me->userCode);
    answer = co_await deleting;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("delUser() answer unreadable: ") + QString::fromUtf8(e.what()));
  }
  const bool deleted = !answer.isEmpty() && answer.first().resultcode == QLatin1String("0");
  if (!deleted) {
    // The account still exists on the server: this device keeps it too.
    profile_dialogs::showNotice(
        screen, withEmail ? QStringLiteral("회원 탈퇴 작업에 실패하였습니다.\n 재시도 하시기 바랍니다.")
                          : QStringLiteral("회원탈퇴 작업이 실패했어요. 잠시 후 다시 시도해주세요."));
    co_return false;
  }
  // The service refuses a deleted account's credentials from now on: only
  // this device's copy is left to drop.
  auto forgetting = tixo::accounts::login_credential::forget(me->userCode);
  co_await forgetting;
  auto leaving = leaveDevice(true, withEmail);
  co_await leaving;
  profile_dialogs::showNotice(
      nullptr, withEmail ? QStringLiteral("회원 탈퇴 작업을 완료하였습니다.\n 연결된 모든 벤을 닫았습니다.")
                         : QStringLiteral("회원탈퇴를 마쳤습니다.\n연결된 모든 벤을 닫았습니다. "
                                          "이용해 주셔서 감사합니다. 안녕~."));
  co_return true;
}

}  // namespace tixo::profile::account_actions
