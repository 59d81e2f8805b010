/*
 * Works out a group's tabs, their names and presence codes, its live public rooms and the screen's
 * arguments. The functions keep no state apart from one process-wide hook table, which hooks()
 * exposes for changing and resetHooks() clears.
 */
#include "widgets/group_home.h"

#include "models/group_type.h"
#include "state/veko_interface_provider.h"

namespace tixo::widgets::group_home {

namespace {

Hooks& hookTable() {
  static Hooks table;
  return table;
}

}  // namespace

Hooks& hooks() { return hookTable(); }
// Assigns into the same table, so references obtained from hooks() earlier stay valid.
void resetHooks() { hookTable() = Hooks{}; }

QString presenceRoomCode(TabKind kind) {
  switch (kind) {
    case TabKind::public_:
      return QStringLiteral("public_chatlist");
    case TabKind::personal:
      return QStringLiteral("personal_chatlist");
    case TabKind::announce:
      return QStringLiteral("announcements_collection");
    case TabKind::schoolLife:
      return QStringLiteral("school_life");
    case TabKind::shopping:
      return QStringLiteral("shopping_life");
  }
  return {};
}

QString toString(TabKind kind) {
  switch (kind) {
    case TabKind::public_:
      return QStringLiteral("TabKind.public");
    case TabKind::personal:
      return QStringLiteral("TabKind.personal");
    case TabKind::announce:
      return QStringLiteral("TabKind.announce");
    case TabKind::schoolLife:
      return QStringLiteral("TabKind.schoolLife");
    case TabKind::shopping:
      return QStringLiteral("TabKind.shopping");
  }
  return {};
}

bool isSchoolType(GroupType type) {
  return models::group_type::nameText(type).contains(QLatin1String("SCH"));
}

// A tab's index depends on the group: a school without public rooms gives personal, announce,
// schoolLife, so personal is 0; with a public room it is 1.
QList<TabKind> computeTabs(int publicRoomCount, bool isSchool, bool isStaff) {
  QList<TabKind> tabs;
  if (publicRoomCount > 0) tabs << TabKind::public_;
  tabs << TabKind::personal;
  if (isSchool) tabs << TabKind::announce << TabKind::schoolLife;
  if (isStaff) tabs << TabKind::shopping;
  return tabs;
}

int countPublicRooms(VEKO_INTERFACE_PROVIDER& holder, const QString& groupCode) {
  int count = 0;
  for (const VekoChatDataPtr& chatData : holder.chatDataPublic) {
    if (!chatData || chatData->groupCode != groupCode) continue;
    if (!chatData->getRoomInfo()->isDeleted) ++count;
  }
  // The room lists are used only when the chat data gave zero, so no room is counted from both
  // sources.
  if (count >= 1) return count;
  // The chat data may not be built yet (or lost its rooms): the room lists
  // still know the group's public rooms.
  for (const RoomMainPtr& room : *holder.roomStructure.publicRooms) {
    if (room && room->groupCode == groupCode && !room->isDeleted) ++count;
  }
  return count;
}

// A null group is accepted: it is passed on as null with the group code "0".
tixo::routes::GroupHomeArgs groupHomeArgs(const GroupMainPtr& group, int initialTab, bool sendInitialSignal) {
  return {.group = group,
          .groupcode = group ? group->groupCode : QStringLiteral("0"),
          .initialTab = initialTab,
          .sendInitialSignal = sendInitialSignal};
}

}  // namespace tixo::widgets::group_home
