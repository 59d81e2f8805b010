#pragma once
// InviteQrScanView: reads a QR code and opens what it points to.
//
// An invitation link opens the accept page; a QR-login code opens the login
// approval page after the user confirms it; a signature code is recognised
// and left alone; anything else, and any link that is not one of this
// service's own (see qr_scan_rules.h), is ignored. On desktop platforms the
// user picks a picture and the first code in it is read; on phones the
// camera reads codes continuously and a gallery button reads a picture.
//
// The screen is the named route "/invite_qr_scan" (its own name
// "InviteQrScanView"). While a code is handled, or the page it opened is
// still open, further codes are ignored.

#include "platform/qr_camera.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;

namespace tixo::membership {

class InviteQrScanView : public QWidget {
  Q_OBJECT
 public:
  explicit InviteQrScanView(QWidget* parent = nullptr);
  ~InviteQrScanView() override;

  // The picture path (the tile on desktop, the gallery button on phones).
  QCoro::Task<> pickImageAndScan();
  // One camera frame's codes.
  void onDetect(const QList<tixo::platform::ScannedCode>& codes);
  // A text read from a picked picture.
  void onManualDetect(const QString& text);

  bool isProcessing() const { return processing_; }
  bool isDetected() const { return detected_; }
  bool hasCamera() const { return camera_ != nullptr; }
  tixo::platform::QrCamera* camera() const { return camera_; }
  QWidget* pickTile() const { return tile_; }

 Q_SIGNALS:
  void changed();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QCoro::Task<> handleCamera(QString text);
  QCoro::Task<> dispatch(QString text);
  QCoro::Task<> showError(QString message);
  void setFlags(bool processing, bool detected);
  void place();

  bool processing_ = false;
  bool detected_ = false;
  tixo::platform::QrCamera* camera_ = nullptr;
  QWidget* area_ = nullptr;
  QWidget* tile_ = nullptr;
  QWidget* cameraView_ = nullptr;
  QWidget* checkOverlay_ = nullptr;
  QWidget* spinner_ = nullptr;
  QWidget* gallery_ = nullptr;
};

void installQrScanScreen();

}  // namespace tixo::membership
