#pragma once
// GET /status: the service status the client checks at start-up.
//
// The answer is {"message", "data": notice}. While the service runs normally
// the status is 200 and the notice's "task" is "NONE"; a stored maintenance
// state answers 503 with the same shape, and a notice whose task is
// "NEW_VERSION" announces a new build (its "buildnember", "platform",
// "showtype" and "enable_exit" say which and how).

#include "families/service_context.h"

namespace tixo::service {

bool registerStatusFamily(ServiceContext& context, QString* error);

// The held status: "running" or "maintenance", and the notice object.
struct ServiceStatus {
  QString state;
  Json notice;
};
std::optional<ServiceStatus> readServiceStatus(StateStore& store);
bool writeServiceStatus(StateStore& store, const ServiceStatus& status);

}  // namespace tixo::service
