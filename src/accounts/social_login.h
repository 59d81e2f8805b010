#pragma once
// The alternative login buttons under the start screen and on the account
// settings page of a visitor (SocialLoginButtons), and the styled row button
// they are made of (SocialLoginButton).
//
// On desktop platforms the group offers one button, the QR login, which
// opens "SimpleLoginQRPage". On phones it offers Kakao, Naver and Google:
// each runs the provider's sign-in (platform/social_signin.h), sends the
// provider's token to the service ("/api/oauth/..."), and, when the service
// knows the account, completes the login with loginProcessing; an account
// still waiting for its identity check (del_yn "P") passes the
// identity-check page first. No log line carries a token.

#include "foundation/json.h"
#include "models/model_user.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QAbstractButton;

namespace tixo::accounts {

enum class HapticKind { light, medium };

struct SocialLoginHooks {
  // Completes a login (default: loginProcessing).
  std::function<QCoro::Task<>(UserPtr user)> loginProcessing;
  // Runs the identity check of a pending account and yields what its page
  // returned (default: the VekoIdentityCertification page).
  std::function<QCoro::Task<std::optional<Json>>(UserPtr user)> identityCheck;
  // A haptic impact (default: nothing; this machine has no haptics).
  std::function<void(HapticKind kind)> haptic;
};
SocialLoginHooks& socialLoginHooks();

// What the hosting screen gives the group.
struct SocialLoginOptions {
  // Called with true when a confirmed account is about to be completed and
  // with false when an attempt ends (the start screen's onProcessing).
  std::function<void(bool)> progress;
  // The group sits on the account settings page: a completed login ends with
  // the group list opened by the group itself.
  bool insideSettings = false;
};

namespace social_login {

// The social checks.
inline constexpr char kKakaoCheck[] = "/api/oauth/kakaocheck";
inline constexpr char kNaverCheck[] = "/api/oauth/navercheck";
inline constexpr char kGoogleCheck[] = "/api/oauth/googlecheck";
// The two haptic impacts of a failure are this far apart.
inline constexpr std::chrono::milliseconds kFailHapticGap{80};

// One attempt each; they complete with no value and never throw.
QCoro::Task<> loginWithKakaoForMobile(SocialLoginOptions options);
QCoro::Task<> loginWithNaverForMobile(SocialLoginOptions options);
QCoro::Task<> loginWithGoogleForMobile(SocialLoginOptions options);

// The account decision on a decoded social check answer.
QCoro::Task<> accountDecision(std::optional<Json> answer, QString tag, SocialLoginOptions options);

// Opens the group list as the only route.
void moveToGroupList();
// A light and, 80 ms later, a medium impact; nothing on desktop platforms.
void processFailHaptic();
// The completion callback handed to the identity-check page: logs only.
void onVekoIdentityCertification(const Json& result);

}  // namespace social_login

// The styled row button: icon, label, forward arrow in a rounded box. The
// icon is the given widget, else the named icon of VekoIcons ("qr_code",
// "chat_bubble", ...) in the foreground colour, else none.
class SocialLoginButton : public QWidget {
  Q_OBJECT
 public:
  struct Style {
    QColor background = QColor::fromRgba(0xFFF5F5F5u);
    QColor foreground = QColor::fromRgba(0xFF1A1A1Au);
  };
  SocialLoginButton(QString label, std::function<void()> onTap, Style style, QWidget* iconWidget = nullptr,
                    QString glyph = QString(), QWidget* parent = nullptr);
  const QString& label() const { return label_; }
  void tap();
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString label_;
  std::function<void()> onTap_;
  Style style_;
  QString glyph_;
  QWidget* icon_ = nullptr;
};

class SocialLoginButtons : public QWidget {
  Q_OBJECT
 public:
  explicit SocialLoginButtons(SocialLoginOptions options = {}, QWidget* parent = nullptr);

  // The buttons shown, by object name: "qr_login" on desktop platforms,
  // "kakao_login", "naver_login", "google_login" on phones.
  QStringList buttonNames() const;
  SocialLoginButton* button(const QString& name) const;

 private:
  SocialLoginOptions options_;
};

}  // namespace tixo::accounts
