#pragma once
// A permission facility for tests: each permission has a status, a request
// answers the status set for it (and makes it the new status), and every
// call is recorded in order ("status camera", "request microphone").

#include "platform/permissions.h"

#include <QStringList>

#include <map>

namespace tixo::platform {

class RecordingPermissions final : public PermissionFacility {
 public:
  QCoro::Task<PermissionStatus> status(Permission permission) override {
    calls << QStringLiteral("status ") + permissionName(permission);
    co_return statuses.count(permission) ? statuses.at(permission) : PermissionStatus::granted;
  }
  QCoro::Task<PermissionStatus> request(Permission permission) override {
    calls << QStringLiteral("request ") + permissionName(permission);
    const PermissionStatus answer =
        answers.count(permission) ? answers.at(permission) : PermissionStatus::granted;
    statuses[permission] = answer;
    co_return answer;
  }

  std::map<Permission, PermissionStatus> statuses;  // unset: granted
  std::map<Permission, PermissionStatus> answers;   // what a request answers; unset: granted
  QStringList calls;
};

}  // namespace tixo::platform
