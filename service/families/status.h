#pragma once
// GET /status: the service status the client checks at start-up.
//
// The answer is {"message", "data": notice}. While the service runs normally
// the status is 200 and the notice's "task" is "NONE"; a stored maintenance
// state answers 503 with the same shape, and a notice whose task is
// "NEW_VERSION" (or "NEW_VERSION_TEST") announces a new build (its
// "buildnember", "platform", "showtype" and "enable_exit" say which and how).
//
// POST /localservice/status sets the held state for tests and demos:
// {"state": "running" | "maintenance", "notice": {members to change}}; it
// answers the new status. The service listens on loopback only.
//
// POST /set_deviceinformation (form sendercode, usercode, uuid, ver,
// platform, token, apn_token, voip_token) registers a device of the caller
// (the codes name her or nobody) and answers her devices as a list of
// {usercode, uuid, ver, platform, token, apn_token, voip_token}. Push tokens are kept only as given (the
// desktop client sends none).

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
