/*
 * Translates permissions and statuses to their names, and routes status queries to one facility
 * shared by the whole process. permissions() chooses anew on each call between the installed
 * facility and a desktop one that grants everything. isPermissionDenied() goes through that
 * choice, so a replaced facility takes effect at the next query.
 */
#include "platform/permissions.h"

#include "foundation/debug_channels.h"

#include <exception>

namespace tixo::platform {

namespace {

// The desktop asks nothing: camera, microphone and files are the user's.
class DesktopPermissions final : public PermissionFacility {
 public:
  QCoro::Task<PermissionStatus> status(Permission) override { co_return PermissionStatus::granted; }
  QCoro::Task<PermissionStatus> request(Permission) override { co_return PermissionStatus::granted; }
};

// Not owned: the object must outlive its time here, as permissions() dereferences the pointer
// whenever it is set.
PermissionFacility* installed = nullptr;

}  // namespace

QString permissionName(Permission permission) {
  switch (permission) {
    case Permission::camera:
      return QStringLiteral("camera");
    case Permission::microphone:
      return QStringLiteral("microphone");
    case Permission::storage:
      // Storage shares the return after the switch, which also gives a value outside the enum a
      // name.
      break;
  }
  return QStringLiteral("storage");
}

std::optional<Permission> permissionNamed(const QString& name) {
  // Comparing against permissionName() keeps both directions on one spelling, and case counts:
  // "Camera" finds nothing. A new permission must be added to this list to be found.
  for (Permission p : {Permission::camera, Permission::microphone, Permission::storage})
    if (permissionName(p) == name) return p;
  return std::nullopt;
}

QString permissionStatusName(PermissionStatus status) {
  switch (status) {
    case PermissionStatus::granted:
      return QStringLiteral("granted");
    case PermissionStatus::denied:
      return QStringLiteral("denied");
    case PermissionStatus::permanentlyDenied:
      return QStringLiteral("permanentlyDenied");
    case PermissionStatus::restricted:
      return QStringLiteral("restricted");
    case PermissionStatus::limited:
      return QStringLiteral("limited");
    case PermissionStatus::provisional:
      break;
  }
  return QStringLiteral("provisional");
}

PermissionFacility& permissions() {
  static DesktopPermissions desktop;
  return installed ? *installed : desktop;
}

void setPermissionFacility(PermissionFacility* facility) { installed = facility; }

QCoro::Task<bool> isPermissionDenied(Permission permission) {
  try {
    // The call itself stands inside the try, so an exception thrown before a task is returned is
    // caught like one from the co_await.
    auto reading = permissions().status(permission);
    const PermissionStatus status = co_await reading;
    co_return status == PermissionStatus::denied;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("permission status of ") + permissionName(permission) +
                   QStringLiteral(" failed: ") + QString::fromUtf8(e.what()));
  }
  co_return false;
}

}  // namespace tixo::platform
