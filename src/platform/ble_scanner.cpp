#include "platform/ble_scanner.h"

#include "foundation/debug_channels.h"

#ifdef TIXO_HAVE_QT_BLUETOOTH
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QHash>
#include <QPointer>
#endif

namespace tixo::platform {

QString bleAdapterStateName(BleAdapterState state) {
  switch (state) {
    case BleAdapterState::unknown:
      return QStringLiteral("unknown");
    case BleAdapterState::unavailable:
      return QStringLiteral("unavailable");
    case BleAdapterState::unauthorized:
      return QStringLiteral("unauthorized");
    case BleAdapterState::turningOn:
      return QStringLiteral("turningOn");
    case BleAdapterState::on:
      return QStringLiteral("on");
    case BleAdapterState::turningOff:
      return QStringLiteral("turningOff");
    case BleAdapterState::off:
      return QStringLiteral("off");
  }
  return QStringLiteral("unknown");
}

namespace {

#ifdef TIXO_HAVE_QT_BLUETOOTH

// Qt Bluetooth: the first local adapter, and an LE discovery agent made for
// each scan. Reports carry every device seen by the running scan.
class QtBleScanner final : public BleScanner {
 public:
  QCoro::Task<BleAdapterState> adapterState() override {
    const QList<QBluetoothHostInfo> adapters = QBluetoothLocalDevice::allDevices();
    if (adapters.isEmpty()) co_return BleAdapterState::unavailable;
    QBluetoothLocalDevice device(adapters.first().address());
    if (!device.isValid()) co_return BleAdapterState::unavailable;
    co_return device.hostMode() == QBluetoothLocalDevice::HostPoweredOff ? BleAdapterState::off
                                                                         : BleAdapterState::on;
  }

  QCoro::Task<> startScan() override {
    if (agent_) co_return;
    seen_.clear();
    agent_ = new QBluetoothDeviceDiscoveryAgent(this);
    agent_->setLowEnergyDiscoveryTimeout(0);  // the page stops the scan itself
    connect(agent_, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
            [this](const QBluetoothDeviceInfo& info) { take(info); });
    connect(agent_, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
            [this](const QBluetoothDeviceInfo& info, QBluetoothDeviceInfo::Fields) { take(info); });
    connect(
        agent_, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
        [this](QBluetoothDeviceDiscoveryAgent::Error) {
          tixoDebugPrint(QStringLiteral("BLE scan error: ") + (agent_ ? agent_->errorString() : QString()));
          finish();
        });
    connect(agent_, &QBluetoothDeviceDiscoveryAgent::finished, this, [this] { finish(); });
    agent_->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    co_return;
  }

  QCoro::Task<> stopScan() override {
    if (agent_ && agent_->isActive()) agent_->stop();
    finish();
    co_return;
  }

  bool isScanning() const override { return agent_ && agent_->isActive(); }

 private:
  void take(const QBluetoothDeviceInfo& info) {
    if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration)) return;
    const QString id = info.address().isNull() ? info.deviceUuid().toString() : info.address().toString();
    seen_.insert(id, BleScanResult{id, info.name(), info.rssi()});
    Q_EMIT scanResults(seen_.values());
  }
  void finish() {
    if (!agent_) return;
    agent_->disconnect(this);
    agent_->deleteLater();
    agent_ = nullptr;
  }

  QPointer<QBluetoothDeviceDiscoveryAgent> agent_;
  QHash<QString, BleScanResult> seen_;
};

#else

// A build without Qt Bluetooth has no adapter.
class NoBleScanner final : public BleScanner {
 public:
  QCoro::Task<BleAdapterState> adapterState() override { co_return BleAdapterState::unavailable; }
  QCoro::Task<> startScan() override { co_return; }
  QCoro::Task<> stopScan() override { co_return; }
  bool isScanning() const override { return false; }
};

#endif

BleScanner*& installed() {
  static BleScanner* scanner = nullptr;
  return scanner;
}

}  // namespace

std::unique_ptr<BleScanner> makeDesktopBleScanner() {
#ifdef TIXO_HAVE_QT_BLUETOOTH
  return std::make_unique<QtBleScanner>();
#else
  return std::make_unique<NoBleScanner>();
#endif
}

BleScanner& bleScanner() {
  if (installed()) return *installed();
  static std::unique_ptr<BleScanner> desktop = makeDesktopBleScanner();
  return *desktop;
}

void setBleScanner(BleScanner* scanner) { installed() = scanner; }

}  // namespace tixo::platform
