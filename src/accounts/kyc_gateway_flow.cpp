/*
 * Runs one identity check as a chain of coroutines: consents, session, gateway page, verification,
 * then the host's callback. The session's merchant uid and guardian token are kept in the flow
 * between the start and verify calls, and so are the consents, which are sent with the
 * verification. Each step that waits holds a guarded pointer to the flow and looks at it
 * afterwards, because the hosting button can be destroyed meanwhile. Failures before the
 * verification end the chain early, and the outermost coroutine returns the flow to idle.
 */
#include "accounts/kyc_gateway_flow.h"
#include "accounts/kyc_gateway.h"
#include "accounts/kyc_gateway_button.h"
#include "accounts/signup_page_result.h"
#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "state/veko_interface_provider.h"
#include "widgets/account_routes.h"
#include "widgets/navigator.h"

namespace tixo::accounts {

namespace {

// Without a signed-in user the code is "0", the same value the link request refuses to send.
QString currentUserCode() {
  const UserPtr& user = VEKO_INTERFACE_PROVIDER::instance().userinfo;
  return user ? user->userCode : QStringLiteral("0");
}

// A missing member, a null and an empty text all give an empty string, so callers need a single
// isEmpty() test. Other types are turned into text.
QString textMember(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return QString();
  if (it->is_string()) return QString::fromStdString(it->get<std::string>());
  return valueText(*it);
}

}  // namespace

// The hooks are one shared object returned by reference, so replacing askConsents changes the
// question for every flow.
KycHooks& kycHooks() {
  static KycHooks hooks{&askConsentsWithDialog};
  return hooks;
}

KycFlow::KycFlow(bool isGuardian, QObject* parent) : QObject(parent), isGuardian_(isGuardian) {}

KycFlow::~KycFlow() = default;

void KycFlow::setBusy(bool busy) {
  // Setting the same state again emits nothing, which lets start() reset the state at its end
  // without a needless redraw.
  if (isBusy_ == busy) return;
  isBusy_ = busy;
  Q_EMIT changed();
}

QCoro::Task<bool> KycFlow::ensureBasicConsents() {
  // Consents once given stay with the flow, so a retry after a failed check goes straight to the
  // session call.
  if (consents_.basicGiven()) co_return true;
  if (!kycHooks().askConsents) co_return false;
  QPointer<KycFlow> self(this);
  auto ask = kycHooks().askConsents(context_, consents_);
  const std::optional<KycConsents> given = co_await ask;
  // A refused or incomplete answer leaves consents_ as it was, and the next tap asks again.
  if (!self || !given || !given->basicGiven()) co_return false;
  consents_ = *given;
  co_return true;
}

QCoro::Task<> KycFlow::start() {
  if (isBusy_ || isVerified_) co_return;  // the button is hidden then
  QPointer<KycFlow> self(this);
  try {
    auto task = run();
    co_await task;
  } catch (const std::exception& e) {
    // A network or decoding error: back to idle, nothing shown.
    tixoDebugPrint(QStringLiteral("본인인증 오류: ") + QString::fromUtf8(e.what()));
  }
  // Covers every early return and exception in run(). After a verified check busy is already
  // false, so this does nothing.
  if (self) setBusy(false);
}

QCoro::Task<> KycFlow::run() {
  QPointer<KycFlow> self(this);
  // Busy from before the consents question, so the button is hidden while the dialog is open.
  setBusy(true);
  auto consentsTask = ensureBasicConsents();
  const bool agreed = co_await consentsTask;
  if (!self || !agreed) co_return;

  Json body = Json::object();
  body["userId"] = currentUserCode().toStdString();
  const QString startPath =
      QString::fromLatin1(isGuardian_ ? kyc_gateway::kGuardianStart : kyc_gateway::kKycStart);
  auto startTask = kyc_gateway::postServiceJson(startPath, std::move(body));
  const api::HttpResult started = co_await startTask;
  if (!self) co_return;
  if (started.status != 200) {
    tixoDebugPrint(QStringLiteral("세션 생성 실패: ") + QString::number(started.status) +
                   QStringLiteral(" ") + started.text());
    co_return;
  }
  const std::optional<Json> session = kyc_gateway::answerObject(started);
  // Caught in start(), which logs it and goes back to idle.
  if (!session) throw std::runtime_error("the session answer is not a JSON object");
  tixoDebugPrint(*session);
  merchantUid_ = textMember(*session, "merchantUid");
  if (isGuardian_) gvToken_ = textMember(*session, "gvToken");
  if (merchantUid_.isEmpty()) {
    tixoDebugPrint(QStringLiteral("merchantUid가 비어 있습니다."));
    co_return;
  }

  // The slot has to exist before the push, because the page receives its number as an argument and
  // settles it later.
  const quint64 slot = page_result::open();
  shell::navigator().push(routes::CertificationArgs{
      .resultSlot = slot,
      .request = QString::fromStdString(jsonText(kyc_gateway::certificationRequest(merchantUid_))),
      .merchantCode = kyc_gateway::merchantCode()});
  auto pageTask = page_result::wait(slot);
  const std::optional<Json> gatewayResult = co_await pageTask;
  if (!self) co_return;
  // Closed without a result (the back button): idle again.
  if (!gatewayResult) co_return;
  auto resultTask = onGatewayResult(*gatewayResult, slot);
  co_await resultTask;
}

QCoro::Task<> KycFlow::onGatewayResult(Json result, quint64 pageSlot) {
  QPointer<KycFlow> self(this);
  // The result's members are texts, so the comparison is with "true". A missing member counts as a
  // failure as well, and nothing is sent to the service.
  if (textMember(result, "success") != QStringLiteral("true")) {
    setBusy(false);
    closeCertificationPage(pageSlot);
    co_return;
  }
  QString merchantUid = textMember(result, "merchant_uid");
  // When the gateway leaves the uid out, the one from the session answer is used.
  if (merchantUid.isEmpty()) merchantUid = merchantUid_;
  Json body = Json::object();
  body["impUid"] = textMember(result, "imp_uid").toStdString();
  body["merchantUid"] = merchantUid.toStdString();
  if (isGuardian_) body["gvToken"] = gvToken_.toStdString();
  body["agreeService"] = consents_.agreeService;
  body["agreePrivacy"] = consents_.agreePrivacy;
  body["agreeLocation"] = consents_.agreeLocation;
  body["agreeMarketing"] = consents_.agreeMarketing;
  body["agreePush"] = consents_.agreePush;
  const QString path =
      QString::fromLatin1(isGuardian_ ? kyc_gateway::kGuardianVerify : kyc_gateway::kKycVerify);

  api::HttpResult verified;
  // Caught here and not left to start(), so that the code below still closes the certification
  // page. Status 0 is not 200, so a broken transfer is handled like a refused answer.
  try {
    auto verifyTask = kyc_gateway::postServiceJson(path, std::move(body));
    verified = co_await verifyTask;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("본인인증 확인 오류: ") + QString::fromUtf8(e.what()));
    verified.status = 0;
  }
  if (!self) co_return;
  if (isGuardian_) tixoDebugPrint(QStringLiteral("guardian verify: ") + verified.text());
  std::optional<Json> answer;
  if (verified.status == 200) answer = kyc_gateway::answerObject(verified);
  if (answer) {
    // Both members are set before the one signal. Calling setBusy(false) first would show the
    // button again for a moment, since the check would not yet count as verified.
    isVerified_ = true;
    isBusy_ = false;
    Q_EMIT changed();
    // A copy: the host may drop the button (deferred) from inside the call.
    const std::function<void(const Json&)> onResult = onResult_;
    if (onResult) onResult(*answer);
    // Closes the page that hosts the button, which the completion view
    // announces; nothing when the button is gone by then.
    if (self) Timer::singleShot(kCloseAfterVerified, this, [] { shell::navigator().pop(); });
  } else {
    setBusy(false);
  }
  // Reached for accepted and refused answers alike. This pop removes the gateway's page now; the
  // timer's later pop is for the page beneath it.
  closeCertificationPage(pageSlot);
}

void KycFlow::closeCertificationPage(quint64 pageSlot) {
  shell::Navigator& nav = shell::navigator();
  const shell::ScreenEntry top = nav.current();
  // Only the page of this run may be popped. If the user has already gone back, or another check's
  // page with a different slot is on top, the navigator is left alone.
  if (top.name != shell::screenName<routes::CertificationArgs>()) return;
  const std::optional<routes::CertificationArgs> shown = shell::readArgs<routes::CertificationArgs>(top.args);
  if (!shown || shown->resultSlot != pageSlot) return;
  nav.pop();
}

}  // namespace tixo::accounts
