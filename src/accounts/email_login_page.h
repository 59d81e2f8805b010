#pragma once
// TixoLoginScreen: logs a user in with an e-mail address and a password.
//
// The address is checked locally (an address that fails never reaches the
// server), then sent with the password to "loginuser". The server's result
// code "1" (unknown account) and "2" (wrong password) show their alerts and
// keep both fields as typed; "0" asks for the account's login credential
// (a failure there shows its notice and signs nobody in), hands the user to
// loginProcessing, sets the signed-in flag and opens the group list as the
// only screen. Any other
// answer, a failed request or an unreadable answer ends the attempt quietly
// with the form ready for another try. The password never goes to a log line.
//
// While the attempt runs (busy) or a login is being completed, the start
// screen's processing form covers this screen.
//
// Screen arguments: "email" (text to pre-fill; empty when none).

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace tixo::accounts {

class ProcessingOverlay;

class TixoLoginScreen : public QWidget {
  Q_OBJECT
 public:
  explicit TixoLoginScreen(QString email = QString(), QWidget* parent = nullptr);
  ~TixoLoginScreen() override;

  // The login attempt; started by the login button and by Enter in the
  // password field. Does nothing while busy or while a field is empty.
  QCoro::Task<> login();
  // Both fields hold text.
  bool isLoginButton() const;
  bool isBusy() const { return busy_; }
  bool isPasswordHidden() const { return passwordHidden_; }
  void setPasswordHidden(bool hidden);

  // The e-mail the screen was opened with.
  const QString& openedWithEmail() const { return openedWith_; }

  // Parts, for the shell's focus handling and for tests.
  QLineEdit* emailField() const { return email_; }
  QLineEdit* passwordField() const { return password_; }
  QPushButton* loginButton() const { return loginButton_; }
  QToolButton* passwordEye() const { return eye_; }
  QWidget* passwordResetLink() const { return resetLink_; }
  QWidget* signUpLink() const { return signUpLink_; }
  bool showsProcessingForm() const;

  // The texts of the four alerts.
  static QString invalidAddressText();
  static QString unknownAccountText();
  static QString wrongPasswordText();
  static QString credentialFailedText();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Follows the fields and flags: clear buttons, login button, eye icon.
  void refresh();
  void setBusy(bool busy);
  // Shows an alert whose action clears busy.
  void alert(const QString& text);
  static QCoro::Task<> attempt(QPointer<TixoLoginScreen> screen, QString email, QString password);

  QString openedWith_;
  bool passwordHidden_ = true;
  bool busy_ = false;
  QLineEdit* email_ = nullptr;
  QLineEdit* password_ = nullptr;
  QToolButton* eye_ = nullptr;
  QPushButton* loginButton_ = nullptr;
  QWidget* resetLink_ = nullptr;
  QWidget* signUpLink_ = nullptr;
  QWidget* pictureBox_ = nullptr;
  ProcessingOverlay* overlay_ = nullptr;
};

}  // namespace tixo::accounts
