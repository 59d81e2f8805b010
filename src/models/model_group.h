#pragma once
// GroupMain: one group of the service as the logged-in member sees it (a
// school, academy, company, church, community or family), with the member's
// administrator flags, the group's switches, web addresses, property maps and
// its member list. Records are shared: the group list, the current group and
// the screens hold the same instance (GroupMainPtr), which setGroupData
// updates in place; two records are the same group when their codes are
// equal texts.
//
// toJson() is the form passed to the desktop sub window and stored; fromJson()
// reads the server's group answers and that form. The member list is derived
// state, rebuilt from the user pool, and is not written.

#include "foundation/date_time.h"
#include "foundation/json.h"
#include "foundation/json_view.h"
#include "models/group_type.h"
#include "models/model_group_hooks.h"
#include "models/model_user.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class GroupMain;
using GroupMainPtr = std::shared_ptr<GroupMain>;

// The optional values of the GroupMain constructor, with the defaults a
// group made in code starts from (these differ from the reader's defaults:
// schedules and school records are off here, on when a server answer omits
// them). Every member has an initializer so that designated initializers
// may name any subset.
struct GroupMainOptions {
  GroupType type = GroupType::UNDEFINED;
  QString groupImageThumb{};
  QList<UserPtr> groupMembers{};
  std::optional<QString> groupHomePage{};
  std::optional<QString> groupNoticeUrl{};
  std::optional<QString> groupNewsletterUrl{};
  bool enable_teethTalk = true;
  bool enable_faceTalk = false;
  bool enable_schedule = false;
  bool enable_edr = false;
  QString groupEdrModel = QStringLiteral("gpt-4o-mini");
  bool isCanEditUserInfo = false;
  std::optional<QString> available_time_start{};
  std::optional<QString> available_time_end{};
  tixo::Json announcement_properties = tixo::Json::object();
  tixo::Json permission_properties = tixo::Json::object();
  std::optional<tixo::DateTime> modifyDate{};
  std::optional<tixo::Json> groupImageData{};
};

class GroupMain : public std::enable_shared_from_this<GroupMain> {
 public:
  using Options = GroupMainOptions;

  // The AI model that drafts school records when the group names none.
  static constexpr const char* kDefaultEdrModel = "gpt-4o-mini";

  GroupMain(QString groupCode, QString groupName, QString groupDesc, QString groupImage, bool isGroupAdmin,
            bool isMealAdmin, Options options = {});

  // Reads a group map. Throws tixo::RecordError when "grouptype" holds a
  // code the converter does not list ("Invalid group type code: <code>"),
  // or when "grouptype", a switch key, "edr_ai_model", an available time, a
  // web address key or "groupimage_pixelinfo" holds a value of the wrong
  // kind; a member map that is not a valid member fails the read too.
  static GroupMainPtr fromJson(tixo::JsonView map);
  static GroupMainPtr fromJson(const tixo::Json& map);
  // A new record of the group the holders start with and fall back to while
  // nobody is logged in: code "0", type "default", no members.
  static GroupMainPtr placeholder();

  // The written form, keys in their fixed order; the thumbnail address and
  // the member list are not written.
  tixo::Json toJson() const;

  // Copies another record of the same group into this one; nothing happens
  // when the codes differ. The administrator flags keep this record's values.
  void setGroupData(const GroupMain& other);

  // Rebuilds groupMembers from the user pool (this group's entries in pool
  // order, without deleted members and user code "0") and returns it.
  QList<UserPtr> getGroupMembers();

  // Fetches the members changed since the newest known change, merges them
  // into the user pool (starting their table writes without waiting),
  // rebuilds groupMembers, removes repeats and returns it. The description
  // names the caller in the request and the log.
  QCoro::Task<QList<UserPtr>> getGroupMemberList(QString description);

  // Drops deleted members, then keeps one record per user code: at the
  // place of the code's first occurrence, the code's last record.
  void removeDuplicatedMembers();

  // The pool member of that group with the newest userModifyTime; members
  // whose time does not parse rank after all others; null when the pool
  // holds nobody of the group.
  static UserPtr getMostRecentlyUpdatedMember(const QString& groupCode);

  // --- fields, in declaration order ---
  QString groupCode;  // "0" stands for no group
  GroupType type = GroupType::UNDEFINED;
  bool isGroupAdmin = false;
  bool isMealAdmin = false;
  QString groupName;
  QString groupDesc;
  QString groupImage;  // full addresses on the API server
  QString groupImageThumb;
  QList<UserPtr> groupMembers;
  std::optional<QString> groupHomePage;
  std::optional<QString> groupNoticeUrl;      // the group editor's "nice_sc"
  std::optional<QString> groupNewsletterUrl;  // the group editor's "nice_oe"
  bool enable_teethTalk = true;               // voice calls
  bool enable_faceTalk = false;               // video calls
  bool enable_schedule = false;
  bool enable_edr = false;  // school records
  QString groupEdrModel;
  bool isCanEditUserInfo = false;
  std::optional<QString> available_time_start;
  std::optional<QString> available_time_end;
  tixo::Json announcement_properties = tixo::Json::object();  // always an object
  tixo::Json permission_properties = tixo::Json::object();    // always an object
  std::optional<tixo::DateTime> modifyDate;                   // local time
  std::optional<tixo::Json> groupImageData;                   // an object when present
};

namespace tixo::models::model_group {

// "https://<api>/getimage?type=group&code=<code>" and the "groupthumb" form.
QString groupImageAddress(const QString& imageCode);
QString groupThumbAddress(const QString& imageCode);

}  // namespace tixo::models::model_group
