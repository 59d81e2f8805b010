#pragma once
// The endpoint families of the local service, registered in one place.

#include "families/service_context.h"

#include <QString>

namespace tixo::service {

// Registers every family's tables and routes; false (and *error) on failure.
bool registerAllFamilies(ServiceContext& context, QString* error);

}  // namespace tixo::service
