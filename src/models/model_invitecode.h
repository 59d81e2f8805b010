#pragma once
// InviteCode: one invite code with the member it registers, as the
// invite-code calls answer it; toJson() is the form of the codes the admin
// window asks the server to create. The shared lists live for the whole
// process.

#include "foundation/json.h"
#include "foundation/json_view.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class InviteCode;
using InviteCodePtr = std::shared_ptr<InviteCode>;

class InviteCode {
 public:
  // Throws tixo::RecordError when a key read as text holds another kind.
  static InviteCodePtr fromJson(tixo::JsonView map);
  static InviteCodePtr fromJson(const tixo::Json& map);
  // Every key but "insertdate", in reading order; "groupadmin" joined by ",".
  tixo::Json toJson() const;

  QString resultcode;
  QString istempuser = QStringLiteral("0");  // "1" temporary, "0" joined, "2" linked member
  QString invitercode;                       // the inviting member
  QString usercode;                          // the invited member
  QString groupcode;
  QString groupname;
  QString groupdesc;
  QStringList groupadmin;
  QString invitationcode;  // the invite code itself
  QString invitationname;  // name of the invited member
  QString usergrade;
  QString userclass;
  QString usernumber;
  QString userdept;
  QString userduty;
  QString subject;
  QString userType = QStringLiteral("3");
  QString userroom;  // comma-separated public-room names
  QString insertdate;
  QString use_yn;
};

namespace tixo::models::model_invitecode {

// The answer of the code check (the invite-code entry).
QList<InviteCodePtr>& inviteCodeList();
// The codes the admin window asks the server to create.
QList<InviteCodePtr>& inviteCodeListGen();
// The codes the server created for the admin window.
QList<InviteCodePtr>& inviteCodeListResult();

}  // namespace tixo::models::model_invitecode
