/*
 * Answers sign-in calls from one of two implementations, chosen by a single static pointer. The
 * desktop one throws for each provider call except the KakaoTalk check, which is simply false. The
 * fake's sign-in methods count the call first, then throw the configured failure or return the
 * configured result. Errors thrown inside these coroutines reach the caller when it awaits the
 * task.
 */
#include "platform/social_signin.h"

namespace tixo::platform {

// The base class is built first, so what() reads code and message before they are moved into the
// members. It gives text such as "CANCELED: message".
SocialSignInError::SocialSignInError(QString code, QString message)
    : std::runtime_error((code + QStringLiteral(": ") + message).toStdString()),
      code_(std::move(code)),
      message_(std::move(message)) {}

namespace {

SocialSignIn*& installed() {
  static SocialSignIn* signIn = nullptr;
  return signIn;
}

[[noreturn]] void unavailable() {
  throw SocialSignInError(QString::fromLatin1(kSignInUnavailable),
                          QStringLiteral("social sign-in is not available on this platform"));
}

[[noreturn]] void fail(const FakeSocialSignIn::Failure& failure) {
  throw SocialSignInError(failure.code, failure.message);
}

// A Failure becomes an exception; an empty optional is passed on as a completed sign-in without a
// token.
std::optional<QString> tokenOf(const FakeSocialSignIn::TokenOutcome& outcome) {
  if (const auto* failure = std::get_if<FakeSocialSignIn::Failure>(&outcome)) fail(*failure);
  return std::get<std::optional<QString>>(outcome);
}

}  // namespace

// --- desktop ---

QCoro::Task<bool> DesktopSocialSignIn::isKakaoTalkInstalled() { co_return false; }
QCoro::Task<> DesktopSocialSignIn::kakaoLogout() {
  unavailable();
  // Never reached, but co_return is what makes this function a coroutine, so the exception is
  // stored in the task instead of leaving the call itself. The methods below rely on the same
  // pattern.
  co_return;
}
QCoro::Task<std::optional<QString>> DesktopSocialSignIn::loginWithKakaoTalk() {
  unavailable();
  co_return std::nullopt;
}
QCoro::Task<std::optional<QString>> DesktopSocialSignIn::loginWithKakaoAccount() {
  unavailable();
  co_return std::nullopt;
}
QCoro::Task<> DesktopSocialSignIn::naverLogout() {
  unavailable();
  co_return;
}
QCoro::Task<NaverOutcome> DesktopSocialSignIn::naverAuthenticate() {
  unavailable();
  co_return NaverSuccess{};
}
QCoro::Task<QString> DesktopSocialSignIn::naverAccessToken() {
  unavailable();
  co_return QString();
}
QCoro::Task<> DesktopSocialSignIn::googleLogout() {
  unavailable();
  co_return;
}
QCoro::Task<std::optional<GoogleAccount>> DesktopSocialSignIn::googleSignIn() {
  unavailable();
  co_return std::nullopt;
}
QCoro::Task<std::optional<QString>> DesktopSocialSignIn::googleIdToken(GoogleAccount) {
  unavailable();
  co_return std::nullopt;
}

// --- fake ---

QCoro::Task<bool> FakeSocialSignIn::isKakaoTalkInstalled() { co_return kakaoTalkInstalled; }
QCoro::Task<> FakeSocialSignIn::kakaoLogout() {
  // One counter serves all three providers' logouts, and it also counts a logout that then fails.
  ++logouts;
  if (kakaoLogoutFailure) fail(*kakaoLogoutFailure);
  co_return;
}
QCoro::Task<std::optional<QString>> FakeSocialSignIn::loginWithKakaoTalk() {
  ++kakaoTalkLogins;
  co_return tokenOf(kakaoTalkResult);
}
QCoro::Task<std::optional<QString>> FakeSocialSignIn::loginWithKakaoAccount() {
  ++kakaoAccountLogins;
  co_return tokenOf(kakaoAccountResult);
}
QCoro::Task<> FakeSocialSignIn::naverLogout() {
  ++logouts;
  co_return;
}
QCoro::Task<NaverOutcome> FakeSocialSignIn::naverAuthenticate() {
  ++naverAuthentications;
  // A failed start is thrown, whereas NaverFailure and NaverError are returned as ordinary
  // outcomes.
  if (naverStartFailure) fail(*naverStartFailure);
  co_return naverOutcome;
}
QCoro::Task<QString> FakeSocialSignIn::naverAccessToken() { co_return naverToken; }
QCoro::Task<> FakeSocialSignIn::googleLogout() {
  ++logouts;
  co_return;
}
QCoro::Task<std::optional<GoogleAccount>> FakeSocialSignIn::googleSignIn() {
  ++googleSignIns;
  // A set failure wins over googleAccount, whatever that holds.
  if (googleSignInFailure) fail(*googleSignInFailure);
  co_return googleAccount;
}
QCoro::Task<std::optional<QString>> FakeSocialSignIn::googleIdToken(GoogleAccount) { co_return googleToken; }

SocialSignIn& socialSignIn() {
  if (SocialSignIn* signIn = installed()) return *signIn;
  static DesktopSocialSignIn desktop;
  return desktop;
}

void setSocialSignIn(SocialSignIn* signIn) { installed() = signIn; }

}  // namespace tixo::platform
