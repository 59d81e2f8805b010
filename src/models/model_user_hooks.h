#pragma once
// What the user record needs of the interface holder, reached through hooks
// so that the record layer does not depend on the state layer. The interface
// holder installs the real operations when it starts; tests install doubles.
// Until then the defaults answer as an empty holder would: nobody is logged
// in, and the pool holds nobody.

#include "models/model_user.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tixo::models::model_hooks {

// VEKO_INTERFACE_PROVIDER.PickUserFromPool(groupcode, usercode, withretired):
// never null, never throws.
using PickUserFromPoolFn =
    std::function<UserPtr(const QString& groupcode, const QString& usercode, bool withretired)>;
// The logged-in member record: never null.
using LoggedInUserFn = std::function<UserPtr()>;

// An empty function restores the default.
void setPickUserFromPool(PickUserFromPoolFn fn);
void setLoggedInUser(LoggedInUserFn fn);
// The hooks nobody installed whose default stands in for the operation.
QStringList unsetUserHooks();

UserPtr pickUserFromPool(const QString& groupcode, const QString& usercode, bool withretired = false);
UserPtr loggedInUser();

// The placeholder the pool answers for a member it does not hold: the asked
// codes, the localized "unknown_user" name, type "3", del_yn "Y". A new
// record on every call; it is not added to any pool.
UserPtr placeholderUser(const QString& groupcode, const QString& usercode);

}  // namespace tixo::models::model_hooks
