#pragma once
// One identity check, as the identity-check button runs it: the consents,
// the session call, the gateway's certification page and the verification
// call. The button (kyc_gateway_button.h) owns one flow and draws its state;
// the hosting page receives only the verification answer.
//
// States: idle -> busy (consents, session call) -> certification page open
// -> verifying -> verified. Every refusal or failure goes back to idle with
// nothing shown and the answer callback not called. After a successful
// verification the top screen (the page hosting the button) is closed
// 3 s later, unless the flow is gone by then.

#include "foundation/json.h"
#include "widgets/account_routes.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace tixo::accounts {

struct KycConsents {
  bool agreeService = false;  // required
  bool agreePrivacy = false;  // required
  bool agreeLocation = false;
  bool agreeMarketing = false;
  bool agreePush = false;
  bool basicGiven() const { return agreeService && agreePrivacy; }
  bool operator==(const KycConsents&) const = default;
};

struct KycHooks {
  // Asks for the consents, starting from the given ones; nothing when the
  // dialog was cancelled or closed. Default: the consents dialog.
  std::function<QCoro::Task<std::optional<KycConsents>>(QWidget* context, KycConsents current)> askConsents;
};
KycHooks& kycHooks();

// The screen name of the certification page (kyc_gateway_button.h).
inline constexpr const char* kCertificationPageName = tixo::routes::CertificationArgs::kScreen;
// The hosting screen is closed this long after a verification.
inline constexpr std::chrono::milliseconds kCloseAfterVerified{3000};

class KycFlow : public QObject {
  Q_OBJECT
 public:
  explicit KycFlow(bool isGuardian, QObject* parent = nullptr);
  ~KycFlow() override;

  bool isGuardian() const { return isGuardian_; }
  bool isVerified() const { return isVerified_; }
  bool isBusy() const { return isBusy_; }
  const KycConsents& consents() const { return consents_; }

  // Receives the decoded 200 answer of the verification, at most once per
  // successful check.
  void setOnResult(std::function<void(const Json&)> onResult) { onResult_ = std::move(onResult); }
  // Where dialogs open.
  void setContext(QWidget* context) { context_ = context; }

  // A tap on the button: the self check (_startAuth) or the guardian check
  // (_startGuardianAuth). Never throws.
  QCoro::Task<> start();
  // True when both required consents are given (asking when they are not).
  QCoro::Task<bool> ensureBasicConsents();

 Q_SIGNALS:
  void changed();

 private:
  QCoro::Task<> run();
  // Handles the gateway's result while the certification page is open.
  QCoro::Task<> onGatewayResult(Json result, quint64 pageSlot);
  void setBusy(bool busy);
  // Closes the certification page when it is still the top screen.
  static void closeCertificationPage(quint64 pageSlot);

  bool isGuardian_;
  bool isVerified_ = false;
  bool isBusy_ = false;
  KycConsents consents_;
  QString merchantUid_;
  QString gvToken_;
  std::function<void(const Json&)> onResult_;
  QPointer<QWidget> context_;
};

}  // namespace tixo::accounts
