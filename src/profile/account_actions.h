#pragma once
// Logout and account deletion: both leave nothing of the account on this
// device: every local table empty, the preferences holding only the stored
// version text (and "use_now_no_account" false), the holders' pools empty,
// the logged-in user and the current group the defaults, no login credential
// in memory or in the keychain. Logout first asks the service to revoke the
// credential (an unreachable service does not keep it here), announces the
// leaving on the socket (group code "LOGOUT()", no description) and shows
// the start screen.
//
// Deletion asks the server first: only an answer of result code "0" clears
// the device (as logout does, leaving signal included, the credential with
// it); a refusal keeps the login, its credential and every piece of data,
// and says so.

#include <QWidget>

#include <qcoro/qcorotask.h>

namespace tixo::profile::account_actions {

// The no-account dialog's text (a user without e-mail and provider).
inline constexpr char16_t kNoAccountText[] =
    u"등록된 계정이 없어. 로그아웃을 할 수 없어요.\n앱을 지우시면 더이상 이용할 수 없고 이용 중인 정보는 "
    u"다시 "
    u"연결 할 수 없습니다.\n\n계정 등록을 하시면 앱 재설치 후에도 언제든 다시 이용할 수 있습니다.";

// The logout button: false when the user may not log out (the dialog says
// why), else true once the start screen shows.
QCoro::Task<bool> logout(QWidget* context);

// The deletion after its confirmation; withEmail picks the texts of the
// dialog the user confirmed. True when the server deleted the account.
QCoro::Task<bool> deleteAccount(QWidget* context, bool withEmail);

// The signed-in user's e-mail address: the member record's, or, where the
// member records carry none (the service hands addresses only to their
// owner's own account record), the account record's; empty when neither
// has one.
QString signedInEmail();

// Leaves only the shell the start screen lives in: the desktop or the
// phone one.
void resetToShell();

}  // namespace tixo::profile::account_actions
