/*
 * Hands out cameras through a replaceable factory, and falls back to a camera that shows only a
 * notice label and never emits a signal.
 */
#include "platform/qr_camera.h"

#include <QLabel>

namespace tixo::platform {

namespace {

// This machine has no camera scanning: the view says so and nothing is read.
class NoQrCamera final : public QrCamera {
 public:
  using QrCamera::QrCamera;
  QWidget* createView(QWidget* parent) override {
    auto* label = new QLabel(QStringLiteral("카메라를 사용할 수 없습니다"), parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("background: #202124; color: white;"));
    return label;
  }
  void start() override {}
  void stop() override {}
};

// Starts out as an empty function, which createQrCamera treats as no factory installed.
QrCameraFactory& installedFactory() {
  static QrCameraFactory factory;
  return factory;
}

}  // namespace

QrCamera* createQrCamera(QObject* parent) {
  if (const QrCameraFactory& factory = installedFactory()) {
    // A factory may return null; the default camera then steps in.
    if (QrCamera* camera = factory(parent)) return camera;
  }
  return new NoQrCamera(parent);
}

void setQrCameraFactory(QrCameraFactory factory) { installedFactory() = std::move(factory); }

}  // namespace tixo::platform
