#pragma once
// The sign-up page (VekoMemberRegistrationPage): creates an e-mail account
// for a visitor or, for a signed-in user who has an e-mail address, changes
// that account's address and password (change mode).
//
// One order of steps: the age choice and the identity check, then the
// address with the 7-character code the server mails to it, then the new
// password twice, then the registration, the link of the identity record
// (signed-in users only) and the dialog that leads to the e-mail login.
// Each later step is unlocked by the one before it.

#include "accounts/signup_age_section.h"
#include "accounts/signup_rules.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tixo::accounts {

class VekoMemberRegistrationPage : public QWidget {
  Q_OBJECT
 public:
  explicit VekoMemberRegistrationPage(QWidget* parent = nullptr);
  ~VekoMemberRegistrationPage() override;

  // --- state, for the screen and its tests ---
  IdentityCheckState& identity() { return identity_; }
  bool isChangeMode() const { return changeMode_; }
  bool isNewAccount() const { return newAccount_; }
  bool isBusy() const { return busy_; }
  bool isCodeConfirmed() const { return codeConfirmed_; }
  bool isPassCheck() const;
  bool isValidation() const { return isPassCheck() && codeConfirmed_; }

  // --- the answers of the identity-check buttons ---
  void onResultFunction(const Json& answer);
  void onGVResultFunction(const Json& answer);

  // --- the actions of the buttons ---
  QCoro::Task<> requestCode();
  QCoro::Task<> registerAccount();

  // --- widgets ---
  QLineEdit* emailField() const { return email_; }
  QLineEdit* codeField() const { return code_; }
  QLineEdit* passwordField(int index) const { return index == 0 ? pass1_ : pass2_; }
  QPushButton* sendCodeButton() const { return sendCode_; }
  QPushButton* completeButton() const { return complete_; }
  QLabel* hintLabel() const { return hint_; }
  QLabel* mismatchLabel() const { return mismatch_; }
  QWidget* inputArea() const { return inputArea_; }
  SignupAgeSection* ageSection() const { return age_; }
  qreal inputOpacity() const;
  bool showsBusyIndicator() const;

 private:
  void build();
  void refresh();
  void onCodeEdited();
  static QCoro::Task<> checkCode(QPointer<VekoMemberRegistrationPage> page, QString receiver, QString code);
  void showGuardianProofDialog();

  IdentityCheckState identity_;
  bool changeMode_ = false;
  bool newAccount_ = true;
  QString currentEmail_;
  QString usercode_;
  bool busy_ = false;
  bool codeConfirmed_ = false;

  QWidget* inputArea_ = nullptr;
  QLineEdit* email_ = nullptr;
  QPushButton* sendCode_ = nullptr;
  QWidget* hintRow_ = nullptr;
  QLabel* hintIcon_ = nullptr;
  QLabel* hint_ = nullptr;
  QLineEdit* code_ = nullptr;
  QWidget* passwords_ = nullptr;
  QLineEdit* pass1_ = nullptr;
  QLineEdit* pass2_ = nullptr;
  QLabel* pass2Label_ = nullptr;
  QLabel* mismatch_ = nullptr;
  QPushButton* complete_ = nullptr;
  SignupAgeSection* age_ = nullptr;
  QWidget* busyIndicator_ = nullptr;
};

}  // namespace tixo::accounts
