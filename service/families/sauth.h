#pragma once
// The QR login family: a desktop opens a login request and shows it as a QR
// code, a signed-in phone approves it, and the desktop polls the result.
//
//   POST /api/sauth/request {"desktop_info": {"device", "username"}}:
//        {"request_id", "qr_url", "poll_secret"}
//   GET  /api/sauth/result?request_id=ID, header X-Sauth-Poll-Secret:
//        {"status": "WAITING" | "APPROVED" | "CANCELLED" | "EXPIRED"}; the
//        first answer after the approval also holds "user_id" and a fresh
//        "credential" for that user, later ones do not
//   POST /api/sauth/cancel {"request_id"}: {"ok"}
//   GET  /api/sauth/status?request_id=ID: {"status", "desktop_info"}
//   POST /api/sauth/approve {"request_id", "usercode", "provider",
//        "credential"}: {"ok": true}; refusals are 400 or 403 with
//        {"error": INVALID_ID | INVALID_CREDENTIAL | ALREADY_APPROVED |
//        ALREADY_CANCELLED | EXPIRED}
//   POST /api/sauth/credential {"email", "pass"}: {"usercode", "credential"},
//        or 403 {"error": "INVALID_CREDENTIAL"}: the login credential of an
//        e-mail account, which its phone presents when it approves
//
// Trust: the poll secret goes only to the desktop that opened the request
// (it is not part of qr_url, which anyone near the screen can read), and only
// its holder learns the approved user, once. An approval counts only with a
// credential that was issued for the user it names. The service keeps SHA-256
// digests of secrets and credentials, never the values.
//
// Tables: sauth_requests (one row per request), sauth_credentials (one row
// per issued credential).

#include "families/service_context.h"

#include <QString>

namespace tixo::service {

bool registerSauthFamily(ServiceContext& context, QString* error);

namespace sauth {
// A fresh login credential for the user (kept as its digest); empty when it
// could not be stored.
QString issueLoginCredential(StateStore& store, qint64 usercode);
}  // namespace sauth

}  // namespace tixo::service
