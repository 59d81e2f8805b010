#pragma once
// Staff checks: the service's own staff and its R&D staff are recognised by
// user code against two settings (staffCodes and staffRndCodes). Staff unlock
// the developer switches, prompt overrides and service diagnostics; R&D staff
// also see the debug-mode switch and further staff-only controls.

#include <QString>

namespace tixo::foundation::lib_veko_data_foundation {

// True when userCode, or the signed-in member's code when userCode is
// empty, is in the staff list.
bool isCORVEX_CREW(const QString& userCode = QString());

// True when the signed-in member's code is in the R&D staff list.
bool isCORVEX_CREW_RND();

// Shows a diagnostic text to a signed-in staff member in a modal dialog
// with one "ok" action, and returns at once without waiting for it. Nothing
// is shown to other members, nor while a staff dialog is already open.
void CORVEX_CREWMESSAGE(const QString& text);

// A staff dialog is open (false at start; only the dialog's action clears
// it).
bool isStaffDialogOpen();

}  // namespace tixo::foundation::lib_veko_data_foundation

using tixo::foundation::lib_veko_data_foundation::CORVEX_CREWMESSAGE;
using tixo::foundation::lib_veko_data_foundation::isCORVEX_CREW;
using tixo::foundation::lib_veko_data_foundation::isCORVEX_CREW_RND;
