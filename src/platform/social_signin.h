#pragma once
// Kakao, Naver and Google sign-in. The providers' SDKs exist only on phones;
// the desktop build has no SDK at all, so its implementation reports every
// provider unavailable and fails each call with the code "UNAVAILABLE". The
// social-login buttons are hidden on the desktop, so those calls are never
// reached there; FakeSocialSignIn plays a provider in tests (the phone paths
// run here with TIXO_PLATFORM=android).
//
// Only what the login buttons rely on is modelled: a token from a completed
// sign-in, Kakao's cancellation error, Naver's three outcomes and an absent
// Google account when the user cancels. Tokens are secrets: never log them.

#include <QString>

#include <qcoro/qcorotask.h>

#include <deque>
#include <optional>
#include <stdexcept>
#include <variant>

namespace tixo::platform {

enum class SocialProvider { kakao, naver, google };

// A provider call that failed: the platform's error code ("CANCELED" when
// the person cancelled in KakaoTalk, "UNAVAILABLE" on the desktop) and its
// message.
class SocialSignInError : public std::runtime_error {
 public:
  SocialSignInError(QString code, QString message);
  const QString& code() const { return code_; }
  const QString& message() const { return message_; }

 private:
  QString code_;
  QString message_;
};

// Kakao's cancellation code.
inline constexpr char kKakaoCanceled[] = "CANCELED";
// The desktop's answer to every provider call.
inline constexpr char kSignInUnavailable[] = "UNAVAILABLE";

// Naver reports a finished authentication through one of three outcomes.
struct NaverSuccess {};
struct NaverFailure {
  int status = 0;
  QString message;
};
struct NaverError {
  QString code;
  QString message;
};
using NaverOutcome = std::variant<NaverSuccess, NaverFailure, NaverError>;

// A signed-in Google account (opaque to the buttons).
struct GoogleAccount {
  QString id;
};

class SocialSignIn {
 public:
  virtual ~SocialSignIn() = default;

  // Whether this platform has the provider's SDK at all.
  virtual bool isAvailable(SocialProvider provider) const = 0;

  // --- Kakao ---
  virtual QCoro::Task<bool> isKakaoTalkInstalled() = 0;
  virtual QCoro::Task<> kakaoLogout() = 0;
  // A completed sign-in yields its ID token, or nothing when the result has
  // none. Throws SocialSignInError (code "CANCELED" when cancelled).
  virtual QCoro::Task<std::optional<QString>> loginWithKakaoTalk() = 0;
  // With the account-selection prompt.
  virtual QCoro::Task<std::optional<QString>> loginWithKakaoAccount() = 0;

  // --- Naver ---
  virtual QCoro::Task<> naverLogout() = 0;
  // Throws SocialSignInError when the authentication cannot even start.
  virtual QCoro::Task<NaverOutcome> naverAuthenticate() = 0;
  virtual QCoro::Task<QString> naverAccessToken() = 0;

  // --- Google (client id from the settings: "googleClientId") ---
  virtual QCoro::Task<> googleLogout() = 0;
  // Nothing when the person cancelled the account chooser.
  virtual QCoro::Task<std::optional<GoogleAccount>> googleSignIn() = 0;
  // The account's ID token, or nothing when its authentication has none.
  virtual QCoro::Task<std::optional<QString>> googleIdToken(GoogleAccount account) = 0;
};

// The desktop: no provider is available; every call throws "UNAVAILABLE".
class DesktopSocialSignIn final : public SocialSignIn {
 public:
  bool isAvailable(SocialProvider) const override { return false; }
  QCoro::Task<bool> isKakaoTalkInstalled() override;
  QCoro::Task<> kakaoLogout() override;
  QCoro::Task<std::optional<QString>> loginWithKakaoTalk() override;
  QCoro::Task<std::optional<QString>> loginWithKakaoAccount() override;
  QCoro::Task<> naverLogout() override;
  QCoro::Task<NaverOutcome> naverAuthenticate() override;
  QCoro::Task<QString> naverAccessToken() override;
  QCoro::Task<> googleLogout() override;
  QCoro::Task<std::optional<GoogleAccount>> googleSignIn() override;
  QCoro::Task<std::optional<QString>> googleIdToken(GoogleAccount account) override;
};

// A scripted provider for tests: every provider available; each sign-in
// answers with what the test set. Counts the calls.
class FakeSocialSignIn final : public SocialSignIn {
 public:
  // A token, no token, or a failure with a code.
  struct Failure {
    QString code;
    QString message;
  };
  using TokenOutcome = std::variant<std::optional<QString>, Failure>;

  bool kakaoTalkInstalled = true;
  TokenOutcome kakaoTalkResult = std::optional<QString>(QStringLiteral("kakao-talk-token"));
  TokenOutcome kakaoAccountResult = std::optional<QString>(QStringLiteral("kakao-account-token"));
  std::optional<Failure> kakaoLogoutFailure;

  // Thrown by naverAuthenticate when set (the start failed).
  std::optional<Failure> naverStartFailure;
  NaverOutcome naverOutcome = NaverSuccess{};
  QString naverToken = QStringLiteral("naver-access-token");

  // Nothing: the chooser was cancelled.
  std::optional<GoogleAccount> googleAccount = GoogleAccount{QStringLiteral("google-account")};
  std::optional<QString> googleToken = QStringLiteral("google-id-token");
  std::optional<Failure> googleSignInFailure;

  int kakaoTalkLogins = 0;
  int kakaoAccountLogins = 0;
  int naverAuthentications = 0;
  int googleSignIns = 0;
  int logouts = 0;

  bool isAvailable(SocialProvider) const override { return true; }
  QCoro::Task<bool> isKakaoTalkInstalled() override;
  QCoro::Task<> kakaoLogout() override;
  QCoro::Task<std::optional<QString>> loginWithKakaoTalk() override;
  QCoro::Task<std::optional<QString>> loginWithKakaoAccount() override;
  QCoro::Task<> naverLogout() override;
  QCoro::Task<NaverOutcome> naverAuthenticate() override;
  QCoro::Task<QString> naverAccessToken() override;
  QCoro::Task<> googleLogout() override;
  QCoro::Task<std::optional<GoogleAccount>> googleSignIn() override;
  QCoro::Task<std::optional<QString>> googleIdToken(GoogleAccount account) override;
};

// The sign-in services the application uses: the desktop one unless another
// was set.
SocialSignIn& socialSignIn();
// Installs the services (tests); nullptr restores the desktop one. The
// caller keeps ownership.
void setSocialSignIn(SocialSignIn* signIn);

}  // namespace tixo::platform
