#pragma once
// The platform's device-information facility: the fields of the Windows
// device information that the interface holder turns into its device map and
// device id.
//
// The desktop implementation fills them from Qt's system information (off the
// UI thread: the machine id is read from a file or the registry). Fields the
// platform has no counterpart for stay empty or zero. The product's digital
// id is never read: it is a licence secret the application has no use for.
// Tests install FakeDeviceInfo.

#include "foundation/date_time.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace tixo::platform {

// The Windows device fields, under the names the device map uses.
struct WindowsDeviceInfo {
  int numberOfCores = 0;
  QString computerName;
  qint64 systemMemoryInMegabytes = 0;
  QString userName;
  int majorVersion = 0;
  int minorVersion = 0;
  int buildNumber = 0;
  int platformId = 0;
  QString csdVersion;
  int servicePackMajor = 0;
  int servicePackMinor = 0;
  int suitMask = 0;
  int productType = 0;
  int reserved = 0;
  QString buildLab;
  QString buildLabEx;
  QByteArray digitalProductId;  // never filled by the desktop implementation
  QString displayVersion;
  QString editionId;
  std::optional<tixo::DateTime> installDate;
  QString productId;
  QString productName;
  QString registeredOwner;
  QString releaseId;
  QString deviceId;
};

// The platform could not read its version information (the facility's own
// kind of failure; other exceptions are faults of another kind).
struct PlatformDeviceInfoError : std::runtime_error {
  using runtime_error::runtime_error;
};

class DeviceInfoPlugin {
 public:
  virtual ~DeviceInfoPlugin() = default;
  // The device fields. Throws PlatformDeviceInfoError when the platform
  // cannot tell them.
  virtual QCoro::Task<WindowsDeviceInfo> windowsInfo() = 0;
};

// The process-wide facility: the installed one, else the desktop
// implementation (made on first use).
DeviceInfoPlugin& deviceInfoPlugin();
// Installs a facility (tests); nullptr restores the desktop implementation.
// The caller keeps ownership.
void setDeviceInfoPlugin(DeviceInfoPlugin* plugin);

// Over QSysInfo, QOperatingSystemVersion and the process environment.
std::unique_ptr<DeviceInfoPlugin> makeDesktopDeviceInfoPlugin();

// A double answering the fields it holds, or failing as told.
class FakeDeviceInfo final : public DeviceInfoPlugin {
 public:
  enum class Failure { none, platform, other };

  explicit FakeDeviceInfo(WindowsDeviceInfo info = {}) : info(std::move(info)) {}

  QCoro::Task<WindowsDeviceInfo> windowsInfo() override;

  WindowsDeviceInfo info;
  Failure failure = Failure::none;
  int calls = 0;
};

}  // namespace tixo::platform
