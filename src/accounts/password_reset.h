#pragma once
// The password reset page (PasswordReset): the registered address and a
// reset code request, the 7-character code the service mails, the new
// password twice, and the reset. The server confirms the typed code; the
// answers never carry it.

#include "accounts/signup_rules.h"
#include "models/model_registration.h"
#include "widgets/account_routes.h"

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tixo::accounts {

inline constexpr const char* kPasswordResetPageName = tixo::routes::PasswordResetArgs::kScreen;

namespace password_reset_rules {

inline constexpr QRgb kStatusGrey = 0xFF808080u;
inline constexpr QRgb kStatusRed = 0xFFE53935u;
inline constexpr QRgb kCodeConfirmedBlue = 0xFF6EA9E6u;

// The status line under the address: the first case that applies wins.
StatusLine statusLine(bool codeConfirmed, const QString& email, const QList<Registration>& answer);
// A typed code is sent for confirmation only for a registered address
// (authkey not "0") and exactly 7 characters.
bool mayCheckCode(const QList<Registration>& answer, const QString& code);
// The confirm button: all four fields hold text, the entries are equal and
// the code is confirmed.
bool isValidation(const QString& email, const QString& code, const QString& pass1, const QString& pass2,
                  bool codeConfirmed);

}  // namespace password_reset_rules

class PasswordReset : public QWidget {
  Q_OBJECT
 public:
  explicit PasswordReset(std::optional<QString> prefillEmail, QWidget* parent = nullptr);
  ~PasswordReset() override;
  // Arguments: "email" (absent or empty: nothing to fill in).
  static QWidget* fromArgs(const tixo::routes::PasswordResetArgs& args);

  bool isBusy() const { return busy_; }
  bool isCodeCheck() const { return codeConfirmed_; }
  bool isPassCheck() const;
  bool isValidation() const;

  QCoro::Task<> requestCode();
  QCoro::Task<> resetPassword();
  // The clear icon of the address field.
  void clearEmail();

  QLineEdit* emailField() const { return email_; }
  QLineEdit* codeField() const { return code_; }
  QLineEdit* passwordField(int index) const { return index == 0 ? pass1_ : pass2_; }
  QLabel* statusLabel() const { return status_; }
  QLabel* mismatchLabel() const { return mismatch_; }
  QPushButton* confirmButton() const { return confirm_; }
  QPushButton* sendCodeButton() const { return sendCode_; }
  QWidget* passwordsArea() const { return passwords_; }
  QWidget* focusedField() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build();
  void refresh();
  // The widths and gaps that follow the window's size.
  void layoutShares();
  void onEmailChanged();
  void onCodeChanged();
  static QCoro::Task<> checkCode(QPointer<PasswordReset> page, QString receiver, QString code);

  bool busy_ = false;
  bool codeConfirmed_ = false;
  QLineEdit* email_ = nullptr;
  QToolButton* clearEmail_ = nullptr;
  QPushButton* sendCode_ = nullptr;
  QLabel* status_ = nullptr;
  QLineEdit* code_ = nullptr;
  QWidget* passwords_ = nullptr;
  QLineEdit* pass1_ = nullptr;
  QLineEdit* pass2_ = nullptr;
  QLabel* mismatch_ = nullptr;
  QPushButton* confirm_ = nullptr;
  QWidget* inputBlock_ = nullptr;
  QWidget* gapAbove_ = nullptr;
  QFrame* tipBox_ = nullptr;
  QWidget* gapBelow_ = nullptr;
  QWidget* busyIndicator_ = nullptr;
  QPointer<QWidget> lastFocus_;
};

}  // namespace tixo::accounts
