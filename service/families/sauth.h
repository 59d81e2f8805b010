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
//   POST /api/sauth/cancel {"request_id"}, header X-Sauth-Poll-Secret: {"ok"}
//   GET  /api/sauth/status?request_id=ID: {"status", "desktop_info"}
//   POST /api/sauth/approve {"request_id", "usercode", "provider"} from the
//        signed-in phone of that user (a "credential" in the body must be
//        hers too): {"ok": true}; refusals are 400 or 403 with
//        {"error": INVALID_ID | INVALID_CREDENTIAL | ALREADY_APPROVED |
//        ALREADY_CANCELLED | EXPIRED}
//   POST /api/sauth/credential {"email", "pass", "device"}: {"usercode",
//        "credential"}, or 403 {"error": "INVALID_CREDENTIAL"}: the login
//        credential of an e-mail account, asked for right after its sign-in
//   POST /api/sauth/revoke, with the credential to end as the request's own:
//        {"ok"}; the credential is refused from then on (logout)
//
// Every signed-in call presents its login credential as "Authorization:
// Bearer <credential>" (the socket relay and the signaling relay in their
// own ways); callers.h turns it into the calling user before any handler.
//
// Trust: the poll secret goes only to the desktop that opened the request
// (it is not part of qr_url, which anyone near the screen can read), and only
// its holder learns the approved user, once. An approval counts only with a
// credential that was issued for the user it names. The service keeps SHA-256
// digests of secrets and credentials, never the values.
//
// Tables: sauth_requests (one row per request), sauth_credentials (one row
// per issued credential, with its device and, once revoked, when).

#include "families/service_context.h"

#include <QString>

namespace tixo::service {

bool registerSauthFamily(ServiceContext& context, QString* error);

namespace sauth {

enum class CredentialState { live, missing, unknown, revoked, deleted };
// "live", "missing", ...: the reason a refusal names.
const char* stateName(CredentialState state);

struct CredentialOwner {
  CredentialState state = CredentialState::missing;
  qint64 usercode = 0;  // the user it was issued to (also when revoked or deleted)
  bool live() const { return state == CredentialState::live; }
};

// A fresh login credential for the user (kept as its digest); empty when it
// could not be stored. device: the label the signing-in client gave.
QString issueLoginCredential(StateStore& store, qint64 usercode, const QString& device = {});
// Whose the credential is, and whether it still holds.
CredentialOwner ownerOf(StateStore& store, const QString& credential);
// The credential of "Bearer <credential>"; empty for anything else.
QString credentialOfAuthorization(const QByteArray& header);
QString bearerOf(const server::HttpRequest& request);
// Ends one credential (true when it was live), or every one of a user.
bool revoke(StateStore& store, const QString& credential);
void revokeAll(StateStore& store, qint64 usercode);

}  // namespace sauth

}  // namespace tixo::service
