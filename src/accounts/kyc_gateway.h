#pragma once
// The identity-verification gateway and the service's identity-check calls.
//
// The check runs in three steps: the service opens a session ("/kyc/start"
// or "/guardian/start"), the gateway's certification page runs in the in-app
// web view and hands its result back by navigating to the return address
// "sorvani://invitation" with the result as query items, and the service
// verifies the gateway's certification id ("/kyc/verify", "/guardian/verify").
//
// The certification page is our own small HTML text: it loads the gateway's
// JavaScript SDK from the gateway's base address (a setting), starts the
// certification with the request below and, when the SDK calls back instead
// of redirecting, goes to the return address itself. The web view catches
// the return address, so it is never opened with the system.
//
// The service calls are JSON POSTs on the API server with a 30 s bound: a
// server that never answers gives the synthetic 408 answer, so no check can
// hang the button.

#include "api/http_types.h"
#include "foundation/json.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tixo::accounts::kyc_gateway {

// Where the gateway page sends its result.
inline constexpr char kReturnScheme[] = "sorvani";
inline constexpr char kReturnAddress[] = "sorvani://invitation";
// The company named on the gateway's page.
inline constexpr char kCompany[] = "Corvex Corp.";
// Shown until the gateway page is ready.
inline constexpr char kLoadingText[] = "인증 페이지 로드 중...";

// The service paths.
inline constexpr char kKycStart[] = "/kyc/start";
inline constexpr char kKycVerify[] = "/kyc/verify";
inline constexpr char kGuardianStart[] = "/guardian/start";
inline constexpr char kGuardianVerify[] = "/guardian/verify";
inline constexpr char kSetUserCode[] = "/kyc/setusercode";

// Settings: the gateway's merchant identification code ("kycMerchantCode"),
// the channel code of the unified identity verification ("kycChannelCode"),
// and the gateway's base address ("kycGatewayUrl"; by default the local
// service's fake gateway, plain HTTP on the API host and port under
// "/gateway").
QString merchantCode();
QString channelCode();
QUrl gatewayBase();

// The request handed to the gateway: exactly pg, merchant_uid, company and
// m_redirect_url.
Json certificationRequest(const QString& merchantUid);
// The certification page's HTML for that request.
QString certificationHtml(const Json& request, const QString& merchant, const QUrl& gateway);
// The gateway's result from a navigation to the return address: the query
// items as texts. Nothing for any other address.
std::optional<Json> resultFromReturnUrl(const QUrl& url);

// A JSON POST of the identity calls: header "Content-Type: application/json",
// the compact body, 30 s for the answer head (then the synthetic 408).
// Throws api::HttpTransferError when a body breaks off.
QCoro::Task<api::HttpResult> postServiceJson(QString path, Json body);
// The answer as an object; nothing when it is not a JSON object.
std::optional<Json> answerObject(const api::HttpResult& result);

// Links an identity record to an account ("/kyc/setusercode" with the
// record key as a number and the user code as text). Sent only when the key
// is above 0 and the code is not "0"; true when the service answered 200
// with `ok` true. Never throws.
QCoro::Task<bool> setServiceUserCode(qint64 recordKey, QString usercode);

}  // namespace tixo::accounts::kyc_gateway
