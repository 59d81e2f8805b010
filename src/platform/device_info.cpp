/*
 * Collects the machine's details from Qt, sysconf() and the environment, and hands out the plugin
 * in use. The desktop windowsInfo() runs collect() on Qt's thread pool and awaits the future, so
 * the calling thread is not blocked. collect() fills a value of its own and shares nothing; fields
 * it does not set keep their defaults.
 */
#include "platform/device_info.h"

#include <QOperatingSystemVersion>
#include <QSysInfo>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <unistd.h>

#include <utility>

namespace tixo::platform {

namespace {

DeviceInfoPlugin*& installed() {
  static DeviceInfoPlugin* plugin = nullptr;
  return plugin;
}

constexpr qint64 kBytesPerMegabyte = 1024 * 1024;

qint64 physicalMemoryMegabytes() {
#if defined(_SC_PHYS_PAGES) && defined(_SC_PAGESIZE)
  // sysconf() answers -1 for what it cannot tell, hence the test of both. Widening before the
  // product avoids overflow where long has 32 bits: 4,194,304 pages of 4,096 bytes give 16,384.
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0) return qint64(pages) * qint64(pageSize) / kBytesPerMegabyte;
#endif
  return 0;
}

QString loginName() {
  // USERNAME wins when both are set; with neither, the name is empty.
  QString name = qEnvironmentVariable("USERNAME");
  if (name.isEmpty()) name = qEnvironmentVariable("USER");
  return name;
}

// Runs on a pool thread: machineUniqueId reads a file (or the registry).
WindowsDeviceInfo collect() {
  WindowsDeviceInfo info;
  info.numberOfCores = QThread::idealThreadCount();
  info.computerName = QSysInfo::machineHostName();
  info.systemMemoryInMegabytes = physicalMemoryMegabytes();
  info.userName = loginName();
  const QOperatingSystemVersion os = QOperatingSystemVersion::current();
  // Qt gives -1 for a version part it does not know, which becomes 0 here.
  info.majorVersion = qMax(0, os.majorVersion());
  info.minorVersion = qMax(0, os.minorVersion());
  info.buildNumber = qMax(0, os.microVersion());
  info.buildLab = QSysInfo::kernelVersion();
  info.buildLabEx = QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion();
  info.displayVersion = QSysInfo::productVersion();
  info.editionId = QSysInfo::productType();
  info.productName = QSysInfo::prettyProductName();
  info.deviceId = QString::fromLatin1(QSysInfo::machineUniqueId());
  return info;
}

class DesktopDeviceInfo final : public DeviceInfoPlugin {
 public:
  QCoro::Task<WindowsDeviceInfo> windowsInfo() override {
    auto reading = QtConcurrent::run(&collect);
    WindowsDeviceInfo info = co_await reading;
    co_return info;
  }
};

}  // namespace

DeviceInfoPlugin& deviceInfoPlugin() {
  if (DeviceInfoPlugin* p = installed()) return *p;
  // Built on the first call that finds nothing installed, then kept, so removing a double brings
  // back the same object.
  static const std::unique_ptr<DeviceInfoPlugin> desktop = makeDesktopDeviceInfoPlugin();
  return *desktop;
}

void setDeviceInfoPlugin(DeviceInfoPlugin* plugin) { installed() = plugin; }

std::unique_ptr<DeviceInfoPlugin> makeDesktopDeviceInfoPlugin() {
  return std::make_unique<DesktopDeviceInfo>();
}

QCoro::Task<WindowsDeviceInfo> FakeDeviceInfo::windowsInfo() {
  // Counted before the failure is chosen, so failed calls count too. The exceptions are thrown
  // inside a coroutine and reach the caller when it awaits the task.
  ++calls;
  if (failure == Failure::platform) throw PlatformDeviceInfoError("Failed to get platform version.");
  if (failure == Failure::other) throw std::logic_error("device information fault");
  co_return info;
}

}  // namespace tixo::platform
