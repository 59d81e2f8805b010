#pragma once
// The social-login checks.
//   POST /api/oauth/kakaocheck {idToken}, /api/oauth/navercheck
//        {accessToken}, /api/oauth/googlecheck {idToken}:
//        {"success": true, "userinfo": {usercode, groupcode "0", username,
//        del_yn, provider}, "credential"}; {"success": false} for an empty
//        token. "credential" is the account's new login credential (with
//        the body's optional "device" label), which the phone presents on
//        its later calls.
//
// A loopback peer cannot check a provider's signature, so the token text
// stands for the provider's account: the service keeps only its SHA-256
// digest (never the token) with the user code it was given. An account seen
// for the first time gets a new user code and waits for its identity check
// (del_yn "P"); /kyc/setusercode makes it active.
//
// Table: social_accounts (provider, subject digest, usercode, state).

#include "families/service_context.h"

#include <QString>

namespace tixo::service {

bool registerSocialFamily(ServiceContext& context, QString* error);

}  // namespace tixo::service
