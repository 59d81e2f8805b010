#include "domain/staff_checks.h"

#include "domain/notice_hooks.h"
#include "foundation/settings.h"
#include "models/model_user_hooks.h"

namespace tixo::foundation::lib_veko_data_foundation {

namespace notice_hooks = tixo::domain::notice_hooks;

namespace {

// The process-wide mark that a staff dialog is open.
bool& staffDialogOpen() {
  static bool open = false;
  return open;
}

// The staff dialog's title, as the staff know it.
constexpr char16_t kStaffDialogTitle[] = u"다솜빛 용사들에게...";

QString signedInCode() { return models::model_hooks::loggedInUser()->userCode; }

void showStaffDialog(const QString& text) {
  // However the dialog goes away, the mark is cleared, so that later
  // messages still show.
  notice_hooks::show({QStringLiteral("CORVEX_CREWMESSAGE"), QString::fromUtf16(kStaffDialogTitle), text},
                     [] { staffDialogOpen() = false; });
}

}  // namespace

bool isCORVEX_CREW(const QString& userCode) {
  const QString code = userCode.isEmpty() ? signedInCode() : userCode;
  return tixo::settings().staffCodes().contains(code);
}

bool isCORVEX_CREW_RND() { return tixo::settings().staffRndCodes().contains(signedInCode()); }

void CORVEX_CREWMESSAGE(const QString& text) {
  if (!isCORVEX_CREW() || staffDialogOpen()) return;
  staffDialogOpen() = true;
  showStaffDialog(text);
}

bool isStaffDialogOpen() { return staffDialogOpen(); }

}  // namespace tixo::foundation::lib_veko_data_foundation
