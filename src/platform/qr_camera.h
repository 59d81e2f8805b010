#pragma once
// The live camera of the QR scan screen on phones: a view that shows the
// camera picture and reports the codes it reads, frame by frame.
//
// Desktop platforms have no camera scanning; the screen shows none there and
// reads picked pictures instead. The default factory makes a camera that
// reports nothing and whose view says that no camera is available. Tests
// install a factory of FakeQrCamera (qr_camera_fake.h) and feed it captures.

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tixo::platform {

// One code of a camera frame; its text may be missing (an unreadable code).
struct ScannedCode {
  std::optional<QString> text;
};

class QrCamera : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // The camera picture; owned by parent.
  virtual QWidget* createView(QWidget* parent) = 0;
  virtual void start() = 0;
  virtual void stop() = 0;

 Q_SIGNALS:
  // The codes read in one frame, in the order the reader found them.
  void detected(const QList<tixo::platform::ScannedCode>& codes);
  // The camera failed (permission refused, device gone); the screen shows
  // nothing of its own for it.
  void failed(const QString& reason);
};

using QrCameraFactory = std::function<QrCamera*(QObject* parent)>;

// A new camera owned by parent.
QrCamera* createQrCamera(QObject* parent);
// Installs a factory (tests, a phone build); an empty one restores the
// default.
void setQrCameraFactory(QrCameraFactory factory);

}  // namespace tixo::platform
