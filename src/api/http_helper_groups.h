#pragma once
// HttpHelper's groups and invitations operations: the groups of a user, the
// group search, creating invite codes (members from the admin manager, family
// members from the user settings), checking a typed invite code, and the
// invitations issued to a user.
//
// A status other than 200 logs the failure line and gives an empty list,
// except getGroup, which gives the groups the interface holder already holds.
// A 200 answer that is not JSON, or not a list of objects, throws toward the
// caller (HttpAnswerError, or tixo::RecordError from a record reader).

#include "api/http_api_client.h"
#include "api/http_helper_paths.h"
#include "foundation/json.h"
#include "models/model_group.h"
#include "models/model_invitecode.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace tixo::api {

class HttpHelperGroups : public virtual HttpApiClient {
 public:
  using Path = HttpHelperPaths::Path;

  // All groups of the user, never changes only (modifydate goes out empty).
  // Nothing is sent for the user code "0". On failure: the interface
  // holder's current group list (the same records), so that the caller's
  // merge keeps what it holds.
  QCoro::Task<QList<GroupMainPtr>> getGroup(QString usercode);

  QCoro::Task<QList<GroupMainPtr>> searchGroup(QString keyword);

  // The caller's JSON list of InviteCode records, sent unchanged; the codes
  // as the server stored them.
  QCoro::Task<QList<InviteCodePtr>> setInviteCode(QByteArray jsonText);
  QCoro::Task<QList<InviteCodePtr>> setInviteCodeForRelationUser(QByteArray jsonText);

  // The invitation the typed code opens (its resultcode tells the outcome);
  // usercode is the empty text while nobody is signed in.
  QCoro::Task<QList<InviteCodePtr>> ckInviteCode(QString usercode, QString invitecode);

  // The invitations issued to the user, as the server's objects.
  QCoro::Task<QList<tixo::Json>> getInvitationsForUser(QString groupcode, QString usercode);

 protected:
  HttpHelperGroups() = default;
};

}  // namespace tixo::api
