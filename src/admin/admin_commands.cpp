#include "admin/admin_commands.h"

#include "admin/admin_manager_state.h"
#include "foundation/debug_channels.h"

namespace tixo::admin {

namespace {

void notYet(const char* name, const QString& detail = QString()) {
  tixoDebugPrint(QString::fromLatin1(name) + QStringLiteral(": not available yet") +
                 (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + u')'));
}

}  // namespace

void showPersonAddDialog(_LayoutAdminManagerViewState&, QWidget*) { notYet("showPersonAddDialog"); }

void exportCurrentSheetToExcel(_LayoutAdminManagerViewState& state, QWidget*) {
  notYet("exportCurrentSheetToExcel", QString::number(state.currentSheetIndex));
}

}  // namespace tixo::admin
