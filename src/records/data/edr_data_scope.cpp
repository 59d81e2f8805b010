/*
 * Maps the record data kinds to their words and back. Both directions rest on the one switch in
 * name(), so they cannot disagree.
 */
#include "records/data/edr_data_scope.h"

namespace tixo::records::edr_data_scope {

QString name(EdrDataScope scope) {
  switch (scope) {
    case EdrDataScope::EDR_MAIN:
      return QStringLiteral("EDR_MAIN");
    case EdrDataScope::EDR_TAB:
      return QStringLiteral("EDR_TAB");
    case EdrDataScope::EDR_SECTION:
      return QStringLiteral("EDR_SECTION");
    case EdrDataScope::EDR_ACTIVITY:
      return QStringLiteral("EDR_ACTIVITY");
    case EdrDataScope::EDR_ACTIVITY_CONTENT:
      return QStringLiteral("EDR_ACTIVITY_CONTENT");
    case EdrDataScope::EDR_FINAL:
      return QStringLiteral("EDR_FINAL");
    case EdrDataScope::EDR_PERMISSION:
      return QStringLiteral("EDR_PERMISSION");
    case EdrDataScope::EDR_USER:
      return QStringLiteral("EDR_USER");
  }
  // Reached only by a value outside the enumerators.
  return QString();
}

// Compares exactly, case included: "EDR_TAB" is found, "edr_tab" is not. A kind absent from kAll
// would never be found here.
std::optional<EdrDataScope> fromName(const QString& word) {
  for (EdrDataScope scope : kAll) {
    if (name(scope) == word) return scope;
  }
  return std::nullopt;
}

}  // namespace tixo::records::edr_data_scope
