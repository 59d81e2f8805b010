// The holder's device information.

#include "foundation/debug_channels.h"
#include "state/veko_interface_provider.h"

#include <utility>

tixo::Json VEKO_INTERFACE_PROVIDER::_readWindowsDeviceInfo(const tixo::platform::WindowsDeviceInfo& info) {
  const auto text = [](const QString& s) { return s.toStdString(); };
  tixo::Json map = tixo::Json::object();
  map["numberOfCores"] = info.numberOfCores;
  map["computerName"] = text(info.computerName);
  map["systemMemoryInMegabytes"] = info.systemMemoryInMegabytes;
  map["userName"] = text(info.userName);
  map["majorVersion"] = info.majorVersion;
  map["minorVersion"] = info.minorVersion;
  map["buildNumber"] = info.buildNumber;
  map["platformId"] = info.platformId;
  map["csdVersion"] = text(info.csdVersion);
  map["servicePackMajor"] = info.servicePackMajor;
  map["servicePackMinor"] = info.servicePackMinor;
  map["suitMask"] = info.suitMask;
  map["productType"] = info.productType;
  map["reserved"] = info.reserved;
  map["buildLab"] = text(info.buildLab);
  map["buildLabEx"] = text(info.buildLabEx);
  // The key stays for readers of the map; the licence id itself is never
  // kept, whatever the facility read.
  map["digitalProductId"] = tixo::Json::array();
  map["displayVersion"] = text(info.displayVersion);
  map["editionId"] = text(info.editionId);
  map["installDate"] = info.installDate ? tixo::Json(text(info.installDate->toStoredString())) : tixo::Json();
  map["productId"] = text(info.productId);
  map["productName"] = text(info.productName);
  map["registeredOwner"] = text(info.registeredOwner);
  map["releaseId"] = text(info.releaseId);
  map["deviceId"] = text(info.deviceId);
  // A platform that cannot tell an id leaves it absent (the fallback below
  // may still find one).
  if (!info.deviceId.isEmpty()) deviceId = info.deviceId;
  return map;
}

QCoro::Task<> VEKO_INTERFACE_PROVIDER::initPlatformInfomation() {
  tixo::platform::DeviceInfoPlugin& plugin =
      deviceInfoPlugin ? *deviceInfoPlugin : tixo::platform::deviceInfoPlugin();
  tixo::Json map;
  try {
    auto reading = plugin.windowsInfo();
    const tixo::platform::WindowsDeviceInfo info = co_await reading;
    map = _readWindowsDeviceInfo(info);
  } catch (const tixo::platform::PlatformDeviceInfoError&) {
    map = tixo::Json::object();
    map["Error:"] = "Failed to get platform version.";
  }
  deviceData = std::move(map);
  // The map names the machine, its user and its owner: only its size is
  // logged.
  tixoDebugPrint(QStringLiteral("_deviceData: ") + QString::number(deviceData.size()) +
                 QStringLiteral(" entries"));
  if (!deviceId) {
    const auto guid = deviceData.find("systemGUID");
    if (guid != deviceData.end() && guid->is_string())
      deviceId = QString::fromStdString(guid->get<std::string>());
  }
}
