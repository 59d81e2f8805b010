#pragma once
// HttpSauthHelper: the client of the QR login calls under "/api/sauth/".
//
// These are JSON calls sent with the plain request frame (header
// "Content-Type: application/json", JSON object bodies). Each waits at most
// the frame's 30 s for an answer; a time-out or a transport failure comes back
// as the frame's synthetic answer (408, 503, 500) instead of hanging the QR
// view or the approval button. The operations hand back the whole answer: the
// screens read the status, the body and its error member themselves.

#include "api/http_api_client.h"
#include "foundation/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace tixo::api {

class HttpSauthHelper : public HttpApiClient {
 public:
  HttpSauthHelper() = default;

  struct Path {
    static constexpr char request[] = "/api/sauth/request";
    static constexpr char result[] = "/api/sauth/result";
    static constexpr char cancel[] = "/api/sauth/cancel";
    static constexpr char status[] = "/api/sauth/status";
    static constexpr char approve[] = "/api/sauth/approve";
    static constexpr char credential[] = "/api/sauth/credential";
    static constexpr char revoke[] = "/api/sauth/revoke";
  };

  // The header that carries the desktop's poll secret on every result poll.
  static constexpr char kPollSecretHeader[] = "X-Sauth-Poll-Secret";
  // The exact Content-Type of these calls.
  static constexpr char kContentType[] = "application/json";

  // Desktop: opens a request. 200: {"request_id", "qr_url", "poll_secret"}.
  QCoro::Task<HttpResult> requestLogin(QString device, QString username);
  // Desktop: the request's result, proven by the poll secret of its answer.
  // 200: {"status", "user_id" and "credential" once after the approval}.
  QCoro::Task<HttpResult> fetchResult(QString requestId, QString pollSecret);
  // Desktop: gives the request up, proven by the same poll secret.
  QCoro::Task<HttpResult> cancelRequest(QString requestId, QString pollSecret);

  // Phone: which desktop asks. 200: {"status", "desktop_info"}.
  QCoro::Task<HttpResult> fetchStatus(QString requestId);
  // Phone: approves as the signed-in user, proven by its login credential.
  // 200 accepted; otherwise {"error": code}.
  QCoro::Task<HttpResult> approveLogin(QString requestId, QString usercode, QString provider,
                                       QString credential);
  // The login credential of an e-mail account, asked for right after its
  // sign-in; device labels it in the service's list. 200: {"usercode",
  // "credential"}.
  QCoro::Task<HttpResult> issueCredential(QString email, QString password, QString device = {});
  // Ends the given credential on the service (logout); it is presented as
  // the request's own authorization, whatever the client holds by then.
  // 200: {"ok": bool}.
  QCoro::Task<HttpResult> revokeCredential(QString credential);

 private:
  QCoro::Task<HttpResult> postObject(QString path, Json body);
};

}  // namespace tixo::api
