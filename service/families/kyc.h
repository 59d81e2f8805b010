#pragma once
// The identity-check family and the fake verification gateway.
//
//   POST /kyc/start {userId}: {"merchantUid"}; opens a self-check session.
//   POST /kyc/verify {impUid, merchantUid, agreeService, agreePrivacy,
//        agreeLocation, agreeMarketing, agreePush}: {"ok": true, "age", "pk"}
//        when the gateway certified that session, else {"ok": false,
//        "message"}. Each session verifies once; both required consents
//        must be given.
//   POST /kyc/setusercode {userid: record key (number), usercode: text}:
//        {"ok": true} when the record now belongs to the caller (signed in
//        with the account's credential; "usercode" names her or nobody); a
//        pending account ("P") becomes active. The other calls are public:
//        the identity check comes before the sign-up.
//   (guardian.cpp) POST /guardian/start {userId}: {"gvToken", "merchantUid"};
//        POST /guardian/verify {impUid, merchantUid, gvToken, agree...}:
//        {"ok", "guardian_age"}.
//
// The fake gateway stands in for the outside verification service on
// loopback (the client's "kycGatewayUrl" points at it; by default it does):
//   GET  /gateway/iamport.js: the SDK the certification page loads; IMP.init
//        and IMP.certification(request) go to the certify page.
//   GET  /gateway/certify?<request>: a form asking for a birth date.
//   POST /gateway/certify: records the certification (a new imp_uid with the
//        session's merchant_uid and the birth date) and redirects to the
//        request's return address with success, imp_uid and merchant_uid;
//        "cancel" redirects with success=false. Only the client's own return
//        scheme ("sorvani:") is accepted as a return address.
//
// Tables: kyc_sessions (merchant_uid, kind "self"/"guardian", userid,
// gv_token, used), kyc_certifications (imp_uid, merchant_uid, success,
// birth), kyc_records (pk, kind, userid, age, consents JSON, usercode).

#include "families/service_context.h"

#include <QString>

#include <optional>

namespace tixo::server {
class HttpExchange;
}

namespace tixo::service {

bool registerKycFamily(ServiceContext& context, QString* error);
bool registerGuardianFamily(ServiceContext& context, QString* error);

namespace kyc {

struct Session {
  QString merchantUid;
  QString kind;
  QString userid;
  QString gvToken;
  bool used = false;
};

// A new session of that kind ("self", "guardian") for the user.
Session openSession(StateStore& store, const QString& kind, const QString& userid);
std::optional<Session> findSession(StateStore& store, const QString& merchantUid);

// Checks a verification body against its session and the gateway's
// certification, records the outcome and answers. For the guardian check the
// body's gvToken must match the session's.
void verify(server::HttpExchange& exchange, StateStore& store, const QString& kind);

// Whole years from the birth date (yyyy-MM-dd) to today; nothing when the
// text is no date or lies in the future.
std::optional<int> ageFromBirth(const QString& birth);

// The fake gateway's routes.
void registerGatewayRoutes(ServiceContext& context);

}  // namespace kyc
}  // namespace tixo::service
