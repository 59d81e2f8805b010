#pragma once
// The full-screen progress display of a login, and the overlay that lays it
// over any screen that can start a login.
//
// LoginProcessingForm shows the login picture above the interface holder's
// current processing text and follows the holder's notifications, so every
// new step text shows at once.
//
// ProcessingOverlay watches a host screen: while the holder's isLoginProcess
// is set or the host says it is busy, the start screen in its processing
// form ("WelcomeUserScreen" with "processing" true) covers the host
// completely; otherwise nothing covers it. The host calls sync() when its own
// busy flag changes; holder notifications and resizes are followed by the
// overlay itself.

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace tixo::accounts {

// The login picture: the shipped image when it is there, else a drawn
// stand-in of the same proportions. Scales to fit its box.
class LoginPicture : public QWidget {
  Q_OBJECT
 public:
  explicit LoginPicture(QWidget* parent = nullptr);
  // The asset the picture shows when it is shipped beside the program.
  static constexpr char kAssetPath[] = "assets/images/member_reg04.jpg";
  bool hasShippedImage() const { return !image_.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
};

class LoginProcessingForm : public QWidget {
  Q_OBJECT
 public:
  explicit LoginProcessingForm(QWidget* parent = nullptr);
  // The text on show (the holder's processing text at its last notification).
  QString text() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void follow();
  void layoutPicture();

  LoginPicture* picture_ = nullptr;
  QLabel* label_ = nullptr;
};

class ProcessingOverlay : public QObject {
  Q_OBJECT
 public:
  // busy: the host's own busy flag (may be empty: only isLoginProcess counts).
  ProcessingOverlay(QWidget* host, std::function<bool()> busy);
  // Shows or hides the cover as the flags say now.
  void sync();
  bool isShown() const;
  QWidget* cover() const { return cover_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> host_;
  QPointer<QWidget> cover_;
  std::function<bool()> busy_;
};

}  // namespace tixo::accounts
