#pragma once
// The QR login page and the registration of the QR login screens.

#include <QPointer>
#include <QWidget>

class SimpleLoginQRWidget;

// The QR login page of the login buttons: the setting bar titled
// "mobile_easy_login" with its close action, the QR view centred below in a
// scrolling area, and the login-processing form over everything while a
// login is being completed. Registered as the screen "SimpleLoginQRPage".
class SimpleLoginQRPage : public QWidget {
  Q_OBJECT
 public:
  explicit SimpleLoginQRPage(QWidget* parent = nullptr);

  SimpleLoginQRWidget* qrWidget() const { return qr_; }
  bool showsProcessing() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void syncProcessing();

  SimpleLoginQRWidget* qr_ = nullptr;
  QPointer<QWidget> processing_;
};

// Registers "SimpleLoginQRPage" (desktop) and "LoginApprovePage" (phone,
// argument "requestId") with the navigator.
void installQrLoginScreens();
