#pragma once
// The rules of the settings screens that do not need a screen: which entries
// the settings list shows for its caller, the default records logout and
// deletion leave behind, the stored version text, the lines of the own card
// of the user-information settings, the remaining time of a pending linked-
// user code and the records the code requests send.

#include "foundation/date_time.h"
#include "foundation/json.h"
#include "models/model_group.h"
#include "models/model_invitecode.h"
#include "models/model_user.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tixo::profile::settings_rules {

// The kinds of entries, in their declared order.
enum class Setting { group, account, terms, terms2, opensource, userinfo, dev_debug };

// The entries of the list for a caller name ("group_list", the four in-group
// callers, anything else) and the user's rights, in order.
QList<Setting> settingEntries(const QString& caller, bool isRndStaff, bool isGroupAdmin);

struct SettingTexts {
  QString label;
  QString description;
  QString icon;  // the name of our SVG icon
};
SettingTexts settingTexts(Setting setting);

// The presence message of the settings screen.
tixo::Json settingPresence(int buildnumber, const QString& appinfo, const User& me);

// --- logout and deletion ---

// The default user written by logout (the welcome texts) and by deletion
// ("." and an empty status text).
UserPtr defaultUser(bool forDeletion);
// The default group: code "0", type "default", calls off.
GroupMainPtr defaultGroup();
// prefix + version + ".+" + build number ("kestil 2.1.0.+402").
QString versionText(const QString& prefix, const QString& version, const QString& buildNumber);
// The account row's label: "계정 공급자(" + provider upper-cased + ")", or
// "" for an empty provider.
QString providerLabel(const QString& provider);
// A user without e-mail and provider (blanks count as empty) who is not R&D
// staff cannot log out.
bool logoutRefused(const User& me, bool isRndStaff);

// --- user information settings ---

struct InfoLines {
  QString first;        // the name line's pieces joined
  QStringList further;  // each a separate line
};
// The own card's lines for the group and the logged-in user.
InfoLines informationLines(const GroupMain& group, const User& user);
// A piece that is blank or reads "null" shows nothing.
bool pieceShows(const QString& piece);

// The hint of a pending code in the user's language: "code (45분 남음)" /
// "code (45 min left)"; "사용기간 만료" / "Expired" once below one minute.
QString remainingText(const QString& invitationCode, const std::optional<tixo::DateTime>& insertDate,
                      const tixo::DateTime& now);
// The display name + " 의 보호자" (students), " 의 가족" (types "1" and
// "3"), else " 의 연계사용자", followed by pendingCount + 1.
QString inviteName(const User& me, int pendingCount);
// The request record of a new code (useYn none) or a cancelled one ("N").
InviteCode inviteRequest(const User& me, const GroupMain& group, const QString& invitationName,
                         std::optional<QString> useYn);
// The rows the linked-user section shows: at most three linked users and
// pending codes together, then the add row while fewer than three.
bool showsAddRow(int linkedCount, int pendingCount);

}  // namespace tixo::profile::settings_rules
