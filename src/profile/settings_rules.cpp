/*
 * Supplies the settings screens with the values they show and send, without touching a widget.
 * Most functions turn the user, group or caller name they are given straight into a result; the
 * label lookups also depend on the current language and inviteRequest() on the clock. The default
 * records are written as JSON and read back through the models' own fromJson(). User types are
 * compared as the texts "1", "2" and "3", and the code "0" marks the default user and group.
 */
#include "profile/settings_rules.h"

#include "domain/display_names.h"
#include "foundation/labels.h"
#include "models/group_type.h"

namespace tixo::profile::settings_rules {

namespace {

// Spaces alone count as blank here, but the text "null" does not; pieceShows() is the test that
// also drops "null".
bool blank(const QString& s) { return s.trimmed().isEmpty(); }

}  // namespace

// The order of insertion is the order on screen. A group admin coming from "chat_list" gets
// account, group, userinfo; R&D staff coming from "group_list" get account, terms, terms2,
// opensource, dev_debug.
QList<Setting> settingEntries(const QString& caller, bool isRndStaff, bool isGroupAdmin) {
  QList<Setting> out;
  static const QStringList inGroup = {QStringLiteral("chat_list"), QStringLiteral("box_message"),
                                      QStringLiteral("school_life"),
                                      QStringLiteral("announcement_collection_view")};
  if (caller == QLatin1String("group_list")) {
    out << Setting::account << Setting::terms << Setting::terms2 << Setting::opensource;
  } else if (inGroup.contains(caller)) {
    out << Setting::account;
    // Either right is enough for the group entry; without both, the list goes from account
    // straight to userinfo.
    if (isRndStaff || isGroupAdmin) out << Setting::group;
    out << Setting::userinfo;
  }
  // Outside the caller branches on purpose of order: it comes last, and for an unknown caller it
  // is the only entry staff see, while others get an empty list.
  if (isRndStaff) out << Setting::dev_debug;
  return out;
}

SettingTexts settingTexts(Setting setting) {
  // Reads the key as Latin-1, so only ASCII keys may go through this helper; the Korean keys below
  // call getLocalizedLabel() directly.
  const auto l = [](const char* key) { return getLocalizedLabel(QString::fromLatin1(key)); };
  switch (setting) {
    case Setting::account:
      return {l("account_information"), l("account_information_desc"), QStringLiteral("account_circle")};
    case Setting::terms:
      return {l("terms_service"), l("terms_service_desc"), QStringLiteral("handshake")};
    case Setting::terms2:
      return {l("privacy_policy"), l("privacy_policy_desc"), QStringLiteral("privacy_tip")};
    case Setting::opensource:
      return {l("opensource_license"), l("opensource_license_desc"), QStringLiteral("code")};
    case Setting::group:
      return {l("group_information"), l("group_information_desc"), QStringLiteral("group_work")};
    case Setting::userinfo:
      return {l("user_information"), l("user_information_desc"), QStringLiteral("account_box")};
    // Leaves the switch for the return below it, which gives every path a result. With no default
    // label, the compiler can warn when a new Setting has no case.
    case Setting::dev_debug:
      break;
  }
  return {getLocalizedLabel(QStringLiteral("디버그")), getLocalizedLabel(QStringLiteral("디버그용 리포트.")),
          QStringLiteral("error_report")};
}

// The screen names itself in "groupcode", and room, message and receivers stay empty, since no
// chat room is involved. toStdString() yields the UTF-8 that the JSON holds.
tixo::Json settingPresence(int buildnumber, const QString& appinfo, const User& me) {
  tixo::Json m = tixo::Json::object();
  m["connectionCode"] = "msc";
  m["buildnumber"] = buildnumber;
  m["appinfo"] = appinfo.toStdString();
  m["usercode"] = me.userCode.toStdString();
  m["username"] = me.userName.toStdString();
  m["groupcode"] = "setting_screen";
  m["roomcode"] = "";
  m["msgcode"] = "";
  m["receivers"] = tixo::Json::array();
  m["description"] = "SearchVekoScreen";
  m["state"] = "online";
  return m;
}

// --- logout and deletion ---

UserPtr defaultUser(bool forDeletion) {
  // Going through User::fromJson() gives the default user the same form as one read from a record.
  // The user code "0" is what the account page tests to tell that nobody is logged in.
  tixo::Json map = tixo::Json::object();
  map["email"] = "";
  map["usercode"] = "0";
  map["username"] =
      forDeletion ? std::string(".") : getLocalizedLabel(QStringLiteral("veko_copy_welcome")).toStdString();
  map["userdesc"] =
      forDeletion ? std::string() : getLocalizedLabel(QStringLiteral("veko_copy")).toStdString();
  for (const char* key : {"usertype", "userdept", "subject", "usergrade", "userclass", "usernumber"})
    map[key] = "";
  // A list, unlike the empty texts around it, so that the default user simply has no relations.
  map["userrelations"] = tixo::Json::array();
  map["userinserttime"] = "";
  map["usermodifytime"] = "";
  return User::fromJson(map);
}

GroupMainPtr defaultGroup() {
  tixo::Json map = tixo::Json::object();
  map["isadmin"] = false;
  map["grouptype"] = "default";
  map["groupcode"] = "0";
  for (const char* key : {"groupname", "groupdesc", "groupimage", "groupadmin"}) map[key] = "";
  map["groupmembers"] = tixo::Json::array();
  map["enable_teethtalk"] = false;
  map["enable_facetalk"] = false;
  // Both times are null rather than "", which keeps "no time set" apart from an empty text.
  map["available_time_start"] = nullptr;
  map["available_time_end"] = nullptr;
  return GroupMain::fromJson(map);
}

QString versionText(const QString& prefix, const QString& version, const QString& buildNumber) {
  return prefix + version + QStringLiteral(".+") + buildNumber;
}

QString providerLabel(const QString& provider) {
  // Returns before the label lookup, so the account row gets no floating label instead of one with
  // a gap. For "abc" the placeholder {provider} becomes "ABC".
  if (provider.isEmpty()) return QString();
  return getLocalizedLabel(QStringLiteral("account_provider_of"))
      .replace(QStringLiteral("{provider}"), provider.toUpper());
}

bool logoutRefused(const User& me, bool isRndStaff) {
  // All three must hold: an e-mail of "  " with an empty provider refuses a normal user, while
  // either value, or being staff, lets the logout go on.
  return me.userEmail.trimmed().isEmpty() && me.accountProvider.trimmed().isEmpty() && !isRndStaff;
}

// --- user information ---

bool pieceShows(const QString& piece) {
  // Trimming is only for the test; callers keep the original text. " null " is hidden, "Null" is
  // shown, as the comparison is case-sensitive.
  const QString t = piece.trimmed();
  return !t.isEmpty() && t != QLatin1String("null");
}

InfoLines informationLines(const GroupMain& group, const User& user) {
  InfoLines out;
  // Any group type whose name contains "SCH" takes the school layout; the rest share the layout by
  // department.
  const bool school = models::group_type::nameText(group.type).contains(QLatin1String("SCH"));
  const bool teacher = user.userType == QLatin1String("1");
  const bool student = user.userType == QLatin1String("2");
  const bool guest = user.userType == QLatin1String("3");
  QStringList pieces;
  const auto add = [&pieces](const QString& piece) {
    if (pieceShows(piece)) pieces << piece;
  };
  // The class needs a grade before it: grade "3" and class "2" give "3-2", and a class without a
  // grade adds nothing.
  const auto gradeAndClass = [&] {
    add(user.userGrade);
    if (!blank(user.userClass) && !user.userGrade.isEmpty()) add(QStringLiteral("-") + user.userClass);
  };
  // With dutyNeedsText a blank duty is skipped; without it the department alone decides. The
  // subject in turn hangs on the duty, so the chain runs department, duty, subject.
  const auto dutyAndSubject = [&](bool dutyNeedsText) {
    if (dutyNeedsText) {
      if (!blank(user.userDuty) && !user.userDept.isEmpty()) add(QStringLiteral(" / ") + user.userDuty);
    } else if (!user.userDept.isEmpty()) {
      add(QStringLiteral(" / ") + user.userDuty);
    }
    if (!blank(user.userSubject) && !user.userDuty.isEmpty()) add(QStringLiteral(" / ") + user.userSubject);
  };
  if (school) {
    if (teacher) {
      gradeAndClass();
      // A school teacher's department goes on a line of its own below the status text, not behind
      // the name: "Math", "Head" and "Algebra" become "Math / Head / Algebra".
      QStringList dept;
      if (pieceShows(user.userDept)) dept << user.userDept;
      if (!blank(user.userDuty) && !user.userDept.isEmpty()) dept << QStringLiteral(" / ") + user.userDuty;
      if (!blank(user.userSubject) && !user.userDuty.isEmpty())
        dept << QStringLiteral(" / ") + user.userSubject;
      if (pieceShows(user.userDesc)) out.further << user.userDesc;
      if (!dept.isEmpty()) out.further << dept.join(QString());
    } else if (student) {
      gradeAndClass();
      // The number continues the class: grade "3", class "2" and number "15" put "3-2-15" behind
      // the name.
      if (!blank(user.userNumber) && !user.userClass.isEmpty()) add(QStringLiteral("-") + user.userNumber);
      if (pieceShows(user.userDesc)) out.further << user.userDesc;
    } else {
      return out;  // associates of a school show no lines
    }
  } else if (teacher || student || guest) {
    add(user.userDept);
    if (guest) {
      if (!user.userDept.isEmpty()) add(QStringLiteral(" / ") + user.userDuty);
    } else {
      dutyAndSubject(teacher);
    }
    if (pieceShows(user.userDesc)) out.further << user.userDesc;
  } else {
    // Outside a school, a user of another type gets an empty result, the name included.
    return out;
  }
  const QString name = pieceShows(user.userName) ? user.userName : QString();
  const QString rest = pieces.join(QString());
  // The two spaces separate name and pieces only when both exist; either one alone stands without
  // padding.
  out.first = rest.isEmpty() ? name : (name.isEmpty() ? rest : name + QStringLiteral("  ") + rest);
  return out;
}

QString remainingText(const QString& invitationCode, const std::optional<tixo::DateTime>& insertDate,
                      const tixo::DateTime& now) {
  // Without a date there is no age to work out, so the bare code is shown.
  if (!insertDate) return invitationCode;
  // The cast drops started minutes: a code 14 min 59 s old counts as 14 and has 46 left. At 60
  // minutes remaining is 0 and the expired text replaces the code.
  const auto elapsed = std::chrono::duration_cast<std::chrono::minutes>(now.difference(*insertDate));
  const int remaining = 60 - int(elapsed.count());
  if (remaining < 1) return getLocalizedLabel(QStringLiteral("사용기간 만료"));
  return invitationCode + QStringLiteral(" (") + getCountedLabel(QStringLiteral("minutes_left"), remaining) +
         u')';
}

QString inviteName(const User& me, int pendingCount) {
  QString suffix;
  if (me.userType == QLatin1String("2")) {
    suffix = QStringLiteral(" 의 보호자");
  } else if (me.userType == QLatin1String("1") || me.userType == QLatin1String("3")) {
    suffix = QStringLiteral(" 의 가족");
  } else {
    suffix = QStringLiteral(" 의 연계사용자");
  }
  // Counting from the codes still pending numbers the next one: with none pending the name ends in
  // 1, with two in 3.
  return getUserNameFromInfomation(me) + suffix + QString::number(pendingCount + 1);
}

InviteCode inviteRequest(const User& me, const GroupMain& group, const QString& invitationName,
                         std::optional<QString> useYn) {
  InviteCode c;
  c.resultcode = QStringLiteral("");
  c.istempuser = QStringLiteral("2");
  c.invitercode = me.userCode;
  c.usercode = QStringLiteral("0");
  // The group code comes from the user, the name and description from the group, so callers should
  // pass the group the user is currently in.
  c.groupcode = me.groupCode;
  c.groupname = group.groupName;
  c.groupdesc = group.groupDesc;
  c.groupadmin = {};
  c.invitationcode = QStringLiteral("");
  c.invitationname = invitationName;
  // Walks over the addresses of the seven fields so that each is set to "" explicitly.
  for (QString* s :
       {&c.usergrade, &c.userclass, &c.usernumber, &c.userdept, &c.userduty, &c.subject, &c.userroom})
    *s = QStringLiteral("");
  c.userType = QStringLiteral("3");
  // No value becomes an empty text here; invite() then writes null over it in the JSON, while a
  // cancellation keeps its "N".
  c.use_yn = useYn.value_or(QString());
  c.insertdate = tixo::DateTime::now().toString();
  return c;
}

// Linked users and pending codes share the three places: 1 + 1 still offers the row, 2 + 1 does
// not, nor does any larger sum.
bool showsAddRow(int linkedCount, int pendingCount) { return linkedCount + pendingCount < 3; }

}  // namespace tixo::profile::settings_rules
