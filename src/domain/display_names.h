#pragma once
// Display names of members: the member's name with the role details that suit
// the current group's kind (subject and class for teachers, grade-class-number
// for students, department and duty in companies, churches and communities,
// the name alone in families), and the user-type code word behind it.

#include "models/model_user.h"

#include <QString>

namespace tixo::foundation::lib_veko_data_foundation {

// The code word of a member's userType: "1" teacher, "2" student,
// "3" default, "relation" relation, "0" bot, anything else unknown.
QString getUserTypeENGCodeName(const User& user);

// The label every member list shows for a member, by the kind of the
// current group (VEKO_INTERFACE_PROVIDER.fnCurrentGroupInfo). isTinyWidget
// puts the role details on a second line instead of after a blank. The
// result has no leading or trailing whitespace, so empty detail fields leave
// no dangling blank or line break. An absent member gives the localized
// "unknown_user" label.
QString getUserNameFromInfomation(const User* user, bool isTinyWidget = false);
inline QString getUserNameFromInfomation(const UserPtr& user, bool isTinyWidget = false) {
  return getUserNameFromInfomation(user.get(), isTinyWidget);
}
inline QString getUserNameFromInfomation(const User& user, bool isTinyWidget = false) {
  return getUserNameFromInfomation(&user, isTinyWidget);
}

}  // namespace tixo::foundation::lib_veko_data_foundation

// Screens call these unqualified.
using tixo::foundation::lib_veko_data_foundation::getUserNameFromInfomation;
using tixo::foundation::lib_veko_data_foundation::getUserTypeENGCodeName;
