/*
 * Runs the Kakao, Naver and Google sign-ins and draws the buttons that start them. Each flow marks
 * the user signed out, logs out of the provider, gets a token, posts it through socialCheck and
 * hands the answer to accountDecision, which is where the signed-in flag becomes true.
 * accountDecision stores the credential before login processing, and first asks for an identity
 * check when the account is marked "P". The login and identity steps go through replaceable
 * functions in socialLoginHooks, and the progress callback tells the page when processing starts
 * and ends. On a desktop the buttons offer a QR login instead.
 */
#include "accounts/social_login.h"
#include "accounts/identity_check_page.h"
#include "accounts/kyc_gateway.h"
#include "accounts/login_credential.h"
#include "accounts/login_processing.h"
#include "api/failure_line.h"
#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "foundation/settings.h"
#include "platform/social_signin.h"
#include "state/veko_auth_provider.h"
#include "widgets/account_routes.h"
#include "widgets/chatlist_routes.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/veko_icons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tixo::accounts {

namespace {

using platform::SocialSignInError;

// The default login step behind the hooks. The task is held in a local, so it lives in this
// coroutine's frame while it is awaited.
QCoro::Task<> defaultLoginProcessing(UserPtr user) {
  auto task = loginProcessing(std::move(user));
  co_await task;
}

// The default identity step behind the hooks. The JSON it returns is what accountDecision tests
// for "ok"; the callback passed along just logs its result.
QCoro::Task<std::optional<Json>> defaultIdentityCheck(UserPtr user) {
  auto task = identity_check::runIdentityCheck(std::move(user), &social_login::onVekoIdentityCertification);
  std::optional<Json> returned = co_await task;
  co_return returned;
}

void haptic(HapticKind kind) {
  // Desktops get no haptics, and an empty hook, which is how the hooks start out, is skipped as
  // well.
  if (platform::isDesktop()) return;
  if (const auto& fn = socialLoginHooks().haptic) fn(kind);
}

void progress(const SocialLoginOptions& options, bool value) {
  // The callback is optional, so the flows report through this helper instead of calling it
  // directly.
  if (options.progress) options.progress(value);
}

QString what(const std::exception& e) { return QString::fromUtf8(e.what()); }

// POSTs one social check with the provider's token as its one member; the
// decoded answer object, or nothing when the answer is not one.
QCoro::Task<std::optional<Json>> socialCheck(QString path, const char* member, QString token,
                                             QByteArray* body = nullptr) {
  // path and token are taken by value because the coroutine can outlive its caller's temporaries.
  // member is a bare pointer and must stay valid until the request is built, as the string
  // literals passed here do.
  Json request = Json::object();
  request[member] = token.toStdString();
  auto task = kyc_gateway::postServiceJson(path, std::move(request));
  const api::HttpResult result = co_await task;
  // The raw body is handed out before decoding, so the caller can log a reply even when it holds
  // no JSON object.
  if (body) *body = result.body;
  co_return kyc_gateway::answerObject(result);
}

// The answer in a log line: its login credential (and any other secret)
// left out.
QString answerText(const std::optional<Json>& answer) {
  return answer ? api::redactSecrets(debug::text(*answer)) : QStringLiteral("null");
}

// The login credential the check answers with a confirmed account; empty
// when it holds none.
QString credentialOf(const Json& answer) {
  const auto it = answer.find("credential");
  // The type test comes first because get<std::string>() throws on other types. A missing or
  // non-string credential gives empty text, which keepCredential refuses.
  return it != answer.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Holds the check's credential before the login completion, whose calls
// present it. Without one the service would refuse every call after the
// sign-in: nobody is signed in then.
QCoro::Task<bool> keepCredential(const UserPtr& user, QString credential) {
  if (credential.isEmpty()) {
    tixoDebugPrint(QStringLiteral("소셜로그인: 확인 답에 로그인 자격 증명이 없어 로그인하지 않습니다."));
    co_return false;
  }
  // True is returned after the store has finished, so the caller may go straight on to login
  // processing. An exception from keep travels through accountDecision to the provider flow's
  // catch block.
  auto keeping = login_credential::keep(user->userCode, std::move(credential));
  co_await keeping;
  co_return true;
}

}  // namespace

SocialLoginHooks& socialLoginHooks() {
  // Built on first use and handed out by reference, so a hook replaced by a caller applies to the
  // logins that follow. The haptic hook starts empty.
  static SocialLoginHooks hooks{&defaultLoginProcessing, &defaultIdentityCheck, {}};
  return hooks;
}

namespace social_login {

void moveToGroupList() { shell::navigator().resetTo(routes::GroupListArgs{}); }

void processFailHaptic() {
  if (platform::isDesktop()) return;
  haptic(HapticKind::light);
  // The failure signal is a light pulse now and a medium one after kFailHapticGap. The timer hangs
  // on the application object, so the second pulse does not depend on the login page still being
  // open.
  Timer::singleShot(kFailHapticGap, QCoreApplication::instance(), [] { haptic(HapticKind::medium); });
}

void onVekoIdentityCertification(const Json& result) {
  // Logs the result and nothing more; the sign-in continues in accountDecision from the value that
  // the identity check returns.
  tixoDebugPrint(QStringLiteral("본인 인증의 마무리 프로세스.: ") + debug::text(result));
}

// Turns the service's answer into a sign-in. It continues for a JSON object whose "success" is the
// boolean true and whose "userinfo" is an object; the text "true" or the number 1 does not pass.
// User code "0" ends it quietly, as does a del_yn other than "N" or "P". "N" signs in directly,
// "P" after an identity check. A quiet end leaves the signed-in flag as the calling flow set it at
// its start, which is false.
QCoro::Task<> accountDecision(std::optional<Json> answer, QString tag, SocialLoginOptions options) {
  if (!answer || !answer->is_object()) co_return;
  const auto success = answer->find("success");
  if (success == answer->end() || !success->is_boolean() || !success->get<bool>()) co_return;
  const auto info = answer->find("userinfo");
  if (info == answer->end() || !info->is_object()) co_return;
  UserPtr user = User::fromJson(*info);
  tixoDebugPrint(QStringLiteral("소셜로그인 확인된 유저인포메이션 info: ") + debug::text(user->toJson()));
  if (user->userCode == QStringLiteral("0")) co_return;
  const QString credential = credentialOf(*answer);
  SocialLoginHooks& hooks = socialLoginHooks();
  if (user->del_yn == QStringLiteral("N")) {
    auto keeping = keepCredential(user, credential);
    const bool held = co_await keeping;
    if (!held) co_return;
    // Progress is switched on here but not off: the calling flow does that when this task returns,
    // or in its catch block when it throws.
    progress(options, true);
    auto login = hooks.loginProcessing(user);
    co_await login;
    // Comes after login processing has finished. If that throws, this line is skipped and the
    // exception reaches the calling flow.
    VEKO_LOGIN_INTERFACE().setIsSignedIn(true);
    haptic(HapticKind::medium);
    co_return;
  }
  if (user->del_yn != QStringLiteral("P")) co_return;
  tixoDebugPrint(QStringLiteral("--------------------------#") + tag +
                 QStringLiteral(" 본인 인증 프로세스 시작!"));
  haptic(HapticKind::medium);
  auto check = hooks.identityCheck(user);
  const std::optional<Json> returned = co_await check;
  if (!returned || !returned->is_object()) co_return;
  const auto ok = returned->find("ok");
  // A missing or non-boolean "ok" counts as not passed. The login then ends before any credential
  // is stored or progress is shown.
  if (ok == returned->end() || !ok->is_boolean() || !ok->get<bool>()) co_return;
  // For a pending account the credential is stored at this point, after the check has passed, so
  // an abandoned check does not leave one behind from this login.
  auto keeping = keepCredential(user, credential);
  const bool held = co_await keeping;
  if (!held) co_return;
  progress(options, true);
  // The user object was read from the answer given before the check and still says "P". It is
  // changed so that login processing works with a confirmed account.
  user->del_yn = QStringLiteral("N");
  auto login = hooks.loginProcessing(user);
  co_await login;
  VEKO_LOGIN_INTERFACE().setIsSignedIn(true);
  tixoDebugPrint(QStringLiteral("--------------------------#") + tag +
                 QStringLiteral(" 본인 인증 프로세스 결과: ") + debug::text(*returned));
}

// Takes the token from the KakaoTalk app when it is installed, otherwise from the account login.
// The inner try blocks deal with a failed logout or login; the outer one catches what is thrown
// elsewhere, such as by the installation query. The options are copied because the task runs on
// after the tap handler has returned.
QCoro::Task<> loginWithKakaoForMobile(SocialLoginOptions options) {
  platform::SocialSignIn& kakao = platform::socialSignIn();
  try {
    VEKO_LOGIN_INTERFACE().setIsSignedIn(false);
    auto installedTask = kakao.isKakaoTalkInstalled();
    const bool installed = co_await installedTask;
    // The logout has its own try block so that its failure is logged and the login still goes on.
    try {
      auto logout = kakao.kakaoLogout();
      co_await logout;
      tixoDebugSOCIAL_LOGIN(QStringLiteral("카카오 로그아웃 완료"));
    } catch (const std::exception& e) {
      tixoDebugSOCIAL_LOGIN(QStringLiteral("카카오 로그아웃 실패: ") + what(e));
    }
    if (installed) {
      try {
        auto login = kakao.loginWithKakaoTalk();
        const std::optional<QString> token = co_await login;
        // Without a token nothing is posted and progress was not switched on, so the flow simply
        // runs on to the test at its end.
        if (token) {
          auto check = socialCheck(QString::fromLatin1(kKakaoCheck), "idToken", *token);
          std::optional<Json> answer = co_await check;
          tixoDebugPrint(QStringLiteral("-------------------------- kakaocheck res: ") + answerText(answer));
          auto decision = accountDecision(std::move(answer), QStringLiteral("kakao"), options);
          co_await decision;
          progress(options, false);
        }
      } catch (const std::exception& e) {
        tixoDebugSOCIAL_LOGIN(QStringLiteral("카카오톡으로 로그인 실패 #0 ") + what(e));
        // The exception may come from accountDecision after it switched progress on, so progress
        // is switched off whatever the cause.
        progress(options, false);
        // The cast gives null for exceptions of other types, so code() is read from a provider
        // error alone. The cancel code ends the flow here with the failure haptic.
        const auto* platformError = dynamic_cast<const SocialSignInError*>(&e);
        if (platformError && platformError->code() == QString::fromLatin1(platform::kKakaoCanceled)) {
          processFailHaptic();
          co_return;
        }
      }
    } else {
      try {
        auto login = kakao.loginWithKakaoAccount();
        const std::optional<QString> token = co_await login;
        tixoDebugSOCIAL_LOGIN(QStringLiteral("카카오계정으로 로그인 성공 #1"));
        if (token) {
          auto check = socialCheck(QString::fromLatin1(kKakaoCheck), "idToken", *token);
          std::optional<Json> answer = co_await check;
          tixoDebugPrint(QStringLiteral("-------------------------- kakaocheck res: ") + answerText(answer));
          // The tag appears in log lines and has no other effect; "kakao2" tells the account login
          // from the app login.
          auto decision = accountDecision(std::move(answer), QStringLiteral("kakao2"), options);
          co_await decision;
          progress(options, false);
        }
      } catch (const std::exception& e) {
        tixoDebugSOCIAL_LOGIN(QStringLiteral("카카오계정으로 로그인 실패 #1 ") + what(e));
        progress(options, false);
        processFailHaptic();
      }
    }
    // The flag was set to false at the start, so true here means that this login went through.
    if (options.insideSettings && VEKO_LOGIN_INTERFACE().isSignedIn()) moveToGroupList();
  } catch (const std::exception& e) {
    progress(options, false);
    processFailHaptic();
    tixoDebugSOCIAL_LOGIN(QStringLiteral("카카오 로그인 오류: ") + what(e));
  }
}

// Naver can fail in three ways: an exception, a NaverError or a NaverFailure in the outcome. Each
// is logged, switches progress off, gives the failure haptic and returns. After a successful
// outcome the token is fetched by a call of its own.
QCoro::Task<> loginWithNaverForMobile(SocialLoginOptions options) {
  platform::SocialSignIn& naver = platform::socialSignIn();
  VEKO_LOGIN_INTERFACE().setIsSignedIn(false);
  try {
    auto logout = naver.naverLogout();
    co_await logout;
    tixoDebugSOCIAL_LOGIN(QStringLiteral("네이버 로그아웃 완료"));
  } catch (const std::exception& e) {
    tixoDebugSOCIAL_LOGIN(
        QStringLiteral("네이버 로그아웃 에러: loginWithNaverForMobile() 도입부 초기화 시 ") + what(e));
  }
  // Declared outside the try block because the tests below need it. get_if gives null unless the
  // outcome holds the alternative asked for.
  platform::NaverOutcome outcome;
  try {
    auto authenticate = naver.naverAuthenticate();
    outcome = co_await authenticate;
  } catch (const std::exception& e) {
    tixoDebugSOCIAL_LOGIN(QStringLiteral("네이버 로그인 예외 발생: ") + what(e));
    progress(options, false);
    processFailHaptic();
    co_return;
  }
  if (const auto* error = std::get_if<platform::NaverError>(&outcome)) {
    tixoDebugSOCIAL_LOGIN(QStringLiteral("네이버 로그인 에러: [") + error->code + QStringLiteral("] ") +
                          error->message);
    progress(options, false);
    processFailHaptic();
    co_return;
  }
  if (const auto* failure = std::get_if<platform::NaverFailure>(&outcome)) {
    tixoDebugSOCIAL_LOGIN(QStringLiteral("네이버 로그인 실패: [") + QString::number(failure->status) +
                          QStringLiteral("] ") + failure->message);
    progress(options, false);
    processFailHaptic();
    co_return;
  }
  try {
    auto tokenTask = naver.naverAccessToken();
    const QString token = co_await tokenTask;
    // Naver's check takes an access token under "accessToken", while the Kakao and Google checks
    // take an ID token under "idToken".
    auto check = socialCheck(QString::fromLatin1(kNaverCheck), "accessToken", token);
    std::optional<Json> answer = co_await check;
    auto decision = accountDecision(std::move(answer), QStringLiteral("naver"), options);
    co_await decision;
    progress(options, false);
    if (options.insideSettings && VEKO_LOGIN_INTERFACE().isSignedIn()) moveToGroupList();
  } catch (const std::exception& e) {
    // A failed completion must not leave the processing form up.
    tixoDebugSOCIAL_LOGIN(QStringLiteral("네이버 로그인 오류: ") + what(e));
    progress(options, false);
  }
}

// Works in three steps: account, ID token from that account, then the check. A failed logout is
// caught separately, so it does not stop the sign-in.
QCoro::Task<> loginWithGoogleForMobile(SocialLoginOptions options) {
  platform::SocialSignIn& google = platform::socialSignIn();
  VEKO_LOGIN_INTERFACE().setIsSignedIn(false);
  try {
    try {
      auto logout = google.googleLogout();
      co_await logout;
      tixoDebugSOCIAL_LOGIN(QStringLiteral("googleSignIn 로그아웃 완료"));
    } catch (const std::exception& e) {
      tixoDebugSOCIAL_LOGIN(
          QStringLiteral("googleSignIn 로그아웃 에러: loginWithGoogleForMobile() 도입부 초기화 시 ") +
          what(e));
    }
    auto signIn = google.googleSignIn();
    const std::optional<platform::GoogleAccount> account = co_await signIn;
    // An empty account stands for a cancelled sign-in. It is not treated as a failure, so no
    // haptic follows.
    if (!account) {
      tixoDebugSOCIAL_LOGIN(QStringLiteral("구글 로그인 취소됨"));
      progress(options, false);
      co_return;
    }
    auto tokenTask = google.googleIdToken(*account);
    const std::optional<QString> token = co_await tokenTask;
    if (token) {
      QByteArray body;
      auto check = socialCheck(QString::fromLatin1(kGoogleCheck), "idToken", *token, &body);
      std::optional<Json> answer = co_await check;
      // The body is logged as text and may carry the login credential, so secrets are taken out
      // first.
      tixoDebugSOCIAL_LOGIN(QStringLiteral("googleSignIn response.body: ") +
                            api::redactSecrets(QString::fromUtf8(body)));
      auto decision = accountDecision(std::move(answer), QStringLiteral("google"), options);
      co_await decision;
      progress(options, false);
    }
  } catch (const std::exception& e) {
    tixoDebugSOCIAL_LOGIN(QStringLiteral("구글 로그인 실패: ") + what(e));
    progress(options, false);
    processFailHaptic();
  }
  // Also reached after a caught exception. The flag has been false since the start unless
  // accountDecision raised it, so a failed login does not change the screen.
  if (options.insideSettings && VEKO_LOGIN_INTERFACE().isSignedIn()) moveToGroupList();
}

}  // namespace social_login

// ---- SocialLoginButton -------------------------------------------------------

namespace {
constexpr int kButtonRadius = 12;
constexpr int kButtonHeight = 52;
constexpr int kRowGap = 12;
}  // namespace

SocialLoginButton::SocialLoginButton(QString label, std::function<void()> onTap, Style style,
                                     QWidget* iconWidget, QString glyph, QWidget* parent)
    : QWidget(parent),
      label_(std::move(label)),
      onTap_(std::move(onTap)),
      style_(style),
      glyph_(std::move(glyph)) {
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(kButtonHeight);  // a row button, whatever room the column has
  if (iconWidget) {
    // The button becomes the parent and thus the owner of the icon widget, and paintEvent then
    // leaves out the glyph.
    icon_ = iconWidget;
    icon_->setParent(this);
    // The left edge of 16 matches iconLeft in paintEvent, so both kinds of icon line up. For an
    // icon 24 high, the top is (52 - 24) / 2 = 14.
    icon_->move(16, (kButtonHeight - icon_->height()) / 2);
  }
}

QSize SocialLoginButton::sizeHint() const { return {320, kButtonHeight}; }

void SocialLoginButton::tap() {
  if (onTap_) onTap_();
}

void SocialLoginButton::mouseReleaseEvent(QMouseEvent* event) {
  // The tap happens on release and inside the button, so a press can still be called off by
  // dragging out before letting go.
  if (rect().contains(event->position().toPoint())) tap();
}

void SocialLoginButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-unit inset centres the 1-unit pen within the edge pixels: a 320 by 52 button gets a
  // box from 0.5 to 319.5 across and 0.5 to 51.5 down. Without it half of the border would fall
  // outside the widget.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(QColor::fromRgba(0xFFE0E0E0u), 1));
  p.setBrush(style_.background);
  p.drawRoundedRect(box, kButtonRadius, kButtonRadius);
  p.setPen(style_.foreground);
  const int iconLeft = 16;
  const int iconSize = 24;
  // Icons come from our own drawings: a font may lack the glyphs.
  const QSize iconBox(iconSize, iconSize);
  if (!icon_ && !glyph_.isEmpty()) {
    p.drawPixmap(QPoint(iconLeft, (height() - iconSize) / 2),
                 VekoIcons::tinted(glyph_, style_.foreground, iconBox));
  }
  p.setFont(widgets::lib_veko_ui::vekoFont(16, QFont::Medium));
  // The text starts at 16 + 24 + 12 = 52, also when there is no icon. At a width of 320 it gets
  // 320 - 52 - 40 = 228 units and ends at 280, four units before the chevron at 284.
  const int textLeft = iconLeft + iconSize + kRowGap;
  p.drawText(QRect(textLeft, 0, width() - textLeft - 40, height()), Qt::AlignVCenter | Qt::AlignLeft, label_);
  constexpr int kChevron = 20;
  p.drawPixmap(
      QPoint(width() - 36, (height() - kChevron) / 2),
      VekoIcons::tinted(QStringLiteral("chevron_right"), style_.foreground, QSize(kChevron, kChevron)));
}

// ---- SocialLoginButtons ------------------------------------------------------

SocialLoginButtons::SocialLoginButtons(SocialLoginOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kRowGap);
  // Phones and tablets share the phone layout; the tablet test answers false
  // everywhere, so the desktop test alone decides.
  if (platform::isDesktop()) {
    auto* qr = new SocialLoginButton(
        getLocalizedLabel(QStringLiteral("mobile_easy_login")),
        [] { shell::navigator().push(routes::QrLoginArgs{}); }, {}, nullptr, QStringLiteral("qr_code"), this);
    qr->setObjectName(QStringLiteral("qr_login"));
    column->addWidget(qr);
    return;
  }
  // The tap handlers copy the options and do not capture this, so a detached login can go on after
  // these buttons are gone.
  const SocialLoginOptions opts = options_;
  auto* kakao = new SocialLoginButton(
      getLocalizedLabel(QStringLiteral("login_with_kakao")),
      [opts] { tixo::detach(social_login::loginWithKakaoForMobile(opts), QStringLiteral("kakao login")); },
      {QColor::fromRgba(0xFFFEE500u), QColor::fromRgba(0xFF1A1A1Au)}, nullptr, QStringLiteral("chat_bubble"),
      this);
  kakao->setObjectName(QStringLiteral("kakao_login"));
  column->addWidget(kakao);

  const auto naverTap = [opts] {
    tixo::detach(social_login::loginWithNaverForMobile(opts), QStringLiteral("naver login"));
  };
  // The provider's own round button, in Korean only for a Korean interface.
  auto* round = new QPushButton(QStringLiteral("N"));
  round->setObjectName(QStringLiteral("naver_round"));
  round->setFixedSize(24, 24);
  round->setAccessibleName(getLocalizedLabel(QStringLiteral("네이버 로그인")));
  round->setStyleSheet(
      QStringLiteral("background: #03C75A; color: white; border-radius: 12px; font-weight: bold;"));
  // The round button takes its own clicks, so they do not reach mouseReleaseEvent of the row
  // around it. Without this connection a tap on the icon would do nothing.
  connect(round, &QPushButton::clicked, this, naverTap);
  // The row adopts the parentless round button as its icon; the glyph name stays empty because
  // nothing needs to be painted there.
  auto* naver = new SocialLoginButton(getLocalizedLabel(QStringLiteral("login_with_naver")), naverTap, {},
                                      round, QString(), this);
  naver->setObjectName(QStringLiteral("naver_login"));
  column->addWidget(naver);

  auto* google = new SocialLoginButton(
      getLocalizedLabel(QStringLiteral("login_with_google")),
      [opts] { tixo::detach(social_login::loginWithGoogleForMobile(opts), QStringLiteral("google login")); },
      {}, nullptr, QStringLiteral("g_letter"), this);
  google->setObjectName(QStringLiteral("google_login"));
  column->addWidget(google);
}

QStringList SocialLoginButtons::buttonNames() const {
  QStringList names;
  // Lists direct children in child order: "kakao_login", "naver_login", "google_login" on a phone,
  // or "qr_login" alone on a desktop. The round Naver button is nested and of another type, so it
  // is left out.
  for (const auto* b : findChildren<SocialLoginButton*>(QString(), Qt::FindDirectChildrenOnly))
    names << b->objectName();
  return names;
}

SocialLoginButton* SocialLoginButtons::button(const QString& name) const {
  // Gives null when the layout has no button of that name, for example "kakao_login" on a desktop.
  return findChild<SocialLoginButton*>(name, Qt::FindDirectChildrenOnly);
}

}  // namespace tixo::accounts
