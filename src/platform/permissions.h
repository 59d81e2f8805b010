#pragma once
// The device permissions a call and a shared file need: the camera, the
// microphone and the storage, each with its status and a way to ask for it.
//
// The desktop has no such prompts: every permission reports granted and a
// request asks nothing (it answers granted at once). The phone platforms'
// prompts live behind this interface; tests of the phone paths install
// RecordingPermissions (permissions_fake.h) under TIXO_PLATFORM=android.
//
// Every call is made on the UI thread; the tasks complete there.

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tixo::platform {

enum class Permission { camera, microphone, storage };

// The platform's answers, in the order the phone platforms name them.
enum class PermissionStatus { granted, denied, permanentlyDenied, restricted, limited, provisional };

// "camera", "microphone", "storage".
QString permissionName(Permission permission);
// The permission of such a name; none for any other text.
std::optional<Permission> permissionNamed(const QString& name);
// "granted", "denied", "permanentlyDenied", ...
QString permissionStatusName(PermissionStatus status);

class PermissionFacility {
 public:
  virtual ~PermissionFacility() = default;
  virtual QCoro::Task<PermissionStatus> status(Permission permission) = 0;
  // Asks the user (a system prompt on phones) and answers the new status.
  virtual QCoro::Task<PermissionStatus> request(Permission permission) = 0;
};

// The facility of this platform (the desktop one by default).
PermissionFacility& permissions();
// Replaces it (tests); nullptr restores the platform's. The caller keeps
// ownership.
void setPermissionFacility(PermissionFacility* facility);

// Whether the permission's status is exactly denied (a permanent refusal
// is not asked again, as the phone platforms do not show their prompt a
// second time); false when the facility fails.
QCoro::Task<bool> isPermissionDenied(Permission permission);

}  // namespace tixo::platform
