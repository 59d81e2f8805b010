#pragma once
// WelcomeUserScreen: the start screen while nobody is logged in, and in its
// processing form the full-screen progress display of a login.
//
// The processing form shows while the flag given at creation (or set by
// onProcessing) is true or the interface holder's isLoginProcess is true,
// read again at every holder notification; otherwise the normal form shows:
// the welcome copy, the sign-up button (not on desktops), the login button,
// the "continue with social" line (not on desktops) and the login button
// group of the social and QR logins. The screen neither starts nor ends a
// login itself.
//
// Screen arguments: "processing" (bool, default false).

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedLayout;

namespace tixo::accounts {

class LoginProcessingForm;

// Builds the login button group (social logins, QR login). onProcessing is
// called with true while a social login is being completed and with false
// when it ended. The default, until the social-login buttons are installed,
// shows the QR login button on desktops and nothing on phones.
using LoginButtonGroupFactory = std::function<QWidget*(std::function<void(bool)> onProcessing,
                                                       bool insideAccountSettings, QWidget* parent)>;
// An empty factory restores the default.
void setLoginButtonGroupFactory(LoginButtonGroupFactory factory);
QWidget* makeLoginButtonGroup(std::function<void(bool)> onProcessing, bool insideAccountSettings,
                              QWidget* parent);

class WelcomeUserScreen : public QWidget {
  Q_OBJECT
 public:
  explicit WelcomeUserScreen(bool processing = false, QWidget* parent = nullptr);

  // Sets the processing flag and rebuilds.
  void onProcessing(bool value);
  bool processingFlag() const { return processing_; }
  // Which form shows now.
  bool showsProcessingForm() const;

  // Parts of the normal form (null where the platform has none).
  QWidget* signUpButton() const { return signUp_; }
  QWidget* loginButton() const { return login_; }
  QWidget* socialLine() const { return socialLine_; }
  QWidget* loginButtonGroup() const { return buttonGroup_; }
  LoginProcessingForm* processingForm() const { return processingForm_; }

 private:
  void rebuild();
  QWidget* buildNormalForm();

  bool processing_ = false;
  QStackedLayout* stack_ = nullptr;
  QPointer<QWidget> normal_;
  LoginProcessingForm* processingForm_ = nullptr;
  QPointer<QWidget> signUp_;
  QPointer<QWidget> login_;
  QPointer<QWidget> socialLine_;
  QPointer<QWidget> buttonGroup_;
};

// Registers WelcomeUserScreen and TixoLoginScreen with the navigator.
void installAccountScreens();

}  // namespace tixo::accounts
