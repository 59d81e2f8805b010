#pragma once
// Registers the account screens of sign-up, identity check and password
// reset with the navigator: "VekoMemberRegistrationPage",
// "VekoIdentityCertification" (opened by the social login through
// identity_check::runIdentityCheck), "KycCertificationPage" (opened by the
// identity-check button) and "PasswordReset" (argument "email").
// The start-up calls it once.
void installSignupScreens();
