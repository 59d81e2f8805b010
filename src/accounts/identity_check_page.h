#pragma once
// The identity-check page for pending accounts (VekoIdentityCertification):
// the age section alone, for an account the server reports with del_yn "P"
// after a social login. The social login pushes it and waits for what it
// returns: the verification answer (with "userCode" when the identity record
// was linked to the account) when the page closes itself after an accepted
// check, nothing when it is closed any other way.
//
// An accepted check (self or guardian) links the record when there is one,
// hands the answer to the completion callback and closes the page 3 s later.
// A refused answer leaves the check button, which closes the page 3 s later
// with nothing.

#include "accounts/signup_age_section.h"
#include "accounts/signup_rules.h"
#include "models/model_user.h"
#include "widgets/account_routes.h"

#include <QVariantMap>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tixo::accounts {

inline constexpr const char* kIdentityCheckPageName = tixo::routes::IdentityCheckArgs::kScreen;
// An accepted check closes the page this long after its answer.
inline constexpr std::chrono::milliseconds kIdentityPageCloseDelay{3000};

class VekoIdentityCertification : public QWidget {
  Q_OBJECT
 public:
  VekoIdentityCertification(UserPtr pendingUser, std::function<void(const Json&)> completion,
                            quint64 resultSlot, QWidget* parent = nullptr);
  ~VekoIdentityCertification() override;
  // The screen from its navigator arguments (the result slot of a run).
  static QWidget* fromArgs(const tixo::routes::IdentityCheckArgs& args);

  IdentityCheckState& identity() { return identity_; }
  SignupAgeSection* ageSection() const { return age_; }
  const UserPtr& pendingUser() const { return user_; }

  void onResultFunction(const Json& answer);
  void onGVResultFunction(const Json& answer);
  // Links the record, calls the completion callback, closes 3 s later.
  QCoro::Task<> completionCertification(Json answer);
  // The link request with the pending user's code; on success the user's
  // del_yn becomes "N".
  QCoro::Task<bool> set_ServiceUserCode_to_PUTable();

 private:
  void closeWith(const Json& answer);

  UserPtr user_;
  std::function<void(const Json&)> completion_;
  quint64 slot_;
  IdentityCheckState identity_;
  SignupAgeSection* age_ = nullptr;
  bool completing_ = false;
};

namespace identity_check {

// Pushes the page for the pending user and waits until it closes: the
// answer it returned, or nothing.
QCoro::Task<std::optional<Json>> runIdentityCheck(UserPtr pendingUser,
                                                  std::function<void(const Json&)> completion);

}  // namespace identity_check

}  // namespace tixo::accounts
