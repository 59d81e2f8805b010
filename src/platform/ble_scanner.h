#pragma once
// The platform's Bluetooth LE facility, for the attendance scan page: the
// adapter's state, starting and stopping a scan, and the scan's reports.
//
// The desktop implementation uses Qt Bluetooth (BlueZ on Linux) when the
// build found it: an adapter that is missing, or a machine without a
// Bluetooth service, reads as "unavailable", never as an error. Tests
// install FakeBleScanner and drive the adapter and the reports by hand.

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace tixo::platform {

// The adapter states in the platform's order.
enum class BleAdapterState { unknown, unavailable, unauthorized, turningOn, on, turningOff, off };

QString bleAdapterStateName(BleAdapterState state);

// One device a scan saw.
struct BleScanResult {
  QString deviceId;  // address or platform identifier
  QString name;      // may be empty
  int rssi = 0;
  friend bool operator==(const BleScanResult&, const BleScanResult&) = default;
};

class BleScanner : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~BleScanner() override = default;

  // The adapter's current state.
  virtual QCoro::Task<BleAdapterState> adapterState() = 0;
  // Starts a scan with the default settings; completes once it runs (or
  // could not start, which then only reports nothing).
  virtual QCoro::Task<> startScan() = 0;
  // Stops a running scan; nothing when none runs.
  virtual QCoro::Task<> stopScan() = 0;
  virtual bool isScanning() const = 0;

 Q_SIGNALS:
  // A report of the running scan: every device seen so far.
  void scanResults(const QList<tixo::platform::BleScanResult>& results);
};

// The process-wide facility: the installed one, else the desktop
// implementation (made on first use).
BleScanner& bleScanner();
// Installs one (tests); nullptr restores the desktop implementation. The
// caller keeps ownership.
void setBleScanner(BleScanner* scanner);

std::unique_ptr<BleScanner> makeDesktopBleScanner();

// A double: the adapter state is set by hand, reports are sent with
// report(), and every call is counted.
class FakeBleScanner final : public BleScanner {
  Q_OBJECT
 public:
  explicit FakeBleScanner(BleAdapterState state = BleAdapterState::off, QObject* parent = nullptr)
      : BleScanner(parent), state_(state) {}

  void setState(BleAdapterState state) { state_ = state; }
  void report(const QList<BleScanResult>& results) { Q_EMIT scanResults(results); }

  QCoro::Task<BleAdapterState> adapterState() override {
    ++stateReads;
    co_return state_;
  }
  QCoro::Task<> startScan() override {
    ++starts;
    scanning_ = true;
    co_return;
  }
  QCoro::Task<> stopScan() override {
    ++stops;
    scanning_ = false;
    co_return;
  }
  bool isScanning() const override { return scanning_; }

  int stateReads = 0;
  int starts = 0;
  int stops = 0;

 private:
  BleAdapterState state_;
  bool scanning_ = false;
};

}  // namespace tixo::platform
