#pragma once
// What the group home's tabs are, apart from the screen that shows them
// (shell/group_home.h): which tabs a group has (computeTabs: public rooms
// only while the group has live public rooms, personal rooms always,
// announcements and school life for school groups, shopping for staff), what
// each tab reports as the user's presence, and the screen's arguments for a
// held group, which the group list and the group search open it with.

#include "models/model_group.h"
#include "widgets/shell_routes.h"

#include <QColor>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class VEKO_INTERFACE_PROVIDER;

// The tabs of a group home, in declaration (and display) order. `public` is
// a C++ keyword, hence the trailing underscore.
enum class TabKind { public_, personal, announce, schoolLife, shopping };

namespace tixo::widgets::group_home {

// What a tab reports as the presence message's roomcode.
QString presenceRoomCode(TabKind kind);
// "TabKind." followed by the value's name ("TabKind.public").
QString toString(TabKind kind);

// True when the group's type is a school (its name contains "SCH").
bool isSchoolType(GroupType type);

// The tabs of a group, in order: public when publicRoomCount > 0, personal
// always, announce and schoolLife for schools, shopping for staff.
QList<TabKind> computeTabs(int publicRoomCount, bool isSchool, bool isStaff);

// The group's live public rooms: chat data of the public list in the group
// whose room is not deleted; when there are none, the live rooms of the room
// structure's public list in the group.
int countPublicRooms(VEKO_INTERFACE_PROVIDER& holder, const QString& groupCode);

// The arguments of the screen "Veko_GroupHome" for a held group.
tixo::routes::GroupHomeArgs groupHomeArgs(const GroupMainPtr& group, int initialTab, bool sendInitialSignal);

// What the group home needs of the socket service, behind a hook so that
// tests can hold a send. An empty function restores the default.
struct Hooks {
  // Sends the whole shared presence message; its roomcode has just been set.
  // Started without waiting for it. Default:
  // VEKO_SOCKETSERVICE_PROVIDER::sendLatestPresence().
  std::function<QCoro::Task<bool>()> sendPresence;
};
Hooks& hooks();
void resetHooks();

// Colours of the bottom bar: the screen starts with the first and takes the
// main colour at alpha 20 once shown.
inline constexpr QRgb kNavBarInitialColor = 0xFFFCFCFEu;
inline constexpr QRgb kNavBarShownColor = 0x146EA9E6u;

}  // namespace tixo::widgets::group_home
