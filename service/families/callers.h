#pragma once
// Who is calling: the step before every route's handler.
//
// A signed-in client presents its login credential on every call
// ("Authorization: Bearer <credential>", issued by the sauth family at each
// sign-in). The gate turns it into the calling user (HttpRequest::caller)
// before the handler runs, and refuses what the credential does not allow:
//
//   401 {"error": "unauthorized", "reason": "missing" | "unknown" | "revoked"
//       | "deleted"}: a call that is not public, without a live credential
//       (the client takes its user back to the start screen, her data kept);
//   403 {"error": "forbidden", "reason": "actor", "field": NAME}: the body
//       names somebody else as the one who acts (sendercode, editor, ...);
//   400 {"error": "bad_request", "reason": "repeated", "field": NAME}: the
//       body names the one who acts twice.
//
// The public calls (sign-up, sign-in, password reset, the QR request of a
// signed-out desktop, the identity gateway, the service's status and the web
// pages) are listed in one table in callers.cpp; a public call presented
// with a credential that does not hold is answered as if it had none. Every
// other call needs a live credential, and the fields its table line names
// (or, without a line, kDefaultActorFields) must name its user when they name
// anyone. What the user may then do to others is each family's rule, read
// from callerOf().

#include "families/service_context.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tixo::service::callers {

// The fields that name the one who acts wherever they appear, unless a
// route's line says otherwise.
inline constexpr const char* kDefaultActorFields =
    "sendercode editor writerusercode invitercode makerusercode grant_by revoke_by";

// Installs the gate in the context's router. Call once, before any request.
void install(ServiceContext& context);

// The calling user of a request the gate let through; 0 for a public call
// made without a live credential.
inline qint64 callerOf(const server::HttpExchange& exchange) { return exchange.request().caller; }

// How the table classes a route: public, or signed in with these actor
// fields (space-separated). For the tests that check the table against the
// routes served.
struct RouteAccess {
  bool isPublic = false;
  QByteArray actorFields;
  bool listed = false;  // the route has a line of its own
};
RouteAccess accessOf(QByteArrayView method, QByteArrayView path);

// Answers a refusal in the gate's shapes (for handlers that refuse by role).
void refuseUnauthorized(server::HttpExchange& exchange, const char* reason);
void refuseForbidden(server::HttpExchange& exchange, const char* reason);

}  // namespace tixo::service::callers
