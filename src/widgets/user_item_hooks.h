#pragma once
// What the member tile needs of the profile subsystem, which is built later:
// opening a member's profile page. Its owner installs the real operation at
// start-up; with none installed a tap logs and opens nothing.

#include "models/model_group.h"
#include "models/model_room_main.h"
#include "models/model_user.h"

#include <QObject>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tixo::widgets::user_item_hooks {

// openUserProfile(context, group, room, user): opens the user's profile page
// as a dialog over the calling screen.
using OpenUserProfileFn =
    std::function<QCoro::Task<>(QObject* context, GroupMainPtr group, RoomMainPtr room, UserPtr user)>;

// An empty function restores the default.
void setOpenUserProfile(OpenUserProfileFn fn);
// The hooks nobody installed.
QStringList unsetHooks();
QCoro::Task<> openUserProfile(QObject* context, GroupMainPtr group, RoomMainPtr room, UserPtr user);

}  // namespace tixo::widgets::user_item_hooks
