/*
 * Turns invite-code answers into shared InviteCode records and back into JSON, and keeps three
 * lists of such records for the process. Both fromJson overloads end in the same field-by-field
 * reader over a JsonView; the one taking a Json first writes it out as text and parses that.
 * toJson draws on the record's members alone, so a code built by hand is written the same way as
 * one that was read. The list functions hand out references, so a caller's change is seen by every
 * later caller.
 */
#include "models/model_invitecode.h"

#include "foundation/json_write.h"
#include "models/user_json_read.h"

namespace rr = tixo::user_json_read;

namespace {
constexpr std::string_view kRecord = "InviteCode";
}  // namespace

InviteCodePtr InviteCode::fromJson(tixo::JsonView map) {
  auto c = std::make_shared<InviteCode>();
  c->resultcode = map.textOr("resultcode", QString());
  // A missing key gives the same "0" as the member's default.
  c->istempuser = map.textOr("istempuser", QStringLiteral("0"));
  c->invitercode = map.textOr("invitercode", QString());
  c->usercode = map.textOr("usercode", QString());
  c->groupcode = map.textOr("groupcode", QString());
  c->groupname = rr::textOrNull(kRecord, map, "groupname");
  c->groupdesc = rr::textOrNull(kRecord, map, "groupdesc");
  // The text form split at ",": an absent key gives the one entry "null",
  // as the server's own readers of this record see it.
  c->groupadmin = map.text("groupadmin").split(QLatin1Char(','));
  c->invitationcode = rr::textOrNull(kRecord, map, "invitationcode");
  c->invitationname = rr::textOrNull(kRecord, map, "invitationname");
  c->usergrade = rr::textOrNull(kRecord, map, "usergrade");
  c->userclass = rr::textOrNull(kRecord, map, "userclass");
  c->usernumber = rr::textOrNull(kRecord, map, "usernumber");
  c->userdept = rr::textOrNull(kRecord, map, "userdept");
  c->userduty = rr::textOrNull(kRecord, map, "userduty");
  c->subject = rr::textOrNull(kRecord, map, "subject");
  // The member is userType but the key is all lower case, here and in toJson. "3" repeats the
  // member's own default.
  c->userType = rr::textOrNull(kRecord, map, "usertype", QStringLiteral("3"));
  c->userroom = rr::textOrNull(kRecord, map, "userroom");
  c->insertdate = rr::textOrNull(kRecord, map, "insertdate");
  c->use_yn = rr::textOrNull(kRecord, map, "use_yn");
  return c;
}

InviteCodePtr InviteCode::fromJson(const tixo::Json& map) {
  // The document is a named local so that it outlives the view from root() while the fields are
  // read.
  const tixo::JsonDocument doc = tixo::JsonDocument::parse(tixo::jsonText(map));
  return fromJson(doc.root());
}

tixo::Json InviteCode::toJson() const {
  using rr::toJson;
  tixo::Json j = tixo::Json::object();
  j["resultcode"] = toJson(resultcode);
  j["istempuser"] = toJson(istempuser);
  j["invitercode"] = toJson(invitercode);
  j["usercode"] = toJson(usercode);
  j["groupcode"] = toJson(groupcode);
  j["groupname"] = toJson(groupname);
  j["groupdesc"] = toJson(groupdesc);
  // The counterpart of the split in fromJson: the entries "a" and "b" become "a,b". An entry that
  // itself holds a comma would come back as two.
  j["groupadmin"] = toJson(groupadmin.join(QLatin1Char(',')));
  j["invitationcode"] = toJson(invitationcode);
  j["invitationname"] = toJson(invitationname);
  j["usergrade"] = toJson(usergrade);
  j["userclass"] = toJson(userclass);
  j["usernumber"] = toJson(usernumber);
  j["userdept"] = toJson(userdept);
  j["userduty"] = toJson(userduty);
  j["subject"] = toJson(subject);
  j["usertype"] = toJson(userType);
  j["userroom"] = toJson(userroom);
  j["use_yn"] = toJson(use_yn);
  return j;
}

namespace tixo::models::model_invitecode {

QList<InviteCodePtr>& inviteCodeList() {
  // Built on the first call and kept until the process ends, so the returned reference stays
  // valid.
  static QList<InviteCodePtr> list;
  return list;
}

QList<InviteCodePtr>& inviteCodeListGen() {
  static QList<InviteCodePtr> list;
  return list;
}

QList<InviteCodePtr>& inviteCodeListResult() {
  static QList<InviteCodePtr> list;
  return list;
}

}  // namespace tixo::models::model_invitecode
