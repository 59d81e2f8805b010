#pragma once
// The age section of the sign-up page and of the identity-check page: the
// heading and explanation, the two age radios, the self-check button (14 or
// more) or the guardian consent with the guardian-check button (under 14),
// and the status line. Once the identity check stands the choices go away
// (their buttons with them, so their 3 s close no longer applies) and the
// page's own verified view, if it gives one, shows in their place.
//
// The section draws an IdentityCheckState that its page owns; the page
// applies the answers (its own rules follow them) and calls refresh().

#include "accounts/kyc_gateway_button.h"
#include "accounts/signup_rules.h"
#include "foundation/labels.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QRadioButton;

namespace tixo::accounts {

class SignupAgeSection : public QWidget {
  Q_OBJECT
 public:
  SignupAgeSection(IdentityCheckState& state, std::function<void(const Json&)> onSelfAnswer,
                   std::function<void(const Json&)> onGuardianAnswer, QWidget* parent = nullptr);

  // Shown in place of the choices once the identity check stands (the
  // section takes ownership).
  void setVerifiedView(QWidget* view);
  // Draws the state again.
  void refresh();

  QRadioButton* radio(AgeGroup group) const;
  QCheckBox* guardianConsentBox() const { return consent_; }
  KycButton* selfButton() const { return self_; }
  KycButton* guardianButton() const { return guardian_; }
  QLabel* statusLabel() const { return status_; }
  bool showsChoices() const;

  // The labels of the two buttons.
  static QString selfButtonTitle() { return getLocalizedLabel(QStringLiteral("본인인증 시작")); }
  static QString guardianButtonTitle() {
    return getLocalizedLabel(QStringLiteral("보호자 동의 및 보호자인증"));
  }

 Q_SIGNALS:
  // The person changed the age choice or the consent.
  void choiceChanged();

 private:
  void syncButtons();

  IdentityCheckState& state_;
  std::function<void(const Json&)> onSelfAnswer_;
  std::function<void(const Json&)> onGuardianAnswer_;
  QWidget* choices_ = nullptr;
  QRadioButton* over14_ = nullptr;
  QRadioButton* under14_ = nullptr;
  QCheckBox* consent_ = nullptr;
  QWidget* buttonSlot_ = nullptr;
  QPointer<KycButton> self_;
  QPointer<KycButton> guardian_;
  QWidget* verifiedView_ = nullptr;
  QWidget* statusRow_ = nullptr;
  QLabel* statusIcon_ = nullptr;
  QLabel* status_ = nullptr;
};

}  // namespace tixo::accounts
