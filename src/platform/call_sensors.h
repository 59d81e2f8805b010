#pragma once
// What a call screen asks of a phone besides the media: keeping the display
// awake while the call lasts, and the proximity sensor that tells when the
// phone is held to the ear (so the screen can black itself out).
//
// The desktop has neither: keeping awake changes nothing and the proximity
// sensor never reports. The phone platforms' services live behind these
// interfaces; tests install the doubles below.

#include <functional>

namespace tixo::platform {

class KeepAwake {
 public:
  virtual ~KeepAwake() = default;
  virtual void setEnabled(bool on) = 0;
  virtual bool isEnabled() const = 0;
};

class ProximitySensor {
 public:
  virtual ~ProximitySensor() = default;
  // Tells the listener every reading (1 or more: something is near); the
  // answer cancels the subscription.
  virtual std::function<void()> subscribe(std::function<void(int value)> listener) = 0;
};

// The facilities of this platform (the desktop ones by default).
KeepAwake& keepAwake();
ProximitySensor& proximitySensor();
// Replace them (tests); nullptr restores the platform's. The caller keeps
// ownership.
void setKeepAwake(KeepAwake* facility);
void setProximitySensor(ProximitySensor* sensor);

// Doubles: the display's state as last set, and a sensor the test reads out.
class RecordingKeepAwake final : public KeepAwake {
 public:
  void setEnabled(bool on) override {
    enabled_ = on;
    ++changes;
  }
  bool isEnabled() const override { return enabled_; }
  int changes = 0;

 private:
  bool enabled_ = false;
};

class ScriptedProximitySensor final : public ProximitySensor {
 public:
  std::function<void()> subscribe(std::function<void(int value)> listener) override {
    listener_ = std::move(listener);
    ++subscriptions;
    return [this] { listener_ = nullptr; };
  }
  // A reading as the sensor would give it; false when nobody listens.
  bool report(int value) {
    if (!listener_) return false;
    listener_(value);
    return true;
  }
  bool isListened() const { return bool(listener_); }
  int subscriptions = 0;

 private:
  std::function<void(int)> listener_;
};

}  // namespace tixo::platform
