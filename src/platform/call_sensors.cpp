#include "platform/call_sensors.h"

namespace tixo::platform {

namespace {

// The desktop's display follows its own power settings; a call leaves them.
class DesktopKeepAwake final : public KeepAwake {
 public:
  void setEnabled(bool on) override { enabled_ = on; }
  bool isEnabled() const override { return enabled_; }

 private:
  bool enabled_ = false;
};

// No sensor: nothing is ever reported.
class DesktopProximity final : public ProximitySensor {
 public:
  std::function<void()> subscribe(std::function<void(int)>) override {
    return [] {};
  }
};

KeepAwake* installedKeepAwake = nullptr;
ProximitySensor* installedSensor = nullptr;

}  // namespace

KeepAwake& keepAwake() {
  static DesktopKeepAwake desktop;
  return installedKeepAwake ? *installedKeepAwake : desktop;
}

ProximitySensor& proximitySensor() {
  static DesktopProximity desktop;
  return installedSensor ? *installedSensor : desktop;
}

void setKeepAwake(KeepAwake* facility) { installedKeepAwake = facility; }
void setProximitySensor(ProximitySensor* sensor) { installedSensor = sensor; }

}  // namespace tixo::platform
