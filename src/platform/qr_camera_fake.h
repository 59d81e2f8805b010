#pragma once
// A camera for tests: a grey view, and captures the test hands it.

#include "platform/qr_camera.h"

#include <QWidget>

namespace tixo::platform {

class FakeQrCamera final : public QrCamera {
 public:
  using QrCamera::QrCamera;
  QWidget* createView(QWidget* parent) override {
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("fake_camera_view"));
    view->setStyleSheet(QStringLiteral("background: #5f6368;"));
    return view;
  }
  void start() override { running_ = true; }
  void stop() override { running_ = false; }
  bool isRunning() const { return running_; }

  // One frame with these code texts (nullopt: a code without text).
  void capture(const QList<std::optional<QString>>& texts) {
    QList<ScannedCode> codes;
    for (const auto& t : texts) codes.append({t});
    Q_EMIT detected(codes);
  }

 private:
  bool running_ = false;
};

}  // namespace tixo::platform
