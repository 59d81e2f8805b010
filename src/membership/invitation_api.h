#pragma once
// The invitation and group-editing endpoints of the API server.
//
// These are plain JSON requests (Content-Type "application/json;
// charset=utf-8", members in the order shown) that carry no identity beyond
// their bodies. Each is bounded by the request frame's 30 s, after which the
// frame's synthetic 408 answer stands for the server's, so a page that waits
// on one always reaches its error state.
//
//   POST /api/invitation/getinvitations {usercode: "", groupcode, roomcode}
//   POST /api/invitation/setstatus      {request_id, status}
//   POST /api/invitation/request        {invitercode, groupcode, roomcode,
//                                        usertype, description | null}
//   GET  /api/invitation/getinvitation?request_id=<id, percent-encoded>
//   POST /api/invitation/accept         {request_id, usercode, information | null}
//   POST /api/group/create              the whole ordered field set
//   POST /api/group/update/<groupcode>  the changed fields only

#include "api/http_api_client.h"
#include "foundation/json.h"
#include "membership/room_invitation.h"
#include "models/model_invitecode.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tixo::membership {

struct InvitationPaths {
  static constexpr char getInvitations[] = "/api/invitation/getinvitations";
  static constexpr char setStatus[] = "/api/invitation/setstatus";
  static constexpr char request[] = "/api/invitation/request";
  static constexpr char getInvitation[] = "/api/invitation/getinvitation";
  static constexpr char accept[] = "/api/invitation/accept";
  static constexpr char groupCreate[] = "/api/group/create";
  static constexpr char groupUpdate[] = "/api/group/update/";
};

// The request bodies, members in wire order.
tixo::Json getInvitationsBody(const QString& groupcode, const QString& roomcode);
tixo::Json setStatusBody(const QString& requestId, const QString& status);
// An empty description goes out as null.
tixo::Json requestBody(const QString& invitercode, const QString& groupcode, const QString& roomcode,
                       const QString& usertype, const QString& description);
tixo::Json acceptBody(const QString& requestId, const QString& usercode,
                      const std::optional<tixo::Json>& information);

// The word an answer carries under `member` ("status" for a 200 answer,
// "error" otherwise): "INVALID_RESPONSE" for a body that is not JSON or a
// member of another kind than text or null; none for null; the text itself;
// "UNKNOWN_JSON_ERROR" for an object without the member; the whole body text
// for any other JSON value.
std::optional<QString> answerWord(const QByteArray& body, const char* member);

// The invitations of a 200 answer of getinvitations: nullopt when the JSON is
// not a list; throws (HttpAnswerError, tixo::RecordError) when it is not JSON
// or an element is not a valid invitation.
std::optional<QList<RoomInvitationPtr>> readInvitationList(const tixo::api::HttpResult& answer);
// One invitation of a 200 answer (request, getinvitation); throws as above.
RoomInvitationPtr readInvitation(const tixo::api::HttpResult& answer);

// The answer of the invite-code check ("ckinvitecode"): its entries and the
// one-time sign-in credential the server hands out with a member's own code
// typed while nobody is signed in (empty when there is none).
struct InviteCodeCheck {
  QList<InviteCodePtr> entries;
  QString credential;
};
// Reads a 200 answer; throws (HttpAnswerError, tixo::RecordError) for one
// that is not a list of invite-code objects.
InviteCodeCheck readInviteCodeCheck(const tixo::api::HttpResult& answer);

class InvitationClient : public tixo::api::HttpApiClient {
 public:
  InvitationClient() = default;

  QCoro::Task<tixo::api::HttpResult> getInvitations(QString groupcode, QString roomcode);
  QCoro::Task<tixo::api::HttpResult> setStatus(QString requestId, QString status);
  QCoro::Task<tixo::api::HttpResult> requestInvitation(QString invitercode, QString groupcode,
                                                       QString roomcode, QString usertype,
                                                       QString description);
  QCoro::Task<tixo::api::HttpResult> getInvitation(QString requestId);
  QCoro::Task<tixo::api::HttpResult> accept(QString requestId, QString usercode,
                                            std::optional<tixo::Json> information);
  // The form POST "ckinvitecode" {usercode, invitecode}; an empty answer
  // on any failure (logged, the code masked).
  QCoro::Task<InviteCodeCheck> checkInviteCode(QString usercode, QString invitecode);
  // The group page's two saves; the body is sent as given.
  QCoro::Task<tixo::api::HttpResult> createGroup(tixo::Json body);
  QCoro::Task<tixo::api::HttpResult> updateGroup(QString groupcode, tixo::Json body);
};

}  // namespace tixo::membership
